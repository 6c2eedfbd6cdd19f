// The find window: construction, layout, settings, showing and closing.

#include "tessaly/work/multi_find_form.h"

#include "platform/widgets/message_box.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/message_format.h"
#include "tessaly/model/find_module.h"
#include "tessaly/widgets/access_check.h"
#include "tessaly/widgets/apply_information.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/form_placement.h"
#include "tessaly/widgets/grid_cell_delegate.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/record_editor.h"
#include "tessaly/widgets/tool_window.h"
#include "tessaly/work/find_grid_delegate.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Example: a primary screen 1000 pixels wide or less gets a 600 by 440 window. A 1920 by 1080
// screen gets 700 by 550 placed at 610, 315.
constexpr int NarrowScreen = 1000;
// The search windows' picture of a table.
constexpr int FindPictureUse = 1;

// Section names and the bridge name use the upper-cased table name, such as FIND_IN_DISP_ORDER for
// disp_order.
QString Upper(const std::string &text)
{
    return QString::fromStdString(text).toUpper();
}

} // namespace

TKT_MultiFindForm::TKT_MultiFindForm(QWidget *owner, const std::string &tableName)
    : TNUQDialogForm(owner), TableName(tableName)
{
    setObjectName(QStringLiteral("KT_MultiFindForm"));
    TableCaption = NUQ_GetTableCaption(QString::fromStdString(tableName));
    setWindowTitle(QStringLiteral("Qel Scheduler - Find ") + TableCaption);
    // The minimum size is set before the controls exist, which is why resizeEvent checks
    // edPageSize for null.
    setMinimumSize(600, 440);
    btSave->setText(QStringLiteral("Find"));
    BuildControls();
    // The search controls span the window above the docks.
    setMenuWidget(pnInfo);
    BuildDocks();
    BuildMenus();

    // Per table: items for orders only; no further searches from items.
    const bool orders = TableName == "disp_order";
    btItems->setVisible(orders);
    btSearch->setVisible(TableName != "disp_item");
    btMapLabel->setVisible(btSearch->isVisible());
    btArea->setVisible(btSearch->isVisible());
    TBEditor->setWindowTitle(QStringLiteral(" ") + TableCaption +
                             QStringLiteral(" properties editor"));
    SetInfoImage(NUQ_GetTableBitmap(QString::fromStdString(tableName), FindPictureUse));

    // The bridge needs the grid and the editor, so it is built after the docks. If it fails,
    // Bridge stays null and showEvent closes the window.
    BuildBridge();
    PlaceWindow();
}

TKT_MultiFindForm::~TKT_MultiFindForm()
{
    RemoveBridge();
}

