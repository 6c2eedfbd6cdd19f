#include "tessaly/work/optimize_form.h"

#include "platform/widgets/message_box.h"
#include "support/artefacts.h"
#include "support/caption_ink.h"
#include "support/cell_ink.h"
#include "support/tab_key.h"
#include "support/wait_for.h"
#include "tessaly/common/date_time.h"
#include "tessaly/link/message_format.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/work/optimize_orders_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QWindow>

namespace {

TABookItem *Order(std::intptr_t id, const char *status, std::intptr_t area, double lon,
                  std::intptr_t staff = 0)
{
    auto *item = new TABookItem;
    item->SetValue(0, id);
    item->SetValue(1, id);
    item->SetValue(3, area);
    item->SetValue(4, staff);
    item->SetNumber(1, 32.7);
    item->SetNumber(2, lon);
    item->SetText(0, "NQO-" + std::to_string(id));
    item->SetText(1, status);
    item->SetText(2, "Sales");
    return item;
}

class OptimizeFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SavedGuard = NUQ_GuardIsOnline;
        NUQ_GuardIsOnline = [] { return false; };
        Selected.SetTableName("disp_order");
        // Listed east to west; the route starts in the west.
        Selected.Add(Order(1, "Ordered", 1, -96.70));
        Selected.Add(Order(2, "Completed", 1, -96.75));
        Selected.Add(Order(3, "Hold", 1, -96.80, 5));
        Selected.Add(Order(4, "Scheduled", 1, -96.90, 6));
        Selected.OnPost = [this](TABook &book, int code) {
            // Only the order being saved goes out: the others would be
            // marked as being saved too.
            EXPECT_EQ(book.Count(), 1);
            for (int i = 0; i < book.Count(); ++i) {
                if (book[i]->GetUpdates().Count() == 0)
                    continue;
                QStringList fields;
                for (int u = 0; u < book[i]->GetUpdates().Count(); ++u) {
                    const TAUpdateItem *update = book[i]->GetUpdates()[u];
                    fields << QString::fromStdString(update->FieldName) + "=" +
                                  QString::fromUtf8(update->GetBuffer().Data);
                }
                Saves << QString::number(book[i]->GetValue(1)) + ":" + fields.join(",");
            }
            Codes.push_back(code);
            return ++Key;
        };
        Form = new TKT_OptimizeForm(nullptr);
        Form->SendRequest = [this](TABook &book, const NUQ_TimeTableQuery &query) {
            QStringList ids;
            for (int i = 0; i < book.Count(); ++i)
                ids << QString::number(book[i]->GetValue(1));
            Requests << ids.join(",");
            Queries.push_back(query);
            QStringList blocks;
            const std::unique_ptr<NetBufferList> list = NUQ_TimeTableBlocks(book, query);
            for (const auto &block : *list)
                blocks << QString::fromLatin1(reinterpret_cast<const char *>(block->Data));
            Blocks << blocks.join("|");
            Positions.push_back(Form->ProgressValue);
            return FailRequests ? 0 : ++Key;
        };
        Form->SetOrders(&Selected);
    }
    void TearDown() override
    {
        delete Form;
        NUQ_GuardIsOnline = SavedGuard;
    }

    // The server's answer: person `staff` free from slot 13 of day 0 in
    // `area`.
    void Answer(std::int32_t staff, std::int32_t area = 1)
    {
        OrvDTimeTable &table = Form->TimeTableTarget();
        table.Days = 2;
        table.SlotsPerDay = TimeTableSlotsPerDay;
        table.SlotCount = 2 * TimeTableSlotsPerDay;
        table.StartDate = ADateToDouble(QDate(2026, 12, 15));
        table.AreaId = area;
        table.SlotStaff = std::make_unique<std::int32_t[]>(2 * TimeTableSlotsPerDay);
        if (staff)
            for (int s = 13; s < 20; ++s)
                table.SlotStaff[static_cast<std::size_t>(s)] = staff;
        Form->RequestDone(Key);
    }

    // Answers every request of the run, person `staff(row)` free for the
    // order of that row (0: no free time), and confirms each save.
    void RunToEnd(const std::function<std::int32_t(int row)> &staff, std::int32_t area = 1)
    {
        for (int guard = 0; Form->IsProcessing() && guard < 100; ++guard) {
            const std::size_t posts = Codes.size();
            Answer(staff(Form->CurrentRow), area);
            if (Codes.size() > posts && Form->IsProcessing())
                Form->RequestDone(Key);
        }
        EXPECT_FALSE(Form->IsProcessing());
    }

    // Shows the dialog over 60 orders of area 1, more than its grid shows
    // at once, and returns the grid.
    QTableView *ShowSixtyOrders()
    {
        TABook book;
        book.SetTableName("disp_order");
        book.OnPost = Selected.OnPost;
        for (int i = 0; i < 60; ++i)
            book.Add(Order(i + 1, "Ordered", 1, -97.0 + 0.01 * i));
        Form->SetOrders(&book);
        Form->resize(640, 460);
        Form->show();
        Settle();
        return Form->grOrders;
    }

    QString Text(int row, int column) const
    {
        return Form->grOrders->model()->index(row, column).data().toString();
    }

    // Runs the event loop for a few frames of the grid.
    static void Settle()
    {
        QElapsedTimer frames;
        frames.start();
        while (frames.elapsed() < 6 * TKT_OptimizeOrdersModel::FrameMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // The grid as the window shows it, and as a fresh paint draws it.
    QImage GridOnScreen() const
    {
        const QWidget *viewport = Form->grOrders->viewport();
        const QImage window =
            QGuiApplication::primaryScreen()->grabWindow(Form->windowHandle()->winId()).toImage();
        return window.copy(QRect(viewport->mapTo(Form, QPoint(0, 0)), viewport->size()))
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage GridPainted() const
    {
        return Form->grOrders->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::function<bool()> SavedGuard;
    TABook Selected;
    TKT_OptimizeForm *Form = nullptr;
    QStringList Requests, Saves, Boxes, Blocks;
    std::vector<NUQ_TimeTableQuery> Queries;
    std::vector<int> Positions; // the run's progress at each request
    std::vector<int> Codes;
    std::int32_t Key = 100;
    bool FailRequests = false;
    platform::ScopedMessageBoxHook Hook{
        [this](const QString &text, const QString &caption, unsigned flags) {
            Boxes << caption + "|" + text + "|" + QString::number(flags);
            return platform::IDYES;
        }};
};

} // namespace

TEST_F(OptimizeFormTest, RunsEveryEligibleOrderInRouteOrder)
{
    EXPECT_EQ(Text(0, 2), "NQO-4"); // westernmost first
    EXPECT_EQ(Text(2, 1), "Invalid status");
    Form->resize(640, 460);
    Form->show(); // loads the stored options first
    Form->edStaffCount->setText("250");
    Form->edStaffCountExit(true);
    EXPECT_EQ(Form->edStaffCount->text(), "100");
    for (QCheckBox *box : {Form->cbTTWLevel, Form->cbTTLoading, Form->cbPersonnel})
        box->setChecked(true);
    Form->UpdateEligibility(0, 4);
    ASSERT_TRUE(Form->Start());
    EXPECT_EQ(Form->ProgressBar->maximum(), 60); // 4 orders: 5 grid rows x 15 - 15
    // Order 4: the request lists the remaining eligible orders, itself first.
    ASSERT_EQ(Requests, QStringList{"4,3,1"});
    EXPECT_EQ(Queries[0].StaffId, 0);
    EXPECT_EQ(Queries[0].AreaId, 1);
    EXPECT_EQ(Queries[0].StaffCount, 100);
    EXPECT_EQ(Queries[0].Options, 3);
    EXPECT_EQ(Text(0, 1), "Analysis...");
    Answer(7);
    ASSERT_EQ(Saves.size(), 1);
    EXPECT_EQ(Saves[0], "4:staff_id=7,status=Scheduled,area_id=1,appointment=2026-12-15 09:15");
    EXPECT_EQ(Codes.back(), 10);
    EXPECT_EQ(Text(0, 1), "Saving...");
    Form->RequestDone(Key); // the save is done
    EXPECT_EQ(Text(0, 1), "Processed");
    EXPECT_EQ(Text(0, 4), "2026-12-15 09:15");
    ASSERT_EQ(Requests.size(), 2);
    EXPECT_EQ(Requests[1], "3,1");
    Answer(0); // no free time: "Hold"
    EXPECT_EQ(Saves.last(), "3:status=Hold");
    Form->RequestDone(Key);
    EXPECT_EQ(Text(1, 1), "Not free time");
    EXPECT_EQ(Requests.last(), "1");
    Answer(8);
    Form->RequestDone(Key);
    EXPECT_FALSE(Form->IsProcessing());
    EXPECT_EQ(Form->ProgressBar->isVisible(), false);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith("Optimization|Optimization completed.\n\nWARNING : Some "
                                    "orders (1) was not optimized"));
    EXPECT_EQ(Form->StatusText->text(), "READY");
    test_support::SaveArtefact(Form, "optimization_after_run", true);
    Form->hide();
}

TEST_F(OptimizeFormTest, FixedPersonnelAndOptionsDecideWhoTakesPart)
{
    Form->show();
    // A state shows whole in the screen font, not cut to "Full ...".
    const auto fits = [this](const QString &text) {
        const int column = TKT_OptimizeOrdersModel::StateColumn;
        return Form->grOrders->fontMetrics().horizontalAdvance(text) + 6 <=
               Form->grOrders->columnWidth(column);
    };
    EXPECT_EQ(Text(0, 1), "Full optimizing");
    EXPECT_TRUE(fits(Text(0, 1)));
    Form->cbPersonnel->setChecked(false);
    Form->UpdateEligibility(0, 4);
    EXPECT_EQ(Text(0, 1), "Fixed personnel");
    EXPECT_TRUE(fits(Text(0, 1)));
    Form->cbSchedOrders->setChecked(false);
    Form->UpdateEligibility(0, 4);
    EXPECT_EQ(Text(0, 1), "Optimizing off");
    EXPECT_TRUE(fits(Text(0, 1)));
    ASSERT_TRUE(Form->Start());
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(Requests[0], "3,1");
    EXPECT_EQ(Queries[0].StaffId, 5); // the first order's person
    // The staff count 1 disables the flags, but their ticks still count.
    EXPECT_FALSE(Form->cbTTWLevel->isEnabled());
    EXPECT_EQ(Queries[0].Options, 3);
}

// The run may end while the break question is open (a fast server): the
// "Yes" then has nothing left to stop, and the run is not called interrupted.
TEST_F(OptimizeFormTest, ARunThatEndsWhileTheBreakQuestionIsOpenStaysCompleted)
{
    ASSERT_TRUE(Form->Start());
    ASSERT_TRUE(Form->IsProcessing());
    const platform::ScopedMessageBoxHook finishing{
        [this](const QString &, const QString &, unsigned) {
            Form->EndProcess(); // the last answer came meanwhile
            return platform::IDYES;
        }};
    Form->btSaveClick(); // Stop, "Yes"
    EXPECT_FALSE(Form->IsProcessing());
    EXPECT_EQ(Form->StatusText->text(), "READY");
}

TEST_F(OptimizeFormTest, AFailedRequestEndsTheRunAndStopInterrupts)
{
    FailRequests = true;
    ASSERT_TRUE(Form->Start());
    EXPECT_FALSE(Form->IsProcessing());
    EXPECT_EQ(Text(0, 1), "Analysis failed");
    EXPECT_EQ(Form->StatusText->text(), "ERROR : Analysis failed");

    FailRequests = false;
    ASSERT_TRUE(Form->Start());
    EXPECT_TRUE(Form->IsProcessing());
    EXPECT_EQ(Form->btSave->text(), "Stop");
    Form->btSaveClick(); // "Yes" to the break question
    EXPECT_FALSE(Form->IsProcessing());
    EXPECT_EQ(Form->StatusText->text(), "Interrupted");
    EXPECT_EQ(Form->btSave->text(), "Start");
    // A late answer to the stopped request changes nothing.
    EXPECT_FALSE(Form->RequestDone(Key));
    EXPECT_TRUE(Saves.isEmpty());
}

// While a run goes on the progress bar stands over the order count panel; the
// status bar has no room after that panel, where the bar was cut off.
TEST_F(OptimizeFormTest, TheProgressBarCoversTheOrderCountWhileRunning)
{
    Form->show();
    ASSERT_TRUE(Form->Start());
    QCoreApplication::processEvents();
    ASSERT_TRUE(Form->ProgressBar->isVisible());
    const QRect bar(Form->ProgressBar->mapTo(Form->StatusBar, QPoint(0, 0)),
                    Form->ProgressBar->size());
    const QRect panel = Form->CountPanel->geometry();
    EXPECT_TRUE(panel.contains(bar)) << "bar " << bar.x() << "," << bar.y() << " " << bar.width()
                                     << "x" << bar.height() << " panel " << panel.x() << ","
                                     << panel.y() << " " << panel.width() << "x" << panel.height();
    EXPECT_GE(bar.width(), panel.width() - 4);
    EXPECT_TRUE(Form->StatusBar->rect().contains(bar));
    Form->btSaveClick(); // Stop, "Yes"
    EXPECT_FALSE(Form->ProgressBar->isVisible());
    EXPECT_TRUE(Form->CountPanel->isVisible());
    Form->hide();
}

// The grid hears only of changed rows it shows; a changed row scrolled into
// sight later shows its new state all the same: what the window shows is
// what a fresh paint of the grid gives.
TEST_F(OptimizeFormTest, TheGridShowsChangedRowsInAndOutOfSight)
{
    QTableView *grid = ShowSixtyOrders();
    const int lastShown = grid->rowAt(grid->viewport()->height() - 1);
    ASSERT_GT(lastShown, 0);
    ASSERT_LT(lastShown, 50);
    std::vector<int> told;
    QObject::connect(Form->Model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &to) {
                         for (int row = from.row(); row <= to.row(); ++row)
                             told.push_back(row);
                     });
    Form->Model->SetState(0, RowDone, "Processed");
    Form->Model->SetState(lastShown, RowNoResult, "Not free time");
    Form->Model->SetState(55, RowDone, "Processed");
    Settle();
    EXPECT_NE(std::find(told.begin(), told.end(), 0), told.end());
    EXPECT_NE(std::find(told.begin(), told.end(), lastShown), told.end());
    EXPECT_EQ(std::find(told.begin(), told.end(), 55), told.end());
    EXPECT_TRUE(GridOnScreen() == GridPainted());
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    Settle();
    ASSERT_GE(grid->rowAt(grid->viewport()->height() - 1), 55);
    EXPECT_EQ(Text(55, 1), "Processed");
    EXPECT_TRUE(GridOnScreen() == GridPainted());
    Form->hide();
}

