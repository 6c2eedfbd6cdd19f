// The property grid's in-place editors: opening one by the field's style over
// its value cell, reading the value back, and handing it to the owner.
#include "tessaly/common/date_text.h"
#include "tessaly/common/date_time.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/custom_db_editor.h"
#include "tessaly/widgets/date_time_popup.h"
#include "tessaly/widgets/edit_conflict.h"
#include "tessaly/widgets/line_edit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString TimeFormat = QStringLiteral("HH:mm");

// Leading and trailing blanks and control characters go.
QString TrimmedText(const QString &text)
{
    auto blank = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// The field's limit on what the edit takes; the value shown is never cut by
// it.
void LimitLength(QLineEdit *edit, const TNUQEditorField *field)
{
    if (field->MaxLength > 0)
        edit->setMaxLength(std::max(field->MaxLength, static_cast<int>(field->Value.size())));
}

// A single-line edit's text as it shows it: a pasted text of several lines
// shows its line breaks as blanks, and keeps them unseen in its text.
QString OneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar &c : text) {
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

// What an editor control shows: its text and, for a list, the entry chosen.
QString EditorShows(const QWidget *control)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText() + QChar(0) + QString::number(combo->currentIndex());
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(control))
        return spin->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    return {};
}

bool HasFocusWithin(const QWidget *control)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

// Whether the control's window stopped being the active one: the focus went
// to another window or program, or a message box came up. That is no leaving
// of the editor; it stays open, and gets the focus back when its window does.
bool WindowLeft(const QWidget *control)
{
    return control->window() != QApplication::activeWindow();
}

} // namespace

bool TNUQCustomDBEditor::CanEdit() const
{
    const TNUQEditorField *field = GetCurrentField();
    return Active && SizingMarker == SizingNone && field && field->Editable;
}

bool TNUQCustomDBEditor::StartEdit()
{
    if (!CanEdit())
        return false;
    CloseEditor();
    ShowInplaceEditor();
    return true;
}

void TNUQCustomDBEditor::CancelEdit()
{
    CloseEditor();
    setFocus(Qt::OtherFocusReason);
}

void TNUQCustomDBEditor::DoGetEditStyle(TNUQEditorField *field, bool &allowed)
{
    if (OnGetEditStyle)
        OnGetEditStyle(this, field, allowed);
}

void TNUQCustomDBEditor::DoAcceptValue(TNUQEditorField *field, bool &accept)
{
    if (OnAcceptValue) {
        accept = false; // the owner must take the value explicitly
        OnAcceptValue(this, field, accept);
    } else {
        accept = true;
    }
}

bool TNUQCustomDBEditor::ShowInplaceEditor()
{
    EditingField = nullptr;
    if (!CanEdit())
        return false;
    QRect caption;
    QRect value;
    if (!GetRowRects(Row(), caption, value) || value.isEmpty())
        return false;
    TNUQEditorField *field = GetCurrentField();
    EditingField = field;
    bool allowed = true;
    DoGetEditStyle(field, allowed);
    if (!allowed || EditingField != field) {
        EditingField = nullptr;
        return false;
    }
    value.adjust(0, 0, 0, 1);
    if (QWidget *mouseGrabber = QWidget::mouseGrabber())
        mouseGrabber->releaseMouse();
    PickUnmatched = false;
    PickMade = false;
    EditBaseValue = field->Value;
    EditBaseId = field->ValueId;
    EditorControl = CreateEditor(field, value);
    if (!EditorControl) {
        EditingField = nullptr;
        return false;
    }
    EditorShownAtOpen = EditorShows(EditorControl);
    return true;
}

