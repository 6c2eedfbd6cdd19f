/*
 * Implements the report editor window: a page with two rulers inside a scroll box, one band for
 * each print area, and one AMovedLabel for each other report object inside its area's band.
 * Top-group bands stack down from the page top and bottom-group bands stack up from the page
 * bottom, each with a splitter bar whose drag sets the band's height. Each object's Editor pointer
 * links it to its widget; ClearView resets these links and BuildView recreates them, and widget
 * geometry is written back into each object's Bounds. Selection holds object pointers, and
 * UpdateMenus repaints and enables from it. Adding or editing goes through a posted event to a
 * dialog that works on a copy; closing asks to save and reloads the template from file when not
 * saved.
 */
#include "printlib/editor/rep_edit_form.h"

#include "printlib/custom_report.h"
#include "printlib/dialog_seam.h"
#include "printlib/editor/edit_rep_obj.h"
#include "printlib/editor/moved_label.h"
#include "printlib/editor/rp_settings.h"
#include "printlib/extern_font.h"
#include "printlib/print_master.h"
#include "printlib/print_master_form.h"
#include "printlib/ruler.h"
#include "tessaly/common/global_error.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The posted add-or-edit message: the object (none for a new one) and the
// print area.
class AddEditEvent : public QEvent
{
public:
    // The type is QEvent::User plus AddEditMessage, the same sum that event() tests for. The
    // object pointer is raw, so the receiver must check it is still in the template before using
    // it.
    AddEditEvent(TPrMReportObject *object, std::int32_t area)
        : QEvent(static_cast<QEvent::Type>(QEvent::User + TRepEditForm::AddEditMessage)),
          Object(object), Area(area)
    {}
    TPrMReportObject *Object;
    std::int32_t Area;
};

// Fill colours for selected bands and labels. Silver is used only for a selected rectangle object.
const QColor Yellow(255, 255, 225);
const QColor Silver(192, 192, 192);

// Suffix added to a splitter's caption, chosen by the area's type. Any type not listed here, the
// footer area included, gets the footer text.
const char *groupName(std::uint8_t type)
{
    switch (type) {
    case rotTitleArea:
        return "   : [Title]";
    case rotHeaderArea:
        return "   : [Header]";
    case rotDetailsArea:
        return "   : [Details]";
    case rotTotalArea:
        return "   : [Total]";
    default:
        return "   : [Footer]";
    }
}

// The 16-pixel bar under a top band (over a bottom one): the area's caption
// and group, and a drag that sets the band's height.
class BandSplitter : public QWidget
{
public:
    // The square is green for a top band and dark blue for a bottom one. The caption is drawn in
    // bold, and a dark and a light line at the bottom give a raised edge.
    BandSplitter(QWidget *parent, QString text, bool bottom)
        : QWidget(parent), Text(std::move(text)), Bottom(bottom)
    {
        setCursor(Qt::SplitVCursor);
    }
    // Each callback is optional; a handler left empty is skipped.
    std::function<void()> OnStart;
    // `dy`: the whole drag since the press.
    std::function<void(int dy)> OnDrag;
    std::function<void()> OnDone;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Dark));
        painter.setBrush(Bottom ? QColor(0, 0, 128) : QColor(0, 128, 0));
        painter.drawRect(2, 3, 10, 9);
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(QRect(20, 1, width() - 20, height() - 2), Qt::AlignVCenter, Text);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, height() - 2, width(), height() - 2);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, height() - 1, width(), height() - 1);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The press is recorded in global coordinates. PlaceBands moves the splitter itself while
        // it is dragged, so a position local to the widget would drift under the mouse.
        Start = event->globalPosition().toPoint().y();
        if (OnStart)
            OnStart();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Moves with no left button held are ignored, so hovering reports nothing.
        if (!(event->buttons() & Qt::LeftButton) || !OnDrag)
            return;
        OnDrag(event->globalPosition().toPoint().y() - Start);
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (OnDone)
            OnDone();
    }

private:
    QString Text;
    bool Bottom;
    int Start = 0;
};

// A plain panel painted in one colour.
class FilledPanel : public QWidget
{
public:
    // The panel paints its whole rect in Fill and draws no frame.
    FilledPanel(QWidget *parent, const QColor &fill) : QWidget(parent), Fill(fill) {}
    void SetFill(const QColor &fill)
    {
        // Repaints only when the colour actually changes, which matters because UpdateMenus calls
        // this for every band on each refresh.
        if (Fill != fill) {
            Fill = fill;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Fill); }

private:
    QColor Fill;
};

// Wraps a source name in brackets and quotes for display. For example, Amount becomes ["Amount"].
QString bracketed(const QString &source)
{
    return QStringLiteral("[\"") + source + QStringLiteral("\"]");
}

} // namespace

