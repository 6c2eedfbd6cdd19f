/*
 * Builds the message list window: a top panel with picture, message and Save and Close buttons, a
 * read-only memo taking the rest, and a status bar, stacked in a vertical layout. An event filter
 * watches the panel and the memo: a panel resize re-places the buttons at its right edge, and Esc
 * or Enter in the memo closes the window. Closing frees the window unless it is the
 * trip-description window while IsOnline answers true; both the close and the destructor clear the
 * global pointer that names it.
 */
#include "tessaly/widgets/message_list_window.h"

#include "platform/widgets/message_box.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/link/message_format.h"
#include "tessaly/widgets/guarded_message_box.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QVBoxLayout>

// Starts as the client's online test; closeEvent checks that it is set before calling it.
std::function<bool()> TErrOrvCForm::IsOnline = NUQ_IsOnline;

namespace {

constexpr int InfoPanelHeight = 87;
constexpr int ButtonWidth = 87;
constexpr int ButtonHeight = 29;

} // namespace

TErrOrvCForm::TErrOrvCForm(QWidget *owner, const QPixmap &picture, const QString &caption,
                           const QString &message)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ErrOrvCForm"));
    // Freed on close by default; closeEvent turns this off for a trip-description window it keeps.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(482, 352);

    pnInfo = new QWidget(this);
    pnInfo->setObjectName(QStringLiteral("pnInfo"));
    pnInfo->setFixedHeight(InfoPanelHeight);
    // Through the filter, every panel resize re-places the buttons.
    pnInfo->installEventFilter(this);

    imInfo = new QLabel(pnInfo);
    imInfo->setObjectName(QStringLiteral("imInfo"));
    imInfo->setAttribute(Qt::WA_TranslucentBackground);
    imInfo->setPixmap(picture);
    imInfo->move(20, 5);
    imInfo->resize(picture.size());

    stMess = new QLabel(pnInfo);
    stMess->setObjectName(QStringLiteral("stMess"));
    stMess->setTextFormat(Qt::PlainText);
    stMess->setWordWrap(true);
    stMess->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stMess->setGeometry(103, 4, 247, 77);
    stMess->setText(message);

    btSave = new QPushButton(QStringLiteral("Save"), pnInfo);
    btSave->setObjectName(QStringLiteral("btSave"));
    // The x of 0 only holds until FormShow moves both buttons to the panel's right edge.
    btSave->setGeometry(0, 8, ButtonWidth, ButtonHeight);
    btClose = new QPushButton(QStringLiteral("Close"), pnInfo);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setGeometry(0, 8 + ButtonHeight + 6, ButtonWidth, ButtonHeight);
    connect(btSave, &QPushButton::clicked, this, &TErrOrvCForm::btSaveClick);
    connect(btClose, &QPushButton::clicked, this, &TErrOrvCForm::btCloseClick);

    ErrMemo = new QPlainTextEdit(this);
    ErrMemo->setObjectName(QStringLiteral("ErrMemo"));
    ErrMemo->setReadOnly(true);
    ErrMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter takes Esc and Enter before the memo sees them.
    ErrMemo->installEventFilter(this);

    StatBar = new QStatusBar(this);
    StatBar->setObjectName(QStringLiteral("StatBar"));
    // A field of fixed 50-pixel width on the status bar; no text is set here.
    auto *panel = new QLabel(StatBar);
    panel->setFixedWidth(50);
    StatBar->addWidget(panel);

    dlSave = new QFileDialog(this);
    dlSave->setObjectName(QStringLiteral("dlSave"));
    dlSave->setAcceptMode(QFileDialog::AcceptSave);
    dlSave->setFileMode(QFileDialog::AnyFile);
    dlSave->setDefaultSuffix(QStringLiteral("txt"));
    dlSave->setNameFilter(QStringLiteral("Text files (*.txt)"));
    dlSave->setOption(QFileDialog::DontUseNativeDialog);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnInfo);
    layout->addWidget(ErrMemo, 1);
    layout->addWidget(StatBar);

    setWindowTitle(caption);
    ErrMemo->clear();
}

TErrOrvCForm::~TErrOrvCForm()
{
    // The window can also be freed without a close, with its owner, so the globals naming it are
    // cleared here as well and never point at a freed window.
    if (NotificationsWindow == this)
        NotificationsWindow = nullptr;
    if (TripInfoWindow == this)
        TripInfoWindow = nullptr;
    imInfo->clear();
    ErrMemo->clear();
}

