/*
 * Check that window placement and grid column layouts survive a round trip through an INI file
 * kept in a fresh temporary directory per test. Placement saving writes the state code and outer
 * edges under a section, and loading reads them back, fits them to the screen and restores the
 * state; grid layouts keep visibility, width and display position per field name under the section
 * plus the grid's object name. Tests guarded by TESSALY_REQUIRE_X_SERVER wait for the window
 * manager's frame, since the outer rectangle is only known once the window is framed.
 */
#include "tessaly/widgets/form_placement.h"

#include "platform/ini_file.h"
#include "support/wait_for.h"
#include "support/x_server.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <climits>
#include <memory>
#include <string>
#include <utility>

using platform::IniFile;

namespace {

// Shared by every test; grid layouts go under this prefix followed by the grid's object name.
const QString section = "MAINFRM_IFACE_";

class FormPlacementTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes a placement as a save would: the state code and the outer left, top, right and
    // bottom, with right and bottom being left plus width and top plus height.
    void storeRect(int left, int top, int right, int bottom, int state = 0) const
    {
        IniFile ini(file);
        ini.WriteInteger(section, "Form_State", state);
        ini.WriteInteger(section, "Form_Left", left);
        ini.WriteInteger(section, "Form_Top", top);
        ini.WriteInteger(section, "Form_Right", right);
        ini.WriteInteger(section, "Form_Bottom", bottom);
        ini.UpdateFile();
    }
    // -999 stands for a missing key, so an absent write reads as a value no test stores.
    int stored(const QString &key) const { return IniFile(file).ReadInteger(section, key, -999); }
    static QRect screen() { return QGuiApplication::primaryScreen()->geometry(); }

    QTemporaryDir dir;
    // Declared after dir, so the directory already exists when its path is taken.
    QString file = dir.filePath("nuq_iface6.dat");
};

TEST_F(FormPlacementTest, ANormalWindowStoresItsStateAndOuterEdges)
{
    QWidget form;
    form.setGeometry(120, 80, 300, 200);
    form.show();
    ASSERT_TRUE(NUQ_SaveFormPlacement(&form, file, section));
    const QRect frame = form.frameGeometry();
    EXPECT_EQ(stored("Form_State"), 0);
    EXPECT_EQ(stored("Form_Left"), frame.x());
    EXPECT_EQ(stored("Form_Top"), frame.y());
    // Right and bottom are stored exclusive, x plus width and y plus height of frameGeometry, not
    // QRect::right and QRect::bottom.
    EXPECT_EQ(stored("Form_Right"), frame.x() + frame.width());
    EXPECT_EQ(stored("Form_Bottom"), frame.y() + frame.height());

    QWidget again;
    again.setGeometry(0, 0, 50, 50);
    again.show();
    ASSERT_TRUE(NUQ_LoadFormPlacement(&again, file, section));
    // Loading into another window sets its frame, not its inner geometry, to the stored rectangle.
    EXPECT_EQ(again.frameGeometry(), frame);
}

// A window that reads its placement while it is being shown and stores it
// when it closes, as the dialogs do: the window manager has not framed it yet
// when the placement is read.
class PlacedWhenShown : public QWidget
{
public:
    explicit PlacedWhenShown(QString fileName) : FileName(std::move(fileName)) {}

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Runs after QWidget's own show handling on every show, so each opening reloads the stored
        // rectangle.
        NUQ_LoadFormPlacement(this, FileName, section);
    }
    void closeEvent(QCloseEvent *event) override
    {
        // Saved before the base close handling, so every close writes what the next opening reads.
        NUQ_SaveFormPlacement(this, FileName, section);
        QWidget::closeEvent(event);
    }

private:
    QString FileName;
};

using XServerFormPlacementTest = FormPlacementTest;

// The outer rectangle as the window system reports it (see WaitForFrame).
QRect outerOf(const QWidget &form)
{
    // Read from the QWindow, not the widget, so it is the frame the window system reported.
    return form.windowHandle()->frameGeometry();
}

