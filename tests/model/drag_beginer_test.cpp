// The drag starter: the threshold around the check point, and when a move
// only takes a new check point.

#include "tessaly/model/drag_beginer.h"

#include <QObject>

#include <gtest/gtest.h>

#include <vector>

namespace {

class FakeHost : public TNUQ_DragHost
{
public:
    bool ReadyToDrag(QObject *) const override { return ready; }
    void RepaintArea(QObject *, int left, int top, int right, int bottom) override
    {
        repainted.push_back({left, top, right, bottom});
    }
    void StartDrag(QObject *control) override { started.push_back(control); }

    bool ready = true;
    std::vector<std::vector<int>> repainted;
    std::vector<QObject *> started;
};

struct ThresholdCase
{
    int dx;
    int dy;
    bool starts;
};

TEST(DragBeginer, StartsOnlyBeyondTheThresholdInXOrY)
{
    const ThresholdCase cases[] = {{5, 0, false}, {0, 5, false}, {-5, -5, false}, {5, 5, false},
                                   {6, 0, true},  {0, 6, true},  {-6, 0, true},   {0, -6, true}};
    for (const ThresholdCase &c : cases) {
        QObject grid;
        FakeHost host;
        TNUQ_DragBeginer beginer;
        beginer.Host = &host;
        beginer.SetCheckPoint(&grid, 50, 40);
        EXPECT_EQ(beginer.BeginDrag(&grid, 50 + c.dx, 40 + c.dy), c.starts) << c.dx << "," << c.dy;
        EXPECT_EQ(host.started.size(), c.starts ? 1u : 0u);
        if (c.starts) {
            // The picture's first place is repainted before the drag starts;
            // the point of the start becomes the check point.
            ASSERT_EQ(host.repainted.size(), 1u);
            EXPECT_EQ(host.repainted[0],
                      (std::vector<int>{48 + c.dx, 38 + c.dy, 150 + c.dx, 64 + c.dy}));
            EXPECT_EQ(beginer.CheckX, 50 + c.dx);
        } else {
            // Within the threshold the check point stays.
            EXPECT_EQ(beginer.CheckX, 50);
            EXPECT_EQ(beginer.CheckY, 40);
        }
    }
}

TEST(DragBeginer, AMoveThatCannotDragOnlyMovesTheCheckPoint)
{
    QObject grid;
    QObject other;
    FakeHost host;
    TNUQ_DragBeginer beginer;
    beginer.Host = &host;

    // Not ready (no focus, button up, already dragging).
    host.ready = false;
    beginer.SetCheckPoint(&grid, 0, 0);
    EXPECT_FALSE(beginer.BeginDrag(&grid, 30, 30));
    EXPECT_EQ(beginer.CheckX, 30);
    EXPECT_EQ(beginer.CheckControl, &grid);

    // Another control than the check control.
    host.ready = true;
    EXPECT_FALSE(beginer.BeginDrag(&other, 100, 100));
    EXPECT_EQ(beginer.CheckControl, &other);
    EXPECT_EQ(beginer.CheckY, 100);

    // No host: nothing can start.
    beginer.Host = nullptr;
    EXPECT_FALSE(beginer.BeginDrag(&other, 200, 200));
    EXPECT_TRUE(host.started.empty());
    EXPECT_TRUE(host.repainted.empty());
}

TEST(DragBeginer, ThresholdSetterAndAControlThatGoes)
{
    TNUQ_DragBeginer beginer;
    EXPECT_EQ(beginer.DragThreshold, 5);
    beginer.FSetDragThreshold(-3);
    EXPECT_EQ(beginer.DragThreshold, 0);
    {
        QObject grid;
        beginer.SetCheckPoint(&grid, 1, 1);
    }
    EXPECT_EQ(beginer.CheckControl, nullptr) << "the check control is not left dangling";
}

} // namespace
