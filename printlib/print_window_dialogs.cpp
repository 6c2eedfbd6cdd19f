/*
 * The print window's three dialogs: the printed-fields editor for a grid, the "Go to page" box and
 * the "Additional settings" dialog for the title, date and page-number bands and the margins. Each
 * reads and writes the TCustomPrintMaster it is given directly. The fields and page dialogs also
 * call back into the print window to restart its preview timer or refresh the preview. The
 * settings dialog runs in a fixed order: Fill copies the master into the controls, accept checks
 * that the margins leave room, Apply writes the values back, and the static Clamp then enforces
 * minimum margins. Centimetre edits are rewritten with one decimal whenever they lose focus.
 */
#include "printlib/print_window_dialogs.h"

#include "printlib/dialog_seam.h"
#include "printlib/page/page_units.h"
#include "printlib/print_grid.h"
#include "printlib/print_master.h"
#include "printlib/print_master_form.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/number_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// The order is fixed: index 0 is not printed, then 1 left, 2 centre and 3 right; LocationOf and
// Apply depend on it.
const QStringList Locations = {QStringLiteral("Not print"), QStringLiteral("Left"),
                               QStringLiteral("Center"), QStringLiteral("Right")};
// Offered in an editable list; Fill selects the master's style, or the first item when that style
// is not among these.
const QStringList DateStyles = {
    QStringLiteral("mm.dd.yyyy  hh:nn"), QStringLiteral("yyyy.mm.dd  hh:nn"),
    QStringLiteral("mm.dd.yyyy"),        QStringLiteral("yyyy.mm.dd"),
    QStringLiteral("yy.mm.dd  "),        QStringLiteral("mm.dd")};
const QStringList PageNumberStyles = {QStringLiteral("#"), QStringLiteral("Page No #"),
                                      QStringLiteral("Page #"), QStringLiteral("Page # of #")};

// Moves the first exact match to row `to`; a missing text changes nothing.
void MoveItem(QListWidget *list, const QString &text, int to)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    const int from = list->row(found.first());
    if (from != to)
        list->insertItem(to, list->takeItem(from));
}

// Removes and deletes every exact match; takeItem hands each item to the caller, so the delete is
// needed.
void RemoveItem(QListWidget *list, const QString &text)
{
    for (QListWidgetItem *item : list->findItems(text, Qt::MatchExactly))
        delete list->takeItem(list->row(item));
}

bool HasItem(const QListWidget *list, const QString &text)
{
    return !list->findItems(text, Qt::MatchExactly).isEmpty();
}

// Texts in list order, either all of them or only the selected ones.
QStringList Captions(const QListWidget *list, bool all)
{
    QStringList captions;
    for (int i = 0; i < list->count(); ++i)
        if (all || list->item(i)->isSelected())
            captions << list->item(i)->text();
    return captions;
}

// Clears the selection, then selects and makes current the first exact match; with no match
// nothing stays selected.
void SelectOnly(QListWidget *list, const QString &text)
{
    list->clearSelection();
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    found.first()->setSelected(true);
    list->setCurrentItem(found.first());
}

// Gives the Locations index: an item that is not printed is 0 whatever its alignment; a printed
// right-justified one is 3.
int LocationOf(bool printed, TAlignment alignment)
{
    if (!printed)
        return 0;
    return alignment == taLeftJustify ? 1 : alignment == taCenter ? 2 : 3;
}

// Always one decimal place, so 1.26 becomes "1.3".
QString Centimetres(double cm)
{
    return QString::number(cm, 'f', 1);
}

double CentimetresOf(const QLineEdit *edit)
{
    return AStrToDouble(edit->text().trimmed().toStdString());
}

// A dialog with a fixed border keeps the size of its form, or the size its
// controls need when that is more.
void FixSize(QDialog *dialog, QSize size)
{
    // Also fixes the size, so the dialog cannot be resized.
    dialog->setFixedSize(size.expandedTo(dialog->minimumSizeHint()));
}

// A combo box filled with the given items, either editable or a fixed choice.
QComboBox *List(QWidget *parent, const QStringList &items, bool editable)
{
    auto *box = new QComboBox(parent);
    box->addItems(items);
    box->setEditable(editable);
    return box;
}

} // namespace

