/*
 * Builds the orders query from the current filters, adding a clause only where a filter differs
 * from its default in def. QueryBuilder appends text. In Server mode it quotes each value into the
 * text; in the local modes it writes '?' and appends the value to Query.Values. The three modes
 * start from different bases: the server's active-orders query, a local select from disp_order, or
 * a bare condition for LocalFilter. They also differ in the status, appointment, area and overdue
 * clauses.
 */
#include "tessaly/model/orders_query.h"

#include "tessaly/common/date_text.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/sql_text.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/model/back_next_values.h"

#include <QString>

namespace {

// Appends clauses whose texts come from the filters: bound in the local
// forms, quoted in the server's.
class QueryBuilder
{
public:
    explicit QueryBuilder(TOrdersQueryMode mode) : Mode(mode) {}

    QueryBuilder &Sql(const char *text)
    {
        Query.Text += text;
        return *this;
    }
    QueryBuilder &Sql(const std::string &text)
    {
        Query.Text += QByteArray::fromStdString(text);
        return *this;
    }
    // A text value in place of a quoted literal.
    QueryBuilder &Value(const std::string &text)
    {
        if (Mode == TOrdersQueryMode::Server) {
            Query.Text += QByteArray::fromStdString(NUQ_QuoteSql(text));
        } else {
            // Values are bound in the order of the '?' marks, so clauses must be appended in the
            // order their values are bound.
            Query.Text += '?';
            Query.Values.append(QByteArray::fromStdString(text));
        }
        return *this;
    }
    // A number as the quoted decimal the texts use.
    QueryBuilder &Number(std::int64_t value)
    {
        // Only integers come here, so the number is quoted without escaping; 42 becomes '42'.
        Query.Text += '\'' + QByteArray::number(static_cast<qlonglong>(value)) + '\'';
        return *this;
    }

    TOrdersQuery Query;

private:
    TOrdersQueryMode Mode;
};

std::string Lower(const std::string &text)
{
    // QString lowers letters beyond ASCII as well.
    return QString::fromStdString(text).toLower().toStdString();
}

std::string FirstTwo(const std::string &text)
{
    // Example: "USA" gives "US"; the two characters are counted in UTF-16 units.
    return QString::fromStdString(text).left(2).toStdString();
}

} // namespace

TOrdersQuery NUQ_BuildOrdersQuery(TOrdersQueryMode mode, const _DBFiltersItem &cur,
                                  const _DBFiltersItem &def)
{
    QueryBuilder q(mode);
    const bool server = mode == TOrdersQueryMode::Server;
    const bool local = mode == TOrdersQueryMode::LocalFilter;
    if (server)
        q.Sql(AllActiveOrdersQuery);
    else if (mode == TOrdersQueryMode::LocalSelect)
        q.Sql("select JUBNETRECORDID,order_id,str_id,str_no,appointment,staff_id,area_id,"
              "timetowork,status,xtype,state,city,address,status,longitude,latitude from  "
              "disp_order  where order_id <>0 and order_id is not null")
            .Sql(BlockUserFilter);
    else
        q.Sql("order_id <>0 and order_id is not null and ( block_user='0' or block_user is null )");

    if (cur.Status == OrderStatusDeleted) {
        if (server) {
            // The deleted-orders query replaces the whole text on the server, and the clauses
            // below are appended to it.
            q.Query.Text = QByteArray::fromStdString(DeletedOrdersQuery);
            q.Query.Values.clear();
        } else {
            q.Sql(" and status=").Value(cur.Status);
        }
    } else if (cur.Status != def.Status) {
        q.Sql(" and status=").Value(cur.Status);
    } else if (!server) {
        // A local query with the default status leaves out deleted orders.
        q.Sql(" and status<>'").Sql(OrderStatusDeleted).Sql("'");
    }

    if (cur.Country != def.Country) {
        const std::string &c = cur.Country;
        // Example: "USA" matches country USA, usa, US or us.
        q.Sql(" and ( country =").Value(c).Sql(" or country =").Value(Lower(c));
        q.Sql(" or country =").Value(FirstTwo(c)).Sql(" or country =").Value(Lower(FirstTwo(c)));
        q.Sql(" )");
    }
    if (cur.State != def.State)
        q.Sql(" and ( state=").Value(cur.State).Sql(" or state=").Value(Lower(cur.State)).Sql(" )");
    if (cur.OrderType != def.OrderType)
        q.Sql(" and xtype=").Value(cur.OrderType);
    // Covers the whole day, from 00:00 of that day inclusive to 00:00 of the next day exclusive;
    // LocalSelect adds no appointment clause.
    if (cur.AppointmentDate != def.AppointmentDate && mode != TOrdersQueryMode::LocalSelect) {
        const double day = AStringToDate(cur.AppointmentDate);
        q.Sql(" and appointment <")
            .Value(ADoubleToDate(day + 1).toString(QStringLiteral("yyyy-MM-dd")).toStdString() +
                   " 00:00")
            .Sql(" and appointment >=")
            .Value(ADoubleToDate(day).toString(QStringLiteral("yyyy-MM-dd")).toStdString() +
                   " 00:00");
    }
    if (cur.VendorId != def.VendorId)
        q.Sql(" and own_id=").Number(cur.VendorId);
    if (cur.StaffId != def.StaffId)
        q.Sql(" and staff_id=").Number(cur.StaffId).Sql(" ");
    // LocalFilter always adds an area clause. With the default area, one of the two comparisons
    // holds for every non-null area_id. Otherwise the clause matches the chosen area or any
    // area_id at or below -99.
    if (cur.AreaId != def.AreaId || local) {
        q.Sql(" and (");
        if (!local)
            q.Sql(" area_id=").Number(cur.AreaId).Sql(" )");
        else if (cur.AreaId == def.AreaId)
            q.Sql("area_id>='-99' or area_id<='-99' )");
        else
            q.Sql(" area_id=").Number(cur.AreaId).Sql(" or area_id<='-99' )");
    }
    // A negative Overdue adds no clause, 0 keeps only orders with over_d_ex 0, and n above 0 keeps
    // those with at least n; the server query never gets this clause.
    if (!server && cur.Overdue >= 0) {
        q.Sql(" and");
        if (cur.Overdue == 0)
            q.Sql(" over_d_ex='0' ");
        else
            q.Sql(" over_d_ex>=").Number(cur.Overdue);
    }
    return q.Query;
}
