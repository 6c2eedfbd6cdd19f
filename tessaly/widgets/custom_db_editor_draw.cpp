// The property grid's cell drawing, mouse and keys, and the sizing of the
// caption column by dragging its boundary.
#include "tessaly/widgets/custom_db_editor.h"

#include "tessaly/widgets/grid_cell_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace {

// The pointer arms the sizing within this many pixels left of the boundary.
constexpr int SizingZone = 5;
// Clicks this close to the boundary do not count as clicks on the caption.
constexpr int CaptionButtonMargin = 6;
constexpr int MinColumnWidth = 20;
constexpr int MarkerWidth = 3;

// The dotted marker that follows the pointer while the boundary is dragged:
// a cross-hatch in the text colour over whatever lies below, which shows on
// any background.
class SizingMarkerShape : public QWidget
{
public:
    explicit SizingMarkerShape(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("SizingMarker"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(palette().color(QPalette::Base)));
        painter.fillRect(rect(), QBrush(palette().color(QPalette::Text), Qt::DiagCrossPattern));
    }
};

} // namespace

void TNUQCustomDBEditor::DrawCell(QPainter &painter, const QRect &rect, int col, int row, DrawState)
{
    if (col < 0 || row < 0 || UpdateCount > 0)
        return;
    painter.setFont(font());
    const QPalette &pal = palette();
    const QColor fixedColor = pal.color(QPalette::Button);
    const QColor fontColor = pal.color(QPalette::Text);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor light = pal.color(QPalette::Light);
    const bool headerRow = row < FixedRows();

    if (VisibleFields.IsEmpty() || headerRow) {
        painter.fillRect(rect, fixedColor);
        if (!headerRow)
            return; // a grid without shown fields has one empty row
        painter.setPen(fontColor);
        painter.drawLine(rect.left() - 1, rect.bottom(), rect.right() + 1, rect.bottom());
        if (col != 0)
            return;
        painter.drawLine(rect.right(), rect.top() - 1, rect.right(), rect.bottom() - 1);
        painter.drawLine(rect.right() - 3, rect.top() - 1, rect.right() - 3, rect.bottom() - 1);
        return;
    }

    TNUQEditorField *field = GetFieldAtRow(row);
    if (col > 0) {
        QColor text = fontColor;
        QColor back = pal.color(QPalette::Base);
        if (row == Row() && Active) {
            // Highlight only while the grid itself has the focus; with an
            // editor focused the row shows button colours.
            back = hasFocus() ? pal.color(QPalette::Highlight) : fixedColor;
            text =
                hasFocus() ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText);
        }
        painter.fillRect(rect, back);
        if (!Active || !field)
            return;
        painter.setPen(text);
        // Laid out once per text: a move to the next record repaints every
        // value, and most are the same texts again.
        NUQ_DrawGridCellText(painter,
                             QRect(rect.left() + 3, rect.top() + TextOffset, rect.width() - 3,
                                   rect.height() - TextOffset),
                             field->Value);
        return;
    }

    const bool editable = Active && field && field->Editable;
    painter.fillRect(rect, fixedColor);
    const QRect inner = rect.adjusted(1, 1, -6, -1);
    const QColor captionColor =
        editable ? fontColor : pal.color(QPalette::Disabled, QPalette::Text);
    int shift = 0;
    if (row == Row()) {
        const bool pressed = editable && CaptionPressed(inner);
        painter.setPen(pressed ? light : shadow);
        painter.drawLine(inner.topRight(), inner.bottomRight());
        painter.drawLine(inner.bottomRight(), inner.bottomLeft());
        painter.setPen(pressed || !editable ? shadow : light);
        painter.drawLine(inner.bottomLeft(), inner.topLeft());
        painter.drawLine(inner.topLeft(), inner.topRight());
        shift = pressed ? 1 : 0;
    }
    if (field) {
        painter.setPen(captionColor);
        const QRect text = inner.adjusted(4 + shift, TextOffset - 1 + shift, -2, 0);
        painter.save();
        painter.setClipRect(inner.adjusted(0, 0, -2, 0));
        NUQ_DrawGridCellText(painter, text, field->Caption);
        painter.restore();
    }
    // The double boundary line between the columns.
    painter.setPen(shadow);
    painter.drawLine(rect.right(), rect.top() - 1, rect.right(), rect.bottom() + 1);
    painter.drawLine(rect.right() - 3, rect.top() - 1, rect.right() - 3, rect.bottom() + 1);
}

bool TNUQCustomDBEditor::CaptionPressed(const QRect &inner) const
{
    return LeftDown && !RightDown && SizingMarker == SizingNone && inner.contains(MousePos);
}

bool TNUQCustomDBEditor::SelectCell(int col, int row)
{
    if (row != Row()) {
        InvalidateCell(0, row);
        InvalidateCell(0, Row());
    }
    return platform::DrawGrid::SelectCell(col, row);
}

