// The busy bar's trail, its turns at both edges, the timed variant, and the
// status bar panels that host it.
#include "tessaly/shell/status_panels.h"
#include "tessaly/widgets/status_image.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

int greyAt(const QImage &image, int x, int y = 5)
{
    return qRed(image.pixel(x, y));
}

// Steps a bar over a widget and a bar on an image together, letting the
// widget paint after each step; at every `every`th step and at step 101 (the
// turn) what `shown` gives of the widget must hold the image's pixels in
// `rect`.
void ExpectSameAsImageBar(TStatusImage &onWidget, TStatusImage &onImage, const QImage &canvas,
                          const QRect &rect, int steps, int every,
                          const std::function<QImage()> &shown)
{
    for (int step = 1; step <= steps; ++step) {
        onWidget.Step();
        onImage.Step();
        QCoreApplication::processEvents();
        if (step % every != 0 && step != 101)
            continue;
        ASSERT_EQ(shown().copy(rect).convertToFormat(QImage::Format_RGB32),
                  canvas.copy(rect).convertToFormat(QImage::Format_RGB32))
            << "step " << step;
    }
}

// Gives the bar a known face and shadow and puts the palette back afterwards.
class StatusImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = QApplication::palette();
        setColours(192, 128);
    }
    void TearDown() override { QApplication::setPalette(saved); }

    static void setColours(int face, int shadow)
    {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Button, QColor(face, face, face));
        palette.setColor(QPalette::Dark, QColor(shadow, shadow, shadow));
        QApplication::setPalette(palette);
    }

    QPalette saved;
};