QWidget *TNUQCustomDBEditor::CreateEditor(TNUQEditorField *field, const QRect &rect)
{
    switch (field->EditStyle) {
    case esText: {
        auto *edit = new TAEdit();
        edit->setObjectName(QStringLiteral("InplaceEdit"));
        LimitLength(edit, field);
        edit->setText(field->Value);
        PlaceEditor(edit, rect);
        field->EditorHandle = edit;
        return edit;
    }
    case esDate: {
        const double value = AStringToDate(field->Value.toStdString());
        auto *picker = new QDateEdit();
        picker->setObjectName(QStringLiteral("InplaceDate"));
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(DateFormat);
        picker->setDate(value != 0 ? ADoubleToDate(value) : QDate::currentDate());
        PlaceEditor(picker, rect);
        return picker;
    }
    case esTime: {
        auto *picker = new QTimeEdit();
        picker->setObjectName(QStringLiteral("InplaceTime"));
        picker->setDisplayFormat(TimeFormat);
        const QTime time = ADoubleToTime(AStringToTime(field->Value.toStdString()));
        picker->setTime(time.isValid() ? time : QTime(0, 0));
        PlaceEditor(picker, rect);
        return picker;
    }
    case esDateTime: {
        double value = AStringToDateTime(field->Value.toStdString());
        if (value == 0)
            value = ADateTimeToDouble(QDateTime::currentDateTime());
        const QPoint topLeft = viewport()->mapToGlobal(rect.topLeft());
        QPointer<TNUQCustomDBEditor> self(this);
        auto *popup = new TNUQDateTimeDlg(
            this,
            [self](TNUQDateTimeDlg *sender) {
                if (self)
                    self->CommitEdit(sender);
            },
            value, value, topLeft.x(), topLeft.y());
        popup->setObjectName(QStringLiteral("InplaceDateTime"));
        return popup;
    }
    case esPickEdit:
        return CreatePickEditor(field, rect, false);
    case esPickList:
        // An empty list offers nothing to pick: no editor, and Enter moves on.
        if (PickList.IsEmpty())
            return nullptr;
        return CreatePickEditor(field, rect, true);
    }
    return nullptr;
}

QWidget *TNUQCustomDBEditor::CreatePickEditor(TNUQEditorField *field, const QRect &rect,
                                              bool listOnly)
{
    auto *combo = new TAComboBox();
    combo->setObjectName(QStringLiteral("InplaceCombo"));
    combo->setEditable(!listOnly);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->ImmediateChange = true;
    for (const ANameItem &entry : PickList.Items)
        combo->addItem(QString::fromStdString(entry.Text),
                       QVariant::fromValue(static_cast<qint64>(entry.Object)));
    int match = field->ValueId != 0 ? PickList.IndexOfObject(field->ValueId)
                                    : PickList.IndexOf(field->Value.toStdString());
    if (!listOnly) {
        combo->setCurrentIndex(match);
        combo->FSetText(field->Value);
    } else {
        // No match: entry 0 is shown, but taking it needs a pick.
        PickUnmatched = match < 0;
        combo->setCurrentIndex(std::max(match, 0));
    }
    combo->OnChange = [this](TAComboBox *) { PickMade = true; };
    combo->OnExit = [this](TAComboBox *sender) {
        if (!sender->isEnabled())
            CommitChangedEditor();
        else if (!WindowLeft(sender))
            CommitEdit(sender);
    };
    PlaceEditor(combo, rect);
    if (QLineEdit *edit = combo->EditControl()) {
        LimitLength(edit, field);
        field->EditorHandle = edit;
        edit->installEventFilter(this);
        edit->setFocus(Qt::OtherFocusReason);
    }
    return combo;
}

void TNUQCustomDBEditor::PlaceEditor(QWidget *control, const QRect &rect)
{
    control->hide();
    control->setParent(viewport());
    control->setGeometry(rect);
    control->installEventFilter(this);
    control->show();
    control->setFocus(Qt::OtherFocusReason);
}

