// The reports dialog's window: its controls, the two modes, the lists of
// report types and templates, creating and deleting report types, and the
// hand-off of a generated report to the print master.

#include "tessaly/work/reports_form.h"

#include "platform/ini_file.h"
#include "platform/widgets/message_box.h"
#include "printlib/print_master.h"
#include "printlib/print_report_params.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/file_helpers.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/string_list.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/link/message_format.h"
#include "tessaly/widgets/dialog_registry.h"
#include "tessaly/widgets/focused_button.h"
#include "tessaly/widgets/form_helpers.h"
#include "tessaly/widgets/form_placement.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/work/print_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>

namespace {

// The form's sizes: drawn at 120 dpi, shown at 96.
constexpr double FormScale = 0.8;
int px(int size120)
{
    return static_cast<int>(size120 * FormScale);
}

// This is the INI section read from every .drp and .dtl file for Report_Desc, Hide_Flag_1,
// Hide_Flag_2 and Template_ID. Ready is the idle status text that ShowMode and SetBusy(false) put
// back.
const QString MainSection = QStringLiteral("MAIN_OPTIONS");
const QString Ready = QStringLiteral("READY");
const QString ErrorCaption = QStringLiteral("Error");

// A box without an owner window; a session that closed meanwhile counts as
// Cancel.
int Box(const QString &text, const QString &caption, unsigned flags)
{
    // Any std::exception from the box is turned into IDCANCEL. Callers that wait for IDOK, such as
    // BtDelClick, then treat the box as declined and do nothing.
    try {
        return NUQ_MessageBox(nullptr, text, caption, flags);
    } catch (const std::exception &) {
        return platform::IDCANCEL;
    }
}

void ErrorBox(const QString &text)
{
    Box(text, ErrorCaption, platform::MB_OK | platform::MB_ICONERROR);
}

// Two status names are joined as "first / second" and used as one CBOrdType line that covers both
// statuses.
QString Joined(const std::string &a, const std::string &b)
{
    return QString::fromStdString(a + " / " + b);
}

// A round lamp with a black outline: green when lit, else black.
void Light(QLabel *lamp, bool lit)
{
    // The pixmap is sized in device pixels and then tagged with the ratio, so the lamp stays sharp
    // on high-density screens. At ratio 2, a 12x12 lamp is painted on 24x24 pixels.
    const qreal ratio = lamp->devicePixelRatioF();
    QPixmap picture(lamp->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(lit ? QColor(0, 255, 0) : QColor(Qt::black));
    // The half-pixel inset keeps the antialiased one-pixel outline inside the pixmap, so its outer
    // edge is not clipped.
    painter.drawEllipse(QRectF(QPointF(0, 0), QSizeF(lamp->size())).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.end();
    lamp->setPixmap(picture);
}

// The full paths of the regular files of a directory with the extension,
// letter case ignored.
QStringList ListFiles(const QString &directory, const char *mask)
{
    // AGetFilesList returns bare names. These are appended straight onto directory, so the
    // directory must end with "/", as the *Directory() helpers do. Entries that are not regular
    // files, or are symlinks, are left out.
    std::vector<std::string> names;
    AGetFilesList(&names, AFileAnyFile, QFile::encodeName(directory).toStdString(), mask);
    QStringList files;
    for (const std::string &name : names) {
        const QString path = directory + QString::fromStdString(name);
        if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
            files << path;
    }
    return files;
}

// A report type's Template_ID names its print table and its new files.
bool UsableTemplateId(const QString &id)
{
    // The id must be 1 to 64 letters, digits, "_" or "-". For example, "orders_2" passes, while ""
    // and "../x" fail. The pattern is static, so it is compiled once for all calls.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

} // namespace

// Builds the controls and sets both date editors to the working date. It then centres the window
// on the primary screen at the provisional size set in BuildForm. Nothing is shown until ShowMode.
TOrvCReportsFrm::TOrvCReportsFrm(QWidget *owner) : QWidget(owner, Qt::Dialog), Owner(owner)
{
    setObjectName(QStringLiteral("TOrvCReportsFrm"));
    ProgramDir = QString::fromStdString(AGetAppDir());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    BuildForm();
    // A WorkingDate of 0 falls back to today's date.
    const QDate working = WorkingDate != 0 ? ADoubleToDate(WorkingDate) : QDate::currentDate();
    DpFrom->setDate(working);
    DpTo->setDate(working);
    // Centring uses the provisional size from BuildForm (465 wide). FormShow later fixes the
    // height per mode, so the window may end up slightly off-centre vertically.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().width() / 2 - width() / 2,
             screen->geometry().height() / 2 - height() / 2);
}

// The print table is released before the dialog is unregistered from its owner.
TOrvCReportsFrm::~TOrvCReportsFrm()
{
    PrintTable.reset();
    NUQ_UnregisterDialog(Owner, this);
}

void TOrvCReportsFrm::BuildForm()
{
    // The width is fixed to px(582) = 465. Only the height changes between the two modes.
    setFixedWidth(px(582));
    // The form's own client height until the first show fits it to its mode;
    // the window is centred at this size.
    resize(px(582), px(393));
    // The info strip is px(79) = 63 high. GbReports starts right below it, and FormShow adds the
    // same px(79) when it sizes the status bar and the window.
    auto *pnInfo = new QWidget(this);
    pnInfo->setObjectName(QStringLiteral("pnInfo"));
    pnInfo->setGeometry(0, 0, px(582), px(79));
    imInfo = new QLabel(pnInfo);
    imInfo->setObjectName(QStringLiteral("imInfo"));
    imInfo->move(px(20), px(16));
    stMess = new QLabel(pnInfo);
    stMess->setObjectName(QStringLiteral("stMess"));
    stMess->setGeometry(px(103), px(4), px(341), px(69));
    stMess->setWordWrap(true);
    BtGenerate = new QPushButton(QStringLiteral("Generate"), pnInfo);
    BtGenerate->setObjectName(QStringLiteral("BtGenerate"));
    BtGenerate->setGeometry(px(470), px(8), px(100), px(28));
    BtClose = new QPushButton(QStringLiteral("Close"), pnInfo);
    BtClose->setObjectName(QStringLiteral("BtClose"));
    BtClose->setGeometry(px(470), px(42), px(100), px(28));

    // The height set here is provisional. ShowMode sets GbReports' height per mode, and FormShow
    // builds the window height from it.
    GbReports = new QGroupBox(this);
    GbReports->setObjectName(QStringLiteral("GbReports"));
    GbReports->setGeometry(0, px(79), px(582), px(292));
    auto *label5 = new QLabel(QStringLiteral("Report types"), GbReports);
    label5->move(px(12), px(18));
    ReportsList = new QListWidget(GbReports);
    ReportsList->setObjectName(QStringLiteral("ReportsList"));
    ReportsList->setSortingEnabled(true);
    ReportsList->setGeometry(px(12), px(39), px(250), px(147));
    // The filter lets the Delete key in the report list run BtDelClick; see eventFilter.
    ReportsList->installEventFilter(this);
    ShTrInfo = new QLabel(GbReports);
    ShTrInfo->setGeometry(px(12), px(196), px(12), px(12));
    auto *label3 = new QLabel(QStringLiteral("Includes trip information"), GbReports);
    label3->move(px(32), px(192));
    ShByItem = new QLabel(GbReports);
    ShByItem->setGeometry(px(12), px(222), px(12), px(12));
    auto *label4 = new QLabel(QStringLiteral("Includes order items"), GbReports);
    label4->move(px(32), px(218));
    Light(ShTrInfo, false);
    Light(ShByItem, false);
    BtEdit = new QPushButton(QStringLiteral("Edit"), GbReports);
    BtEdit->setObjectName(QStringLiteral("BtEdit"));
    BtEdit->setGeometry(px(12), px(249), px(100), px(28));
    BtDel = new QPushButton(QStringLiteral("Delete"), GbReports);
    BtDel->setObjectName(QStringLiteral("BtDel"));
    BtDel->setGeometry(px(124), px(249), px(100), px(28));

    // pnOpts and pnTmpls share the same place in the group box. ShowMode shows exactly one of
    // them: the filters in report mode, the templates in templates mode.
    pnOpts = new QWidget(GbReports);
    pnOpts->setObjectName(QStringLiteral("pnOpts"));
    pnOpts->setGeometry(px(280), px(14), px(290), px(230));
    // Each combo starts with an "All" line whose data is 0. The later code treats index 0 as "no
    // filter". The label sits 4 pixels lower so its text lines up with the combo's text.
    const auto comboRow = [this](const QString &caption, int top, const char *name) {
        auto *label = new QLabel(caption, pnOpts);
        label->move(0, px(top) + 4);
        auto *combo = new QComboBox(pnOpts);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setGeometry(px(100), px(top), px(185), px(24));
        combo->addItem(QStringLiteral("All"), 0);
        return combo;
    };
    CbArea = comboRow(QStringLiteral("Area :"), 24, "CbArea");
    CbPersonnel = comboRow(QStringLiteral("Personnel :"), 58, "CbPersonnel");
    CBOrdType = comboRow(QStringLiteral("Type :"), 92, "CBOrdType");
    // Areas are loaded lazily: CbAreaEnter fills CbArea the first time it gets focus or a mouse
    // press.
    CbArea->installEventFilter(this);
    LbDFrom = new QLabel(QStringLiteral("From :"), pnOpts);
    LbDFrom->move(0, px(130) + 4);
    DpFrom = new QDateEdit(pnOpts);
    DpFrom->setObjectName(QStringLiteral("DpFrom"));
    DpFrom->setCalendarPopup(true);
    DpFrom->setGeometry(px(100), px(130), px(140), px(24));
    LbDTo = new QLabel(QStringLiteral("To :"), pnOpts);
    LbDTo->move(0, px(164) + 4);
    DpTo = new QDateEdit(pnOpts);
    DpTo->setObjectName(QStringLiteral("DpTo"));
    DpTo->setCalendarPopup(true);
    DpTo->setGeometry(px(100), px(164), px(140), px(24));
    CbAllDates = new QCheckBox(QStringLiteral("All dates"), pnOpts);
    CbAllDates->setObjectName(QStringLiteral("CbAllDates"));
    CbAllDates->move(px(100), px(198));
    pnOpts->hide();

    pnTmpls = new QWidget(GbReports);
    pnTmpls->setObjectName(QStringLiteral("pnTmpls"));
    pnTmpls->setGeometry(px(280), px(14), px(290), px(270));
    auto *templatesLabel = new QLabel(QStringLiteral("Templates"), pnTmpls);
    templatesLabel->move(0, px(4));
    TemplatesList = new QListWidget(pnTmpls);
    TemplatesList->setObjectName(QStringLiteral("TemplatesList"));
    TemplatesList->setSortingEnabled(true);
    TemplatesList->setGeometry(0, px(25), px(250), px(145));
    auto *nameLabel = new QLabel(QStringLiteral("New report name"), pnTmpls);
    nameLabel->move(0, px(176));
    EdNewName = new QLineEdit(pnTmpls);
    EdNewName->setObjectName(QStringLiteral("EdNewName"));
    EdNewName->setGeometry(0, px(196), px(250), px(24));
    BtCreate = new QPushButton(QStringLiteral("<< Create"), pnTmpls);
    BtCreate->setObjectName(QStringLiteral("BtCreate"));
    BtCreate->setGeometry(0, px(230), px(100), px(28));
    pnTmpls->hide();

    StatBar = new QStatusBar(this);
    StatBar->setObjectName(QStringLiteral("StatBar"));
    StatBar->setSizeGripEnabled(false);
    // The status text has a fixed width, so the progress bar next to it keeps its place whatever
    // the message is.
    StatusText = new QLabel(Ready, StatBar);
    StatusText->setObjectName(QStringLiteral("StatusPanel0"));
    StatusText->setFixedWidth(px(250));
    StatBar->addWidget(StatusText);
    ProgressBar = new QProgressBar(StatBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedWidth(px(200) - 2);
    StatBar->addWidget(ProgressBar);
    ProgressBar->hide();

    // Generate and Edit share one handler. Both run NextProcessingStep, which opens the report for
    // editing in templates mode and for preview otherwise.
    connect(BtGenerate, &QPushButton::clicked, this, &TOrvCReportsFrm::BtEditClick);
    connect(BtEdit, &QPushButton::clicked, this, &TOrvCReportsFrm::BtEditClick);
    connect(BtClose, &QPushButton::clicked, this, &QWidget::close);
    connect(BtDel, &QPushButton::clicked, this, &TOrvCReportsFrm::BtDelClick);
    connect(BtCreate, &QPushButton::clicked, this, &TOrvCReportsFrm::BtCreateClick);
    // Both a click and a row change refresh the lamps and the type list. Arrow-key moves and
    // clicks on the already current row are therefore both handled.
    connect(ReportsList, &QListWidget::itemClicked, this, &TOrvCReportsFrm::ReportsListClick);
    connect(ReportsList, &QListWidget::currentRowChanged, this, &TOrvCReportsFrm::ReportsListClick);
    // A double click starts the report as "Generate" does, which stays off
    // until the report is done: a click on it while the report waits for
    // the server would build it before the data came.
    connect(ReportsList, &QListWidget::itemDoubleClicked, this, [this] {
        if (BtGenerate->isEnabled())
            BtEditClick();
    });
    connect(TemplatesList, &QListWidget::currentRowChanged, this,
            &TOrvCReportsFrm::TemplatesListClick);
    connect(TemplatesList, &QListWidget::itemDoubleClicked, this, [this] {
        if (BtCreate->isEnabled())
            BtCreateClick();
    });
    // Changing the area reloads the personnel list for that area.
    connect(CbArea, &QComboBox::currentIndexChanged, this, &TOrvCReportsFrm::CbAreaChange);
    connect(CbPersonnel, &QComboBox::currentIndexChanged, this,
            [this] { CbPersonnel->setToolTip(NUQ_PlainHint(CbPersonnel->currentText())); });
    // Keeps From no later than To: moving From past To drags To along. The setDate call fires
    // dateChanged on DpTo, but its test is then false, so the pair does not loop.
    connect(DpFrom, &QDateEdit::dateChanged, this, [this] {
        if (DpFrom->date() > DpTo->date())
            DpTo->setDate(DpFrom->date());
    });
    // The mirror rule: moving To before From pulls From back to the same day.
    connect(DpTo, &QDateEdit::dateChanged, this, [this] {
        if (DpFrom->date() > DpTo->date())
            DpFrom->setDate(DpTo->date());
    });
    connect(CbAllDates, &QCheckBox::toggled, this, &TOrvCReportsFrm::CbAllDatesClick);
}

// All paths are appended directly to ProgramDir, so they depend on it ending with a separator. The
// directory paths end with "/" because ListFiles and BtCreateClick append file names to them.
QString TOrvCReportsFrm::SettingsFile() const
{
    return ProgramDir + QStringLiteral("nuq_rptfrm6.dat");
}

QString TOrvCReportsFrm::ReportsDirectory() const
{
    return ProgramDir + QStringLiteral("KTReports/PrReports/");
}

QString TOrvCReportsFrm::TemplatesDirectory() const
{
    return ProgramDir + QStringLiteral("KTReports/PrTempls/");
}

QString TOrvCReportsFrm::PrintTableDirectory() const
{
    return ProgramDir + QStringLiteral("KTReports/DB/");
}

// Any nonzero mode selects templates mode. The step, the trip and item flags, the buttons and the
// visible panel are all reset for the chosen mode before the window is shown or refreshed.
void TOrvCReportsFrm::ShowMode(std::uint8_t mode, const QImage *picture)
{
    TemplatesMode = mode != 0;
    ProcessingStep = 0;
    WithTrips = WithItems = false;
    BtDel->setVisible(TemplatesMode);
    BtEdit->setVisible(TemplatesMode);
    ProgressBar->hide();
    BtGenerate->setVisible(!TemplatesMode);
    BtGenerate->setEnabled(!TemplatesMode);
    pnOpts->setVisible(!TemplatesMode);
    pnTmpls->setVisible(TemplatesMode);
    // The image is copied, so the caller's QImage need not outlive this call. A null pointer
    // clears the picture.
    Picture = picture ? picture->copy() : QImage();
    imInfo->setPixmap(Picture.isNull() ? QPixmap() : QPixmap::fromImage(Picture));
    imInfo->adjustSize();
    if (TemplatesMode) {
        // In templates mode the group box reaches 10 pixels below the Edit and Delete row. In
        // report mode it ends at that row's top, cutting the row off: 199 against 199 + 22 + 10 =
        // 231.
        GbReports->setFixedHeight(BtEdit->y() + BtEdit->height() + 10);
        stMess->setText(QStringLiteral("Select template for creation a new report type.\n"
                                       "Select report type for edit or delete."));
    } else {
        GbReports->setFixedHeight(BtEdit->y());
        stMess->setText(QStringLiteral("Select report type and choose filter conditions.\n"
                                       "Use 'Generate' for create and print report."));
        // A combo with no current line is set to "All". CbAreaChange then loads personnel for
        // whatever area is current.
        for (QComboBox *combo : {CbArea, CBOrdType, CbPersonnel})
            if (combo->currentIndex() < 0)
                combo->setCurrentIndex(0);
        CbAreaChange();
    }
    SetStatus(Ready);
    // An already visible window gets no showEvent, so FormShow is called directly to reload the
    // lists and placement.
    if (isVisible()) {
        FormShow();
        activateWindow();
        setFocus();
    } else {
        show();
    }
}

void TOrvCReportsFrm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The desktop showing the window again (the program restored after it
    // was minimised) opens nothing anew: a report that waits for the server
    // keeps its step, and the lists and the place stay as they are.
    if (!event->spontaneous())
        FormShow();
}

// Report mode needs the server. When offline, the window is closed through the event queue instead
// of being filled. The placement saved under FRM_0 or FRM_1 is restored, the status bar is placed
// under the group box, and the lists are refilled.
void TOrvCReportsFrm::FormShow()
{
    if (!TemplatesMode && !NUQ_IsOnline()) {
        PostClose();
        return;
    }
    setWindowTitle(TemplatesMode ? QStringLiteral("Qel Scheduler - Report templates")
                                 : QStringLiteral("Qel Scheduler - Report printing"));
    NUQ_RegisterDialog(Owner, this);
    const QString section = QStringLiteral("FRM_") + QString::number(TemplatesMode ? 1 : 0);
    NUQ_LoadFormPlacement(this, SettingsFile(), section);
    StatBar->setGeometry(0, px(79) + GbReports->height(), width(), StatBar->sizeHint().height());
    // Height = info strip + group box + status bar + 2. In report mode this is 63 + 199 + the
    // status bar height + 2.
    setFixedHeight(px(79) + GbReports->height() + StatBar->height() + 2);
    ProcessingStep = 0;
    FillListBoxes();
}

// Rebuilds the report list from the .drp files, and the template list from the .dtl files in
// templates mode, keeping the current lines by their text. Each report line holds its kind bits in
// UserRole and its index into ReportFiles in UserRole+1.
void TOrvCReportsFrm::FillListBoxes()
{
    QDir().mkpath(ReportsDirectory());
    const QString remembered =
        ReportsList->currentItem() ? ReportsList->currentItem()->text() : QString();
    // The blocker stays active until the function returns. No row change from clear() or select()
    // reaches ReportsListClick, so it is called once, explicitly, after the selection is restored.
    const QSignalBlocker blockReports(ReportsList);
    ReportsList->clear();
    ReportFiles = ListFiles(ReportsDirectory(), "*.drp");
    // ReportLines is sized to match ReportFiles, with -1 for each file.
    ReportLines.assign(static_cast<std::size_t>(ReportFiles.size()), -1);
    for (int i = 0; i < ReportFiles.size(); ++i) {
        try {
            const platform::IniFile ini(ReportFiles[i]);
            QString desc =
                ini.ReadString(MainSection, QStringLiteral("Report_Desc"), ReportFiles[i]);
            if (desc.isEmpty())
                desc = ReportFiles[i];
            const bool trips = ini.ReadBool(MainSection, QStringLiteral("Hide_Flag_1"), false);
            const bool items = ini.ReadBool(MainSection, QStringLiteral("Hide_Flag_2"), false);
            // Bit 1 means trip information and bit 2 means order items. A file with both flags set
            // gives kind 3.
            const int kind = (trips ? 1 : 0) | (items ? 2 : 0);
            auto *line = new QListWidgetItem(desc);
            line->setData(Qt::UserRole, kind);
            // The list sorts itself, so row order differs from file order. The stored index is
            // what SelectedReportFile uses to find the file.
            line->setData(Qt::UserRole + 1, i);
            ReportsList->addItem(line);
        } catch (const std::exception &e) {
            AGlobalError(std::string(e.what()) + "\nTOrvCReportsFrm::FillListBoxes");
        }
    }
    // Restores the row whose text matches exactly; with duplicate descriptions, the first one is
    // chosen. Otherwise row 0 is selected, or no row when the list is empty.
    const auto select = [](QListWidget *list, const QString &text) {
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        list->setCurrentRow(!text.isEmpty() && !found.isEmpty() ? list->row(found.first())
                                                                : (list->count() ? 0 : -1));
    };
    select(ReportsList, remembered);
    ReportsListClick();

    // The template list is only refreshed in templates mode. In report mode it keeps its earlier
    // contents, but its panel is hidden.
    if (TemplatesMode) {
        QDir().mkpath(TemplatesDirectory());
        const QString rememberedTemplate =
            TemplatesList->currentItem() ? TemplatesList->currentItem()->text() : QString();
        const QSignalBlocker blockTemplates(TemplatesList);
        TemplatesList->clear();
        TemplateFiles = ListFiles(TemplatesDirectory(), "*.dtl");
        for (int k = 0; k < TemplateFiles.size(); ++k) {
            try {
                const platform::IniFile ini(TemplateFiles[k]);
                QString desc =
                    ini.ReadString(MainSection, QStringLiteral("Report_Desc"), TemplateFiles[k]);
                if (desc.isEmpty())
                    desc = TemplateFiles[k];
                auto *line = new QListWidgetItem(desc);
                line->setData(Qt::UserRole + 1, k);
                TemplatesList->addItem(line);
            } catch (const std::exception &e) {
                AGlobalError(std::string(e.what()) + "\nTOrvCReportsFrm::FillListBoxes");
            }
        }
        select(TemplatesList, rememberedTemplate);
        // Suggests a free report name based on the selected template's description.
        if (TemplatesList->currentItem())
            EdNewName->setText(UniqueReportName(TemplatesList->currentItem()->text()));
    }
    UpdateButtons();
}

// Generate, Edit and Delete follow whether any report exists. Create and the name field follow
// whether any template exists.
void TOrvCReportsFrm::UpdateButtons()
{
    BtEdit->setEnabled(ReportsList->count() > 0);
    BtGenerate->setEnabled(BtEdit->isEnabled());
    BtDel->setEnabled(BtEdit->isEnabled());
    BtCreate->setEnabled(TemplatesList->count() > 0);
    EdNewName->setEnabled(BtCreate->isEnabled());
}

// Derives the trip and item flags from the line's kind bits and rebuilds the type list to match.
// The previously chosen type text is kept when it is still offered.
void TOrvCReportsFrm::ReportsListClick()
{
    ReportsList->setToolTip(QString());
    QListWidgetItem *line = ReportsList->currentItem();
    if (!line)
        return;
    ReportsList->setToolTip(NUQ_PlainHint(line->text()));
    const int kind = line->data(Qt::UserRole).toInt();
    // Kind 1 or 3 means trip information, 2 or 3 means order items, and 0 means neither.
    WithTrips = kind == 1 || kind == 3;
    WithItems = kind == 2 || kind == 3;
    const QString type = CBOrdType->currentText();
    const QSignalBlocker block(CBOrdType);
    CBOrdType->clear();
    QStringList lines;
    // Trip reports only offer the scheduled and completed statuses and have no "All" line. Other
    // reports start with "All".
    if (WithTrips) {
        lines << QString::fromStdString(OrderStatusScheduled)
              << QString::fromStdString(OrderStatusCompleted)
              << Joined(OrderStatusScheduled, OrderStatusCompleted);
    } else {
        lines << QStringLiteral("All") << QString::fromStdString(OrderStatusOrdered)
              << QString::fromStdString(OrderStatusHold)
              << Joined(OrderStatusOrdered, OrderStatusHold)
              << QString::fromStdString(OrderStatusScheduled)
              << QString::fromStdString(OrderStatusCompleted)
              << Joined(OrderStatusScheduled, OrderStatusCompleted)
              << QString::fromStdString(OrderStatusDeleted);
    }
    CBOrdType->addItems(lines);
    // indexOf gives -1 for a type that is no longer offered. max turns that into 0, the first
    // line.
    CBOrdType->setCurrentIndex(std::max<int>(static_cast<int>(lines.indexOf(type)), 0));
    Light(ShTrInfo, WithTrips);
    Light(ShByItem, WithItems);
}

void TOrvCReportsFrm::TemplatesListClick()
{
    TemplatesList->setToolTip(QString());
    if (QListWidgetItem *line = TemplatesList->currentItem())
        TemplatesList->setToolTip(NUQ_PlainHint(line->text()));
    UpdateButtons();
    if (TemplatesList->currentItem())
        EdNewName->setText(UniqueReportName(TemplatesList->currentItem()->text()));
}

// Compares names case-insensitively against the report list and adds " - n" with the smallest free
// n. If "Daily" and "Daily - 1" are taken, the result is "Daily - 2". An empty name becomes "New
// report".
QString TOrvCReportsFrm::UniqueReportName(const QString &name) const
{
    const QString base = name.isEmpty() ? QStringLiteral("New report") : name;
    const auto taken = [this](const QString &text) {
        for (int i = 0; i < ReportsList->count(); ++i)
            if (ReportsList->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!taken(base))
        return base;
    int n = 1;
    while (taken(base + QStringLiteral(" - ") + QString::number(n)))
        ++n;
    return base + QStringLiteral(" - ") + QString::number(n);
}

// Copies the selected template to ReportsDirectory/<Template_ID><n>.drp with the smallest free n
// from 1. If trip1.drp exists, the new file is trip2.drp. The name from the field is then written
// into the copy's Report_Desc.
void TOrvCReportsFrm::BtCreateClick()
{
    QListWidgetItem *line = TemplatesList->currentItem();
    if (!line)
        return;
    QDir().mkpath(ReportsDirectory());
    const int k = line->data(Qt::UserRole + 1).toInt();
    // The stored index is range-checked, so a stale or missing index gives an empty path and the
    // error box below.
    const QString templateFile = k >= 0 && k < TemplateFiles.size() ? TemplateFiles[k] : QString();
    if (templateFile.isEmpty() || !QFileInfo(templateFile).isFile()) {
        ErrorBox(QStringLiteral("Error : template is not found\nPlease restart dialog."));
        return;
    }
    QString id;
    try {
        id = platform::IniFile(templateFile)
                 .ReadString(MainSection, QStringLiteral("Template_ID"), {});
    } catch (const std::exception &e) {
        AGlobalError(std::string(e.what()) + "\nTOrvCReportsFrm::BtCreateClick");
    }
    // The id names the new file: a name of letters, digits, "_" and "-" only.
    if (!UsableTemplateId(id)) {
        ErrorBox(
            QStringLiteral("Error : template maybe corrupted.\nPlease reinstall application."));
        return;
    }
    int n = 1;
    while (QFileInfo::exists(ReportsDirectory() + id + QString::number(n) + QStringLiteral(".drp")))
        ++n;
    const QString target = ReportsDirectory() + id + QString::number(n) + QStringLiteral(".drp");
    // QFile::copy does not overwrite. The loop above picked a name that did not exist when it was
    // checked.
    if (QFile source(templateFile); !source.copy(target)) {
        // The reason (a full disk, a folder that cannot be written) is said.
        ErrorBox(QStringLiteral("Error of report creation.\nPlease restart application.\n\n") +
                 QDir::toNativeSeparators(target) + QStringLiteral(": ") + source.errorString());
        return;
    }
    // Whatever permissions the copy came with, the new report is made readable and writable by its
    // owner, so the INI write below can change it.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    // The typed name is made unique again, because the user may have typed a name already in the
    // list.
    QString name = UniqueReportName(EdNewName->text());
    // A line break would end the INI value early.
    name.replace(QLatin1String("\r\n"), QLatin1String(" "));
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    try {
        platform::IniFile ini(target);
        ini.WriteString(MainSection, QStringLiteral("Report_Desc"), name);
        ini.UpdateFile();
    } catch (const std::exception &e) {
        AGlobalError(std::string(e.what()) + "\nTOrvCReportsFrm::BtCreateClick");
        // Without its name the copy would show as a second report of the
        // template's name, and the name typed would be gone: the copy goes,
        // the name stays in its field, and the user is told why.
        QFile::remove(target);
        ErrorBox(QStringLiteral("Error of report creation.\n") + QString::fromUtf8(e.what()));
        return;
    }
    // After the refresh, the new report is found by the exact name that was written. If it cannot
    // be found, row 0 is selected.
    FillListBoxes();
    const QList<QListWidgetItem *> found = ReportsList->findItems(name, Qt::MatchExactly);
    ReportsList->setCurrentRow(found.isEmpty() ? 0 : ReportsList->row(found.first()));
}

// Maps the current line to its file through the index stored in UserRole+1. Returns empty when no
// line is current or the index is outside ReportFiles.
QString TOrvCReportsFrm::SelectedReportFile() const
{
    QListWidgetItem *line = ReportsList->currentItem();
    if (!line)
        return {};
    const int i = line->data(Qt::UserRole + 1).toInt();
    return i >= 0 && i < ReportFiles.size() ? ReportFiles[i] : QString();
}

// Asks for confirmation, removes the file, refills the lists, then selects the row at the old
// position clamped to the new count. Deleting row 4 of 5 selects row 3.
void TOrvCReportsFrm::BtDelClick()
{
    QListWidgetItem *line = ReportsList->currentItem();
    if (!line)
        return;
    const QString file = SelectedReportFile();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        ErrorBox(QStringLiteral("Error : Report is not found."));
        return;
    }
    const int old = ReportsList->currentRow();
    if (Box(QStringLiteral("Do you want to delete report :\n\"") + line->text() +
                QStringLiteral("\" ?"),
            QStringLiteral("Delete..."),
            platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
        return;
    QFile::remove(file);
    FillListBoxes();
    if (ReportsList->count() > 0)
        ReportsList->setCurrentRow(std::min(old, ReportsList->count() - 1));
}

// Generate is switched off before the step runs. It comes back on only through SetBusy(false),
// which calls UpdateButtons.
void TOrvCReportsFrm::BtEditClick()
{
    BtGenerate->setEnabled(false);
    NextProcessingStep();
}

// The areas are loaded only in report mode, and only once: more than the "All" line means they are
// already there. Nothing happens when AreaNames is null. Signals are blocked so filling does not
// reload personnel, and the current line stays "All".
void TOrvCReportsFrm::CbAreaEnter()
{
    if (TemplatesMode || CbArea->count() > 1 || !AreaNames)
        return;
    const QSignalBlocker block(CbArea);
    for (int i = 0; i < AreaNames->Count(); ++i)
        CbArea->addItem(QString::fromStdString(AreaNames->Strings(i)),
                        static_cast<qlonglong>(AreaNames->Objects(i)));
}

// Rebuilds the personnel list from disp_staff, limited to the chosen area when one is set. The
// previously chosen person is kept by staff id when that id is still listed; otherwise "All" is
// chosen.
void TOrvCReportsFrm::CbAreaChange()
{
    if (TemplatesMode)
        return;
    const QVariant staff = CbPersonnel->currentData();
    const QSignalBlocker block(CbPersonnel);
    CbPersonnel->clear();
    CbPersonnel->addItem(QStringLiteral("All"), 0);
    QByteArray sql = "select staff_id,name,xtype from disp_staff where name<>''";
    QVariantList values;
    // Index 0 is "All", whose data is 0, so no area filter is added.
    const qlonglong area = CbArea->currentIndex() > 0 ? CbArea->currentData().toLongLong() : 0;
    if (area != 0) {
        // The area id is passed as a bound value in values, not written into the SQL text.
        sql += " AND EXISTS ( select staff_id from disp_serv where "
               "disp_serv.staff_id=disp_staff.staff_id and disp_serv.area_id=?) ";
        values << area;
    }
    sql += " order by xtype,name";
    AStringList people;
    NUQ_FillListFromQuery(&people, sql, "staff_id", "name", "xtype", values);
    for (int i = 0; i < people.Count(); ++i)
        CbPersonnel->addItem(QString::fromStdString(people.Strings(i)),
                             static_cast<qlonglong>(people.Objects(i)));
    const int found = staff.isValid() ? CbPersonnel->findData(staff) : -1;
    CbPersonnel->setCurrentIndex(found >= 0 ? found : 0);
    CbPersonnel->setToolTip(NUQ_PlainHint(CbPersonnel->currentText()));
    CbArea->setToolTip(NUQ_PlainHint(CbArea->currentText()));
}

// With "All dates" checked, both date editors and their labels are disabled. SetBusy(false) calls
// this again so that unlocking the form does not switch the dates back on.
void TOrvCReportsFrm::CbAllDatesClick()
{
    const bool dates = !CbAllDates->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(DpFrom), static_cast<QWidget *>(DpTo),
                       static_cast<QWidget *>(LbDTo), static_cast<QWidget *>(LbDFrom)})
        w->setEnabled(dates);
}

// The Delete key in the report list is consumed after BtDelClick, so the list itself never handles
// it.
bool TOrvCReportsFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CbArea &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        CbAreaEnter();
    if (watched == ReportsList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        BtDelClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TOrvCReportsFrm::changeEvent(QEvent *event)
{
    // Minimising the dialog minimises the whole application.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && Owner) {
        // The dialog's own minimised state is cleared before the owner is minimised, so it shows
        // normally again when the application is restored.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        Owner->showMinimized();
    }
    QWidget::changeEvent(event);
}

void TOrvCReportsFrm::SetStatus(const QString &text)
{
    StatusText->setText(text);
    // repaint() paints at once, so the new text appears even when the caller keeps working without
    // returning to the event loop.
    StatusText->repaint();
}

void TOrvCReportsFrm::PostClose()
{
    // The close is queued. It runs after the current handler returns, and closeEvent then decides
    // whether the window really closes.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Busy disables every control in the group box. Unbusy enables them all, then applies the date
// checkbox and list-count rules again, because a blanket enable would also turn on buttons for
// empty lists and the dates under "All dates".
void TOrvCReportsFrm::SetBusy(bool busy)
{
    const QList<QWidget *> controls = GbReports->findChildren<QWidget *>();
    if (busy) {
        setCursor(Qt::WaitCursor);
        GbReports->setCursor(Qt::WaitCursor);
        for (QWidget *w : controls)
            w->setEnabled(false);
    } else {
        for (QWidget *w : controls)
            w->setEnabled(true);
        unsetCursor();
        GbReports->unsetCursor();
        CbAllDatesClick();
        UpdateButtons();
        SetStatus(Ready);
    }
    repaint();
}

// A positive step means a generation is under way. That close is refused and turned into a cancel.
// Otherwise the form is unlocked, unregistered, and its placement is saved under the same FRM_0 or
// FRM_1 section that FormShow loaded.
void TOrvCReportsFrm::closeEvent(QCloseEvent *event)
{
    if (ProcessingStep > 0) {
        // The running generation sees -1 at its next pump and stops; the
        // posted close then hides the window.
        event->ignore();
        ProcessingStep = -1;
        PostClose();
        NUQ_SendCancelRequest(102);
        return;
    }
    SetBusy(false);
    event->accept();
    NUQ_UnregisterDialog(Owner, this);
    NUQ_SaveFormPlacement(this, SettingsFile(),
                          QStringLiteral("FRM_") + QString::number(TemplatesMode ? 1 : 0));
}

void TOrvCReportsFrm::keyPressEvent(QKeyEvent *event)
{
    // The window has no default button that would otherwise take Enter.
    if (NUQ_PressFocusedButton(*this, *event))
        return;
    QWidget::keyPressEvent(event);
}

// Builds the print head: the description, then in report mode the area, personnel and type, a line
// break, and the dates in the yyyy.MM.dd pattern. One date is shown when From equals To, and "For
// all dates" when that box is checked. Two spaces are always appended.
QString TOrvCReportsFrm::ReportHead(const QString &desc) const
{
    QString head = desc;
    if (!TemplatesMode) {
        const auto day = [](const QDateEdit *edit) {
            return edit->date().toString(QStringLiteral("yyyy.MM.dd"));
        };
        QString dates;
        if (CbAllDates->isChecked())
            dates = QStringLiteral("For all dates");
        else if (DpFrom->date() != DpTo->date())
            dates = QStringLiteral("From: ") + day(DpFrom) + QStringLiteral(" | To: ") + day(DpTo);
        else
            dates = QStringLiteral("Date: ") + day(DpFrom);
        head += QStringLiteral(" | Area : ") + CbArea->currentText() +
                QStringLiteral(" | Personnel : ") + CbPersonnel->currentText() +
                QStringLiteral(" | Type : ") + CBOrdType->currentText() + QStringLiteral("\r\n") +
                dates;
    }
    return head + QStringLiteral("  ");
}

// Runs one step of report generation. It checks the selected file, its Template_ID and the
// personnel rule, then calls GenerateReportTable. A result of -2 closes the form, any other
// negative result shows an error, 0 leaves the form busy for a later call, and a positive result
// hands the file to the print master.
void TOrvCReportsFrm::NextProcessingStep()
{
    if (Generating)
        return; // called from the pump of the step under way
    // A hidden window or a step of -1, set by closeEvent's cancel, ends the work by closing
    // instead of going on.
    if (!isVisible() || ProcessingStep < 0) {
        PostClose();
        return;
    }
    QListWidgetItem *line = ReportsList->currentItem();
    if (!line)
        return;
    SetBusy(true);
    const QString file = SelectedReportFile();
    const auto fail = [this](const QString &text, const QString &caption, unsigned flags) {
        SetBusy(false);
        Box(text, caption, flags);
        ProcessingStep = 0;
    };
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        fail(QStringLiteral("Error : Report is not found."), ErrorCaption,
             platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    QString id;
    QString desc;
    try {
        const platform::IniFile ini(file);
        id = ini.ReadString(MainSection, QStringLiteral("Template_ID"), {});
        desc = ini.ReadString(MainSection, QStringLiteral("Report_Desc"), {});
    } catch (const std::exception &e) {
        AGlobalError(std::string(e.what()) + "\nTOrvCReportsFrm::NextProcessingStep");
    }
    if (id.isEmpty()) {
        fail(QStringLiteral("Error : Report File maybe corrupted."), ErrorCaption,
             platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    // Trip reports need one person: index 0 is "All", and a negative index means no person is
    // chosen.
    if (!TemplatesMode && WithTrips && CbPersonnel->currentIndex() <= 0) {
        fail(QStringLiteral("For creation of report with trip information\nplease select "
                            "personnel."),
             QStringLiteral("Attention..."), platform::MB_OK | platform::MB_ICONINFORMATION);
        CbPersonnel->setFocus();
        return;
    }
    const std::int32_t r = GenerateReportTable(id.toStdString(), TypeCondition(), TemplatesMode);
    if (r == -2) {
        PostClose();
        ProcessingStep = 0;
        return;
    }
    if (r < 0) {
        // The print table's own message says what went wrong with its file.
        const QString why = GenerationError.isEmpty()
                                ? QString()
                                : QStringLiteral("\n") +
                                      QDir::toNativeSeparators(PrintTableDirectory()) +
                                      QStringLiteral(": ") + GenerationError;
        fail(QStringLiteral("Error of getting report data.") + why, ErrorCaption,
             platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    // Zero leaves the form busy and Generate off. Unlocking is left to a later call that continues
    // the generation.
    if (r == 0)
        return;

    TCustomPrintMaster *master = PrintMaster;
    if (!master) {
        SetBusy(false);
        ProcessingStep = 0;
        return;
    }
    // An open print master is closed first, so the new report parameters are used.
    if (master->GetActive())
        master->Close();
    APrintReportParams params;
    // Splits the path at its last "/". For ".../PrReports/trip2.drp", the name is "trip2.drp" and
    // the path is ".../PrReports/" with the slash kept.
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    params.SetName(file.mid(slash + 1).toUtf8().constData());
    params.SetPath(file.left(slash + 1).toUtf8().constData());
    const QString head = ReportHead(desc);
    master->SetHead(head.toUtf8().constData());
    master->SetOrientation(poPortrait);
    master->SetPrintObject(&params, potReport);
    master->SetPageNumber(1);
    // The step goes back to 0 before Execute, so a close while the print master is open is handled
    // as an ordinary close rather than a cancel.
    ProcessingStep = 0;
    // Templates mode opens the report for editing; report mode opens a preview.
    master->Execute(TemplatesMode ? petEditReport : petPreview);
    SetBusy(false);
}
