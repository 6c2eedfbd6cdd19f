/*
 * Edits one report object in place through a dialog. SetObject binds the object and its template,
 * and each show refills every control from the object through UpdateControls. Each control writes
 * its value straight back into the object: combos when the user picks an entry, edits on
 * focus-out, Enter or Ok. The Updating flag keeps the position edits from writing back while
 * UpdateControls refills them. Closing through done unbinds the object and empties both lists, so
 * SetObject must be called again before the next show; a show without it rejects at once.
 */
#include "printlib/editor/edit_rep_obj.h"

#include "printlib/custom_report.h"
#include "printlib/dialog_seam.h"
#include "printlib/extern_font.h"
#include "printlib/page/scaled_text.h"
#include "tessaly/common/file_helpers.h"
#include "tessaly/common/number_text.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The bitmap files of a directory, by bare name.
QStringList bitmapFiles(const QString &directory)
{
    std::vector<std::string> names;
    // The directory goes through the file-system encoding because the listing call takes a narrow
    // string.
    AGetFilesList(&names, AFileAnyFile, QFile::encodeName(directory).toStdString(), "*.bmp");
    QStringList files;
    for (const std::string &name : names)
        files << QString::fromStdString(name);
    return files;
}

// The style of `family` that draws `font`: the one this machine picks for
// it when it has the font's weight and slant, else the first that has them;
// empty when none has.
QString styleOf(const QString &family, const QFont &font)
{
    const auto fits = [&family, &font](const QString &style) {
        // Any point size would do here; only the boldness and slant of the resolved face are
        // compared.
        const QFont face = QFontDatabase::font(family, style, 12);
        return face.bold() == font.bold() && face.italic() == font.italic();
    };
    const QStringList styles = QFontDatabase::styles(family);
    const QString picked = QFontInfo(font).styleName();
    if (styles.contains(picked) && fits(picked))
        return picked;
    for (const QString &style : styles)
        if (fits(style))
            return style;
    return {};
}

} // namespace

