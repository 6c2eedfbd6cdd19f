// Dragging records on the main window: the drag object and its picture for
// each control that starts drags.

#include "main_window_fixture.h"

#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/drag_image.h"
#include "tessaly/widgets/drag_object.h"

#include <QCoreApplication>
#include <QIcon>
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
