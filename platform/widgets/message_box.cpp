#include "platform/widgets/message_box.h"

#include "platform/widgets/stay_on_top.h"
#include "platform/widgets/tabbed_text.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVariant>

#include <utility>
#include <vector>

namespace platform {

namespace {

// Each button carries its result, so the answer does not depend on how Qt
// orders the buttons on screen.
constexpr const char *resultProperty = "tessaly_message_box_result";

struct ButtonChoice
{
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    int result = 0;
    const char *text = nullptr; // replaces Qt's caption where Qt has no such button
};

// The button sets in their classic order, which the default-button bits count.
std::vector<ButtonChoice> buttonSet(unsigned type)
{
    switch (type) {
    case MB_OK:
        return {{QMessageBox::Ok, IDOK}};
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT},
                {QMessageBox::Retry, IDRETRY},
                {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_CANCELTRYCONTINUE:
        return {{QMessageBox::Cancel, IDCANCEL},
                {QMessageBox::Retry, IDTRYAGAIN, "&Try Again"},
                {QMessageBox::Ignore, IDCONTINUE, "&Continue"}};
    default:
        return {};
    }
}

QMessageBox::Icon iconOf(unsigned flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The escape answer: Cancel, else No, else Abort, else the first button.
QAbstractButton *escapeOf(const std::vector<std::pair<ButtonChoice, QPushButton *>> &buttons)
{
    for (const int wanted : {IDCANCEL, IDNO, IDABORT})
        for (const auto &[choice, button] : buttons)
            if (choice.result == wanted)
                return button;
    return buttons.front().second;
}

MessageBoxHook &installedHook()
{
    static MessageBoxHook hook;
    return hook;
}

} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    return std::exchange(installedHook(), std::move(hook));
}

ScopedMessageBoxHook::ScopedMessageBoxHook(MessageBoxHook hook)
    : m_previous(SetMessageBoxHook(std::move(hook)))
{}

ScopedMessageBoxHook::~ScopedMessageBoxHook()
{
    SetMessageBoxHook(std::move(m_previous));
}

std::unique_ptr<QMessageBox> CreateMessageBox(QWidget *owner, const QString &text,
                                              const QString &caption, unsigned flags)
{
    const std::vector<ButtonChoice> choices = buttonSet(flags & MB_TYPEMASK);
    if (choices.empty())
        return nullptr;

    auto box = std::make_unique<QMessageBox>(owner);
    // Server and record texts are never markup: shown as plain text, or as a
    // table of their escaped parts when tabs line them up.
    const QString tabbed = TabbedTextAsTable(text);
    box->setTextFormat(tabbed.isEmpty() ? Qt::PlainText : Qt::RichText);
    box->setText(tabbed.isEmpty() ? text : tabbed);
    box->setWindowTitle(caption);
    box->setIcon(iconOf(flags));
    // A box never opens hidden behind a window that stays on top (the
    // notifications list): it then stays on top as well.
    if (flags & MB_TOPMOST)
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    else
        KeepAboveStayOnTopWindows(box.get());

    std::vector<std::pair<ButtonChoice, QPushButton *>> buttons;
    for (const ButtonChoice &choice : choices) {
        QPushButton *button = box->addButton(choice.button);
        if (choice.text)
            button->setText(QMessageBox::tr(choice.text));
        button->setProperty(resultProperty, choice.result);
        buttons.emplace_back(choice, button);
    }
    // A default beyond the set falls back to the first button.
    std::size_t defaultIndex = (flags & MB_DEFMASK) >> 8;
    if (defaultIndex >= buttons.size())
        defaultIndex = 0;
    box->setDefaultButton(buttons[defaultIndex].second);
    box->setEscapeButton(escapeOf(buttons));
    return box;
}

int MessageBoxResult(const QMessageBox &box)
{
    const QAbstractButton *clicked = box.clickedButton();
    if (!clicked)
        return IDCANCEL;
    bool ok = false;
    const int result = clicked->property(resultProperty).toInt(&ok);
    return ok ? result : IDCANCEL;
}

int ShowMessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags)
{
    // A copy, so a hook that replaces itself while answering stays alive.
    if (const MessageBoxHook hook = installedHook())
        return hook(text, caption, flags);
    // Guarded: the owner may be destroyed while the box runs its own event
    // loop, and takes the box with it; that answers Cancel.
    const QPointer<QMessageBox> box = CreateMessageBox(owner, text, caption, flags).release();
    if (!box)
        return 0;
    box->exec();
    if (!box)
        return IDCANCEL;
    const int result = MessageBoxResult(*box);
    delete box.data();
    return result;
}

} // namespace platform