std::string shown(const QRect &rect)
{
    // Formats a rectangle as "x,y wxh" for failure messages.
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

TEST_F(XServerFormPlacementTest, AWindowPlacedWhileShownKeepsItsOuterRectangleAtEveryOpening)
{
    TESSALY_REQUIRE_X_SERVER(nullptr);
    // Edges 100,100 to 700,540 describe a 600x440 outer rectangle; it must come back the same at
    // each of three openings and be stored unchanged after the last close, so load and save do not
    // drift by the frame.
    storeRect(100, 100, 700, 540);
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        PlacedWhenShown form(file);
        form.show();
        // Framed, and the frame taken off the inner size.
        ASSERT_TRUE(test_support::WaitForFrame(form, [](const QRect &outer) {
            return outer == QRect(100, 100, 600, 440);
        })) << shown(outerOf(form));
        form.close();
    }
    EXPECT_EQ(stored("Form_Left"), 100);
    EXPECT_EQ(stored("Form_Top"), 100);
    EXPECT_EQ(stored("Form_Right"), 700);
    EXPECT_EQ(stored("Form_Bottom"), 540);
}

// A dialog that sets its own height right after reading its placement (the
// reports dialog fits its height to its mode) keeps that height, and its outer
// corner still goes where it was stored, at the first opening of the run too.
TEST_F(XServerFormPlacementTest, AWindowSizedByItselfWhenShownStillKeepsItsOuterCorner)
{
    TESSALY_REQUIRE_X_SERVER(nullptr);
    storeRect(100, 100, 700, 540);
    class SizedWhenShown : public PlacedWhenShown
    {
    public:
        using PlacedWhenShown::PlacedWhenShown;

    protected:
        void showEvent(QShowEvent *event) override
        {
            PlacedWhenShown::showEvent(event);
            // Set right after loading, so it overrides the stored 440 height but must not move the
            // stored outer corner.
            resize(width(), 300);
        }
    };
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        SizedWhenShown form(file);
        form.show();
        ASSERT_TRUE(test_support::WaitForFrame(form, [](const QRect &outer) {
            return outer.topLeft() == QPoint(100, 100);
        })) << shown(outerOf(form));
        // A fixed 200 ms wait with no early exit, so a late move by the window manager would
        // already show.
        test_support::WaitFor([] { return false; }, 200);
        // A loaded window manager may answer the resize late.
        test_support::WaitFor([&form] { return form.height() == 300; }, 2000);
        EXPECT_EQ(outerOf(form).topLeft(), QPoint(100, 100));
        EXPECT_EQ(form.height(), 300);
        form.close();
    }
    EXPECT_EQ(stored("Form_Left"), 100);
    EXPECT_EQ(stored("Form_Top"), 100);
}

// Opened maximised with nothing stored, a window restored by the user has its
// title bar on the screen, not its inner corner at the screen's corner.
TEST_F(XServerFormPlacementTest, AWindowWithNothingStoredIsRestoredWithItsFrameOnTheScreen)
{
    TESSALY_REQUIRE_X_SERVER(nullptr);
    {
        IniFile ini(file);
        // Only the maximised state code is stored, with no edges at all.
        ini.WriteInteger(section, "Form_State", 2);
        ini.UpdateFile();
    }
    PlacedWhenShown form(file);
    form.winId(); // created before it is placed, as the main window is
    form.resize(600, 440);
    // Placed at inner 0,0 before showing; after restoring, the outer top-left must be 0,0, so the
    // frame is taken into account.
    form.move(0, 0);
    form.show();
    ASSERT_TRUE(
        test_support::WaitForFrame(form, [&form](const QRect &) { return form.isMaximized(); }));
    form.showNormal();
    ASSERT_TRUE(test_support::WaitFor(
        [&form] {
            return !form.isMaximized() && form.size() == QSize(600, 440) &&
                   outerOf(form).topLeft() == QPoint(0, 0);
        },
        3000))
        << shown(outerOf(form)) << " inner " << form.width() << "x" << form.height();
}

TEST_F(XServerFormPlacementTest, AWindowWithNothingStoredKeepsItsSizeWhenFramed)
{
    TESSALY_REQUIRE_X_SERVER(nullptr);
    PlacedWhenShown form(file);
    form.resize(600, 440);
    form.show();
    ASSERT_TRUE(test_support::WaitForFrame(form));
    // Long enough for anything waiting on the frame to have acted.
    test_support::WaitFor([] { return false; }, 200);
    // With nothing stored the load leaves the 600x440 inner size alone even once the frame is
    // known.
    EXPECT_EQ(form.size(), QSize(600, 440));
}

