/*
 * Drive a VokToolObject designer on a QWidget panel and check the objects it builds, the grip and
 * edge gestures that move or size them, and the notices it posts to its owner. The fixture holds
 * the owner, the panel and the designer together, swaps the designer's pointer movement for a
 * recorder, and drains notices by sending the owner's posted events. Gestures call the designer's
 * grip and panel handlers directly, so real mouse events only matter in the design-mode test.
 */
#include "tessaly/widgets/filter_designer.h"

#include "platform/window_messages.h"
#include "tests/support/artefacts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Given to the designer as its message number; NoticeOwner records only window messages that carry
// it.
constexpr int Message = 1124;

// Records the designer's notices as "wParam:panel name".
class NoticeOwner : public QObject
{
public:
    QStringList notices;

protected:
    bool event(QEvent *event) override
    {
        // Anything other than a platform window message goes to QObject; a window message is
        // consumed even when it carries another number.
        if (event->type() != platform::WindowMessageEvent::EventType())
            return QObject::event(event);
        const auto *message = static_cast<platform::WindowMessageEvent *>(event);
        // LParam is read back as a QWidget pointer, so each entry is the WParam, a colon and that
        // widget's object name.
        if (message->Message == Message)
            notices << QString::number(message->WParam) + QLatin1Char(':') +
                           reinterpret_cast<QWidget *>(message->LParam)->objectName();
        return true;
    }
};

struct DesignerFixture : ::testing::Test
{
    DesignerFixture() : designer(&owner, Message)
    {
        panel.setObjectName(QStringLiteral("TBFiltersContent"));
        panel.resize(600, 80);
        // Pointer moves are recorded instead of performed, so a test can check the one move
        // without touching the real cursor.
        designer.MovePointer = [this](const QPoint &point) { pointer.append(point); };
    }

    _VokObjectItem *Labelled(QRect &bounds, const QString &name = QStringLiteral("filtstatus"))
    {
        return designer.CreateObject(&panel, bounds, _VokObjectItem::LabelledComboBox,
                                     QStringLiteral("Status"), name);
    }

    QStringList Notices()
    {
        // Notices arrive as posted events, so they are delivered first; the list is then emptied,
        // and each call returns only what came since the previous one.
        QApplication::sendPostedEvents(&owner);
        QStringList taken = owner.notices;
        owner.notices.clear();
        return taken;
    }

    // Drags an object's grip from (3, 10) by (dx, dy).
    void Drag(_VokObjectItem *object, int dx, int dy)
    {
        // Press at (3, 10) in grip coordinates, move by the offset, then release; the release is
        // what writes the new position into bounds.
        designer.GripMouseDown(object->grip, 3, 10);
        designer.GripMouseMove(object->grip, 3 + dx, 10 + dy);
        designer.GripMouseUp(object->grip);
    }

    NoticeOwner owner;
    QWidget panel;
    VokToolObject designer;
    QList<QPoint> pointer;
};

TEST_F(DesignerFixture, LabelledObjectGeometry)
{
    QRect bounds(0, 0, 180, 24);
    _VokObjectItem *object = Labelled(bounds);
    ASSERT_NE(object, nullptr);
    // The asked 180x24 rectangle at (0, 0) is changed in place: left and top become 1 and bottom
    // 25, so a 24-high request yields a 25-high object.
    EXPECT_EQ(bounds, QRect(QPoint(1, 1), QPoint(179, 25))) << "left, top 1; 25 high";
    EXPECT_EQ(object->bounds, bounds);
    QWidget *outer = object->control;
    EXPECT_EQ(outer->geometry(), bounds);
    EXPECT_TRUE(outer->objectName().startsWith(QStringLiteral("pymVokObj")));
    EXPECT_EQ(object->grip->geometry(), QRect(0, 0, 6, 25));
    EXPECT_EQ(object->grip->cursor().shape(), Qt::SizeAllCursor);
    auto *label = outer->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Status : "));
    // Across the outer widget come the 6-wide grip, the label at x 9 and 74 wide, then the combo
    // from x 84 to two pixels inside the right edge.
    EXPECT_EQ(label->x(), 9);
    EXPECT_EQ(label->width(), 74);
    EXPECT_EQ(object->combo->geometry(), QRect(84, 2, 179 - 2 - 84, 21));
    EXPECT_EQ(Notices(), QStringList{QStringLiteral("4:") + outer->objectName()});

    QRect narrow(200, 40, 100, 24);
    _VokObjectItem *edit = designer.CreateObject(&panel, narrow, _VokObjectItem::LabelledEdit,
                                                 QStringLiteral("Zip"), QStringLiteral("filtzip"));
    // A 100-wide labelled edit is built 120 wide on screen while its bounds keep 100, so the two
    // can differ after creation.
    EXPECT_EQ(edit->control->width(), 120) << "built at its minimum";
    EXPECT_EQ(edit->bounds.width(), 100) << "the record keeps what was asked";
    EXPECT_EQ(edit->edit->geometry().right(), 120 - 1 - 1);
    EXPECT_EQ(edit->edit->maxLength(), 128);
    panel.show();
    test_support::SaveArtefact(&panel, QStringLiteral("filter_designer"));

    QRect odd(0, 0, 10, 10);
    // Kind 3 is refused, as is a null panel with kind 5; neither failed call adds to Count.
    EXPECT_EQ(designer.CreateObject(&panel, odd, 3, QString(), QString()), nullptr);
    EXPECT_EQ(designer.CreateObject(nullptr, odd, 5, QString(), QString()), nullptr);
    EXPECT_EQ(designer.Count(), 2);
}