// The grid follows the run: the order being worked on becomes the grid's
// current row and is scrolled into sight, since the disabled grid cannot be
// scrolled by hand while the run goes on. It catches up at the progress bar's
// pace, and stands on the last order when the run ends.
TEST_F(OptimizeFormTest, TheGridFollowsTheOrderBeingWorkedOn)
{
    QTableView *grid = ShowSixtyOrders();
    ASSERT_LT(grid->rowAt(grid->viewport()->height() - 1), 50);
    ASSERT_TRUE(Form->Start());
    const auto inSight = [grid](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        return grid->viewport()->rect().contains(cell);
    };
    for (int guard = 0; Form->IsProcessing() && guard < 100; ++guard) {
        if (guard % 20 == 10) {
            const int row = Form->CurrentRow;
            ASSERT_TRUE(
                test_support::WaitFor([&] { return grid->currentIndex().row() == row; }, 2000))
                << "row " << row;
            EXPECT_TRUE(inSight(row)) << "row " << row;
        }
        Answer(7);
        Form->RequestDone(Key);
    }
    EXPECT_FALSE(Form->IsProcessing());
    EXPECT_EQ(grid->currentIndex().row(), 59);
    EXPECT_TRUE(inSight(59));
    Form->hide();
}

// A run's result shows the fields that change (a new person and time in the
// same area, "Hold" for an order on hold already): the window shows what a
// fresh paint of the grid gives after each order.
TEST_F(OptimizeFormTest, TheGridShowsEachResultOfARun)
{
    Form->resize(640, 460);
    Form->show();
    Settle();
    ASSERT_TRUE(Form->Start());
    Answer(7); // order 4: person 6 -> 7, area 1 kept
    Form->RequestDone(Key);
    Settle();
    EXPECT_EQ(Text(0, TKT_OptimizeOrdersModel::AppointmentColumn), "2026-12-15 09:15");
    EXPECT_TRUE(GridOnScreen() == GridPainted());
    Answer(0); // order 3 is on hold already
    Form->RequestDone(Key);
    Settle();
    EXPECT_EQ(Text(1, 1), "Not free time");
    EXPECT_TRUE(GridOnScreen() == GridPainted());
    Form->hide();
}

