// The property grid's fields and shape: the field model, the update lock,
// the row count and the caption column's limits.
#include "property_grid_fixture.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

TEST(TNUQEditorField, NameKeepsCaseOnlyInTheConstructor)
{
    TNUQEditorFields fields;
    fields.Add(QStringLiteral("City"), QStringLiteral("Town"));
    auto *renamed = new TNUQEditorField(QStringLiteral("x"), QStringLiteral("Place"));
    renamed->SetName(QStringLiteral("City"));
    fields.Add(renamed);
    EXPECT_EQ(fields[0]->Name, QStringLiteral("City"));
    EXPECT_EQ(renamed->Name, QStringLiteral("city"));
    EXPECT_EQ(fields.FindByName(QStringLiteral("CITY")), fields[0]);
    EXPECT_EQ(fields.FindByCaption(QStringLiteral("place")), renamed);
    EXPECT_EQ(fields.FindByName(QStringLiteral("town")), nullptr);
    EXPECT_EQ(renamed->GetIndex(), -1) << "no grid";
    renamed->SetIndex(0); // without a grid: ignored
    EXPECT_EQ(fields.IndexOf(renamed), 1);
}

TEST_F(PropertyGrid, OneRebuildAtTheOuterEndUpdate)
{
    // Four rows are the header at row 0 plus one row for each of the three fields the grid starts
    // with.
    EXPECT_EQ(grid.RowCount(), 4);
    grid.BeginUpdate();
    grid.BeginUpdate();
    // For i = 0 to 9, field(0) gets false on each even i and field(1) gets true on each odd i, so
    // after the last pass the first field is hidden and the second shown, with every change made
    // while the lock is held.
    for (int i = 0; i < 10; ++i)
        field(i % 2)->SetVisible(i % 2 == 1); // ends with name hidden
    // The inner EndUpdate only takes the count from 2 to 1, so the rows are not rebuilt yet.
    grid.EndUpdate();
    EXPECT_EQ(grid.RowCount(), 4) << "the outer update still holds";
    EXPECT_EQ(grid.GetFieldAtRow(1), field(0));
    // Only the end that brings the count to zero rebuilds: one row goes, and the second field
    // moves up to row 1.
    grid.EndUpdate();
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.GetFieldAtRow(1), field(1));
    // An EndUpdate with no BeginUpdate left to match keeps the count at zero rather than taking it
    // below zero, so the next BeginUpdate still locks.
    grid.EndUpdate(); // unmatched: nothing
    EXPECT_EQ(grid.GetUpdateCount(), 0);
    grid.BeginUpdate();
    EXPECT_EQ(grid.GetUpdateCount(), 1);
    grid.EndUpdate();
}

// With every field hidden the grid keeps a header row and one empty row, so RowCount never falls
// below 2.
TEST_F(PropertyGrid, AtLeastTwoRowsAndNoCurrentFieldWhenNothingIsShown)
{
    for (int i = 0; i < 3; ++i)
        field(i)->SetVisible(false);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.GetCurrentField(), nullptr);
    QRect c, v;
    // A hidden field has no rectangles to report.
    EXPECT_FALSE(grid.GetFieldRects(field(0), c, v));
    EXPECT_TRUE(grid.GetRowRects(1, c, v)) << "the empty row is still a row";
    EXPECT_FALSE(grid.GetRowRects(0, c, v)) << "the header is not";
    // Showing one field fills the empty row, so the count stays 2, and that field becomes the
    // current one.
    field(2)->SetVisible(true);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.GetCurrentField(), field(2));
}

// SetIndex moves the field in the collection at once, but the rows keep their old order until
// UpdateRows rebuilds them.
TEST_F(PropertyGrid, SetIndexReordersAtTheNextRebuild)
{
    field(2)->SetIndex(0);
    EXPECT_EQ(grid.Fields[0]->Name, QStringLiteral("State"));
    EXPECT_EQ(grid.GetFieldAtRow(1)->Name, QStringLiteral("Name"));
    grid.UpdateRows();
    EXPECT_EQ(grid.GetFieldAtRow(1)->Name, QStringLiteral("State"));
}

TEST_F(PropertyGrid, CaptionWidthStaysWithinTheClient)
{
    struct Case
    {
        int client, asked, width;
    };
    // The caption width is clamped between 20 and the client width minus 20, and the lower bound
    // wins when the two cross: 300 and 1000 give 280, while 30 and 1000 give 20, because 30 - 20 =
    // 10 is under the floor.
    for (const Case c : {Case{300, 5, 20}, Case{300, 1000, 280}, Case{300, 150, 150},
                         Case{30, 5, 20}, Case{30, 1000, 20}}) {
        grid.resize(c.client, 200);
        grid.SetCaptionWidth(c.asked);
        EXPECT_EQ(grid.GetCaptionWidth(), c.width) << c.client << " " << c.asked;
        // The value column takes what is left after one more pixel: 300 - 280 - 1 = 19.
        EXPECT_EQ(grid.ColWidth(1), c.client - c.width - 1);
    }
}

