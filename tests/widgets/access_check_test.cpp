/*
 * Checks table-level and field-level access against a rights table that SetUp rebuilds and
 * TearDown clears. The message box is hooked for the fixture's life, so each test can count denial
 * boxes and read the last caption. The guard's online check is forced to false, and the previous
 * function is put back afterwards.
 */
#include "tessaly/widgets/access_check.h"

#include "platform/widgets/message_box.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/widgets/guarded_message_box.h"

#include <gtest/gtest.h>

namespace {

class AccessCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AccessRights->Clear();
        AccessRights->SetAccess(0, "USER_MAIN_ACCESS", nullptr, 15);
        AccessRights->SetAccess(0, "disp_order", nullptr, 15);
        // This is a field entry of its own: status allows READ but refuses CHANGE. The name field
        // has no entry, so it passes CHANGE under the table's 15.
        AccessRights->SetAccess(0, "disp_order", "status", 1);
        AccessRights->SetAccess(0, "disp_staff", nullptr, 7); // no delete
        SavedGuard = NUQ_GuardIsOnline;
        NUQ_GuardIsOnline = [] { return false; };
    }
    void TearDown() override
    {
        AccessRights->Clear();
        NUQ_GuardIsOnline = SavedGuard;
    }
    std::function<bool()> SavedGuard;
    int Boxes = 0;
    QString Caption;
    platform::ScopedMessageBoxHook Hook{[this](const QString &, const QString &caption, unsigned) {
        ++Boxes;
        Caption = caption;
        return platform::IDOK;
    }};
};

TEST_F(AccessCheck, EveryBitOfTheModeIsNeeded)
{
    EXPECT_TRUE(NUQ_CheckAccess("disp_order", nullptr, NUQ_ACCESS_CREATE, true));
    // With 7 on disp_staff, CHANGE passes and CREATE is refused, so CREATE needs a bit that 7
    // lacks. With the last argument false, the refusal shows no box.
    EXPECT_FALSE(NUQ_CheckAccess("disp_staff", nullptr, NUQ_ACCESS_CREATE, false));
    EXPECT_TRUE(NUQ_CheckAccess("disp_staff", nullptr, NUQ_ACCESS_CHANGE, false));
    EXPECT_EQ(Boxes, 0);
}

TEST_F(AccessCheck, AFieldWithoutTheModeRefusesAndShowsTheBoxOnlyWhenAsked)
{
    EXPECT_TRUE(NUQ_CheckFieldsAccess("disp_order", "name, status", NUQ_ACCESS_READ, true));
    EXPECT_FALSE(NUQ_CheckFieldsAccess("disp_order", "name,status", NUQ_ACCESS_CHANGE, false));
    EXPECT_EQ(Boxes, 0);
    EXPECT_FALSE(NUQ_CheckFieldsAccess("disp_order", "name,status", NUQ_ACCESS_CHANGE, true));
    EXPECT_EQ(Boxes, 1);
    EXPECT_EQ(Caption, QStringLiteral("ACCESS DENIED"));
}

TEST_F(AccessCheck, EachListIsJudgedByItsOwnNamesWhateverCameBefore)
{
    struct Case
    {
        const char *fields;
        bool allowed;
    };
    // Repeated and alternating lists show that no result carries over to the next call. An empty
    // list passes, and commas, spaces and blanks around them all separate names.
    const Case cases[] = {{"name", true},    {"name status", false}, {"name status", false},
                          {"name", true},    {"status", false},      {"", true},
                          {"status", false}, {" ,name, ", true}};
    for (const Case &c : cases)
        EXPECT_EQ(NUQ_CheckFieldsAccess("disp_order", c.fields, NUQ_ACCESS_CHANGE, false),
                  c.allowed)
            << c.fields;
}

} // namespace
