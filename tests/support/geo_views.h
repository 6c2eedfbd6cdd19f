/*
 * Builds a GeoMapDescriptor from its size, scale and centre coordinates in one call; the kind is 0
 * unless given, and the other fields keep their defaults.
 */
#pragma once
// Map view descriptions for the geographic model's tests.

#include "tessaly/model/geo_map_descriptor.h"

#include <cstdint>

inline GeoMapDescriptor GeoView(std::int32_t width, std::int32_t height, std::int32_t scale,
                                double longitude, double latitude, std::uint8_t kind = 0)
{
    GeoMapDescriptor d;
    d.Kind = kind;
    d.Width = width;
    d.Height = height;
    d.Scale = scale;
    d.Longitude = longitude;
    d.Latitude = latitude;
    return d;
}
