#include "tessaly/widgets/data_grid_view.h"

#include "platform/local_table.h"
#include "platform/local_table_model.h"
#include "platform/widgets/steady_scroll_bar.h"
#include "tessaly/widgets/grid_cell_delegate.h"
#include "tessaly/widgets/grid_lines.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

#include <exception>

namespace {

// Shows the table model unchanged but paints the sort column's title.
class TitleColourModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal) {
            if (role == Qt::BackgroundRole && section == SortColumn)
                return QBrush(QColor::fromRgb(Colour));
            const bool known = section >= 0 && static_cast<size_t>(section) < Columns.size();
            if (known && role == Qt::DisplayRole)
                return Columns[static_cast<size_t>(section)].Title;
            if (known && role == Qt::UserRole)
                return Columns[static_cast<size_t>(section)].Field;
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignCenter);
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    // False when the titles already look so.
    bool SetSortColumn(int column, std::uint32_t colour)
    {
        if (column == SortColumn && colour == Colour)
            return false;
        SortColumn = column;
        Colour = colour;
        if (columnCount() > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        return true;
    }

    int SortColumn = -1;
    std::uint32_t Colour = 0;
    std::vector<TGridColumnDef> Columns;
};

ASDMInputState StateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    ASDMInputState state;
    state.Shift = modifiers.testFlag(Qt::ShiftModifier);
    state.Ctrl = modifiers.testFlag(Qt::ControlModifier);
    state.LeftButton = buttons.testFlag(Qt::LeftButton);
    state.RightButton = buttons.testFlag(Qt::RightButton);
    return state;
}

} // namespace

// Watches the view's input and the table's cursor for the adapter.
class ASDMGridView::Private : public QObject
{
public:
    Private(ASDMGridView &owner, QTableView *view) : Owner(owner), View(view), Lines(view, Delegate)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            State = StateOf(key->modifiers(), Buttons);
            int code = key->key();
            if (Owner.OnKeyDown)
                Owner.OnKeyDown(code, State);
            return code == 0; // consumed
        }
        case QEvent::KeyRelease:
            State = StateOf(static_cast<QKeyEvent *>(event)->modifiers(), Buttons);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            Buttons = mouse->buttons();
            State = StateOf(mouse->modifiers(), Buttons);
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            Buttons = mouse->buttons(); // without the released button
            State = StateOf(mouse->modifiers(), Buttons);
            if (watched == View->viewport() && Owner.OnMouseUp) {
                const auto button = mouse->button() == Qt::LeftButton    ? ASDMMouseButton::Left
                                    : mouse->button() == Qt::RightButton ? ASDMMouseButton::Right
                                                                         : ASDMMouseButton::Middle;
                const QPoint at = mouse->position().toPoint();
                Owner.OnMouseUp(button, State, at.x(), at.y());
            }
            break;
        }
        case QEvent::FocusIn:
            if (watched == View && Owner.OnEnter)
                Owner.OnEnter();
            break;
        case QEvent::FocusOut:
            if (watched == View && Owner.OnExit)
                Owner.OnExit();
            break;
        default:
            break;
        }
        return false;
    }

    // The user moved the view's current row: move the table's cursor.
    void ViewRowChanged(int row)
    {
        platform::LocalTable *table = Table.data();
        if (Syncing || !table || !table->Active() || row < 0)
            return;
        try {
            if (table->CurrentRow() != row)
                table->SetRecNo(row + 1);
        } catch (const std::exception &) {
            // The cursor stays; the view follows it again below.
        }
        FollowCursor();
    }

    // The table moved its cursor: show it as the view's current row.
    void FollowCursor()
    {
        platform::LocalTable *table = Table.data();
        QTableView *view = View.data();
        if (!view || !table || Syncing)
            return;
        Syncing = true;
        try {
            // RecNo, not CurrentRow: after a look-up (Locate, FindKey) the
            // row in the grid's order is known only once it is asked for.
            const int row = table->Active() ? table->RecNo() - 1 : -1;
            QItemSelectionModel *selection = view->selectionModel();
            if (row < 0) {
                selection->clearCurrentIndex();
            } else if (selection->currentIndex().row() != row) {
                const int column = std::max(selection->currentIndex().column(), 0);
                selection->setCurrentIndex(Proxy.index(row, column),
                                           QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
            }
        } catch (const std::exception &) {
        }
        Syncing = false;
    }

    // True when the view already shows what a reset and FollowCursor would
    // leave: the cursor's row selected alone, current in the first column,
    // no button held (a reset ends a drag-select; the model has no editable
    // cells, so no editor is open); it is only scrolled to that cell, as setting it
    // current would. The headers then need no repaint.
    bool FollowsCursorAsAfterReset()
    {
        platform::LocalTable *table = Table.data();
        QTableView *view = View.data();
        if (!view || !table || !table->Active() || !view->isVisible() ||
            QApplication::mouseButtons() != Qt::NoButton || Proxy.columnCount() == 0)
            return false;
        int row = -1;
        try {
            row = table->RecNo() - 1;
        } catch (const std::exception &) {
            return false;
        }
        const QModelIndex cell = Proxy.index(row, 0);
        const QItemSelectionModel *selection = view->selectionModel();
        const QItemSelection selected = selection->selection();
        if (row < 0 || selection->currentIndex() != cell || selected.size() != 1 ||
            selected.first() !=
                QItemSelectionRange(cell, Proxy.index(row, Proxy.columnCount() - 1)))
            return false;
        if (view->hasAutoScroll())
            view->scrollTo(cell);
        return true;
    }

    void KeepWidths()
    {
        Widths.clear();
        if (QTableView *v = View)
            for (int i = 0; i < v->horizontalHeader()->count(); ++i)
                Widths.push_back(v->columnWidth(i));
    }

    // A hidden column is left alone: its width reads 0 while hidden, and
    // setting that would be the width it comes back with when shown.
    void RestoreWidths()
    {
        if (QTableView *v = View; v && v->horizontalHeader()->count() == int(Widths.size()))
            for (int i = 0; i < int(Widths.size()); ++i)
                if (!v->isColumnHidden(i))
                    v->setColumnWidth(i, Widths[size_t(i)]);
    }

    ASDMGridView &Owner;
    QPointer<QTableView> View;
    platform::LocalTableModel Model;
    TitleColourModel Proxy;
    TGridCellDelegate Delegate;
    TGridLines Lines;        // the view's grid lines, drawn by Delegate
    std::vector<int> Widths; // column widths kept over a model reset
    QPointer<platform::LocalTable> Table;
    QMetaObject::Connection CursorConnection;
    Qt::MouseButtons Buttons = {};
    ASDMInputState State;
    bool DragButtonHeld = false;
    std::optional<Qt::KeyboardModifiers> OuterModifiers;
    bool Syncing = false;
};

