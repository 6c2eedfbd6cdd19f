/*
 * Runs the data module: it finds bridges by grid, table name or selection book and sends refreshes
 * to every bridge of a table. A refresh timer batches queued table names, and an idle timer frees
 * edit tables left unused for a while. The refresh timer starts on the first queued name and stops
 * on each tick, so it fires once per batch. The idle timer runs only while the module is active
 * and restarts after each pass. The module also writes received record-set packets into cached
 * tables and copies blob fields to and from plain buffers.
 */
#include "tessaly/cache/data_module.h"

#include "platform/local_session.h"
#include "platform/local_table.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_set.h"
#include "tessaly/common/global_error.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <exception>
#include <strings.h>

namespace {

bool SameName(const std::string &a, const std::string &b)
{
    // The size check comes first because strncasecmp over a.size() bytes alone would also accept a
    // longer b that starts with a, such as "Item" and "Items".
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool IsBlobField(const platform::LocalFieldDef &field)
{
    return field.type == platform::LocalFieldType::Blob ||
           field.type == platform::LocalFieldType::Memo;
}

} // namespace

ASDMModule::ASDMModule()
    : RefreshTimer(std::make_unique<QTimer>()), IdleTimer(std::make_unique<QTimer>())
{
    RefreshTimer->setInterval(DefaultRefreshInterval);
    IdleTimer->setInterval(DefaultIdleInterval);
    // Each connection's context object is its own timer, so the handler goes away with that timer.
    QObject::connect(RefreshTimer.get(), &QTimer::timeout, RefreshTimer.get(),
                     [this] { RefreshTimerTick(); });
    QObject::connect(IdleTimer.get(), &QTimer::timeout, IdleTimer.get(),
                     [this] { IdleTimerTick(); });
    PumpMessages = [] { QCoreApplication::processEvents(); };
}

ASDMModule::~ASDMModule()
{
    // The timers stop before the bridges are destroyed, so no tick runs while the module is being
    // torn down.
    IdleTimer->stop();
    RefreshTimer->stop();
    // Bridges go before the queue and the timers they may touch.
    Bridges.Clear();
    RefreshQueue.clear();
}

void ASDMModule::SetActive(bool active)
{
    Active = active;
    // Stopping and then restarting the idle timer makes its interval count from this switch. The
    // refresh queue stays as it is; only the timer stops.
    IdleTimer->stop();
    if (!active)
        RefreshTimer->stop();
    for (int i = 0; i < Bridges.Count(); ++i)
        Bridges[i]->SetActive(active);
    if (active)
        IdleTimer->start();
}

ASDMBridge *ASDMModule::BridgeByGrid(const ASDMGrid *grid) const
{
    if (!grid)
        return nullptr;
    for (int i = 0; i < Bridges.Count(); ++i)
        if (Bridges[i]->Grid == grid)
            return Bridges[i];
    return nullptr;
}

ASDMBridge *ASDMModule::BridgeByTable(const std::string &tableName, bool cachedOnly) const
{
    for (int i = 0; i < Bridges.Count(); ++i) {
        ASDMBridge *bridge = Bridges[i];
        // With cachedOnly set, a non-cached bridge of the same name is skipped, even when it comes
        // first in the list.
        if (cachedOnly && !bridge->Cached)
            continue;
        if (SameName(bridge->TableName, tableName))
            return bridge;
    }
    return nullptr;
}

ASDMBridge *ASDMModule::BridgeByBook(const TABook *book) const
{
    if (!book)
        return nullptr;
    for (int i = 0; i < Bridges.Count(); ++i)
        if (&Bridges[i]->Selection == book)
            return Bridges[i];
    return nullptr;
}

platform::LocalTable *ASDMModule::TableByName(const std::string &tableName) const
{
    ASDMBridge *bridge = BridgeByTable(tableName, true);
    return bridge ? bridge->GetEditTable() : nullptr;
}

void ASDMModule::QueueRefresh(const std::string &tableName)
{
    // Names are deduplicated without regard to case, so "Items" and "ITEMS" queue one refresh.
    const bool queued = std::any_of(RefreshQueue.begin(), RefreshQueue.end(),
                                    [&](const std::string &n) { return SameName(n, tableName); });
    if (!queued)
        RefreshQueue.push_back(tableName);
    // A running timer is not restarted, so later names do not push back the refresh time set by
    // the first one.
    if (!RefreshTimer->isActive())
        RefreshTimer->start();
}

void ASDMModule::RefreshTimerTick()
{
    RefreshTimer->stop();
    if (Active)
        ProcessRefreshQueue();
}

void ASDMModule::ProcessRefreshQueue()
{
    // Stopping the timer here means a direct call also cancels the pending tick. The loop takes
    // names from the front, so a name queued by a refresh handler during the loop is refreshed in
    // the same run.
    RefreshTimer->stop();
    while (!RefreshQueue.empty()) {
        const std::string name = RefreshQueue.front();
        RefreshQueue.erase(RefreshQueue.begin());
        RefreshTable(name);
    }
    RefreshQueue.clear();
}

void ASDMModule::RefreshTable(const std::string &tableName)
{
    // A refresh handler may add or remove bridges: index anew each time.
    for (int i = 0; i < Bridges.Count(); ++i) {
        ASDMBridge *bridge = Bridges[i];
        if (SameName(bridge->TableName, tableName))
            bridge->Refresh();
    }
}

void ASDMModule::RefreshAfterWrite(const std::string &tableName, std::int64_t from, std::int64_t to,
                                   const QList<QByteArray> &fields)
{
    // Every bridge of that table is told about the write, not only the first match as in the
    // look-ups.
    for (int i = 0; i < Bridges.Count(); ++i) {
        ASDMBridge *bridge = Bridges[i];
        if (SameName(bridge->TableName, tableName))
            bridge->RefreshAfterWrite(from, to, fields);
    }
}

void ASDMModule::RefreshBridges()
{
    // The catch sits outside the loop, so a throwing bridge also skips every bridge after it.
    try {
        for (int i = 0; i < Bridges.Count(); ++i)
            Bridges[i]->Refresh();
    } catch (const std::exception &) {
        AReportCaught("ASDMModule::RefreshBridges");
    }
}

void ASDMModule::IdleTimerTick()
{
    IdleTimer->stop();
    if (!Active)
        return;
    // Two passes to free a table: a bridge used since the last tick only loses its flag. For
    // example, with the 120000 ms interval, a bridge last used just after a tick is freed two
    // ticks later, about 240 s on.
    for (int i = 0; i < Bridges.Count(); ++i) {
        ASDMBridge *bridge = Bridges[i];
        if (bridge->RecentlyUsed)
            bridge->RecentlyUsed = false;
        else
            bridge->FreeEditTable();
    }
    // The timer restarts after the pass, so the next interval counts from the end of this work.
    IdleTimer->start();
}

bool ASDMModule::ApplyJubSet(const char *bytes, std::int64_t size, bool recordsHeld)
{
    const auto set = DecodeJubSet(bytes, size);
    if (!set)
        return false;
    // The packet goes to the first cached bridge whose table name matches, compared without regard
    // to case.
    ASDMBridge *bridge = BridgeByTable(set->TableName, true);
    if (!bridge)
        return false;
    return bridge->ApplyRecords(*set, recordsHeld);
}

std::unique_ptr<char[]> ASDMModule::BlobToBuffer(platform::LocalDataSet *table,
                                                 const QByteArray &field, std::int32_t &size)
{
    // The size is reset first so that every early return reports 0.
    size = 0;
    if (!table || !table->Active())
        return nullptr;
    try {
        const int index = table->FieldIndex(field);
        if (index < 0 || !IsBlobField(table->Fields()[static_cast<std::size_t>(index)]))
            return nullptr;
        const QByteArray content = table->Value(index).toByteArray();
        if (content.isEmpty())
            return nullptr;
        // The bytes are copied into a buffer owned by the caller, independent of the field value
        // read here.
        auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(content.size()));
        std::memcpy(buffer.get(), content.constData(), static_cast<std::size_t>(content.size()));
        size = static_cast<std::int32_t>(content.size());
        return buffer;
    } catch (const std::exception &) {
        size = 0;
        return nullptr;
    }
}

