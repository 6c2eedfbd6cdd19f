#include "platform/widgets/steady_scroll_bar.h"

#include <gtest/gtest.h>

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QImage>
#include <QTableView>

using namespace platform;

namespace {

// Rows come in blocks of 100 as the view asks for more; the view asks when
// its bar reaches the end.
class GrowingModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : Rows;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
    }
    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && Rows < 100000;
    }
    void fetchMore(const QModelIndex &) override
    {
        beginInsertRows({}, Rows, Rows + 99);
        Rows += 100;
        endInsertRows();
        ++Fetches;
    }

    int Rows = 100000 - 100;
    int Fetches = 0;
};

class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
    int Paints = 0;
};

QImage Drawn(QWidget &widget)
{
    QImage drawn(widget.size(), QImage::Format_RGB32);
    widget.render(&drawn);
    return drawn;
}

struct ViewWithSteadyBar : ::testing::Test
{
    ViewWithSteadyBar()
    {
        view.setModel(&model);
        bar = SteadyScrollBar::InstallVertical(&view);
        view.resize(300, 300);
        view.show();
        QCoreApplication::processEvents();
        bar->installEventFilter(&paints);
    }
    // The paints of the bar after a change of its value.
    int PaintsAfter(int value)
    {
        paints.Paints = 0;
        bar->setValue(value);
        QCoreApplication::processEvents();
        return paints.Paints;
    }

    GrowingModel model;
    QTableView view;
    SteadyScrollBar *bar = nullptr;
    PaintCounter paints;
};

TEST_F(ViewWithSteadyBar, RepaintsOnlyWhenTheSliderMovesOrAnEndIsReachedOrLeft)
{
    ASSERT_EQ(view.verticalScrollBar(), bar);
    const int last = bar->maximum();
    ASSERT_GT(last, 50000);
    ASSERT_EQ(PaintsAfter(last / 2), 1) << "the slider moved";
    const QImage middle = Drawn(*bar);

    // One row further in a long list: the slider stays on its pixels.
    EXPECT_EQ(PaintsAfter(last / 2 + 1), 0);
    EXPECT_EQ(Drawn(*bar), middle);
    EXPECT_EQ(bar->value(), last / 2 + 1);

    // The ends show, and so does leaving them, even a row away.
    EXPECT_EQ(PaintsAfter(0), 1);
    EXPECT_EQ(PaintsAfter(1), 1);
    EXPECT_EQ(PaintsAfter(2), 0);
}

TEST_F(ViewWithSteadyBar, TheViewScrollsAndFetchesMoreThroughTheNewBar)
{
    bar->setValue(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.rowAt(0), 10) << "the view follows its bar";

    // At the end of the rows the view asks its model for more.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.Fetches, 1);
    EXPECT_EQ(model.Rows, 100000);
}

} // namespace
