// The find window's actions, keys, mouse and menus.

#include "tessaly/work/multi_find_form.h"

#include "platform/widgets/message_box.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/model/find_module.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/record_editor.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

namespace {

// The code with which a book's records are deleted on the server.
constexpr int DeleteCode = 101;
// The reply kind of the served-area searches of a selection.
constexpr int AreaSearchKind = 17;
// The items editor's picture.
constexpr int ItemsPicture = 12;
// The grid's title row and its first data row, in pixels from its top.
constexpr int TitleLimit = 15;
// Example: with a title row of 15 pixels, a right click at y 12 in the grid opens the columns
// menu, at y 18 the selection menu, and a double click counts only below y 20.
constexpr int FirstRowTop = 20;

// Both the main Return key and the keypad Enter key count as Enter.
bool IsEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// Every apply path (the Apply button, Enter in the grid, a double click) comes through here, so a
// disabled Apply button also blocks the keyboard and mouse.
void TKT_MultiFindForm::ApplyAndClose()
{
    if (!BtOk->isEnabled())
        return;
    // CloseQuery reads ModalResult to decide whether to write the selection back to the caller's
    // records.
    ModalResult = ApplyResult;
    close();
}

void TKT_MultiFindForm::DeleteSelection()
{
    // Without a bridge, with Delete disabled, or with nothing selected, no question is asked.
    if (!Bridge || !btDelete->isEnabled() || Bridge->Selection.IsEmpty())
        return;
    const QString text = QStringLiteral("Do you want to delete selected\n'") + TableCaption +
                         QStringLiteral("' from server ?");
    // Only a Yes answer deletes; No or closing the box leaves the server records untouched.
    if (NUQ_MessageBox(this, text, QStringLiteral("Deleting"),
                       platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
        Bridge->Selection.DoDelete(DeleteCode);
}

void TKT_MultiFindForm::ShowItems()
{
    if (Bridge && btItems->isVisible() && btItems->isEnabled())
        NUQ_ShowItemsEditor(this, &Bridge->Selection, ItemsPicture);
}

void TKT_MultiFindForm::ShowMapLabel()
{
    // The main window labels the last selected record on the geographic map.
    if (Bridge && btMapLabel->isEnabled() && !Bridge->Selection.IsEmpty())
        NUQ_ShowBookOnGeoMap(&Bridge->Selection);
}

void TKT_MultiFindForm::CheckArea()
{
    if (Bridge && btArea->isEnabled() && !Bridge->Selection.IsEmpty())
        NUQ_RequestAreaSearch(&Bridge->Selection, AreaSearchKind);
}

void TKT_MultiFindForm::ClearEditHistory()
{
    if (!Bridge || Bridge->Selection.IsEmpty())
        return;
    // The flag is cleared on the selection, and the table is then refreshed so every grid showing
    // it redraws.
    NUQ_SetGridFlag(&Bridge->Selection, 0);
    if (DataModule)
        DataModule->RefreshTable(TableName);
}

void TKT_MultiFindForm::FindOther(const std::string &table)
{
    // A null selection is passed on when the window has no bridge.
    TABook *selection = Bridge ? &Bridge->Selection : nullptr;
    QString text;
    // Only an order window passes on its record's key: its customer number for a customer search,
    // or its staff id for a personnel search when that id is not 0.
    if (TableName == "disp_order" && Editor) {
        if (table == "disp_cust")
            text = Editor->GetFieldText(QStringLiteral("cust_no"));
        else if (table == "disp_staff" && Editor->GetFieldValue(QStringLiteral("staff_id")) != 0)
            text = Editor->GetFieldText(QStringLiteral("staff_id"));
    }
    // A search opened for orders always starts with empty text.
    NUQ_ShowMultiFind(this, selection, table, table == "disp_order" ? QString() : text);
}

void TKT_MultiFindForm::ShowSelectionMenu(const QPoint &at)
{
    // The menu is rebuilt on each opening, so every entry copies the current enabled and visible
    // state of its toolbar button.
    pmSelection->clear();
    auto entry = [this](const char *name, const char *text, bool enabled, bool visible = true) {
        QAction *a = pmSelection->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        a->setVisible(visible);
        return a;
    };
    // The two selection entries are enabled only when at least one grid row is selected.
    const bool selected = SelectedCount() > 0;
    connect(entry("mmNextpage", "Next page", btNext->isEnabled()), &QAction::triggered, btNext,
            &QPushButton::click);
    connect(entry("mmBackpage", "Back page", btBack->isEnabled()), &QAction::triggered, btBack,
            &QPushButton::click);
    entry("mmNew", "New", btNew->isEnabled(), btNew->isVisible());
    connect(entry("mmItems", "Items", btItems->isEnabled(), btItems->isVisible()),
            &QAction::triggered, this, &TKT_MultiFindForm::ShowItems);
    QAction *search = entry("mmSearch", "Search", btSearch->isEnabled(), btSearch->isVisible());
    // Search opens the same submenu as the toolbar's Search button.
    search->setMenu(SearchMenu);
    connect(entry("mmCleckarea", "Check area", btArea->isEnabled(), btArea->isVisible()),
            &QAction::triggered, this, &TKT_MultiFindForm::CheckArea);
    connect(entry("mmDelete", "Delete", btDelete->isEnabled()), &QAction::triggered, this,
            &TKT_MultiFindForm::DeleteSelection);
    connect(entry("mmMaplabel", "Map label", btMapLabel->isEnabled(), btMapLabel->isVisible()),
            &QAction::triggered, this, &TKT_MultiFindForm::ShowMapLabel);
    connect(entry("mmClearedithistory", "Clear edit history", selected), &QAction::triggered, this,
            &TKT_MultiFindForm::ClearEditHistory);
    // This copies whichever control has focus, which is the grid when the menu was opened from it.
    connect(entry("mmCopyselection", "Copy selection as text", selected), &QAction::triggered, this,
            [] { NUQ_CopyActiveControl(); });
    pmSelection->popup(at);
}

void TKT_MultiFindForm::BuildColumnsMenu(const QPoint &at)
{
    const QList<QAction *> old = pmGridFields->actions();
    // The first action is kept from call to call; it is the placeholder made in BuildMenus and is
    // reused for the first column, so the menu is never empty.
    for (qsizetype i = 1; i < old.size(); ++i) {
        pmGridFields->removeAction(old[i]);
        delete old[i];
    }
    QHeaderView *header = FindGrid->horizontalHeader();
    int position = 0;
    // In the order the columns are shown, which the user may have changed.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        const QString title = FindGrid->model()
                                  ? FindGrid->model()->headerData(column, Qt::Horizontal).toString()
                                  : QString();
        if (title == QStringLiteral("!"))
            continue;
        // Example: shown columns "Name" and "City" put "Name" on the kept action with data 1001
        // and "City" on a new action with data 1002.
        QAction *item =
            position == 0 ? pmGridFields->actions().value(0) : pmGridFields->addAction(QString());
        item->setText(title);
        item->setCheckable(true);
        item->setChecked(!FindGrid->isColumnHidden(column));
        // Data above 1000 marks a column entry, which ColumnMenuClick checks before acting.
        item->setData(1001 + position);
        ++position;
    }
    pmGridFields->popup(at);
}

void TKT_MultiFindForm::ColumnMenuClick(QAction *action)
{
    // The placeholder, while it has never received column data, reads as 0 and is ignored.
    if (!action || action->data().toInt() <= 1000 || !FindGrid->model())
        return;
    // The first of that title as the columns are shown.
    const QHeaderView *header = FindGrid->horizontalHeader();
    // The column is found again by its title, in shown order, so the menu stays right even if the
    // columns were moved after it opened.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (FindGrid->model()->headerData(column, Qt::Horizontal).toString() == action->text()) {
            FindGrid->setColumnHidden(column, !FindGrid->isColumnHidden(column));
            break;
        }
    }
}

