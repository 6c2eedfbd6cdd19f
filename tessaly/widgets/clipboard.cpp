/*
 * Builds clipboard text for Edit > Copy. A plain-text helper sets the clipboard, and the record
 * copier walks a grid's model down through its proxy models to the cache-table model. It reads
 * that table's current row and writes one title/value line per column in header display order. Any
 * std::exception raised while reading is swallowed.
 */
#include "tessaly/widgets/clipboard.h"

#include "platform/local_table.h"
#include "platform/local_table_model.h"

#include <QAbstractProxyModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>

#include <exception>

namespace {

// The cache-table model behind a view, through any proxies; null for none.
const platform::LocalTableModel *TableModelOf(const QAbstractItemModel *model)
{
    while (model) {
        if (const auto *table = qobject_cast<const platform::LocalTableModel *>(model))
            return table;
        // A model that is neither the table model nor a proxy ends the search with null.
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
        model = proxy ? proxy->sourceModel() : nullptr;
    }
    return nullptr;
}

} // namespace

void NUQ_CopyTextToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void NUQ_CopyGridRecord(QTableView *grid)
{
    if (!grid || !grid->model())
        return;
    try {
        const platform::LocalTableModel *source = TableModelOf(grid->model());
        platform::LocalTable *table = source ? source->Table() : nullptr;
        if (!table || !table->Active() || table->FieldCount() == 0)
            return;
        // The first field is the record id of a cache table.
        if (table->Value(0).toLongLong() == 0)
            return;
        // The row comes from the table rather than the view's current index, so the copied record
        // is the table's current one whatever cell has focus.
        const int row = table->CurrentRow();
        const QAbstractItemModel &model = *grid->model();
        const QHeaderView &header = *grid->horizontalHeader();
        QString text;
        // Visual position 0 is skipped, and logicalIndex maps each later position to its model
        // column, so moved columns copy in on-screen order. With columns shown as 0,3,1,2, lines
        // come out for columns 3, 1, 2.
        for (int visual = 1; visual < header.count(); ++visual) {
            const int column = header.logicalIndex(visual);
            text += model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            text += QStringLiteral("  : ");
            text += model.index(row, column).data(Qt::DisplayRole).toString();
            text += QStringLiteral("\r\n");
        }
        text += QString(37, QLatin1Char('-'));
        NUQ_CopyTextToClipboard(text);
    } catch (const std::exception &) {
        // Copying reports nothing.
    }
}