TEditRepObj::TEditRepObj(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TEditRepObj"));
    setWindowTitle(QStringLiteral("Report object"));
    auto *form = new QFormLayout(this);
    // Returns the label so the callers that keep it can enable and disable it together with its
    // field.
    const auto row = [form](const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption);
        form->addRow(label, field);
        return label;
    };
    CbObjType = new QComboBox(this);
    CbObjType->setObjectName(QStringLiteral("CbObjType"));
    // The combo index equals the type value, from 0 up to rotFooterArea. CbObjTypeChange stores
    // the index as the type, and UpdateControls selects the entry by type.
    for (int type = 0; type <= rotFooterArea; ++type)
        CbObjType->addItem(ReportObjectTypeName(type));
    row(QStringLiteral("Type :"), CbObjType);
    CbPrintAt = new QComboBox(this);
    CbPrintAt->setObjectName(QStringLiteral("CbPrintAt"));
    LbPrintAt = row(QStringLiteral("Print area :"), CbPrintAt);
    CbSour = new QComboBox(this);
    CbSour->setObjectName(QStringLiteral("CbSour"));
    LbSour = row(QStringLiteral("Source :"), CbSour);
    EdCaption = new QLineEdit(this);
    EdCaption->setObjectName(QStringLiteral("EdCaption"));
    LbCaption = row(QStringLiteral("Caption :"), EdCaption);
    auto *fontRow = new QWidget(this);
    auto *fontLayout = new QHBoxLayout(fontRow);
    fontLayout->setContentsMargins(0, 0, 0, 0);
    EdFont = new QLineEdit(fontRow);
    EdFont->setObjectName(QStringLiteral("EdFont"));
    EdFont->setReadOnly(true);
    BtFont = new QPushButton(QStringLiteral("..."), fontRow);
    BtFont->setObjectName(QStringLiteral("BtFont"));
    BtFont->setFixedWidth(28);
    fontLayout->addWidget(EdFont);
    fontLayout->addWidget(BtFont);
    LbFont = row(QStringLiteral("Font :"), fontRow);
    CbAlignment = new QComboBox(this);
    CbAlignment->setObjectName(QStringLiteral("CbAlignment"));
    CbAlignment->addItems({QStringLiteral("On the left"), QStringLiteral("On the right"),
                           QStringLiteral("On the center")});
    LbAlignment = row(QStringLiteral("Alignment :"), CbAlignment);
    // The four position edits commit on focus-out through eventFilter and on Enter. Each passes
    // itself, so EdLeftExit knows which bound to change.
    const auto cmEdit = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::returnPressed, this, [this, edit] { EdLeftExit(edit); });
        return edit;
    };
    EdLeft = cmEdit("EdLeft");
    LbLeft = row(QStringLiteral("Left :"), EdLeft);
    EdTop = cmEdit("EdTop");
    LbTop = row(QStringLiteral("Top :"), EdTop);
    EdWidth = cmEdit("EdWidth");
    LbWidth = row(QStringLiteral("Width :"), EdWidth);
    EdHeight = cmEdit("EdHeight");
    // The height row stays enabled for print areas too, so its label is not kept.
    row(QStringLiteral("Height :"), EdHeight);
    EdFormat = new QLineEdit(this);
    EdFormat->setObjectName(QStringLiteral("EdFormat"));
    LbFormat = row(QStringLiteral("Format :"), EdFormat);
    auto *buttons = new QWidget(this);
    auto *buttonLayout = new QHBoxLayout(buttons);
    BtOk = new QPushButton(QStringLiteral("Ok"), buttons);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    BtCancel = new QPushButton(QStringLiteral("Cancel"), buttons);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    buttonLayout->addWidget(BtOk);
    buttonLayout->addWidget(BtCancel);
    form->addRow(buttons);
    // Caption and format also commit on focus-out; eventFilter tells them apart from the position
    // edits.
    EdCaption->installEventFilter(this);
    EdFormat->installEventFilter(this);
    // The format edit, added last, is also last in the tab order.
    setTabOrder(EdHeight, BtOk);
    setTabOrder(BtOk, BtCancel);
    setTabOrder(BtCancel, EdFormat);

    // activated fires only when the user picks an entry, so the setCurrentIndex calls in
    // UpdateControls do not come back into these handlers.
    connect(CbObjType, &QComboBox::activated, this, &TEditRepObj::CbObjTypeChange);
    connect(CbPrintAt, &QComboBox::activated, this, &TEditRepObj::CbPrintAtChange);
    connect(CbSour, &QComboBox::activated, this, &TEditRepObj::CbSourChange);
    connect(CbAlignment, &QComboBox::activated, this, &TEditRepObj::CbAlignmentChange);
    connect(BtFont, &QPushButton::clicked, this, &TEditRepObj::BtFontClick);
    connect(BtOk, &QPushButton::clicked, this, [this] {
        // What is being typed counts.
        EdCaptionExit();
        EdFormatExit();
        // Sizes first: a moved edge keeps the size just typed.
        for (QLineEdit *edit : {EdWidth, EdHeight, EdLeft, EdTop})
            EdLeftExit(edit);
        accept();
    });
    // Cancel writes nothing more, but values the handlers have already committed stay in the
    // object.
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TEditRepObj::SetObject(TPrMReportObject *object, TPrMCustomReport *report, bool editMode)
{
    Object = object;
    Template = report;
    EditMode = editMode;
    // The area id the object came with; a null object gives 0. In add mode, CbObjTypeChange
    // restores this id when an area is switched to another kind.
    StartArea = object ? object->PrintArea : 0;
    setWindowTitle(editMode ? QStringLiteral("Edit Report Object...")
                            : QStringLiteral("Add new Report Object..."));
}

void TEditRepObj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Filled on every show, since the object may have been rebound or changed since the last one.
    if (Object && Template)
        UpdateControls();
    else
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

QString TEditRepObj::CmText(int pixels)
{
    // Formatted for the locale with two decimals. EdLeftExit compares the edit text with this
    // exact form, so both must stay alike.
    return QLocale().toString(TPrMCustomReport::GetCMByPix(pixels), 'f', 2);
}

