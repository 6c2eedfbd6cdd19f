#pragma once
// Keeps the log-in password in the desktop's secret store instead of the
// settings file. The store is asked through QtKeychain; its answer is awaited
// for a bounded time, and when no store is reachable (no session bus, no
// secret service) the password is simply not kept. Passwords never appear in a
// log or an error text.
//
// Main thread only (the wait runs a local event loop).

#include <QString>

#include <memory>
#include <optional>

// Where passwords are kept; the keychain in the program, a stand-in in tests.
class PasswordStore
{
public:
    virtual ~PasswordStore() = default;

    // Keeps the password under the account name; false when it was not kept.
    virtual bool Write(const QString &account, const QString &password) = 0;
    // The password kept under the account name; none when there is none or
    // the store cannot be reached.
    virtual std::optional<QString> Read(const QString &account) = 0;
    // Forgets the account's password; false when the store cannot be reached.
    virtual bool Remove(const QString &account) = 0;

    // The store in use: the desktop keychain unless one was set.
    static PasswordStore &Instance();
    // Replaces the store in use (tests); null goes back to the keychain.
    static void SetInstance(std::unique_ptr<PasswordStore> store);
};

// The desktop secret store through QtKeychain, service "Tessaly".
class KeychainPasswordStore : public PasswordStore
{
public:
    bool Write(const QString &account, const QString &password) override;
    std::optional<QString> Read(const QString &account) override;
    bool Remove(const QString &account) override;

    // True when a session bus is there to reach a secret store through.
    static bool Reachable();

    // The longest wait for the store's answer.
    int WaitMs = 3000;
};
