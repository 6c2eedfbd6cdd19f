#include "tessaly/widgets/focus_frame.h"

#include "tessaly/cache/global_vars.h"
#include "tests/support/wait_for.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Two listed grids and an edit that is not listed, in one shown window.
struct FocusWindow
{
    FocusWindow() : model(30, 2)
    {
        AInitGlobalVars();
        TFocusFrames::Instance();
        auto *layout = new QHBoxLayout(&window);
        for (QTableView **grid : {&orders, &staff}) {
            *grid = new QTableView(&window);
            (*grid)->setModel(&model);
            layout->addWidget(*grid);
            FocusFrameControls->append(*grid);
            TFocusFrames::Prepare(*grid);
        }
        edit = new QLineEdit(&window);
        layout->addWidget(edit);
        window.resize(600, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        orders->setCurrentIndex(model.index(10, 0));
        staff->setCurrentIndex(model.index(10, 0));
    }
    ~FocusWindow()
    {
        FocusFrameControls->clear();
        FocusFrameControl = nullptr;
        TFocusFrames::Instance().OnEnter = nullptr;
        TFocusFrames::Instance().OnExit = nullptr;
    }

    void Focus(QWidget *widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        test_support::WaitFor([widget] { return widget->hasFocus(); }, 2000);
    }

    // A wheel turn over the grid's rows, or over its vertical scroll bar.
    void Wheel(QTableView *grid, int delta, bool overScrollBar = false)
    {
        QWidget *target =
            overScrollBar ? static_cast<QWidget *>(grid->verticalScrollBar()) : grid->viewport();
        const QPointF at(5, 20);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }

    QStandardItemModel model;
    QWidget window;
    QTableView *orders = nullptr;
    QTableView *staff = nullptr;
    QLineEdit *edit = nullptr;
};

QColor OuterPixel(QWidget *widget)
{
    return widget->grab().toImage().pixelColor(0, widget->height() / 2);
}

TEST(TFocusFrames, TheFrameFollowsTheFocus)
{
    FocusWindow w;
    EXPECT_EQ(w.orders->frameWidth(), 2);
    const QRect viewport = w.orders->viewport()->geometry();
    w.Focus(w.orders);
    EXPECT_EQ(FocusFrameControl, w.orders);
    const QColor button = w.orders->palette().color(QPalette::Button);
    EXPECT_NE(OuterPixel(w.orders), button) << "sunken while focused";
    EXPECT_EQ(OuterPixel(w.staff), button) << "plain otherwise";

    w.Focus(w.staff);
    EXPECT_EQ(FocusFrameControl, w.staff);
    EXPECT_EQ(OuterPixel(w.orders), button) << "no old sunken edge stays";
    EXPECT_NE(OuterPixel(w.staff), button);
    EXPECT_EQ(w.orders->viewport()->geometry(), viewport) << "the content never moves";

    w.Focus(w.edit);
    EXPECT_EQ(FocusFrameControl, w.staff) << "kept when the focus leaves the list";
    EXPECT_EQ(OuterPixel(w.staff), button);
}

TEST(TFocusFrames, GridsReportEveryFocusChangeOthersNotActivationOrPopups)
{
    FocusWindow w;
    QStringList seen;
    TFocusFrames::Instance().OnEnter = [&](QWidget *c) {
        seen << QStringLiteral("in ") + c->metaObject()->className();
    };
    TFocusFrames::Instance().OnExit = [&](QWidget *c) {
        seen << QStringLiteral("out ") + c->metaObject()->className();
    };
    const std::pair<QEvent::Type, Qt::FocusReason> events[] = {
        {QEvent::FocusOut, Qt::ActiveWindowFocusReason},
        {QEvent::FocusIn, Qt::ActiveWindowFocusReason},
        {QEvent::FocusOut, Qt::PopupFocusReason},
        {QEvent::FocusIn, Qt::TabFocusReason},
    };
    for (QWidget *control : {static_cast<QWidget *>(w.orders), static_cast<QWidget *>(w.edit)})
        for (const auto &[type, reason] : events) {
            QFocusEvent event(type, reason);
            TFocusFrames::Instance().eventFilter(control, &event);
        }
    EXPECT_EQ(seen, (QStringList{"out QTableView", "in QTableView", "out QTableView",
                                 "in QTableView", "in QLineEdit"}));
}

TEST(TFocusFrames, WheelMovesTheFocusedGridARecordPerNotch)
{
    struct Case
    {
        std::vector<int> deltas;
        int row;
    };
    const Case cases[] = {
        {{-120}, 11}, {{360}, 7}, {{60}, 10}, {{60, 60}, 9}, {{-60, -30, -30}, 11}, {{-240}, 12},
    };
    // The scroll bars belong to the grid: a turn over them is the grid's.
    for (const bool overScrollBar : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(overScrollBar ? "over the scroll bar" : "over the rows");
            FocusWindow w;
            ASSERT_TRUE(w.staff->verticalScrollBar()->isVisible());
            w.Focus(w.orders);
            const int scroll = w.staff->verticalScrollBar()->value();
            for (int delta : c.deltas) {
                w.Wheel(w.orders, delta, overScrollBar);
                w.Wheel(w.staff, delta, overScrollBar);
            }
            EXPECT_EQ(w.orders->currentIndex().row(), c.row) << c.deltas.front();
            EXPECT_EQ(w.staff->currentIndex().row(), 10) << "an unfocused grid stays";
            EXPECT_EQ(w.staff->verticalScrollBar()->value(), scroll) << "and does not scroll";
        }
    }
}

} // namespace
