"""A small GIF89a writer (LZW compressed) for map pictures, and a reader of
the same format used by the tests."""

import struct


def _lzw(pixels, min_size):
    clear = 1 << min_size
    end = clear + 1
    out = bytearray()
    bits = 0
    nbits = 0
    size = min_size + 1

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {bytes([i]): i for i in range(clear)}
    next_code = end + 1
    emit(clear)
    prefix = b""
    for p in pixels:
        cand = prefix + bytes([p])
        if cand in table:
            prefix = cand
            continue
        emit(table[prefix])
        if next_code < 4096:
            table[cand] = next_code
            next_code += 1
            if next_code - 1 == (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {bytes([i]): i for i in range(clear)}
            next_code = end + 1
            size = min_size + 1
        prefix = bytes([p])
    if prefix:
        emit(table[prefix])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def encode(width, height, pixels, palette):
    """A GIF file of width x height palette indexes (bytes, row by row);
    palette is a list of (r, g, b), at most 256 entries."""
    if not (0 < width < 65536 and 0 < height < 65536) or len(pixels) != width * height:
        raise ValueError("bad picture size")
    depth = 1
    while (1 << depth) < max(len(palette), 2):
        depth += 1
    colors = list(palette) + [(0, 0, 0)] * ((1 << depth) - len(palette))
    min_size = max(depth, 2)
    data = _lzw(pixels, min_size)
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0x80 | (depth - 1) << 4 | (depth - 1), 0, 0)
    for r, g, b in colors:
        out += bytes((r, g, b))
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    out.append(min_size)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out += b"\x00\x3b"
    return bytes(out)


def decode(data):
    """(width, height, palette, pixels) of a GIF written by `encode` (one
    image, global palette, not interlaced)."""
    if data[:6] not in (b"GIF89a", b"GIF87a"):
        raise ValueError("not a GIF")
    width, height, flags = struct.unpack_from("<HHB", data, 6)
    pos = 13
    palette = []
    if flags & 0x80:
        n = 2 << (flags & 7)
        palette = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(n)]
        pos += 3 * n
    while data[pos] == 0x21:  # extensions
        pos += 2
        while data[pos]:
            pos += data[pos] + 1
        pos += 1
    if data[pos] != 0x2C:
        raise ValueError("no image")
    pos += 10
    min_size = data[pos]
    pos += 1
    raw = bytearray()
    while data[pos]:
        raw += data[pos + 1:pos + 1 + data[pos]]
        pos += data[pos] + 1
    clear, end = 1 << min_size, (1 << min_size) + 1
    size = min_size + 1
    table = [bytes([i]) for i in range(clear)] + [b"", b""]
    out = bytearray()
    prev = None
    bitpos = 0
    total = len(raw) * 8
    while bitpos + size <= total:
        code = int.from_bytes(raw[bitpos // 8:bitpos // 8 + 3], "little") >> (bitpos % 8)
        code &= (1 << size) - 1
        bitpos += size
        if code == clear:
            table = table[:end + 1]
            size = min_size + 1
            prev = None
            continue
        if code == end:
            break
        if code < len(table):
            entry = table[code]
            if prev is not None:
                table.append(prev + entry[:1])
        elif prev is not None and code == len(table):
            entry = prev + prev[:1]
            table.append(entry)
        else:
            raise ValueError("bad LZW code")
        out += entry
        prev = entry
        if len(table) == (1 << size) and size < 12:
            size += 1
    return width, height, palette, bytes(out[:width * height])