// ---- Printed fields ---------------------------------------------------------

TPrMPrintFields::TPrMPrintFields(TPrintMasterForm *window, TCustomPrintMaster &master)
    : QDialog(window, Qt::Dialog | Qt::WindowStaysOnTopHint), Window(window), Master(master)
{
    // A dialog over the print window that stays on top of other windows.
    setObjectName(QStringLiteral("TPrMPrintFields"));
    setWindowTitle(QStringLiteral("Printed fields..."));
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Not printed"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Printed"), this), 0, 2);
    AvaiBox = new QListWidget(this);
    AvaiBox->setObjectName(QStringLiteral("AvaiBox"));
    AvaiBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PrintBox = new QListWidget(this);
    PrintBox->setObjectName(QStringLiteral("PrintBox"));
    PrintBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *buttons = new QVBoxLayout;
    const auto button = [this, buttons](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    // ">" and "<" move the selected captions; ">>" and "<<" move all of them.
    connect(button("BtAdd", ">"), &QPushButton::clicked, this, [this] { BtAddClick(false); });
    connect(button("BtAddAll", ">>"), &QPushButton::clicked, this, [this] { BtAddClick(true); });
    connect(button("BtDelete", "<"), &QPushButton::clicked, this, [this] { BtDeleteClick(false); });
    connect(button("BtDeleteAll", "<<"), &QPushButton::clicked, this,
            [this] { BtDeleteClick(true); });
    buttons->addStretch();
    layout->addWidget(AvaiBox, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->addWidget(PrintBox, 1, 2);
    VertBox = new QCheckBox(QStringLiteral("Print vertical lines"), this);
    HorBox = new QCheckBox(QStringLiteral("Print horizontal lines"), this);
    CbAllHead = new QCheckBox(QStringLiteral("Print all pages with grid header"), this);
    VertBox->setObjectName(QStringLiteral("VertBox"));
    HorBox->setObjectName(QStringLiteral("HorBox"));
    CbAllHead->setObjectName(QStringLiteral("CbAllHead"));
    layout->addWidget(VertBox, 2, 0, 1, 3);
    layout->addWidget(HorBox, 3, 0, 1, 3);
    layout->addWidget(CbAllHead, 4, 0, 1, 3);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("BtClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 5, 2);
    FixSize(this, QSize(462, 326));

    // A print object that is not a grid leaves the dialog empty, with no check-box handlers. The
    // close is queued, so it runs from the event loop after construction has finished.
    if (Master.PrintObjType != potGrid) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // Ticked before the handlers are connected: the first ticks change
    // nothing.
    VertBox->setChecked(Master.GridLines == 1 || Master.GridLines == 3);
    HorBox->setChecked(Master.GridLines == 2 || Master.GridLines == 3);
    CbAllHead->setChecked(Master.AllGridHeaders);
    // Each box adds or removes its own kind and keeps the other kind: ticking vertical at 2 gives
    // 3, and unticking it at 3 gives 2.
    connect(VertBox, &QCheckBox::clicked, this, [this](bool on) {
        const int lines = Master.GridLines;
        Master.GridLines = on ? (lines == 2 ? 3 : 1) : (lines == 3 ? 2 : 0);
        Window->RestartPreviewTimer();
    });
    connect(HorBox, &QCheckBox::clicked, this, [this](bool on) {
        const int lines = Master.GridLines;
        Master.GridLines = on ? (lines == 1 ? 3 : 2) : (lines == 3 ? 1 : 0);
        Window->RestartPreviewTimer();
    });
    connect(CbAllHead, &QCheckBox::clicked, this, [this](bool on) {
        Master.AllGridHeaders = on;
        Window->RestartPreviewTimer();
    });
    // Stops the preview timer once the lists are filled.
    FillLists();
    Window->StopPreviewTimer();
}

void TPrMPrintFields::FillLists()
{
    const auto *grid = static_cast<const TPrMDataGrid *>(Master.PrintObject);
    if (Master.PrintObjType != potGrid || !grid)
        return;
    TEventStrings &fields = *Master.PrintFields;
    // An empty PrintFields is first filled with every showing column's caption, in grid order.
    if (fields.Count() == 0) {
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            const TPrMGridColumn column = grid->Column(i);
            if (column.Showing)
                fields.Insert(fields.Count(), column.TitleCaption);
        }
    }
    // Walks backwards, so a removal does not shift the rows that are still to be checked.
    for (int i = PrintBox->count() - 1; i >= 0; --i)
        if (fields.IndexOf(PrintBox->item(i)->text()) < 0)
            delete PrintBox->takeItem(i);
    // Adds field lines that PrintBox does not have yet, at its end.
    for (const QString &line : fields.GetLines())
        if (!HasItem(PrintBox, line))
            PrintBox->addItem(line);
    int available = 0;
    int printed = 0;
    // Puts both lists in grid column order. The available and printed counters are the next row
    // for each list. Columns that are not showing are dropped from AvaiBox, and PrintBox items
    // matching no column keep their place after the sorted ones.
    for (int i = 0; i < grid->ColumnCount(); ++i) {
        const TPrMGridColumn column = grid->Column(i);
        const QString &caption = column.TitleCaption;
        if (column.Showing && !HasItem(PrintBox, caption)) {
            if (!HasItem(AvaiBox, caption))
                AvaiBox->addItem(caption);
            MoveItem(AvaiBox, caption, available++);
        } else {
            RemoveItem(AvaiBox, caption);
            if (HasItem(PrintBox, caption))
                MoveItem(PrintBox, caption, printed++);
        }
    }
}

// Only PrintFields gets the new captions; a caption already in it is just dropped from AvaiBox.
// The last caption handled is then selected in PrintBox.
void TPrMPrintFields::BtAddClick(bool all)
{
    if (AvaiBox->count() == 0)
        return;
    QString last;
    for (const QString &caption : Captions(AvaiBox, all)) {
        last = caption;
        if (Master.PrintFields->IndexOf(caption) < 0)
            Master.PrintFields->Add(caption);
        else
            RemoveItem(AvaiBox, caption);
    }
    SelectOnly(PrintBox, last);
}

void TPrMPrintFields::BtDeleteClick(bool all)
{
    if (PrintBox->count() == 0)
        return;
    QString last;
    for (const QString &caption : Captions(PrintBox, all)) {
        // At least one field must stay printed; the count is checked before each caption, and the
        // loop stops at the first refusal.
        if (PrintBox->count() < 2) {
            vokprint::Warn(this, QString(), QStringLiteral("One field must be printed !"));
            break;
        }
        last = caption;
        // A caption in PrintFields is deleted there; one that is not is only removed from
        // PrintBox.
        const int index = Master.PrintFields->IndexOf(caption);
        if (index >= 0)
            Master.PrintFields->Delete(index);
        else
            RemoveItem(PrintBox, caption);
    }
    SelectOnly(AvaiBox, last);
}

void TPrMPrintFields::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Locks the print window while the dialog is shown and enables the dialog itself again so that
    // it stays usable.
    Window->setEnabled(false);
    setEnabled(true);
}

