// The record editor's in-place editors: the editor kind by field name and the
// pick lists (statuses, durations, owners, customers, served areas,
// personnel, personnel types, states and the cities of the record's state).

#include "platform/local_database.h"
#include "platform/local_query.h"
#include "platform/local_session.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/global_error.h"
#include "tessaly/model/display_format.h"
#include "tessaly/widgets/record_editor.h"

#include <QPainter>

#include <set>

namespace {

// Paints the "wait..." mark over a value cell while a slow list is read.
class TWaitMark : public QWidget
{
public:
    // Created as a child of the grid's viewport. Mouse events pass through it to the grid, and it
    // stays hidden until DrawWaitText places it.
    explicit TWaitMark(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Filling with the Base colour hides the cell's current value under the mark.
        painter.fillRect(rect(), palette().color(QPalette::Base));
        painter.setPen(QColor(0, 0, 255));
        // The text box starts 3 pixels in from the left edge and 2 pixels down; its right edge
        // stays where the cell's is.
        const QRect text = rect().adjusted(0, 0, -3, 0).translated(3, 2);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("wait..."));
    }
};

// Exact, case-sensitive match against each candidate.
bool IsOneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names)
        if (name == QLatin1String(candidate))
            return true;
    return false;
}

void AddNames(AStringList &list, const AStringList *names)
{
    // An "Empty" entry with object 0 comes first, so picking it stores id 0, which LoadFromDataSet
    // shows as "Empty". Without a dictionary it is the only entry.
    list.Add("Empty", 0);
    if (names)
        NUQ_CopyStringsWithObjects(&list, names);
}

} // namespace