TEST_F(DesignerFixture, DraggingSnapsToFourAcrossAndEightDown)
{
    struct Case
    {
        int dx, dy;
        QPoint at;
    };
    // The offset is cut toward zero to a multiple of 4 across and 8 down: 3 across gives 0, -7
    // across gives -4, 9 down gives 8, 17 down gives 16. The result stops at x 2 on the left and y
    // 1 at the top.
    const Case cases[] = {
        {3, 0, {100, 40}},  {4, 0, {104, 40}},   {-7, 0, {96, 40}},
        {0, -7, {100, 40}}, {0, -8, {100, 32}},  {0, 9, {100, 48}},
        {-200, 0, {2, 40}}, {0, -100, {100, 1}}, {5, 17, {104, 56}},
    };
    for (const Case &c : cases) {
        QRect bounds(100, 40, 150, 25);
        _VokObjectItem *object = Labelled(bounds);
        Notices();
        Drag(object, c.dx, c.dy);
        EXPECT_EQ(object->control->pos(), c.at) << c.dx << "," << c.dy;
        EXPECT_EQ(object->bounds.topLeft(), c.at) << "recorded on release";
        EXPECT_TRUE(Notices().endsWith(QStringLiteral("4:") + object->control->objectName()));
        // Cleared before the next case builds an object at the same (100, 40), where an existing
        // one would be pushed below.
        designer.Clear();
    }
}

TEST_F(DesignerFixture, DragPastTheEdgeTellsTheOwner)
{
    QRect bounds(400, 40, 150, 25);
    _VokObjectItem *object = Labelled(bounds);
    Notices();
    designer.GripMouseDown(object->grip, 3, 10);
    // Starting at x 400 and 150 wide, a 60 move ends at 610, past the 600-wide panel; the notice
    // with WParam 2 comes during the move, with no release.
    designer.GripMouseMove(object->grip, 3 + 60, 10);
    const QString name = object->control->objectName();
    EXPECT_EQ(Notices(), QStringList{QStringLiteral("2:") + name}) << "right beyond the width";
    designer.GripMouseMove(object->grip, 3, 10 + 40);
    EXPECT_EQ(Notices(), QStringList{QStringLiteral("2:") + name}) << "bottom beyond the height";
}

TEST_F(DesignerFixture, EqualBoundsPushTheOldOneBelowAndMoveThePointer)
{
    QRect first(10, 10, 150, 25);
    _VokObjectItem *old = Labelled(first, QStringLiteral("filtstate"));
    pointer.clear();
    QRect second(10, 10, 150, 25);
    _VokObjectItem *created = Labelled(second, QStringLiteral("filtarea"));
    EXPECT_EQ(created->control->pos(), QPoint(10, 10));
    // The new object takes the asked place and the old one moves down by its height plus 1, to y
    // 36, while its bounds still read (10, 10).
    EXPECT_EQ(old->control->pos(), QPoint(10, 10 + 25 + 1));
    EXPECT_EQ(old->bounds.topLeft(), QPoint(10, 10)) << "a pushed object keeps its record";
    ASSERT_EQ(pointer.size(), 1);
    EXPECT_EQ(pointer.front().y(), created->control->mapToGlobal(QPoint(0, 0)).y() + 2);
}

TEST_F(DesignerFixture, DraggingOntoAnotherSwapsOrSnapsBelowIt)
{
    struct Case
    {
        int dy;
        int draggedTop;
        int otherTop;
    };
    // The dragged one starts at top 0 (1), the other at 33; both 25 high.
    // 32 down: the tops meet and the two swap; 40 down: 8 below the other's
    // top, more than a quarter, so it snaps to the other's bottom.
    const Case cases[] = {{32, 33, 33 + 25 + 1}, {40, 33 + 25, 33}};
    for (const Case &c : cases) {
        QRect upper(10, 1, 150, 25);
        QRect lower(10, 33, 150, 25);
        _VokObjectItem *dragged = Labelled(upper, QStringLiteral("filtstate"));
        _VokObjectItem *other = Labelled(lower, QStringLiteral("filtarea"));
        Drag(dragged, 0, c.dy);
        EXPECT_EQ(dragged->control->y(), c.draggedTop) << c.dy;
        EXPECT_EQ(other->control->y(), c.otherTop) << c.dy;
        designer.Clear();
    }
}

