#pragma once
// The record-set packet ("JUB set") in which table data travels both ways:
// int32 name length L (with the terminating zero), the table name, int32
// descriptor count N, N field descriptors (20 fixed bytes plus the int32 at
// offset 12 further bytes each), then entries up to the end of the packet:
// int32 record id, int32 field index, int32 value length V, V value bytes.
// All integers are 32-bit little-endian and signed.
//
// Pure functions on byte buffers; no thread restrictions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A decoded set. The two areas point into the caller's packet buffer, which
// must outlive the structure; the structure owns only its name.
struct IntJUBSetStruct
{
    struct Area
    {
        std::int32_t Length = 0;
        const char *Data = nullptr; // null when Length is 0
    };

    std::string TableName;
    std::int32_t DescriptorCount = 0;
    Area Descriptors;
    Area Records;
};

// Decodes a packet; null when it is rejected (too short, a name, descriptor
// or count that does not fit the packet, or fewer than 25 bytes after the
// name). Every offset is checked in 64-bit arithmetic.
std::unique_ptr<IntJUBSetStruct> DecodeJubSet(const char *bytes, std::int64_t size);

// The record ids of a set's entries, each once, ascending; id 0 is left out.
// The walk stops at an entry that does not fit.
std::vector<std::int32_t> JubSetRecordIds(const IntJUBSetStruct &set);

// The bytes of an outgoing packet up to its first entry: L, the table name
// and its zero, N, and the descriptor area unchanged.
std::string JubSetHeaderBytes(const std::string &tableName, std::int32_t descriptorCount,
                              const char *descriptors, std::int32_t descriptorsLength);

// Appends one entry [record id][field index][V][value bytes] to `packet`.
void AppendJubEntry(std::string &packet, std::int32_t recordId, std::int32_t fieldIndex,
                    const char *value, std::int32_t valueLength);

// Little-endian int32 helpers shared by the packet's writers and readers.
void AppendInt32(std::string &out, std::int32_t value);
std::int32_t ReadInt32(const char *at);
