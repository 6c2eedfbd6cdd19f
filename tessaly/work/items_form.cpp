#include "tessaly/work/items_form.h"

#include "platform/local_query.h"
#include "platform/widgets/message_box.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/model/items_normalize.h"
#include "tessaly/widgets/access_check.h"
#include "tessaly/widgets/caption_row_header.h"
#include "tessaly/widgets/editor_field.h"
#include "tessaly/widgets/form_helpers.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/number_display.h"
#include "tessaly/widgets/number_entry.h"
#include "tessaly/widgets/property_grid.h"
#include "tessaly/widgets/tool_window.h"
#include "tessaly/work/items_grid_model.h"

#include "platform/ini_file.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

using namespace platform;

namespace {

const QString Caption = QStringLiteral("Items editor");

// Whether the order is still in the cache (another client may have deleted
// it while its package was being edited). Looked up in a copy of the book, so
// that the book itself stays as it is.
bool OrderStored(const TABook &book, std::intptr_t recordId)
{
    TABook stored;
    stored.Assign(&book);
    stored.OnPost = nullptr;
    stored.OnDelete = nullptr;
    NUQ_RefreshBookItems(&stored);
    for (int i = 0; i < stored.Count(); ++i)
        if (stored.Item(i)->GetValue(0) == recordId)
            return true;
    return false;
}
const QString SettingsFile = QStringLiteral("nuq_itemfrm6.dat");
const QString SettingsSection = QStringLiteral("ITEMS_FORM");
constexpr int InitialWidths[ItemColumnCount] = {80, 94, 92, 87, 110, 76, 103, 64, 64};
constexpr int PostSave = 101;

// Slots of an order's book item.
constexpr int OrderIdValue = 1;
constexpr int StrNoText = 0;
constexpr int StatusTextSlot = 1;
constexpr int TypeText = 2;

QString Decoded(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

TKT_ItemsForm::TKT_ItemsForm(QWidget *owner) : TNUQDialogForm(owner)
{
    FoundItemBook.SetTableName("disp_orditem");
    FoundItemBook.OnPost = [this](TABook &book, int code) { return ApplyFoundItem(book, code); };
    FoundItemBook.Add(new TABookItem);
    Package.OwnsItems = true;
    BuildWindow();
    CentreOnScreen();
    LoadPackage();
}

TKT_ItemsForm::~TKT_ItemsForm()
{
    FoundItemBook.OnPost = nullptr;
}

void TKT_ItemsForm::SetOrder(const TABook *book)
{
    OrderBook.Assign(nullptr);
    OrderBook.TableName.clear();
    if (book)
        OrderBook.Assign(book);
    LoadPackage();
}

void TKT_ItemsForm::LoadPackage()
{
    Package.Clear();
    PackageUnreadable = false;
    SetMessage(QStringLiteral("Order is not selected"));
    if (const TABookItem *order = OrderBook.Last()) {
        SetMessage(QStringLiteral("Items package for :\nOrder ID  \t: ") +
                   Decoded(order->GetText(StrNoText)) + QStringLiteral("\r\nOrder Type\t: ") +
                   Decoded(order->GetText(TypeText)) + QStringLiteral("\r\nOrder Status\t: ") +
                   Decoded(order->GetText(StatusTextSlot)));
        // The order's id goes to the cache as a bound value.
        std::unique_ptr<platform::LocalQuery> query = NUQ_NewLocalQuery();
        if (NUQ_OpenQuery(query.get(), "select order_id,ord_items from disp_order where order_id=?",
                          {QVariant::fromValue<qint64>(order->GetValue(OrderIdValue))}) &&
            !query->Eof()) {
            const QByteArray blob = query->Value("ord_items").toByteArray();
            // An unreadable blob leaves no items; an empty one is no package.
            PackageUnreadable = !blob.isEmpty() && !Package.LoadFromStream(&blob);
        }
        NUQ_FreeDataSet(std::move(query));
    }
    if (PackageUnreadable) {
        // Shown, and kept out of reach of a save: an empty package saved
        // over it would lose what the order holds.
        SetMessage(stMess->text() +
                   QStringLiteral("\r\nThe items package of this order could not be read; it is "
                                  "left as it is."));
        StatusText->setText(QStringLiteral("Items package could not be read"));
    }
    for (QAction *command : {btAdd, mmAdd, mmFinditem})
        command->setEnabled(!PackageUnreadable);
    btSearch->setEnabled(!PackageUnreadable);
    FillGrid(false);
}

TNUQ_Item *TKT_ItemsForm::ItemOfRow(int row) const
{
    return row >= 0 && row < Package.Count() ? Package.Item(row) : nullptr;
}

int TKT_ItemsForm::CurrentRow() const
{
    const QModelIndex current = grItems->currentIndex();
    return current.isValid() ? current.row() : 0;
}

void TKT_ItemsForm::SetCurrentRow(int row)
{
    const QModelIndex index = Model->index(row, std::max(grItems->currentIndex().column(), 0));
    {
        const QSignalBlocker blocker(grItems->selectionModel());
        grItems->setCurrentIndex(index);
        grItems->selectRow(row);
    }
    // With the selection's signals held the view does not follow the new
    // current row by itself: a row added below the grid's bottom edge, or
    // the one left current by a delete, is brought on screen here, once the
    // scroll range counts the rows of a reloaded package.
    grItems->doItemsLayout();
    grItems->scrollTo(index);
}

void TKT_ItemsForm::FillGrid(bool currentRowOnly)
{
    if (Package.Count() == 0) {
        Model->Reload();
        ShowItemInEditor(nullptr);
        btDelete->setEnabled(false);
        return;
    }
    const int current = std::min(CurrentRow(), Package.Count() - 1);
    if (currentRowOnly && Model->rowCount() == Package.Count()) {
        NormalizeItem(Package.Item(current));
        Model->RowChanged(current);
    } else {
        for (int i = 0; i < Package.Count(); ++i)
            NormalizeItem(Package.Item(i));
        Model->Reload();
        SetCurrentRow(current);
    }
    btDelete->setEnabled(true);
    ShowItemInEditor(ItemOfRow(current));
}

bool TKT_ItemsForm::NormalizeItem(TNUQ_Item *item)
{
    // The package is stored and sent with "."; only the grid and the editor
    // show the user's separator.
    return ::NormalizeItem(item, ".");
}

void TKT_ItemsForm::ShowItemInEditor(TNUQ_Item *item)
{
    Editor->BeginUpdate();
    for (int c = 0; c < ItemColumnCount; ++c) {
        TNUQEditorField *field =
            Editor->Fields.FindByName(QString::fromLatin1(ItemColumns[c].Field));
        if (!field)
            continue;
        if (!item) {
            field->SetValue(QString());
            continue;
        }
        const TNUQ_ItemField *value = item->FindField(ItemColumns[c].Field);
        const QString text = value ? Decoded(value->value) : QString();
        field->SetValue(IsItemNumberField(ItemColumns[c].Field) ? ShownNumber(text) : text);
        const bool chosen = HasItemNumber(*item);
        const std::string name = ItemColumns[c].Field;
        if (c == 0)
            field->SetEditable(!chosen);
        else
            field->SetEditable(chosen && name != "item_cost" && name != "items_ext");
    }
    Editor->EndUpdate();
    Editor->SetActive(item != nullptr);
    CountPanel->setText(QStringLiteral("Items count : ") + QString::number(Package.Count()));
}

void TKT_ItemsForm::EditorFieldChanged(TNUQCustomDBEditor *, TNUQEditorField *field, bool &accepted)
{
    accepted = false;
    if (!field || field->EditText == field->Value)
        return;
    TNUQ_Item *item = ItemOfRow(CurrentRow());
    if (!item)
        return;
    TNUQ_ItemField *itemField = item->FindField(field->Name.toStdString());
    if (!itemField)
        return;
    if (field->Name == QLatin1String(ItemNoField)) {
        // The number is not typed in: Fast find picks the item and applies it.
        NUQ_ShowAutoFind(this, &FoundItemBook, field->EditText, "disp_item");
        return;
    }
    const bool number = IsItemNumberField(itemField->name);
    if (number && RefuseNonNumber(field->EditText, QStringLiteral("Items editor")))
        return;
    itemField->value = (number ? StoredNumber(field->EditText) : field->EditText).toStdString();
    FillGrid(true);
    field->EditText = number ? ShownNumber(Decoded(itemField->value)) : Decoded(itemField->value);
    SetModified();
    accepted = true;
}

int TKT_ItemsForm::ApplyFoundItem(TABook &book, int)
{
    const TABookItem *found = book.Last();
    TNUQ_Item *item = ItemOfRow(CurrentRow());
    if (!found || !item)
        return 0;
    const TAUpdateItems &updates = found->GetUpdates();
    for (int i = 0; i < updates.Count(); ++i) {
        const TAUpdateItem *update = updates[i];
        if (TNUQ_ItemField *field = item->FindField(update->FieldName)) {
            const TAUpdateItem::Buffer text = update->GetBuffer();
            // A text update carries its terminating zero.
            field->value =
                text.Data && text.Length > 0
                    ? std::string(text.Data,
                                  ::strnlen(text.Data, static_cast<std::size_t>(text.Length)))
                    : std::string();
        }
    }
    FillGrid(true);
    SetModified();
    return 0;
}

void TKT_ItemsForm::SetModified()
{
    StatusText->setText(QStringLiteral("Modified"));
    btSave->setEnabled(true);
}

int TKT_ItemsForm::SavePackage()
{
    TABookItem *order = OrderBook.Last();
    if (!order)
        return SaveClosed;
    if (PackageUnreadable)
        return SaveClosed; // nothing is written over a package that could not be read
    if (!OrderStored(OrderBook, order->GetValue(0))) {
        NUQ_MessageBox(this,
                       QStringLiteral("The order was deleted meanwhile by another user.\nItems "
                                      "package is not saved."),
                       Caption, MB_OK | MB_ICONWARNING);
        return SaveStayOpen;
    }
    bool complete = false;
    try {
        const ItemsSaveCheck check = PrepareItemsForSave(Package);
        FillGrid(false);
        if (check.AllShipped()) {
            const int answer = NUQ_MessageBox(
                this,
                QStringLiteral("All ordered items are shipped.\nDo you want to set order as "
                               "'Completed' ?"),
                QStringLiteral("Order is completed"), MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return SaveStayOpen;
            complete = answer == IDYES;
        } else if (check.BelowCost > 0) {
            const int answer = NUQ_MessageBox(
                this,
                QStringLiteral("Some discounted prices for not shipped items (") +
                    QString::number(check.BelowCost) +
                    QStringLiteral(")\nare less than item cost.\n\nDo you want to continue?"),
                QStringLiteral("WARNING"), MB_YESNO | MB_ICONWARNING);
            if (answer == IDNO)
                return SaveStayOpen;
        }
    } catch (...) {
        return SaveFailedAsking;
    }

    try {
        QByteArray bytes;
        if (!WriteItemsPackage(&Package, &bytes)) {
            NUQ_ShowApplicationError();
            return SaveStayOpen;
        }
        // Only the order whose package was edited gets it, whatever else the
        // caller had selected.
        OrderBook.ClearUpdates();
        order->GetUpdates().Add(new TAUpdateItem(
            "ord_items", static_cast<std::int32_t>(bytes.size()), bytes.constData()));
        if (complete)
            order->AddUpdate("status", OrderStatusCompleted);
        const int key = OrderBook.DoPost(PostSave);
        OrderBook.ClearUpdates();
        if (key == 0) {
            // Nothing went to the server: the window stays with the edits.
            // A user without the right to change these fields has just been
            // told so by the save; the server is not to blame then.
            if (NUQ_CheckFieldsAccess(OrderBook.TableName,
                                      complete ? "ord_items,status" : "ord_items",
                                      NUQ_ACCESS_CHANGE, false))
                NUQ_MessageBox(this,
                               QStringLiteral("Items package is not saved:\nthe order could not "
                                              "be sent to the server."),
                               Caption, MB_OK | MB_ICONWARNING);
            return SaveStayOpen;
        }
    } catch (...) {
        OrderBook.ClearUpdates();
        NUQ_ShowApplicationError();
        return SaveStayOpen;
    }
    return SaveClosed;
}

void TKT_ItemsForm::BuildWindow()
{
    setObjectName(QStringLiteral("TKT_ItemsForm"));
    setWindowTitle(QStringLiteral("Qel Scheduler - Items package "));
    setMinimumSize(450, 300);
    resize(640, 480);
    btSave->setText(QStringLiteral("Ok"));
    btSave->setEnabled(false);
    btClose->setText(QStringLiteral("Cancel"));
    connect(btSave, &QPushButton::clicked, this, &TKT_ItemsForm::btSaveClick);
    StatusText->setFixedWidth(150);
    StatusText->setMinimumWidth(150);
    CountPanel = new QLabel(StatusBar);
    CountPanel->setObjectName(QStringLiteral("CountPanel"));
    CountPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusBar->addWidget(CountPanel, 1);

    grItems = new QTableView(pnClient);
    grItems->setObjectName(QStringLiteral("grItems"));
    Model = new TKT_ItemsGridModel(grItems);
    Model->SetPackage(&Package);
    grItems->setHorizontalHeader(new TCaptionRowHeader(grItems));
    grItems->setModel(Model);
    grItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    grItems->setSelectionMode(QAbstractItemView::SingleSelection);
    grItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control, not to the next cell.
    grItems->setTabKeyNavigation(false);
    // One line a row: a text wider than its cell is cut at the cell's edge.
    grItems->setWordWrap(false);
    grItems->verticalHeader()->hide();
    grItems->setContextMenuPolicy(Qt::CustomContextMenu);
    grItems->installEventFilter(this);
    grItems->viewport()->installEventFilter(this);
    // The selection keeps the highlight only while the grid has the focus.
    QPalette palette = grItems->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Button));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::ButtonText));
    grItems->setPalette(palette);
    QFont bold = grItems->horizontalHeader()->font();
    bold.setBold(true);
    grItems->horizontalHeader()->setFont(bold);
    for (int c = 0; c < ItemColumnCount; ++c)
        grItems->setColumnWidth(c, InitialWidths[c]);
    auto *layout = new QVBoxLayout(pnClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grItems);
    connect(grItems->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { ShowItemInEditor(ItemOfRow(current.row())); });
    connect(grItems, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupGridMenu(grItems->viewport()->mapToGlobal(pos)); });

    TBProcs = new QToolBar(QStringLiteral("Selection actions"), this);
    TBProcs->setObjectName(QStringLiteral("TBProcs"));
    TBProcs->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btAdd = TBProcs->addAction(QStringLiteral("Add"));
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btAdd->setToolTip(QStringLiteral("Add empty item"));
    btSearch = new QToolButton(TBProcs);
    btSearch->setObjectName(QStringLiteral("btSearch"));
    btSearch->setText(QStringLiteral("Search"));
    btSearch->setToolTip(QStringLiteral("Search tools"));
    btSearch->setPopupMode(QToolButton::InstantPopup);
    auto *searchMenu = new QMenu(btSearch);
    mmFinditem = searchMenu->addAction(QStringLiteral("Find item"));
    mmFinditem->setObjectName(QStringLiteral("mmFinditem"));
    btSearch->setMenu(searchMenu);
    TBProcs->addWidget(btSearch);
    btDelete = TBProcs->addAction(QStringLiteral("Delete"));
    btDelete->setObjectName(QStringLiteral("btDelete"));
    btDelete->setToolTip(QStringLiteral("Delete selected items"));
    addToolBar(Qt::BottomToolBarArea, TBProcs);
    connect(btAdd, &QAction::triggered, this, &TKT_ItemsForm::btAddClick);
    connect(btDelete, &QAction::triggered, this, &TKT_ItemsForm::btDeleteClick);
    connect(mmFinditem, &QAction::triggered, this, &TKT_ItemsForm::mmFinditemClick);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    mmAdd = pmGrid->addAction(QStringLiteral("Add empty item"));
    mmFind = pmGrid->addAction(QStringLiteral("Find line item"));
    mmDelete = pmGrid->addAction(QStringLiteral("Delete from package"));
    connect(mmAdd, &QAction::triggered, this, &TKT_ItemsForm::btAddClick);
    connect(mmFind, &QAction::triggered, this, &TKT_ItemsForm::mmFinditemClick);
    connect(mmDelete, &QAction::triggered, this, &TKT_ItemsForm::btDeleteClick);

    // The resizable tool window: the program's dock separators have no width.
    TBEditor = new TTAToolWindow(QStringLiteral(" Item properties editor"), this);
    TBEditor->setObjectName(QStringLiteral("TBEditor"));
    TBEditor->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    TBEditor->setFeatures(QDockWidget::DockWidgetMovable);
    // The editor stands in a plain holder: the tool window keeps room for its
    // strip in its content's margins, which a framed grid sets back to its
    // frame's, and the two would lay the window out again without end.
    auto *holder = new QWidget(TBEditor);
    holder->setObjectName(QStringLiteral("TBEditorContent"));
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    Editor = new TNUQDBEditor(holder);
    Editor->setObjectName(QStringLiteral("Editor"));
    holderLayout->addWidget(Editor);
    for (const ItemColumn &column : ItemColumns)
        Editor->Fields.Add(QString::fromLatin1(column.Field), QString::fromLatin1(column.Caption));
    Editor->SetCaptionWidth(100);
    Editor->OnAcceptValue = [this](TNUQCustomDBEditor *grid, TNUQEditorField *field,
                                   bool &accepted) { EditorFieldChanged(grid, field, accepted); };
    TBEditor->setWidget(holder);
    addDockWidget(Qt::RightDockWidgetArea, TBEditor);
}

