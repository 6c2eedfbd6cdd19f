/*
 * These tests check that TKT_FindModule keeps one TKT_FindItem per table name, matching names
 * while ignoring case. An empty name gets no item, and Clear removes all items. LoadResult decodes
 * a packet, finds the item whose table matches the set's table, passes it the set with the request
 * number, and reports each accepted set through OnItemResult.
 */
#include "tessaly/model/find_module.h"

#include "tessaly/cache/record_set.h"

#include <gtest/gtest.h>

namespace {

std::string Packet(const std::string &table, const std::vector<std::int32_t> &ids)
{
    // The header declares two 20-byte field descriptors, all zero, and then one entry is added per
    // id.
    const std::string descriptors(40, '\0');
    std::string packet = JubSetHeaderBytes(table, 2, descriptors.data(), 40);
    for (std::int32_t id : ids)
        AppendJubEntry(packet, id, 2, "v", 1);
    return packet;
}

bool Load(TKT_FindModule &module, const std::string &packet, std::int32_t request = 0)
{
    return module.LoadResult(packet.data(), static_cast<std::int32_t>(packet.size()), request);
}

TEST(FindModule, OneItemPerTableIgnoringCase)
{
    TKT_FindModule module;
    EXPECT_EQ(module.AddItem(""), nullptr);
    TKT_FindItem *orders = module.AddItem("disp_order");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(module.AddItem("DISP_Order"), orders);
    EXPECT_EQ(module.FindItem("Disp_Order"), orders);
    EXPECT_EQ(module.FindItem(""), nullptr);
    EXPECT_EQ(module.FindItem("disp_cust"), nullptr);
    EXPECT_EQ(module.Items.Count(), 1);
    module.Clear();
    EXPECT_EQ(module.Items.Count(), 0);
    EXPECT_NE(module.AddItem("disp_order"), nullptr);
}

TEST(FindModule, RepliesReachTheItemOfTheirTable)
{
    TKT_FindModule module;
    TKT_FindItem *customers = module.AddItem("disp_cust");
    int results = 0;
    module.OnItemResult = [&](TKT_CustomFindModule &, TKT_FindItem &item) {
        EXPECT_EQ(&item, customers);
        ++results;
    };
    // "DISP_CUST" reaches the item for "disp_cust". Both sets carry request 9, so they join:
    // {4,4,2} plus {2,7} gives {4,2,7}, with two result calls.
    EXPECT_TRUE(Load(module, Packet("DISP_CUST", {4, 4, 2}), 9));
    EXPECT_TRUE(Load(module, Packet("disp_cust", {2, 7}), 9));
    EXPECT_EQ(customers->Records.List(), (std::vector<std::int32_t>{4, 2, 7}));
    EXPECT_EQ(results, 2);

    // Dropped: no bytes, bytes that do not decode, a table without a search.
    EXPECT_FALSE(module.LoadResult(nullptr, 10, 9));
    EXPECT_FALSE(Load(module, std::string("\x05\x00\x00", 3), 9));
    EXPECT_FALSE(Load(module, Packet("disp_order", {1}), 9));
    EXPECT_EQ(customers->GetCount(), 3);
}

} // namespace
