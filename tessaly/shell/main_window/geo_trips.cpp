// The trip on show: one schedule-map row collected into the trips book, shown
// on the geographic map and described leg by leg in the trip window.

#include "tessaly/shell/main_window.h"

#include "platform/local_query.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/string_list.h"
#include "tessaly/model/rounds_list.h"
#include "tessaly/model/trip_information.h"
#include "tessaly/views/geo_paint_box.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/message_list_window.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>

namespace {

// The Trips command's picture in the toolbar image lists.
constexpr int TripsImage = 6;

// Closes the trip window when there is one.
void CloseTripWindow()
{
    // Every failure path of the trip commands ends here, so a window still showing an earlier trip
    // does not stay open beside an empty or refused one; with no window this does nothing.
    if (TripInfoWindow)
        TripInfoWindow->close();
}

// Sets a flag for a scope and puts its earlier value back at the end.
class Raised
{
public:
    // The earlier value is saved before the flag is set, so nested guards unwind correctly: an
    // inner guard puts back true, not false, and only the outermost puts back the first value.
    explicit Raised(bool &flag) : Flag(flag), Old(flag) { Flag = true; }
    // Runs when the scope is left, also when it is left by an exception, so the flag never stays
    // raised after the guarded call.
    ~Raised() { Flag = Old; }
    // Copying is removed because two copies would each put back the saved value when they end.
    Raised(const Raised &) = delete;
    Raised &operator=(const Raised &) = delete;

private:
    // A reference to the caller's flag, so the guard must not outlive that flag.
    bool &Flag;
    bool Old;
};

} // namespace

// Collects the schedule map's current row into TripsBook and returns true only when
// NUQ_CollectTripPoints accepts it; on every later false return the book has just been cleared, so
// the map and the description never show a previous trip.
bool TOrvCMainForm::FillTripInformation(bool oneTrip)
{
    // Without the book or the schedule map it returns false with no message and leaves the book as
    // it was.
    if (!TripsBook || !ScheduleMap)
        return false;
    // Cleared before the trips switch is checked, so a refusal also leaves the book empty.
    TripsBook->Clear();
    if (!ScheduleMap->GetShowTrips()) {
        NUQ_MessageBox(this,
                       QStringLiteral("Geographic trips information is disabled.\nPlease use "
                                      "'Trips' button for opening this part."),
                       QStringLiteral("Trip information"), 64);
        CloseTripWindow();
        return false;
    }
    // The row decides both the records collected and, in the days layout, the date offset below.
    const int currentRow = ScheduleMap->GetRow();
    TTripCollect collect;
    collect.Row = ScheduleMap->GetRowBook(currentRow);
    collect.OneTrip = oneTrip;
    collect.UseHomePoints = ScheduleMap->GetUseHomePoints();
    collect.CurrentCol = ScheduleMap->GetCol();
    collect.ColCount = ScheduleMap->ColCount();
    // The first record's value 4 is looked up among the staff names' objects; when it is not
    // there, or the row is empty or missing, PersonName keeps its default.
    if (collect.Row && collect.Row->Count() > 0 && StaffNames) {
        const int at = StaffNames->IndexOfObject(collect.Row->Item(0)->GetValue(4));
        if (at >= 0)
            collect.PersonName = StaffNames->Strings(at);
    }
    // The board's day; in the days layout each row is one day later.
    const QDate day = ADoubleToDate(ScheduleMap->FGetMainDate());
    // Layout 1 shows the board's own day; otherwise the day moves on by the row's distance below
    // the fixed rows, e.g. current row 5 with 1 fixed row gives the board's day plus 4. The two
    // branches also use different date formats.
    collect.DateText = ScheduleMap->Layout == 1
                           ? day.toString(QStringLiteral("MM.dd.yyyy")).toStdString()
                           : day.addDays(currentRow - ScheduleMap->GetFixedRows())
                                 .toString(QStringLiteral("yyyy.MM.dd"))
                                 .toStdString();
    // Looks up an order by its record id; on a hit it fills the text with the order number and the
    // address joined by commas, and the order id. When the query fails or finds no row it returns
    // false and leaves both outputs untouched.
    collect.FindOrder = [](std::int64_t recordId, std::string &text, std::intptr_t &orderId) {
        auto query = NUQ_NewLocalQuery();
        bool found = false;
        if (NUQ_OpenQuery(query.get(),
                          "select order_id,str_no,address,city,state from disp_order where "
                          "JUBNETRECORDID=?",
                          {static_cast<qlonglong>(recordId)}) &&
            !query->Eof()) {
            text = "Order ID\t: " + query->AsString("str_no").toStdString() +
                   "\r\nAddress \t: " + query->AsString("address").toStdString() + " , " +
                   query->AsString("city").toStdString() + " , " +
                   query->AsString("state").toStdString();
            orderId = static_cast<std::intptr_t>(query->Value("order_id").toLongLong());
            found = true;
        }
        // The data set is given back on both paths, found or not.
        NUQ_FreeDataSet(std::move(query));
        return found;
    };
    // A description window already on screen is refilled at once, so it keeps matching the newly
    // collected book.
    if (NUQ_CollectTripPoints(*TripsBook, collect)) {
        if (TripInfoWindow && TripInfoWindow->isVisible())
            ShowTripDescription();
        return true;
    }
    NUQ_MessageBox(this,
                   QStringLiteral("Less than two orders are found.\nTrip information is empty."),
                   QStringLiteral("Information"), 64);
    CloseTripWindow();
    return false;
}