TEST_F(OptimizeFormTest, ProgressAdvancesByTheRowsOfTheRun)
{
    // Orders west to east, so the route keeps them in this order. A row:
    // 'p' gets free time, 'n' gets none, 'x' cannot take part (Completed).
    const struct
    {
        const char *rows;
        bool hold;
        int maximum;
        std::vector<int> atRequests; // the progress as each request goes out
        int end;
    } cases[] = {
        {"pppppppppp", true, 150, {0, 15, 30, 45, 60, 75, 90, 105, 120, 135}, 145},
        // A skipped first row does not count; every later one counts 15.
        {"xppppppppp", true, 150, {5, 20, 35, 50, 65, 80, 95, 110, 125}, 135},
        {"pnxp", true, 60, {0, 15, 45}, 55},
        // Nothing stored for an order without free time counts the same.
        {"pnxp", false, 60, {0, 15, 45}, 55},
        {"ppx", true, 45, {0, 15}, 40},
        {"xx", true, 30, {}, 15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rows) + (c.hold ? " hold" : ""));
        const std::string rows = c.rows;
        TABook book;
        book.SetTableName("disp_order");
        book.OnPost = Selected.OnPost;
        for (std::size_t i = 0; i < rows.size(); ++i)
            book.Add(Order(static_cast<std::intptr_t>(i + 1),
                           rows[i] == 'x' ? "Completed" : "Ordered", 1,
                           -97.0 + 0.01 * static_cast<double>(i)));
        Form->SetOrders(&book);
        Form->cbHoldNoFree->setChecked(c.hold);
        Positions.clear();
        ASSERT_TRUE(Form->Start());
        EXPECT_EQ(Form->ProgressBar->maximum(), c.maximum);
        RunToEnd([&](int row) { return rows[static_cast<std::size_t>(row)] == 'p' ? 7 : 0; });
        EXPECT_EQ(Positions, c.atRequests);
        EXPECT_EQ(Form->ProgressValue, c.end);
        // The bar catches up with the run shortly after.
        EXPECT_TRUE(
            test_support::WaitFor([&] { return Form->ProgressBar->value() == c.end; }, 2000));
    }
}