// Without a report the window schedules its own close and builds nothing. Every later method
// checks Template or relies on the widgets built below.
TRepEditForm::TRepEditForm(TPrintMasterForm *printWindow, TCustomPrintMaster &master,
                           TPrMCustomReport *report)
    : QWidget(nullptr, Qt::Window), Template(report), Master(master), PrintWindow(printWindow)
{
    setObjectName(QStringLiteral("TRepEditForm"));
    setWindowTitle(QStringLiteral("Report editor"));
    setAttribute(Qt::WA_DeleteOnClose);
    if (!report) {
        // Queued, so the close runs from the event loop after construction has finished; the
        // window then deletes itself because of WA_DeleteOnClose.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (printWindow) {
        setWindowIcon(printWindow->windowIcon());
        setMinimumSize(printWindow->minimumSize());
        // A normal-state print window lends its geometry directly. A maximised or minimised one
        // lends only its restored size.
        if (printWindow->windowState() == Qt::WindowNoState) {
            setGeometry(printWindow->geometry());
        } else {
            // Sized before it is placed: a window Qt sizes by itself when its
            // state is set or it is shown loses the frame from its position,
            // and would come back from maximised with its title bar above the
            // screen, at the size of its contents.
            resize(printWindow->normalGeometry().size());
            move(0, 0);
        }
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The menus are built first because layout->setMenuBar needs MainMenu1, and UpdateMenus looks
    // up actions by object name.
    BuildMenus();
    layout->setMenuBar(MainMenu1);
    MainEditorPanel = new QWidget(this);
    MainEditorPanel->setObjectName(QStringLiteral("MainEditorPanel"));
    layout->addWidget(MainEditorPanel);
    HorzRuler = new TRuler(MainEditorPanel);
    HorzRuler->setObjectName(QStringLiteral("HorzRuler"));
    HorzRuler->SetRulerType(rtHorz);
    HorzRuler->SetIndexedValue(0, 37);
    VertRuler = new TRuler(MainEditorPanel);
    VertRuler->setObjectName(QStringLiteral("VertRuler"));
    VertRuler->SetRulerType(rtVert);
    VertRuler->SetIndexedValue(0, 37);
    for (TRuler *ruler : {HorzRuler, VertRuler}) {
        QFont small = font();
        small.setPointSize(7);
        ruler->setFont(small);
    }
    PreviewScroll = new QScrollArea(MainEditorPanel);
    PreviewScroll->setObjectName(QStringLiteral("PreviewScroll"));
    PreviewScroll->setFrameShape(QFrame::NoFrame);
    PreviewScroll->setBackgroundRole(QPalette::Dark);
    // The preview panel has no parent until setWidget, and after that the scroll area owns it.
    PreviewPanel = new QWidget;
    PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    PreviewScroll->setWidget(PreviewPanel);
    // The scroll box holds the focus and scrolls by itself: the editor's keys
    // and wheel steps come first.
    PreviewScroll->installEventFilter(this);
    PreviewScroll->viewport()->installEventFilter(this);
    // BackShape1 becomes a one-pixel black border around the page and BackShape2 a shadow offset
    // by 3 pixels. LayoutPage places both.
    BackShape1 = new FilledPanel(PreviewPanel, Qt::black);
    BackShape2 = new FilledPanel(PreviewPanel, Qt::black);
    const QColor face = palette().color(QPalette::Button);
    // Each channel lies halfway between the button colour and white. For example, a face of 240
    // gives 240 + 15/2 = 247.
    PagePanel = new FilledPanel(PreviewPanel, QColor(face.red() + (255 - face.red()) / 2,
                                                     face.green() + (255 - face.green()) / 2,
                                                     face.blue() + (255 - face.blue()) / 2));
    PagePanel->setObjectName(QStringLiteral("PagePanel"));
    // The template takes the editor's page size. The page panel is 15 pixels wider than PageWidth,
    // which leaves room for the strip beside each band.
    Template->PageWidth = PageWidth;
    Template->PageHeight = PageHeight;
    PagePanel->setFixedSize(PageWidth + 15, PageHeight);
    // Scrolling moves the page under the fixed rulers, so both scroll bars redraw the ruler
    // origins.
    connect(PreviewScroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TRepEditForm::UpdateRulers);
    connect(PreviewScroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TRepEditForm::UpdateRulers);
    // The window state is set after the fixed-size setup so the window opens in the print window's
    // state.
    setWindowState(printWindow ? printWindow->windowState() : Qt::WindowNoState);
    UpdateMenus();
    LayoutPage();
}

// ClearView deletes widgets and may reach template code. Exceptions are reported through
// AGlobalError rather than let out of the destructor.
TRepEditForm::~TRepEditForm()
{
    try {
        ClearView();
    } catch (const std::exception &e) {
        AGlobalError(std::string(e.what()) + "\nTRepEditForm::ClearView");
    }
}

void TRepEditForm::BuildMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    ObjPopupMenu = new QMenu(this);
    ObjPopupMenu->setObjectName(QStringLiteral("ObjPopupMenu"));
    // Each action gets an object name so MenuAction can find it later; the popup menu's actions
    // are looked up the same way.
    const auto item = [this](const char *name, const QString &text, auto handler) {
        QAction *action = MainMenu1->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    const auto popup = [this](const char *name, const QString &text, auto handler) {
        QAction *action = ObjPopupMenu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    item("AddObj", QStringLiteral("&Add "), [this] { AddObjClick(); });
    item("EditObj", QStringLiteral("&Edit "), [this] { EditObjClick(); });
    item("MDefault", QStringLiteral("De&fault size "), [this] { ppDefaultClick(); });
    item("DelObj", QStringLiteral("&Delete "), [this] { DelObjClick(); });
    // Moving applies only to the first selected object. MoveArea returns false when that object is
    // not an area, or when no neighbour of the same group exists.
    item("MMoveTop", QStringLiteral("Move to &top "), [this] {
        if (!Selection.empty())
            MoveArea(Selection.front()->PrintArea, true, true);
    });
    item("MMoveBottom", QStringLiteral("Move to &bottom "), [this] {
        if (!Selection.empty())
            MoveArea(Selection.front()->PrintArea, false, true);
    });
    item("MSettings", QStringLiteral("&Properties"), [this] { MSettingsClick(); });
    item("MSave", QStringLiteral("&Save "), [this] { MSaveClick(); });
    item("CloseForm", QStringLiteral("&Close "), [this] { close(); });
    popup("ppAdd", QStringLiteral("Add"), [this] { ppAddClick(); });
    popup("ppEdit", QStringLiteral("Edit"), [this] { EditObjClick(); });
    popup("ppDefault", QStringLiteral("Default size"), [this] { ppDefaultClick(); });
    popup("ppDelete", QStringLiteral("Delete"), [this] { DelObjClick(); });
    ObjPopupMenu->addSeparator();
    popup("ppMTop", QStringLiteral("Move area to top"), [this] {
        if (!Selection.empty())
            MoveArea(Selection.front()->PrintArea, true, true);
    });
    popup("ppMBottom", QStringLiteral("Move area to bottom"), [this] {
        if (!Selection.empty())
            MoveArea(Selection.front()->PrintArea, false, true);
    });
    ObjPopupMenu->addSeparator();
    popup("ppSettings", QStringLiteral("Properties"), [this] { MSettingsClick(); });
    popup("ppSave", QStringLiteral("Save"), [this] { MSaveClick(); });
    ObjPopupMenu->addSeparator();
    popup("ppClose", QStringLiteral("Close"), [this] { close(); });
    // The popup shows copies of the main menu actions. Just before it opens, each copy takes the
    // enabled state that UpdateMenus gave to its main-menu twin.
    connect(ObjPopupMenu, &QMenu::aboutToShow, this, [this] {
        const std::pair<const char *, const char *> pairs[] = {
            {"ppEdit", "EditObj"},        {"ppDelete", "DelObj"},    {"ppMTop", "MMoveTop"},
            {"ppMBottom", "MMoveBottom"}, {"ppDefault", "MDefault"}, {"ppSave", "MSave"}};
        for (const auto &[popupName, mainName] : pairs)
            MenuAction(popupName)->setEnabled(MenuAction(mainName)->isEnabled());
    });
}

// findChild searches recursively, so this finds actions owned by either menu. Every name passed in
// is assigned in BuildMenus; an unknown name would return null.
QAction *TRepEditForm::MenuAction(const char *name) const
{
    return findChild<QAction *>(QString::fromLatin1(name));
}

void TRepEditForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutPage();
}

void TRepEditForm::LayoutPage()
{
    // resizeEvent can arrive from the constructor's setGeometry before the panels exist.
    if (!MainEditorPanel)
        return;
    const int ruler = 24;
    const QSize area = MainEditorPanel->size();
    // The horizontal ruler runs the whole width, its free square at the left
    // over the vertical ruler.
    HorzRuler->setGeometry(0, 0, area.width(), ruler);
    VertRuler->setGeometry(0, ruler, ruler, std::max(area.height() - ruler, 0));
    PreviewScroll->setGeometry(ruler, ruler, std::max(area.width() - ruler, 0),
                               std::max(area.height() - ruler, 0));
    const QSize client = PreviewScroll->viewport()->size();
    const QSize pageSize = PagePanel->size();
    // The panel is at least as large as the viewport and at least 100 pixels larger than the page
    // in each direction. The page is then centred on it. For example, a 800x600 viewport and a
    // 615x900 page give an 800x1000 panel with the page at (92, 50).
    PreviewPanel->resize(std::max(client.width(), pageSize.width() + 100),
                         std::max(client.height(), pageSize.height() + 100));
    const QPoint pageAt((PreviewPanel->width() - pageSize.width()) / 2,
                        (PreviewPanel->height() - pageSize.height()) / 2);
    PagePanel->move(pageAt);
    BackShape1->setGeometry(QRect(pageAt, pageSize).adjusted(-1, -1, 1, 1));
    BackShape2->setGeometry(QRect(pageAt + QPoint(3, 3), pageSize));
    // The shadow goes behind the page and its border, so only its offset edge shows.
    BackShape2->lower();
    UpdateRulers();
}

void TRepEditForm::UpdateRulers()
{
    if (!PreviewPanel)
        return;
    const QPoint panel = PreviewPanel->pos();
    // The panel's x turns negative as the view scrolls right, so the ruler's zero follows the
    // page. The strip width is added so that horizontal 0 lines up with the inner area of each
    // band, not the page edge.
    const int zero = panel.x() + PagePanel->x() + VertRuler->width() + StripWidth - 3;
    HorzRuler->SetZeroPozition(zero);
    HorzRuler->SetEndPozition(zero + PagePanel->width());
    const int top = panel.y() + PagePanel->y() - 1;
    VertRuler->SetZeroPozition(top);
    VertRuler->SetEndPozition(top + PagePanel->height());
}

void TRepEditForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The strip beside each band is as wide as "33" in the ruler font plus 6 pixels. It is
    // measured on show, when the font is final, and it must be known before BuildView places any
    // band.
    StripWidth = VertRuler ? VertRuler->fontMetrics().horizontalAdvance(QStringLiteral("33")) + 6
                           : StripWidth;
    // The horizontal ruler's 0 sits by the strip beside each band.
    UpdateRulers();
    if (!Template)
        return;
    setWindowTitle(QString::fromUtf8(Master.GetMasterCaption()) +
                   QStringLiteral(" [Report editor] - ") + Template->GetReportDesc());
    // The view is rebuilt on every show, so a hidden editor picks up template changes.
    BuildView();
}

