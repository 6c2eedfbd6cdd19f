// The question window: its layout around the message, its buttons and keys,
// and the sound of each showing.

#include "tessaly/widgets/message_box_window.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sends the press synchronously with no modifiers, so the window's key handling has finished
// before the call returns.
void PressKey(QWidget *target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

class MessageBoxWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps the real sound hook so TearDown can put it back; the replacement captures this
        // fixture, which would be gone by the next test.
        saved = NUQ_MessageBeep;
        // Each showing's sound is recorded by its type instead of being played.
        NUQ_MessageBeep = [this](int type) { beeps.push_back(type); };
    }
    void TearDown() override { NUQ_MessageBeep = saved; }

    std::function<void(int)> saved;
    std::vector<int> beeps;
};

TEST_F(MessageBoxWindowTest, LayoutFollowsMessagePictureAndGroupBox)
{
    TNUQMessageBox box(nullptr);
    box.SetMessage(QStringLiteral("Move the order?"));
    box.gbInfo->hide();
    box.show();
    // One line of the label's font; the check below allows two pixels over it.
    const int line = box.stMess->fontMetrics().height();
    EXPECT_LE(box.stMess->height(), line + 2) << "one line of text";
    // With no picture the panel is 4 pixels above the message, the message itself and 10 below it;
    // for a 16-pixel message that is 30.
    EXPECT_EQ(box.pnInfo->height(), 4 + box.stMess->height() + 10);
    const int groupTop = box.gbInfo->y();
    EXPECT_EQ(groupTop, box.pnInfo->height());
    // The buttons sit 10 below the group box's top, so the hidden box adds no height.
    EXPECT_EQ(box.btOk->y(), groupTop + 10) << "hidden group box takes no room";
    EXPECT_EQ(box.btCancel->y(), box.btOk->y());
    EXPECT_EQ(box.height(), box.btOk->y() + box.btOk->height() + 10);
    box.hide();

    // A taller picture decides the panel; a shown group box pushes the buttons.
    QPixmap picture(32, 60);
    // A picture 60 high needs 7 + 60 = 67 pixels, which the panel compares with 4 plus the
    // message's height; the larger, plus 10, is the panel's height.
    picture.fill(Qt::darkYellow);
    box.SetInfoImage(picture);
    box.gbInfo->show();
    box.SetMessage(QStringLiteral("Three orders move to Smith, J. on 2026-12-15 at 09:00. "
                                  "Their status becomes Scheduled and their area follows the "
                                  "customer's address. Go on?"));
    box.show();
    EXPECT_GT(box.stMess->height(), line * 2);
    EXPECT_EQ(box.pnInfo->height(), std::max(7 + 60, 4 + box.stMess->height()) + 10);
    EXPECT_EQ(box.btOk->y(), box.gbInfo->y() + box.gbInfo->height() + 10);
    EXPECT_EQ(box.height(), box.btOk->y() + box.btOk->height() + 10);
    // Plain text keeps any markup in a message from being interpreted.
    EXPECT_EQ(box.stMess->textFormat(), Qt::PlainText);
}

TEST_F(MessageBoxWindowTest, ButtonsKeysAndSound)
{
    struct Case
    {
        const char *name;
        std::function<void(TNUQMessageBox &)> answer;
        int result;
    };
    const Case cases[] = {
        {"OK", [](TNUQMessageBox &b) { b.btOk->click(); }, TNUQMessageBox::mrOk},
        {"Cancel", [](TNUQMessageBox &b) { b.btCancel->click(); }, TNUQMessageBox::mrCancel},
        {"Esc", [](TNUQMessageBox &b) { PressKey(&b, Qt::Key_Escape); }, 0},
        {"Enter", [](TNUQMessageBox &b) { PressKey(&b, Qt::Key_Return); }, TNUQMessageBox::mrOk},
    };
    TNUQMessageBox box(nullptr);
    EXPECT_EQ(box.BeepType, 0);
    // A nonzero type shows that the hook receives the value set here rather than the default 0.
    box.BeepType = 32;
    for (const Case &c : cases) {
        // A zero timer runs the answer inside exec's loop once the box is up; a direct call would
        // run before exec started. Capturing by reference holds because exec blocks until the
        // answer has run.
        QTimer::singleShot(0, &box, [&] { c.answer(box); });
        EXPECT_EQ(box.exec(), c.result) << c.name;
    }
    EXPECT_EQ(beeps, (std::vector<int>(4, 32))) << "one question sound per showing";
}

} // namespace

TEST_F(MessageBoxWindowTest, TabAlignedLinesShowWhole)
{
    // Tabs line up the colons; a line they widen past the room wraps, and the
    // label grows with it whatever the line's length.
    TNUQMessageBox box(nullptr);
    box.show();
    const int lineSpacing = box.stMess->fontMetrics().lineSpacing();
    // Lengths 1 to 60 move the line's end across the point where it starts to wrap, wherever the
    // font puts that point.
    for (int n = 1; n <= 60; ++n) {
        SCOPED_TRACE(n);
        // The tab lines up the colons, and the CR LF pair breaks the text into two lines.
        const QString text = QStringLiteral("Order ID  \t: NQO-4\r\nOrder Status\t: ") +
                             QString(n, QLatin1Char('x')) + QStringLiteral(" end");
        box.SetMessage(text);
        box.AdjustLayout();
        // The label must be at least as tall as its own width needs for the wrapped text.
        EXPECT_GE(box.stMess->height(), box.stMess->heightForWidth(box.stMess->width()));
        EXPECT_GE(box.stMess->height(), 2 * lineSpacing);
    }
}