void TEditRepObj::UpdateControls()
{
    if (!Object || !Template)
        return;
    Updating = true;
    TPrMReportObject &o = *Object;
    // Repeats after the object is turned into a details area, so its new type is placed afresh.
    for (;;) {
        // A type past the end of the list shows as its last entry.
        CbObjType->setCurrentIndex(std::min<int>(o.Type, CbObjType->count() - 1));
        CbPrintAt->clear();
        if (o.IsPrintArea()) {
            // An area without an id gets a fresh one from the template.
            if (o.PrintArea == 0)
                o.PrintArea = Template->GetNewAreaID();
            break;
        }
        const TPrMReportObject *found = nullptr;
        for (const auto &area : Template->Objects)
            if (area->IsPrintArea() && (o.PrintArea == 0 || area->PrintArea == o.PrintArea)) {
                found = area.get();
                break;
            }
        if (!found) {
            vokprint::Inform(
                this, QStringLiteral("Information..."),
                QStringLiteral("You must create print area for creating other objects."));
            o.Type = rotDetailsArea;
            o.PrintArea = 0;
            continue;
        }
        o.PrintArea = found->PrintArea;
        for (const auto &area : Template->Objects)
            if (area->IsPrintArea())
                CbPrintAt->addItem(area->Caption, area->PrintArea);
        CbPrintAt->setCurrentIndex(CbPrintAt->findData(found->PrintArea));
        break;
    }
    // Alignment values above 2 show as centred, the last of the three entries.
    CbAlignment->setCurrentIndex(std::min<int>(o.ObjAlignment, 2));
    // Page number, time and date show sample text. The caption edit is read-only for these types,
    // so EdCaptionExit never stores the sample.
    switch (o.Type) {
    case rotPageNumber:
        EdCaption->setText(QStringLiteral("1"));
        break;
    case rotTime:
        EdCaption->setText(QLocale().toString(QTime::currentTime(), QLocale::ShortFormat));
        break;
    case rotDate:
        EdCaption->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        break;
    default:
        // Types that are neither labels nor areas show their type name instead of the stored
        // caption.
        EdCaption->setText(o.Type == rotLabel || o.IsPrintArea() ? o.Caption
                                                                 : ReportObjectTypeName(o.Type));
        break;
    }
    EdFormat->setText(o.ViewFormat);
    QPalette palette = EdFont->palette();
    // The font's colour is shown as the text colour of the font edit.
    palette.setColor(QPalette::Text, vokprint::ToQColor(o.FontColor));
    EdFont->setPalette(palette);
    EdFont->setText(o.FontName + QStringLiteral(" ( ") + QString::number(o.FontSize) +
                    QStringLiteral(" ), [") + (o.IsBold ? QStringLiteral("Bold,") : QString()) +
                    (o.IsItalic ? QStringLiteral("Italic,") : QString()) +
                    (o.IsUnderline ? QStringLiteral("Underline") : QString()) +
                    QStringLiteral("]"));

    QStringList sources;
    if (o.Type == rotImage)
        sources = bitmapFiles(Template->GetReportPath());
    else if (o.HasDataSource())
        Template->GetFieldNames(&sources);
    // Merge: items no longer offered go, new names are appended.
    for (int i = CbSour->count() - 1; i >= 0; --i)
        if (!sources.contains(CbSour->itemText(i)))
            CbSour->removeItem(i);
    for (const QString &name : sources)
        if (CbSour->findText(name) < 0)
            CbSour->addItem(name);
    // A stored source that is no longer offered is replaced by the first entry and written back.
    // With no entries the index is -1 and the source becomes empty.
    const int source = CbSour->findText(o.Source);
    CbSour->setCurrentIndex(source >= 0 ? source : (CbSour->count() ? 0 : -1));
    o.Source = CbSour->currentText();

    EdLeft->setText(CmText(o.Bounds.Left));
    EdTop->setText(CmText(o.Bounds.Top));
    // Width and height are shown as differences of the bounds, which store edges.
    EdWidth->setText(CmText(o.Bounds.Right - o.Bounds.Left));
    EdHeight->setText(CmText(o.Bounds.Bottom - o.Bounds.Top));

    const bool area = o.IsPrintArea();
    CbPrintAt->setEnabled(!area);
    LbPrintAt->setEnabled(!area);
    const bool sourced = o.Type == rotDataField || o.Type == rotImage ||
                         (o.Type >= rotPageSum && o.Type <= rotFullMin);
    CbSour->setEnabled(sourced);
    LbSour->setEnabled(sourced);
    EdCaption->setReadOnly(!(o.Type == rotLabel || area));
    const bool captioned = o.Type != rotDataField && o.Type != rotImage && o.Type != rotRectangle;
    EdCaption->setEnabled(captioned);
    LbCaption->setEnabled(captioned);
    const bool font = o.Type != rotImage && o.Type != rotRectangle;
    EdFont->setEnabled(font);
    BtFont->setEnabled(font);
    LbFont->setEnabled(font);
    const bool formatted = o.Type == rotDataField || o.IsCalculated();
    EdFormat->setEnabled(formatted);
    LbFormat->setEnabled(formatted);
    // An area keeps only its height editable; its left, top and width rows are disabled.
    for (QWidget *w : {static_cast<QWidget *>(EdLeft), static_cast<QWidget *>(EdTop),
                       static_cast<QWidget *>(EdWidth), static_cast<QWidget *>(LbLeft),
                       static_cast<QWidget *>(LbTop), static_cast<QWidget *>(LbWidth)})
        w->setEnabled(!area);
    CbAlignment->setEnabled(font && !area);
    LbAlignment->setEnabled(font);
    Updating = false;
}

