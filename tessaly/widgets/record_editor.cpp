// The record editor's panel: binding a book and a rights object, switching
// on and off, editability by rights, the notes memo and the layout settings.

#include "tessaly/widgets/record_editor.h"

#include "platform/local_dataset.h"
#include "platform/widgets/message_box.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/widgets/edit_conflict.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/main_window_services.h"

#include <QEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace {

// Fields that are never edited here, whatever the rights.
bool NeverEditable(const QString &name)
{
    for (const char *fixed : {"str_id", "add_date", "country", "str_no"})
        if (name == QLatin1String(fixed))
            return true;
    return false;
}

// Whether the memo shows exactly what setting this text would leave: the same
// text, untouched, scrolled to its start with the cursor there. Setting it
// again would only lay the memo out and repaint it.
bool ShowsUntouched(const QPlainTextEdit &memo, const QString &text)
{
    const QTextDocument &document = *memo.document();
    const QTextCursor cursor = memo.textCursor();
    return !document.isModified() && !document.isUndoAvailable() && !document.isRedoAvailable() &&
           cursor.position() == 0 && !cursor.hasSelection() &&
           memo.verticalScrollBar()->value() == 0 && memo.horizontalScrollBar()->value() == 0 &&
           memo.toPlainText() == text;
}

// The notes box starts at a group box's usual height; the grid above takes the
// rest of the panel, so a small dialog still shows most of the fields.
constexpr int NotesBoxHeight = 105;

// The notes field of a table: ord_notes for orders, dsc else.
const char *NotesFieldOf(const TABook *book)
{
    return book && book->TableName == "disp_order" ? "ord_notes" : "dsc";
}

} // namespace