TEST_F(DesignerFixture, RightEdgeResizesWithinTheMinimum)
{
    QRect bounds(10, 10, 200, 25);
    _VokObjectItem *object = Labelled(bounds);
    QWidget *outer = object->control;
    Notices();
    designer.PanelMouseMove(outer, 150, false);
    EXPECT_FALSE(outer->testAttribute(Qt::WA_SetCursor)) << "not in the last 3 px";
    designer.PanelMouseMove(outer, 198, false);
    EXPECT_EQ(outer->cursor().shape(), Qt::SizeHorCursor);
    designer.PanelMouseMove(outer, 260, true);
    EXPECT_EQ(outer->width(), 260);
    EXPECT_EQ(object->combo->geometry().right(), 260 - 2 - 1);
    // The width stops at 120 however far left the pointer goes, the same minimum the narrow edit
    // was built at.
    designer.PanelMouseMove(outer, 40, true);
    EXPECT_EQ(outer->width(), 120);
    designer.PanelMouseUp(outer);
    EXPECT_EQ(object->bounds.width(), 120);
    // The five calls yield three notices, each with WParam 0.
    EXPECT_EQ(Notices(), (QStringList{QStringLiteral("0:") + outer->objectName(),
                                      QStringLiteral("0:") + outer->objectName(),
                                      QStringLiteral("0:") + outer->objectName()}));
}

TEST_F(DesignerFixture, FindAndDelete)
{
    QRect a(10, 10, 150, 25);
    QRect b(200, 10, 150, 25);
    _VokObjectItem *status = Labelled(a, QStringLiteral("filtstatus"));
    _VokObjectItem *state = Labelled(b, QStringLiteral("filtstate"));
    QString name;
    // Started at 7 so an overwrite shows: 1 for the second object found, -1 when nothing matches.
    int index = 7;
    EXPECT_EQ(designer.FindObject(nullptr, state->combo, name, &index), state);
    EXPECT_EQ(name, QStringLiteral("filtstate"));
    EXPECT_EQ(index, 1);
    name = QStringLiteral("filtstatus");
    EXPECT_EQ(designer.FindObject(&panel, nullptr, name, &index), status);
    QWidget other;
    name = QStringLiteral("filtstatus");
    EXPECT_EQ(designer.FindObject(&other, nullptr, name, &index), nullptr);
    EXPECT_EQ(index, -1);
    QPointer<QWidget> outer = status->control.data();
    // Deleting by name alone, with no panel or control, destroys the outer widget; a second delete
    // of that name answers false.
    EXPECT_TRUE(designer.DeleteObject(nullptr, nullptr, QStringLiteral("filtstatus")));
    EXPECT_TRUE(outer.isNull());
    EXPECT_FALSE(designer.DeleteObject(nullptr, nullptr, QStringLiteral("filtstatus")));
    EXPECT_EQ(designer.Count(), 1);
}

TEST_F(DesignerFixture, DesignModeSwitchesOnlyLooksAndHandlers)
{
    QRect bounds(10, 10, 150, 25);
    _VokObjectItem *object = Labelled(bounds);
    const QRect geometry = object->control->geometry();
    designer.SetDesignMode(false);
    // Leaving design mode takes the grip's cursor away and stops its mouse handling, while the
    // geometry from creation stays.
    EXPECT_FALSE(object->grip->testAttribute(Qt::WA_SetCursor));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 10), QPointF(3, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 40), QPointF(3, 40), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(object->grip, &press);
    QApplication::sendEvent(object->grip, &move);
    EXPECT_EQ(object->control->geometry(), geometry) << "no handlers outside design mode";
    designer.SetDesignMode(true);
    EXPECT_EQ(object->grip->cursor().shape(), Qt::SizeAllCursor);
    QApplication::sendEvent(object->grip, &press);
    QApplication::sendEvent(object->grip, &move);
    // The real press and move are 30 apart, which snaps to 24, three steps of 8.
    EXPECT_EQ(object->control->y(), 10 + 24) << "the grip's mouse moves it again";
}

TEST(VokSetObjectEnabled, EditorAndItsColour)
{
    QWidget panel;
    VokToolObject designer(nullptr, Message);
    QRect bounds(0, 0, 150, 25);
    _VokObjectItem *object = designer.CreateObject(&panel, bounds, _VokObjectItem::LabelledEdit,
                                                   QStringLiteral("Zip"), QStringLiteral("z"));
    VokSetObjectEnabled(*object, false);
    EXPECT_FALSE(object->edit->isEnabled());
    EXPECT_TRUE(object->control->isEnabled());
    // Disabled, the edit's base takes the application's button colour for that edit; enabled, the
    // base colour returns, and the outer widget stays enabled throughout.
    EXPECT_EQ(object->edit->palette().color(QPalette::Base),
              QApplication::palette(object->edit).color(QPalette::Button));
    VokSetObjectEnabled(*object, true);
    EXPECT_EQ(object->edit->palette().color(QPalette::Base),
              QApplication::palette(object->edit).color(QPalette::Base));
}

} // namespace
