// The property grid's mouse and keys: sizing the caption column, clicks and
// double clicks on captions and values, Enter, the menu key and Ctrl+C, and
// the colours of the current row.
#include "property_grid_fixture.h"

#include <QClipboard>
#include <QMenu>

namespace {

constexpr Qt::MouseButtons None = Qt::NoButton;

} // namespace

// Each pass starts from a caption width of 120 and drags the boundary to dragTo. With 150 the
// marker follows at 149 and the width becomes 152. The other two passes hit the bounds: 5 gives
// marker 19 and width 22, and 400 gives marker 279 and width 280.
TEST_F(PropertyGrid, DraggingTheBoundarySizesTheCaptionColumn)
{
    // dragTo is the x the pointer is dragged to, marker the x the marker shape is expected at
    // during the drag, and width the caption width expected after the release.
    struct Case
    {
        int dragTo, marker, width;
    };
    for (const Case c : {Case{5, 19, 22}, Case{400, 279, 280}, Case{150, 149, 152}}) {
        grid.SetCaptionWidth(120);
        const int w = grid.GetCaptionWidth();
        // Hovering 2 px left of the boundary (118 for a width of 120) must arm sizing before any
        // button goes down. The press that follows relies on this armed state.
        mouse(QEvent::MouseMove, {w - 2, 10}, Qt::NoButton, None);
        ASSERT_EQ(grid.GetSizingState(), TNUQCustomDBEditor::SizingArmed);
        mouse(QEvent::MouseButtonPress, {w - 2, 10});
        ASSERT_EQ(grid.GetSizingState(), TNUQCustomDBEditor::SizingDragging);
        // Pressing while armed starts the drag and shows a marker shape one pixel left of the
        // press, 117 for a width of 120.
        ASSERT_TRUE(grid.GetMarkerShape());
        EXPECT_EQ(grid.GetMarkerShape()->x(), w - 3);
        mouse(QEvent::MouseMove, {c.dragTo, 10});
        EXPECT_EQ(grid.GetMarkerShape()->x(), c.marker);
        // The left button is the one released with none left held, which ends the drag.
        mouse(QEvent::MouseButtonRelease, {c.dragTo, 10}, Qt::LeftButton, None);
        EXPECT_EQ(grid.GetCaptionWidth(), c.width) << "dragged to " << c.dragTo;
        // Sizing stays armed after the drop in every case, even where the pointer ended far from
        // the new edge (at 400 against a clamped 280). Only the next move decides, and the marker
        // shape is gone.
        EXPECT_EQ(grid.GetSizingState(), TNUQCustomDBEditor::SizingArmed);
        EXPECT_EQ(grid.GetMarkerShape(), nullptr);
        // A move 30 px right of the new boundary is outside the sizing zone and disarms.
        mouse(QEvent::MouseMove, {grid.GetCaptionWidth() + 30, 10}, Qt::NoButton, None);
        EXPECT_EQ(grid.GetSizingState(), TNUQCustomDBEditor::SizingNone);
    }
}

TEST_F(PropertyGrid, RightPressWhileArmedDisarmsAndSelects)
{
    const int w = grid.GetCaptionWidth();
    // The y comes from the centre of CellRect(0, 3), so the press lands in the caption column on
    // row 3.
    const int y = grid.CellRect(0, 3).center().y();
    mouse(QEvent::MouseMove, {w - 2, y}, Qt::NoButton, None);
    ASSERT_EQ(grid.GetSizingState(), TNUQCustomDBEditor::SizingArmed);
    // A right press while armed must not start a drag. The test expects it to disarm, select row 3
    // and open no editor.
    mouse(QEvent::MouseButtonPress, {w - 2, y}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(grid.GetSizingState(), TNUQCustomDBEditor::SizingNone);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.GetEditingField(), nullptr);
}

TEST_F(PropertyGrid, ClickOnACaptionSelectsAndOpensOnAValueOnlySelects)
{
    // Row 2 shows field(1) and row 3 shows field(2): field rows follow the header row, one per
    // field.
    click(value(2));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.GetEditingField(), nullptr);
    click(caption(3));
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.GetEditingField(), field(2));
    // The editor opened by the caption click is closed so that the next click starts with none
    // open.
    grid.CancelEdit();
    // field(0) is the field of row 1, so this caption click may only select.
    field(0)->SetEditable(false);
    click(caption(1));
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.GetEditingField(), nullptr) << "not editable";
}

