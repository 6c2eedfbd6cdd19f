#include "tessaly/shell/splash_form.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QWindow>

static void InitSplashResource()
{
    Q_INIT_RESOURCE(splash);
}

TOrvC30StartForm::TOrvC30StartForm(QWidget *Owner)
    : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("OrvC30StartForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(SplashPicture());
    Image1->move(0, 0);
    Image1->resize(Image1->pixmap().size());
    Image1->setCursor(Qt::WaitCursor);
    Image1->installEventFilter(this);

    ClosingAllowed = false;
    setFixedSize(Image1->size());
}

TOrvC30StartForm::~TOrvC30StartForm()
{
    Image1->clear();
}

TOrvC30StartForm *TOrvC30StartForm::ShowStartSplash(QWidget *owner, int pauseMs)
{
    auto *splash = new TOrvC30StartForm(owner);
    splash->show();
    // A window paints only once the window system has put it on screen, and
    // that news arrives as an event: let it in (no user input) before
    // painting, or the pause below would pass over an empty frame.
    const QDeadlineTimer deadline(ExposeWaitMs);
    while (!splash->IsOnScreen() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    // Coming on screen paints the window: a second painting would only wait
    // for the window system to take the first.
    if (!splash->PicturePainted)
        splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (pauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(pauseMs));
    return splash;
}

bool TOrvC30StartForm::IsOnScreen() const
{
    const QWindow *window = windowHandle();
    return window && window->isExposed();
}

void TOrvC30StartForm::ShowAbout(QWidget *owner)
{
    auto *about = new TOrvC30StartForm(owner);
    about->ClosingAllowed = true;
    about->Image1->setCursor(Qt::ArrowCursor);
    about->exec();
}

QPixmap TOrvC30StartForm::SplashPicture()
{
    // A picture made beforehand (tools/make_splash): drawn here, its text
    // would load a font before the splash could show. The resource lives in a
    // static library, so it is initialised by name: otherwise the linker may
    // drop it.
    static const bool initialised = (InitSplashResource(), true);
    Q_UNUSED(initialised);
    // Read as the PNG it is: a reader left to guess would load every image
    // format plug-in first to ask whether it knows the file.
    QImageReader reader(QStringLiteral(":/splash/splash.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

void TOrvC30StartForm::FormKeyDown(int key)
{
    if (!ClosingAllowed)
        return;
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter ||
        key == Qt::Key_Space)
        close();
}

void TOrvC30StartForm::Image1MouseUp()
{
    if (ClosingAllowed)
        close();
}

void TOrvC30StartForm::keyPressEvent(QKeyEvent *event)
{
    // Not the dialog's own handling: Esc must not hide a start-up splash.
    FormKeyDown(event->key());
    event->accept();
}

bool TOrvC30StartForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::Paint)
        PicturePainted = true;
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Image1MouseUp();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TOrvC30StartForm::showEvent(QShowEvent *event)
{
    // Centred on the desktop, not on the owner.
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