void TEditRepObj::CbObjTypeChange(int index)
{
    if (!Object || index < 0)
        return;
    const bool wasArea = Object->IsPrintArea();
    // Kept so that a refused change in edit mode can be undone.
    const std::uint8_t old = Object->Type;
    Object->Type = static_cast<std::uint8_t>(index);
    if (wasArea != Object->IsPrintArea()) {
        // Switching between an area and an object is refused while editing; UpdateControls then
        // puts the combo back on the old type.
        if (EditMode) {
            vokprint::Warn(this, QStringLiteral("Warning"),
                           QStringLiteral("You can not change\n") +
                               (wasArea ? QStringLiteral("print-area to print-object!")
                                        : QStringLiteral("print-object to print-area !")));
            Object->Type = old;
        } else {
            // In add mode, an area turned into an object returns to the area id it was opened
            // with. An object turned into an area gets 0, so UpdateControls assigns it a fresh id.
            Object->PrintArea = wasArea ? StartArea : 0;
        }
    }
    UpdateControls();
}

void TEditRepObj::CbPrintAtChange(int index)
{
    if (Object && !Object->IsPrintArea() && index >= 0)
        Object->PrintArea = CbPrintAt->itemData(index).toInt();
}

void TEditRepObj::CbSourChange(int index)
{
    if (Object && index >= 0)
        Object->Source = CbSour->itemText(index);
}

void TEditRepObj::EdCaptionExit()
{
    // A read-only or disabled caption holds sample text or the type name, which must not replace
    // the stored caption.
    if (Object && !EdCaption->isReadOnly() && EdCaption->isEnabled())
        Object->Caption = EdCaption->text();
}

void TEditRepObj::EdFormatExit()
{
    if (Object && EdFormat->isEnabled())
        Object->ViewFormat = EdFormat->text();
}

void TEditRepObj::CbAlignmentChange(int index)
{
    if (Object && index >= 0)
        Object->ObjAlignment = static_cast<std::uint8_t>(index);
}