bool TNUQCustomDBEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SelectFieldsButton) {
        // The pointer on the button is off the boundary.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
            if (SizingMarker != SizingNone)
                ClearSizingMarker();
            viewport()->unsetCursor();
        }
        return platform::DrawGrid::eventFilter(watched, event);
    }
    QObject *editor = watched;
    if (EditorControl && watched != EditorControl &&
        EditorControl->isAncestorOf(qobject_cast<QWidget *>(watched)))
        editor = EditorControl;
    if (!EditorControl || editor != EditorControl)
        return platform::DrawGrid::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && EditorKeyDown(editor, static_cast<QKeyEvent *>(event)))
        return true;
    // Leaving the editor for another control commits it, unless the focus
    // only went to its own drop-down or calendar, or left with the window;
    // the combo box tells its real exits itself.
    if (event->type() == QEvent::FocusOut && watched == editor &&
        !qobject_cast<TAComboBox *>(editor)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            !HasFocusWithin(EditorControl)) {
            // Switched off with its window while a dialog of the program
            // works: no leaving either, but what was typed is kept.
            if (!EditorControl->isEnabled())
                CommitChangedEditor();
            else
                CommitEdit(editor);
        }
    }
    return platform::DrawGrid::eventFilter(watched, event);
}

bool TNUQCustomDBEditor::EditorKeyDown(QObject *sender, QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CommitEdit(sender);
        SetRow(std::min(Row() + 1, RowCount() - 1));
        return true;
    case Qt::Key_Escape:
        CloseEditor();
        setFocus(Qt::OtherFocusReason);
        return true;
    default:
        return false;
    }
}

void TNUQCustomDBEditor::CommitOpenEditor()
{
    if (EditorControl && !qobject_cast<TNUQDateTimeDlg *>(EditorControl.data()))
        CommitEdit(EditorControl);
}

void TNUQCustomDBEditor::CommitChangedEditor()
{
    if (EditorControl && EditorShows(EditorControl) != EditorShownAtOpen)
        CommitOpenEditor();
    else if (!qobject_cast<TNUQDateTimeDlg *>(EditorControl.data()))
        CloseEditor();
}

void TNUQCustomDBEditor::CloseEditor()
{
    if (EditingField && Fields.IndexOf(EditingField) >= 0)
        EditingField->EditorHandle = nullptr;
    EditingField = nullptr;
    QPointer<QWidget> control = EditorControl;
    EditorControl = nullptr;
    if (!control)
        return;
    // The date and time popup is its own window; it closes itself and then
    // calls CommitEdit, which finds it is no longer the open editor.
    if (qobject_cast<TNUQDateTimeDlg *>(control))
        return;
    control->removeEventFilter(this);
    if (auto *combo = qobject_cast<TAComboBox *>(control.data())) {
        combo->OnExit = nullptr;
        combo->OnChange = nullptr;
        if (QLineEdit *edit = combo->EditControl())
            edit->removeEventFilter(this);
    }
    if (HasFocusWithin(control))
        setFocus(Qt::OtherFocusReason);
    control->hide();
    control->deleteLater();
}