TEST_F(PropertyGrid, DoubleClickOpensOnValuesButNotTwiceOnCaptions)
{
    int opened = 0;
    // The style handler is called for each editor the grid opens, so `opened` counts openings.
    grid.OnGetEditStyle = [&](TNUQCustomDBEditor *, TNUQEditorField *, bool &) { ++opened; };
    click(caption(2));
    EXPECT_EQ(opened, 1);
    // The second press takes the focus from the editor, which commits it.
    mouse(QEvent::MouseButtonDblClick, caption(2));
    // The double click's own release must not open a second editor, so the count stays at 1.
    mouse(QEvent::MouseButtonRelease, caption(2), Qt::LeftButton, None);
    EXPECT_EQ(opened, 1) << "the double click's release opens nothing";

    grid.CancelEdit();
    click(value(3));
    EXPECT_EQ(grid.GetEditingField(), nullptr);
    // On the value column, where a single click opens nothing, the double click opens field(2)'s
    // editor. This is the second style request.
    mouse(QEvent::MouseButtonDblClick, value(3));
    mouse(QEvent::MouseButtonRelease, value(3), Qt::LeftButton, None);
    EXPECT_EQ(grid.GetEditingField(), field(2));
    EXPECT_EQ(opened, 2);
}

TEST_F(PropertyGrid, EnterOpensOrMovesOnAndStaysOnTheLastRow)
{
    // With field(0) and field(2) read-only, rows 1 and 3 have nothing to open. Enter from the
    // starting row 1 moves on to row 2. The next Enter opens field(1) in place without moving.
    field(0)->SetEditable(false);
    field(2)->SetEditable(false);
    key(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.Row(), 2) << "nothing to open: the next row";
    key(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.GetEditingField(), field(1));
    EXPECT_EQ(grid.Row(), 2);
    grid.CancelEdit();
    // An owner that clears `allowed` refuses every editor, so Enter behaves as on a read-only row
    // and moves on.
    grid.OnGetEditStyle = [](TNUQCustomDBEditor *, TNUQEditorField *, bool &allowed) {
        allowed = false;
    };
    key(&grid, Qt::Key_Enter);
    EXPECT_EQ(grid.Row(), 3) << "refused by the owner";
    // Row 3 holds the last of the three fields, so Enter has nowhere to go.
    key(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.Row(), 3) << "the last row";
}

TEST_F(PropertyGrid, MenuKeyDropsTheFieldsMenuOnlyWhileActive)
{
    key(&grid, Qt::Key_Menu);
    EXPECT_TRUE(grid.FieldsMenu->isVisible());
    // One action per field.
    EXPECT_EQ(grid.FieldsMenu->actions().size(), 3);
    // The menu is hidden first, so the check after deactivation sees only what the second key
    // press did.
    grid.FieldsMenu->hide();
    grid.SetActive(false);
    key(&grid, Qt::Key_Menu);
    EXPECT_FALSE(grid.FieldsMenu->isVisible());
}

TEST_F(PropertyGrid, CtrlCCopiesTheCurrentValue)
{
    // field(1) is shown on row 2, and Ctrl+C puts that row's value on the system clipboard.
    field(1)->SetValue(QStringLiteral("Boston"));
    grid.SetRow(2);
    key(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Boston"));
}

TEST_F(PropertyGrid, CurrentValueHighlightedOnlyWhileTheGridHasTheFocus)
{
    // value(1) is the value cell of the starting row 1. The 40 px offset aims past its text, so
    // the pixel read is the cell's background.
    const QPoint current = value(1) + QPoint(40, 0); // right of any text
    auto pixel = [&] { return grid.viewport()->grab().toImage().pixelColor(current); };
    ASSERT_TRUE(grid.hasFocus());
    EXPECT_EQ(pixel(), grid.palette().color(QPalette::Highlight));
    // An editor is opened and closed before the focus moves to another widget. Without the focus
    // the current value cell is expected in the Button colour instead of Highlight.
    grid.StartEdit(); // the editor takes the focus
    grid.CloseEditor();
    QWidget other;
    other.show();
    other.setFocus();
    grid.clearFocus();
    EXPECT_EQ(pixel(), grid.palette().color(QPalette::Button));
    grid.SetActive(false);
    EXPECT_EQ(pixel(), grid.palette().color(QPalette::Base)) << "inactive: no current row";
}

TEST_F(PropertyGrid, WithoutShownFieldsTheBodyRowIsFixedColour)
{
    // With every field hidden, the expected pixels are those of the body row that remains. Both
    // its caption and value cells are painted in the fixed Button colour.
    for (int i = 0; i < 3; ++i)
        field(i)->SetVisible(false);
    const QImage image = grid.viewport()->grab().toImage();
    const QColor fixed = grid.palette().color(QPalette::Button);
    EXPECT_EQ(image.pixelColor(value(1) + QPoint(40, 0)), fixed);
    EXPECT_EQ(image.pixelColor(caption(1)), fixed);
    // The header keeps its bottom line in the font colour.
    const QRect header = grid.CellRect(1, 0);
    EXPECT_EQ(image.pixelColor(header.center().x(), header.bottom()),
              grid.palette().color(QPalette::Text));
}
