/*
 * Packs a map view's description into its fixed little-endian 29-byte form and back, carrying
 * doubles as their raw IEEE 754 bits, and compares two views bit for bit.
 */
#include "tessaly/model/geo_map_descriptor.h"

#include <QtEndian>

#include <bit>

namespace {

// Offsets of the fields in the 29 bytes.
constexpr int KindAt = 0;
constexpr int WidthAt = 1;
constexpr int HeightAt = 5;
constexpr int ScaleAt = 9;
constexpr int LongitudeAt = 13;
// The latitude takes bytes 21 to 28 and ends the 29: one kind byte, three 4-byte ints, two 8-byte
// doubles.
constexpr int LatitudeAt = 21;

void PutDouble(char *to, double value)
{
    qToLittleEndian<quint64>(std::bit_cast<quint64>(value), to);
}

double GetDouble(const char *from)
{
    return std::bit_cast<double>(qFromLittleEndian<quint64>(from));
}

} // namespace

QByteArray GeoMapDescriptor::Encode() const
{
    QByteArray bytes(Size, '\0');
    char *to = bytes.data();
    to[KindAt] = static_cast<char>(Kind);
    qToLittleEndian<qint32>(Width, to + WidthAt);
    qToLittleEndian<qint32>(Height, to + HeightAt);
    qToLittleEndian<qint32>(Scale, to + ScaleAt);
    PutDouble(to + LongitudeAt, Longitude);
    PutDouble(to + LatitudeAt, Latitude);
    return bytes;
}

std::optional<GeoMapDescriptor> GeoMapDescriptor::Decode(const char *data, std::int64_t length)
{
    if (!data || length < Size)
        return std::nullopt;
    GeoMapDescriptor d;
    // The kind byte is taken as it stands, even when it is not 1.
    d.Kind = static_cast<std::uint8_t>(data[KindAt]);
    d.Width = qFromLittleEndian<qint32>(data + WidthAt);
    d.Height = qFromLittleEndian<qint32>(data + HeightAt);
    d.Scale = qFromLittleEndian<qint32>(data + ScaleAt);
    d.Longitude = GetDouble(data + LongitudeAt);
    d.Latitude = GetDouble(data + LatitudeAt);
    return d;
}

bool GeoMapDescriptor::SameView(const GeoMapDescriptor &other) const
{
    // Comparing bits makes 0.0 and -0.0 differ and makes a NaN centre equal to the same NaN.
    return std::bit_cast<quint64>(Latitude) == std::bit_cast<quint64>(other.Latitude) &&
           std::bit_cast<quint64>(Longitude) == std::bit_cast<quint64>(other.Longitude) &&
           Height == other.Height && Width == other.Width && Scale == other.Scale;
}
