#pragma once
// The record editor: the property editor of cached records. It shows the
// fields of one table for the records of a record book (the first record's
// values) with the record's notes below, and applies an accepted edit to
// every record of the book at once, posting the book with code 101. Which
// fields may be edited follows the user's access rights.
//
// The panel holds the property grid above a " Notes " box with the notes memo,
// with a splitter between them. The book and the rights object are not owned;
// the owner keeps them alive while bound.
//
// Main thread only.

#include "tessaly/widgets/notes_memo.h"
#include "tessaly/widgets/property_grid.h"

#include <QSet>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class NUQ_Access_impl;
class QGroupBox;
class QSplitter;
class TABook;

namespace platform {
class LocalDataSet;
}

class TKT_MultiEditor : public QWidget
{
    Q_OBJECT

public:
    // Raised after a value was accepted and posted.
    using ChangeEvent = std::function<void(TKT_MultiEditor *editor, TNUQEditorField *field)>;

    // No book, no access object, inactive.
    explicit TKT_MultiEditor(QWidget *owner = nullptr);
    ~TKT_MultiEditor() override;

    TABook *GetBook() const { return Book; }
    // Binding another book while active switches off and on again, which
    // rebuilds the fields for its table.
    void SetBook(TABook *book);
    NUQ_Access_impl *GetAccess() const { return Access; }
    void SetAccess(NUQ_Access_impl *access);
    bool GetActive() const { return Active; }
    void SetActive(bool active);

    // A book is bound and holds at least one record.
    bool HasRecords() const;
    // The bound book's table name; empty without a book.
    QString GetTableName() const;
    // Value and ValueId of the grid field of that name (ignoring case); empty
    // and 0 when there is none.
    QString GetFieldText(const QString &name) const;
    std::int32_t GetFieldValue(const QString &name) const;

    // The grid's layout in the file's section prefix + the table name in
    // capitals; false without a book or table name, or when the grid fails.
    bool SaveSettings(const QString &fileName, const QString &prefix);
    bool LoadSettings(const QString &fileName, const QString &prefix);

    // Shows the data set's current record; with none, or without records to
    // edit, every value and the notes are emptied.
    void LoadFromDataSet(platform::LocalDataSet *dataSet);
    // The text of a memo or blob field of the current record up to its first
    // zero byte; empty for a null field, another kind of field, a closed or
    // empty data set, or a failure (which is logged).
    static QString GetMemoStringValue(platform::LocalDataSet *dataSet, const QByteArray &fieldName);
    // Fills the memo line by line: line feeds end lines, carriage returns are
    // dropped, a rest after the last line feed is a last line.
    void SetNotesText(const QString &text);
    // Takes the value being typed into a field and the notes being typed as
    // leaving them would, without waiting for the focus to leave (a window
    // closing keeps its focus).
    void FinishEditing();
    // The text as SetNotesText puts it into the memo.
    static QString NotesMemoText(const QString &text);
    // The notes field of the bound table: ord_notes for orders, dsc else.
    std::string NotesFieldName() const;

    // -- handlers of the property grid
    void GetEditStyle(TNUQCustomDBEditor *grid, TNUQEditorField *field, bool &allowed);
    // Fills the grid's PickList for the field; always true.
    bool FillPickList(const QString &name);
    // Marks the current field's value cell with "wait..." at once.
    void DrawWaitText();
    void AcceptValue(TNUQCustomDBEditor *grid, TNUQEditorField *field, bool &accept);

    // The personnel pick list's statement and its bound values for the
    // record's type and served area as shown in the grid.
    QByteArray StaffListQuery(QVariantList *values) const;

    TNUQDBEditor *PropertyGrid = nullptr; // the property grid, child of the panel
    TNotesMemo *NotesMemo = nullptr;      // the record's notes, child of NotesBox
    QGroupBox *NotesBox = nullptr;
    QSplitter *Splitter = nullptr;
    // The memo text as it was when the memo last got the focus (or was last
    // saved).
    QString NotesText;
    // True from the memo getting the focus until it is left: meanwhile a shown
    // record never replaces what is in the memo.
    bool NotesEditing = false;
    // Notes of the shown record that arrived while the memo was being edited;
    // they are shown when it is left, or offered against the typed text when
    // both changed.
    std::optional<QString> NotesIncoming;
    ChangeEvent OnChange;
    // Raised after the notes typed for the shown records were saved (the
    // field change event is not).
    std::function<void(TKT_MultiEditor *editor)> OnNotesChange;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void NotesEnter();
    void NotesExit();
    // Shows `notes` in the memo, or keeps them for later while it is being
    // edited.
    void ShowNotes(const QString &notes);
    // Posts the notes text to every record of `records` (code 101).
    void SaveNotes(TABook &records, const QString &text);
    // The same table and the same records in the same order.
    static bool SameRecords(const TABook &a, const TABook &b);
    // Whether the rights allow changing the field of the bound table.
    bool CanChange(const char *field) const;
    // How many characters the cache keeps of a text field of the table; 0
    // for a field without a limit or one the cache does not know.
    static int CachedTextSize(const std::string &table, const QString &field);
    // The "Item is not selected." box.
    void ShowNotSelected();
    // Drops the records of `records` that are no longer in the cache (deleted
    // by another client meanwhile); false, after telling the dispatcher that
    // what was typed is not saved, when none is left.
    bool KeepStoredRecords(TABook &records);
    // Whether some record of the bound book is still in the cache; when none
    // is, the dispatcher is told as above. `stored` gets the book's records
    // that are left, with its post handler.
    bool BookStored(TABook *stored = nullptr);
    // Whether the value being read back from the property grid may still be
    // stored: false when other records are shown now and those it was typed
    // for are all gone (the dispatcher is told). `stored` as for BookStored
    // when the bound book's records are the ones edited.
    bool EditedRecordsStored(TABook *stored = nullptr);
    // Whether the bound book shows other records than those shown when the
    // property grid's editor opened (EditRecords).
    bool ShowsOtherRecords() const;
    // The records a value typed for the bound book is saved to: the book,
    // or, when another client deleted some of them meanwhile (the grid drops
    // them at its next refresh), those of `stored`. A save that names a
    // deleted record is refused whole by the server.
    TABook &StoredPart(TABook &stored) const;
    // Discounts, prices, costs and the number columns of the shown record:
    // shown in the user's locale, posted with ".".
    bool IsNumberField(const QString &name) const;
    bool AddCustomerCopy(TABook &records, std::int32_t customerId);
    bool AddAreaCentre(TABook &records, std::int32_t areaId);

    TABook *Book = nullptr;
    NUQ_Access_impl *Access = nullptr;
    bool Active = false;
    bool NotesUnsaved = false;   // the last save of the memo failed
    QWidget *WaitMark = nullptr; // the "wait..." mark over a value cell
    QSet<QString> NumberFields;  // lower-case names of the shown number columns
    // A copy of the records the memo was entered for: what is typed belongs
    // to them, whatever is shown by the time the memo is left.
    std::unique_ptr<TABook> NotesRecords;
    // The same for the grid: a copy of the records shown when a field's
    // editor opened, taken by the value that editor gives back.
    std::unique_ptr<TABook> EditRecords;
    // Counts the records shown (LoadFromDataSet): tells a value accepted for
    // one record from a record shown while it was being saved.
    unsigned ShownCount = 0;
};
