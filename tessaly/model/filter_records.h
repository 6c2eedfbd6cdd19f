#pragma once
// The records of a filter panel file ("nuq_filters6.dat", "nuq_defflt6.dat"):
// kind (int32), left, top, right, bottom (int32 each), then field name,
// caption and parent name, each as text and a zero byte; little-endian,
// records to the end of the file, no header. An empty text is a lone zero
// byte and reads back empty. Pure functions; no thread restrictions.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// One filter control as the file keeps it; the kind is not checked here.
struct FilterRecord
{
    std::int32_t kind = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    QString fieldName;
    QString caption;
    QString parentName;
};

// Appends one record; a text is cut at a zero character of its own.
void AppendFilterRecord(QByteArray &out, const FilterRecord &record);

// Reads the records of a file's bytes in file order into `records`. True when
// the bytes end at a record's end (fewer than 4 bytes left over count as an
// end); false when a record is cut short, with the records before it read. A
// text runs to its zero byte, or to the end of the bytes for the last text.
bool DecodeFilterRecords(const QByteArray &data, std::vector<FilterRecord> &records);
