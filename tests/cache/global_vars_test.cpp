// The process-wide vocabulary, query texts and global objects.
#include "tessaly/cache/global_vars.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/link/modal_forms.h"

#include <gtest/gtest.h>

TEST(GlobalVars, OrderQueriesAreComposedFromTheStatusWords)
{
    // The active-orders text is spelled out here in full: the base query, a filter on block_user
    // being '0' or null, and a status that isn't Deleted.
    EXPECT_EQ(AllActiveOrdersQuery, OrdersBaseQuery +
                                        " and ( block_user='0' or block_user is null )" +
                                        " and status<>'Deleted'");
    EXPECT_EQ(DeletedOrdersQuery, OrdersBaseQuery + BlockUserFilter + " and status='Deleted'");
    // The base query lists all five status words in this order.
    EXPECT_NE(OrdersBaseQuery.find("(status='Ordered' or status='Hold' or status='Scheduled' or "
                                   "status='Completed' or status='Deleted')"),
              std::string::npos);
    EXPECT_EQ(TimeLoadQuery, TimeBaseQuery + BlockUserFilter);
    EXPECT_EQ(TimeBaseQuery.back(), ' '); // the trailing blank is part of the text
}

TEST(GlobalVars, ButtonFaceIsLightenedHalfwayToWhite)
{
    // Each channel moves halfway to 255 and is truncated. 0xD4 (212) gives (212+255)/2 = 233, 0xD0
    // gives 231, 0xC8 gives 227, and black gives 0x7F. Only the low 24 bits are compared.
    EXPECT_EQ(ALightenColor(0xD4D0C8u) & 0xFFFFFFu, (233u << 16) | (231u << 8) | 227u);
    EXPECT_EQ(ALightenColor(0xFFFFFFu) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(ALightenColor(0x000000u) & 0xFFFFFFu, 0x7F7F7Fu);
}

TEST(GlobalVars, ObjectsExistAndAnswerNothingBeforeLogIn)
{
    // Before anyone logs in, the rights answer 0 for a table and for a field, the lists are empty
    // and DataModule is still null.
    ASSERT_NE(AccessRights, nullptr);
    EXPECT_EQ(AccessRights->GetAccess(0, "disp_order"), 0);
    EXPECT_EQ(AccessRights->GetAccess(0, "disp_order", "status"), 0);
    EXPECT_EQ(CurrentUserId, 0);
    ASSERT_NE(StaffNames, nullptr);
    EXPECT_TRUE(StaffNames->IsEmpty());
    EXPECT_TRUE(LoadedOrderQueries->IsEmpty());
    ASSERT_NE(ModalForms, nullptr);
    EXPECT_EQ(ModalForms->Count(), 0);
    EXPECT_NE(FindModule, nullptr);
    EXPECT_NE(SyncRequests, nullptr);
    EXPECT_NE(DragBeginer, nullptr);
    EXPECT_EQ(DataModule, nullptr);

    // A second initialisation keeps the objects.
    auto *rights = AccessRights;
    // Calling AInitGlobalVars a second time keeps the existing object pointers rather than
    // replacing them.
    AInitGlobalVars();
    EXPECT_EQ(AccessRights, rights);
}