void TNUQCustomDBEditor::BeginCaptionSizing()
{
    CloseEditor();
    ClearSizingMarker();
    MarkerShape = new SizingMarkerShape(viewport());
    MarkerShape->setGeometry(GetCaptionWidth() - MarkerWidth, 1, MarkerWidth,
                             std::max(GridHeight() - 1, 1));
    MarkerShape->show();
    SizingMarker = SizingDragging;
}

void TNUQCustomDBEditor::ClearSizingMarker()
{
    delete MarkerShape;
    SizingMarker = SizingNone;
}

void TNUQCustomDBEditor::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    MousePos = pos;
    const bool left = event->buttons().testFlag(Qt::LeftButton);
    const bool right = event->buttons().testFlag(Qt::RightButton);
    const int w = GetCaptionWidth();
    if (!left && !right) {
        if (!EditingField && pos.x() > w - SizingZone && pos.x() < w && pos.y() < GridHeight()) {
            if (SizingMarker == SizingNone) {
                SizingMarker = SizingArmed;
                viewport()->setCursor(Qt::SplitHCursor);
            }
            return;
        }
        if (SizingMarker != SizingNone) {
            ClearSizingMarker();
            viewport()->unsetCursor();
        }
    } else if (left && !right && SizingMarker == SizingDragging && MarkerShape) {
        const int client = viewport()->width();
        MarkerShape->move(std::max(std::min(pos.x(), client - MinColumnWidth), MinColumnWidth) - 1,
                          1);
    }
    if (SizingMarker == SizingNone)
        platform::DrawGrid::mouseMoveEvent(event);
}

void TNUQCustomDBEditor::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    MousePos = pos;
    LeftDown = event->buttons().testFlag(Qt::LeftButton);
    RightDown = event->buttons().testFlag(Qt::RightButton);
    if (SizingMarker != SizingNone && event->button() == Qt::LeftButton) {
        BeginCaptionSizing();
        return;
    }
    if (SizingMarker != SizingNone) {
        ClearSizingMarker();
        viewport()->unsetCursor();
    }
    int col = 0;
    int row = 0;
    if (CellAt(pos, col, row) && row >= FixedRows()) {
        if (row != Row())
            SetRow(row);
        else if (LeftDown && pos.x() < GetCaptionWidth() - CaptionButtonMargin)
            InvalidateCell(0, Row());
    }
    platform::DrawGrid::mousePressEvent(event);
}

void TNUQCustomDBEditor::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    MousePos = pos;
    if (SizingMarker == SizingNone)
        platform::DrawGrid::mouseReleaseEvent(event);
    LeftDown = event->buttons().testFlag(Qt::LeftButton);
    RightDown = event->buttons().testFlag(Qt::RightButton);
    if (event->button() != Qt::LeftButton)
        return;
    const bool doubleClick = DoubleClicked;
    DoubleClicked = false;
    InvalidateCell(0, Row());
    if (SizingMarker == SizingDragging) {
        const int width = MarkerShape ? MarkerShape->x() + MarkerWidth : GetCaptionWidth();
        SetCaptionWidth(width);
        ClearSizingMarker();
        SizingMarker = SizingArmed; // the pointer is still on the boundary
        return;
    }
    if (SizingMarker == SizingArmed) {
        ClearSizingMarker();
        SizingMarker = SizingArmed;
        return;
    }
    if (doubleClick)
        return; // the double click's own release opens nothing
    int col = 0;
    int row = 0;
    if (CellAt(pos, col, row) && row == Row() && pos.x() < GetCaptionWidth() - CaptionButtonMargin)
        ShowInplaceEditor();
}

void TNUQCustomDBEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: a press as any other, then the
    // double click itself.
    mousePressEvent(event);
    DoubleClicked = true;
    if (SizingMarker != SizingNone || event->button() != Qt::LeftButton)
        return;
    int col = 0;
    int row = 0;
    const QPoint pos = event->position().toPoint();
    if (CellAt(pos, col, row) && row == Row() && col > 0)
        ShowInplaceEditor();
}

void TNUQCustomDBEditor::keyPressEvent(QKeyEvent *event)
{
    // A key the open editor does not use is handed up to the grid; it is the
    // editor's all the same, and must neither move the current row from under
    // it nor scroll, which would close it and drop what was typed.
    const QWidget *focus = QApplication::focusWidget();
    if (EditorControl && focus && (focus == EditorControl || EditorControl->isAncestorOf(focus))) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!ShowInplaceEditor())
            SetRow(std::min(Row() + 1, RowCount() - 1));
        event->accept();
        return;
    case Qt::Key_Menu:
        if (SelectFieldsButton->isEnabled())
            SelectFieldsButton->click();
        event->accept();
        return;
    case Qt::Key_C:
        if (event->modifiers() == Qt::ControlModifier) {
            CopyValue();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    platform::DrawGrid::keyPressEvent(event);
}