void TPrMPrintFields::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Unlocks the print window however the dialog was hidden.
    Window->setEnabled(true);
}

// ---- Go to page -------------------------------------------------------------

TPrMGoToPage::TPrMGoToPage(TPrintMasterForm *window, TCustomPrintMaster &master)
    : QDialog(window, Qt::Dialog | Qt::WindowStaysOnTopHint), Window(window), Master(master)
{
    setObjectName(QStringLiteral("TPrMGoToPage"));
    setWindowTitle(QStringLiteral("Go to page"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Page :"), this));
    PageNo = new QLineEdit(this);
    PageNo->setObjectName(QStringLiteral("PageNo"));
    // Watches the page edit so that Enter acts as "Go".
    PageNo->installEventFilter(this);
    layout->addWidget(PageNo);
    auto *go = new QPushButton(QStringLiteral("Go"), this);
    go->setObjectName(QStringLiteral("BtGo"));
    go->setAutoDefault(false);
    connect(go, &QPushButton::clicked, this, [this] { BtGoClick(); });
    layout->addWidget(go);
    FixSize(this, QSize(213, 42));
}

void TPrMGoToPage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each time the box is shown it starts from the master's current page.
    PageNo->setText(QString::number(Master.PageNumber));
}

bool TPrMGoToPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PageNo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BtGoClick();
            // The key is consumed, so Enter goes no further than "Go".
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPrMGoToPage::BtGoClick()
{
    try {
        bool ok = false;
        // Text that is not a number falls back to the current page, so "abc" puts the current page
        // back and changes nothing.
        int page = PageNo->text().trimmed().toInt(&ok);
        if (!ok)
            page = Master.PageNumber;
        PageNo->setText(QString::number(page));
        if (page != Master.PageNumber) {
            const int before = Master.PageNumber;
            // The edit is rewritten with the page the master really took, and the preview is only
            // redrawn when the page actually changed.
            Master.SetPageNumber(page);
            PageNo->setText(QString::number(Master.PageNumber));
            if (Master.PageNumber != before)
                Window->RefreshPreview();
        }
    } catch (const std::exception &e) {
        AGlobalError(std::string(e.what()) + "\nTPrMGoToPage::BtGoClick");
    }
}

// ---- Additional settings ----------------------------------------------------

TPrMPageSettings::TPrMPageSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPrMPageSettings"));
    setWindowTitle(QStringLiteral("Additional  settings..."));
    auto *layout = new QGridLayout(this);
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    const auto fontButton = [this](TExternFont &font) {
        auto *b = new QPushButton(QStringLiteral("Font"), this);
        b->setAutoDefault(false);
        // Captures the font member by reference; the dialog that owns that member also owns the
        // button.
        connect(b, &QPushButton::clicked, this, [this, &font] {
            QFontDialog dialog(font, this);
            dialog.setOption(QFontDialog::ScalableFonts);
            if (vokprint::ExecDialog(dialog) == QDialog::Accepted)
                static_cast<QFont &>(font) = dialog.selectedFont();
        });
        return b;
    };
    const auto heightRow = [this](QFormLayout *form, QLineEdit *e) {
        auto *row = new QHBoxLayout;
        row->addWidget(e);
        row->addWidget(new QLabel(QStringLiteral("cm"), this));
        form->addRow(QStringLiteral("Height :"), row);
    };

    auto *title = new QGroupBox(QStringLiteral("Title "), this);
    title->setObjectName(QStringLiteral("TitleBox"));
    auto *titleForm = new QFormLayout(title);
    EdTitle = edit("EdTitle");
    titleForm->addRow(QStringLiteral("Text :"), EdTitle);
    titleForm->addRow(fontButton(TitleFont));
    CbTitleAlign = List(this, Locations, false);
    CbTitleAlign->setObjectName(QStringLiteral("CbTitleAlign"));
    titleForm->addRow(QStringLiteral("Location :"), CbTitleAlign);
    EdTitleHeight = edit("EdTitleHeight");
    heightRow(titleForm, EdTitleHeight);

    auto *date = new QGroupBox(QStringLiteral("Date "), this);
    date->setObjectName(QStringLiteral("GroupBox1"));
    auto *dateForm = new QFormLayout(date);
    CbDateStyle = List(this, DateStyles, true);
    CbDateStyle->setObjectName(QStringLiteral("CbDateStyle"));
    dateForm->addRow(QStringLiteral("Style :"), CbDateStyle);
    dateForm->addRow(fontButton(DateFont));
    CbDateAlign = List(this, Locations, false);
    CbDateAlign->setObjectName(QStringLiteral("CbDateAlign"));
    dateForm->addRow(QStringLiteral("Location :"), CbDateAlign);
    EdDateHeight = edit("EdDateHeight");
    heightRow(dateForm, EdDateHeight);

    auto *number = new QGroupBox(QStringLiteral("Page Number"), this);
    number->setObjectName(QStringLiteral("GroupBox2"));
    auto *numberForm = new QFormLayout(number);
    CbPageNumStyle = List(this, PageNumberStyles, true);
    CbPageNumStyle->setObjectName(QStringLiteral("CbPageNumStyle"));
    numberForm->addRow(QStringLiteral("Style :"), CbPageNumStyle);
    numberForm->addRow(fontButton(PageNumFont));
    CbPageNumAlign = List(this, Locations, false);
    CbPageNumAlign->setObjectName(QStringLiteral("CbPageNumAlign"));
    numberForm->addRow(QStringLiteral("Location :"), CbPageNumAlign);
    EdPageNumHeight = edit("EdPageNumHeight");
    heightRow(numberForm, EdPageNumHeight);
    // The date and the page number share one footer height.
    connect(EdDateHeight, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The check stops the two edits from updating each other endlessly, since setText emits
        // textChanged again.
        if (EdPageNumHeight->text() != text)
            EdPageNumHeight->setText(text);
    });
    connect(EdPageNumHeight, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (EdDateHeight->text() != text)
            EdDateHeight->setText(text);
    });

    auto *margins = new QGroupBox(QStringLiteral("Margins"), this);
    margins->setObjectName(QStringLiteral("MarginsBox"));
    auto *marginsForm = new QFormLayout(margins);
    EdLeftMargin = edit("EdLeftMargin");
    EdRightMargin = edit("EdRightMargin");
    EdTopMargin = edit("EdTopMargin");
    EdBottomMargin = edit("EdBottomMargin");
    const std::pair<const char *, QLineEdit *> rows[] = {{"Left:", EdLeftMargin},
                                                         {"Right:", EdRightMargin},
                                                         {"Top:", EdTopMargin},
                                                         {"Bottom:", EdBottomMargin}};
    for (const auto &[caption, e] : rows) {
        auto *row = new QHBoxLayout;
        row->addWidget(e);
        row->addWidget(new QLabel(QStringLiteral("cm"), this));
        marginsForm->addRow(QString::fromLatin1(caption), row);
    }

    // Each centimetre edit is normalised when it loses focus.
    for (QLineEdit *e : {EdTitleHeight, EdDateHeight, EdPageNumHeight, EdLeftMargin, EdRightMargin,
                         EdTopMargin, EdBottomMargin})
        e->installEventFilter(this);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Button3"));
    // Ok is the default button, and the overridden accept checks the margins first.
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Button4"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    layout->addWidget(title, 0, 0);
    layout->addWidget(margins, 0, 1);
    layout->addWidget(date, 1, 0);
    layout->addWidget(number, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    FixSize(this, QSize(420, 241));
}

