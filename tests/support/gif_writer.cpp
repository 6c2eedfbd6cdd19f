/*
 * Writes a GIF89a file from a QImage without compressing it. Each pixel is mapped to an index in a
 * colour table. Next come the header and a 256-entry global colour table, then the pixel indices
 * as LZW codes of a constant 9 bits. CodeWriter packs those codes into bytes and cuts them into
 * length-prefixed sub-blocks, while EncodeGif inserts clear codes often enough that the decoder
 * never widens its codes.
 */
#include "support/gif_writer.h"

#include <QHash>

#include <vector>

namespace test_support {

namespace {

// Little-endian, as GIF stores its sizes: a width of 300 gives the bytes 0x2c, 0x01.
void Put16(QByteArray &out, int value)
{
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

// Packs codes of 9 bits, least significant bit first, into data sub-blocks.
class CodeWriter
{
public:
    void Put(int code)
    {
        // Bits holds the Count bits not yet written, and a new code goes just above them.
        Bits |= static_cast<unsigned>(code) << Count;
        Count += 9;
        while (Count >= 8) {
            Bytes.push_back(static_cast<char>(Bits & 0xff));
            Bits >>= 8;
            Count -= 8;
        }
    }
    QByteArray Finish()
    {
        // Flushes the last partial byte, with its unused high bits left zero.
        if (Count > 0)
            Bytes.push_back(static_cast<char>(Bits & 0xff));
        QByteArray out;
        // Each sub-block holds at most 255 bytes after its length byte; the zero byte appended
        // after the loop ends the data.
        for (std::size_t at = 0; at < Bytes.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, Bytes.size() - at);
            out.append(static_cast<char>(n));
            out.append(Bytes.data() + at, static_cast<qsizetype>(n));
        }
        out.append('\0');
        return out;
    }

private:
    std::vector<char> Bytes;
    unsigned Bits = 0;
    int Count = 0;
};

} // namespace

QByteArray EncodeGif(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> index;
    std::vector<QRgb> palette;
    std::vector<int> pixels;
    pixels.reserve(static_cast<std::size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = line[x] | 0xff000000u;
            auto it = index.find(colour);
            if (it == index.end()) {
                // Colours after the 256th all share index 255 instead of growing the palette.
                const int next = palette.size() < 256 ? static_cast<int>(palette.size()) : 255;
                if (palette.size() < 256)
                    palette.push_back(colour);
                it = index.insert(colour, next);
            }
            pixels.push_back(*it);
        }
    }
    // Pads to the 256 entries the header announces, using opaque black.
    palette.resize(256, 0xff000000u);

    QByteArray out("GIF89a");
    Put16(out, image.width());
    Put16(out, image.height());
    out.append(static_cast<char>(0xf7)); // global table of 256 colours
    out.append('\0');
    out.append('\0');
    for (const QRgb colour : palette) {
        out.append(static_cast<char>(qRed(colour)));
        out.append(static_cast<char>(qGreen(colour)));
        out.append(static_cast<char>(qBlue(colour)));
    }
    out.append(',');
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, image.width());
    Put16(out, image.height());
    // No local colour table and no interlacing.
    out.append('\0');
    out.append('\x08'); // 8-bit codes: 9-bit code words to begin with
    constexpr int Clear = 256;
    constexpr int End = 257;
    CodeWriter codes;
    codes.Put(Clear);
    int sinceClear = 0;
    for (const int pixel : pixels) {
        codes.Put(pixel);
        // The decoder adds a table entry per code; clearing before the table
        // reaches 512 entries keeps every code 9 bits wide.
        if (++sinceClear == 254) {
            codes.Put(Clear);
            sinceClear = 0;
        }
    }
    // The end code follows the last pixel; Finish then flushes the bits and adds the terminating
    // block.
    codes.Put(End);
    out.append(codes.Finish());
    // The trailer that closes the GIF file.
    out.append(';');
    return out;
}

} // namespace test_support
