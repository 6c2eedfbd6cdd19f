// The move confirmation window in the screen's own font: every caption
// shows whole before its count, and each line of the planned change stays
// on one line.

#include "tessaly/views/end_move_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <functional>

namespace {

struct HookReset
{
    ~HookReset() { TSMEndMoveForm::ShowHook = nullptr; }
};

} // namespace

TEST(EndMoveForm, CaptionsAndTheMessageFitTheWindow)
{
    HookReset reset;
    TSMEndMoveForm form(nullptr);
    form.stMess->setText(QStringLiteral("Selected orders  \t 1\r\n"
                                        "New served area  \t Atlanta (GA)\r\n"
                                        "New personnel    \t James Brown\r\n"
                                        "New order type   \t Sales\r\n"
                                        "New appointment  \t 2026-12-15 10:00\r\n"
                                        "New order status \t Scheduled"));
    bool checked = false;
    TSMEndMoveForm::ShowHook = [&](TSMEndMoveForm &shown) {
        checked = true;
        const std::pair<QWidget *, QLabel *> lines[] = {
            {shown.cbArea, shown.lbArea},     {shown.cbType, shown.lbType},
            {shown.cbStatus, shown.lbStatus}, {shown.cbStaff, shown.lbStaff},
            {shown.cbTime, shown.lbTime},     {shown.cbDate, shown.lbDate}};
        for (const auto &[caption, count] : lines) {
            // The count's digits stand at its right edge.
            const int digits = count->x() + count->width() - count->sizeHint().width();
            EXPECT_LE(caption->x() + caption->sizeHint().width(), digits)
                << caption->objectName().toStdString();
            EXPECT_GE(caption->width(), caption->sizeHint().width())
                << caption->objectName().toStdString();
            EXPECT_LE(count->x() + count->width(), shown.width());
        }
        QLabel &message = *shown.stMess;
        message.setWordWrap(false);
        const int natural = message.sizeHint().width();
        message.setWordWrap(true);
        EXPECT_LE(natural, message.width()) << "no line of the change wraps";
        EXPECT_LE(shown.btCancel->x() + shown.btCancel->width(), shown.width());
        return 1;
    };
    EXPECT_EQ(form.ShowModal(), 1);
    EXPECT_TRUE(checked);
}
