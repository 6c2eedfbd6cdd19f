"""The record-set packet (JUB set): table name, field descriptors, then entries
of record id, field index, value length and value bytes."""

import struct

from schema import TABLES

_TYPE_CODE = {"INTEGER": 1, "NUMERIC": 2, "CHARACTER": 3, "BLOB": 4}


class JubSetError(Exception):
    pass


def descriptors(table):
    """The server's descriptors of a table: one per column. Each is 20 fixed
    bytes (field index, type code, size, extra length X, flags) and X bytes
    of the column name with a zero. The client keeps them and sends them back."""
    out = []
    for i, (name, typ) in enumerate(TABLES[table]):
        raw = name.encode() + b"\0"
        out.append(struct.pack("<5i", i, _TYPE_CODE[typ], 0 if typ == "BLOB" else 255,
                               len(raw), 0) + raw)
    return len(out), b"".join(out)


def format_value(value, typ):
    """Value bytes of an entry: numbers and texts as text with a zero byte,
    blobs raw; None gives no bytes (the client makes it Null or empty)."""
    if value is None:
        return b""
    if typ == "BLOB":
        return bytes(value) if not isinstance(value, str) else value.encode()
    if isinstance(value, float):
        if value == int(value) and abs(value) < 1e15:
            text = "%d" % int(value) if typ == "INTEGER" else ("%.1f" % value)
        else:
            text = ("%.8f" % value).rstrip("0").rstrip(".")
    elif isinstance(value, bytes):
        text = value.split(b"\0", 1)[0].decode("utf-8", "replace")
    else:
        text = str(value)
    return text.encode("utf-8") + b"\0"


def entry(record_id, index, value_bytes):
    return struct.pack("<3i", record_id, index, len(value_bytes)) + value_bytes


def header(table, desc=None):
    name = table.encode() + b"\0"
    count, area = desc if desc is not None else descriptors(table)
    return struct.pack("<i", len(name)) + name + struct.pack("<i", count) + area


def encode(table, records):
    """A packet for records given as (record id, {field index: value})."""
    cols = TABLES[table]
    parts = [header(table)]
    for rid, fields in records:
        for idx in sorted(fields):
            parts.append(entry(rid, idx, format_value(fields[idx], cols[idx][1])))
    return b"".join(parts)


def decode(packet):
    """(table name, descriptor count, descriptor bytes, [(record id, field
    index, value bytes)]). Stricter than the client: a name, descriptor or
    entry that runs past the packet is an error, not a partial result."""
    size = len(packet)
    if size < 5:
        raise JubSetError("record set of %d bytes is too short" % size)
    (name_len,) = struct.unpack_from("<i", packet, 0)
    if name_len < 1 or 4 + name_len > size:
        raise JubSetError("table name length %d does not fit" % name_len)
    name = packet[4:4 + name_len].split(b"\0", 1)[0].decode("utf-8", "replace")
    p = 4 + name_len
    if p + 24 >= size:
        raise JubSetError("record set needs at least 25 bytes after its name")
    (count,) = struct.unpack_from("<i", packet, p)
    p += 4
    desc_start = p
    for _ in range(max(count, 0)):
        if p + 20 > size:
            raise JubSetError("field descriptor runs past the packet")
        (extra,) = struct.unpack_from("<i", packet, p + 12)
        if extra < 0:
            raise JubSetError("negative descriptor length")
        p += 20 + extra
        if p > size:
            raise JubSetError("field descriptor runs past the packet")
    desc = bytes(packet[desc_start:p])
    entries = []
    while p < size:
        if p + 12 > size:
            raise JubSetError("entry head runs past the packet")
        rid, idx, vlen = struct.unpack_from("<3i", packet, p)
        if vlen < 0 or p + 12 + vlen > size:
            raise JubSetError("entry value of %d bytes does not fit" % vlen)
        entries.append((rid, idx, bytes(packet[p + 12:p + 12 + vlen])))
        p += 12 + vlen
    return name, count, desc, entries