bool TPrMPageSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            NormaliseCentimetres(e);
    return QDialog::eventFilter(watched, event);
}

void TPrMPageSettings::NormaliseCentimetres(QLineEdit *edit)
{
    // An empty edit becomes 0 before parsing; the value is then written back with one decimal, so
    // " 2.34" becomes "2.3".
    if (edit->text().trimmed().isEmpty())
        edit->setText(QStringLiteral("0"));
    edit->setText(Centimetres(CentimetresOf(edit)));
}

void TPrMPageSettings::Fill(TCustomPrintMaster &master)
{
    // The page size is kept so that MarginsLeaveRoom can check the margins against it.
    PageWidth = master.PageWidth;
    PageHeight = master.PageHeight;
    EdTitle->setText(QString::fromUtf8(master.GetHead()));
    TitleFont.AssignFont(master.HeaderFont.get());
    DateFont.AssignFont(master.DateTimeFont.get());
    PageNumFont.AssignFont(master.PageNumberFont.get());
    CbTitleAlign->setCurrentIndex(LocationOf(master.PrintHeader, master.HeaderAlign));
    CbDateAlign->setCurrentIndex(LocationOf(master.PrintDate, master.DateAlign));
    CbPageNumAlign->setCurrentIndex(LocationOf(master.PrintPageNumber, master.PageNumberAlign));
    // The title height is the gap between the top margin and the header top, and the date height
    // is the gap between the bottom margin and the footer bottom; Apply subtracts them again. For
    // example, a top margin of 2.0 with a title height of 0.5 gives a header top of 1.5.
    EdTitleHeight->setText(
        Centimetres(static_cast<double>(master.GetCMByPix(master.TopMargin - master.HeaderTop))));
    EdDateHeight->setText(Centimetres(
        static_cast<double>(master.GetCMByPix(master.BottomMargin - master.FooterBottom))));
    EdLeftMargin->setText(Centimetres(master.GetLeftMargin()));
    EdRightMargin->setText(Centimetres(master.GetRightMargin()));
    EdTopMargin->setText(Centimetres(master.GetTopMargin()));
    EdBottomMargin->setText(Centimetres(master.GetBottomMargin()));
    // A style the lists do not contain selects the first item.
    const int date = CbDateStyle->findText(QString::fromUtf8(master.GetDateTimeFor()));
    CbDateStyle->setCurrentIndex(date < 0 ? 0 : date);
    const int number = CbPageNumStyle->findText(QString::fromUtf8(master.GetPageNumberFor()));
    CbPageNumStyle->setCurrentIndex(number < 0 ? 0 : number);
}

