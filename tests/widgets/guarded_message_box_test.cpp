// The message box's online guard and the dialog limit.

#include "platform/widgets/message_box.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/widgets/guarded_message_box.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Replaces the guard's online test for the test's lifetime.
class GuardTest : public ::testing::Test
{
protected:
    // Swaps the global online test for one that reads `online`, saving the one in place so that
    // TearDown can put it back and later tests see the usual test again.
    void SetUp() override
    {
        saved = NUQ_GuardIsOnline;
        NUQ_GuardIsOnline = [this] { return online; };
    }
    void TearDown() override { NUQ_GuardIsOnline = saved; }

    // Read by the replaced test on every call, so a case changes what the guard sees just by
    // setting it, even while a box is open.
    bool online = false;
    std::function<bool()> saved;
};

// Only a box opened while online and closed after the session ended throws; a box opened offline
// returns its button whatever happens meanwhile.
TEST_F(GuardTest, BoxReturnsItsButtonUnlessTheSessionEndedWhileItWasOpen)
{
    struct Case
    {
        const char *name;
        bool onlineAtOpen;
        bool onlineAtClose;
        bool throws;
    };
    const Case cases[] = {
        {"offline box, connected meanwhile", false, true, false},
        {"offline box stays offline", false, false, false},
        {"online box, session still up", true, true, false},
        {"online box, session ended meanwhile", true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        online = c.onlineAtOpen;
        // Stands in for the user: the hook runs while the box is "open", flips the online state to
        // the case's closing value and answers Yes. It is scoped to one loop pass, so each case
        // gets a fresh hook.
        platform::ScopedMessageBoxHook hook([&](const QString &, const QString &, unsigned) {
            online = c.onlineAtClose; // the session changes while the user reads
            return platform::IDYES;
        });
        if (c.throws) {
            try {
                NUQ_MessageBox(nullptr, QStringLiteral("Save?"), QStringLiteral("Q"), 36);
                ADD_FAILURE() << "no exception";
            } catch (const NUQ_ConnectionClosed &e) {
                // Besides its type, the exception carries this exact text.
                EXPECT_STREQ(e.what(), "Connection are closed now.");
            }
        } else {
            EXPECT_EQ(NUQ_MessageBox(nullptr, QStringLiteral("Save?"), QStringLiteral("Q"), 36),
                      platform::IDYES);
        }
    }
}

TEST_F(GuardTest, DialogLimitAndModes)
{
    QStringList shown;
    // Records every box as caption, flags and text joined by '|', so a test can check all three in
    // one string comparison.
    platform::ScopedMessageBoxHook hook(
        [&](const QString &text, const QString &caption, unsigned flags) {
            shown << caption + QLatin1Char('|') + QString::number(flags) + QLatin1Char('|') + text;
            return platform::IDOK;
        });
    std::vector<std::unique_ptr<QObject>> dialogs;
    // Only ever adds dialogs, so fill(5) after fill(4) pushes one more; the owning vector keeps
    // each pushed object alive until it is cleared.
    const auto fill = [&](int n) {
        while (static_cast<int>(dialogs.size()) < n) {
            dialogs.push_back(std::make_unique<QObject>());
            ModalForms->Push(dialogs.back().get());
        }
    };
    // The counts below assume an empty modal stack at the start.
    ASSERT_EQ(ModalForms->Count(), 0);

    fill(4);
    // Four open dialogs still allow a new one, with no box shown; a fifth makes the check return 0
    // and show exactly one warning.
    EXPECT_EQ(NUQ_CheckCanProceed(1, 1), 1);
    EXPECT_TRUE(shown.isEmpty());

    fill(5);
    EXPECT_EQ(NUQ_CheckCanProceed(1, 1), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).toStdString(),
              "WARNING|48|Window can not be started.\n\nThe maximal allowed dialogs count is "
              "opened.\nProbably, you've done the same action several times.\n\nPlease close "
              "some dialogs.");

    // Any other mode passes the value through without a check.
    online = false;
    EXPECT_EQ(NUQ_CheckCanProceed(42, 7), 42);
    EXPECT_THROW(NUQ_CheckCanProceed(42, 0), NUQ_ConnectionClosed);
    online = true;
    EXPECT_EQ(NUQ_CheckCanProceed(42, 0), 42);

    // Destroyed dialogs leave the stack by themselves.
    dialogs.clear();
    // Nothing is popped by hand: clearing the vector destroys the objects, and the count drops to
    // zero.
    EXPECT_EQ(ModalForms->Count(), 0);
}

} // namespace