void TErrOrvCForm::AddText(const QString &text)
{
    QString lines = text;
    // "\r\n" is replaced first so that it makes one break, not two; e.g. "a\r\nb\rc" appends the
    // three lines a, b and c.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ErrMemo->appendPlainText(lines);
}

QStringList TErrOrvCForm::Lines() const
{
    // An empty memo gives no lines; splitting its empty text would give one empty line and a save
    // would write a lone line end.
    if (ErrMemo->document()->isEmpty())
        return {};
    return ErrMemo->toPlainText().split(QLatin1Char('\n'));
}

bool TErrOrvCForm::SaveLines(const QString &path, QString *error) const
{
    QByteArray bytes;
    // Each line goes out as UTF-8 ending in "\n", the last one included.
    for (const QString &line : Lines())
        bytes += line.toUtf8() + '\n';
    // Unbuffered, so a short write (a full disk) shows in write()'s count:
    // a buffered QSaveFile commits a file cut short by a failed flush.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    if (ok)
        ok = file.write(bytes) == bytes.size() && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

void TErrOrvCForm::FormShow()
{
    if (!btSave || !btClose || !stMess)
        return; // a resize while the window is still being built
    // E.g. a 482-wide panel with 87-wide buttons gives left = 482 - 87 - 20 = 375, and the
    // message, starting at 103, gets 375 - 103 - 10 = 262 pixels.
    const int left = pnInfo->width() - btSave->width() - 20;
    btSave->move(left, btSave->y());
    btClose->move(left, btClose->y());
    stMess->resize(left - stMess->x() - 10, stMess->height());
    stMess->update();
}

bool TErrOrvCForm::ErrMemoKeyDown(int key)
{
    // True means the key was used: the filter then swallows it, and keyPressEvent skips the base
    // handler.
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    close();
    return true;
}

void TErrOrvCForm::btCloseClick()
{
    close();
}

void TErrOrvCForm::btSaveClick()
{
    // Cancelling the dialog, or accepting it without a file, writes nothing.
    if (dlSave->exec() != QDialog::Accepted || dlSave->selectedFiles().isEmpty())
        return;
    const QString path = dlSave->selectedFiles().constFirst();
    QString error;
    // The warning shows the save file's own error text under the path.
    if (!SaveLines(path, &error)) {
        try {
            NUQ_MessageBox(
                this, QStringLiteral("The list could not be saved to %1:\n%2").arg(path, error),
                QStringLiteral("Error"), platform::MB_ICONWARNING);
        } catch (const NUQ_ConnectionClosed &) {
            // Nothing follows the box: a session that ended meanwhile stops
            // nothing here.
        }
    }
}

void TErrOrvCForm::closeEvent(QCloseEvent *event)
{
    // The notifications window is freed on every close; the trip-description window is only hidden
    // while online, and otherwise its pointer is cleared and it is freed.
    bool hideOnly = false;
    if (NotificationsWindow == this)
        NotificationsWindow = nullptr;
    if (TripInfoWindow == this) {
        if (IsOnline && IsOnline())
            hideOnly = true; // kept for the next trip description
        else
            TripInfoWindow = nullptr;
    }
    // Decided anew on each close, so a kept window is still freed by a later close made offline.
    setAttribute(Qt::WA_DeleteOnClose, !hideOnly);
    event->accept();
}

void TErrOrvCForm::keyPressEvent(QKeyEvent *event)
{
    if (!ErrMemoKeyDown(event->key()))
        QWidget::keyPressEvent(event);
}

void TErrOrvCForm::showEvent(QShowEvent *event)
{
    // Centred only on the first showing; later showings keep the position the window had.
    if (!Placed) {
        Placed = true;
        centreOnOwner();
    }
    // Every showing re-places the buttons for the current panel width.
    FormShow();
    QWidget::showEvent(event);
}

bool TErrOrvCForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ErrMemo && event->type() == QEvent::KeyPress)
        return ErrMemoKeyDown(static_cast<QKeyEvent *>(event)->key());
    if (watched == pnInfo && event->type() == QEvent::Resize)
        FormShow(); // the buttons keep to the right edge, the message takes the rest
    return QWidget::eventFilter(watched, event);
}

void TErrOrvCForm::centreOnOwner()
{
    // The owner's top-level window is the reference, since the owner may be a child control;
    // without an owner the window stays where the system put it.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner)
        return;
    // Puts this window's centre on the centre of the owner window's frame.
    move(owner->frameGeometry().center() - rect().center());
}
