#pragma once
// The cursor over rows that tables and queries share: an ordered run of
// records with a current one, moves, field access by name, Locate, the
// before/after-scroll events and the data-aware controls switch.
//
// Rows are numbered from 1 in the cursor's order (RecNo); RecNo is 0 when
// there is no current record. Bof/Eof follow the desktop engine: First sets
// Bof, Next on the last record sets Eof and stays there, an empty cursor has
// both. A move while a record is being edited posts it first (or cancels it
// when nothing was changed).
//
// Signals tell views about changes; while the controls are disabled they
// are held back and one RowsReset follows EnableControls, and one
// CurrentMoved when the cursor moved meanwhile.
//
// Main thread only. Failures throw platform::LocalDbError.

#include "platform/local_schema.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

enum class LocalDataSetState { Inactive, Browse, Edit, Insert };

// How Locate compares text values.
struct LocalLocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false; // a field matches when it starts with the value
};

class LocalDataSet : public QObject
{
    Q_OBJECT
public:
    using ScrollEvent = std::function<void(LocalDataSet &)>;

    explicit LocalDataSet(QObject *parent = nullptr);
    ~LocalDataSet() override;

    bool Active() const { return state_ != LocalDataSetState::Inactive; }
    LocalDataSetState State() const { return state_; }
    virtual void Close() = 0;

    // Fields of the open cursor, in column order.
    const std::vector<LocalFieldDef> &Fields() const { return fields_; }
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // Position of a field (names ignore case), −1 when there is none.
    int FieldIndex(const QByteArray &name) const;
    // Like FieldIndex, but throws "Field '<name>' not found".
    int FieldByName(const QByteArray &name) const;
    // A number that changes whenever the fields change (open, close), never
    // the same for two lists of fields of any data sets: a field's position
    // found at one number holds while the number stays.
    std::uint64_t FieldsGeneration() const { return fieldsGeneration_; }

    // Values of the current record (the edit buffer while editing):
    // null, qint64 (Integer), double (Float) or QByteArray (texts, blobs).
    // Without a current record every value is null.
    QVariant Value(int field) const;
    QVariant Value(const QByteArray &name) const { return Value(FieldByName(name)); }
    bool IsNull(const QByteArray &name) const { return Value(name).isNull(); }
    qint64 AsInteger(const QByteArray &name) const; // null → 0
    double AsFloat(const QByteArray &name) const;   // null → 0
    // Text of the value: numbers in "C" form ("12.5"), null → empty.
    QByteArray AsString(const QByteArray &name) const;
    // The same conversions of a value read elsewhere (a statement's column).
    static qint64 IntegerOf(const QVariant &value);
    static double FloatOf(const QVariant &value);
    static QByteArray StringOf(const QVariant &value);

    // Moves. Each fires BeforeScroll and AfterScroll around it.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance); // returns the rows actually moved
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty();
    int RecordCount();
    int RecNo();
    void SetRecNo(int recNo); // 1 … RecordCount, others ignored

    // Makes the first record (in cursor order) whose fields equal the values
    // current; fields are ';'-separated. Fires AfterScroll only when found.
    virtual bool Locate(const QByteArray &fields, const QVariantList &values,
                        LocalLocateOptions options = {});

    // Data-aware controls: nested; signals are held back while disabled.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return controlsDisabled_ > 0; }

    // Assigned by the owner; empty to detach.
    ScrollEvent BeforeScroll;
    ScrollEvent AfterScroll;

signals:
    // The rows, their order or the field list changed (open, close, refresh,
    // filter, index): views read everything again.
    void RowsReset();
    // The values of any rows changed, while the rows, their order and the
    // fields stayed as they were: views read the values again.
    void ValuesChanged();
    // The values of the row at `row` (0-based) changed by a post.
    void RowChanged(int row);
    // The current record moved to another row.
    void CurrentMoved();

protected:
    // The number of rows in order (may rebuild a stale order).
    virtual int RowCountInOrder() = 0;
    // Loads row `row` (0-based, valid) as the current record into current_.
    virtual void LoadCurrentRow(int row) = 0;
    // Called before any move: posts or cancels an edit.
    virtual void CheckBrowseMode() {}

    // Makes `row` current (−1: none) and loads it; fires CurrentMoved.
    // Sets no Bof/Eof and fires no scroll event.
    void SetCurrentRow(int row);
    void FireBeforeScroll();
    void FireAfterScroll();
    void NotifyRowsReset();
    // ValuesChanged, or while controls are disabled the RowsReset that
    // follows EnableControls.
    void NotifyValuesChanged();
    void NotifyRowChanged(int row);
    // CurrentMoved, or while controls are disabled one that follows
    // EnableControls.
    void NotifyCurrentMoved();
    void ResetCursorState();
    // Call after fields_ changed: rebuilds the name look-up.
    void FieldsChanged();

    std::vector<LocalFieldDef> fields_;
    std::vector<QVariant> current_; // current record or edit buffer
    int row_ = -1;                  // 0-based current row, −1 none
    bool bof_ = true;
    bool eof_ = true;
    LocalDataSetState state_ = LocalDataSetState::Inactive;

private:
    // Field positions by exact name and by lower-case name (look-ups run
    // once per received value, so they must not scan the fields).
    QHash<QByteArray, int> fieldLookup_;
    std::uint64_t fieldsGeneration_ = 0;
    int controlsDisabled_ = 0;
    bool heldBack_ = false;
    bool moveHeldBack_ = false;
};

} // namespace platform
