/*
 * Builds and runs the setup dialog: a Connection tab for server port, address, login, password and
 * session key, and a Settings tab with filter, free-time, toolbar-style and startup options. The
 * dialog's event filter catches the user leaving the address or days field; it refuses an empty
 * address and normalises the days. Ok checks the port and the address, then closes the dialog.
 * Closing calls OnClose and, only after Ok, OnApply, each at most once, and the dialog deletes
 * itself once closed.
 */
#include "tessaly/shell/setup_form.h"

#include "platform/widgets/message_box.h"
#include "tessaly/widgets/guarded_message_box.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int TextLimit = 250;
// Used when the days field holds no number.
constexpr int DefaultDays = 5;

QLineEdit *MakeEdit(QWidget *parent, const char *name, int limit)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(limit);
    return edit;
}

// Group boxes sit close so the settings page fits the dialog's height.
void Compact(QLayout *layout)
{
    layout->setContentsMargins(8, 2, 8, 4);
    layout->setSpacing(2);
}

template <class T>
T *Named(T *widget, const char *name)
{
    // The object name set here lets code find the widget by name.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TNUQSetupForm::TNUQSetupForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TNUQSetupForm"));
    setWindowTitle(QStringLiteral("Qel Scheduler - Setup"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The dialog is deleted once closed, so the destructor runs after FormClose, which has already
    // cleared OnClose.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(401, 446);

    auto *layout = new QVBoxLayout(this);
    pcSetup = Named(new QTabWidget(this), "pcSetup");
    layout->addWidget(pcSetup, 1);
    BuildConnectionPage();
    BuildPropertyPage();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btOk = Named(new QPushButton(QStringLiteral("Ok"), this), "btOk");
    // Enter in any field triggers btOkClick, including while the address field is still focused.
    btOk->setDefault(true);
    btCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btCancel");
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btOk, &QPushButton::clicked, this, &TNUQSetupForm::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &TNUQSetupForm::btCancelClick);
}

TNUQSetupForm::~TNUQSetupForm()
{
    // Destroyed without being closed: leave the work dialogs first.
    if (OnClose) {
        // Taken out and cleared before the call, so the callback runs once even if it leads back
        // into destruction.
        auto unregister = std::move(OnClose);
        OnClose = nullptr;
        unregister(this);
    }
}

void TNUQSetupForm::BuildConnectionPage()
{
    tsConnection = Named(new QWidget(pcSetup), "tsConnection");
    pcSetup->addTab(tsConnection, QStringLiteral("Connection"));
    auto *page = new QVBoxLayout(tsConnection);
    imInfo = Named(new QLabel(tsConnection), "imInfo");
    imInfo->setAlignment(Qt::AlignCenter);
    page->addWidget(imInfo);

    auto *form = new QFormLayout;
    // Five characters is the longest port.
    EdPort = MakeEdit(tsConnection, "EdPort", 5);
    EdPort->setMaximumWidth(80);
    // 1 to 5 digits: every port fits, and Ok checks the range.
    EdPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{1,5}")), EdPort));
    EdHost = MakeEdit(tsConnection, "EdHost", TextLimit);
    EdLogin = MakeEdit(tsConnection, "EdLogin", TextLimit);
    EdPassword = MakeEdit(tsConnection, "EdPassword", TextLimit);
    // The password is masked while typed.
    EdPassword->setEchoMode(QLineEdit::Password);
    EdSKey = MakeEdit(tsConnection, "EdSKey", TextLimit);
    form->addRow(QStringLiteral("Server port"), EdPort);
    form->addRow(QStringLiteral("Server address"), EdHost);
    form->addRow(QStringLiteral("User name"), EdLogin);
    form->addRow(QStringLiteral("Password "), EdPassword);
    form->addRow(QStringLiteral("Session key"), EdSKey);
    page->addLayout(form);
    SaveSetupC =
        Named(new QCheckBox(QStringLiteral("Save session properties"), tsConnection), "SaveSetupC");
    // Saving the session properties is on by default.
    SaveSetupC->setChecked(true);
    page->addWidget(SaveSetupC);
    PasswordNote = Named(new QLabel(tsConnection), "PasswordNote");
    // Plain text so that whatever it shows is never read as markup; it stays hidden until it is
    // given text.
    PasswordNote->setTextFormat(Qt::PlainText);
    PasswordNote->setWordWrap(true);
    PasswordNote->hide();
    page->addWidget(PasswordNote);
    page->addStretch(1);
    // Focus leaving the address field is checked in eventFilter.
    EdHost->installEventFilter(this);
}

void TNUQSetupForm::BuildPropertyPage()
{
    tsProperty = Named(new QWidget(pcSetup), "tsProperty");
    pcSetup->addTab(tsProperty, QStringLiteral("Settings"));
    auto *page = new QVBoxLayout(tsProperty);
    page->setSpacing(4);

    auto *filters = new QGroupBox(QStringLiteral(" Data filters "), tsProperty);
    auto *filtersLayout = new QFormLayout(filters);
    CMDays = MakeEdit(filters, "CMDays", 10);
    CMDays->setMaximumWidth(60);
    // Focus leaving the days field is normalised in eventFilter.
    CMDays->installEventFilter(this);
    filtersLayout->addRow(QStringLiteral("Days in schedule"), CMDays);
    RbIdentFilt = Named(new QRadioButton(QStringLiteral("Identical filters on all pages"), filters),
                        "RbIdentFilt");
    RbDiffFilt = Named(new QRadioButton(QStringLiteral("Different filters on all pages"), filters),
                       "RbDiffFilt");
    filtersLayout->addRow(RbIdentFilt);
    filtersLayout->addRow(RbDiffFilt);
    Compact(filtersLayout);
    page->addWidget(filters);

    auto *freeTime =
        new QGroupBox(QStringLiteral(" Table of free time ( reservation ) "), tsProperty);
    auto *freeLayout = new QVBoxLayout(freeTime);
    cbTTWLevel =
        Named(new QCheckBox(QStringLiteral("Use of personnel work level"), freeTime), "cbTTWLevel");
    cbTTLoading =
        Named(new QCheckBox(QStringLiteral("Use of personnel loading"), freeTime), "cbTTLoading");
    freeLayout->addWidget(cbTTWLevel);
    freeLayout->addWidget(cbTTLoading);
    Compact(freeLayout);
    page->addWidget(freeTime);

    auto *skins = new QGroupBox(QStringLiteral(" Toolbars style "), tsProperty);
    auto *skinLayout = new QVBoxLayout(skins);
    rbSkinClassic =
        Named(new QRadioButton(QStringLiteral("Classic windows style"), skins), "rbSkinClassic");
    rbSkinOffice =
        Named(new QRadioButton(QStringLiteral("Office XP style"), skins), "rbSkinOffice");
    // The classic style is checked by default.
    rbSkinClassic->setChecked(true);
    skinLayout->addWidget(rbSkinClassic);
    skinLayout->addWidget(rbSkinOffice);
    Compact(skinLayout);
    page->addWidget(skins);

    auto *startup = new QGroupBox(QStringLiteral(" Startup actions "), tsProperty);
    auto *startLayout = new QVBoxLayout(startup);
    CbAConnect =
        Named(new QCheckBox(QStringLiteral("Establish connection"), startup), "CbAConnect");
    CbALoad = Named(new QCheckBox(QStringLiteral("Loading of the orders"), startup), "CbALoad");
    startLayout->addWidget(CbAConnect);
    startLayout->addWidget(CbALoad);
    Compact(startLayout);
    page->addWidget(startup);
    page->addStretch(1);
}

void TNUQSetupForm::SetPicture(const QPixmap &picture)
{
    imInfo->clear();
    imInfo->setPixmap(picture);
}

bool TNUQSetupForm::PortValue(int &port) const
{
    bool ok = false;
    const int value = EdPort->text().toInt(&ok);
    // The validator allows up to 99999, so the range is checked here; "0" or "70000" fail, "8080"
    // passes, and a failure leaves port untouched.
    if (!ok || value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

int TNUQSetupForm::DaysValue(const QString &text)
{
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    // Surrounding spaces are ignored and the result is kept within 1..30: "45" gives 30, "0" gives
    // 1, "abc" gives 5.
    return std::clamp(ok ? days : DefaultDays, 1, 30);
}

void TNUQSetupForm::showEvent(QShowEvent *event)
{
    // The base class handles the show first; then the form is reset every time it appears.
    QDialog::showEvent(event);
    FormShow();
}

void TNUQSetupForm::FormShow()
{
    // Shown, not changed here.
    CbAConnect->setEnabled(false);
    CbALoad->setEnabled(false);
    // Each time the dialog is shown it opens on the Connection tab with the cursor in the port
    // field.
    pcSetup->setCurrentWidget(tsConnection);
    EdPort->setFocus();
}

bool TNUQSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving a field is the focus moving on inside the dialog; the dialog
    // itself going away (Escape, its close box, another window) is not.
    const auto leavesField = [event] {
        // The cast is valid because the lambda is only called after the event type was checked to
        // be FocusOut.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    };
    if (event->type() == QEvent::FocusOut && leavesField()) {
        if (watched == EdHost)
            EdHostExit();
        else if (watched == CMDays)
            CMDaysExit();
    }
    // The event always goes on to the base class, so the field still loses focus normally.
    return QDialog::eventFilter(watched, event);
}

void TNUQSetupForm::EdHostExit()
{
    // A non-empty address is left as it is.
    if (!EdHost->text().isEmpty())
        return;
    // The field then holds text, so leaving it again raises no new message, and Ok no longer
    // refuses it.
    EdHost->setText(QStringLiteral("is_not_entered"));
    EdHost->setFocus();
    NUQ_MessageBox(nullptr, QStringLiteral("Enter value please!"), QStringLiteral("Error.."),
                   platform::MB_ICONERROR);
}

void TNUQSetupForm::CMDaysExit()
{
    // Replaces the text with the normalised number, so the field always shows a value in 1..30.
    CMDays->setText(QString::number(DaysValue(CMDays->text())));
}

void TNUQSetupForm::btOkClick()
{
    int port = 0;
    // The port is checked before the address, so a bad port is reported first.
    if (!PortValue(port)) {
        // A port outside 1..65535 applies nothing; the dialog stays.
        pcSetup->setCurrentWidget(tsConnection);
        EdPort->setFocus();
        const QString text =
            EdPort->text().isEmpty()
                ? QStringLiteral("Enter value please!")
                : QStringLiteral("The server port must be a number from 1 to 65535.");
        NUQ_MessageBox(nullptr, text, QStringLiteral("Error.."), platform::MB_ICONERROR);
        return;
    }
    if (EdHost->text().isEmpty()) {
        // Enter confirms without leaving the address field: an empty
        // address is refused here as it is when the field is left.
        pcSetup->setCurrentWidget(tsConnection);
        EdHostExit();
        return;
    }
    // ModalResult is what FormClose checks to decide whether OnApply runs.
    ModalResult = mrOk;
    close();
}

void TNUQSetupForm::btCancelClick()
{
    ModalResult = mrCancel;
    close();
}

void TNUQSetupForm::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // FormClose runs only for an accepted close, so a close that was ignored runs neither
    // callback.
    if (event->isAccepted())
        FormClose();
}

void TNUQSetupForm::FormClose()
{
    // OnClose runs first, for Ok and Cancel alike, and is cleared so the destructor does not call
    // it again.
    if (OnClose) {
        auto unregister = std::move(OnClose);
        OnClose = nullptr;
        unregister(this);
    }
    // OnApply runs only after Ok, which in this code is the only place ModalResult is set to mrOk,
    // and is cleared so it applies at most once.
    if (ModalResult == mrOk && OnApply) {
        auto apply = std::move(OnApply);
        OnApply = nullptr;
        apply(this);
    }
}