// Closed maximised, the window opens maximised; restored by the user, it
// takes the stored normal rectangle, frame included, and keeps it.
TEST_F(XServerFormPlacementTest, AWindowOpenedMaximisedIsRestoredToItsOuterRectangle)
{
    TESSALY_REQUIRE_X_SERVER(nullptr);
    storeRect(100, 100, 700, 540, 2);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        PlacedWhenShown form(file);
        form.show();
        ASSERT_TRUE(test_support::WaitForFrame(
            form, [&form](const QRect &) { return form.isMaximized(); }));
        form.showNormal();
        ASSERT_TRUE(test_support::WaitFor(
            [&form] { return !form.isMaximized() && outerOf(form) == QRect(100, 100, 600, 440); },
            3000))
            << shown(outerOf(form));
        // Maximised again before closing, so the save writes state 2 while keeping the normal
        // rectangle it restored to.
        form.showMaximized();
        ASSERT_TRUE(test_support::WaitFor([&form] { return form.isMaximized(); }, 3000));
        form.close();
    }
    EXPECT_EQ(stored("Form_State"), 2);
    EXPECT_EQ(stored("Form_Left"), 100);
    EXPECT_EQ(stored("Form_Top"), 100);
    EXPECT_EQ(stored("Form_Right"), 700);
    EXPECT_EQ(stored("Form_Bottom"), 540);
}

TEST_F(FormPlacementTest, AMaximisedWindowKeepsTheStoredNormalRectangle)
{
    storeRect(40, 30, 440, 330);
    QWidget form;
    form.setGeometry(10, 10, 100, 100);
    // Saved while maximised, the window stores state 2 but keeps the stored 40 and 440 instead of
    // its own 10,10 geometry or the screen's.
    form.showMaximized();
    ASSERT_TRUE(NUQ_SaveFormPlacement(&form, file, section));
    EXPECT_EQ(stored("Form_State"), 2);
    EXPECT_EQ(stored("Form_Left"), 40);
    EXPECT_EQ(stored("Form_Right"), 440);

    QWidget restored;
    restored.show();
    ASSERT_TRUE(NUQ_LoadFormPlacement(&restored, file, section));
    EXPECT_TRUE(restored.isMaximized());
    restored.showNormal();
    EXPECT_EQ(restored.frameGeometry(), QRect(40, 30, 400, 300));
}