void TKT_ItemsForm::PopupGridMenu(const QPoint &globalPos)
{
    mmAdd->setEnabled(btAdd->isEnabled());
    mmDelete->setEnabled(btDelete->isEnabled());
    pmGrid->popup(globalPos);
}

void TKT_ItemsForm::btSaveClick()
{
    ClosingThroughOk = true;
    close();
    ClosingThroughOk = false;
}

void TKT_ItemsForm::btCloseClick()
{
    close();
}

void TKT_ItemsForm::KeepTypedValue()
{
    // The toolbar's commands and the window's frame take no focus, so the
    // editor is not left when they are clicked: what was typed would go
    // with the next refill. A typed item number is a search, not a value:
    // it is dropped, so that no Fast find opens under a question that the
    // caller may ask next (the two would wait on each other).
    const TNUQEditorField *field = Editor->GetEditingField();
    if (!field)
        return;
    if (field->Name == QLatin1String(ItemNoField))
        Editor->CloseEditor();
    else
        Editor->CommitOpenEditor();
}

void TKT_ItemsForm::btAddClick()
{
    KeepTypedValue();
    auto *item = new TNUQ_Item;
    item->AddField(ItemNoField, EmptyItemNo);
    item->AddField("item_name", "New item");
    Package.Add(item);
    Model->Reload();
    SetCurrentRow(Package.Count() - 1);
    FillGrid(true);
}