void TPrMPageSettings::Apply(TCustomPrintMaster &master)
{
    master.SetHead(EdTitle->text().toUtf8().constData());
    master.SetHeaderFont(&TitleFont);
    master.SetDateTimeFont(&DateFont);
    master.SetPageNumberFont(&PageNumFont);
    const int title = CbTitleAlign->currentIndex();
    master.PrintHeader = title != 0;
    // The mappings differ per band: for the title, index 2 means centre; for the date, any index
    // other than 2 or 3 means left; for the page number, any index other than 1 or 2 means right.
    master.HeaderAlign = title == 3 ? taRightJustify : title == 1 ? taLeftJustify : taCenter;
    const int date = CbDateAlign->currentIndex();
    master.PrintDate = date != 0;
    master.DateAlign = date == 2 ? taCenter : date == 3 ? taRightJustify : taLeftJustify;
    const int number = CbPageNumAlign->currentIndex();
    master.PrintPageNumber = number != 0;
    master.PageNumberAlign = number == 2 ? taCenter : number == 1 ? taLeftJustify : taRightJustify;
    // The top and bottom margins are read once, then used both for the margins and for the header
    // and footer positions.
    const double top = CentimetresOf(EdTopMargin);
    const double bottom = CentimetresOf(EdBottomMargin);
    master.SetLeftMargin(CentimetresOf(EdLeftMargin));
    master.SetRightMargin(CentimetresOf(EdRightMargin));
    master.SetTopMargin(top);
    master.SetBottomMargin(bottom);
    master.SetHeaderTop(top - CentimetresOf(EdTitleHeight));
    master.SetFooterBottom(bottom - CentimetresOf(EdDateHeight));
    master.SetDateTimeFor(CbDateStyle->currentText().toUtf8().constData());
    master.SetPageNumberFor(CbPageNumStyle->currentText().toUtf8().constData());
}

