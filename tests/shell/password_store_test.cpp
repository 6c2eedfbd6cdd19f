// The secret store wrapper: with no session bus there is no store, and every
// call answers at once instead of waiting.

#include "tessaly/shell/password_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value) : Name(name)
    {
        Had = qEnvironmentVariableIsSet(name);
        Old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (Had)
            qputenv(Name, Old);
        else
            qunsetenv(Name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *Name;
    QByteArray Old;
    bool Had = false;
};

} // namespace

TEST(PasswordStoreTest, WithoutASessionBusNothingIsKeptAndNothingWaits)
{
    QTemporaryDir runtime; // holds no "bus"
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
    ScopedEnv dir("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ASSERT_FALSE(KeychainPasswordStore::Reachable());

    KeychainPasswordStore store;
    store.WaitMs = 60000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(store.Write(QStringLiteral("ann@host:8025"), QStringLiteral("pw")));
    EXPECT_FALSE(store.Read(QStringLiteral("ann@host:8025")).has_value());
    EXPECT_FALSE(store.Remove(QStringLiteral("ann@host:8025")));
    EXPECT_LT(clock.elapsed(), 1000);
}