void TKT_ItemsForm::btDeleteClick()
{
    const int row = CurrentRow();
    if (!ItemOfRow(row))
        return;
    Package.Delete(row);
    SetModified();
    FillGrid(false);
}

void TKT_ItemsForm::mmFinditemClick()
{
    TNUQ_Item *item = ItemOfRow(CurrentRow());
    if (!item)
        NUQ_ShowMultiFind(this, nullptr, "disp_item", QString());
    else if (!HasItemNumber(*item))
        NUQ_ShowMultiFind(this, &FoundItemBook, "disp_item", QString());
    else
        NUQ_ShowMultiFind(this, nullptr, "disp_item", Decoded(item->FindField(ItemNoField)->value));
}

bool TKT_ItemsForm::CloseQuery()
{
    SkipSettings = false;
    if (ClosingThroughOk) {
        const int result = SavePackage();
        if (result == SaveStayOpen)
            return false;
        if (result == SaveFailedAsking)
            SkipSettings = true;
        return true;
    }
    KeepTypedValue();
    if (btSave->isEnabled() &&
        NUQ_MessageBox(
            this, QStringLiteral("Items package is modified.\nDo you want to exit without saving?"),
            QStringLiteral("WARNING"), MB_YESNO | MB_ICONWARNING) == IDNO)
        return false;
    return true;
}

