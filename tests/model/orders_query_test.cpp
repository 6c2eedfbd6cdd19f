/*
 * Tests NUQ_BuildOrdersQuery in three modes. The Server mode writes every value into the text. The
 * LocalFilter and LocalSelect modes write a ? for each text value and return the values, in order,
 * in Values. The fixture copies the default filter item of a BackNextList, changes some of its
 * fields through a lambda, and passes the changed item along with the defaults.
 */
#include "tessaly/model/orders_query.h"

#include "tessaly/common/vocabulary.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/back_next_values.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Mode = TOrdersQueryMode;

// The opening that every local text shares.
const std::string LocalStart =
    "order_id <>0 and order_id is not null and ( block_user='0' or block_user is null )";

class OrdersQuery : public ::testing::Test
{
protected:
    _DBFiltersItem Defaults() const { return *History.DefaultItem(); }
    TOrdersQuery Build(Mode mode, const std::function<void(_DBFiltersItem &)> &set) const
    {
        // Comparing current with defaults tells the builder which filters to add.
        _DBFiltersItem current = Defaults();
        set(current);
        return NUQ_BuildOrdersQuery(mode, current, Defaults());
    }
    BackNextList History{7};
};

TEST_F(OrdersQuery, DefaultsGiveTheBaseTexts)
{
    // Filters left at their defaults give the server's base text, while locally deleted orders are
    // excluded and the area condition matches every area. Nothing is bound.
    const auto nothing = [](_DBFiltersItem &) {};
    EXPECT_EQ(Build(Mode::Server, nothing).Text.toStdString(), AllActiveOrdersQuery);
    const TOrdersQuery local = Build(Mode::LocalFilter, nothing);
    EXPECT_EQ(local.Text.toStdString(),
              LocalStart + " and status<>'Deleted'" + " and (area_id>='-99' or area_id<='-99' )");
    EXPECT_TRUE(local.Values.isEmpty());
}

TEST_F(OrdersQuery, ServerTextsOfTheFilters)
{
    struct Case
    {
        std::function<void(_DBFiltersItem &)> set;
        std::string text;
    };
    // The state is matched as given and in lower case, and a quote in it is doubled. USA also
    // brings US in both cases. A day such as "2004.02.28" becomes the range from its midnight up
    // to the next midnight. Overdue is never sent to the server.
    const Case cases[] = {
        {[](auto &f) { f.Status = "Deleted"; }, DeletedOrdersQuery},
        {[](auto &f) {
             f.Status = "Deleted";
             f.State = "TX";
         },
         DeletedOrdersQuery + " and ( state='TX' or state='tx' )"},
        {[](auto &f) { f.AreaId = 5; }, AllActiveOrdersQuery + " and ( area_id='5' )"},
        {[](auto &f) { f.AppointmentDate = "2004.02.28"; },
         AllActiveOrdersQuery +
             " and appointment <'2004-02-29 00:00' and appointment >='2004-02-28 00:00'"},
        {[](auto &f) { f.Country = "USA"; },
         AllActiveOrdersQuery +
             " and ( country ='USA' or country ='usa' or country ='US' or country ='us' )"},
        {[](auto &f) { f.Overdue = 3; }, AllActiveOrdersQuery}, // never sent to the server
        {[](auto &f) { f.StaffId = 7; }, AllActiveOrdersQuery + " and staff_id='7' "},
        {[](auto &f) { f.State = "O'Hare"; },
         AllActiveOrdersQuery + " and ( state='O''Hare' or state='o''hare' )"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Build(Mode::Server, c.set).Text.toStdString(), c.text);
}

TEST_F(OrdersQuery, LocalFormsBindTheFilterTexts)
{
    const TOrdersQuery area = Build(Mode::LocalFilter, [](auto &f) {
        f.AreaId = 5;
        f.State = "O'Hare";
    });
    // The area is still written into the text, with area_id<='-99' as an alternative. The state
    // values are bound as bytes, first as given and then in lower case, with the quote left
    // single.
    EXPECT_EQ(area.Text.toStdString(), LocalStart + " and status<>'Deleted'" +
                                           " and ( state=? or state=? )" +
                                           " and ( area_id='5' or area_id<='-99' )");
    EXPECT_EQ(area.Values, (QVariantList{QByteArray("O'Hare"), QByteArray("o'hare")}));

    const TOrdersQuery day =
        Build(Mode::LocalFilter, [](auto &f) { f.AppointmentDate = "2004.02.28"; });
    EXPECT_NE(day.Text.indexOf(" and appointment <? and appointment >=?"), -1);
    // The end of the day is bound before its start, matching the order of the two ? marks.
    EXPECT_EQ(day.Values,
              (QVariantList{QByteArray("2004-02-29 00:00"), QByteArray("2004-02-28 00:00")}));
    // The map's select never filters on the day.
    EXPECT_EQ(Build(Mode::LocalSelect, [](auto &f) { f.AppointmentDate = "2004.02.28"; })
                  .Text.indexOf("appointment <"),
              -1);

    const TOrdersQuery overdue = Build(Mode::LocalSelect, [](auto &f) { f.Overdue = 0; });
    // Overdue 0 asks for an exact match; a positive value asks for at least that value.
    EXPECT_TRUE(overdue.Text.endsWith(" and over_d_ex='0' "));
    EXPECT_TRUE(Build(Mode::LocalFilter, [](auto &f) {
                    f.Overdue = 3;
                }).Text.endsWith(" and over_d_ex>='3'"));
}

} // namespace