TEST_F(StatusImageTest, TrailFadesFromHeadToFaceInTwoLevelSteps)
{
    QImage canvas(200, 20, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    TStatusImage bar(&canvas, 0, 0, 200, 10);
    bar.Reset();
    for (int i = 0; i < 60; ++i)
        bar.Step();

    ASSERT_EQ(bar.GetPosition(), 60);
    // The head is one level above the shadow grey; 33 grey columns up to 194,
    // then one face column that erased the end of the previous trail.
    for (int n = 0; n < 33; ++n)
        EXPECT_EQ(greyAt(canvas, 60 - n), 130 + 2 * n) << "column " << 60 - n;
    EXPECT_EQ(greyAt(canvas, 60 - 33), 192);
    EXPECT_EQ(greyAt(canvas, 10), 192);
    EXPECT_EQ(greyAt(canvas, 61), 192); // ahead of the head: still the reset's face
    EXPECT_EQ(canvas.pixel(60, 15), QColor(Qt::red).rgb()) << "painted below the rectangle";
}

TEST_F(StatusImageTest, TurnsAtBothEdgesOnlyWhenTheWholeTrailIsOutside)
{
    struct Case
    {
        int left, right;
    };
    // A rectangle wider than the trail, and one narrower than it.
    for (const Case c : {Case{5, 105}, Case{5, 15}}) {
        SCOPED_TRACE(testing::Message() << "rectangle " << c.left << ".." << c.right);
        QImage canvas(200, 10, QImage::Format_RGB32);
        canvas.fill(Qt::red);
        TStatusImage bar(&canvas, c.left, 0, c.right, 10);
        bar.Reset();

        int highest = c.left, lowest = c.right;
        std::vector<int> turns;
        bool forward = true;
        for (int i = 0; i < 3 * (c.right - c.left + 70); ++i) {
            bar.Step();
            if (bar.IsForward() != forward) {
                forward = bar.IsForward();
                turns.push_back(bar.GetPosition());
            } else {
                highest = std::max(highest, bar.GetPosition());
                lowest = std::min(lowest, bar.GetPosition());
            }
        }
        // 34 columns of trail: it turns after its last column left the rectangle.
        EXPECT_EQ(highest, c.right + 32);
        EXPECT_EQ(lowest, c.left - 32);
        ASSERT_GE(turns.size(), 3u);
        EXPECT_EQ(turns[0], c.right);
        EXPECT_EQ(turns[1], c.left);
        EXPECT_EQ(turns[2], c.right);

        // Nothing outside the rectangle was ever painted.
        for (int x = 0; x < canvas.width(); ++x) {
            const bool inside = x >= c.left && x < c.right;
            if (!inside) {
                EXPECT_EQ(canvas.pixel(x, 5), QColor(Qt::red).rgb()) << "column " << x;
            }
        }
    }
}

TEST_F(StatusImageTest, BackwardTrailLightensToTheRight)
{
    QImage canvas(60, 10, QImage::Format_RGB32);
    TStatusImage bar(&canvas, 0, 0, 60, 10);
    bar.Reset();
    while (bar.IsForward())
        bar.Step();
    for (int i = 0; i < 20; ++i)
        bar.Step();
    ASSERT_EQ(bar.GetPosition(), 40);
    // Moving backward, position p paints the column left of it.
    EXPECT_EQ(greyAt(canvas, 39), 130);
    EXPECT_EQ(greyAt(canvas, 40), 132);
    EXPECT_EQ(greyAt(canvas, 59), 170);
}

TEST_F(StatusImageTest, WhiteFaceEndsTheTrailInWhiteNotBlack)
{
    setColours(255, 128);
    QImage canvas(300, 10, QImage::Format_RGB32);
    TStatusImage bar(&canvas, 0, 0, 300, 10);
    bar.Reset();
    for (int i = 0; i < 150; ++i)
        bar.Step();
    for (int x = 0; x <= 150; ++x)
        EXPECT_GE(greyAt(canvas, x), 130) << "column " << x;
    EXPECT_EQ(greyAt(canvas, 150 - 63), 255); // the last grey level
}

TEST_F(StatusImageTest, EmptyRectangleDrawsNothingAndKeepsTurning)
{
    QImage canvas(20, 10, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    TStatusImage bar(&canvas, 10, 0, 10, 10);
    bar.Reset();
    for (int i = 0; i < 10; ++i)
        bar.Step();
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(canvas.pixel(x, 5), QColor(Qt::red).rgb());
}

TEST_F(StatusImageTest, SetBoundsDrawsNothingAndResetStartsAtTheNewLeftEdge)
{
    QImage canvas(100, 10, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    TStatusImage bar(&canvas, 0, 0, 50, 10);
    bar.SetBounds(20, 0, 80, 10);
    EXPECT_EQ(canvas.pixel(30, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(bar.GetBounds(), (StatusImageBounds{20, 0, 80, 10}));
    bar.Reset();
    EXPECT_EQ(bar.GetPosition(), 20);
    EXPECT_EQ(greyAt(canvas, 20), 192);
    EXPECT_EQ(canvas.pixel(19, 5), QColor(Qt::red).rgb());
}

TEST_F(StatusImageTest, WidgetCanvasShowsTheBarOverTheWidget)
{
    auto widget = std::make_unique<QWidget>();
    widget->resize(200, 30);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::red);
    widget->setPalette(palette);
    TStatusImage bar(widget.get(), 10, 5, 110, 25);
    widget->show();
    bar.Reset();
    for (int i = 0; i < 30; ++i)
        bar.Step();

    const QImage shot = widget->grab().toImage();
    EXPECT_EQ(greyAt(shot, 40, 10), 130); // head at 10 + 30
    EXPECT_EQ(greyAt(shot, 41, 10), 192);
    EXPECT_EQ(shot.pixel(150, 10), QColor(Qt::red).rgb());
    EXPECT_EQ(shot.pixel(40, 2), QColor(Qt::red).rgb());

    // Mouse events go to the widget, not to the picture over it.
    EXPECT_EQ(widget->childAt(40, 10), nullptr);

    // A canvas destroyed first leaves a bar that steps without drawing.
    widget.reset();
    bar.Step();
    bar.Reset();
}

// Until the bar first covers its rectangle the widget below shows through
// it, also after the rectangle changed size; once covered, the bar alone
// shows there.
TEST_F(StatusImageTest, WidgetBelowShowsUntilTheBarCoversItsRectangle)
{
    QWidget widget;
    widget.resize(200, 30);
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::red);
    widget.setPalette(palette);
    TStatusImage bar(&widget, 10, 5, 110, 25);
    widget.show();
    const QRgb red = QColor(Qt::red).rgb();
    EXPECT_EQ(widget.grab().toImage().pixel(50, 10), red);
    bar.Reset();
    EXPECT_EQ(greyAt(widget.grab().toImage(), 50, 10), 192);
    bar.SetBounds(10, 5, 150, 25);
    EXPECT_EQ(widget.grab().toImage().pixel(50, 10), red);
    EXPECT_EQ(widget.grab().toImage().pixel(120, 10), red);
    bar.Reset();
    for (int i = 0; i < 3; ++i)
        bar.Step();
    const QImage shot = widget.grab().toImage();
    EXPECT_EQ(greyAt(shot, 120, 10), 192);
    EXPECT_EQ(shot.pixel(160, 10), red);
}

// A bar over a widget sets its picture's pixels itself; a bar on an image
// draws with a painter. Both show the same pixels at every step, through a
// whole sweep, the turn at the right edge and back.
TEST_F(StatusImageTest, WidgetBarShowsThePixelsOfAnImageBar)
{
    QWidget widget;
    widget.resize(200, 30);
    QImage canvas(200, 30, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::red);
    TStatusImage onWidget(&widget, 10, 5, 110, 25);
    TStatusImage onImage(&canvas, 10, 5, 110, 25);
    widget.show();
    onWidget.Reset();
    onImage.Reset();
    ExpectSameAsImageBar(onWidget, onImage, canvas, QRect(10, 5, 100, 20), 320, 7,
                         [&] { return widget.grab().toImage(); });
}

// Each step repaints only the columns it changed; the window's painted
// pixels, not a fresh grab of the widget, show the whole bar as the image bar
// draws it, through a sweep, the turn and back.
TEST_F(StatusImageTest, PaintedWindowFollowsTheBarStepByStep)
{
    QWidget widget;
    widget.setGeometry(0, 0, 200, 30);
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::red);
    widget.setPalette(palette);
    QImage canvas(200, 30, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::red);
    TStatusImage onWidget(&widget, 10, 5, 110, 25);
    TStatusImage onImage(&canvas, 10, 5, 110, 25);
    widget.show();
    QCoreApplication::processEvents();
    onWidget.Reset();
    onImage.Reset();
    ExpectSameAsImageBar(onWidget, onImage, canvas, QRect(0, 0, 200, 30), 240, 5,
                         [&] { return widget.screen()->grabWindow(widget.winId()).toImage(); });
}

TEST_F(StatusImageTest, AutoBarStepsOnItsTimerAndIgnoresARepeatedSwitch)
{
    QImage canvas(300, 10, QImage::Format_RGB32);
    TAutoStatusImage bar(&canvas, 0, 0, 300, 10);
    int ticks = 0;
    bar.OnTick = [&](TAutoStatusImage *sender) {
        EXPECT_EQ(sender, &bar);
        ++ticks;
    };
    EXPECT_FALSE(bar.IsActive());

    bar.SetActive(true);
    EXPECT_TRUE(bar.IsActive());
    const QDeadlineTimer deadline(5000);
    while (ticks < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_GE(ticks, 3);
    EXPECT_EQ(bar.GetPosition(), ticks);

    // Switching on again changes nothing: no reset.
    bar.Step();
    const int position = bar.GetPosition();
    bar.SetActive(true);
    EXPECT_EQ(bar.GetPosition(), position);

    // Switching off stops the timer and resets the bar.
    bar.SetActive(false);
    EXPECT_FALSE(bar.IsActive());
    EXPECT_EQ(bar.GetPosition(), 0);
}

TEST(StatusPanelsTest, PanelWidthsFollowTheMainWindowWidth)
{
    struct Case
    {
        int mainWidth;
        int activity, selection;
    };
    for (const Case c :
         {Case{1000, 360, 199}, Case{801, 260, 149}, Case{280, 0, 19}, Case{200, 0, 0}}) {
        SCOPED_TRACE(c.mainWidth);
        StatusPanels bar;
        bar.resize(c.mainWidth, 24);
        bar.ApplyPanelWidths(c.mainWidth);
        EXPECT_EQ(bar.PanelWidth(0), 16);
        EXPECT_EQ(bar.PanelWidth(1), 18);
        EXPECT_EQ(bar.PanelWidth(2), 100);
        EXPECT_EQ(bar.PanelWidth(3), 100);
        EXPECT_EQ(bar.PanelWidth(4), c.activity);
        EXPECT_EQ(bar.PanelWidth(5), c.selection);
        const int used = 234 + c.activity + c.selection;
        EXPECT_EQ(bar.PanelWidth(6), std::max(c.mainWidth - used, 0));
        EXPECT_EQ(bar.PanelRect(2).left(), 34);
    }
}

TEST(StatusPanelsTest, BusyBarSitsInsidePanelTwo)
{
    StatusPanels bar;
    bar.resize(600, 24);
    EXPECT_EQ(bar.BusyIndicatorBounds(), (StatusImageBounds{38, 4, 132, 22}));
    bar.SetPanelWidth(2, 60);
    EXPECT_EQ(bar.BusyIndicatorBounds().right, 92);
}

TEST(StatusPanelsTest, HintsShowOnlyOverTheIcons)
{
    struct Case
    {
        int x;
        bool online, findEnabled;
        bool shown;
        const char *text; // the text after the move
    };
    const Case cases[] = {
        {0, true, false, true, "Client is connected"},
        {15, false, false, true, "Session is closed"},
        {16, false, true, false, "Session is closed"}, // text kept, hint hidden
        {19, true, true, false, "Session is closed"},
        {20, true, true, true, "Find address location"},
        {31, false, true, true, "Find address location"},
        {25, true, false, false, "Find address location"},
        {32, true, true, false, "Find address location"},
        {10, true, true, true, "Client is connected"},
        {200, true, true, false, "Client is connected"},
    };
    StatusPanels bar;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        bar.UpdateHint(c.x, c.online, c.findEnabled);
        EXPECT_EQ(bar.HintShown(), c.shown);
        EXPECT_EQ(bar.HintText(), QString::fromLatin1(c.text));
    }
}

TEST(StatusPanelsTest, OwnerDrawsTheIconPanelsAndTextsArePlain)
{
    StatusPanels bar;
    bar.resize(800, 24);
    bar.ApplyPanelWidths(800);
    std::vector<int> drawn;
    bar.OnDrawPanel = [&](QPainter &painter, int panel, const QRect &rect) {
        drawn.push_back(panel);
        QPixmap icon(14, 14);
        icon.fill(Qt::darkGreen);
        StatusPanels::DrawPanelImage(painter, rect, icon, panel == 0);
    };
    bar.SetPanelText(3, QStringLiteral("Total : 3"));
    bar.SetPanelText(4, QStringLiteral("<b>READY</b>"));
    bar.SetPanelText(9, QStringLiteral("ignored"));
    EXPECT_EQ(bar.PanelText(4), QStringLiteral("<b>READY</b>"));
    EXPECT_EQ(bar.PanelText(9), QString());

    const StatusImageBounds busy = bar.BusyIndicatorBounds();
    TStatusImage indicator(&bar, busy.left, busy.top, busy.right, busy.bottom);
    indicator.Reset();
    for (int i = 0; i < 50; ++i)
        indicator.Step();

    QImage shot = bar.grab().toImage();
    EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
    EXPECT_EQ(qRed(shot.pixel(busy.left + 50, busy.top + 2)), 2 * (indicator.GetStartLevel() + 1))
        << "the bar's head";
    EXPECT_TRUE(shot.save(QStringLiteral("status_panels.png")));
}

TEST(StatusPanelsTest, MouseAndResizeReachTheOwner)
{
    StatusPanels bar;
    bar.resize(400, 24);
    int moveX = -1, downX = -1, resized = 0;
    bar.OnMouseMove = [&](int x, int) { moveX = x; };
    bar.OnMouseDown = [&](Qt::MouseButton, int x, int) { downX = x; };
    bar.OnResize = [&] { ++resized; };
    bar.show();

    QMouseEvent move(QEvent::MouseMove, QPointF(22, 5), QPointF(22, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(25, 5), QPointF(25, 5), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &press);
    bar.resize(500, 24);

    EXPECT_EQ(moveX, 22);
    EXPECT_EQ(downX, 25);
    EXPECT_GE(resized, 1);
    EXPECT_TRUE(StatusPanels::IsFindAddressSpot(downX));
}

} // namespace
