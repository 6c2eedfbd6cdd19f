// Moves, field access, Locate and the controls switch shared by tables and
// queries.
#include "platform/local_dataset.h"

#include "platform/local_values.h"

#include <QLocale>

#include <atomic>
#include <utility>

namespace platform {

LocalDataSet::LocalDataSet(QObject *parent) : QObject(parent) {}

LocalDataSet::~LocalDataSet() = default;

// Looks up the exact name first, then its lower-case form, so "CUSTNO" finds a field named
// "CustNo" through its lower-case key "custno"; −1 when neither key is held.
int LocalDataSet::FieldIndex(const QByteArray &name) const
{
    if (const auto found = fieldLookup_.constFind(name); found != fieldLookup_.constEnd()) {
        return found.value();
    }
    return fieldLookup_.value(name.toLower(), -1);
}

void LocalDataSet::FieldsChanged()
{
    // Counted for every data set, whichever thread makes it.
    static std::atomic<std::uint64_t> generations{0};
    // One counter shared by all data sets, raised before it is read. Two field lists never get the
    // same number, and no list gets the starting value 0.
    fieldsGeneration_ = ++generations;
    fieldLookup_.clear();
    // The `i-- > 0` form stops cleanly on an empty list even though the index is unsigned. Later
    // inserts overwrite earlier ones, so for fields ["Name", "name"] the key "name" ends at 0.
    for (size_t i = fields_.size(); i-- > 0;) {
        // Backwards, so that the first of two equal names wins.
        fieldLookup_.insert(fields_[i].name.toLower(), static_cast<int>(i));
        fieldLookup_.insert(fields_[i].name, static_cast<int>(i));
    }
}

int LocalDataSet::FieldByName(const QByteArray &name) const
{
    const int index = FieldIndex(name);
    if (index < 0) {
        throw LocalDbError("Field '" + name.toStdString() + "' not found");
    }
    return index;
}

QVariant LocalDataSet::Value(int field) const
{
    if (field < 0 || field >= FieldCount()) {
        throw LocalDbError("Field index " + std::to_string(field) + " out of range");
    }
    // A record shorter than the field list reads as null for the missing fields instead of
    // failing.
    return static_cast<size_t>(field) < current_.size() ? current_[static_cast<size_t>(field)]
                                                        : QVariant();
}

qint64 LocalDataSet::AsInteger(const QByteArray &name) const
{
    return IntegerOf(Value(name));
}

qint64 LocalDataSet::IntegerOf(const QVariant &value)
{
    // Text values are trimmed before parsing, so " 12 " gives 12. Qt's parse gives 0 for text that
    // is not a number, and a null value gives 0 as well.
    if (value.metaType().id() == QMetaType::QByteArray) {
        return value.toByteArray().trimmed().toLongLong();
    }
    return value.toLongLong();
}

double LocalDataSet::AsFloat(const QByteArray &name) const
{
    return FloatOf(Value(name));
}

double LocalDataSet::FloatOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QByteArray) {
        return value.toByteArray().trimmed().toDouble();
    }
    return value.toDouble();
}

QByteArray LocalDataSet::AsString(const QByteArray &name) const
{
    return StringOf(Value(name));
}

QByteArray LocalDataSet::StringOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    // Fifteen significant digits in the C locale, so 12.5 gives "12.5" whatever the user's locale.
    // A null value falls to the default and gives an empty array.
    case QMetaType::Double:
        return QLocale::c().toString(value.toDouble(), 'g', 15).toUtf8();
    case QMetaType::LongLong:
        return QByteArray::number(value.toLongLong());
    default:
        return value.toByteArray();
    }
}

void LocalDataSet::First()
{
    CheckBrowseMode();
    FireBeforeScroll();
    const int count = RowCountInOrder();
    // Bof is always set, but Eof only when there are no rows.
    SetCurrentRow(count > 0 ? 0 : -1);
    bof_ = true;
    eof_ = count == 0;
    FireAfterScroll();
}

void LocalDataSet::Last()
{
    CheckBrowseMode();
    FireBeforeScroll();
    const int count = RowCountInOrder();
    // On an empty cursor this is −1, so no record is current.
    SetCurrentRow(count - 1);
    eof_ = true;
    bof_ = count == 0;
    FireAfterScroll();
}

void LocalDataSet::Next()
{
    MoveBy(1);
}

void LocalDataSet::Prior()
{
    MoveBy(-1);
}

// Example: 5 rows, current row 3, distance 4. The target 7 is cut to 4, Eof is set, and 1 is
// returned. Moving toward an edge already reached, or by 0, moves nothing, but both scroll events
// still fire.
int LocalDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    FireBeforeScroll();
    const int count = RowCountInOrder();
    int moved = 0;
    if (count == 0) {
        SetCurrentRow(-1);
        bof_ = eof_ = true;
    } else if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
        // With no current row in a non-empty cursor, the move counts from the first row.
        const int from = row_ < 0 ? 0 : row_;
        // Done in 64 bits so that a huge distance cannot overflow int.
        qint64 target = static_cast<qint64>(from) + distance;
        if (distance > 0) {
            bof_ = false;
            if (target >= count) {
                target = count - 1;
                eof_ = true;
            }
        } else {
            eof_ = false;
            if (target < 0) {
                target = 0;
                bof_ = true;
            }
        }
        moved = static_cast<int>(target) - from;
        // The row is neither reloaded nor announced when the clamp leaves it where it was.
        if (static_cast<int>(target) != row_) {
            SetCurrentRow(static_cast<int>(target));
        }
    }
    FireAfterScroll();
    return moved;
}