void TKT_MultiFindForm::BuildControls()
{
    auto label = [this](const char *name, const char *text) {
        auto *l = new QLabel(QString::fromLatin1(text), pnInfo);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lbText = label("lbText", "Text ");
    lbField = label("lbField", "Field");
    lbPageSize = label("lbPageSize", "Records per page ");
    BtOk = new QPushButton(QStringLiteral("Apply"), pnInfo);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setEnabled(false);
    cbCaseSens = new QCheckBox(QStringLiteral("Case sensitive"), pnInfo);
    cbCaseSens->setObjectName(QStringLiteral("cbCaseSens"));
    cbAllWords = new QCheckBox(QStringLiteral("Exact phrase"), pnInfo);
    cbAllWords->setObjectName(QStringLiteral("cbAllWords"));
    edPageSize = new QLineEdit(QStringLiteral("100"), pnInfo);
    edPageSize->setObjectName(QStringLiteral("edPageSize"));
    // Three digits limit a page to 999 records.
    edPageSize->setMaxLength(3);
    edPageSize->installEventFilter(this);
    cbFindText = new TAComboBox(pnInfo);
    cbFindText->setObjectName(QStringLiteral("cbFindText"));
    cbFindText->setEditable(true);
    cbFindText->setInsertPolicy(QComboBox::NoInsert);
    // The text is searched as typed: the box completes nothing from its
    // history (the list holds it). A completion in the box searched the
    // whole entry where the user typed only its beginning, and a case-blind
    // one swapped the text for an entry in other letters on leaving.
    cbFindText->setCompleter(nullptr);
    cbFindText->installEventFilter(this);
    cbFindField = new TAComboBox(pnInfo);
    cbFindField->setObjectName(QStringLiteral("cbFindField"));
    cbFindField->installEventFilter(this);
    setTabOrder(cbFindText, cbFindField);

    FindGrid = new QTableView(pnClient);
    FindGrid->setObjectName(QStringLiteral("FindGrid"));
    FindGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FindGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FindGrid->setContextMenuPolicy(Qt::NoContextMenu);
    // Tab goes on to the next control, not to the next cell.
    FindGrid->setTabKeyNavigation(false);
    FindGrid->verticalHeader()->hide();
    // The row height is the height of a digit plus 4 pixels, and never less than 18.
    FindGrid->verticalHeader()->setDefaultSectionSize(
        std::max(FindGrid->fontMetrics().boundingRect(QStringLiteral("8")).height() + 4, 18));
    FindGrid->installEventFilter(this);
    FindGrid->viewport()->installEventFilter(this);
    // The titles take the mouse in their viewport, as the rows do in theirs.
    FindGrid->horizontalHeader()->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(pnClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FindGrid);

    // The one Find button either starts a search or stops the one running, since it changes with
    // Running.
    connect(btSave, &QPushButton::clicked, this, [this] {
        if (Running())
            StopProcess();
        else
            StartFind();
    });
    connect(BtOk, &QPushButton::clicked, this, &TKT_MultiFindForm::ApplyAndClose);
    // Every connection from the Close button to this form is removed first, so a click runs only
    // the handler below, which marks the result as Close.
    disconnect(btClose, nullptr, this, nullptr);
    connect(btClose, &QPushButton::clicked, this, [this] {
        ModalResult = CloseResult;
        close();
    });
    connect(edPageSize, &QLineEdit::editingFinished, this, &TKT_MultiFindForm::PageSizeDone);
}

void TKT_MultiFindForm::BuildDocks()
{
    // Find result, top.
    TBFindResult = new TTAToolWindow(QStringLiteral("Find result"), this);
    TBFindResult->setObjectName(QStringLiteral("TBFindResult"));
    TBFindResult->setFeatures(QDockWidget::DockWidgetMovable);
    auto *result = new QWidget(TBFindResult);
    auto *row = new QHBoxLayout(result);
    row->setContentsMargins(6, 2, 6, 2);
    lbTotal = new QLabel(QStringLiteral("Total :"), result);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    lbVisible = new QLabel(QStringLiteral("Visible :"), result);
    lbVisible->setObjectName(QStringLiteral("lbVisible"));
    btBack = new QPushButton(QStringLiteral("Back"), result);
    btBack->setObjectName(QStringLiteral("btBack"));
    btBack->setIcon(NUQ_GetCursorImages().Pixmap(6));
    edPage = new QLineEdit(result);
    edPage->setObjectName(QStringLiteral("edPage"));
    edPage->setAlignment(Qt::AlignCenter);
    edPage->installEventFilter(this);
    btNext = new QPushButton(QStringLiteral("Next"), result);
    btNext->setObjectName(QStringLiteral("btNext"));
    btNext->setIcon(NUQ_GetCursorImages().Pixmap(7));
    row->addWidget(lbTotal);
    row->addSpacing(20);
    row->addWidget(lbVisible);
    row->addSpacing(20);
    row->addWidget(btBack);
    row->addWidget(edPage);
    row->addWidget(btNext);
    row->addStretch(1);
    TBFindResult->setWidget(result);
    addDockWidget(Qt::TopDockWidgetArea, TBFindResult);
    // Back and Next move one page from the find item's current page. Without a find item they do
    // nothing.
    connect(btBack, &QPushButton::clicked, this, [this] {
        if (TKT_FindItem *item = GetFindItem())
            GoToPage(item->Page - 1);
    });
    connect(btNext, &QPushButton::clicked, this, [this] {
        if (TKT_FindItem *item = GetFindItem())
            GoToPage(item->Page + 1);
    });

    // Property editor, right.
    TBEditor = new TTAToolWindow(QStringLiteral(" Property editor"), this);
    TBEditor->setObjectName(QStringLiteral("TBEditor"));
    TBEditor->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    Editor = new TKT_MultiEditor(TBEditor);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->SetAccess(AccessRights);
    TBEditor->setWidget(Editor);
    // The properties take most of the height, the notes the rest.
    Editor->Splitter->setStretchFactor(0, 3);
    Editor->Splitter->setStretchFactor(1, 1);
    addDockWidget(Qt::RightDockWidgetArea, TBEditor);
    // The editor dock starts 230 pixels wide.
    resizeDocks({TBEditor}, {230}, Qt::Horizontal);

    // Selection actions, bottom.
    TBProcs = new QToolBar(QStringLiteral("Selection actions"), this);
    TBProcs->setObjectName(QStringLiteral("TBProcs"));
    TBProcs->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto action = [this](const char *name, const char *text) {
        auto *a = TBProcs->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    btNew = action("btNew", "New");
    btSearch = action("btSearch", "Search");
    btItems = action("btItems", "Items");
    btMapLabel = action("btMapLabel", "Map label");
    btArea = action("btArea", "Area");
    btDelete = action("btDelete", "Delete");
    addToolBar(Qt::BottomToolBarArea, TBProcs);

    connect(btItems, &QAction::triggered, this, &TKT_MultiFindForm::ShowItems);
    connect(btMapLabel, &QAction::triggered, this, &TKT_MultiFindForm::ShowMapLabel);
    connect(btArea, &QAction::triggered, this, &TKT_MultiFindForm::CheckArea);
    connect(btDelete, &QAction::triggered, this, &TKT_MultiFindForm::DeleteSelection);
}

void TKT_MultiFindForm::BuildMenus()
{
    SearchMenu = new QMenu(this);
    SearchMenu->setObjectName(QStringLiteral("SearchMenu"));
    auto entry = [this](const char *name, const char *text) {
        auto *a = SearchMenu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mmFindaddress = entry("mmFindaddress", "Find address");
    mmFindorder = entry("mmFindorder", "Find order");
    mmFindcustomer = entry("mmFindcustomer", "Find customer");
    mmFindpersonnel = entry("mmFindpersonnel", "Find personnel");
    btSearch->setMenu(SearchMenu);
    // With an instant popup, the whole Search button opens the menu instead of needing its arrow.
    if (auto *button = qobject_cast<QToolButton *>(TBProcs->widgetForAction(btSearch)))
        button->setPopupMode(QToolButton::InstantPopup);
    // The enabled states are set on each opening, so a table cannot open a search of itself.
    connect(SearchMenu, &QMenu::aboutToShow, this, [this] {
        mmFindorder->setEnabled(TableName != "disp_order");
        mmFindcustomer->setEnabled(TableName != "disp_cust");
        mmFindpersonnel->setEnabled(TableName != "disp_staff");
    });
    connect(mmFindaddress, &QAction::triggered, this, [] { NUQ_ShowFindAddressForm(); });
    connect(mmFindorder, &QAction::triggered, this, [this] { FindOther("disp_order"); });
    connect(mmFindcustomer, &QAction::triggered, this, [this] { FindOther("disp_cust"); });
    connect(mmFindpersonnel, &QAction::triggered, this, [this] { FindOther("disp_staff"); });

    pmSelection = new QMenu(this);
    pmSelection->setObjectName(QStringLiteral("pmSelection"));
    pmGridFields = new QMenu(this);
    pmGridFields->setObjectName(QStringLiteral("pmGridFields"));
    // The placeholder keeps the columns menu from being empty. BuildColumnsMenu reuses it for the
    // first shown column.
    pmGridFields->addAction(QStringLiteral("Empty"));
    connect(pmGridFields, &QMenu::triggered, this, &TKT_MultiFindForm::ColumnMenuClick);
}

void TKT_MultiFindForm::BuildBridge()
{
    // Without a data module nothing is built and Bridge stays null, which showEvent reports as an
    // error.
    if (!DataModule)
        return;
    GridAdapter = std::make_unique<ASDMGridView>(FindGrid);
    NUQ_CopyGridColumns(GridAdapter.get(), QString::fromStdString(TableName));
    // The cell painter reaches the bridge and editor through this. It passes the current Bridge,
    // which may be null, and whether the editor holds a book.
    Delegate = new TFindGridDelegate(*GridAdapter, TableName, this);
    GridAdapter->CellDelegate()->OnDrawCell =
        [this](QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) {
            Delegate->DrawCell(painter, option, index, Bridge, Editor && Editor->GetBook());
        };
    Bridge = new ASDMBridge(DataModule);
    Bridge->Name = "NUQ_FIND_IN_" + Upper(TableName).toStdString();
    Bridge->MultiSelect = true;
    try {
        Bridge->SetTableName(TableName);
        // The bridge opens under a fixed filter with one bound parameter; searches then change
        // what it shows.
        Bridge->SetFilter("JUBNETRECORDID=?", {0});
        Bridge->SetGrid(GridAdapter.get());
        Bridge->SortColumn = 2;
        Bridge->OnCursorChange = [this](ASDMBridge &) { GridSelectionChange(); };
        Bridge->OnDataRefresh = [this](ASDMBridge &) { GridDataRefresh(); };
        DataModule->Bridges.Add(Bridge);
        Editor->SetBook(&Bridge->Selection);
        Bridge->SetActive(true);
        Editor->SetActive(true);
        // An activation that did not take is turned into an exception, so it takes the same
        // cleanup path as a failed setup step.
        if (!Bridge->Active)
            throw std::runtime_error("The find window's table cannot be opened");
    } catch (const std::exception &e) {
        // The error names where it happened. The bridge is then removed, which leaves Bridge null.
        AGlobalError(std::string(e.what()) + "\nTKT_MultiFindForm::TKT_MultiFindForm");
        RemoveBridge();
    }
}

void TKT_MultiFindForm::RemoveBridge()
{
    // The editor is detached from the selection before the bridge holding it goes away.
    if (Editor) {
        Editor->SetActive(false);
        Editor->SetBook(nullptr);
    }
    if (!Bridge)
        return;
    // Bridge is cleared and the callbacks unhooked before freeing, so nothing done while the
    // bridge is torn down calls back into this form.
    ASDMBridge *bridge = Bridge;
    Bridge = nullptr;
    bridge->OnCursorChange = nullptr;
    bridge->OnDataRefresh = nullptr;
    // Freeing the bridge gives the grid back and closes its tables. It is
    // never switched off first: a bridge switched off empties its table, and
    // this one shares the cache's table with the main window's grids.
    if (DataModule) {
        // A bridge registered in the data module leaves through the list's Delete. Only one not
        // found there is deleted here.
        const int index = DataModule->Bridges.IndexOf(bridge);
        if (index >= 0) {
            DataModule->Bridges.Delete(index);
            return;
        }
    }
    delete bridge;
}

void TKT_MultiFindForm::PlaceWindow()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    if (area.width() <= NarrowScreen)
        setGeometry(area.width() / 2 - 300, area.height() / 2 - 220, 600, 440);
    else
        setGeometry(area.width() / 2 - 350, area.height() / 2 - 225, 700, 550);
}

void TKT_MultiFindForm::SetSelection(const TABook *book)
{
    // The caller's records are always emptied first, so a null book leaves no earlier selection
    // behind, and in that case the controls are not updated.
    CallerRecords.Clear();
    CallerRecords.TableName.clear();
    if (!book)
        return;
    CallerRecords.Assign(book);
    UpdateControls();
}

void TKT_MultiFindForm::SetFindText(const QString &text)
{
    cbFindText->setEditText(text);
    if (QLineEdit *edit = cbFindText->lineEdit())
        edit->selectAll();
    cbFindText->setFocus();
}

TKT_FindItem *TKT_MultiFindForm::GetFindItem() const
{
    if (!FindModule)
        return nullptr;
    // The find item is looked up by the lower-cased table name; without a find module there is
    // none.
    return FindModule->AddItem(QString::fromStdString(TableName).toLower().toStdString());
}

QString TKT_MultiFindForm::SettingsFile()
{
    return NUQ_ProgramDir() + QStringLiteral("nuq_findfrm6.dat");
}

QString TKT_MultiFindForm::SettingsSection() const
{
    return QStringLiteral("FIND_IN_") + Upper(TableName);
}

bool TKT_MultiFindForm::SaveSettings(const QString &fileName, const QString &section)
{
    bool ok = TNUQDialogForm::SaveSettings(fileName, section);
    // Each part is saved even after an earlier one failed, because the call comes before && ok.
    // The result is true only if all parts succeeded.
    ok = NUQ_SaveGridLayout(FindGrid, fileName, section + QStringLiteral("_GR")) && ok;
    if (Editor)
        ok = Editor->SaveSettings(fileName, section + QStringLiteral("_ED")) && ok;
    TKT_FindItem *item = GetFindItem();
    // Without a find item, its settings are skipped and the whole save reports failure.
    ok = item && item->SaveSettings(fileName, section) && ok;
    return ok;
}

bool TKT_MultiFindForm::LoadSettings(const QString &fileName, const QString &section)
{
    bool ok = TNUQDialogForm::LoadSettings(fileName, section);
    ok = NUQ_LoadGridLayout(FindGrid, fileName, section + QStringLiteral("_GR")) && ok;
    if (Editor)
        ok = Editor->LoadSettings(fileName, section + QStringLiteral("_ED")) && ok;
    TKT_FindItem *item = GetFindItem();
    ok = item && item->LoadSettings(fileName, section) && ok;
    return ok;
}

void TKT_MultiFindForm::LayoutInfoPanel()
{
    // Three rows right of the picture, the buttons in a column at the right:
    // the text and Find; the field, the page size and Close; the options and
    // Apply.
    constexpr int Gap = 10;
    // The row height follows the page-size box, but not less than 6 pixels below Find's height.
    const int rowHeight = std::max(edPageSize->sizeHint().height(), btSave->height() - 6);
    // The row step is the gap between Find and Close, or 32 pixels before their positions are set.
    const int rowStep = btClose->y() - btSave->y() > 0 ? btClose->y() - btSave->y() : 32;
    const int labelsLeft = stMess->x();
    for (QLabel *label : {lbText, lbField, lbPageSize})
        label->adjustSize();
    const int left = labelsLeft + std::max(lbText->width(), lbField->width()) + Gap;
    const int right = btSave->x() - Gap; // where the message would end
    // Example: a 30 pixel button and 24 pixel rows put the row 3 pixels below the button's top.
    const auto centred = [&](int buttonTop) {
        return buttonTop + (btSave->height() - rowHeight) / 2;
    };

    const int firstRow = centred(btSave->y());
    const int secondRow = firstRow + rowStep;
    const int thirdRow = secondRow + rowStep;
    lbText->move(labelsLeft, firstRow + (rowHeight - lbText->height()) / 2);
    lbField->move(labelsLeft, secondRow + (rowHeight - lbField->height()) / 2);
    cbFindText->setGeometry(left, firstRow, std::max(right - left, 60), rowHeight);
    // The page-size box fits four digits plus 12 pixels of frame.
    const int pageSizeWidth =
        edPageSize->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12;
    edPageSize->setGeometry(right - pageSizeWidth, secondRow, pageSizeWidth, rowHeight);
    lbPageSize->move(edPageSize->x() - lbPageSize->width(),
                     secondRow + (rowHeight - lbPageSize->height()) / 2);
    // The field box ends 15 pixels left of the page-size label, and is never narrower than 60
    // pixels.
    cbFindField->setGeometry(left, secondRow, std::max(lbPageSize->x() - 15 - left, 60), rowHeight);
    cbAllWords->adjustSize();
    cbCaseSens->adjustSize();
    cbAllWords->move(left, thirdRow + (rowHeight - cbAllWords->height()) / 2);
    cbCaseSens->move(cbAllWords->x() + cbAllWords->width() + 2 * Gap, cbAllWords->y());
    btClose->move(btSave->x(), secondRow + (rowHeight - btClose->height()) / 2);
    BtOk->setGeometry(btClose->x(), btClose->y() + rowStep, btClose->width(), btClose->height());
    // The search controls take the message's place.
    stMess->hide();
    // The panel's fixed height reaches the lowest visible control plus one gap.
    int height = 0;
    for (const QWidget *child : pnInfo->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(pnInfo))
            height = std::max(height, child->y() + child->height() + Gap);
    pnInfo->setFixedHeight(height);
}

void TKT_MultiFindForm::showEvent(QShowEvent *event)
{
    // Setup runs only on the first show that the application itself makes; later and system shows
    // go only to the base form.
    if (event->spontaneous() || Shown) {
        TNUQDialogForm::showEvent(event);
        return;
    }
    Shown = true;
    TNUQDialogForm::showEvent(event);
    // A window whose bridge failed reports the error and closes. The close is queued so it does
    // not run inside this show.
    if (!Bridge) {
        NUQ_ShowApplicationError();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // Settings are loaded before the controls and layout are updated, so they see the saved
    // columns, editor state and find options.
    LoadSettings(SettingsFile(), SettingsSection());
    btNew->setVisible(false); // this window offers no New
    UpdateControls();
    LayoutInfoPanel();
    ModalResult = CloseResult;
    FillFieldBox();
    ShowOptions();
}

void TKT_MultiFindForm::resizeEvent(QResizeEvent *event)
{
    TNUQDialogForm::resizeEvent(event);
    // Before the first show nothing has been set up, so the panel is not laid out.
    if (Shown)
        LayoutInfoPanel();
    // This also runs during construction, before the box exists.
    if (edPageSize)
        edPageSize->update();
}

bool TKT_MultiFindForm::CloseQuery()
{
    // Offline, the window closes at once: no question, no apply, and the options are not stored.
    if (!NUQ_IsOnline())
        return true;
    try {
        if (Running()) {
            // Only Yes stops the running search; any other answer keeps the window open.
            if (NUQ_MessageBox(this, QStringLiteral("Do you want to break process ?"), QString(),
                               platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
                return false;
            StopProcess();
        }
        // Only an Apply close writes the selection back to the caller's records.
        if (ModalResult == ApplyResult && Bridge) {
            // The copy keeps records another client deleted while the
            // window was open; a save that named them would be refused
            // whole by the server.
            NUQ_RefreshBookItems(&CallerRecords);
            if (NUQ_ApplyInformation(&CallerRecords, &Bridge->Selection,
                                     platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION) ==
                platform::IDCANCEL) {
                // On Cancel, the result goes back to Close, so the next close does not ask again,
                // and this one is refused.
                ModalResult = CloseResult;
                return false;
            }
        }
        // The options are applied on every close that goes ahead while online.
        ApplyOptions();
    } catch (const NUQ_ConnectionClosed &) {
        // The session ended while a question was open: nothing is left to
        // apply, and the window goes.
        StopProcess();
    }
    return true;
}

void TKT_MultiFindForm::closeEvent(QCloseEvent *event)
{
    TNUQDialogForm::closeEvent(event);
    // Settings are saved only when the close went ahead after a proper first show with a live
    // bridge, so a window that failed at start never overwrites them.
    if (event->isAccepted() && Shown && Bridge)
        SaveSettings(SettingsFile(), SettingsSection());
}
