/*
 * Tests for the timetable form. The fixture builds a book with one order, hooks message boxes so
 * each one is recorded as caption|text|flags and answered with a chosen reply, and records the
 * fields that a post writes. Each test opens a form over days that begin at Start. It may fill the
 * slot table, then moves the grid's current cell and checks the enabled buttons, status text,
 * marker colour, dialog text and posted values. Free cells count only after waiting ends, either
 * through SetWaiting(false) or through RequestEnded carrying the form's own RequestKey.
 */
#include "tessaly/views/time_table_form.h"

#include "platform/widgets/message_box.h"
#include "support/artefacts.h"
#include "support/wait_for.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/date_time.h"
#include "tessaly/views/schedule_grid.h"
#include "tessaly/widgets/main_window_services.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QWindow>

#include <memory>

namespace {

// First day shown by every form; the order's existing appointment is at 10:00 of the day after.
const QDate Start(2026, 12, 14);

// Lets the grid's paint lock after a resize run out.
void Settle()
{
    // Loops for 150 ms in 20 ms slices so pending timers fire; a single processEvents call could
    // return before the lock has run out.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 150)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class TimeTableFormTest : public ::testing::Test
{
protected:
    // boxes and answer are declared before Hook, so both exist before the hook can fire; tests set
    // answer before a click to choose the reply.
    TimeTableFormTest()
        : Hook([this](const QString &text, const QString &caption, unsigned flags) {
              boxes << caption + QLatin1Char('|') + text + QLatin1Char('|') +
                           QString::number(flags);
              return answer;
          })
    {
        // Text 0 is shown as the order number and text 1 is posted as status. Value 3 is the
        // served area (0 makes the form invalid), and number 0 is the appointment framed in
        // fuchsia.
        book.SetTableName("disp_order");
        auto *order = new TABookItem;
        order->SetText(0, "A-100");
        order->SetText(1, "Scheduled");
        order->SetText(2, "Sales");
        order->SetValue(1, 5);
        order->SetValue(3, 2);
        order->SetNumber(0, ADateTimeToDouble(Start.addDays(1), QTime(10, 0)));
        book.Add(order);
        // Records the post code and each pending update of item 0 as name=value; postCode stays 0
        // when nothing is posted.
        book.OnPost = [this](TABook &posted, int code) {
            postCode = code;
            const TAUpdateItems &list = posted.Item(0)->GetUpdates();
            for (int i = 0; i < list.Count(); ++i)
                updates << QString::fromStdString(list.Item(i)->FieldName) + QLatin1Char('=') +
                               QString::fromUtf8(list.Item(i)->Data.get());
            return 1;
        };
    }

    // The window keeps its placement beside the program: each test starts
    // without one and leaves none behind.
    void SetUp() override { QFile::remove(PlacementFile()); }
    void TearDown() override { QFile::remove(PlacementFile()); }
    static QString PlacementFile() { return NUQ_ProgramDir() + QStringLiteral("nuq_editors6.dat"); }

    // The span runs from first to first + days - 1 inclusive, so the default gives five days.
    // RequestEnded must carry key 41 for waiting to end.
    TKTTimeTableForm *Open(int days = 5)
    {
        const double first = ADateToDouble(Start);
        auto *form = new TKTTimeTableForm(nullptr, &book, QPixmap(), first, first + days - 1);
        form->RequestKey = 41;
        form->show();
        Settle();
        return form;
    }

    // Staff 7 free on the second day from 09:00 to 11:00.
    static void FillTable(TKTTimeTableForm &form)
    {
        // Slots are 15 minutes from 06:00, and each day holds 60 of them. Index 60 + 12 is 09:00
        // of the second day, and the last filled slot, 19, ends at 11:00. Grid column c shows slot
        // c - 1, so column 17 is 10:00.
        for (int slot = 12; slot < 20; ++slot)
            form.TimeTable.SlotStaff[static_cast<std::size_t>(60 + slot)] = 7;
    }

    // One entry per message box shown, in order.
    QStringList boxes;
    // Reply that the hook returns.
    int answer = platform::IDYES;
    platform::ScopedMessageBoxHook Hook;
    TABook book;
    int postCode = 0;
    // Fields written by the last post, in the order the form queued them.
    QStringList updates;
};

} // namespace

// Six rows are a header plus five days, and 61 columns are a header plus 60 slots.
TEST_F(TimeTableFormTest, WaitsForItsOwnRequestOnly)
{
    QPointer<TKTTimeTableForm> form = Open();
    EXPECT_EQ(form->Grid->RowCount(), 6);
    EXPECT_EQ(form->Grid->ColCount(), 61);
    EXPECT_TRUE(form->Waiting());
    EXPECT_EQ(form->StatusText(0), QStringLiteral(">>Please wait..."));
    FillTable(*form);
    form->Grid->SetCurrent(17, 2);
    // Even a staffed cell gives nothing to save or reserve while the form is waiting.
    EXPECT_FALSE(form->btSave->isEnabled()) << "nobody shows free while waiting";
    form->MReserveClick();
    EXPECT_TRUE(boxes.isEmpty());

    // A late request-done of a cancelled earlier window is not this one's.
    QMetaObject::invokeMethod(form, "RequestEnded", Q_ARG(int, 40));
    EXPECT_TRUE(form->Waiting());
    QMetaObject::invokeMethod(form, "RequestEnded", Q_ARG(int, 41));
    EXPECT_FALSE(form->Waiting());
    EXPECT_EQ(form->StatusText(0), QStringLiteral("READY"));
    delete form;
}

TEST_F(TimeTableFormTest, FreeCellsReserveAfterTheQuestion)
{
    TKTTimeTableForm *form = Open();
    FillTable(*form);
    form->SetWaiting(false);
    // Column 3 is slot 2, so this cell is unstaffed and the marker turns red.
    form->Grid->SetCurrent(3, 1); // 06:30 of the first day: nobody
    EXPECT_FALSE(form->btSave->isEnabled());
    EXPECT_EQ(form->StatusText(1), QStringLiteral(" Not available time"));
    EXPECT_EQ(form->Grid->MarkerColor(), QColor(255, 0, 0));

    form->Grid->SetCurrent(17, 2); // 10:00 of the second day: staff 7
    Settle();
    EXPECT_TRUE(form->btSave->isEnabled());
    EXPECT_TRUE(form->MReserve->isEnabled());
    EXPECT_EQ(form->StatusText(1), QStringLiteral(" Free personnel : Unavailable name"));
    // Staff 7 has no entry in the name list, so the name falls back to "Unavailable name" and the
    // marker turns magenta.
    EXPECT_EQ(form->Grid->MarkerColor(), QColor(255, 0, 255)) << "a name not in the list";
    test_support::SaveArtefact(form, QStringLiteral("time_table"));

    // A No reply must post nothing and leave the window open.
    answer = platform::IDNO;
    form->btSave->click();
    ASSERT_EQ(boxes.size(), 1);
    // Flags 4 come with the question; the time is taken from the current cell, not from the
    // order's stored appointment.
    EXPECT_EQ(boxes[0],
              QStringLiteral("Setting appointment...|Order Number\t: A-100\nServed area\t: "
                             "Unaccessible\nPersonell\t\t: Unavailable name\nAppointment\t"
                             ": 2026-12-15 10:00\n\n\nDo you want to set appointment ?|4"));
    EXPECT_EQ(postCode, 0) << "No changes nothing";
    EXPECT_TRUE(form->isVisible());

    // A guard pointer is used because a Yes reply makes the form delete itself.
    QPointer<TKTTimeTableForm> alive(form);
    answer = platform::IDYES;
    form->btSave->click();
    // Fields are posted in the order staff, status, area, appointment, with the status copied from
    // the order.
    EXPECT_EQ(postCode, 101);
    EXPECT_EQ(updates, (QStringList{QStringLiteral("staff_id=7"),
                                    QStringLiteral("status=Scheduled"), QStringLiteral("area_id=2"),
                                    QStringLiteral("appointment=2026-12-15 10:00")}));
    // Lets the deferred deletion run.
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull()) << "the window closes and frees itself";
}

