// Edit > Copy of the focused control, the copies of the main window's grid
// columns, the forwarders and the scrolling of the schedule map, on the main
// window with a few orders written straight into its cache.

#include "support/window_harness.h"

#include "platform/local_table.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/record_editor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Every copied record ends with a line of 37 dashes.
const QString Dashes(37, QLatin1Char('-'));

class ClipboardTest : public ::testing::Test, protected test_support::WindowHarness
{
protected:
    // The window is shown and activated so that setFocus can take effect. The clipboard starts as
    // "before", so a copy that does nothing is visible.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Build();
        window->show();
        QApplication::setActiveWindow(window.get());
        orders = window->GridAdapterOf(window->OrdersGrid);
        ASSERT_NE(orders, nullptr);
        // Three columns: the edit mark and two fields.
        orders->SetColumnTable({{"grid_flag", QStringLiteral("!"), 20, 0},
                                {"str_id", QStringLiteral("Order"), 80, 1},
                                {"status", QStringLiteral("Status"), 80, 2}});
        DataModule->SetActive(true);
        // The preset text lets the tests detect a copy that left the clipboard untouched.
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }

    void TearDown() override
    {
        // DataModule can be null, so it is checked before being switched off.
        if (DataModule)
            DataModule->SetActive(false);
        window.reset();
    }

    // Writes orders into the cache and shows them in the orders grid, the
    // first one current.
    void AddOrders(const std::vector<std::pair<int, const char *>> &rows)
    {
        // Each row is appended and posted into the cached order table. The refresh then lets the
        // grid see them, and First makes the first order current.
        platform::LocalTable *table = DataModule->TableByName("disp_order");
        ASSERT_NE(table, nullptr);
        for (const auto &[id, status] : rows) {
            table->Append();
            table->SetValue("JUBNETRECORDID", id);
            table->SetValue("order_id", id);
            table->SetValue("str_id", QByteArray("ORD-") + QByteArray::number(id));
            table->SetValue("status", QByteArray(status));
            table->Post();
        }
        DataModule->RefreshTable("disp_order");
        Bridge().GridTable->First();
    }

    // The cached bridge of the order table, holding the grid's table and the selection.
    ASDMBridge &Bridge() { return *DataModule->BridgeByTable("disp_order", true); }

    void Focus(QWidget *widget)
    {
        // A widget outside the main window must be shown and its window activated before it can
        // take the focus. The assert confirms that it did.
        if (widget->window() != window.get()) {
            widget->show();
            QApplication::setActiveWindow(widget->window());
        }
        widget->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }

    QString Clipboard() const { return QApplication::clipboard()->text(); }

    ASDMGridView *orders = nullptr;
};

TEST_F(ClipboardTest, CopyCommandsPutTheFocusedGridsRecordWithoutTheEditMark)
{
    AddOrders({{5, "Hold"}, {6, "Ordered"}});
    Focus(window->OrdersGrid);
    QAction *copy = window->Command("mmCopyastext");
    ASSERT_TRUE(copy && copy->property("built").toBool());
    copy->trigger();
    // The "!" edit-mark column is left out. Each field is written as "caption  : value" with CRLF,
    // followed by the dash line.
    EXPECT_EQ(Clipboard(), QStringLiteral("Order  : ORD-5\r\nStatus  : Hold\r\n") + Dashes);

    // Display order counts. (The Additional menu's copy is the same command;
    // the menu is off while no session is open.)
    EXPECT_TRUE(window->Command("mmCopyastext2")->property("built").toBool());
    // Moving section 2 to visual position 1 puts Status first in the copy, and Next makes order 6
    // current.
    window->OrdersGrid->horizontalHeader()->moveSection(2, 1);
    Bridge().GridTable->Next();
    copy->trigger();
    EXPECT_EQ(Clipboard(), QStringLiteral("Status  : Ordered\r\nOrder  : ORD-6\r\n") + Dashes);

    // The schedule map copies the orders grid's record.
    Focus(window->ScheduleMap);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // With the schedule map focused, the copy takes the orders grid's current record.
    NUQ_CopyActiveControl();
    EXPECT_TRUE(Clipboard().startsWith(QStringLiteral("Status  : Ordered")));
}

TEST_F(ClipboardTest, AGridWithoutCurrentRecordLeavesTheClipboard)
{
    // A focused but empty grid, and then a closed data module, both leave the clipboard as it was.
    Focus(window->OrdersGrid); // open, but empty
    NUQ_CopyActiveControl();
    EXPECT_EQ(Clipboard(), QStringLiteral("before"));
    DataModule->SetActive(false); // closed
    NUQ_CopyActiveControl();
    EXPECT_EQ(Clipboard(), QStringLiteral("before"));
}