int TKT_MultiEditor::CachedTextSize(const std::string &table, const QString &field)
{
    try {
        // The cache database is found by CacheAliasName. A missing database, a missing field, a
        // non-string field or a std::exception all give 0.
        const auto database =
            platform::LocalSession::Database(QString::fromStdString(CacheAliasName));
        if (!database)
            return 0;
        const auto schema = database->Schema(QByteArray::fromStdString(table));
        const int at = schema->FieldIndex(field.toUtf8());
        if (at < 0)
            return 0;
        const platform::LocalFieldDef &def = schema->fields[static_cast<std::size_t>(at)];
        return def.type == platform::LocalFieldType::String ? def.size : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

void TKT_MultiEditor::GetEditStyle(TNUQCustomDBEditor *, TNUQEditorField *field, bool &allowed)
{
    // With nothing to edit the user is told, and the in-place editor is refused.
    if (!HasRecords()) {
        ShowNotSelected();
        allowed = false;
        return;
    }
    // What this editor gives back belongs to the records shown now.
    EditRecords->Assign(Book);
    const QString &name = field->Name;
    if (IsOneOf(name, {"city", "contactcity"})) {
        field->EditStyle = esPickEdit;
    } else if (name == QLatin1String("status")) {
        // Every status entry carries object 0, so a stale id would not match any of them.
        field->ValueId = 0; // the status list is matched by its text
        field->EditStyle = esPickList;
    } else if (IsOneOf(name, {"own_id", "cust_id", "staff_id", "xtype", "area_id", "state",
                              "contactstate", "timetowork"})) {
        field->EditStyle = esPickList;
    } else if (IsOneOf(name, {"contactstart", "contactstop"})) {
        field->EditStyle = esTime;
    } else if (IsOneOf(name, {"add_date", "deadline"})) {
        field->EditStyle = esDate;
    } else if (name == QLatin1String("appointment")) {
        field->EditStyle = esDateTime;
    } else {
        field->EditStyle = esText;
    }
    // Taken from the cache schema for every style; 0 for non-text fields.
    field->MaxLength = CachedTextSize(Book->TableName, name);
    if (field->EditStyle == esPickEdit || field->EditStyle == esPickList) {
        try {
            FillPickList(name);
        } catch (...) {
            // A list that cannot be read keeps what it has; the editor opens.
            AReportCaught("TKT_MultiEditor::GetEditStyle");
        }
    }
}

QByteArray TKT_MultiEditor::StaffListQuery(QVariantList *values) const
{
    // Personnel with an empty name are never listed.
    QByteArray sql = "select staff_id,name,xtype from disp_staff where name<>'' ";
    const QString type = GetFieldText(QStringLiteral("xtype"));
    // The personnel type shown in the grid becomes a bound parameter; an empty type adds no
    // filter.
    if (!type.isEmpty()) {
        sql += "and xtype=?";
        values->append(type.toUtf8());
    }
    const std::int32_t area = GetFieldValue(QStringLiteral("area_id"));
    // GetFieldValue gives 0 when there is no area field, so an area of 0 still filters. A negative
    // id, such as a running search, drops the filter. Example: type "Sales", area 5 gives values
    // ["Sales", 5].
    if (area >= 0) {
        sql += " AND EXISTS ( select staff_id from disp_serv where "
               "staff_id=disp_staff.staff_id and area_id=?) ";
        values->append(static_cast<qint64>(area));
    }
    sql += " order by xtype,name";
    return sql;
}

bool TKT_MultiEditor::FillPickList(const QString &name)
{
    AStringList &list = PropertyGrid->PickList;
    // Cleared first, so a name with no branch below leaves an empty list.
    list.Clear();
    if (name == QLatin1String("status")) {
        if (StatusNames)
            for (const ANameItem &status : StatusNames->Items)
                list.Add(status.Text, 0);
    } else if (name == QLatin1String("timetowork")) {
        // Eight entries, 15 to 120 minutes in 15-minute steps. Each object is the minutes, which
        // AcceptValue stores from EditValueId.
        for (int minutes = 15; minutes <= 120; minutes += 15)
            list.Add(NUQ_TimeToStr(minutes), minutes);
    } else if (name == QLatin1String("own_id")) {
        AddNames(list, OwnerNames);
    } else if (name == QLatin1String("cust_id")) {
        AddNames(list, CustomerNames);
    } else if (name == QLatin1String("area_id")) {
        // Id 0 is listed first as "Empty", ahead of the areas in name order.
        list.Add("Empty", 0);
        NUQ_FillListFromQuery(&list, "select area_id,name,state from disp_area order by name",
                              "area_id", "name", "state");
    } else if (name == QLatin1String("staff_id")) {
        list.Add("Empty", 0);
        QVariantList values;
        const QByteArray sql = StaffListQuery(&values);
        NUQ_FillListFromQuery(&list, sql, "staff_id", "name", QByteArray(), values);
    } else if (name.toLower() == QLatin1String("xtype")) {
        // Both personnel types carry object 0; only the chosen text matters.
        list.Add(StaffTypeSales, 0);
        list.Add(StaffTypeDelivery, 0);
    } else if (IsOneOf(name, {"state", "contactstate"})) {
        auto query = NUQ_NewLocalQuery();
        if (NUQ_OpenQuery(query.get(), "select state from \"..\\KTTables\\US_State\" where "
                                       "country='USA' order by state")) {
            for (; !query->Eof(); query->Next())
                list.Add(query->AsString("state").toStdString(), 0);
        }
        NUQ_FreeDataSet(std::move(query));
    } else if (IsOneOf(name, {"city", "contactcity"})) {
        // The mark is painted before the possibly long city query and hidden once the list is
        // filled.
        DrawWaitText();
        // "city" follows the record's "state" and "contactcity" follows "contactstate"; with no
        // state, the list stays empty.
        const QString state =
            GetFieldText(name == QLatin1String("city") ? QStringLiteral("state")
                                                       : QStringLiteral("contactstate"));
        if (!state.isEmpty()) {
            auto query = NUQ_NewLocalQuery();
            if (NUQ_OpenQuery(query.get(),
                              "select city from  \"..\\KTTables\\US_City\" where state=? "
                              "order by city",
                              {state.toUtf8()})) {
                // Cities that differ only in case are listed once, with the first spelling in
                // query order.
                std::set<QString> seen; // case-folded
                for (; !query->Eof(); query->Next()) {
                    const QByteArray city = query->AsString("city");
                    if (seen.insert(QString::fromUtf8(city).toCaseFolded()).second)
                        list.Add(city.toStdString(), 0);
                }
            }
            NUQ_FreeDataSet(std::move(query));
        }
        if (WaitMark)
            WaitMark->hide();
    }
    return true;
}

void TKT_MultiEditor::DrawWaitText()
{
    QRect caption;
    QRect value;
    const TNUQEditorField *field = PropertyGrid->GetCurrentField();
    // With no current field, or no rectangles for it, nothing is marked.
    if (!field || !PropertyGrid->GetFieldRects(field, caption, value))
        return;
    // Made once and reused for every later mark.
    if (!WaitMark)
        WaitMark = new TWaitMark(PropertyGrid->viewport());
    WaitMark->setGeometry(value);
    WaitMark->show();
    // Raised above the value cell and any open editor there, then repainted at once, because the
    // list is filled before the event loop runs again.
    WaitMark->raise();
    // Painted now: the list that follows may take a while.
    WaitMark->repaint();
}
