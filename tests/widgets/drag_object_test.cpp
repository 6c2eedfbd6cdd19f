// Drag objects: the private MIME data names only a live drag of this
// process, the cursor follows acceptance, the object ends with its drag, and
// work queued during the drag runs only after the drag's loop returned.

#include "tessaly/widgets/drag_object.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(DragObject, MimeDataNamesOnlyALiveDragOfThisProcess)
{
    QWidget grid;
    grid.setObjectName(QStringLiteral("StaffGrid"));
    auto *object = new TNUQ_DragObject(&grid);
    std::unique_ptr<QMimeData> data(object->NewMimeData());
    ASSERT_TRUE(data->hasFormat(QLatin1String(NUQ_DragMimeType)));
    EXPECT_TRUE(data->data(QLatin1String(NUQ_DragMimeType)).endsWith(" StaffGrid"));
    EXPECT_EQ(TNUQ_DragObject::FromMimeData(data.get()), object);
    EXPECT_EQ(object->Control(), &grid);

    // Forged or foreign data names nothing.
    QMimeData forged;
    forged.setData(QLatin1String(NUQ_DragMimeType), "1 OrdersGrid");
    EXPECT_EQ(TNUQ_DragObject::FromMimeData(&forged), nullptr);
    forged.setData(QLatin1String(NUQ_DragMimeType), "x");
    EXPECT_EQ(TNUQ_DragObject::FromMimeData(&forged), nullptr);
    QMimeData text;
    text.setText(QStringLiteral("1 StaffGrid"));
    EXPECT_EQ(TNUQ_DragObject::FromMimeData(&text), nullptr);
    EXPECT_EQ(TNUQ_DragObject::FromMimeData(nullptr), nullptr);

    // A finished drag is named no more, and the object goes.
    const QPointer<TNUQ_DragObject> alive(object);
    object->Finished(nullptr, 0, 0, false);
    EXPECT_EQ(TNUQ_DragObject::FromMimeData(data.get()), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(DragObject, CursorFollowsAcceptance)
{
    QWidget grid;
    auto *object = new TNUQ_DragObject(&grid);
    object->Cursor = Qt::ArrowCursor;
    object->DragImages = QPixmap(10, 10);
    EXPECT_EQ(object->GetDragCursor(false, 1, 1).shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(object->CurrentCursor().shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(object->GetDragCursor(true, 1, 1).shape(), Qt::ArrowCursor);
    object->GetDragCursor(false, 1, 1);
    EXPECT_EQ(object->GetDragImages().size(), QSize(10, 10));
    EXPECT_EQ(object->CurrentCursor().shape(), Qt::ArrowCursor);
    object->Finished(nullptr, 0, 0, true);
}

TEST(DragObject, WorkQueuedDuringTheDragRunsAfterItsLoop)
{
    QWidget grid;
    grid.setObjectName(QStringLiteral("OrdersGrid"));
    auto *object = new TNUQ_DragObject(&grid);
    object->DragImages = QPixmap(20, 10);
    const QPointer<TNUQ_DragObject> alive(object);
    int ran = 0;
    bool ranInsideTheLoop = false;
    object->Exec([&](QDrag &drag) {
        EXPECT_EQ(TNUQ_DragObject::Running(), alive.data());
        EXPECT_EQ(TNUQ_DragObject::FromMimeData(drag.mimeData()), alive.data());
        EXPECT_EQ(drag.pixmap().size(), QSize(20, 10));
        NUQ_AfterDrag(&grid, [&] { ++ran; });
        // Events processed inside the drag's own loop must not run it.
        QCoreApplication::processEvents();
        ranInsideTheLoop = ran != 0;
        return Qt::CopyAction;
    });
    EXPECT_FALSE(ranInsideTheLoop);
    EXPECT_EQ(TNUQ_DragObject::Running(), nullptr);
    EXPECT_EQ(ran, 0) << "posted, not run inside Exec";
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(alive.isNull());

    // Without a drag the work is posted at once; a gone context drops it.
    NUQ_AfterDrag(&grid, [&] { ++ran; });
    {
        QObject gone;
        NUQ_AfterDrag(&gone, [&] { ran += 100; });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 2);
}

TEST(DragObject, HostIsReadyOnlyWithFocusAndTheLeftButtonHeld)
{
    QLineEdit control;
    control.show();
    control.activateWindow();
    control.setFocus();
    QCoreApplication::processEvents();
    TNUQ_WidgetDragHost host;
    Qt::MouseButtons held = Qt::LeftButton;
    host.HeldButtons = [&] { return held; };
    if (!control.hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    EXPECT_TRUE(host.ReadyToDrag(&control));
    held = Qt::RightButton;
    EXPECT_FALSE(host.ReadyToDrag(&control));
    held = Qt::LeftButton;
    control.clearFocus();
    EXPECT_FALSE(host.ReadyToDrag(&control));
    EXPECT_FALSE(host.ReadyToDrag(nullptr));

    // StartDrag asks the start-drag event and runs what it gives.
    int execs = 0;
    host.ExecDrag = [&](QDrag &) {
        ++execs;
        return Qt::IgnoreAction;
    };
    host.OnStartDrag = [](QWidget *sender) { return new TNUQ_DragObject(sender); };
    host.StartDrag(&control);
    EXPECT_EQ(execs, 1);
    host.OnStartDrag = [](QWidget *) -> TNUQ_DragObject * { return nullptr; };
    host.StartDrag(&control);
    EXPECT_EQ(execs, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