TKT_MultiEditor::TKT_MultiEditor(QWidget *owner)
    : QWidget(owner), NotesRecords(std::make_unique<TABook>()),
      EditRecords(std::make_unique<TABook>())
{
    setObjectName(QStringLiteral("PropertyEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(4);
    Splitter->setChildrenCollapsible(false);
    layout->addWidget(Splitter);

    PropertyGrid = new TNUQDBEditor(Splitter);
    PropertyGrid->setObjectName(QStringLiteral("PropertyGrid"));
    PropertyGrid->setMinimumHeight(30);
    PropertyGrid->OnAcceptValue = [this](TNUQCustomDBEditor *grid, TNUQEditorField *field,
                                         bool &accept) { AcceptValue(grid, field, accept); };
    PropertyGrid->OnGetEditStyle = [this](TNUQCustomDBEditor *grid, TNUQEditorField *field,
                                          bool &allowed) { GetEditStyle(grid, field, allowed); };
    PropertyGrid->OnCheckEdited = [this](TNUQCustomDBEditor *, TNUQEditorField *, bool &keep) {
        keep = EditedRecordsStored();
    };
    PropertyGrid->OnCheckShownAnew = [this](TNUQCustomDBEditor *, TNUQEditorField *, bool &newer) {
        newer = !ShowsOtherRecords();
    };

    NotesBox = new QGroupBox(QStringLiteral(" Notes "), Splitter);
    NotesBox->setObjectName(QStringLiteral("NotesBox"));
    NotesBox->setMinimumHeight(30);
    auto *boxLayout = new QVBoxLayout(NotesBox);
    boxLayout->setContentsMargins(2, 2, 2, 2);
    NotesMemo = new TNotesMemo(NotesBox);
    NotesMemo->setObjectName(QStringLiteral("NotesMemo"));
    NotesMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NotesMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control rather than typing into the notes.
    NotesMemo->setTabChangesFocus(true);
    NotesMemo->setEnabled(false);
    NotesMemo->installEventFilter(this);
    boxLayout->addWidget(NotesMemo);

    Splitter->addWidget(PropertyGrid);
    Splitter->addWidget(NotesBox);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    Splitter->setSizes({PropertyGrid->sizeHint().height(), NotesBoxHeight});
    setFocusProxy(PropertyGrid);
}

TKT_MultiEditor::~TKT_MultiEditor()
{
    // The grid's handlers reach back into the panel; none may run while the
    // children go.
    PropertyGrid->OnAcceptValue = nullptr;
    PropertyGrid->OnGetEditStyle = nullptr;
    PropertyGrid->OnCheckEdited = nullptr;
    PropertyGrid->OnCheckShownAnew = nullptr;
    NotesMemo->removeEventFilter(this);
}

void TKT_MultiEditor::SetBook(TABook *book)
{
    if (book == Book)
        return;
    Book = book;
    if (Active) {
        SetActive(false);
        SetActive(true);
    }
}

void TKT_MultiEditor::SetAccess(NUQ_Access_impl *access)
{
    Access = access;
    if (Active) {
        SetActive(false);
        SetActive(true);
    }
}

bool TKT_MultiEditor::HasRecords() const
{
    return Book && Book->Count() > 0;
}

QString TKT_MultiEditor::GetTableName() const
{
    return Book ? QString::fromStdString(Book->TableName) : QString();
}

QString TKT_MultiEditor::GetFieldText(const QString &name) const
{
    const TNUQEditorField *field = PropertyGrid->Fields.FindByName(name);
    return field ? field->Value : QString();
}

std::int32_t TKT_MultiEditor::GetFieldValue(const QString &name) const
{
    const TNUQEditorField *field = PropertyGrid->Fields.FindByName(name);
    return field ? field->ValueId : 0;
}

std::string TKT_MultiEditor::NotesFieldName() const
{
    return NotesFieldOf(Book);
}

bool TKT_MultiEditor::CanChange(const char *field) const
{
    return Book && Access &&
           (Access->GetAccess(0, Book->TableName.c_str(), field) & NUQ_ACCESS_CHANGE) != 0;
}

void TKT_MultiEditor::SetActive(bool active)
{
    if (active == Active)
        return;
    Active = active;
    if (!active) {
        // Nothing typed can be saved any more; leaving the memo below must
        // not post its emptying either.
        NotesEditing = false;
        NotesIncoming.reset();
        LoadFromDataSet(nullptr);
        PropertyGrid->SetActive(false);
        NotesMemo->clear();
        NotesText.clear();
        NotesMemo->setEnabled(false);
        return;
    }
    if (Book) {
        NUQ_FillEditorFields(PropertyGrid, GetTableName());
    } else {
        PropertyGrid->BeginUpdate();
        while (PropertyGrid->Fields.Count() > 0)
            PropertyGrid->Fields.Delete(PropertyGrid->Fields.Count() - 1);
        PropertyGrid->EndUpdate();
    }
    NotesMemo->setEnabled(true);
    NotesMemo->setVisible(true);
    for (int i = 0; i < PropertyGrid->Fields.Count(); ++i) {
        TNUQEditorField *field = PropertyGrid->Fields[i];
        field->SetEditable(!NeverEditable(field->Name) &&
                           CanChange(field->Name.toUtf8().constData()));
    }
    NotesMemo->setReadOnly(Book && !CanChange(NotesFieldName().c_str()));
    // Most tables keep their notes in a text field of limited size.
    NotesMemo->SetMaxLength(
        Book ? CachedTextSize(Book->TableName, QString::fromStdString(NotesFieldName())) : 0);
    PropertyGrid->SetActive(true);
}

bool TKT_MultiEditor::SaveSettings(const QString &fileName, const QString &prefix)
{
    const QString table = GetTableName();
    if (table.isEmpty())
        return false;
    return PropertyGrid->SaveSettings(fileName, prefix + table.toUpper());
}

bool TKT_MultiEditor::LoadSettings(const QString &fileName, const QString &prefix)
{
    const QString table = GetTableName();
    if (table.isEmpty())
        return false;
    return PropertyGrid->LoadSettings(fileName, prefix + table.toUpper());
}

QString TKT_MultiEditor::NotesMemoText(const QString &text)
{
    QStringList lines;
    QString line;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            lines.append(line);
            line.clear();
        } else if (c != QLatin1Char('\r')) {
            line.append(c);
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

void TKT_MultiEditor::SetNotesText(const QString &text)
{
    const QString shown = NotesMemoText(text);
    if (!ShowsUntouched(*NotesMemo, shown))
        NotesMemo->setPlainText(shown);
    NotesUnsaved = false; // another record's notes
}

void TKT_MultiEditor::ShowNotes(const QString &notes)
{
    if (NotesEditing)
        NotesIncoming = notes;
    else
        SetNotesText(notes);
}

QString TKT_MultiEditor::GetMemoStringValue(platform::LocalDataSet *dataSet,
                                            const QByteArray &fieldName)
{
    try {
        if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
            return {};
        const int index = dataSet->FieldByName(fieldName);
        const QVariant value = dataSet->Value(index);
        if (value.isNull())
            return {};
        const platform::LocalFieldType type = dataSet->Fields()[static_cast<size_t>(index)].type;
        if (type != platform::LocalFieldType::Memo && type != platform::LocalFieldType::Blob)
            return {};
        const QByteArray bytes = value.toByteArray();
        const qsizetype end = bytes.indexOf('\0');
        return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
    } catch (const std::exception &error) {
        AGlobalError(std::string(error.what()) + "\nTKT_MultiEditor::GetMemoStringValue");
    } catch (...) {
        AReportCaught("TKT_MultiEditor::GetMemoStringValue");
    }
    return {};
}

bool TKT_MultiEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NotesMemo) {
        if (event->type() == QEvent::FocusIn)
            NotesEnter();
        else if (event->type() == QEvent::FocusOut)
            NotesExit();
    }
    return QWidget::eventFilter(watched, event);
}

void TKT_MultiEditor::NotesEnter()
{
    NotesEditing = true;
    NotesIncoming.reset();
    NotesRecords->Assign(Book);
    // After a failed save the text stays unsaved until a save goes out.
    if (!NotesUnsaved)
        NotesText = NotesMemo->toPlainText();
}

void TKT_MultiEditor::NotesExit()
{
    if (!NotesEditing)
        return; // switched off meanwhile
    NotesEditing = false;
    const std::optional<QString> incoming = std::exchange(NotesIncoming, std::nullopt);
    const QString text = NotesMemo->toPlainText();
    const auto showIncoming = [&] {
        if (incoming)
            SetNotesText(*incoming);
        NotesText = NotesMemo->toPlainText();
    };
    if (!HasRecords() || !SameRecords(*NotesRecords, *Book)) {
        // Other records, or none, were shown while the memo was being edited:
        // what was typed goes to the records it was typed for, if any.
        if (text != NotesText && NotesRecords->Count() > 0 && KeepStoredRecords(*NotesRecords))
            SaveNotes(*NotesRecords, text);
        showIncoming();
        return;
    }
    if (incoming) {
        // The record was shown again while the memo was being edited: its
        // newer notes show now, unless the dispatcher keeps what was typed.
        const QString stored = NotesMemoText(*incoming);
        const bool typed = text != NotesText;
        const bool changedMeanwhile = stored != NotesText;
        if (stored == text || (changedMeanwhile && (!typed || !AskKeepTypedText(this)))) {
            showIncoming();
            return;
        }
    }
    TABook stored;
    if (text != NotesText && BookStored(&stored)) {
        SaveNotes(StoredPart(stored), text);
        if (!NotesUnsaved && OnNotesChange)
            OnNotesChange(this);
    }
}

void TKT_MultiEditor::FinishEditing()
{
    PropertyGrid->CommitOpenEditor();
    if (!NotesEditing)
        return;
    NotesExit();
    // Typing may go on: what follows is saved when the memo is left.
    if (NotesMemo->hasFocus())
        NotesEnter();
}

bool TKT_MultiEditor::SameRecords(const TABook &a, const TABook &b)
{
    if (a.TableName != b.TableName || a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (a.Item(i)->GetValue(0) != b.Item(i)->GetValue(0))
            return false;
    return true;
}

void TKT_MultiEditor::SaveNotes(TABook &records, const QString &text)
{
    try {
        records.SetUpdate(NotesFieldOf(&records), text.toStdString());
        // Only a save that went out makes the text the saved one; after a
        // failed one the next exit tries again.
        NotesUnsaved = records.DoPost(101) == 0;
        if (!NotesUnsaved)
            NotesText = text;
    } catch (...) {
        AReportCaught("TKT_MultiEditor::NotesExit");
    }
    records.ClearUpdates();
}

bool TKT_MultiEditor::KeepStoredRecords(TABook &records)
{
    NUQ_RefreshBookItems(&records);
    if (records.Count() > 0)
        return true;
    NUQ_MessageBox(nullptr,
                   QStringLiteral("This item was deleted meanwhile by another user.\nYour text "
                                  "is not saved."),
                   QStringLiteral("Editor"), platform::MB_ICONWARNING);
    return false;
}

bool TKT_MultiEditor::BookStored(TABook *stored)
{
    // A dialog's own record is not refreshed from the cache; it is looked up
    // in a copy, so that the book itself stays as its owner keeps it.
    TABook shown;
    shown.Assign(Book);
    shown.OnPost = nullptr;
    shown.OnDelete = nullptr;
    if (!KeepStoredRecords(shown))
        return false;
    if (stored) {
        stored->Assign(&shown);
        stored->OnPost = Book->OnPost;
        stored->OnDelete = Book->OnDelete;
    }
    return true;
}

TABook &TKT_MultiEditor::StoredPart(TABook &stored) const
{
    return stored.Count() > 0 && stored.Count() < Book->Count() ? stored : *Book;
}

void TKT_MultiEditor::ShowNotSelected()
{
    NUQ_MessageBox(nullptr, QStringLiteral("Item is not selected."), QStringLiteral("Editor"),
                   platform::MB_ICONINFORMATION);
}