TEST_F(FormPlacementTest, StoredRectanglesAreFittedToTheScreen)
{
    const int w = screen().width();
    const int h = screen().height();
    struct Case
    {
        const char *what;
        int left, top, right, bottom;
        QRect expected;
    };
    // Wider or taller than the screen shrinks to the screen; past the right and bottom the size is
    // kept and the rectangle moved back; negative origins go to 0,0; near the int limits the size
    // is still right minus left and bottom minus top, 10 and 100, placed on the screen's edges;
    // right before left leaves the expectation empty, filled in below.
    const Case cases[] = {
        {"inside", 100, 60, 400, 260, QRect(100, 60, 300, 200)},
        {"wider and taller than the screen", -50, 10, w + 200, h + 300, QRect(0, 0, w, h)},
        {"past the right and bottom edges", w - 100, h - 50, w + 100, h + 150,
         QRect(w - 200, h - 200, 200, 200)},
        {"at negative coordinates", -30, -40, 170, 160, QRect(0, 0, 200, 200)},
        {"far out", INT_MAX - 10, INT_MIN + 10, INT_MAX, INT_MIN + 110, QRect(w - 10, 0, 10, 100)},
        {"inside out keeps the size", 300, 200, 100, 50, QRect(300, 200, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        storeRect(c.left, c.top, c.right, c.bottom);
        QWidget form;
        form.setGeometry(5, 5, 250, 150);
        form.show();
        QRect expected = c.expected;
        // An empty expectation means the window's own frame size kept at the stored origin.
        if (expected.isEmpty())
            expected.setSize(form.frameGeometry().size());
        ASSERT_TRUE(NUQ_LoadFormPlacement(&form, file, section));
        EXPECT_EQ(form.frameGeometry(), expected);
    }
}

TEST_F(FormPlacementTest, MissingKeysChangeNothingAndStatesAreRestored)
{
    QWidget form;
    form.setGeometry(70, 60, 320, 240);
    form.show();
    const QRect before = form.frameGeometry();
    // No file exists yet, so nothing is read, the geometry stays and the load still answers true.
    ASSERT_TRUE(NUQ_LoadFormPlacement(&form, file, section)); // no file
    EXPECT_EQ(form.frameGeometry(), before);
    EXPECT_EQ(form.windowState(), Qt::WindowNoState);

    // Code 1 gives minimised, 2 maximised, and the unknown 7 falls back to no state.
    for (const auto &[code, state] :
         {std::pair{1, Qt::WindowMinimized}, std::pair{2, Qt::WindowMaximized},
          std::pair{7, Qt::WindowNoState}}) {
        IniFile(file).WriteInteger(section, "Form_State", code);
        QWidget other;
        ASSERT_TRUE(NUQ_LoadFormPlacement(&other, file, section));
        EXPECT_EQ(other.windowState(), state) << code;
    }
}

TEST_F(FormPlacementTest, NoWindowOrAnUnwritableFileAnswersFalse)
{
    QWidget form;
    EXPECT_FALSE(NUQ_SaveFormPlacement(nullptr, file, section));
    EXPECT_FALSE(NUQ_LoadFormPlacement(nullptr, file, section));
    // A save into a directory that does not exist answers false.
    EXPECT_FALSE(NUQ_SaveFormPlacement(&form, dir.filePath("missing/nuq_iface6.dat"), section));
    EXPECT_FALSE(NUQ_SaveGridLayout(nullptr, file, section));
    EXPECT_FALSE(NUQ_LoadGridLayout(nullptr, file, section));
}

// A grid over four fields; the field names travel as the header's user data.
struct Grid
{
    // Each column's field name is Qt::UserRole header data and its caption the display text;
    // widths start at 50, 60, 70 and so on.
    explicit Grid(const QString &name, QWidget *parent = nullptr,
                  const QStringList &fields = {"order_id", "customer", "visit_date", "note"})
        : view(new QTableView(parent))
    {
        model.setColumnCount(int(fields.size()));
        for (int i = 0; i < fields.size(); ++i) {
            model.setHeaderData(i, Qt::Horizontal, fields[i], Qt::UserRole);
            model.setHeaderData(i, Qt::Horizontal, "Caption " + fields[i], Qt::DisplayRole);
        }
        view->setObjectName(name);
        view->setModel(&model);
        for (int i = 0; i < fields.size(); ++i)
            view->setColumnWidth(i, 50 + 10 * i);
        // Without a parent the Grid owns the view; with one the parent does, so the view is not
        // deleted twice.
        if (!parent)
            owned.reset(view);
    }
    QHeaderView &header() const { return *view->horizontalHeader(); }
    QStringList visualOrder() const
    {
        QStringList order;
        // Field names in display order, so tests compare order by name instead of logical index.
        for (int v = 0; v < header().count(); ++v)
            order << GridColumnFieldName(*view, header().logicalIndex(v));
        return order;
    }

    QStandardItemModel model;
    QTableView *view = nullptr;
    std::unique_ptr<QTableView> owned;
};

TEST_F(FormPlacementTest, AGridLayoutRoundTripsIncludingAHiddenColumnsWidth)
{
    Grid saved("OrdersGrid");
    saved.view->setColumnWidth(1, 140);
    saved.view->setColumnWidth(3, 95);
    saved.view->setColumnHidden(3, true);
    // Moving logical column 2 to visual 0 shifts order_id and customer one place right.
    saved.header().moveSection(2, 0); // visit_date first
    ASSERT_TRUE(NUQ_SaveGridLayout(saved.view, file, section));

    const IniFile ini(file);
    const QString grid = section + "OrdersGrid";
    // Three keys per column, _Visible, _Width and _Pos, written in display order.
    EXPECT_EQ(
        ini.ReadSection(grid),
        QStringList({"visit_date_Visible", "visit_date_Width", "visit_date_Pos", "order_id_Visible",
                     "order_id_Width", "order_id_Pos", "customer_Visible", "customer_Width",
                     "customer_Pos", "note_Visible", "note_Width", "note_Pos"}));
    EXPECT_EQ(ini.ReadString(grid, "note_Visible", ""), "0");
    EXPECT_EQ(ini.ReadInteger(grid, "note_Width", 0), 95);
    EXPECT_EQ(ini.ReadInteger(grid, "customer_Pos", 0), 2);

    Grid loaded("OrdersGrid");
    ASSERT_TRUE(NUQ_LoadGridLayout(loaded.view, file, section));
    EXPECT_EQ(loaded.visualOrder(), saved.visualOrder());
    EXPECT_TRUE(loaded.view->isColumnHidden(3));
    EXPECT_EQ(loaded.view->columnWidth(1), 140);
    loaded.view->setColumnHidden(3, false);
    // The hidden column's width 95 was saved too and comes back once it is shown.
    EXPECT_EQ(loaded.view->columnWidth(3), 95);
}

TEST_F(FormPlacementTest, StoredPositionsAreClampedAndNewColumnsKeepTheirOwnSettings)
{
    {
        IniFile ini(file);
        const QString grid = section + "StaffGrid";
        ini.WriteInteger(grid, "order_id_Pos", 99);
        ini.WriteInteger(grid, "note_Pos", -3);
        ini.WriteBool(grid, "customer_Visible", false);
        ini.WriteString(grid, "customer_Width", "wide"); // bad number: width unchanged
    }
    Grid grid("StaffGrid", nullptr, {"order_id", "customer", "visit_date", "note", "added"});
    grid.view->setColumnHidden(4, true);
    ASSERT_TRUE(NUQ_LoadGridLayout(grid.view, file, section));
    // Moved one after another in the old display order: order_id to the end
    // (99), note to the front (-3), then "added" to its own index, 4.
    EXPECT_EQ(grid.visualOrder(),
              QStringList({"note", "customer", "visit_date", "order_id", "added"}));
    EXPECT_TRUE(grid.view->isColumnHidden(1));
    EXPECT_TRUE(grid.view->isColumnHidden(4)); // the added column keeps its visibility
    grid.view->setColumnHidden(1, false);
    // visit_date, with no keys at all, keeps its starting 70.
    EXPECT_EQ(grid.view->columnWidth(1), 60);
    EXPECT_EQ(grid.view->columnWidth(2), 70);
}

TEST_F(FormPlacementTest, ColumnsWithOneFieldNameShareTheirKeysAndCaptionsServeWithoutUserData)
{
    Grid grid("ItemsGrid", nullptr, {"price", "qty", "price"});
    IniFile(file).WriteInteger(section + "ItemsGrid", "price_Width", 33);
    ASSERT_TRUE(NUQ_LoadGridLayout(grid.view, file, section));
    // Both price columns read the one price_Width key.
    EXPECT_EQ(grid.view->columnWidth(0), 33);
    EXPECT_EQ(grid.view->columnWidth(2), 33);

    QStandardItemModel plain(0, 2);
    plain.setHorizontalHeaderLabels({"Name", "City"});
    QTableView view;
    view.setObjectName("CustGrid");
    view.setModel(&plain);
    // Without UserRole data the display caption serves as field name, so the keys become
    // City_Width and the like under P_CustGrid.
    EXPECT_EQ(GridColumnFieldName(view, 1), "City");
    ASSERT_TRUE(NUQ_SaveGridLayout(&view, file, "P_"));
    EXPECT_TRUE(IniFile(file).ValueExists("P_CustGrid", "City_Width"));
}

TEST_F(FormPlacementTest, AllDataGridsBelowAWindowAreFoundButNotThoseOfItsDialogs)
{
    QWidget window;
    auto *page = new QWidget(&window);
    auto *layout = new QVBoxLayout(page);
    auto *inner = new QWidget(page);
    layout->addWidget(inner);
    Grid orders("OrdersGrid", inner);
    Grid staff("StaffGrid", page);
    // Its internal table view is not saved, nor is the unnamed grid or the dialog's grid: only the
    // two named grids get sections.
    new QCalendarWidget(page); // holds a table view of Qt's own
    Grid unnamed("", page);
    auto *dialog = new QDialog(&window);
    Grid dialogGrid("DialogGrid", dialog);

    orders.view->setColumnWidth(0, 111);
    staff.view->setColumnHidden(2, true);
    ASSERT_TRUE(NUQ_SaveGridsLayout(&window, file, section));
    EXPECT_EQ(IniFile(file).ReadSections(),
              QStringList({section + "OrdersGrid", section + "StaffGrid"}));

    orders.view->setColumnWidth(0, 20);
    staff.view->setColumnHidden(2, false);
    ASSERT_TRUE(NUQ_LoadGridsLayout(&window, file, section));
    EXPECT_EQ(orders.view->columnWidth(0), 111);
    EXPECT_TRUE(staff.view->isColumnHidden(2));

    // A missing directory makes the whole save fail, while a window with no grids saves nothing
    // and still answers true.
    EXPECT_FALSE(NUQ_SaveGridsLayout(&window, dir.filePath("missing/x.dat"), section));
    QWidget empty;
    EXPECT_TRUE(NUQ_SaveGridsLayout(&empty, file, section));
}

} // namespace