void TRepEditForm::ClearView()
{
    for (const Band &band : BandList) {
        // Deleting a band's panel also deletes its ruler, its inner area and every label inside
        // it, since they are its children. Only the splitter, which is a child of the page, needs
        // its own delete.
        delete band.Splitter;
        delete band.Panel;
    }
    BandList.clear();
    // Resets every Editor link, so no object keeps a pointer to a widget that was just deleted.
    if (Template)
        for (const auto &o : Template->Objects)
            o->Editor = nullptr;
}

void TRepEditForm::BuildView()
{
    if (!Template)
        return;
    Template->RemoveOrphans();
    ClearView();
    // Drops selected pointers that RemoveOrphans or an earlier deletion took out of the template.
    // This keeps later code from dereferencing them.
    std::erase_if(Selection, [this](const TPrMReportObject *o) {
        return std::none_of(Template->Objects.begin(), Template->Objects.end(),
                            [o](const auto &kept) { return kept.get() == o; });
    });
    // Three passes create bands in group order 0, 1, 2, with each group's areas in template order.
    // Objects with a negative group are not areas and are skipped here.
    for (int pass = 0; pass < 3; ++pass)
        for (const auto &object : Template->Objects) {
            TPrMReportObject &area = *object;
            const int group = area.GetAreaGroup();
            if (group < 0 || (pass == 0 && group != 0) || (pass == 1 && group != 1) ||
                (pass == 2 && group != 2))
                continue;
            // An area with zero or negative height gets 1 pixel, so its band still has a visible
            // panel.
            if (area.Bounds.Bottom <= area.Bounds.Top)
                area.Bounds.Bottom = area.Bounds.Top + 1;
            Band band;
            band.Area = &area;
            band.Bottom = group == 2;
            band.Panel = new QWidget(PagePanel);
            // Names carry the area id, so each band and its inner area can be told apart by object
            // name.
            band.Panel->setObjectName(QStringLiteral("Band") + QString::number(area.PrintArea));
            band.Ruler = new TRuler(band.Panel);
            band.Ruler->SetRulerType(rtVert);
            band.Ruler->SetIndexedValue(0, 37);
            band.Ruler->SetPaintBackground(false);
            QFont small = font();
            small.setPointSize(7);
            band.Ruler->setFont(small);
            // White of its own: a widget without a background role takes the
            // one of the page's scroll box, its dark surround.
            band.Ruler->setAutoFillBackground(true);
            band.Ruler->setBackgroundRole(QPalette::Window);
            QPalette white = band.Ruler->palette();
            white.setColor(QPalette::Window, Qt::white);
            band.Ruler->setPalette(white);
            band.Inner = new FilledPanel(band.Panel, Qt::white);
            band.Inner->setObjectName(QStringLiteral("Area") + QString::number(area.PrintArea));
            // The inner area is watched so that a click on an empty part of a band selects the
            // area itself, through eventFilter.
            band.Inner->installEventFilter(this);
            band.Inner->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(band.Inner, &QWidget::customContextMenuRequested, this,
                    [this, inner = band.Inner](const QPoint &at) {
                        PopupControl = inner;
                        ObjPopupMenu->popup(inner->mapToGlobal(at));
                    });
            // The inner panel stands in for the area, so ObjectOf(inner) returns the area object.
            area.Editor = band.Inner;
            auto *splitter = new BandSplitter(
                PagePanel, area.Caption + QLatin1String(groupName(area.Type)), band.Bottom);
            splitter->setObjectName(area.Name);
            splitter->setToolTip(area.Caption);
            band.Splitter = splitter;
            // The callbacks capture the band's index rather than a reference, because push_back
            // may move BandList's contents. The index stays valid until the next ClearView.
            const std::size_t index = BandList.size();
            splitter->OnStart = [this, index] {
                SplitStartHeight = BandList[index].Panel->height();
            };
            // The bands follow the drag.
            splitter->OnDrag = [this, index](int dy) {
                Band &b = BandList[index];
                // The band cannot shrink above its lowest label. A bottom band's splitter lies
                // above it, so dragging up (negative dy) makes it taller. For example, starting at
                // 100 with dy = -20, a top band becomes 80 and a bottom band 120.
                int minimum = 1;
                for (QWidget *child : b.Inner->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                    minimum = std::max(minimum, child->y() + child->height());
                const int resized = std::max(SplitStartHeight + (b.Bottom ? -dy : dy), minimum);
                b.Area->Bounds.Bottom = b.Area->Bounds.Top + resized;
                SetModified();
                PlaceBands();
            };
            // Rebuilt after the splitter's own handler has returned.
            splitter->OnDone = [this] {
                // Rebuilding deletes this splitter, so it is deferred until the mouse handler that
                // called it has returned.
                QMetaObject::invokeMethod(this, &TRepEditForm::BuildView, Qt::QueuedConnection);
            };
            for (QWidget *w :
                 {band.Panel, static_cast<QWidget *>(band.Ruler), band.Inner, band.Splitter})
                w->show();
            BandList.push_back(band);
        }
    PlaceBands();
    for (const auto &object : Template->Objects) {
        TPrMReportObject &o = *object;
        if (o.IsPrintArea())
            continue;
        const Band *band = BandOf(o.PrintArea);
        if (!band)
            continue;
        auto *label = new AMovedLabel(band->Inner);
        // Each label's name is built from its object's address, which gives it a name unique
        // within the view.
        label->setObjectName(QStringLiteral("RepObj") +
                             QString::number(reinterpret_cast<std::uintptr_t>(&o)));
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QWidget::customContextMenuRequested, this, [this, label](const QPoint &at) {
            PopupControl = label;
            ObjPopupMenu->popup(label->mapToGlobal(at));
        });
        label->OnMouseDown = [this](AMovedLabel *l, Qt::MouseButton button,
                                    Qt::KeyboardModifiers shift, int,
                                    int) { SelectByMouse(l, button, shift); };
        label->OnChange = [this](AMovedLabel *l) {
            SetModified();
            UpdateFromLabel(l);
        };
        o.Editor = label;
        ShowObject(&o);
        label->show();
    }
    // When nothing survives in the selection, the first shown non-area object is selected, so the
    // edit and delete actions have a target.
    if (Selection.empty())
        for (const auto &o : Template->Objects)
            if (!o->IsPrintArea() && o->Editor) {
                Selection.push_back(o.get());
                break;
            }
    // Constraints run after all labels exist, so each band grows to fit any label that reaches
    // below it.
    UpdateAreaConstraints();
    UpdateMenus();
}

