#pragma once
// The description of one geographic map view (its centre, scale and picture
// size) as it lies in the view and travels in the map picture request and
// reply, and the rectangle of degrees a view can be fitted to.

#include <QByteArray>

#include <cstdint>
#include <optional>

// A view: 29 bytes, little-endian, without alignment gaps (kind, width,
// height, scale as int32, then the centre's longitude and latitude as IEEE 754
// doubles).
struct GeoMapDescriptor
{
    static constexpr int Size = 29;

    // The bytes as they travel.
    QByteArray Encode() const;
    // Reads the leading `Size` bytes of `data`, which holds `length` bytes;
    // none when fewer are there. Any values are taken as they stand: the
    // projection copes with sizes and scales no view of ours would have.
    static std::optional<GeoMapDescriptor> Decode(const char *data, std::int64_t length);
    static std::optional<GeoMapDescriptor> Decode(const QByteArray &bytes)
    {
        return Decode(bytes.constData(), bytes.size());
    }

    // True when both describe the same view: equal sizes and scale and
    // bit-for-bit equal centres; the kind is not compared.
    bool SameView(const GeoMapDescriptor &other) const;

    std::uint8_t Kind = 1;   // always 1
    std::int32_t Width = 0;  // picture width in pixels
    std::int32_t Height = 0; // picture height in pixels
    std::int32_t Scale = 0;  // millionths of a degree per pixel
    double Longitude = 0;    // of the picture's centre, degrees
    double Latitude = 0;     // of the picture's centre, degrees
};

// A rectangle of degrees: the smallest and largest longitude and latitude.
struct GeoFrame
{
    double West = 0;
    double North = 0;
    double East = 0;
    double South = 0;
};