bool LocalDataSet::IsEmpty()
{
    return RecordCount() == 0;
}

int LocalDataSet::RecordCount()
{
    return Active() ? RowCountInOrder() : 0;
}

int LocalDataSet::RecNo()
{
    if (!Active()) {
        return 0;
    }
    RowCountInOrder(); // brings row_ up to date
    return row_ + 1;
}

void LocalDataSet::SetRecNo(int recNo)
{
    if (!Active()) {
        return;
    }
    CheckBrowseMode();
    const int count = RowCountInOrder();
    // Out-of-range numbers and the current record return before any scroll event fires.
    if (recNo < 1 || recNo > count || recNo - 1 == row_) {
        return;
    }
    FireBeforeScroll();
    SetCurrentRow(recNo - 1);
    bof_ = eof_ = false;
    FireAfterScroll();
}

bool LocalDataSet::Locate(const QByteArray &fields, const QVariantList &values,
                          LocalLocateOptions options)
{
    CheckBrowseMode();
    std::vector<int> positions;
    for (const QByteArray &name : fields.split(';')) {
        positions.push_back(FieldByName(name.trimmed()));
    }
    // Checked after the names are resolved, so an unknown field throws its own message first.
    if (static_cast<qsizetype>(positions.size()) != values.size()) {
        throw LocalDbError("Locate needs one value per field");
    }
    std::vector<QVariant> wanted;
    for (size_t i = 0; i < positions.size(); ++i) {
        // Values are converted to each field's type first, so the text "12" can match an Integer
        // field holding 12.
        wanted.push_back(LocalConvertValue(fields_[static_cast<size_t>(positions[i])],
                                           values[static_cast<qsizetype>(i)]));
    }
    FireBeforeScroll();
    const int count = RowCountInOrder();
    const int start = row_;
    for (int row = 0; row < count; ++row) {
        // Every row tried is loaded and announced as current. While controls are disabled this
        // collapses into one held-back CurrentMoved.
        SetCurrentRow(row);
        bool match = true;
        for (size_t i = 0; i < positions.size() && match; ++i) {
            const QVariant &have = current_[static_cast<size_t>(positions[i])];
            const QVariant &want = wanted[i];
            if (want.isNull() || have.isNull()) {
                // A null matches only a null.
                match = want.isNull() && have.isNull();
            } else if (want.metaType().id() == QMetaType::QByteArray) {
                const QByteArray a = have.toByteArray();
                const QByteArray b = want.toByteArray();
                const Qt::CaseSensitivity cs =
                    options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                // A case-insensitive prefix compares the first b.size() bytes: "Smithers" matches
                // "smi".
                match = options.partialKey
                            ? a.startsWith(b) || (cs == Qt::CaseInsensitive &&
                                                  a.left(b.size()).compare(b, cs) == 0)
                            : a.compare(b, cs) == 0;
            } else {
                // Other values compare as doubles, so an integer 12 equals 12.0.
                match = have.toDouble() == want.toDouble();
            }
        }
        if (match) {
            bof_ = eof_ = false;
            FireAfterScroll();
            return true;
        }
    }
    // On failure Bof and Eof stay as they were and no AfterScroll fires; a start of −1 restores
    // "no current record".
    SetCurrentRow(start < count ? start : -1);
    return false;
}

void LocalDataSet::DisableControls()
{
    ++controlsDisabled_;
}

void LocalDataSet::EnableControls()
{
    // An extra EnableControls at zero does nothing. Held signals go out only when the outermost
    // call ends the nesting, RowsReset before CurrentMoved.
    if (controlsDisabled_ > 0 && --controlsDisabled_ == 0) {
        const bool reset = std::exchange(heldBack_, false);
        const bool moved = std::exchange(moveHeldBack_, false);
        if (reset) {
            emit RowsReset();
        }
        // The views show the record the cursor ended on.
        if (moved) {
            emit CurrentMoved();
        }
    }
}

void LocalDataSet::SetCurrentRow(int row)
{
    // The row is reloaded even when it is the same row, so edited values are read again;
    // CurrentMoved fires only for a real change.
    const bool moved = row != row_;
    row_ = row;
    if (row >= 0) {
        LoadCurrentRow(row);
    } else {
        // Without a row, every field reads as null.
        current_.assign(fields_.size(), QVariant());
    }
    if (moved) {
        NotifyCurrentMoved();
    }
}

void LocalDataSet::FireBeforeScroll()
{
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
}

void LocalDataSet::FireAfterScroll()
{
    if (AfterScroll) {
        AfterScroll(*this);
    }
}

void LocalDataSet::NotifyRowsReset()
{
    if (ControlsDisabled()) {
        heldBack_ = true;
    } else {
        emit RowsReset();
    }
}

void LocalDataSet::NotifyValuesChanged()
{
    if (ControlsDisabled()) {
        heldBack_ = true;
    } else {
        emit ValuesChanged();
    }
}

void LocalDataSet::NotifyCurrentMoved()
{
    if (ControlsDisabled()) {
        moveHeldBack_ = true;
    } else {
        emit CurrentMoved();
    }
}

void LocalDataSet::NotifyRowChanged(int row)
{
    if (ControlsDisabled()) {
        // A held-back single-row change becomes a full RowsReset, because only a flag is kept and
        // not the row number.
        heldBack_ = true;
    } else {
        emit RowChanged(row);
    }
}

void LocalDataSet::ResetCursorState()
{
    row_ = -1;
    bof_ = eof_ = true;
    current_.assign(fields_.size(), QVariant());
    // Gives the data set a new fields generation, so positions cached under the old number are no
    // longer valid.
    FieldsChanged();
}

} // namespace platform