void TKT_MultiFindForm::PageEntered()
{
    TKT_FindItem *item = GetFindItem();
    if (!item)
        return;
    // The page is typed counting from 1 and passed on counting from 0. " 3 " goes to page 2, while
    // text that is not a number reloads the current page.
    bool ok = false;
    const int typed = edPage->text().trimmed().toInt(&ok);
    GoToPage(ok ? typed - 1 : item->Page);
}

bool TKT_MultiFindForm::eventFilter(QObject *watched, QEvent *event)
{
    // Events of the controls made before the grid wait for the whole window.
    if (!FindGrid || !TBProcs || !pmSelection)
        return TNUQDialogForm::eventFilter(watched, event);
    // The base form handles the resize first, so the panel is laid out at its new size.
    if (watched == pnInfo && event->type() == QEvent::Resize) {
        const bool handled = TNUQDialogForm::eventFilter(watched, event);
        LayoutInfoPanel();
        return handled;
    }
    const QEvent::Type type = event->type();
    // Enter in the text or field box clicks Find, which starts a search or stops one that is
    // running.
    if ((watched == cbFindText || watched == cbFindField) && type == QEvent::KeyPress &&
        IsEnter(static_cast<QKeyEvent *>(event))) {
        btSave->click();
        return true;
    }
    if (watched == edPageSize && type == QEvent::KeyPress &&
        IsEnter(static_cast<QKeyEvent *>(event))) {
        PageSizeDone();
        return true;
    }
    if (watched == edPage) {
        TKT_FindItem *item = GetFindItem();
        // On focus the box shows the current page number for editing, but only when the result has
        // records.
        if (type == QEvent::FocusIn && item && item->GetCount() > 0) {
            edPage->setText(QString::number(item->Page + 1));
        } else if (type == QEvent::FocusOut && !Running()) {
            if (edPage->text() != PageText)
                PageEntered();
            edPage->setText(PageText);
        } else if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Escape drops the typed page and shows the current one again.
            if (key->key() == Qt::Key_Escape && item) {
                edPage->setText(QString::number(item->Page + 1));
                return true;
            }
            // If the grid cannot take focus, the box shows the page reached, or 0 when there is no
            // find item.
            if (IsEnter(key)) {
                PageEntered();
                if (FindGrid->isEnabled() && FindGrid->isVisible())
                    FindGrid->setFocus();
                else
                    edPage->setText(QString::number(item ? item->Page + 1 : 0));
                return true;
            }
        }
    }
    // In the grid, Enter applies; Menu or Space opens the selection menu at the first row; Delete
    // deletes. Each key is consumed even when its action is disabled.
    if (watched == FindGrid && type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (IsEnter(key)) {
            if (BtOk->isEnabled())
                BtOk->click();
            return true;
        }
        if (key->key() == Qt::Key_Menu || key->key() == Qt::Key_Space) {
            ShowSelectionMenu(FindGrid->mapToGlobal(QPoint(1, FirstRowTop)));
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            if (btDelete->isEnabled())
                DeleteSelection();
            return true;
        }
    }
    // Clicks on the rows and on the titles come through two different viewports, so both are
    // watched.
    if ((watched == FindGrid->viewport() || watched == FindGrid->horizontalHeader()->viewport()) &&
        (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Both positions are measured from the grid's own top, so a click on a title compares like
        // a click on a row.
        const QPoint inGrid = FindGrid->mapFromGlobal(mouse->globalPosition().toPoint());
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton) {
            if (inGrid.y() > TitleLimit)
                ShowSelectionMenu(mouse->globalPosition().toPoint());
            else
                BuildColumnsMenu(mouse->globalPosition().toPoint());
            return true;
        }
        // A double click on the titles, or on the top edge of the first row, does nothing; lower
        // down it applies, or else opens the items editor.
        if (type == QEvent::MouseButtonDblClick && inGrid.y() > FirstRowTop) {
            if (BtOk->isEnabled())
                ApplyAndClose();
            else if (btItems->isVisible() && btItems->isEnabled())
                ShowItems();
            return true;
        }
    }
    return TNUQDialogForm::eventFilter(watched, event);
}
