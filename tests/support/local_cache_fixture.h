#pragma once
// A throw-away cache with the program's own tables: a temporary alias
// directory, the cache tables, a data module with a bridge per table, and
// the globals that the cache helpers read (CacheAliasName, DataModule).

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "support/fake_grid.h"
#include "tessaly/cache/cache_tables.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

class LocalCacheFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        static int counter = 0;
        Alias = QStringLiteral("CacheTest_%1").arg(++counter);
        platform::LocalSession::AddAlias(Alias, AliasDirectory());
        Database = platform::LocalSession::Database(Alias);
        ASSERT_TRUE(CreateLocalTables(*Database).empty());
        Module = std::make_unique<ASDMModule>();
        Module->DatabaseName = Alias;
        Module->PumpMessages = nullptr;
        for (const char *table : {"disp_order", "disp_staff", "disp_area", "disp_cust"}) {
            auto *bridge = new ASDMBridge(Module.get());
            bridge->SetTableName(table);
            bridge->SetGrid(&Grids.emplace_back());
            Module->Bridges.Add(bridge);
        }
        Module->SetActive(true);
        SavedAlias = CacheAliasName;
        SavedModule = DataModule;
        CacheAliasName = Alias.toStdString();
        DataModule = Module.get();
    }
    void TearDown() override
    {
        CacheAliasName = SavedAlias;
        DataModule = SavedModule;
        Module.reset();
        Grids.clear();
        Database.reset();
        platform::LocalSession::DeleteAlias(Alias);
    }

    // The cache's directory; a fixture that needs the shipped tables beside
    // it (in its parent's KTTables) gives a subdirectory.
    virtual QString AliasDirectory() { return Dir.path(); }
    // The subdirectory such a fixture gives, made on the way.
    QString SubdirectoryBesideKTTables()
    {
        QDir(Dir.path()).mkpath(QStringLiteral("cache"));
        return Dir.path() + QStringLiteral("/cache");
    }

    // Runs a statement on the cache with bound values.
    void Exec(const QByteArray &sql, const QVariantList &values = {})
    {
        Database->ExecSql(sql, values);
    }

    std::deque<FakeGrid> Grids; // one per bridge, stable addresses
    QTemporaryDir Dir;
    QString Alias;
    std::shared_ptr<platform::LocalDatabase> Database;
    std::unique_ptr<ASDMModule> Module;
    std::string SavedAlias;
    ASDMModule *SavedModule = nullptr;
};