// Puts the collected trips on the geographic page; it collects nothing itself, so
// FillTripInformation must have filled TripsBook first.
bool TOrvCMainForm::ShowTripsOnGeoMap()
{
    if (!TripsBook || TripsBook->Count() == 0) {
        NUQ_MessageBox(this, QStringLiteral("Trips are not found"), QStringLiteral("Information"),
                       64);
        CloseTripWindow();
        return false;
    }
    // Rows from index 1 on are checked: row 0 is never counted. Each row's value 7 is taken as a
    // round id, and its leg in the schedule map's trips counts when its State is -2.
    int missing = 0;
    if (ScheduleMap) {
        const NUQ_RoundsList &legs = ScheduleMap->Trips;
        for (int i = 1; i < TripsBook->Count(); ++i) {
            const NUQ_RoundItem *leg = legs.GetItem(
                legs.IndexOfRoundId(static_cast<std::int32_t>(TripsBook->Item(i)->GetValue(7))));
            if (leg && leg->State == -2)
                ++missing;
        }
    }
    // The paint box stays hidden while the page is switched and the navigation runs, and is shown
    // only once the trip map is in place.
    GeoPaintBox->hide();
    if (!GeoPageActive())
        SelectPage(OrdMapPages, OrdMapPages->indexOf(GeoMapPage));
    {
        // GeoMapNavigate runs with ApplyingNavigation set; the inner block ends right after it, so
        // the flag is back to its earlier value before the paint box is shown and the tools are
        // updated.
        const Raised applying(ApplyingNavigation);
        GeoMapNavigate(Command("mmTripMap"));
    }
    GeoPaintBox->show();
    UpdateGeoMapTools();
    // The warning follows the shown map and does not stop it: e.g. 1 missing reads "1 trip is not
    // found", 3 read "3 trips are not found", and true is still returned.
    if (missing > 0)
        NUQ_MessageBox(
            this,
            QString::number(missing) +
                (missing == 1 ? QStringLiteral(" trip is ") : QStringLiteral(" trips are ")) +
                QStringLiteral("not found.\nMaybe the trip displayed incorrectly\n"
                               "because served area for some orders is not found."),
            QStringLiteral("Warning"), 64);
    return true;
}

// Fills the description window from TripsBook, creating it on first use and only raising it
// afterwards.
bool TOrvCMainForm::ShowTripDescription()
{
    if (!TripsBook || TripsBook->Count() == 0) {
        NUQ_MessageBox(this, QStringLiteral("Trips are not found"), QStringLiteral("Information"),
                       64);
        CloseTripWindow();
        return false;
    }
    if (TripInfoWindow) {
        TripInfoWindow->raise();
    } else {
        // The Trips command's big toolbar picture.
        TripInfoWindow = new TErrOrvCForm(this, NUQ_GetBigImages().Pixmap(TripsImage),
                                          QStringLiteral("Geographic information"), QString());
    }
    // The memo is cleared first, so repeated calls replace the description instead of appending to
    // it.
    TripInfoWindow->ErrMemo->clear();
    TripInfoWindow->stMess->setText(QString::fromStdString(NUQ_TripDescriptionHeader(*TripsBook)));
    if (TripInfoWindow->StatBar)
        TripInfoWindow->StatBar->showMessage(QStringLiteral("READY"));
    // With no schedule map the description gets this empty list; being static, it outlives the
    // call that is handed a reference to it.
    static const NUQ_RoundsList none;
    TripInfoWindow->AddText(QString::fromStdString(
        NUQ_TripDescriptionText(*TripsBook, ScheduleMap ? ScheduleMap->Trips : none)));
    // Asked for while the user has it minimised: it comes back into view.
    if (TripInfoWindow->isMinimized())
        TripInfoWindow->setWindowState(TripInfoWindow->windowState() & ~Qt::WindowMinimized);
    TripInfoWindow->show();
    return true;
}

// Kind 2 shows the map only. Kind 1 shows the description only when no window is on screen; with
// one visible, FillTripInformation has already refreshed it and the last branch shows the map.
// Kind 0 shows the map, then the description if it is not yet visible.
void TOrvCMainForm::ShowTripInformation(int kind, bool oneTrip)
{
    if (!FillTripInformation(oneTrip))
        return;
    // Read after the collection, because FillTripInformation already refreshes a visible window.
    const bool described = TripInfoWindow && TripInfoWindow->isVisible();
    if (kind == 2) {
        ShowTripsOnGeoMap();
    } else if (kind == 1 && !described) {
        ShowTripDescription();
    } else if (ShowTripsOnGeoMap() && !(TripInfoWindow && TripInfoWindow->isVisible())) {
        ShowTripDescription();
    }
}

// Each table entry is a command name with the kind and the one-trip choice handed to
// ShowTripInformation; a name with no command is skipped.
void TOrvCMainForm::BuildTripCommands()
{
    const std::pair<const char *, std::pair<int, bool>> items[] = {
        {"mmTripMap", {2, false}},   {"mmTripDesc", {1, false}},   {"mmTripMapDesc", {0, false}},
        {"mmOneTripMap", {2, true}}, {"mmOneTripDesc", {1, true}}, {"mmOneTripMapDesc", {0, true}},
    };
    for (const auto &[name, how] : items) {
        QAction *a = Command(name);
        if (!a)
            continue;
        // The built mark lets SetCommandEnabled enable the command later.
        a->setProperty("built", true);
        connect(a, &QAction::triggered, this,
                [this, kind = how.first, one = how.second] { ShowTripInformation(kind, one); });
    }
    // This command shows the description of the trips already collected, without collecting again.
    if (QAction *a = Command("mmShowMaptripdsc")) {
        a->setProperty("built", true);
        connect(a, &QAction::triggered, this, [this] { ShowTripDescription(); });
    }
}