void TRepEditForm::PlaceBands()
{
    const int width = PagePanel->width();
    int top = 0;
    int bottom = PagePanel->height();
    for (const Band &band : BandList) {
        TPrMReportObject &area = *band.Area;
        // Heights come from each area's Bounds, clamped to 1..PageHeight. The 64-bit clamp keeps a
        // huge Bounds value from overflowing.
        const int height =
            static_cast<int>(std::clamp<std::int64_t>(area.Height(), 1, std::int64_t{PageHeight}));
        // Top bands go down from y = 0, each followed by its splitter. Bottom bands go up from the
        // page bottom, each with its splitter above it. For example, with page height 900 and a
        // 16-pixel splitter, a 50-pixel bottom band spans 850..900 and its splitter 834..850.
        if (!band.Bottom) {
            band.Panel->setGeometry(0, top, width, height);
            top += height;
            band.Splitter->setGeometry(0, top, width, SplitterHeight);
            top += SplitterHeight;
        } else {
            band.Panel->setGeometry(0, bottom - height, width, height);
            bottom -= height;
            band.Splitter->setGeometry(0, bottom - SplitterHeight, width, SplitterHeight);
            bottom -= SplitterHeight;
        }
        band.Ruler->setGeometry(0, 0, StripWidth, height);
        band.Inner->setGeometry(StripWidth, 0, width - StripWidth, height);
        // The area's Bounds are rewritten as page coordinates without the strip, so the model
        // records where the band actually landed.
        area.Bounds = {0, band.Panel->y(), width - StripWidth, band.Panel->y() + height};
    }
}

// Returns the first band with this area id. The pointer refers into BandList and is valid only
// until BandList changes.
const TRepEditForm::Band *TRepEditForm::BandOf(std::int32_t areaId) const
{
    for (const Band &band : BandList)
        if (band.Area->PrintArea == areaId)
            return &band;
    return nullptr;
}

AMovedLabel *TRepEditForm::LabelOf(const TPrMReportObject *object) const
{
    return object ? qobject_cast<AMovedLabel *>(object->Editor) : nullptr;
}

