#pragma once
// GIF files for tests and benchmarks: Qt reads GIF but does not write it.

#include <QByteArray>
#include <QImage>

namespace test_support {

// The image as a GIF file of up to 256 colours (its colours beyond the 256th
// take the last one). The picture data is stored without compression gains:
// one literal code per pixel, the table cleared before it grows.
QByteArray EncodeGif(const QImage &image);

} // namespace test_support