bool ASDMModule::BufferToBlob(platform::LocalTable *table, const QByteArray &field,
                              const char *bytes, std::int32_t size)
{
    if (!table || !bytes || !table->Active())
        return false;
    try {
        const int index = table->FieldIndex(field);
        if (index < 0 || !IsBlobField(table->Fields()[static_cast<std::size_t>(index)]))
            return false;
        // A negative size is treated as 0, which writes empty content.
        table->SetValue(index, QByteArray(bytes, size > 0 ? size : 0));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void ASDMModule::SetRefreshInterval(int ms)
{
    RefreshTimer->setInterval(ms);
}

void ASDMModule::SetIdleInterval(int ms)
{
    IdleTimer->setInterval(ms);
}

bool ASDMModule::RefreshTimerRunning() const
{
    return RefreshTimer->isActive();
}

bool ASDMModule::IdleTimerRunning() const
{
    return IdleTimer->isActive();
}

std::shared_ptr<platform::LocalDatabase> NUQ_CacheDatabase()
{
    // An empty DatabaseName falls back to the session's cache alias, just as a missing module
    // does.
    const QString alias = DataModule && !DataModule->DatabaseName.isEmpty()
                              ? DataModule->DatabaseName
                              : QString::fromStdString(CacheAliasName);
    return platform::LocalSession::Database(alias);
}