void TEditRepObj::EdLeftExit(QLineEdit *edit)
{
    // Ignored while UpdateControls runs, for instance when its information box takes the focus
    // from an edit.
    if (!Object || !edit || Updating)
        return;
    TRect &b = Object->Bounds;
    // Any edit other than left, top or width is taken as the height.
    const int current = edit == EdLeft    ? b.Left
                        : edit == EdTop   ? b.Top
                        : edit == EdWidth ? b.Right - b.Left
                                          : b.Bottom - b.Top;
    // An edit left as it was shown keeps its pixels: "0.00" rounds, and
    // reading it back would shrink the object a little at every pass.
    if (edit->text() == CmText(current))
        return;
    QString text = edit->text().trimmed();
    // An emptied edit counts as zero, and fabs drops any sign, so sizes and positions are never
    // negative.
    if (text.isEmpty())
        text = QStringLiteral("0");
    const double cm = std::fabs(AStrToDouble(text.toStdString()));
    edit->setText(QLocale().toString(cm, 'f', 2));
    const int pixels = TPrMCustomReport::GetPixByCM(cm);
    // Summed in 64 bits: a number too large for any page stops at the
    // largest position.
    const auto position = [](std::int64_t value) {
        return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    };
    if (edit == EdLeft) {
        // Moving an edge keeps the size: with Left 100 and Right 300, a new left of 50 px gives
        // Right 250.
        b.Right = position(std::int64_t{pixels} + b.Right - b.Left);
        b.Left = pixels;
        UpdateControls();
    } else if (edit == EdTop) {
        b.Bottom = position(std::int64_t{pixels} + b.Bottom - b.Top);
        b.Top = pixels;
        UpdateControls();
    } else if (edit == EdWidth) {
        // Width and height move only the far edge.
        b.Right = position(std::int64_t{b.Left} + pixels);
    } else {
        b.Bottom = position(std::int64_t{b.Top} + pixels);
    }
}

void TEditRepObj::BtFontClick()
{
    if (!Object)
        return;
    // The object's font as a TExternFont, which also converts to QFont for the lookups below.
    TExternFont font;
    Object->AssignToFont(&font);
    // The dialog lists the faces of this machine: a face it lacks would open
    // as the first one listed, without its style. It opens on the face that
    // shows the object, and the object keeps its own face's name unless
    // another is chosen.
    const QString shown = QFontInfo(font).family();
    QFont start = font;
    start.setFamily(shown);
    // Faces name their styles in their own words (DejaVu Sans calls its
    // upright one "Book"): without the name the dialog would open on the
    // first style it lists, such as Oblique, and an unchanged Ok would slant
    // the text.
    if (const QString style = styleOf(shown, font); !style.isEmpty())
        start.setStyleName(style);
    QFontDialog dialog(start, this);
    dialog.setOption(QFontDialog::ScalableFonts);
    // Goes through the seam so tests can answer the font dialog.
    if (vokprint::ExecDialog(dialog) == QDialog::Accepted) {
        QFont selected = dialog.selectedFont();
        if (selected.family() == shown)
            selected.setFamily(font.family());
        TExternFont chosen(selected);
        // The font dialog offers no colour, so the old colour is carried over.
        chosen.SetColor(font.GetColor());
        Object->AssignFromFont(&chosen);
        UpdateControls();
    }
    // Brings this dialog back to the front once the font dialog closes.
    raise();
    activateWindow();
}

bool TEditRepObj::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus-out commits; every event still goes on to the base filter.
    if (event->type() == QEvent::FocusOut) {
        if (watched == EdCaption)
            EdCaptionExit();
        else if (watched == EdFormat)
            EdFormatExit();
        else if (auto *edit = qobject_cast<QLineEdit *>(watched))
            EdLeftExit(edit);
    }
    return QDialog::eventFilter(watched, event);
}

void TEditRepObj::done(int result)
{
    // Taking focus away first lets a focused edit commit through its focus-out while the object is
    // still bound.
    CbObjType->setFocus();
    QDialog::done(result);
    Object = nullptr;
    Template = nullptr;
    // Emptied so that UpdateControls builds the next object's lists from scratch.
    CbPrintAt->clear();
    CbSour->clear();
}
