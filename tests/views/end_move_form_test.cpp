// The move confirmation window in the screen's own font: every caption
// shows whole before its count, and each line of the planned change stays
// on one line.

#include "tessaly/views/end_move_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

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

TEST(EndMoveForm, EnterConfirmsAMoveAfterOneThatCouldOnlyBeCancelled)
{
    // The window is reused from move to move. A move where nothing could be
    // moved leaves the focus on Cancel; the next move still confirms with
    // Enter, as the first one did.
    HookReset reset;
    TSMEndMoveForm form(nullptr);
    const auto answer = [&form](int key) {
        QTimer::singleShot(0, &form, [&form, key] {
            QWidget *target = form.focusWidget() ? form.focusWidget() : &form;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
        });
        // A key that closes nothing must not leave the test waiting.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &form, [&form] { form.done(-1); });
        guard.start(2000);
        return form.ShowModal();
    };
    const QList<QWidget *> lines{form.cbType, form.cbStatus, form.cbStaff, form.cbTime,
                                 form.cbDate};
    for (QWidget *line : lines)
        line->setEnabled(false);
    form.btOk->setEnabled(false);
    EXPECT_EQ(answer(Qt::Key_Escape), TNUQMessageBox::mrCancel);

    for (QWidget *line : lines)
        line->setEnabled(true);
    form.btOk->setEnabled(true);
    EXPECT_EQ(answer(Qt::Key_Return), TNUQMessageBox::mrOk);
}
