// The program's combo box: the deferred change event, range-checked setters,
// the drop-down row count, Alt+arrow, enter and exit around its own list, and
// owner drawing.
#include "tessaly/widgets/combo_box.h"

#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QThread>
#include <QVBoxLayout>

#include <vector>

namespace {

// A combo with items "0".."n-1" that records the item index of each change
// event it fires.
struct Combo
{
    // OnChange stores the index read from the combo when the event fires, not the index that was
    // set. This lets a deferred report show which index it ended on.
    explicit Combo(int items = 5)
    {
        for (int i = 0; i < items; ++i)
            box.addItem(QString::number(i));
        box.OnChange = [this](TAComboBox *sender) { reported.push_back(sender->FGetItemIndex()); };
    }
    // Lets a waiting change arrive.
    void settle()
    {
        // An ASSERT inside a helper ends only the helper. The caller's later expectations still
        // run after a timeout.
        ASSERT_TRUE(test_support::WaitFor([this] { return !box.IsChangePending(); }));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The events are sent straight to the box and handled before sendEvent returns, so no
        // shown window is needed.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(&box, &press);
        QApplication::sendEvent(&box, &release);
    }

    TAComboBox box;
    std::vector<int> reported;
};

TEST(TAComboBox, StartsWithNothingReportedAndEightRows)
{
    TAComboBox box;
    // LastIndex is -1 until the first report. Eight rows is the starting drop-down size.
    EXPECT_EQ(box.LastIndex, -1);
    EXPECT_FALSE(box.ImmediateChange);
    EXPECT_FALSE(box.OnChange || box.OnEnter || box.OnExit || box.OnDrawItem);
    EXPECT_EQ(box.maxVisibleItems(), 8);
}

TEST(TAComboBox, ChangesAreReportedOnceAfterTheWaitOrAtOnceWhenImmediate)
{
    struct Case
    {
        const char *name;
        bool immediate;
        std::vector<int> indexes;      // set one after the other
        std::vector<int> atOnce;       // reported before the setters returned
        std::vector<int> afterTheWait; // reported in all
    };
    // LastIndex starts at -1, so going back to 0 after 1 still differs from it and is reported. An
    // immediate second 1 matches LastIndex and is dropped. With five items, -1, 5 and 7 are out of
    // range and leave both the index and the reports alone.
    const Case cases[] = {
        {"a burst is one report", false, {1, 2, 3}, {}, {3}},
        {"back to the reported index is still a change", false, {1, 0}, {}, {0}},
        {"immediate reports each", true, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
        {"the index already reported is no change", true, {1, 1}, {1}, {1}},
        {"outside the list changes nothing", false, {-1, 5, 7}, {}, {}},
        {"outside the list changes nothing, immediate", true, {2, -1, 5}, {2}, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Combo combo;
        combo.box.ImmediateChange = c.immediate;
        for (int index : c.indexes)
            combo.box.FSetItemIndex(index);
        EXPECT_EQ(combo.reported, c.atOnce);
        combo.settle();
        EXPECT_EQ(combo.reported, c.afterTheWait);
        // LastIndex follows the last report and stays -1 when nothing was reported.
        if (!c.afterTheWait.empty())
            EXPECT_EQ(combo.box.LastIndex, c.afterTheWait.back());
        else
            EXPECT_EQ(combo.box.LastIndex, -1);
    }
}

TEST(TAComboBox, EachChangeRestartsTheWait)
{
    Combo combo;
    combo.box.FSetItemIndex(1);
    // No events are handled while the thread sleeps, so the wait cannot end.
    QThread::msleep(35);
    combo.box.FSetItemIndex(2);
    // The second setter leaves a change pending, and only 2 is reported. The change to 1 never
    // fires on its own.
    EXPECT_TRUE(combo.box.IsChangePending());
    combo.settle();
    EXPECT_EQ(combo.reported, std::vector<int>{2});
}

TEST(TAComboBox, AChangeMadeWhileTheEventIsDetachedReachesTheReattachedOne)
{
    Combo combo;
    // The deferred report looks up OnChange when it fires, not when the index was set. So a
    // handler reattached during the wait still receives it.
    const TAComboBox::Event kept = combo.box.OnChange;
    combo.box.OnChange = nullptr;
    combo.box.FSetItemIndex(2);
    combo.box.OnChange = kept;
    EXPECT_TRUE(combo.reported.empty());
    combo.settle();
    EXPECT_EQ(combo.reported, std::vector<int>{2});

    // With ImmediateChange on, the report goes to the detached event: none.
    combo.box.ImmediateChange = true;
    combo.box.OnChange = nullptr;
    combo.box.FSetItemIndex(3);
    combo.box.OnChange = kept;
    combo.settle();
    EXPECT_EQ(combo.reported, std::vector<int>{2});
    // LastIndex moves to 3 although no handler ran, so the change counts as reported.
    EXPECT_EQ(combo.box.LastIndex, 3);
}

TEST(TAComboBox, ImmediateReportTakesOverAWaitingOne)
{
    Combo combo;
    combo.box.FSetItemIndex(1);
    combo.box.ImmediateChange = true;
    combo.box.FSetItemIndex(2);
    // Switching to immediate drops the waiting report of 1. Only the immediate 2 is delivered, and
    // nothing is left pending.
    EXPECT_FALSE(combo.box.IsChangePending());
    combo.settle();
    EXPECT_EQ(combo.reported, std::vector<int>{2});
}

TEST(TAComboBox, FillingAndClearingTheListReportNothing)
{
    // Combo(0) starts empty, so every item below is added by hand. Adding and clearing go through
    // Qt and raise no change of their own.
    Combo combo(0);
    combo.box.addItem("All");
    combo.box.addItem("Hold");
    combo.box.clear();
    combo.box.addItem("All");
    EXPECT_FALSE(combo.box.IsChangePending());
    // The index Qt selected by itself was never reported, so setting it is a
    // change.
    combo.box.FSetItemIndex(0);
    combo.settle();
    EXPECT_EQ(combo.reported, std::vector<int>{0});
}

TEST(TAComboBox, ArrowKeysStepAndReportOnce)
{
    Combo combo;
    combo.box.FSetItemIndex(0);
    combo.settle();
    combo.reported.clear();
    // Each Down steps the index at once (0 to 3), but the three steps form one burst and give a
    // single deferred report.
    for (int i = 0; i < 3; ++i)
        combo.key(Qt::Key_Down);
    EXPECT_EQ(combo.box.FGetItemIndex(), 3);
    EXPECT_TRUE(combo.reported.empty());
    combo.settle();
    EXPECT_EQ(combo.reported, std::vector<int>{3});
}

TEST(TAComboBox, AltArrowOpensTheListWithoutStepping)
{
    // The keys reach the combo itself or, in an editable one, its inner edit.
    // Alt may be let go before the arrow: the arrow then comes up without it.
    for (const bool editable : {false, true})
        for (int key : {Qt::Key_Down, Qt::Key_Up})
            for (const bool altLetGoFirst : {false, true}) {
                SCOPED_TRACE(editable ? "editable" : "list");
                SCOPED_TRACE(altLetGoFirst ? "Alt let go first" : "arrow let go first");
                // A fresh window and combo are built for each of the eight combinations, so no
                // open list or index carries over.
                QWidget window;
                auto *box = new TAComboBox(&window);
                box->setEditable(editable);
                for (int i = 0; i < 20; ++i)
                    box->addItem(QString::number(i));
                box->FSetItemIndex(4);
                window.show();
                QWidget *target = editable ? static_cast<QWidget *>(box->EditControl()) : box;
                QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier);
                QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
                QKeyEvent release(QEvent::KeyRelease, key,
                                  altLetGoFirst ? Qt::NoModifier : Qt::AltModifier);
                // The list stays closed on the press and opens on the release, whether or not Alt
                // is still held then. The index stays at 4, and with 20 items the list keeps eight
                // rows.
                QApplication::sendEvent(target, &press);
                EXPECT_FALSE(box->view()->isVisible());
                if (altLetGoFirst)
                    QApplication::sendEvent(target, &altUp);
                QApplication::sendEvent(target, &release);
                EXPECT_TRUE(box->view()->isVisible());
                EXPECT_EQ(box->FGetItemIndex(), 4);
                EXPECT_EQ(box->maxVisibleItems(), 8);
                box->hidePopup();
                // A plain arrow afterwards steps again and opens nothing.
                QKeyEvent plainPress(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QKeyEvent plainRelease(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(target, &plainPress);
                QApplication::sendEvent(target, &plainRelease);
                EXPECT_FALSE(box->view()->isVisible());
                // Index 4 steps to 5, so the Alt handling left no state behind.
                EXPECT_EQ(box->FGetItemIndex(), 5);
            }
}

TEST(TAComboBox, SetTextOnlyTouchesAnEditableCombo)
{
    Combo list;
    list.box.FSetItemIndex(2);
    // A non-editable combo has no edit control, so the free text is ignored and the selected
    // item's text stays.
    list.box.FSetText("free text");
    EXPECT_EQ(list.box.FGetText(), "2");
    EXPECT_EQ(list.box.EditControl(), nullptr);

    Combo editable;
    editable.box.setEditable(true);
    ASSERT_NE(editable.box.EditControl(), nullptr);
    editable.box.FSetText("free text");
    EXPECT_EQ(editable.box.FGetText(), "free text");
    // A reported change shows the selected item's text.
    editable.box.FSetItemIndex(3);
    // The check comes right after the setter, with no settle, so the edit holds the text before
    // the deferred report arrives.
    EXPECT_EQ(editable.box.EditControl()->text(), "3");
}

TEST(TAComboBox, DropDownRowsFollowTheItemCount)
{
    struct Case
    {
        int items;
        int rows;
    };
    // On focus-in the row count becomes the item count kept between 1 and 8. Three items give 3,
    // twenty give 8, and none give 1.
    for (const Case c : {Case{3, 3}, Case{20, 8}, Case{8, 8}, Case{0, 1}}) {
        Combo combo(c.items);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&combo.box, &in);
        EXPECT_EQ(combo.box.maxVisibleItems(), c.rows) << c.items;
    }
}

TEST(TAComboBox, TheOpenListShowsAtMostEightRowsBelowTheCombo)
{
    struct Case
    {
        int items;
        bool editable;
        int rows;
    };
    for (const Case c : {Case{20, false, 8}, Case{20, true, 8}, Case{3, false, 3}}) {
        Combo combo(c.items);
        combo.box.setEditable(c.editable);
        combo.box.setCurrentIndex(c.items - 1); // a list centred on it would open upwards
        combo.box.move(10, 10);
        combo.box.show();
        combo.box.showPopup();
        QWidget *list = combo.box.view()->window();
        ASSERT_TRUE(test_support::WaitFor([list] { return list->isVisible(); }));
        const int row = combo.box.view()->sizeHintForRow(0);
        // A viewport at least rows and less than rows + 1 row heights tall holds exactly that many
        // whole rows.
        EXPECT_LT(combo.box.view()->viewport()->height(), (c.rows + 1) * row) << c.items;
        EXPECT_GE(combo.box.view()->viewport()->height(), c.rows * row) << c.items;
        EXPECT_GE(list->y(), combo.box.mapToGlobal(QPoint(0, 0)).y()) << "opens downwards";
        combo.box.hidePopup();
    }
}

// A window with the combo and a button to take the focus from it.
struct FocusWindow
{
    // The box and the button share one layout. OnEnter and OnExit append to events, so a test can
    // read their order.
    FocusWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        box = new TAComboBox;
        for (int i = 0; i < 5; ++i)
            box->addItem(QString::number(i));
        other = new QPushButton("other");
        layout->addWidget(box);
        layout->addWidget(other);
        box->OnEnter = [this](TAComboBox *) { events.push_back("enter"); };
        box->OnExit = [this](TAComboBox *) { events.push_back("exit"); };
        window.show();
        window.activateWindow();
    }

    std::vector<std::string> events; // outlives the window
    QWidget window;
    TAComboBox *box = nullptr;
    QPushButton *other = nullptr;
};

TEST(TAComboBox, OwnDropDownIsNoExitButOtherFocusChangesAre)
{
    FocusWindow w;
    // hasFocus is only true in the active window, so focus is set only once the window is active.
    ASSERT_TRUE(test_support::WaitFor([&] { return w.window.isActiveWindow(); }));
    w.box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w.box->hasFocus());
    EXPECT_EQ(w.events, std::vector<std::string>{"enter"});

    // Opening its own list moves focus into the popup. This must give no exit, and closing it must
    // give no second enter.
    w.box->showPopup();
    ASSERT_TRUE(w.box->view()->isVisible());
    EXPECT_EQ(w.events, std::vector<std::string>{"enter"});
    w.box->hidePopup();
    EXPECT_TRUE(w.box->hasFocus());
    EXPECT_EQ(w.events, std::vector<std::string>{"enter"});

    // The offscreen platform may leave the window inactive once the list has
    // closed; activate it again for the real focus changes.
    QCoreApplication::processEvents();
    w.window.activateWindow();
    ASSERT_TRUE(test_support::WaitFor([&] { return w.window.isActiveWindow(); }));
    w.box->setFocus(Qt::TabFocusReason);
    w.events.clear();
    // Moving focus to the button is an exit, and coming back by mouse is a new enter.
    w.other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w.events, std::vector<std::string>{"exit"});
    w.box->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(w.events, (std::vector<std::string>{"exit", "enter"}));
}

