#pragma once
// The one data module of the client (global `DataModule`): owns the data
// bridges, names the cache database for all of them, switches them with the
// session, finds bridges by grid, table name or selection book, collects the
// tables whose grids must be refreshed and refreshes them together on a
// timer, frees edit tables nobody used for an idle period, and takes the
// record sets the server sends (ApplyJubSet).
//
// Main thread only: the timers are the main thread's, and their handlers
// also run inside the message pauses of a long record set.

#include "tessaly/cache/data_bridges.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ASDMGrid;
class QTimer;
class TABook;

namespace platform {
class LocalDatabase;
class LocalDataSet;
class LocalTable;
} // namespace platform

class ASDMModule
{
public:
    // Default intervals; the main window sets the refresh interval to 5000 ms.
    static constexpr int DefaultRefreshInterval = 1000;
    static constexpr int DefaultIdleInterval = 120000;

    ASDMModule();
    ~ASDMModule();

    ASDMModule(const ASDMModule &) = delete;
    ASDMModule &operator=(const ASDMModule &) = delete;

    // Switches the module and every bridge; activating starts the idle timer,
    // deactivating stops both timers and empties every cache table.
    void SetActive(bool active);
    bool IsActive() const { return Active; }

    // Look-ups; none for unknown grids, names and books. Table names compare
    // without regard to case; the first bridge in list order wins.
    ASDMBridge *BridgeByGrid(const ASDMGrid *grid) const;
    ASDMBridge *BridgeByTable(const std::string &tableName, bool cachedOnly) const;
    ASDMBridge *BridgeByBook(const TABook *book) const;
    // The edit table of the first cached bridge of that name, opened on
    // demand; null when there is none or it cannot be opened. Owned by the
    // bridge; valid until the bridge frees it (idle timer, deactivation).
    platform::LocalTable *TableByName(const std::string &tableName) const;

    // Queues a table's refresh; the refresh comes one timer interval after
    // the first queued name, however many follow.
    void QueueRefresh(const std::string &tableName);
    void ProcessRefreshQueue();
    void RefreshTable(const std::string &tableName);
    // Refreshes the bridges of the table after a write of it (see
    // ASDMBridge::RefreshAfterWrite).
    void RefreshAfterWrite(const std::string &tableName, std::int64_t from, std::int64_t to,
                           const QList<QByteArray> &fields);
    // Refreshes every bridge; a failure is reported and ends the run.
    void RefreshBridges();

    // Writes a record-set packet into the cache table it names. False when
    // the packet is rejected, no cached bridge has its table, or writing
    // stopped early (entries written before the stop stay). The caller keeps
    // the buffer. `recordsHeld` as for ASDMBridge::ApplyRecords.
    bool ApplyJubSet(const char *bytes, std::int64_t size, bool recordsHeld = false);

    // The content of a blob (or memo) field of the current record; null and
    // size 0 when there is no such field, it is not a blob or it is empty.
    static std::unique_ptr<char[]> BlobToBuffer(platform::LocalDataSet *table,
                                                const QByteArray &field, std::int32_t &size);
    // Replaces a blob field's content in the table's edit buffer; false for no
    // table, no bytes, no such field, a field that is not a blob, or a
    // table not being edited.
    static bool BufferToBlob(platform::LocalTable *table, const QByteArray &field,
                             const char *bytes, std::int32_t size);

    void RefreshTimerTick();
    void IdleTimerTick();

    // Timer intervals in ms (tests shorten them).
    void SetRefreshInterval(int ms);
    void SetIdleInterval(int ms);
    bool RefreshTimerRunning() const;
    bool IdleTimerRunning() const;

    ASDMBridges Bridges{this};
    QString DatabaseName;                  // the alias every bridge's tables use
    std::vector<std::string> RefreshQueue; // tables waiting for a refresh
    std::unique_ptr<QTimer> RefreshTimer;  // one-shot while something is queued
    std::unique_ptr<QTimer> IdleTimer;     // runs while active
    bool Active = false;

    // Gives a bridge's selection book the main window's post and delete
    // events when the bridge's table is set; empty until the window sets it.
    std::function<void(TABook &book)> InitBookHandlers;
    // Lets pending events run in the middle of a long record set (every 51
    // entries, but not sooner than PauseGapMs after the previous pause); by
    // default the application's pending events are processed.
    std::function<void()> PumpMessages;
    int PauseGapMs = 5;
};

// The cache's database: the data module's, or the session's cache alias
// while there is no module or it names none.
std::shared_ptr<platform::LocalDatabase> NUQ_CacheDatabase();
