// Dragging records on the main window: the drag object and its picture for
// each control that starts drags, the threshold and the title row on a real
// grid, acceptance, the row that follows the mouse, and drops against the
// test server.

#include "main_window_fixture.h"
#include "online_fixture.h"

#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/drag_image.h"
#include "tessaly/widgets/drag_object.h"

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "platform/widgets/message_box.h"
#include "tessaly/model/drag_beginer.h"
#include "tessaly/widgets/data_grid_view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableView>

namespace {

using DraggingTest = MainWindowTest;

QImage ExpectedPicture(const QWidget *page, const QString &caption, int kind)
{
    QPixmap picture;
    NUQ_MakeDragImage(&picture, page->property("icon").value<QIcon>().pixmap(16, 16), caption,
                      kind);
    return picture.toImage();
}

void AddSelected(TABook &book, int count)
{
    for (int i = 0; i < count; ++i) {
        auto *item = new TABookItem;
        item->SetValue(0, 100 + i);
        book.Add(item);
    }
}

TEST_F(DraggingTest, EachControlGivesItsDragObjectAndPicture)
{
    TOrvCMainForm &w = Build();
    ASDMBridge *orders = DataModule->BridgeByTable("disp_order", true);
    ASSERT_TRUE(orders);
    AddSelected(orders->Selection, 2);
    AddSelected(w.ScheduleMap->GetSelection(), 1);

    struct Case
    {
        QWidget *control;
        QImage picture; // null: none
    };
    const Case cases[] = {
        {w.OrdersGrid, ExpectedPicture(w.OrderPage, QStringLiteral("Selected orders : 2"), 1)},
        {w.ScheduleMap, ExpectedPicture(w.OrderPage, QStringLiteral("Selected orders : 1"), 0)},
        // No current person: an empty caption beside the page's icon.
        {w.StaffGrid, ExpectedPicture(w.StaffPage, QString(), 0)},
        {w.ItemsGrid, QImage()},
    };
    for (const Case &c : cases) {
        TNUQ_DragObject *object = w.StartDragOrdersAnything(c.control);
        ASSERT_TRUE(object) << c.control->objectName().toStdString();
        EXPECT_EQ(object->Control(), c.control);
        EXPECT_EQ(object->Cursor, Qt::ArrowCursor);
        EXPECT_EQ(object->DragImages.toImage(), c.picture) << c.control->objectName().toStdString();
        object->Finished(nullptr, 0, 0, false);
    }
    EXPECT_EQ(w.StartDragOrdersAnything(nullptr), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace {

// Moves over a grid, in the coordinates of the widget that gets them.
void Move(QWidget *target, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

class DragStartTest : public MainWindowTest
{
protected:
    // The window shown with the orders grid focused, the left button held
    // and drags counted instead of run. False when the platform gives no
    // focus.
    bool Ready()
    {
        options.ExecDrag = [this](QDrag &) {
            ++drags;
            return Qt::IgnoreAction;
        };
        TOrvCMainForm &w = Build();
        w.resize(900, 700);
        w.show();
        QCoreApplication::processEvents();
        // Without a server address the start opens the setup dialog, which
        // holds the window disabled.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->inherits("TNUQSetupForm"))
                top->close();
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(&w);
        w.OrdersGrid->setEnabled(true);
        w.OrdersGrid->setFocus();
        QCoreApplication::processEvents();
        w.DragHost->HeldButtons = [this] { return held; };
        return QApplication::focusWidget() == w.OrdersGrid;
    }

    int drags = 0;
    Qt::MouseButtons held = Qt::LeftButton;
};

TEST_F(DragStartTest, FivePixelsStartNothingSixStartTheDrag)
{
    if (!Ready())
        GTEST_SKIP() << "the platform gives no focus";
    QWidget *rows = window->OrdersGrid->viewport();
    struct Case
    {
        QPoint to;
        int drags;
    };
    // From a check point at (20, 10) of the rows.
    const Case cases[] = {{{25, 10}, 0}, {{20, 15}, 0}, {{15, 5}, 0}, {{26, 10}, 1},
                          {{20, 16}, 1}, {{14, 10}, 1}, {{20, 4}, 1}};
    for (const Case &c : cases) {
        drags = 0;
        Move(rows, {20, 10}, Qt::NoButton); // a plain move sets the check point
        Move(rows, c.to);
        EXPECT_EQ(drags, c.drags) << c.to.x() << "," << c.to.y();
    }
    // Without the focus or with the button up a move only moves the point.
    drags = 0;
    Move(rows, {20, 10}, Qt::NoButton);
    held = Qt::NoButton;
    Move(rows, {60, 40});
    held = Qt::LeftButton;
    window->StaffGrid->setEnabled(true);
    window->StaffGrid->setFocus();
    Move(rows, {90, 40});
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(DragBeginer->CheckX, window->OrdersGrid->viewport()->x() + 90);
}

TEST_F(DragStartTest, APressInTheTitleRowNeverDrags)
{
    if (!Ready())
        GTEST_SKIP() << "the platform gives no focus";
    QTableView *grid = window->OrdersGrid;
    QWidget *title = grid->horizontalHeader()->viewport();
    // The button goes down in the title row (to size a column) and the
    // mouse moves on into the rows: the title keeps the mouse.
    Move(title, {30, 5}, Qt::NoButton);
    Move(title, {30, 6});
    for (int y = 10; y < 120; y += 10)
        Move(title, {30, y});
    EXPECT_EQ(drags, 0);
    EXPECT_LT(DragBeginer->CheckY, grid->viewport()->y()) << "the point stays in the title row";
}

// The mouse that starts a drag of the orders has often left the pressed row
// already: the move that started the drag is not the grid's any more, so the
// dragged order stays the current and selected one, and the one that is
// dropped.
TEST_F(OnlineTest, TheMoveThatStartsADragLeavesTheDraggedOrderCurrent)
{
    int drags = 0;
    options.ExecDrag = [&drags](QDrag &) {
        ++drags;
        return Qt::IgnoreAction;
    };
    StartPeer();
    showWindow = true;
    OnlineWithOrders();
    CacheSixOrders();
    TOrvCMainForm &w = *window;
    QTableView *grid = w.OrdersGrid;
    ASSERT_TRUE(WaitFor([&] { return grid->model()->rowCount() >= 2; }));
    grid->setFocus();
    QCoreApplication::processEvents();
    if (QApplication::focusWidget() != grid)
        GTEST_SKIP() << "the platform gives no focus";
    w.DragHost->HeldButtons = [] { return Qt::LeftButton; };
    ASDMBridge *orders = DataModule->BridgeByGrid(w.GridAdapterOf(grid));
    ASSERT_TRUE(orders);

    QWidget *rows = grid->viewport();
    const QRect pressed = grid->visualRect(grid->model()->index(1, 2));
    const QPoint at(pressed.center().x(), pressed.top() + 2);
    Move(rows, at, Qt::NoButton);
    QMouseEvent press(QEvent::MouseButtonPress, at, rows->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &press);
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->currentIndex().row(), 1);
    ASSERT_EQ(orders->Selection.Count(), 1);
    const std::intptr_t dragged = orders->Selection.Last()->GetValue(0);

    // Six pixels up: into the row above, and far enough to drag.
    Move(rows, at - QPoint(0, 6));
    QCoreApplication::processEvents();
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    ASSERT_EQ(orders->Selection.Count(), 1);
    EXPECT_EQ(orders->Selection.Last()->GetValue(0), dragged);
    QMouseEvent release(QEvent::MouseButtonRelease, at, rows->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &release);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainWindowTest, DragOverAcceptsOnlyAnotherControlAndNotTheMapOnTheOrders)
{
    TOrvCMainForm &w = Build();
    boxes.clear();
    struct Case
    {
        QWidget *from;
        QTableView *over;
        bool accept;
    };
    const Case cases[] = {
        {w.OrdersGrid, w.OrdersGrid, false}, {w.ScheduleMap, w.OrdersGrid, false},
        {w.StaffGrid, w.StaffGrid, false},   {w.OrdersGrid, w.StaffGrid, true},
        {w.ScheduleMap, w.StaffGrid, true},  {w.StaffGrid, w.OrdersGrid, true},
    };
    for (const Case &c : cases) {
        auto *source = new TNUQ_DragObject(c.from);
        source->Cursor = Qt::ArrowCursor;
        bool accept = !c.accept;
        w.DragOrdersAnything(c.over, source, 5, 5, accept);
        EXPECT_EQ(accept, c.accept)
            << c.from->objectName().toStdString() << " over " << c.over->objectName().toStdString();
        EXPECT_EQ(source->CurrentCursor().shape(),
                  c.accept ? Qt::ArrowCursor : Qt::ForbiddenCursor);
        source->Finished(nullptr, 0, 0, false);
    }
    bool accept = true;
    w.DragOrdersAnything(w.StaffGrid, nullptr, 5, 5, accept);
    EXPECT_FALSE(accept) << "data that names no drag of ours";
    // Offline a drop does nothing and asks nothing.
    EXPECT_EQ(w.ApplyDroppedRecords(w.StaffGrid, w.OrdersGrid), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

class DropTest : public OnlineTest
{
protected:
    // Online with orders 5 and 6 selected in the orders grid and the
    // personnel page shown.
    void Prepare()
    {
        StartPeer();
        Build();
        window->resize(1000, 800);
        window->show();
        ASSERT_TRUE(ConnectAndLoad());
        ASSERT_TRUE(
            peer.Command(QStringLiteral("recordset all disp_order 7 5 6")).startsWith("OK"));
        ASSERT_TRUE(WaitFor([] {
            return CacheValue("select count(*) from disp_order where JUBNETRECORDID in (5, 6)") ==
                   QLatin1String("2");
        }));
        window->SelectPage(window->OrdMapPages, window->OrdMapPages->indexOf(window->StaffPage));
        ASSERT_TRUE(WaitFor([this] { return window->StaffGrid->model()->rowCount() >= 3; }));
        window->StaffGrid->setCurrentIndex(window->StaffGrid->model()->index(0, 1));
        QCoreApplication::processEvents();
        TABook &orders = DataModule->BridgeByTable("disp_order", true)->Selection;
        orders.Clear();
        for (const int id : {5, 6}) {
            auto *item = new TABookItem;
            item->SetValue(0, id);
            orders.Add(item);
        }
        boxes.clear();
    }

    // Drags the selected orders over row `row` of the personnel grid.
    TNUQ_DragObject *DragOverRow(int row)
    {
        auto *source = window->StartDragOrdersAnything(window->OrdersGrid);
        QTableView *staff = window->StaffGrid;
        const int y = staff->viewport()->y() + staff->rowViewportPosition(row) + 3;
        bool accept = false;
        window->DragOrdersAnything(staff, source, 40, y, accept);
        EXPECT_TRUE(accept);
        return source;
    }

    QString StaffAtRow(int row)
    {
        ASDMGridView *adapter = window->GridAdapterOf(window->StaffGrid);
        return adapter->RowValue(row, "staff_id").toString();
    }
};

TEST_F(DropTest, OverMovesTheRowAndTheDropSavesThatPerson)
{
    Prepare();
    QTableView *staff = window->StaffGrid;
    TNUQ_DragObject *source = DragOverRow(2);
    EXPECT_EQ(staff->currentIndex().row(), 2) << "the row under the mouse is the current one";
    TABook &people = DataModule->BridgeByTable("disp_staff", true)->Selection;
    ASSERT_GT(people.Count(), 0);
    ASDMGridView *adapter = window->GridAdapterOf(staff);
    EXPECT_EQ(static_cast<qint64>(people.Last()->GetValue(0)),
              adapter->RowValue(2, "JUBNETRECORDID").toLongLong());
    const QString person = StaffAtRow(2);

    answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
    window->DropOrdersAnything(staff, source, 40, 40);
    EXPECT_TRUE(boxes.isEmpty()) << "no box inside the drag";
    source->Finished(staff, 40, 40, true);
    ASSERT_TRUE(WaitFor([&] {
        return ServerRecord(5).value("staff_id").toVariant().toString() == person &&
               ServerRecord(6).value("staff_id").toVariant().toString() == person;
    }));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(
        "Apply information|Do you want to apply information\nabout this 'Personnel' to "
        "'Order/Appointment' ?|4"))
        << boxes[0].toStdString();
    int saves = 0;
    for (const QJsonObject &m : LogMessages()) {
        if (m.value("dir") != "in" || m.value("code").toInt() != 2)
            continue;
        ++saves;
        const QJsonObject set = m.value("blocks").toArray().at(0).toObject();
        EXPECT_EQ(set.value("table").toString(), "disp_order");
        EXPECT_EQ(set.value("entries").toInt(), 2) << "staff_id of the two orders";
    }
    EXPECT_EQ(saves, 1);
}

// Another client deleted one of the dragged orders, which the orders grid
// keeps selected until its next refresh: the person goes to the order left,
// and the save does not name the one that is gone (the server refuses a save
// whole for a record it no longer has).
TEST_F(DropTest, AnOrderDeletedMeanwhileIsLeftOutOfTheDrop)
{
    Prepare();
    platform::LocalSession::Database(QString::fromStdString(CacheAliasName))
        ->ExecSql("delete from disp_order where JUBNETRECORDID = 6");
    QTableView *staff = window->StaffGrid;
    TNUQ_DragObject *source = DragOverRow(2);
    const QString person = StaffAtRow(2);
    answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
    window->DropOrdersAnything(staff, source, 40, 40);
    source->Finished(staff, 40, 40, true);
    ASSERT_TRUE(WaitFor(
        [&] { return ServerRecord(5).value("staff_id").toVariant().toString() == person; }));
    EXPECT_EQ(OrderSaves(), (std::vector<std::vector<int>>{{5}})) << "order 5 alone";
}

// While a drag runs the toolkit eats every key event of the program.
class KeysEaten : public QObject
{
public:
    KeysEaten() { QCoreApplication::instance()->installEventFilter(this); }
    ~KeysEaten() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    }
};

TEST_F(DropTest, TheRowFollowsTheMouseWhileTheDragEatsKeys)
{
    Prepare();
    QTableView *staff = window->StaffGrid;
    TNUQ_DragObject *source = nullptr;
    {
        KeysEaten eaten;
        source = DragOverRow(2);
    }
    EXPECT_EQ(staff->currentIndex().row(), 2);
    TABook &people = DataModule->BridgeByTable("disp_staff", true)->Selection;
    ASSERT_EQ(people.Count(), 1);
    EXPECT_EQ(static_cast<qint64>(people.Last()->GetValue(0)),
              window->GridAdapterOf(staff)->RowValue(2, "JUBNETRECORDID").toLongLong());
    source->Finished(nullptr, 0, 0, false);
}

TEST_F(DropTest, APersonDroppedOnSelectedOrdersGoesToEveryOne)
{
    Prepare();
    CacheSixOrders();
    QTableView *orders = window->OrdersGrid;
    ASSERT_TRUE(WaitFor([orders] { return orders->model()->rowCount() >= 3; }));
    ASSERT_TRUE(orders->currentIndex().isValid());
    ASDMGridView *rows = window->GridAdapterOf(orders);
    const int first = static_cast<int>(rows->RowValue(0, "JUBNETRECORDID").toLongLong());
    const int second = static_cast<int>(rows->RowValue(1, "JUBNETRECORDID").toLongLong());
    TABook &selected = DataModule->BridgeByTable("disp_order", true)->Selection;
    selected.Clear();
    for (const int id : {first, second}) {
        auto *item = new TABookItem;
        item->SetValue(0, id);
        selected.Add(item);
    }
    const auto staffOf = [this](int id) {
        return ServerRecord(id).value("staff_id").toVariant().toString();
    };
    QTableView *staff = window->StaffGrid;
    int giver = 0;
    while (giver < staff->model()->rowCount() &&
           (StaffAtRow(giver) == staffOf(first) || StaffAtRow(giver) == staffOf(second)))
        ++giver;
    ASSERT_LT(giver, staff->model()->rowCount());
    staff->setCurrentIndex(staff->model()->index(giver, 1));
    const QString person = StaffAtRow(giver);

    // The person is dragged over another row of the orders grid than its
    // current one; the button held for the drag keeps the two orders
    // selected, as a press on a multi-selection does.
    const int row = orders->currentIndex().row() == 2 ? 1 : 2;
    TNUQ_DragObject *source = window->StartDragOrdersAnything(staff);
    const int y = orders->viewport()->y() + orders->rowViewportPosition(row) + 3;
    bool accept = false;
    window->DragOrdersAnything(orders, source, 40, y, accept);
    ASSERT_TRUE(accept);
    EXPECT_EQ(orders->currentIndex().row(), row) << "the row follows the mouse";
    EXPECT_EQ(selected.Count(), 2) << "the selected orders stay selected";

    answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
    window->DropOrdersAnything(orders, source, 40, y);
    source->Finished(orders, 40, y, true);
    ASSERT_TRUE(WaitFor([&] { return staffOf(first) == person && staffOf(second) == person; }));
}

TEST_F(DropTest, NoSendsNothing)
{
    Prepare();
    TNUQ_DragObject *source = DragOverRow(1);
    answer = [](const QString &, const QString &, unsigned) { return platform::IDNO; };
    window->DropOrdersAnything(window->StaffGrid, source, 40, 40);
    source->Finished(window->StaffGrid, 40, 40, true);
    ASSERT_TRUE(WaitFor([&] { return boxes.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(CountReceived(2), 0);
}

} // namespace