TEST_F(TimeTableFormTest, IsADialogWindowOfItsOwner)
{
    // The window manager keeps a dialog window above the owner it disables.
    QWidget owner;
    owner.show();
    const double first = ADateToDouble(Start);
    // The form takes the owner as its parent window.
    auto *form = new TKTTimeTableForm(&owner, &book, QPixmap(), first, first + 4);
    form->show();
    ASSERT_NE(form->windowHandle(), nullptr);
    EXPECT_EQ(form->windowHandle()->type(), Qt::Dialog);
    EXPECT_EQ(form->windowHandle()->transientParent(), owner.windowHandle());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    delete form;
}

// Minimising the window minimises the program. A window manager that takes
// a dialog down takes its owner down with it; the window then stays down with
// the owner, for bringing it back alone would bring the owner back too, and
// nothing would be minimised at all. It comes back with the program.
TEST_F(TimeTableFormTest, MinimisingTheWindowMinimisesTheProgram)
{
    const double first = ADateToDouble(Start);
    // Runs once with the owner left up and once with the owner already taken down by the window
    // manager.
    for (const bool ownerTakenDown : {false, true}) {
        QWidget owner;
        owner.show();
        auto *form = new TKTTimeTableForm(&owner, &book, QPixmap(), first, first + 4);
        form->show();
        QApplication::processEvents();
        if (ownerTakenDown)
            owner.setWindowState(Qt::WindowMinimized);
        form->setWindowState(Qt::WindowMinimized);
        QApplication::processEvents();
        EXPECT_TRUE(owner.isMinimized()) << ownerTakenDown;
        if (ownerTakenDown) {
            EXPECT_TRUE(form->isMinimized()) << "the window stays down with its owner";
        }
        // Restoring the owner alone must bring the form back in both cases.
        owner.setWindowState(Qt::WindowNoState);
        QApplication::processEvents();
        EXPECT_FALSE(form->isMinimized()) << ownerTakenDown << ": it comes back with the program";
        EXPECT_TRUE(form->isVisible());
        delete form;
    }
}