// Puts the object's label in its band and sets its geometry, font, colour, alignment, text and
// picture from the object. Returns false without a label. When the area has no band it deletes the
// label, clears the link and returns false.
bool TRepEditForm::ShowObject(TPrMReportObject *object)
{
    AMovedLabel *label = LabelOf(object);
    if (!label)
        return false;
    const Band *band = BandOf(object->PrintArea);
    if (!band) {
        delete label;
        object->Editor = nullptr;
        return false;
    }
    if (label->parentWidget() != band->Inner) {
        // A new parent hides a widget.
        label->setParent(band->Inner);
        label->show();
    }
    const QSize client = band->Inner->size();
    TRect &b = object->Bounds;
    // The label is at least 2x2. A left edge beyond the client width is pulled back so the label
    // ends at the right edge. For example, with client width 500, Left 600 and width 100, left
    // becomes 400. Any remaining overhang is then cut.
    int w = std::max(b.Right - b.Left, 2);
    int h = std::max(b.Bottom - b.Top, 2);
    int left = b.Left > client.width() ? std::max(client.width() - w, 0) : std::max(b.Left, 0);
    int top = b.Top > client.height() ? std::max(client.height() - h, 0) : std::max(b.Top, 0);
    w = std::min(w, client.width() - left);
    h = std::min(h, client.height() - top);
    label->setGeometry(left, top, std::max(w, 2), std::max(h, 2));
    TExternFont font;
    object->AssignToFont(&font);
    QFont shown = font;
    label->setFont(shown);
    QPalette palette = label->palette();
    // The font colour is read with red in the low byte, green in the next and blue in the third.
    palette.setColor(QPalette::WindowText,
                     QColor(static_cast<int>(font.GetColor() & 0xFF),
                            static_cast<int>((font.GetColor() >> 8) & 0xFF),
                            static_cast<int>((font.GetColor() >> 16) & 0xFF)));
    label->setPalette(palette);
    label->SetAlignment(object->ObjAlignment);
    // Cleared before the switch, so only an image that actually loads keeps a picture.
    label->ClearPicture();
    QString text;
    switch (object->Type) {
    case rotDataField:
        text = QStringLiteral("_Data_field_") + bracketed(object->Source);
        break;
    case rotImage: {
        text = QStringLiteral("_Image_") + bracketed(object->Source);
        const QString file = Template->GetReportPath() + object->Source;
        QImage picture;
        // A picture is read only for a non-empty source without a slash that names an existing
        // file under the report's path. Anything else shows the "not found" text.
        if (!object->Source.isEmpty() && !object->Source.contains(QLatin1Char('/')) &&
            QFileInfo(file).isFile())
            picture = QImageReader(file).read();
        if (picture.isNull()) {
            text += QStringLiteral(" is not found");
        } else {
            label->SetPicture(picture);
            // Height follows the picture's aspect at the current width, with at least 2. For
            // example, a 200x100 picture at width 150 gives height 75.
            label->resize(
                label->width(),
                std::max(picture.height() * label->width() / std::max(picture.width(), 1), 2));
        }
        break;
    }
    case rotLabel:
        text = object->Caption;
        break;
    case rotDate:
        text = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
        break;
    case rotTime:
        text = QLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
        break;
    default: {
        // The objects shown by a fixed name.
        static const std::pair<int, const char *> named[] = {
            {rotReportDesc, "_Report Desc"},    {rotRectangle, "_Rectangle"},
            {rotPageNumber, "_Page_No"},        {rotRecordsInReport, "_Rec_In_Report"},
            {rotRecordsInPage, "_Rec_In_Page"}, {rotRecordNumber, "_Rec_No"}};
        for (const auto &[type, name] : named)
            if (object->Type == type)
                text = QString::fromLatin1(name);
        static const char *const sums[] = {"_Sum_in_page_", "_Max_in_page_", "_Min_in_page_",
                                           "_Full_Sum_",    "_Full_Max_",    "_Full_Min_"};
        // Sum-style types pick their prefix by offset from rotPageSum, so the six names line up
        // with rotPageSum through rotFullMin in order.
        if (object->Type >= rotPageSum && object->Type <= rotFullMin)
            text = QString::fromLatin1(sums[object->Type - rotPageSum]) + bracketed(object->Source);
        break;
    }
    }
    label->SetText(text);
    label->setToolTip(text);
    // Writes the clamped geometry back into Bounds and re-checks the band's height.
    UpdateFromLabel(label);
    return true;
}

void TRepEditForm::UpdateFromLabel(AMovedLabel *label)
{
    if (!label)
        return;
    // The tooltip stays only while the text does not fit, allowing a 5-pixel margin on the width.
    const QFontMetrics metrics(label->font());
    const QRect needed = metrics.boundingRect(label->Text());
    label->setToolTip(needed.width() > label->width() - 5 || needed.height() > label->height()
                          ? label->Text()
                          : QString());
    // Bounds are relative to the band's inner area, the label's parent.
    if (TPrMReportObject *o = ObjectOf(label))
        o->Bounds = {label->x(), label->y(), label->x() + label->width(),
                     label->y() + label->height()};
    UpdateAreaConstraints();
}

