#pragma once
// A secret store for tests: keeps passwords in memory, so no test reaches a
// desktop keychain.

#include "tessaly/shell/password_store.h"

#include <QString>

#include <map>
#include <optional>

// Keeps passwords in memory; `reachable` false acts like a missing store.
class MemoryPasswordStore : public PasswordStore
{
public:
    bool Write(const QString &account, const QString &password) override
    {
        if (!reachable)
            return false;
        passwords[account] = password;
        return true;
    }
    std::optional<QString> Read(const QString &account) override
    {
        if (!reachable || !passwords.count(account))
            return std::nullopt;
        return passwords[account];
    }
    bool Remove(const QString &account) override
    {
        if (!reachable)
            return false;
        passwords.erase(account);
        return true;
    }

    bool reachable = true;
    std::map<QString, QString> passwords;
};