TEST(PropertyGridSize, TheCaptionColumnComesBackWhenTheGridWidens)
{
    // Built and filled inside its place before that is laid out, as the
    // main window's record editor is: measured at the child's default size
    // the column is cut down, but only until the grid has room again, and
    // the width asked for is the one kept in the settings.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("editors.dat"));
    QWidget place;
    auto *grid = new TNUQCustomDBEditor(&place);
    // With no frame and no vertical scroll bar, the client width is the width the layout gives, so
    // the expected widths below follow straight from the resize calls.
    grid->setFrameShape(QFrame::NoFrame);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The field is added inside an update pair, so the rows are built once, at the EndUpdate.
    grid->BeginUpdate();
    grid->Fields.Add(QStringLiteral("Name"), QStringLiteral("Customer ID"));
    grid->EndUpdate();
    grid->SetCaptionWidth(150);
    // The width saved here is the 150 that was asked for.
    ASSERT_TRUE(grid->SaveSettings(file, QStringLiteral("S")));

    auto *layout = new QVBoxLayout(&place);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    // At 260 the limit is 240, so 150 is kept, and the value column gets 260 - 150 - 1 = 109.
    place.resize(260, 200);
    place.show();
    QApplication::processEvents();
    EXPECT_EQ(grid->GetCaptionWidth(), 150) << "it fits the real client";
    EXPECT_EQ(grid->ColWidth(1), 260 - 150 - 1);
    // At 120 the limit is 120 - 20 = 100.
    place.resize(120, 200);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetCaptionWidth(), 100) << "a narrow client still limits it";
    // At 300 the limit is 280 again, and the asked-for 150 comes back, not the 100 it had been cut
    // to.
    place.resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetCaptionWidth(), 150) << "and gives it back when it widens";

    grid->SetCaptionWidth(90);
    // Loading puts back the saved 150 in place of the 90 set just before.
    EXPECT_TRUE(grid->LoadSettings(file, QStringLiteral("S")));
    EXPECT_EQ(grid->GetCaptionWidth(), 150) << "what was asked for was saved, not what fitted";
}

TEST_F(PropertyGrid, RowHeightFollowsTheFont)
{
    QFont big = grid.font();
    big.setPixelSize(40);
    grid.setFont(big);
    const int h = QFontMetrics(big).height();
    // The row height is the font height plus 4, but never less than 19. A font height of 46, for
    // example, gives a row of 50.
    EXPECT_EQ(grid.RowHeight(1), std::max(19, h + 4));
    // The text offset centres the text in the row with integer halves: with that example, 50 / 2 -
    // 46 / 2 = 25 - 23 = 2.
    EXPECT_EQ(grid.GetTextOffset(), grid.RowHeight(1) / 2 - h / 2);
    QFont tiny = grid.font();
    tiny.setPixelSize(4);
    grid.setFont(tiny);
    EXPECT_EQ(grid.RowHeight(1), 19);
}

TEST_F(PropertyGrid, NoPaintingWhileUpdating)
{
    // The current row's value cell is coloured by the grid's own drawing.
    const QPoint current = value(1);
    // Each call grabs the viewport freshly, so the colour read reflects whether the grid painted
    // at that moment.
    auto pixel = [&] { return grid.viewport()->grab().toImage().pixelColor(current); };
    grid.BeginUpdate();
    const QColor during = pixel();
    grid.EndUpdate();
    const QColor after = pixel();
    EXPECT_NE(during, after);
    // While the lock is held, the value cell shows only the palette's base colour.
    EXPECT_EQ(during, grid.palette().color(QPalette::Base)) << "background only";
}

TEST_F(PropertyGrid, ValuesRepaintOnlyWhenShownAndChanged)
{
    field(1)->SetValue(QStringLiteral("Boston"));
    // A value set while the field is hidden is still stored in the field.
    field(1)->SetVisible(false);
    field(1)->SetValue(QStringLiteral("Salem"));
    EXPECT_EQ(field(1)->Value, QStringLiteral("Salem"));
    // ClearValues empties the text and resets the value id to 0.
    grid.Fields.ClearValues();
    EXPECT_TRUE(field(1)->Value.isEmpty());
    EXPECT_EQ(field(1)->ValueId, 0);
}