bool TNUQCustomDBEditor::ReadBack(QObject *sender, TNUQEditorField *field, bool &hadFocus)
{
    if (auto *popup = qobject_cast<TNUQDateTimeDlg *>(sender)) {
        if (popup->GetModalResult() == TNUQDateTimeDlg::mrOk) {
            const QDate date = ADoubleToDate(popup->GetSelected(true));
            const QTime time = ADoubleToTime(popup->GetSelected(false));
            field->EditText = date.toString(DateFormat) + QLatin1Char(' ') +
                              (time.isValid() ? time : QTime(0, 0)).toString(TimeFormat);
        } else {
            return false; // cancelled
        }
    } else if (auto *time = qobject_cast<QTimeEdit *>(sender)) {
        hadFocus = HasFocusWithin(time);
        // A picker left with a part rubbed out shows no whole time or date;
        // the last whole one it had (00:00, or today, for an empty field)
        // is not what the dispatcher left there: no edit.
        if (!time->hasAcceptableInput())
            return false;
        field->EditText = time->time().toString(TimeFormat);
    } else if (auto *date = qobject_cast<QDateEdit *>(sender)) {
        hadFocus = HasFocusWithin(date);
        if (!date->hasAcceptableInput())
            return false;
        field->EditText = date->date().toString(DateFormat);
    } else if (auto *combo = qobject_cast<TAComboBox *>(sender)) {
        hadFocus = HasFocusWithin(combo);
        if (PickUnmatched && !PickMade)
            return false; // left without a pick: no edit
        field->EditText = ShownText(combo->currentText());
        const QString text = TrimmedText(field->EditText);
        // The id of the entry the text names: the selected one when it still
        // shows (an entry's own blanks do not count), else any entry of that
        // text; typed text of no entry has none.
        int index = combo->currentIndex();
        if (index < 0 || TrimmedText(combo->itemText(index)) != text)
            index = combo->findText(text, Qt::MatchFixedString);
        field->EditValueId =
            index >= 0 ? static_cast<std::int32_t>(combo->itemData(index).toLongLong()) : 0;
    } else if (auto *edit = qobject_cast<TAEdit *>(sender)) {
        hadFocus = HasFocusWithin(edit);
        field->EditText = ShownText(edit->text());
    }
    return true;
}

QString TNUQCustomDBEditor::ShownText(const QString &text) const
{
    // A value left as it was keeps its own line breaks; an edited one is
    // what the dispatcher saw.
    return text == EditBaseValue ? text : OneLine(text);
}

void TNUQCustomDBEditor::CommitEdit(QObject *sender)
{
    if (!sender || sender != EditorControl.data())
        return; // an editor closed already, or a stale popup
    ClearSizingMarker();
    viewport()->unsetCursor();
    bool hadFocus = false;
    if (!EditingField || Fields.IndexOf(EditingField) < 0) {
        CloseEditor();
        return;
    }
    TNUQEditorField *field = EditingField;
    field->EditorHandle = nullptr;
    const bool read = ReadBack(sender, field, hadFocus);
    CloseEditor();
    // The popup moves on whether it was confirmed or not; moving may scroll,
    // which closes editors, so it comes after the read-back.
    if (qobject_cast<TNUQDateTimeDlg *>(sender))
        SetRow(std::min(Row() + 1, RowCount() - 1));
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    if (!read)
        return;
    field->EditText = TrimmedText(field->EditText);
    bool keep = true;
    if (OnCheckEdited)
        OnCheckEdited(this, field, keep);
    if (!keep)
        return;
    const bool pick = field->EditStyle == esPickEdit || field->EditStyle == esPickList;
    const bool typed =
        field->EditText != TrimmedText(EditBaseValue) || (pick && field->EditValueId != EditBaseId);
    const bool shownAnew = field->Value != EditBaseValue || field->ValueId != EditBaseId;
    // Whether the field still shows the records the editor opened for: a
    // value of other records shown meanwhile is no newer one of them.
    bool newer = true;
    if (OnCheckShownAnew && (shownAnew || !typed))
        OnCheckShownAnew(this, field, newer);
    // Other records shown meanwhile, even with an equal value: nothing was
    // typed for the ones the editor opened for, and nothing goes to them.
    if (!newer && !typed)
        return;
    if (shownAnew) {
        // The field was shown anew while its editor was open: what was typed
        // goes out only when the dispatcher keeps it; else the newer value
        // stays. Typed for other records than those shown now, it goes to
        // them without a question (the owner sees to that).
        if (!typed)
            return;
        const bool sameAsNewer =
            field->EditText == field->Value && (!pick || field->EditValueId == field->ValueId);
        if (newer && (sameAsNewer || !AskKeepTypedText(this)))
            return;
    }
    bool accept = true;
    DoAcceptValue(field, accept);
    if (accept && Fields.IndexOf(field) >= 0) {
        field->SetValue(field->EditText);
        field->ValueId = field->EditValueId;
    }
}
