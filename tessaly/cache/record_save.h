#pragma once
// Packing the pending updates of a record book into one outgoing record set,
// and undoing its local apply when it could not be sent. The main window's
// save handler drives these steps. Main thread only.

#include "tessaly/cache/data_bridge.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class NetBufferList;
class TABook;
class TAUpdateItem;

// The distinct field names of the book's pending updates, in the order first
// seen, compared without regard to case; empty names are skipped.
QStringList NUQ_PendingFieldNames(const TABook &book);

// True for an update that holds a value of this client only and never goes
// to the server: the local columns grid_flag and over_d_ex, and area_id of
// -99 or below (the mark of a served-area search still pending).
bool NUQ_IsLocalUpdate(const TAUpdateItem &update);

// A value an outgoing set replaces in the cache, kept to write it back.
struct TSavedValue
{
    std::int64_t RecordId = 0;
    int FieldIndex = 0; // after the record id column
    QVariant OldValue;
};

// The blocks of the outgoing set: the bridge's set header, then per record of
// the book (record id not 0) and per pending update in order an entry of
// record id, field index and length (three little-endian int32) and the value
// bytes. Updates of no cache column, without bytes, or local ones are left
// out. Null when the bridge has no header (it never received a set of its
// table). `entries` gets one element per entry, its OldValue read from the
// cache before anything is written, and after the entry of an order's
// appointment one more for the overdue days that writing it recomputes.
//
// With `local`, that buffer gets the bytes of the set the cache is to be
// written with, in one piece: the same blocks and, after the entries of each
// record, one more setting its grid_flag to 1 (when the table has that
// column), so that the edit mark is written by the statement that writes the
// values. Its old value joins `entries`, so restoring them takes the mark
// back too.
//
// With `rows`, that list gets the table row of each record whose old values
// were read along the rows in id order (in that order), or of the one record
// of a save of one, for ASDMBridge::SetKnownRows; it stays empty when the
// old values of several records were looked up one by one.
std::unique_ptr<NetBufferList>
NUQ_BuildSaveBlocks(ASDMBridge &bridge, const TABook &book, std::vector<TSavedValue> *entries,
                    std::vector<std::uint8_t> *local = nullptr,
                    std::vector<ASDMBridge::KnownRow> *rows = nullptr);

// Replaces the blocks by one block of all their bytes in order. False for no
// list, an empty one, or blocks of no bytes (which are then freed).
bool NUQ_JoinBuffers(NetBufferList *blocks);

// Writes the kept values back into the cache; false when a record cannot be
// written (the rest are still written).
bool NUQ_RestoreSavedValues(ASDMBridge &bridge, const std::vector<TSavedValue> &values);