TEST_F(OptimizeFormTest, EachRequestCarriesItsSettingsAndTheRemainingEligibleOrders)
{
    // The last order of the route lies in another area.
    Selected[0]->SetValue(3, 3);
    const QDate today = QDate::currentDate();
    const QString from = today.addDays(1).toString("yyyy-MM-dd");
    const QString to = today.addDays(10).toString("yyyy-MM-dd");
    const QString head =
        "|" + from + "|" + to + "|Sales|( status='Scheduled' or status='Completed' )|";
    const struct
    {
        const char *name;
        bool personnel, scheduled, homePoints, workLevel, loading;
        const char *staffCount;
        // After the area: staff, options, home points, staff count, ids.
        QStringList requests;
    } cases[] = {
        {"anyone, every option",
         true,
         true,
         true,
         true,
         true,
         "5",
         {"1" + head + "0|3|1|5|4|3|1", "1" + head + "0|3|1|5|3|1", "3" + head + "0|3|1|5|1"}},
        // The disabled boxes' ticks still count with one person.
        {"the order's person, loading only",
         false,
         true,
         false,
         false,
         true,
         "1",
         {"1" + head + "6|2|0|1|4|3|1", "1" + head + "5|2|0|1|3|1", "3" + head + "0|2|0|1|1"}},
        {"work level only, 250 people",
         true,
         true,
         false,
         true,
         false,
         "250",
         {"1" + head + "0|1|0|100|4|3|1", "1" + head + "0|1|0|100|3|1",
          "3" + head + "0|1|0|100|1"}},
        {"no options, scheduled orders left out",
         true,
         false,
         true,
         false,
         false,
         "0",
         {"1" + head + "0|0|1|1|3|1", "3" + head + "0|0|1|1|1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Form->SetOrders(&Selected);
        Form->dtFrom->setDate(today.addDays(1));
        Form->dtTo->setDate(today.addDays(10));
        Form->cbPersonnel->setChecked(c.personnel);
        Form->cbSchedOrders->setChecked(c.scheduled);
        Form->cbUseHomePoints->setChecked(c.homePoints);
        Form->cbTTWLevel->setChecked(c.workLevel);
        Form->cbTTLoading->setChecked(c.loading);
        Form->edStaffCount->setText(c.staffCount);
        Form->edStaffCountExit(true);
        Form->UpdateEligibility(0, 4);
        Blocks.clear();
        ASSERT_TRUE(Form->Start());
        RunToEnd([](int) { return 7; });
        EXPECT_EQ(Blocks, c.requests);
    }
}

TEST_F(OptimizeFormTest, ASecondRunAsksWithTheOrdersAsTheyAreNow)
{
    // Without "change of personnel" each request names the current order's
    // person, which a run changes.
    Form->cbPersonnel->setChecked(false);
    Form->UpdateEligibility(0, 4);
    const auto staffAndIds = [this] {
        QStringList out;
        for (const QString &blocks : Blocks) {
            const QStringList b = blocks.split('|');
            out << b[0] + " " + b[5] + " " + b.mid(9).join(",");
        }
        return out;
    };
    ASSERT_TRUE(Form->Start());
    Answer(9, 2); // order 4 goes to person 9 of area 2
    Form->RequestDone(Key);
    EXPECT_EQ(Text(0, 1), "Processed");
    Form->btSaveClick(); // Stop, "Yes"
    ASSERT_FALSE(Form->IsProcessing());
    EXPECT_EQ(staffAndIds(), (QStringList{"1 6 4,3,1", "1 5 3,1"}));

    // Start again: every order from the first on, the first as stored.
    Blocks.clear();
    ASSERT_TRUE(Form->Start());
    RunToEnd([](int row) { return row == 3 ? 8 : 9; }, 2);
    EXPECT_EQ(staffAndIds(), (QStringList{"2 9 4,3,1", "1 5 3,1", "1 0 1"}));

    // Only the last order again: it carries what the last run stored.
    Blocks.clear();
    for (const int row : {0, 1})
        Form->Model->SetSwitch(row, false);
    Form->UpdateEligibility(0, 4);
    ASSERT_TRUE(Form->Start());
    EXPECT_EQ(staffAndIds(), QStringList{"2 8 1"});
    Form->StopProcess();
}

// A text wider than its cell stays on one line, cut at the cell's right edge
// with an ellipsis: wrapped at its spaces, the cell showed only its first
// word ("Los ..." for "Los Angeles (CA)").
TEST_F(OptimizeFormTest, ATextWiderThanItsCellShowsOnOneLineToTheCellsEdge)
{
    Selected[0]->SetText(0, "NQO-1 Sacramento Roseville Arden");
    Form->SetOrders(&Selected);
    Form->resize(640, 460);
    Form->show();
    const QModelIndex cell =
        Form->grOrders->model()->index(3, TKT_OptimizeOrdersModel::OrderColumn);
    ASSERT_EQ(cell.data().toString(), "NQO-1 Sacramento Roseville Arden");
    const QRect rect = Form->grOrders->visualRect(cell);
    EXPECT_GT(test_support::CellInkRight(*Form->grOrders, cell),
              rect.left() + rect.width() * 3 / 4);
    Form->hide();
}

// The order grid's lines are drawn beside each cell, switch column and
// selected rows as well, with the pixels of the view's own lines.
TEST_F(OptimizeFormTest, TheGridsLinesLookAsTheViewsOwn)
{
    Form->resize(640, 460);
    Form->show();
    Form->grOrders->selectRow(1);
    QTableView &grid = *Form->grOrders;
    const QImage filled = grid.viewport()->grab().toImage();
    EXPECT_EQ(grid.gridStyle(), Qt::NoPen);
    // A grid style set on the view gives the lines back to it.
    grid.setGridStyle(Qt::SolidLine);
    EXPECT_EQ(grid.viewport()->grab().toImage(), filled);
    Form->hide();
}

// The caption row: each caption on the light button face, in letters that
// start 2 px in from the cell's corner. Centred in the style's header look, a
// caption wider than its column lost both its ends ("erved are" for "Served
// area"); from the corner it keeps its start and is cut at the right edge.
TEST_F(OptimizeFormTest, CaptionsStartAtTheCellsCornerOnTheLightButtonFace)
{
    const test_support::ScopedButtonFaceLight face(0xFF204060u);
    Form->show();
    QHeaderView &header = *Form->grOrders->horizontalHeader();
    const int last = TKT_OptimizeOrdersModel::AreaColumn;
    for (int column = TKT_OptimizeOrdersModel::StateColumn; column <= last; ++column) {
        SCOPED_TRACE(column);
        test_support::ExpectCaptionInTheCorner(header, column);
        EXPECT_LT(test_support::PaintedCaption(header, column).Right,
                  header.sectionSize(column) - 2); // not cut
    }
    test_support::ExpectANarrowColumnShowsItsCaptionsStart(*Form->grOrders, last);
    Form->hide();
}

// The date range sits in the info panel beside the Close button, across the
// message's width: "From" at the message's left, "To" at its middle, the To
// picker ending at its right edge; the pickers are centred on the button.
TEST_F(OptimizeFormTest, TheDateRangeStandsInTheInfoPanelAcrossTheMessage)
{
    for (const QSize size : {QSize(600, 440), QSize(900, 600)}) {
        SCOPED_TRACE(size.width());
        Form->resize(size);
        Form->show();
        QCoreApplication::processEvents();
        const QRect message = Form->stMess->geometry();
        const QRect close = Form->btClose->geometry();
        for (QWidget *w :
             std::initializer_list<QWidget *>{Form->lbFrom, Form->dtFrom, Form->lbTo, Form->dtTo})
            EXPECT_EQ(w->parentWidget(), Form->pnInfo) << w->objectName().toStdString();
        EXPECT_EQ(Form->lbFrom->x(), message.left());
        EXPECT_EQ(Form->dtFrom->x(), Form->lbFrom->geometry().right() + 1 + 5);
        EXPECT_EQ(Form->dtFrom->geometry().right() + 1, Form->lbTo->x() - 10);
        EXPECT_EQ(Form->lbTo->x(), message.left() + message.width() / 2);
        EXPECT_EQ(Form->dtTo->x(), Form->lbTo->geometry().right() + 1 + 5);
        EXPECT_EQ(Form->dtTo->geometry().right(), message.right());
        EXPECT_LT(Form->dtTo->geometry().right(), close.left());
        for (QWidget *w :
             std::initializer_list<QWidget *>{Form->lbFrom, Form->dtFrom, Form->lbTo, Form->dtTo})
            EXPECT_LE(std::abs(w->geometry().center().y() - close.center().y()), 1)
                << w->objectName().toStdString();
        EXPECT_GE(Form->dtFrom->height(), Form->grOrders->verticalHeader()->defaultSectionSize());
        // The message's text stays clear of them.
        EXPECT_LE(message.bottom(), Form->dtFrom->y());
        Form->hide();
    }
}

// Over a range that crosses the new year, a December day can be typed over a
// January one although the year, typed first, leaves the range for a while;
// a date left outside the range goes back into it.
TEST_F(OptimizeFormTest, ADateIsTypedAcrossTheYearWithinThePickersRange)
{
    struct Case
    {
        const char *typed;
        QDate shown;
    };
    const Case cases[] = {
        {"20261218", QDate(2026, 12, 18)},
        {"20270105", QDate(2027, 1, 5)},
        {"2026", QDate(2026, 12, 17)},     // December of that year comes first
        {"20261201", QDate(2026, 12, 17)}, // before the range: its first day
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        QDateEdit *picker = Form->dtTo;
        picker->setDateRange(QDate(2026, 12, 17), QDate(2027, 1, 16));
        picker->setDate(QDate(2027, 1, 2));
        picker->setFocus();
        picker->setSelectedSection(QDateTimeEdit::YearSection); // a click on the year
        for (const char digit : std::string(c.typed)) {
            const QString text(QLatin1Char{digit});
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (digit - '0'), Qt::NoModifier, text);
            QCoreApplication::sendEvent(picker, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + (digit - '0'), Qt::NoModifier, text);
            QCoreApplication::sendEvent(picker, &release);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(picker, &enter);
        EXPECT_EQ(picker->date().toString(Qt::ISODate).toStdString(),
                  c.shown.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(picker->text().toStdString(), c.shown.toString(Qt::ISODate).toStdString());
    }
}

// The orders grid does not step through its cells with Tab: the keyboard
// goes on to the settings and the buttons, and back with Shift+Tab.
TEST_F(OptimizeFormTest, TabLeavesTheGridBothWays)
{
    Form->show();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab})
        EXPECT_TRUE(test_support::TabLeavesGrid(*Form->grOrders, key)) << "key " << key;
    Form->hide();
}
