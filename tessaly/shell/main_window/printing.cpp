// Printing the orders and personnel grids and the geographic map through the
// print library's master: the Print submenu, the stored print settings of
// each kind, the cells that print differently from their text and the map
// picture handed to the library.
#include "tessaly/shell/main_window.h"

#include "platform/local_table.h"
#include "platform/widgets/message_box.h"
#include "printlib/print_master.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/global_error.h"
#include "tessaly/model/print_cell_rules.h"
#include "tessaly/shell/print_grid_view.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/dialog_registry.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/message_list_window.h"
#include "tessaly/work/reports_form.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTableView>

#include <utility>

namespace {

// The values of the printing cursor's record.
class PrintedRecord : public TGridRecord
{
public:
    // Holds a reference to the grid being printed, so the record is valid only while that grid
    // lives; PrintMasterDrawField builds it as a temporary for a single cell.
    explicit PrintedRecord(const TPrintGridView &grid) : Grid(grid) {}
    // Each call reads the field from the grid's current record, so the values follow the printing
    // cursor as it moves rather than being captured once.
    QVariant Value(const QByteArray &field) const override { return Grid.CurrentValue(field); }

private:
    const TPrintGridView &Grid;
};

} // namespace

// All three Print commands go to one handler, which tells them apart by the action it is given;
// whether each is enabled is worked out again every time the Print submenu opens.
void TOrvCMainForm::BuildPrintCommands()
{
    for (const char *name : {"mmPrintorders", "mmPrintpersonnel", "mmPrintgeomap"}) {
        QAction *item = Command(name);
        item->setProperty("built", true);
        connect(item, &QAction::triggered, this, [this, item] { mmPrintordersClick(item); });
    }
    connect(Submenu("mmPrint"), &QMenu::aboutToShow, this, [this] { mmPrintPopup(); });
}

// Routes the master's show, close and cell-drawing events to this window's handlers; each lambda
// captures this.
void TOrvCMainForm::SetPrintMasterEvents(TCustomPrintMaster &master)
{
    master.OnMasterShow = [this](QWidget *sender) { PrintMasterShow(sender); };
    master.OnMasterClose = [this](QWidget *sender) { PrintMasterClose(sender); };
    master.OnDrawField = [this](QWidget *sender, const TPrMField *field, int col,
                                TPrM_DrawParams *params, bool &defaultDraw) {
        PrintMasterDrawField(sender, field, col, params, defaultDraw);
    };
}

// The print settings of each kind are read from and saved to this directory, under the name held
// in PrintName.
QString TOrvCMainForm::PrintDirectory() const
{
    return AppDir() + QStringLiteral("KTReports/");
}

// Orders print only when the grid's table is open, not empty, and its current record has a nonzero
// id; a read that throws leaves the command disabled. Personnel needs the staff grid loaded, which
// is shown by a minimum width of 0. The map needs a picture.
void TOrvCMainForm::mmPrintPopup()
{
    bool orders = false;
    ASDMGridView *grid = GridAdapterOf(OrdersGrid);
    if (ASDMBridge *bridge = DataModule && grid ? DataModule->BridgeByGrid(grid) : nullptr) {
        platform::LocalTable *table = bridge->GridTable.get();
        try {
            orders = table && table->Active() && !table->IsEmpty() &&
                     table->AsInteger(ASDMBridge::RecordIdField) != 0;
        } catch (const std::exception &) {
            orders = false;
        }
    }
    SetCommandEnabled(Command("mmPrintorders"), orders);
    SetCommandEnabled(Command("mmPrintpersonnel"), StaffGrid && StaffGrid->minimumWidth() == 0);
    SetCommandEnabled(Command("mmPrintgeomap"), !GeoPictureEmpty());
}

// Sets up one print run and opens its preview. Any print already open is closed first. The sender
// picks the settings name, the grid and the heading; any other sender returns at that point, after
// the close.
void TOrvCMainForm::mmPrintordersClick(QObject *sender)
{
    TCustomPrintMaster *master = PrintMaster;
    if (!master)
        return;
    if (master->GetActive())
        master->Close();
    const QByteArray directory = PrintDirectory().toUtf8();
    QTableView *view = nullptr;
    TGridKind kind = TGridKind::Orders;
    const char *head = nullptr;
    if (sender == Command("mmPrintorders")) {
        PrintName = "DispOrd";
        view = OrdersGrid;
        head = "Orders";
    } else if (sender == Command("mmPrintpersonnel")) {
        PrintName = "DispStaff";
        view = StaffGrid;
        kind = TGridKind::Staff;
        head = "Personnel";
    } else if (sender == Command("mmPrintgeomap")) {
        PrintName = "DispGeo";
        head = "Geographical Map";
    } else {
        return;
    }
    if (view) {
        ASDMGridView *grid = GridAdapterOf(view);
        if (!grid)
            return;
        // Kept as a member so the grid adapter outlives this call while the preview uses it.
        PrintGrid = std::make_shared<TPrintGridView>(*grid, kind);
        master->SetPrintObject(PrintGrid.get(), potGrid);
    } else {
        // Owns the map image that GetGeoMapBitmap returns; with no picture the master is given
        // potNone.
        PrintMapBitmap.reset(GetGeoMapBitmap());
        master->SetPrintObject(PrintMapBitmap.get(), PrintMapBitmap ? potBitmap : potNone);
    }
    // When no settings file can be read, this kind starts from defaults: landscape, its heading,
    // and margins shown.
    if (!master->ReadFrom(directory.constData(), PrintName.c_str())) {
        master->SetOrientation(poLandscape);
        master->SetHead(head);
        master->SetShowMargins(true);
    }
    master->SetPageNumber(1);
    master->Execute(petPreview);
}