TEST_F(TimeTableFormTest, PresentAppointmentIsFramedInFuchsia)
{
    TKTTimeTableForm *form = Open();
    form->SetWaiting(false);
    // Column 16 (09:45) is selected, so the magenta at column 17 comes from the stored appointment
    // and not from the marker.
    form->Grid->SetCurrent(16, 2);
    Settle();
    const QImage shot = form->Grid->viewport()->grab().toImage();
    const QRect booked = form->Grid->CellRect(17, 2); // 10:00 of the second day
    const QRect next = form->Grid->CellRect(18, 2);
    ASSERT_FALSE(booked.isEmpty());
    EXPECT_EQ(shot.pixelColor(booked.topLeft()), QColor(255, 0, 255));
    EXPECT_NE(shot.pixelColor(next.topLeft()), QColor(255, 0, 255));

    // The time of the selected cell is written over the corner cell on a
    // button face, whatever colour the grid's own background has.
    QPalette white = form->Grid->viewport()->palette();
    // A white Base next to a distinct Button colour shows that the label is painted with the
    // Button role.
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Button, QColor(0xD4, 0xD0, 0xC8));
    form->Grid->viewport()->setPalette(white);
    const QImage label = form->TimeLabel->grab().toImage();
    EXPECT_EQ(form->TimeLabel->text(), QStringLiteral("09:45"));
    EXPECT_EQ(label.pixelColor(3, 3), QColor(0xD4, 0xD0, 0xC8));
    delete form;
}

TEST_F(TimeTableFormTest, InvalidParametersSayWhyAndClose)
{
    // Area 0 makes the parameters invalid.
    book.Item(0)->SetValue(3, 0); // no served area
    const double first = ADateToDouble(Start);
    // The error box (flags 16) appears inside the constructor, before any show.
    QPointer<TKTTimeTableForm> form(new TKTTimeTableForm(nullptr, &book, QPixmap(), first, first));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("Error..|Invalid timetable parameter!|16"));
    // Waits because the form closes itself later rather than inside the constructor.
    EXPECT_TRUE(test_support::WaitFor([&] { return form.isNull(); })) << "the window closes itself";
}

TEST_F(TimeTableFormTest, RightClickOnACellOpensTheMenuForThatCell)
{
    TKTTimeTableForm *form = Open();
    FillTable(*form);
    form->SetWaiting(false);
    // Selects a different cell first, so the right click has to move the selection.
    form->Grid->SetCurrent(3, 1);
    Settle();
    QWidget *viewport = form->Grid->viewport();
    // The press moves the current cell to column 13, row 2 before the menu event opens the popup.
    // The Reserve item then names that cell's time.
    const QPoint at = form->Grid->CellRect(13, 2).center(); // 09:00 of the second day: staff 7
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &menu);
    EXPECT_EQ(form->Grid->Col(), 13);
    EXPECT_EQ(form->Grid->Row(), 2);
    EXPECT_TRUE(form->SMPopupM->isVisible());
    EXPECT_EQ(form->MReserve->text(), QStringLiteral("Reserve ( 2026-12-15 09:00 )"));
    // Closes the popup before the form is deleted.
    form->SMPopupM->close();
    delete form;
}
