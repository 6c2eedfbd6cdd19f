#include "tessaly/widgets/status_image.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <algorithm>

// The picture of the bar's rectangle over a widget canvas. It only shows what
// the bar drew; mouse events go through to the widget below.
class StatusImageOverlay : public QWidget
{
public:
    explicit StatusImageOverlay(QWidget *canvas) : QWidget(canvas)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("StatusImage"));
    }

    // Places the overlay over the rectangle; a new picture starts transparent,
    // so the widget below shows until the bar draws there.
    void place(const StatusImageBounds &bounds)
    {
        const QRect rect(bounds.left, bounds.top, bounds.right - bounds.left,
                         bounds.bottom - bounds.top);
        if (!rect.isValid()) {
            picture = QImage();
            hide();
            return;
        }
        if (picture.size() != rect.size()) {
            picture = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            setOpaque(false);
        }
        setGeometry(rect);
        show();
    }

    // Once the bar has covered the whole picture, what lies below need not
    // be painted when the picture changes: the busy bar steps twenty times a
    // second.
    void setOpaque(bool opaque) { setAttribute(Qt::WA_OpaquePaintEvent, opaque); }

    QImage picture;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, picture);
    }
};

namespace {

unsigned char red(QRgb c)
{
    return static_cast<unsigned char>(qRed(c));
}
unsigned char green(QRgb c)
{
    return static_cast<unsigned char>(qGreen(c));
}
unsigned char blue(QRgb c)
{
    return static_cast<unsigned char>(qBlue(c));
}

} // namespace

TStatusImage::TStatusImage(QPaintDevice *canvas, int left, int top, int right, int bottom)
    : FaceColor(QApplication::palette().color(QPalette::Active, QPalette::Button).rgb()),
      ShadowColor(QApplication::palette().color(QPalette::Active, QPalette::Dark).rgb()),
      FaceRed(red(FaceColor)), FaceGreen(green(FaceColor)), FaceBlue(blue(FaceColor)),
      StartLevel(std::min({red(ShadowColor) / 2, green(ShadowColor) / 2, blue(ShadowColor) / 2})),
      Bounds{left, top, right, bottom}
{
    Position = left;
    if (canvas && canvas->devType() == QInternal::Widget) {
        Overlay = new StatusImageOverlay(static_cast<QWidget *>(canvas));
        Overlay->place(Bounds);
    } else {
        Canvas = canvas;
    }
}

TStatusImage::~TStatusImage()
{
    delete Overlay.data();
}

void TStatusImage::drawOnCanvas(const std::function<void(QPainter &)> &paint)
{
    if (Overlay) {
        if (Overlay->picture.isNull())
            return;
        {
            QPainter painter(&Overlay->picture);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.translate(-Bounds.left, -Bounds.top);
            paint(painter);
        }
        Overlay->update();
        return;
    }
    if (!Canvas)
        return;
    QPainter painter(Canvas);
    if (!painter.isActive())
        return;
    paint(painter);
}

void TStatusImage::Step()
{
    const int minFace = std::min({FaceRed, FaceGreen, FaceBlue});
    const int height = Bounds.bottom - Bounds.top;

    // Choose every column first, then paint them in one go.
    struct Strip
    {
        int x;
        QRgb colour;
    };
    Strip strips[130]; // the trail has at most 128 grey columns and one face column
    int count = 0;

    int level = StartLevel;
    const int direction = Forward ? -1 : 1; // the trail lies behind the head
    Position += Forward ? 1 : -1;
    for (int x = Position; Forward ? x >= Bounds.left : x <= Bounds.right; x += direction) {
        bool face = false;
        QRgb colour = FaceColor;
        if (2 * level <= minFace) {
            ++level;
            // A face of 254 or 255 would make the last grey 256, whose low
            // byte is black; the trail stops at white instead.
            const int grey = std::min(2 * level, 255);
            colour = qRgb(grey, grey, grey);
        } else {
            face = true;
        }
        const bool inside = Forward ? x < Bounds.right : x > Bounds.left;
        if (inside)
            strips[count++] = Strip{Forward ? x : x - 1, colour};
        if (face)
            break;
    }

    if (count == 0) {
        Forward = !Forward;
        Position = Forward ? Bounds.left : Bounds.right;
        return;
    }
    if (height <= 0)
        return;
    if (Overlay) {
        // The picture's pixels are set directly: the same opaque values a
        // painter's fill writes, without a painter for each step of a bar
        // that steps twenty times a second.
        QImage &picture = Overlay->picture;
        if (picture.isNull())
            return;
        const int rows = std::min(height, picture.height());
        const qsizetype stride = picture.bytesPerLine();
        uchar *bits = picture.bits();
        int first = picture.width();
        int last = -1;
        for (int i = 0; i < count; ++i) {
            const int x = strips[i].x - Bounds.left;
            if (x < 0 || x >= picture.width())
                continue;
            const QRgb colour = strips[i].colour | 0xff000000u;
            for (int y = 0; y < rows; ++y)
                reinterpret_cast<QRgb *>(bits + y * stride)[x] = colour;
            first = std::min(first, x);
            last = std::max(last, x);
        }
        // Only the columns set here change: the rest of the picture shows
        // what it showed, so it is not put down again.
        if (last >= first)
            Overlay->update(QRect(first, 0, last - first + 1, rows));
        return;
    }
    drawOnCanvas([&](QPainter &painter) {
        for (int i = 0; i < count; ++i)
            painter.fillRect(QRect(strips[i].x, Bounds.top, 1, height), QColor(strips[i].colour));
    });
}

void TStatusImage::Reset()
{
    Forward = true;
    Position = Bounds.left;
    const QRect rect(Bounds.left, Bounds.top, Bounds.right - Bounds.left,
                     Bounds.bottom - Bounds.top);
    if (!rect.isValid())
        return;
    drawOnCanvas([&](QPainter &painter) { painter.fillRect(rect, QColor(FaceColor)); });
    if (Overlay && !Overlay->picture.isNull())
        Overlay->setOpaque(true); // the face colour is solid
}

void TStatusImage::SetBounds(int left, int top, int right, int bottom)
{
    Bounds = StatusImageBounds{left, top, right, bottom};
    if (Overlay)
        Overlay->place(Bounds);
}

TAutoStatusImage::TAutoStatusImage(QPaintDevice *canvas, int left, int top, int right, int bottom)
    : TStatusImage(canvas, left, top, right, bottom), Timer(std::make_unique<QTimer>())
{
    Timer->setInterval(50);
    QObject::connect(Timer.get(), &QTimer::timeout, [this] { timerTick(); });
}

TAutoStatusImage::~TAutoStatusImage()
{
    Timer->stop();
    OnTick = nullptr;
    Timer.reset();
}

void TAutoStatusImage::SetActive(bool on)
{
    if (on == Timer->isActive())
        return;
    if (on)
        Timer->start();
    else
        Timer->stop();
    Reset();
}

bool TAutoStatusImage::IsActive() const
{
    return Timer->isActive();
}

void TAutoStatusImage::timerTick()
{
    Step();
    if (OnTick)
        OnTick(this);
}