// Returns an image the caller owns. The picture is drawn onto a white RGB32 canvas, so transparent
// areas print as white, and the overlay is then painted on top.
QImage *TOrvCMainForm::GetGeoMapBitmap()
{
    // The picture on show with its overlay; none while there is no picture.
    if (GeoPictureEmpty())
        return nullptr;
    const QImage picture = GeoImage->pixmap().toImage();
    auto *bitmap = new QImage(picture.size(), QImage::Format_RGB32);
    bitmap->fill(Qt::white);
    QPainter painter(bitmap);
    painter.drawImage(QPoint(0, 0), picture);
    DrawGeoOverlay(painter, 0);
    return bitmap;
}

void TOrvCMainForm::PrintMasterShow(QWidget *printWindow)
{
    NUQ_CloseOtherForms(printWindow, NotificationsWindow);
    // The floating tool windows are part of this window: they go with it
    // while the print window takes its place, and come back after.
    HiddenForPrint.clear();
    // Only windows that are visible and part of this window are hidden and remembered, so
    // PrintMasterClose shows back exactly those.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && NUQ_IsWindowPart(widget, this)) {
            HiddenForPrint.emplace_back(widget);
            widget->hide();
        }
    }
}

void TOrvCMainForm::PrintMasterClose(QWidget *sender)
{
    Q_UNUSED(sender);
    // Empties the list before showing the windows again; a window deleted in the meantime is a
    // null QPointer and is skipped.
    for (const QPointer<QWidget> &widget : std::exchange(HiddenForPrint, {}))
        if (widget)
            widget->show();
    TCustomPrintMaster *master = PrintMaster;
    if (!master)
        return;
    // Report runs hand control back to the reports dialog. Grid and map runs store the settings
    // just made under PrintName instead.
    if (master->PrintObjType == potReport) {
        // The reports dialog shows again and rebuilds its lists; a report
        // editor opened without it comes back to the templates master.
        if (ReportsForm)
            ReportsForm->show();
        else if (master->ExecuteType == petEditReport)
            ShowReports(1);
    } else {
        // Not stored, the settings just made are gone at the next print,
        // which reads the file again.
        const QByteArray directory = PrintDirectory().toUtf8();
        if (!master->SaveTo(directory.constData(), PrintName.c_str()))
            NUQ_MessageBox(
                nullptr,
                QStringLiteral("The print settings could not be saved to\n") +
                    QDir::toNativeSeparators(PrintDirectory() + QString::fromStdString(PrintName)) +
                    QStringLiteral(".pii\n\nThe next print starts from the settings "
                                   "saved before."),
                QStringLiteral("Print"), platform::MB_ICONWARNING);
    }
    // Detaches the image from the master before freeing it, so the master keeps no pointer to the
    // freed bitmap.
    if (master->PrintObjType == potBitmap) {
        master->SetPrintObject(nullptr, potNone);
        PrintMapBitmap.reset();
    }
}

// Draws only the cells of TPrintGridView fields whose grid is still open; every other field keeps
// the library's own drawing. For these cells NUQ_PrintCell decides what is drawn: Default hands
// the cell back to the library, Text draws left-aligned (an empty text draws nothing), and Mark
// draws the edited-mark image.
void TOrvCMainForm::PrintMasterDrawField(QWidget *sender, const TPrMField *field, int col,
                                         TPrM_DrawParams *params, bool &defaultDraw)
{
    Q_UNUSED(sender);
    Q_UNUSED(col);
    const auto *printed = dynamic_cast<const TPrintGridView::Field *>(field);
    if (!printed || !params || !PrintMaster || !printed->Owner().Active())
        return;
    defaultDraw = false;
    // The font colour is saved here and set back at the end, whatever the cell drew.
    const TColor colour = params->Font ? params->Font->GetColor() : 0;
    const TPrintGridView &grid = printed->Owner();
    const TPrintCell cell =
        NUQ_PrintCell(grid.Kind(), printed->FieldName().toUtf8(), PrintedRecord(grid));
    const TAlignment left = taLeftJustify;
    switch (cell.What) {
    case TPrintCell::Kind::Default:
        defaultDraw = true;
        break;
    case TPrintCell::Kind::Text:
        if (!cell.Text.isEmpty())
            PrintMaster->DrawTextRect(params, cell.Text.toUtf8().constData(), left, false);
        break;
    case TPrintCell::Kind::Mark: {
        const QImage mark = NUQ_GetCursorImages().Image(GridEditedMarkImage);
        QRect box;
        const TRect &r = params->Rect;
        if (!mark.isNull() &&
            NUQ_PrintMarkBox(r.Left, r.Top, r.Right, r.Bottom, mark.size(), &box)) {
            // QRect's right and bottom edges are inclusive, while this rectangle takes the edge
            // after them: a box from 10 to 19 becomes Left 10, Right 20.
            params->Rect = {box.left(), box.top(), box.right() + 1, box.bottom() + 1};
            PrintMaster->DrawBitmap(params, &mark, {0, 0, mark.width(), mark.height()}, left);
        }
        break;
    }
    }
    if (params->Font)
        params->Font->SetColor(colour);
}