ASDMGridView::ASDMGridView(QTableView *view, const QList<QByteArray> &columns)
    : d(std::make_unique<Private>(*this, view))
{
    d->Model.SetColumns(columns);
    d->Proxy.setSourceModel(&d->Model);
    if (!view)
        return;
    view->setModel(&d->Proxy);
    view->setItemDelegate(&d->Delegate);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    // The cursor's move by a row scrolls the view by a row: in a long list
    // that leaves the slider where it was, and the bar is not painted again.
    platform::SteadyScrollBar::InstallVertical(view);
    view->setSortingEnabled(false);
    view->installEventFilter(d.get());
    view->viewport()->installEventFilter(d.get());
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionClicked, d.get(),
                     [this](int section) {
                         if (OnTitleClick)
                             OnTitleClick(section);
                     });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, d.get(),
                     [this](const QModelIndex &current) { d->ViewRowChanged(current.row()); });
    // A reset (the table opened, closed or refiltered) keeps the columns, so
    // it keeps the widths the user gave them too.
    QObject::connect(&d->Proxy, &QAbstractItemModel::modelAboutToBeReset, d.get(),
                     [this] { d->KeepWidths(); });
    QObject::connect(&d->Proxy, &QAbstractItemModel::modelReset, d.get(), [this] {
        d->RestoreWidths();
        // The view lays the new rows out only later: scrolled to the
        // cursor's row before that, it would stay within the old rows'
        // range (a reopened table with many more rows showed its top).
        if (QTableView *v = d->View; v && v->isVisible())
            v->doItemsLayout();
        d->FollowCursor();
    });
    // Values read again in place of a reset: the view drops its selection
    // and current cell as on a reset and follows the cursor again; its
    // headers, which a reset would leave as they are, are not repainted.
    QObject::connect(&d->Model, &platform::LocalTableModel::ValuesReloaded, d.get(), [this] {
        if (d->FollowsCursorAsAfterReset())
            return;
        d->KeepWidths();
        if (QTableView *v = d->View)
            v->reset();
        d->RestoreWidths();
        d->FollowCursor();
    });
}

