#include "tessaly/cache/record_filling.h"

#include "platform/local_column_read.h"
#include "platform/local_database.h"
#include "platform/local_session.h"
#include "platform/local_table.h"
#include "platform/local_values.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/id_order_walk.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/table_moment.h"
#include "tessaly/common/date_text.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <vector>

namespace {

// The tables whose layouts differ.
enum class Layout { Orders, Items, Staff, Customers, Owners, Other };

bool IsTable(const std::string &name, const char *table)
{
    return QString::fromStdString(name).compare(QLatin1String(table), Qt::CaseInsensitive) == 0;
}

Layout LayoutOf(const std::string &tableName)
{
    if (IsTable(tableName, "disp_order"))
        return Layout::Orders;
    if (IsTable(tableName, "disp_item"))
        return Layout::Items;
    if (IsTable(tableName, "disp_staff"))
        return Layout::Staff;
    if (IsTable(tableName, "disp_cust"))
        return Layout::Customers;
    if (IsTable(tableName, "disp_owner"))
        return Layout::Owners;
    return Layout::Other;
}

// A record's values by field name: the current record of a dataset, or the
// row of a statement that selected the named fields. Every value converts
// the way a dataset's value does.
class FieldReader
{
public:
    virtual ~FieldReader() = default;
    virtual QVariant Value(const char *field) const = 0;
    virtual std::int64_t Integer(const char *field) const
    {
        return platform::LocalDataSet::IntegerOf(Value(field));
    }
    virtual double Number(const char *field) const
    {
        return platform::LocalDataSet::FloatOf(Value(field));
    }
    virtual std::string Text(const char *field) const
    {
        return platform::LocalDataSet::StringOf(Value(field)).toStdString();
    }
    // The text of the field read as a date and time (see AStringToDateTime).
    virtual double DateTime(const char *field) const { return AStringToDateTime(Text(field)); }
};

class DataSetReader : public FieldReader
{
public:
    explicit DataSetReader(platform::LocalDataSet &dataSet) : DataSet(dataSet) {}
    QVariant Value(const char *field) const override { return DataSet.Value(QByteArray(field)); }

private:
    platform::LocalDataSet &DataSet;
};

// The row of a statement selecting `fields` in their order. Integers, reals,
// texts and nulls are taken straight from the row, as their values would
// convert; any other storage goes through the value.
class StatementReader : public FieldReader
{
public:
    StatementReader(const platform::LocalStatement &statement,
                    const std::vector<const char *> &fields)
        : Statement(statement), Fields(fields)
    {}
    QVariant Value(const char *field) const override
    {
        const int column = ColumnOf(field);
        return column >= 0 ? Statement.Column(column) : QVariant();
    }
    std::int64_t Integer(const char *field) const override
    {
        return platform::LocalColumnInteger(Statement, ColumnOf(field));
    }
    double Number(const char *field) const override
    {
        return platform::LocalColumnFloat(Statement, ColumnOf(field));
    }
    std::string Text(const char *field) const override
    {
        return platform::LocalColumnText(Statement, ColumnOf(field));
    }
    // Read from the row's own bytes: no text is made per record.
    double DateTime(const char *field) const override
    {
        return AStringToDateTime(
            platform::LocalColumnTextView(Statement, ColumnOf(field), Scratch));
    }

private:
    // The layouts read their fields in the order they are selected: the
    // search starts after the field read last. The layouts name their
    // fields with the same literals as the field lists, which are mostly
    // one string: the same address is the same name without comparing.
    int ColumnOf(const char *field) const
    {
        const std::size_t count = Fields.size();
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t i = (Next + n) % count;
            if (Fields[i] == field || std::strcmp(Fields[i], field) == 0) {
                Next = i + 1;
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    const platform::LocalStatement &Statement;
    const std::vector<const char *> &Fields;
    mutable std::size_t Next = 0;
    mutable std::string Scratch; // a column that is not text, as text
};

std::intptr_t ValueOf(const FieldReader &read, const char *field)
{
    return static_cast<std::intptr_t>(read.Integer(field));
}

double NumberOf(const FieldReader &read, const char *field)
{
    return read.Number(field);
}

std::string TextOf(const FieldReader &read, const char *field)
{
    return read.Text(field);
}

// The fields each layout reads, the record id first.
const std::vector<const char *> &LayoutFields(Layout layout)
{
    static const std::vector<const char *> orders = {
        "JUBNETRECORDID", "order_id",  "area_id", "staff_id", "timetowork", "appointment",
        "latitude",       "longitude", "str_no",  "status",   "xtype"};
    static const std::vector<const char *> items = {"JUBNETRECORDID", "str_no"};
    static const std::vector<const char *> staff = {
        "JUBNETRECORDID", "str_no",  "staff_id", "cust_id",  "own_id",
        "xtype",          "homelat", "homelon",  "homelat2", "homelon2"};
    static const std::vector<const char *> customers = {"JUBNETRECORDID", "str_no",  "cust_id",
                                                        "area_id",        "homelat", "homelon",
                                                        "homelat2",       "homelon2"};
    static const std::vector<const char *> owners = {"JUBNETRECORDID", "str_no",  "own_id",
                                                     "area_id",        "homelat", "homelon",
                                                     "homelat2",       "homelon2"};
    static const std::vector<const char *> others = {
        "JUBNETRECORDID", "str_no", "area_id", "homelat", "homelon", "homelat2", "homelon2"};
    switch (layout) {
    case Layout::Orders:
        return orders;
    case Layout::Items:
        return items;
    case Layout::Staff:
        return staff;
    case Layout::Customers:
        return customers;
    case Layout::Owners:
        return owners;
    case Layout::Other:
        break;
    }
    return others;
}

// How a written field of a layout reaches its items: not at all, straight
// into a value or number slot (FillItem takes the field's integer or real as
// it is), only through the record read again (a conversion, a date, a text),
// or not without a full refresh (the record id).
struct Reach
{
    enum class Kind : unsigned char { None, Value, Number, Read, RecordId };
    Kind To = Kind::None;
    int Slot = 0;
};

struct DirectSlot
{
    const char *Field;
    Reach Where;
};

constexpr Reach ValueSlot(int slot)
{
    return {Reach::Kind::Value, slot};
}

constexpr Reach NumberSlot(int slot)
{
    return {Reach::Kind::Number, slot};
}

// The fields each layout puts into a slot as they are; they must agree with
// FillItem. The home coordinates follow the layouts' own fields.
constexpr DirectSlot OrderSlots[] = {{"order_id", ValueSlot(1)},
                                     {"area_id", ValueSlot(3)},
                                     {"staff_id", ValueSlot(4)},
                                     {"latitude", NumberSlot(1)},
                                     {"longitude", NumberSlot(2)}};
constexpr DirectSlot StaffSlots[] = {
    {"staff_id", ValueSlot(1)}, {"cust_id", ValueSlot(5)}, {"own_id", ValueSlot(6)}};
constexpr DirectSlot CustomerSlots[] = {{"cust_id", ValueSlot(1)}, {"area_id", ValueSlot(3)}};
constexpr DirectSlot OwnerSlots[] = {{"own_id", ValueSlot(1)}, {"area_id", ValueSlot(3)}};
constexpr DirectSlot OtherSlots[] = {{"area_id", ValueSlot(3)}};
constexpr DirectSlot HomeSlots[] = {{"homelat", NumberSlot(1)},
                                    {"homelon", NumberSlot(2)},
                                    {"homelat2", NumberSlot(3)},
                                    {"homelon2", NumberSlot(4)}};

Reach ReachOf(Layout layout, const QByteArray &field)
{
    const auto named = [&field](const char *name) {
        return field.compare(QByteArrayView(name), Qt::CaseInsensitive) == 0;
    };
    if (named(ASDMBridge::RecordIdField))
        return {Reach::Kind::RecordId};
    std::span<const DirectSlot> own;
    bool homes = true;
    switch (layout) {
    case Layout::Orders:
        own = OrderSlots;
        homes = false;
        break;
    case Layout::Items:
        homes = false;
        break;
    case Layout::Staff:
        own = StaffSlots;
        break;
    case Layout::Customers:
        own = CustomerSlots;
        break;
    case Layout::Owners:
        own = OwnerSlots;
        break;
    case Layout::Other:
        own = OtherSlots;
        break;
    }
    for (const DirectSlot &slot : own)
        if (named(slot.Field))
            return slot.Where;
    if (homes)
        for (const DirectSlot &slot : HomeSlots)
            if (named(slot.Field))
                return slot.Where;
    for (const char *name : LayoutFields(layout))
        if (named(name))
            return {Reach::Kind::Read};
    return {};
}

// The home coordinates that every table but orders and items carries.
void FillHomes(const FieldReader &read, TABookItem &item)
{
    item.SetNumber(1, NumberOf(read, "homelat"));
    item.SetNumber(2, NumberOf(read, "homelon"));
    item.SetNumber(3, NumberOf(read, "homelat2"));
    item.SetNumber(4, NumberOf(read, "homelon2"));
}

void FillOrder(const FieldReader &read, TABookItem &item)
{
    // Read in the layout's order, stored highest slot first: each slot list
    // of a new item grows once.
    const std::intptr_t id = ValueOf(read, "JUBNETRECORDID");
    const std::intptr_t order = ValueOf(read, "order_id");
    const std::intptr_t area = ValueOf(read, "area_id");
    const std::intptr_t staff = ValueOf(read, "staff_id");
    const std::int32_t duration = NUQ_OrderDuration(read.Integer("timetowork"));
    const double appointment = read.DateTime("appointment");
    const double latitude = NumberOf(read, "latitude");
    const double longitude = NumberOf(read, "longitude");
    const std::string number = TextOf(read, "str_no");
    const std::string status = TextOf(read, "status");
    const std::string type = TextOf(read, "xtype");
    item.SetValue(8, duration);
    item.SetValue(0, id);
    item.SetValue(1, order);
    item.SetValue(3, area);
    item.SetValue(4, staff);
    item.SetNumber(2, longitude);
    item.SetNumber(0, appointment);
    item.SetNumber(1, latitude);
    item.SetText(2, type);
    item.SetText(0, number);
    item.SetText(1, status);
}

void FillItem(const FieldReader &read, TABookItem &item, Layout layout)
{
    if (layout == Layout::Orders) {
        FillOrder(read, item);
        return;
    }
    item.SetValue(0, ValueOf(read, "JUBNETRECORDID"));
    item.SetText(0, TextOf(read, "str_no"));
    if (layout == Layout::Items)
        return;
    if (layout == Layout::Staff) {
        item.SetValue(1, ValueOf(read, "staff_id"));
        item.SetValue(5, ValueOf(read, "cust_id"));
        item.SetValue(6, ValueOf(read, "own_id"));
        item.SetText(2, TextOf(read, "xtype"));
    } else {
        if (layout == Layout::Customers)
            item.SetValue(1, ValueOf(read, "cust_id"));
        else if (layout == Layout::Owners)
            item.SetValue(1, ValueOf(read, "own_id"));
        item.SetValue(3, ValueOf(read, "area_id"));
    }
    FillHomes(read, item);
}

// The select list of a layout's fields.
QByteArray FieldList(Layout layout)
{
    const std::vector<const char *> &fields = LayoutFields(layout);
    QByteArray list;
    for (std::size_t i = 0; i < fields.size(); ++i)
        list += (i ? ", " : "") + platform::LocalQuoteName(fields[i]);
    return list;
}

// Fills every item of the book from one walk along the table's rows in id
// order (see TIdOrderWalk). True when every item was filled; false, leaving
// the rest alone, when a record is missing, is held by more than one row or
// by an item more than once, or the walk failed: the items are then looked
// up one by one, which fills again whatever was filled here.
bool FillInIdOrder(TABook &book, platform::LocalDatabase &db, const QByteArray &table,
                   Layout layout)
{
    const int count = book.Count();
    std::vector<std::pair<std::int64_t, int>> byId;
    byId.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        byId.emplace_back(book.Item(i)->GetValue(0), i);
    std::sort(byId.begin(), byId.end());
    if (std::adjacent_find(byId.begin(), byId.end(), [](const auto &a, const auto &b) {
            return a.first == b.first;
        }) != byId.end())
        return false;
    // One read transaction for the walk; nothing is written in it, so it is
    // closed the same way whatever happens.
    platform::LocalTransaction reading(db);
    bool filled = true;
    try {
        TIdOrderWalk walk(db, table, FieldList(layout));
        const StatementReader read(walk.Row(), LayoutFields(layout));
        for (const auto &[id, index] : byId) {
            if (!walk.MoveTo(id)) {
                filled = false;
                break;
            }
            FillItem(read, *book.Item(index), layout);
            if (!walk.LeaveRecord()) {
                filled = false;
                break;
            }
        }
    } catch (const std::exception &) {
        filled = false;
    }
    reading.Commit();
    return filled;
}

// The table's moment now; unknown when it cannot be told, which only costs
// a full refresh.
TTableMoment MomentOf(const std::shared_ptr<platform::LocalDatabase> &db, const QByteArray &table)
{
    try {
        return TTableMoment::Of(db, table);
    } catch (const std::exception &) {
        return {};
    }
}

// The statement reading a record's layout fields by its id.
QByteArray RecordSelect(const platform::LocalTable &table, Layout layout)
{
    return "SELECT " + FieldList(layout) + " FROM " + platform::LocalQuoteName(table.TableName()) +
           " WHERE " + platform::LocalQuoteName(ASDMBridge::RecordIdField) + " = ?1";
}

// Brings the items of the bridge's selection from the moment they were last
// filled to `now`, when the only writes in between were updates of the
// bridge's last set, whose values it noted (ASDMBridge::LastWritten): a field
// the layout does not read changes no item, a number the layout takes as it
// is goes into its slot, and a record with any other field of the layout
// written is read again. False when that cannot be told or a record read is
// gone; what was changed then is filled again by a full refresh.
bool RefreshWrittenItems(ASDMBridge &bridge, platform::LocalTable &table, const TTableMoment &now,
                         Layout layout)
{
    using Written = ASDMBridge::WrittenValue;
    const ASDMBridge::WrittenRecords &written = bridge.LastWritten;
    const TTableMoment &filled = bridge.SelectionFilled;
    // Each version between the set's moments is one of its updates.
    if (written.Other || !written.Before.Precedes(filled) || !filled.Precedes(written.After) ||
        !written.After.Precedes(now) || now.Version != written.After.Version ||
        written.After.Version - written.Before.Version != written.Updated)
        return false;
    const std::int64_t done = filled.Version - written.Before.Version;
    const std::vector<platform::LocalFieldDef> &fields = table.Fields();
    std::vector<std::optional<Reach>> reaches(fields.size());
    std::vector<const Written *> changes;
    changes.reserve(written.Values.size());
    std::vector<std::int64_t> reread;
    for (const Written &value : written.Values) {
        if (value.Ordinal <= done)
            continue; // the items were filled after it
        if (value.Column < 0 || static_cast<std::size_t>(value.Column) >= fields.size())
            return false;
        std::optional<Reach> &reach = reaches[static_cast<std::size_t>(value.Column)];
        if (!reach)
            reach = ReachOf(layout, fields[static_cast<std::size_t>(value.Column)].name);
        switch (reach->To) {
        case Reach::Kind::None:
            break;
        case Reach::Kind::RecordId:
            return false;
        case Reach::Kind::Value:
        case Reach::Kind::Number:
            if (value.Held ==
                (reach->To == Reach::Kind::Value ? Written::Kind::Integer : Written::Kind::Real)) {
                changes.push_back(&value);
                break;
            }
            [[fallthrough]];
        case Reach::Kind::Read:
            reread.push_back(value.RecordId);
            break;
        }
    }
    if (changes.empty() && reread.empty())
        return true;
    // A record's values in the order written: the last one stands. A save
    // writes its records in the book's order, often already by id.
    const auto byRecord = [](const Written *a, const Written *b) {
        return a->RecordId < b->RecordId;
    };
    if (!std::is_sorted(changes.begin(), changes.end(), byRecord))
        std::stable_sort(changes.begin(), changes.end(), byRecord);
    std::sort(reread.begin(), reread.end());
    reread.erase(std::unique(reread.begin(), reread.end()), reread.end());
    const std::shared_ptr<platform::LocalDatabase> db = table.Database();
    std::optional<platform::LocalTransaction> reading;
    platform::LocalStatement *select = nullptr;
    TABook &book = bridge.Selection;
    auto next = changes.begin();
    for (int i = 0; i < book.Count(); ++i) {
        TABookItem &item = *book.Item(i);
        const std::int64_t id = item.GetValue(0);
        if (std::binary_search(reread.begin(), reread.end(), id)) {
            if (!select) {
                reading.emplace(*db);
                select = &db->CachedStatement(RecordSelect(table, layout));
                select->Reset();
            }
            select->BindValue(1, QVariant::fromValue<qint64>(id));
            const bool found = select->Step();
            if (found)
                FillItem(StatementReader(*select, LayoutFields(layout)), item, layout);
            select->Reset();
            if (!found) {
                reading->Commit();
                return false;
            }
            continue;
        }
        // The items in the changes' order find theirs where the item before
        // left off, without a search.
        const auto byId = [](const Written *value, std::int64_t recordId) {
            return value->RecordId < recordId;
        };
        if (next == changes.end() || (*next)->RecordId != id ||
            (next != changes.begin() && (*(next - 1))->RecordId == id))
            next = std::lower_bound(changes.begin(), changes.end(), id, byId);
        for (; next != changes.end() && (*next)->RecordId == id; ++next) {
            const Reach &reach = *reaches[static_cast<std::size_t>((*next)->Column)];
            if (reach.To == Reach::Kind::Value)
                item.SetValue(reach.Slot, static_cast<std::intptr_t>((*next)->Integer));
            else
                item.SetNumber(reach.Slot, (*next)->Real);
        }
    }
    if (reading)
        reading->Commit();
    return true;
}

// The bridge of a cached table with its edit table, or null.
ASDMBridge *CachedBridge(const std::string &tableName)
{
    if (!DataModule)
        return nullptr;
    ASDMBridge *bridge = DataModule->BridgeByTable(tableName, true);
    return bridge && bridge->GetEditTable() ? bridge : nullptr;
}

} // namespace

std::int32_t NUQ_OrderDuration(std::int64_t timeToWork)
{
    if (timeToWork < 15 || timeToWork > 300)
        return 60;
    return static_cast<std::int32_t>(timeToWork / 15 * 15);
}

void NUQ_FillOrderBookItem(platform::LocalDataSet *dataSet, TABookItem *item)
{
    if (!dataSet || !item)
        return;
    FillOrder(DataSetReader(*dataSet), *item);
}

void NUQ_FillBookItem(platform::LocalDataSet *dataSet, TABookItem *item,
                      const std::string &tableName)
{
    if (!dataSet || !item)
        return;
    FillItem(DataSetReader(*dataSet), *item, LayoutOf(tableName));
}

void NUQ_RefreshBookItems(TABook *book)
{
    if (!book || book->Count() == 0)
        return;
    ASDMBridge *bridge = CachedBridge(book->TableName);
    if (!bridge)
        return;
    // The look-ups of a run of present records share one read transaction
    // rather than each opening and closing its own; it is closed before an
    // item goes, so that whatever its delete events do stands on its own.
    std::optional<platform::LocalTransaction> reading;
    const auto endReading = [&reading] {
        if (reading) {
            reading->Commit();
            reading.reset();
        }
    };
    // The selection's items are known to hold what its table held at the
    // moment they were filled, until an item is added.
    const bool selection = book == &bridge->Selection;
    try {
        // Each record is read by one prepared statement of just the fields
        // the layout fills, looked up in the table itself (a cursor's row
        // may be gone): a book of thousands refreshes at the cost of one
        // key look-up each, and no cursor moves.
        platform::LocalTable *table = bridge->GetEditTable();
        const std::shared_ptr<platform::LocalDatabase> db = table->Database();
        const Layout layout = LayoutOf(book->TableName);
        const std::vector<const char *> &fields = LayoutFields(layout);
        db->FlushPendingPosts();
        const TTableMoment start = MomentOf(db, table->TableName());
        // After a save only what it wrote is brought in.
        if (selection) {
            // Nothing wrote the table since the items were filled: they
            // hold what it holds already.
            const TTableMoment &filled = bridge->SelectionFilled;
            if (filled.Precedes(start) && filled.Version == start.Version)
                return;
            bool brought = false;
            try {
                brought = RefreshWrittenItems(*bridge, *table, start, layout);
            } catch (const std::exception &) {
                // Read in full below.
            }
            if (brought) {
                bridge->SelectionFilled = start;
                return;
            }
            // Filled from `start` on, unless an item is added meanwhile (its
            // event forgets the moment) or the filling fails.
            bridge->SelectionFilled = start;
        }
        // Whether the items were filled from `start`: nothing wrote the
        // table meanwhile (an item's delete event might).
        const auto filledFromStart = [&] {
            if (!selection)
                return;
            const TTableMoment end = MomentOf(db, table->TableName());
            if (!start.Precedes(end) || end.Version != start.Version)
                bridge->SelectionFilled = {};
        };
        if (FillInIdOrder(*book, *db, table->TableName(), layout)) {
            filledFromStart();
            return;
        }
        platform::LocalStatement &select = db->CachedStatement(RecordSelect(*table, layout));
        select.Reset(); // each look-up binds the one id again
        const StatementReader read(select, fields);
        int index = 0;
        while (index < book->Count()) {
            if (!reading)
                reading.emplace(*db);
            TABookItem *item = book->Item(index);
            select.BindValue(1, QVariant::fromValue<qint64>(item->GetValue(0)));
            const bool found = select.Step();
            if (found)
                FillItem(read, *item, layout);
            select.Reset();
            if (found) {
                ++index;
            } else {
                endReading();
                book->Delete(index);
            }
        }
        endReading();
        filledFromStart();
    } catch (const std::exception &) {
        // The items refreshed so far stay; the rest keep their old values.
        if (selection)
            bridge->SelectionFilled = {};
        try {
            endReading();
        } catch (const std::exception &) {
            // Nothing was written in it: its undoing loses nothing.
        }
    }
}

void NUQ_SetGridFlag(TABook *book, std::int32_t value)
{
    if (!book)
        return;
    ASDMBridge *bridge = CachedBridge(book->TableName);
    if (!bridge)
        return;
    try {
        // One prepared statement for all records, in one transaction: a
        // save of thousands of records marks them at the cost of one
        // update each.
        const QString alias = bridge->Module && !bridge->Module->DatabaseName.isEmpty()
                                  ? bridge->Module->DatabaseName
                                  : QString::fromStdString(CacheAliasName);
        const std::shared_ptr<platform::LocalDatabase> db = platform::LocalSession::Database(alias);
        const QByteArray table = QByteArray::fromStdString(bridge->TableName);
        if (!db->TableExists(table) || db->Schema(table)->FieldIndex("grid_flag") < 0)
            return;
        platform::LocalTransaction transaction(*db);
        platform::LocalStatement &update = db->CachedStatement(
            "UPDATE " + table + " SET grid_flag = ?1 WHERE JUBNETRECORDID = ?2");
        for (int i = 0; i < book->Count(); ++i) {
            update.Bind({QVariant::fromValue<qint64>(value),
                         QVariant::fromValue<qint64>(book->Item(i)->GetValue(0))});
            update.Step();
        }
        update.Reset();
        transaction.Commit();
    } catch (const std::exception &) {
        // Nothing is marked: the transaction is rolled back.
    }
}