bool TPrMPageSettings::MarginsLeaveRoom() const
{
    // The edits are converted to page units and summed as 64-bit values. A page size of 0 or less
    // skips that direction. With a width of 2100, margins of 1000 and 1100 sum to 2100, which is
    // not less, so they are refused.
    const auto units = [](const QLineEdit *edit) {
        return std::int64_t{vokprint::PixByCM(CentimetresOf(edit))};
    };
    const bool across = PageWidth <= 0 || units(EdLeftMargin) + units(EdRightMargin) < PageWidth;
    const bool down = PageHeight <= 0 || units(EdTopMargin) + units(EdBottomMargin) < PageHeight;
    return across && down;
}

void TPrMPageSettings::accept()
{
    // When refused, the dialog stays open with the values that were entered.
    if (!MarginsLeaveRoom()) {
        vokprint::Warn(this, QString(),
                       QStringLiteral("The margins leave no room on the page.\n"
                                      "Please enter smaller margins."));
        return;
    }
    QDialog::accept();
}

void TPrMPageSettings::Clamp(TCustomPrintMaster &master)
{
    // Minimums are in page units. The floors come first, then the caps: a top margin of at least 7
    // leaves the cap TopMargin - 2 at 5 or more, so 5 <= HeaderTop <= TopMargin - 2 always holds,
    // and the same holds for the footer.
    master.LeftMargin = std::max(master.LeftMargin, 5);
    master.RightMargin = std::max(master.RightMargin, 5);
    master.TopMargin = std::max(master.TopMargin, 7);
    master.BottomMargin = std::max(master.BottomMargin, 7);
    master.HeaderTop = std::max(master.HeaderTop, 5);
    master.FooterBottom = std::max(master.FooterBottom, 5);
    master.HeaderTop = std::min(master.HeaderTop, master.TopMargin - 2);
    master.FooterBottom = std::min(master.FooterBottom, master.BottomMargin - 2);
}