TEST(TAComboBox, FocusLeavingThroughAnotherPopupIsAnExit)
{
    Combo combo;
    std::vector<std::string> events;
    combo.box.OnEnter = [&](TAComboBox *) { events.push_back("enter"); };
    combo.box.OnExit = [&](TAComboBox *) { events.push_back("exit"); };
    // A popup that is not the combo's own list (a menu, another combo's list).
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
    // These focus events are sent directly, with no list of the combo's own open. They count as an
    // exit and an enter, so the popup reason alone does not hide them.
    QApplication::sendEvent(&combo.box, &out);
    QApplication::sendEvent(&combo.box, &in);
    EXPECT_EQ(events, (std::vector<std::string>{"exit", "enter"}));
}

TEST(TAComboBox, OwnerDrawingReplacesTheItemLookOnlyWhenSet)
{
    Combo combo;
    QImage image(100, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 20);
    option.state = QStyle::State_Selected;
    const QModelIndex index = combo.box.model()->index(2, 0);

    combo.box.view()->itemDelegate()->paint(&painter, option, index); // the standard look
    std::vector<int> drawn;
    combo.box.OnDrawItem = [&](TAComboBox *sender, QPainter *canvas, int item, const QRect &rect,
                               QStyle::State state) {
        EXPECT_EQ(sender, &combo.box);
        EXPECT_EQ(canvas, &painter);
        EXPECT_EQ(rect, option.rect);
        EXPECT_TRUE(state.testFlag(QStyle::State_Selected));
        drawn.push_back(item);
    };
    // With a handler set, the same paint call hands it the combo, the given painter and rect, the
    // selected state and row 2, exactly once.
    combo.box.view()->itemDelegate()->paint(&painter, option, index);
    EXPECT_EQ(drawn, std::vector<int>{2});
}

} // namespace