void TRepEditForm::UpdateAreaConstraints()
{
    bool grown = false;
    for (Band &band : BandList) {
        int minimum = 1;
        // A band's minimum height is the lowest bottom edge among its labels, and at least 1.
        for (QWidget *child : band.Inner->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            minimum = std::max(minimum, child->y() + child->height());
        const int before = band.Panel->height();
        // Qt grows a widget that is smaller than its new minimum, and that growth is how the band
        // stretches to fit its labels.
        band.Panel->setMinimumHeight(minimum);
        grown = grown || band.Panel->height() != before;
        band.Area->Bounds = {0, band.Panel->y(), band.Panel->width() - StripWidth,
                             band.Panel->y() + band.Panel->height()};
    }
    // A band raised to its minimum (a picture taller than the band) pushes
    // the bands after it along, as its area's height now says.
    if (grown)
        PlaceBands();
}

// A linear search through the template. It matches labels and band inner areas alike, so an inner
// area maps to its area object.
TPrMReportObject *TRepEditForm::ObjectOf(const QWidget *control) const
{
    if (!Template || !control)
        return nullptr;
    for (const auto &o : Template->Objects)
        if (o->Editor == control)
            return o.get();
    return nullptr;
}

bool TRepEditForm::IsSelected(const TPrMReportObject *object) const
{
    return std::find(Selection.begin(), Selection.end(), object) != Selection.end();
}

void TRepEditForm::SelectByMouse(QWidget *control, Qt::MouseButton button,
                                 Qt::KeyboardModifiers shift)
{
    // Shift with the right button leaves the selection alone, so the context menu acts on
    // everything already selected. Without shift, the clicked object replaces the selection.
    const bool withShift = shift & Qt::ShiftModifier;
    if (withShift && button == Qt::RightButton)
        return;
    if (!withShift)
        Selection.clear();
    ToggleSelection(control);
}

void TRepEditForm::ToggleSelection(QWidget *control)
{
    TPrMReportObject *o = ObjectOf(control);
    if (!o)
        return;
    if (IsSelected(o))
        std::erase(Selection, o);
    else
        Selection.push_back(o);
    // Areas and ordinary objects are never selected together. Once any ordinary object is
    // selected, every area is dropped from the selection.
    if (std::any_of(Selection.begin(), Selection.end(),
                    [](const TPrMReportObject *s) { return !s->IsPrintArea(); }))
        std::erase_if(Selection, [](const TPrMReportObject *s) { return s->IsPrintArea(); });
    UpdateMenus();
}

void TRepEditForm::SelectNext()
{
    if (!Template || Template->Objects.empty())
        return;
    // Steps through all template objects, areas included, starting after the first selected one
    // and wrapping to the start. The selection becomes that single object.
    std::size_t next = 0;
    if (!Selection.empty())
        for (std::size_t i = 0; i < Template->Objects.size(); ++i)
            if (Template->Objects[i].get() == Selection.front()) {
                next = (i + 1) % Template->Objects.size();
                break;
            }
    Selection = {Template->Objects[next].get()};
    UpdateMenus();
}

void TRepEditForm::UpdateMenus()
{
    const bool any = !Selection.empty();
    MenuAction("EditObj")->setEnabled(any);
    MenuAction("DelObj")->setEnabled(any);
    MenuAction("MSave")->setEnabled(Modified);
    bool areaSelected = false;
    bool labelSelected = false;
    for (const Band &band : BandList) {
        const bool selected = IsSelected(band.Area);
        // A selected area's band is shown in yellow, and the others in white.
        static_cast<FilledPanel *>(band.Inner)->SetFill(selected ? Yellow : QColor(Qt::white));
        areaSelected = areaSelected || selected;
    }
    if (Template)
        for (const auto &o : Template->Objects) {
            AMovedLabel *label = LabelOf(o.get());
            if (!label)
                continue;
            const bool selected = IsSelected(o.get());
            labelSelected = labelSelected || selected;
            const bool rectangle = o->Type == rotRectangle;
            // Resizable first: the frame setters repaint at once, and a
            // resizable label paints its square.
            const bool single = selected && Selection.size() == 1;
            label->Movable = single;
            label->Resizable = single;
            label->OnDblClick =
                single ? [this](AMovedLabel *) { EditObjClick(); } : AMovedLabel::TLabelEvent();
            // Rectangles are painted black when unselected and silver when selected. Other labels
            // are white or yellow.
            label->SetBackground(selected ? (rectangle ? Silver : Yellow)
                                          : (rectangle ? QColor(Qt::black) : QColor(Qt::white)));
            label->SetFrameColor(selected ? QColor(Qt::blue) : QColor(Qt::black));
            label->SetFrameStyle(selected ? Qt::DotLine : Qt::SolidLine);
        }
    const TPrMReportObject *first = any ? Selection.front() : nullptr;
    const bool area = first && first->IsPrintArea();
    // MoveArea runs here as a dry run with doIt false, only to test whether a same-group neighbour
    // exists in that direction.
    MenuAction("MMoveTop")->setEnabled(area && MoveArea(first->PrintArea, true, false));
    MenuAction("MMoveBottom")->setEnabled(area && MoveArea(first->PrintArea, false, false));
    // Default size applies only when labels, and no areas, are selected.
    MenuAction("MDefault")->setEnabled(labelSelected && !areaSelected);
}

void TRepEditForm::SetModified()
{
    Modified = true;
    MenuAction("MSave")->setEnabled(true);
}

void TRepEditForm::PostAddOrEdit(TPrMReportObject *object, std::int32_t areaId)
{
    // The add or edit runs later from the event loop, after the menu or mouse handler that asked
    // for it has returned, so the dialog never opens inside that handler.
    QCoreApplication::postEvent(this, new AddEditEvent(object, areaId));
}

bool TRepEditForm::event(QEvent *event)
{
    if (event->type() == static_cast<QEvent::Type>(QEvent::User + AddEditMessage)) {
        const auto *message = static_cast<AddEditEvent *>(event);
        AddOrEditObject(message->Object, message->Area);
        return true;
    }
    return QWidget::event(event);
}

void TRepEditForm::AddObjClick()
{
    // A new object goes into the first area in template order, or into id 0 when there is none.
    std::int32_t area = 0;
    if (Template)
        for (const auto &o : Template->Objects)
            if (o->IsPrintArea()) {
                area = o->PrintArea;
                break;
            }
    PostAddOrEdit(nullptr, area);
}

void TRepEditForm::ppAddClick()
{
    // The popup's source control decides the area. A label gives its object's area, and a band's
    // inner area gives the area itself.
    if (const TPrMReportObject *o = ObjectOf(PopupControl))
        PostAddOrEdit(nullptr, o->PrintArea);
    else
        AddObjClick();
}

void TRepEditForm::EditObjClick()
{
    if (Selection.empty())
        return;
    // Editing acts on one object, so the selection is cut to its first entry.
    Selection.resize(1);
    UpdateMenus();
    PostAddOrEdit(Selection.front(), Selection.front()->PrintArea);
}

void TRepEditForm::AddOrEditObject(TPrMReportObject *object, std::int32_t areaId)
{
    if (!Template)
        return;
    const bool edit = object != nullptr;
    // The posted pointer may be stale by the time the event arrives; an object no longer in the
    // template is ignored.
    if (edit && std::none_of(Template->Objects.begin(), Template->Objects.end(),
                             [object](const auto &o) { return o.get() == object; }))
        return;
    // The dialog works on a copy, so cancelling leaves the original untouched.
    auto copy = std::make_unique<TPrMReportObject>();
    bool wasArea = false;
    if (edit) {
        *copy = *object;
        wasArea = object->IsPrintArea();
    } else {
        const TExternFont font(this->font());
        copy->AssignFromFont(&font);
        // A new object repeats the last added type, unless that type is from rotTitleArea upward,
        // in which case it becomes a label.
        copy->Type = LastType >= rotTitleArea ? std::uint8_t{rotLabel} : LastType;
        copy->PrintArea = areaId;
    }
    if (!ObjectDialog)
        ObjectDialog = new TEditRepObj(this);
    // The one dialog is reused, so an open instance is rejected before it is loaded again.
    if (ObjectDialog->isVisible())
        ObjectDialog->reject();
    ObjectDialog->SetObject(copy.get(), Template, edit);
    if (vokprint::ExecDialog(*ObjectDialog) != QDialog::Accepted)
        return;
    SetModified();
    Template->DropCache();
    TPrMReportObject *shown = object;
    if (edit) {
        // The original keeps its widget link through the assignment, so its label stays attached.
        QWidget *editor = object->Editor;
        *object = *copy;
        object->Editor = editor;
    } else {
        copy->Editor = nullptr;
        shown = copy.get();
        Template->Objects.push_back(std::move(copy));
    }
    // Creating an area, or changing an area into or out of one, changes the bands, so the whole
    // view is rebuilt.
    if (shown->IsPrintArea() || wasArea) {
        BuildView();
        return;
    }
    LastType = shown->Type;
    if (!shown->Editor) {
        // A new object in an area with no band gets no label, and ShowObject then returns false
        // for it.
        if (const Band *band = BandOf(shown->PrintArea)) {
            auto *label = new AMovedLabel(band->Inner);
            label->OnMouseDown = [this](AMovedLabel *l, Qt::MouseButton button,
                                        Qt::KeyboardModifiers shift, int,
                                        int) { SelectByMouse(l, button, shift); };
            label->OnChange = [this](AMovedLabel *l) {
                SetModified();
                UpdateFromLabel(l);
            };
            shown->Editor = label;
            label->show();
        }
    }
    ShowObject(shown);
    Selection = {shown};
    UpdateMenus();
}

void TRepEditForm::ppDefaultClick()
{
    for (TPrMReportObject *o : Selection) {
        AMovedLabel *label = LabelOf(o);
        if (!label)
            continue;
        // An image with a loaded picture goes to the picture's own size. Types other than report
        // description and below rotRecordsInReport go to 100x18 with the form's font and left
        // alignment. Everything else keeps its size.
        if (o->Type == rotImage && !label->GetBitmap().isNull()) {
            label->resize(label->GetBitmap().size());
        } else if (o->Type != rotReportDesc && o->Type < rotRecordsInReport) {
            label->resize(100, 18);
            const TExternFont font(this->font());
            o->AssignFromFont(&font);
            o->ObjAlignment = taLeftJustify;
        }
        o->Bounds = {label->x(), label->y(), label->x() + label->width(),
                     label->y() + label->height()};
        SetModified();
        // ShowObject re-clamps the new size into the band and writes the result back into Bounds.
        ShowObject(o);
    }
}

void TRepEditForm::DelObjClick()
{
    if (!Template)
        return;
    bool rebuild = false;
    // Walks by index. After a deletion the same index is kept, because DeleteObject moves the next
    // object into it.
    for (std::size_t i = 0; i < Template->Objects.size();) {
        TPrMReportObject *o = Template->Objects[i].get();
        if (!IsSelected(o)) {
            ++i;
            continue;
        }
        SetModified();
        // A selected object without a widget is skipped and stays in the template.
        if (!o->Editor) {
            ++i;
            continue;
        }
        if (o->IsPrintArea()) {
            // Each area deletion needs a yes; a no stops the whole loop, leaving any later
            // selected objects in place.
            if (!vokprint::AskYesNo(this, QStringLiteral("Warning"),
                                    QStringLiteral("Do you want to delete selected print area ?")))
                break;
            Selection.clear();
            rebuild = true;
        } else {
            // A label is deleted directly. An area's band, and the labels inside it, go with the
            // rebuild below.
            delete o->Editor;
        }
        std::erase(Selection, o);
        Template->DeleteObject(static_cast<int>(i));
    }
    Selection.clear();
    Template->DropCache();
    if (rebuild)
        BuildView();
    else
        UpdateMenus();
}

bool TRepEditForm::MoveArea(std::int32_t id, bool up, bool doIt)
{
    if (!Template)
        return false;
    int index = -1;
    TPrMReportObject *area = Template->FindArea(id, index);
    if (!area)
        return false;
    const int group = area->GetAreaGroup();
    // Bottom bands stack upward, so for group 2 "up" means a later index in the list. For the
    // other groups it means an earlier one.
    const bool later = (group == 2) == up;
    int target = -1;
    const int count = static_cast<int>(Template->Objects.size());
    for (int i = later ? index + 1 : index - 1; i >= 0 && i < count; i += later ? 1 : -1)
        if (Template->Objects[static_cast<std::size_t>(i)]->GetAreaGroup() == group) {
            target = i;
            break;
        }
    if (target < 0)
        return false;
    if (doIt) {
        // target is the neighbour's index from before the erase. Reinserting at that index puts
        // the area just past its neighbour in either direction, which swaps the two bands.
        auto moved = std::move(Template->Objects[static_cast<std::size_t>(index)]);
        Template->Objects.erase(Template->Objects.begin() + index);
        Template->Objects.insert(Template->Objects.begin() + target, std::move(moved));
        SetModified();
        BuildView();
    }
    return true;
}

void TRepEditForm::MSettingsClick()
{
    if (!Template)
        return;
    TRpSettings settings(this, *Template);
    if (vokprint::ExecDialog(settings) != QDialog::Accepted)
        return;
    SetModified();
    const QString desc = settings.Description();
    // An empty description leaves the current one and the window title as they are.
    if (!desc.isEmpty()) {
        Template->SetReportDesc(desc.toUtf8().constData());
        setWindowTitle(QString::fromUtf8(Master.GetMasterCaption()) +
                       QStringLiteral(" [Report editor] - ") + desc);
    }
}

bool TRepEditForm::SaveTemplate()
{
    if (Template->SaveToFile())
        return true;
    // The warning names the full path, made of the report path followed by the report name.
    vokprint::Warn(this, QStringLiteral("Report editor..."),
                   QStringLiteral("The report could not be saved to\n") +
                       Template->GetReportPath() + Template->GetReportName());
    return false;
}

void TRepEditForm::MSaveClick()
{
    if (!Template || !SaveTemplate())
        return;
    // Modified is cleared only after a successful save.
    Modified = false;
    MenuAction("MSave")->setEnabled(false);
}

void TRepEditForm::ResizeSelected(int dw, int dh)
{
    for (TPrMReportObject *o : Selection) {
        AMovedLabel *label = LabelOf(o);
        if (o->IsPrintArea() || !label || !label->parentWidget())
            continue;
        const QSize client = label->parentWidget()->size();
        // A picture keeps its aspect: a horizontal step recomputes the height and a vertical step
        // recomputes the width. For example, a 200x100 picture widened from 150 to 151 gets h =
        // 151*100/200 = 75.
        int w = std::min(label->width() + dw, client.width());
        int h = std::min(label->height() + dh, client.height());
        const QImage &picture = label->GetBitmap();
        if (!picture.isNull()) {
            if (dw != 0)
                h = picture.height() * w / std::max(1, picture.width());
            else
                w = picture.width() * h / std::max(1, picture.height());
        }
        // A step is refused when the label would fall below 2 pixels or cross the band's right or
        // bottom edge.
        if (w >= 2 && h >= 2 && label->x() + w <= client.width() &&
            label->y() + h <= client.height()) {
            label->resize(w, h);
            SetModified();
            UpdateFromLabel(label);
        }
    }
}

void TRepEditForm::MoveSelected(int dx, int dy)
{
    for (TPrMReportObject *o : Selection) {
        AMovedLabel *label = LabelOf(o);
        if (o->IsPrintArea() || !label || !label->parentWidget())
            continue;
        const QSize client = label->parentWidget()->size();
        // Each label is clamped inside its band, so a move past an edge stops at that edge.
        label->move(std::clamp(label->x() + dx, 0, std::max(client.width() - label->width(), 0)),
                    std::clamp(label->y() + dy, 0, std::max(client.height() - label->height(), 0)));
        SetModified();
        UpdateFromLabel(label);
    }
}

void TRepEditForm::keyPressEvent(QKeyEvent *event)
{
    // Only Shift and Ctrl count as modifiers. Shift with an arrow resizes, Ctrl with an arrow
    // moves, and a plain arrow scrolls 2 pixels sideways or 5 pixels vertically.
    const Qt::KeyboardModifiers m = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const int key = event->key();
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
    const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
    if (arrow && m == Qt::ShiftModifier) {
        ResizeSelected(dx, dy);
    } else if (arrow && m == Qt::ControlModifier) {
        MoveSelected(dx, dy);
    } else if (arrow && m == Qt::NoModifier) {
        QScrollBar *h = PreviewScroll->horizontalScrollBar();
        QScrollBar *v = PreviewScroll->verticalScrollBar();
        h->setValue(h->value() + 2 * dx);
        v->setValue(v->value() + 5 * dy);
        UpdateRulers();
    } else if (key == Qt::Key_Delete) {
        DelObjClick();
    } else if (key == Qt::Key_Escape) {
        close();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        EditObjClick();
    } else if (key == Qt::Key_Insert) {
        AddObjClick();
    } else if (key == Qt::Key_Space && m == Qt::NoModifier) {
        SelectNext();
    } else {
        // Unhandled keys go to the base class, which leaves them ignored. The scroll box's event
        // filter then lets them through.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TRepEditForm::wheelEvent(QWheelEvent *event)
{
    QScrollBar *v = PreviewScroll->verticalScrollBar();
    // Each wheel event scrolls a fixed 5 pixels, whatever the size of the delta.
    v->setValue(v->value() + (event->angleDelta().y() < 0 ? 5 : -5));
    UpdateRulers();
    event->accept();
}

bool TRepEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (PreviewScroll && watched == PreviewScroll && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepted in advance, so keyPressEvent's fall-through to the base class is the only thing
        // that un-accepts it. An unhandled key then reaches the scroll box.
        key->accept();
        keyPressEvent(key);
        if (key->isAccepted())
            return true;
    }
    if (PreviewScroll && watched == PreviewScroll->viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        // Wheel events on the viewport are always swallowed, so the scroll box never scrolls by
        // itself.
        return true;
    }
    // Watched widgets that map to an object are the band inner areas. A press selects the area,
    // and a double-click on a selected area edits it. The event still goes on afterwards, so the
    // context menu works.
    if (auto *inner = qobject_cast<QWidget *>(watched); inner && ObjectOf(inner)) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            SelectByMouse(inner, mouse->button(), mouse->modifiers());
        } else if (event->type() == QEvent::MouseButtonDblClick && IsSelected(ObjectOf(inner))) {
            EditObjClick();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TRepEditForm::closeEvent(QCloseEvent *event)
{
    if (Template) {
        int answer = QMessageBox::No;
        if (Modified) {
            answer = vokprint::AskYesNoCancel(this, QStringLiteral("Report editor..."),
                                              QStringLiteral("Do you want to save changes ?"));
            if (answer == QMessageBox::Cancel) {
                event->ignore();
                return;
            }
        }
        // Yes followed by a failed save keeps the window open with its changes.
        if (answer == QMessageBox::Yes && !SaveTemplate()) {
            // Nothing is lost: the editor stays open with the changes. The
            // save dropped any object whose area is gone; the view follows.
            BuildView();
            event->ignore();
            return;
        }
        ClearView();
        Selection.clear();
        // When the editor closes without saving, the template is reloaded from file, which
        // discards the edits made in memory.
        if (answer != QMessageBox::Yes)
            Template->LoadFromFile();
        Template->DropCache();
    }
    event->accept();
    // The print window takes back this window's state, and its geometry when in normal state,
    // before it is told that the editor has closed.
    if (TPrintMasterForm *window = PrintWindow) {
        const Qt::WindowStates state = windowState();
        window->setWindowState(state);
        if (state == Qt::WindowNoState)
            window->setGeometry(geometry());
        window->ReportEditorClosed(Master.ExecuteType == petEditReport);
    }
}