ASDMGridView::~ASDMGridView()
{
    if (QTableView *view = d->View) {
        view->removeEventFilter(d.get());
        if (QWidget *viewport = view->viewport())
            viewport->removeEventFilter(d.get());
        view->setItemDelegate(nullptr);
        view->setModel(nullptr);
    }
}

QTableView *ASDMGridView::View() const
{
    return d->View;
}

void ASDMGridView::SetColumnTable(const std::vector<TGridColumnDef> &columns)
{
    d->Proxy.Columns = columns;
    QList<QByteArray> fields;
    for (const TGridColumnDef &column : columns)
        fields.append(column.Field);
    d->Model.SetColumns(fields);
    QTableView *view = d->View;
    if (!view)
        return;
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const int width = columns[static_cast<size_t>(i)].Width;
        if (width > 0)
            view->setColumnWidth(i, width);
    }
}

const std::vector<TGridColumnDef> &ASDMGridView::ColumnTable() const
{
    return d->Proxy.Columns;
}

TGridCellDelegate *ASDMGridView::CellDelegate() const
{
    return &d->Delegate;
}

QVariant ASDMGridView::RowValue(int row, const QByteArray &field) const
{
    return d->Model.RowValue(row, field);
}

platform::LocalTableModel *ASDMGridView::Model() const
{
    return &d->Model;
}

void ASDMGridView::BindTable(platform::LocalTable *table)
{
    QObject::disconnect(d->CursorConnection);
    d->Table = table;
    d->Model.SetTable(table);
    if (table)
        d->CursorConnection = QObject::connect(table, &platform::LocalDataSet::CurrentMoved,
                                               d.get(), [this] { d->FollowCursor(); });
    d->FollowCursor();
}

void ASDMGridView::SetGridEnabled(bool enabled)
{
    if (d->View)
        d->View->setEnabled(enabled);
}

void ASDMGridView::HideFixedLines()
{
    if (d->View)
        d->View->setCornerButtonEnabled(false);
}

int ASDMGridView::ColumnCount() const
{
    return d->Proxy.columnCount();
}

std::string ASDMGridView::ColumnFieldName(int column) const
{
    return d->Model.FieldOfColumn(column).toStdString();
}

bool ASDMGridView::HasFocus() const
{
    return d->View && d->View->hasFocus();
}

int ASDMGridView::VisibleRowCount() const
{
    if (!d->View)
        return 0;
    const int rowHeight = std::max(d->View->verticalHeader()->defaultSectionSize(), 1);
    return std::max(d->View->viewport()->height() / rowHeight, 1);
}

ASDMInputState ASDMGridView::InputState() const
{
    ASDMInputState state = d->State;
    state.LeftButton = state.LeftButton || d->DragButtonHeld;
    if (d->OuterModifiers) {
        state.Shift = d->OuterModifiers->testFlag(Qt::ShiftModifier);
        state.Ctrl = d->OuterModifiers->testFlag(Qt::ControlModifier);
    }
    return state;
}

void ASDMGridView::SetDragButtonHeld(bool held)
{
    d->DragButtonHeld = held;
}

void ASDMGridView::SetOuterModifiers(std::optional<Qt::KeyboardModifiers> modifiers)
{
    d->OuterModifiers = modifiers;
}

int ASDMGridView::LeftColumn() const
{
    return d->View ? d->View->horizontalScrollBar()->value() : 0;
}

void ASDMGridView::SetLeftColumn(int column)
{
    if (d->View)
        d->View->horizontalScrollBar()->setValue(column);
}

void ASDMGridView::RepaintAll()
{
    if (d->View)
        d->View->viewport()->update();
}

void ASDMGridView::RepaintCurrentRow()
{
    if (!d->View)
        return;
    const int row = d->View->currentIndex().row();
    if (row < 0)
        return;
    d->View->viewport()->update(QRect(0, d->View->rowViewportPosition(row),
                                      d->View->viewport()->width(), d->View->rowHeight(row)));
}

void ASDMGridView::SetTitleColors(int sortColumn, std::uint32_t colour)
{
    // Every reopening of the table sets the same colours again; the titles
    // are repainted only when they change.
    if (d->Proxy.SetSortColumn(sortColumn, colour) && d->View)
        d->View->horizontalHeader()->viewport()->repaint();
}
