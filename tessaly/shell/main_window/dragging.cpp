// Dragging records: the drag starter's host on the window and the drag
// objects with their pictures.

#include "tessaly/shell/main_window.h"

#include "platform/local_table.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/common/global_error.h"
#include "tessaly/model/drag_beginer.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/drag_image.h"
#include "tessaly/widgets/drag_object.h"

#include <QIcon>
#include <QTableView>

namespace {

// Backgrounds of the drag picture.
constexpr int OneRecordPicture = 0;
constexpr int SeveralRecordsPicture = 1;
constexpr int IconSize = 16;

QPixmap PageIcon(const QWidget *page)
{
    return page ? page->property("icon").value<QIcon>().pixmap(IconSize, IconSize) : QPixmap();
}

} // namespace

void TOrvCMainForm::InitDragging()
{
    DragHost = std::make_unique<TNUQ_WidgetDragHost>();
    const QPointer<TOrvCMainForm> alive(this);
    DragHost->OnStartDrag = [alive](QWidget *sender) {
        return alive ? alive->StartDragOrdersAnything(sender) : nullptr;
    };
    DragHost->ExecDrag = Options.ExecDrag;
    if (DragBeginer)
        DragBeginer->Host = DragHost.get();
}

TNUQ_DragObject *TOrvCMainForm::StartDragOrdersAnything(QObject *sender)
{
    auto *control = qobject_cast<QWidget *>(sender);
    if (!control)
        return nullptr;
    auto *object = new TNUQ_DragObject(control);
    object->Cursor = Qt::ArrowCursor;
    try {
        QPixmap icon;
        QString caption;
        int picture = OneRecordPicture;
        bool hasPicture = true;
        const auto bridgeOf = [this](QTableView *grid) -> ASDMBridge * {
            ASDMGridView *adapter = GridAdapterOf(grid);
            return DataModule && adapter ? DataModule->BridgeByGrid(adapter) : nullptr;
        };
        const auto selectedOrders = [&](int count) {
            icon = PageIcon(OrderPage);
            caption = QStringLiteral("Selected orders : ") + QString::number(count);
            picture = count > 1 ? SeveralRecordsPicture : OneRecordPicture;
        };
        if (control == StaffGrid || control == OwnGrid || control == CustGrid) {
            icon = PageIcon(control == StaffGrid ? StaffPage
                            : control == OwnGrid ? OwnerPage
                                                 : CustPage);
            ASDMBridge *bridge = bridgeOf(static_cast<QTableView *>(control));
            if (bridge && bridge->GridTable && bridge->GridTable->Active())
                caption = QString::fromStdString(
                    NUQ_FormatRecordText(bridge->GridTable.get(), "company", "name"));
        } else if (control == OrdersGrid) {
            ASDMBridge *bridge = bridgeOf(OrdersGrid);
            selectedOrders(bridge ? bridge->Selection.Count() : 0);
        } else if (dynamic_cast<TKT_ScheduleMap *>(control)) {
            selectedOrders(ScheduleMap ? ScheduleMap->GetSelection().Count() : 0);
        } else {
            hasPicture = false; // the items grid and anything else: no picture
        }
        if (hasPicture)
            NUQ_MakeDragImage(&object->DragImages, icon, caption, picture);
    } catch (...) {
        AReportCaught("TOrvCMainForm::StartDragOrdersAnything");
    }
    return object;
}