void TKT_ItemsForm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous() && !SettingsLoaded) {
        SettingsLoaded = true;
        LoadSettings(NUQ_ProgramDir() + SettingsFile, SettingsSection);
        const int rowHeight = std::max(grItems->fontMetrics().height() + 4, 18);
        grItems->verticalHeader()->setDefaultSectionSize(rowHeight);
        FitMessage();
    }
    TNUQDialogForm::showEvent(event);
}

void TKT_ItemsForm::closeEvent(QCloseEvent *event)
{
    TNUQDialogForm::closeEvent(event);
    if (event->isAccepted() && !SkipSettings)
        SaveSettings(NUQ_ProgramDir() + SettingsFile, SettingsSection);
}

void TKT_ItemsForm::resizeEvent(QResizeEvent *event)
{
    TNUQDialogForm::resizeEvent(event);
    FitLastColumn();
}

void TKT_ItemsForm::FitMessage()
{
    // The window's size was made for a narrower font: it widens until each
    // line of the order's message (a caption, a tab, a value) stays on one
    // line, as far as the screen allows.
    layout()->activate();
    stMess->setWordWrap(false);
    const int natural = stMess->sizeHint().width();
    stMess->setWordWrap(true);
    const QScreen *screen = this->screen();
    const int limit = screen ? screen->availableGeometry().width() : width();
    const int extra = std::min(natural - stMess->width(), limit - width());
    if (extra > 0)
        resize(width() + extra, height());
}

