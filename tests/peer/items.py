"""Items packages: the `ord_items` blob of `disp_order`. All integers 32-bit
signed little-endian: the item count, then per item its field count, then
per field the name and the value, each as its length + 1, its bytes and a
zero byte."""

import struct

# The fields of a package item, in the order the client's items editor
# writes them.
FIELDS = ["item_no", "item_name", "item_dsc", "item_cost", "item_price", "item_disc",
          "items_qord", "items_qship", "items_ext", "item_id"]


def _text(value):
    data = value.encode("utf-8") if isinstance(value, str) else bytes(value)
    return struct.pack("<i", len(data) + 1) + data + b"\0"


def encode(items):
    """Bytes of a package: items is a list of items, each a list of
    (name, value) pairs (str or bytes)."""
    out = [struct.pack("<i", len(items))]
    for fields in items:
        out.append(struct.pack("<i", len(fields)))
        for name, value in fields:
            out.append(_text(name))
            out.append(_text(value))
    return b"".join(out)


def decode(data):
    """The items of a package blob as lists of (name bytes, value bytes);
    raises ValueError for a blob the client would refuse."""
    pos = 0

    def count():
        nonlocal pos
        if len(data) - pos < 4:
            raise ValueError("count past the end")
        (n,) = struct.unpack_from("<i", data, pos)
        pos += 4
        return n

    def text():
        nonlocal pos
        n = count()
        if n < 1 or len(data) - pos < n:
            raise ValueError("text past the end")
        value = bytes(data[pos:pos + n - 1])
        pos += n
        return value

    items = []
    for _ in range(count()):
        fields = []
        for _ in range(count()):
            name = text()
            fields.append((name, text()))
        items.append(fields)
    return items


def _number(value, decimals):
    text = "%.*f" % (decimals, value)
    return text.rstrip("0").rstrip(".") if "." in text else text


def demo_package(rnd, catalogue):
    """0 to 3 items of the catalogue (item_id, str_no, name, dsc, cost, price,
    disc), numbers with "."; about one package in four is fully shipped."""
    shipped_all = rnd.random() < 0.25
    items = []
    for item_id, str_no, name, dsc, cost, price, disc in rnd.sample(catalogue, min(rnd.randint(0, 3), len(catalogue))):
        ordered = rnd.randint(1, 4)
        shipped = ordered if shipped_all else rnd.randint(0, ordered)
        ext = (100 - disc) * price * ordered * 0.01
        values = {"item_id": str(item_id), "item_no": str_no, "item_name": name,
                  "item_dsc": dsc, "item_cost": "%.2f" % cost, "item_price": "%.2f" % price,
                  "item_disc": _number(disc, 2), "items_qord": str(ordered),
                  "items_qship": str(shipped), "items_ext": "%.2f" % ext}
        items.append([(f, values[f]) for f in FIELDS])
    return encode(items)