TEST_F(ClipboardTest, OtherControlsCopyTheirOwnText)
{
    QDateTimeEdit picker(QDateTime(QDate(2004, 3, 5), QTime(9, 7)));
    Focus(&picker);
    NUQ_CopyActiveControl();
    // The date-time picker copies its date as year.month.day and its time as hour:minute.
    EXPECT_EQ(Clipboard(), QStringLiteral("2004.03.05 09:07"));

    QTableWidget strings(2, 2);
    strings.setItem(1, 0, new QTableWidgetItem(QStringLiteral("cell 1,0")));
    Focus(&strings);
    strings.setCurrentCell(1, 0);
    NUQ_CopyActiveControl();
    EXPECT_EQ(Clipboard(), QStringLiteral("cell 1,0"));

    QLineEdit edit(QStringLiteral("some text here"));
    Focus(&edit);
    // A selection of 4 characters starting at 5 in "some text here" covers "text", and only the
    // selection is copied.
    edit.setSelection(5, 4);
    NUQ_CopyActiveControl();
    EXPECT_EQ(Clipboard(), QStringLiteral("text"));
}

// The record editor takes its fields from the grid's columns marked for it,
// in their editor order, and copies the value of its current field.
TEST_F(ClipboardTest, TheRecordEditorTakesItsFieldsFromTheGridAndCopiesItsCurrentField)
{
    // The fourth value of each column gives its order in the editor, and 0 leaves it out. So
    // str_id (1) comes before Status (2), and the edit mark is skipped.
    orders->SetColumnTable({{"grid_flag", QStringLiteral("!"), 20, 0},
                            {"Status", QStringLiteral("Status"), 80, 2},
                            {"str_id", QStringLiteral("Order"), 80, 1}});
    TNUQDBEditor fields;
    for (const char *name : {"old", "older", "oldest"})
        fields.Fields.Add(QLatin1String(name), QLatin1String(name));
    // The table name is matched regardless of case. The editor's previous three fields are
    // replaced by the grid's two.
    NUQ_FillEditorFields(&fields, QStringLiteral("DISP_ORDER"));
    ASSERT_EQ(fields.Fields.Count(), 2);
    EXPECT_EQ(fields.Fields[0]->Name, QStringLiteral("str_id"));
    EXPECT_EQ(fields.Fields[1]->Name, QStringLiteral("status")); // lower-cased
    EXPECT_EQ(fields.Fields[1]->Caption, QStringLiteral("Status"));
    EXPECT_EQ(fields.VisibleFields.Count(), 2);
    // disp_area yields no fields, so the editor ends up empty.
    NUQ_FillEditorFields(&fields, QStringLiteral("disp_area"));
    EXPECT_EQ(fields.Fields.Count(), 0);

    AddOrders({{5, "Hold"}, {6, "Ordered"}});
    TKT_MultiEditor &editor = *window->PropertyEditor;
    window->AttachEditorToGrid(window->OrdersGrid);
    editor.SetActive(true);
    EXPECT_EQ(window->TBEditor->windowTitle(),
              QStringLiteral(" Order/Appointment properties editor"));
    Bridge().GridTable->Next();
    TNUQEditorField *status = editor.PropertyGrid->Fields.FindByName(QStringLiteral("status"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Value, QStringLiteral("Ordered"));
    Focus(editor.PropertyGrid);
    // Offline, the focus change switched the editor off; on again.
    EXPECT_FALSE(editor.GetActive());
    editor.SetActive(true);
    editor.LoadFromDataSet(Bridge().GridTable.get());
    status = editor.PropertyGrid->Fields.FindByName(QStringLiteral("status"));
    // The field's index is turned into a grid row, so the current field becomes status and its
    // value is what gets copied.
    editor.PropertyGrid->SetRow(TNUQCustomDBEditor::FieldIndexToRow(status->GetIndex()));
    ASSERT_EQ(editor.PropertyGrid->GetCurrentField(), status);
    NUQ_CopyActiveControl();
    EXPECT_EQ(Clipboard(), QStringLiteral("Ordered"));
    editor.SetActive(false);
}

TEST_F(ClipboardTest, GridColumnsAreCopiedFromTheMainWindowsGridOfTheTable)
{
    // The source grid has a column moved, a column hidden and a column widened. All three settings
    // must reach the copy.
    QHeaderView &source = *window->OrdersGrid->horizontalHeader();
    source.moveSection(2, 1);
    window->OrdersGrid->setColumnHidden(0, true);
    window->OrdersGrid->setColumnWidth(1, 133);

    QTableView view;
    ASDMGridView copy(&view);
    copy.SetColumnTable({{"name", QStringLiteral("Name"), 50, 1}});
    // With no main-window grid for disp_area, the copy fails and its existing "name" column is
    // removed.
    EXPECT_FALSE(NUQ_CopyGridColumns(&copy, QStringLiteral("disp_area")));
    EXPECT_TRUE(copy.ColumnTable().empty());
    EXPECT_EQ(copy.ColumnCount(), 0);
    // A null target grid also fails.
    EXPECT_FALSE(NUQ_CopyGridColumns(nullptr, QStringLiteral("disp_order")));

    // The table name is matched regardless of case. The copy takes all three columns, including
    // the fourth value, which holds 2 for status.
    ASSERT_TRUE(NUQ_CopyGridColumns(&copy, QStringLiteral("DISP_ORDER")));
    ASSERT_EQ(copy.ColumnTable().size(), 3u);
    EXPECT_EQ(copy.ColumnTable()[1].Field, "str_id");
    EXPECT_EQ(copy.ColumnTable()[2].DropDownRows, 2);
    EXPECT_TRUE(view.isColumnHidden(0));
    EXPECT_EQ(view.columnWidth(1), 133);
    EXPECT_EQ(view.horizontalHeader()->visualIndex(2), 1);
}

TEST_F(ClipboardTest, ForwardersReachTheWindow)
{
    QString hint = QStringLiteral("kept");
    bool canShow = true;
    // For a control other than the schedule map, the hint and the show flag stay as they were.
    NUQ_GetScheduleMapHint(hint, canShow, window->OrdersGrid, QPoint(3, 3));
    EXPECT_EQ(hint, QStringLiteral("kept"));
    EXPECT_TRUE(canShow);
    NUQ_GetScheduleMapHint(hint, canShow, window->ScheduleMap, QPoint(3, 3));
    EXPECT_TRUE(hint.isEmpty()); // no trip under the point
    EXPECT_FALSE(canShow);

    window->SetStatusText(3, QStringLiteral("x"));
    NUQ_UpdateStatusBar();
    NUQ_RepaintStatusIcon();
    // The query call returns nonzero while the window exists and 0 once it is gone. The status bar
    // forwarder must also do nothing without a window.
    EXPECT_NE(NUQ_SendQuery("select * from disp_area", 5), 0);
    window.reset();
    EXPECT_EQ(NUQ_SendQuery("select * from disp_area", 5), 0);
    NUQ_UpdateStatusBar();
}

TEST_F(ClipboardTest, ScheduleMapScrollsOnlyToAnOrderOutOfSight)
{
    AddOrders({{5, "Scheduled"}});
    TKT_ScheduleMap &map = *window->ScheduleMap;
    // Each false here has its own reason: the map page is hidden, then nothing is selected, then
    // the map lacks the order.
    EXPECT_FALSE(window->ScrollMapToSelectedOrder()) << "the map page is not shown";
    window->OrdMapPages->setCurrentWidget(window->MapPage);
    Bridge().Selection.Clear();
    EXPECT_FALSE(window->ScrollMapToSelectedOrder()) << "nothing selected";
    auto *selected = new TABookItem;
    selected->SetValue(0, 5);
    selected->SetValue(1, 5);
    Bridge().Selection.Add(selected);
    EXPECT_FALSE(window->ScrollMapToSelectedOrder()) << "the map lacks the order";

    // The map fills from the empty cache, then gets rows to scroll through.
    map.SetActive(true);
    map.SetRowCount(300);
    auto *shown = new TABookItem;
    shown->SetValue(1, 5);
    // The value at index 11 is the row the scroll follows. Here it is row 10, the row book the
    // item is added to.
    shown->SetValue(11, 10);
    map.GetRowBook(10)->Add(shown);
    map.SetTopRow(3);
    EXPECT_TRUE(window->ScrollMapToSelectedOrder());
    EXPECT_EQ(map.TopRow(), 3) << "row 10 is in sight";
    // A row five past the last visible one is out of sight, so the map scrolls to make it the top
    // row.
    shown->SetValue(11, 3 + map.VisibleRowCount() + 5);
    EXPECT_TRUE(window->ScrollMapToSelectedOrder());
    EXPECT_EQ(map.TopRow(), 3 + map.VisibleRowCount() + 5);
    shown->SetValue(11, 0);
    EXPECT_TRUE(window->ScrollMapToSelectedOrder());
    // Row 0 lies among the fixed rows, so the top row stops at GetFixedRows.
    EXPECT_EQ(map.TopRow(), map.GetFixedRows()) << "never above the fixed rows";
}

} // namespace