void TKT_ItemsForm::FitLastColumn()
{
    // The last column takes the room the others leave, but at least 100 px.
    NUQ_FitLastColumn(grItems, 100);
}

bool TKT_ItemsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grItems->viewport() && event->type() == QEvent::Resize)
        FitLastColumn();
    if (watched == grItems && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Menu || key->key() == Qt::Key_Space) {
            PopupGridMenu(grItems->mapToGlobal(QPoint(1, grItems->rowHeight(0) + 1)));
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            if (btDelete->isEnabled())
                btDeleteClick();
            return true;
        }
    }
    return TNUQDialogForm::eventFilter(watched, event);
}

bool TKT_ItemsForm::SaveSettings(const QString &fileName, const QString &section)
{
    bool ok = Editor->SaveSettings(fileName, section + QStringLiteral("_ED"));
    ok = TNUQDialogForm::SaveSettings(fileName, section) && ok;
    try {
        platform::IniFile ini(fileName);
        for (int c = 0; c < ItemColumnCount; ++c)
            ini.WriteInteger(section + QStringLiteral("_OPTS"),
                             QStringLiteral("GR_FIELD_") + QString::number(c),
                             grItems->columnWidth(c));
        ini.UpdateFile();
    } catch (...) {
        return false;
    }
    return ok;
}

bool TKT_ItemsForm::LoadSettings(const QString &fileName, const QString &section)
{
    bool ok = Editor->LoadSettings(fileName, section + QStringLiteral("_ED"));
    ok = TNUQDialogForm::LoadSettings(fileName, section) && ok;
    try {
        const platform::IniFile ini(fileName);
        for (int c = 0; c < ItemColumnCount; ++c)
            grItems->setColumnWidth(
                c, ini.ReadInteger(section + QStringLiteral("_OPTS"),
                                   QStringLiteral("GR_FIELD_") + QString::number(c),
                                   grItems->columnWidth(c)));
    } catch (...) {
        return false;
    }
    return ok;
}
