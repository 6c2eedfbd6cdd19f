"""Byte layouts: framing, record sets, access blobs, free-time tables, route
blobs and GIF pictures, checked against fixed byte examples."""

import datetime
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import framing as F  # noqa: E402
import freetime  # noqa: E402
import geo  # noqa: E402
import gif  # noqa: E402
import jubset  # noqa: E402
import rights  # noqa: E402


class FramingTest(unittest.TestCase):
    def test_query_abc_from_client_5(self):
        data = F.pack_message(F.QUERY, 7, [F.text_block("abc")], request=1, client=5)
        expected = b"1QR40\0\0\0" + struct.pack("<6i", 8, 1, 1, 5, 1, 7) + struct.pack("<i", 4) + b"abc\0"
        self.assertEqual(data, expected)
        self.assertEqual(len(data), 32 + 8)  # header, then the length and "abc" with its zero
        m = F.unpack_message(data)
        self.assertEqual((m.code, m.param, m.request, m.client, m.blocks), (1, 7, 1, 5, [b"abc\0"]))

    def test_headers_and_text_blocks(self):
        cases = [
            # (blocks, body length, message length)
            ([], 0, 32),
            ([F.text_block("")], 5, 37),                     # an empty text is one zero byte
            ([F.text_block("")] * 3, 15, 47),                # log-in with three unset texts
            ([F.text_block("dispatcher"), F.text_block("pw"), F.text_block("db")], 29, 61),
        ]
        for blocks, body, total in cases:
            with self.subTest(blocks=blocks):
                data = F.pack_message(F.LOGIN, 1, blocks)
                self.assertEqual(len(data), total)
                self.assertEqual(F.unpack_header(data)["body_length"], body)
                self.assertEqual(F.unpack_header(data)["block_count"], len(blocks))
                self.assertEqual(F.unpack_message(data).blocks, blocks)

    def test_signature_keeps_five_characters(self):
        self.assertEqual(F.pack_header(0, 0, 0, 0, signature=b"1QR40XYZ")[:8], b"1QR40\0\0\0")
        self.assertEqual(F.pack_header(0, 0, 0, 0, signature=b"")[:8], b"\0" * 8)

    def test_reader_assembles_pieces_and_several_messages(self):
        one = F.pack_message(F.REQUEST_DONE, 7, [], 3, 1)
        two = F.pack_message(F.QUERY, 2, [F.text_block("x")], 4, 1)
        r = F.FrameReader()
        self.assertEqual(r.feed(one[:10]), [])
        self.assertEqual(r.feed(one[10:20]), [])
        got = r.feed(one[20:] + two)
        self.assertEqual([(m.code, m.request) for m in got], [(14, 3), (1, 4)])
        negative = F.pack_header(F.REQUEST_DONE, 0, -5, 0)
        self.assertEqual([m.blocks for m in F.FrameReader().feed(negative)], [[]])

    def test_bad_bodies_are_refused(self):
        cases = {
            "block past the end": struct.pack("<i", 10) + b"abc",
            "more blocks than bytes": struct.pack("<i", 1) + b"a",
            "negative block": struct.pack("<i", -1),
        }
        for name, body in cases.items():
            with self.subTest(name):
                data = F.pack_header(F.QUERY, 0, len(body), 2 if "more" in name else 1) + body
                with self.assertRaises(F.FrameError):
                    F.FrameReader().feed(data)
        with self.assertRaises(F.FrameError):
            F.FrameReader().feed(F.pack_header(F.QUERY, 0, F.MAX_BODY + 1, 1))


class RecordSetTest(unittest.TestCase):
    def named(self, after):
        return struct.pack("<i", 11) + b"disp_order\0" + after

    def test_decoder_limits(self):
        cases = [
            ("four bytes", b"\1\0\0\0", False),
            ("24 bytes after the name", self.named(b"\0" * 24), False),
            ("25 bytes after the name", self.named(struct.pack("<i", 0) + struct.pack("<3i", 1, 1, 9)
                                                  + b"Scheduled"), True),
            ("descriptor past the end", self.named(struct.pack("<i", 1) + struct.pack("<5i", 0, 0, 0, 99, 0)
                                                   + b"\0" * 4), False),
            ("negative value length", self.named(struct.pack("<i", 0) + struct.pack("<3i", 1, 1, 2) + b"a\0"
                                                 + struct.pack("<3i", 1, 2, -1)), False),
        ]
        for name, packet, ok in cases:
            with self.subTest(name):
                if ok:
                    jubset.decode(packet)
                else:
                    with self.assertRaises(jubset.JubSetError):
                        jubset.decode(packet)

    def test_no_descriptors_and_entries(self):
        packet = self.named(struct.pack("<i", 0) + jubset.entry(17, 8, b"Hold\0") + jubset.entry(0, 1, b"")
                            + jubset.entry(17, 5, b""))
        table, count, desc, entries = jubset.decode(packet)
        self.assertEqual((table, count, desc), ("disp_order", 0, b""))
        self.assertEqual(entries, [(17, 8, b"Hold\0"), (0, 1, b""), (17, 5, b"")])

    def test_last_descriptor_ending_the_packet(self):
        packet = self.named(struct.pack("<i", 1) + struct.pack("<5i", 0, 1, 0, 1, 0) + b"\0")
        self.assertEqual(jubset.decode(packet)[3], [])

    def test_server_set_layout(self):
        packet = jubset.encode("disp_area", [(4, {0: 4, 3: "Houston", 4: -95.5, 8: b"\1\2", 9: None})])
        table, count, desc, entries = jubset.decode(packet)
        self.assertEqual((table, count), ("disp_area", 11))
        # Each descriptor: 20 bytes and the column name; the first names the key.
        self.assertEqual(struct.unpack_from("<5i", desc, 0), (0, 1, 255, 8, 0))
        self.assertEqual(desc[20:28], b"area_id\0")
        self.assertEqual(entries, [(4, 0, b"4\0"), (4, 3, b"Houston\0"), (4, 4, b"-95.5\0"),
                                   (4, 8, b"\1\2"), (4, 9, b"")])

    def test_value_texts(self):
        cases = [(12, "INTEGER", b"12\0"), (12.5, "NUMERIC", b"12.5\0"), (3.0, "NUMERIC", b"3.0\0"),
                 (-97.123456789, "NUMERIC", b"-97.12345679\0"), ("", "CHARACTER", b"\0"),
                 (None, "CHARACTER", b""), (b"\0\1", "BLOB", b"\0\1"), (None, "BLOB", b"")]
        for value, typ, raw in cases:
            with self.subTest(value=value, typ=typ):
                self.assertEqual(jubset.format_value(value, typ), raw)


class AccessBlobTest(unittest.TestCase):
    def test_rights_example(self):
        user = rights.User("u", "", main=15, default=1,
                           sections={"disp_order": (3, {"appointment": 1})})
        self.assertEqual(user.access("DISP_ORDER"), 3)
        self.assertEqual(user.access("disp_order", "appointment"), 1)
        self.assertEqual(user.access("disp_order", "status"), 3)
        self.assertEqual(user.access("disp_cust"), 1)
        head, root, sections = rights.parse_blob(user.blob())
        self.assertEqual(head, b"")
        self.assertEqual(root[3], 3)
        self.assertEqual([(s[0], s[2], s[3]) for s in sections],
                         [("USER_MAIN_ACCESS", 15, []), ("USER_DEFAULT_ACCESS", 1, []),
                          ("disp_order", 3, [("appointment", "", 1)])])

    def test_node_sizes(self):
        blob = rights.User("", "", 0, 0).blob()
        # head, empty root with two sections, and the two mask sections
        self.assertEqual(len(blob), 4 + 18 + (18 + 16) + (18 + 19))

    def test_passwords(self):
        h = rights.hash_password("secret", b"\0" * 16, 1000)
        self.assertTrue(rights.verify_password("secret", h))
        for wrong in ("Secret", "", "secret "):
            self.assertFalse(rights.verify_password(wrong, h))
        self.assertFalse(rights.verify_password("secret", "plain"))


class FreeTimeBufferTest(unittest.TestCase):
    def test_layout(self):
        first = datetime.date(2024, 3, 1)
        cells = list(range(120))
        buf = freetime.table_buffer(first, 2, cells, 7, 99)
        size, days, slots, flag, head, area, start = struct.unpack_from("<iiiiiid", buf, 0)
        self.assertEqual((size, days, slots, flag, head, area), (len(buf), 2, 60, 0, 99, 7))
        self.assertEqual(start, 45352.0)  # 2024-03-01 as days since 1899-12-30
        self.assertEqual(len(buf), 32 + 120 * (4 + 4 + 8 + 8))
        self.assertEqual(struct.unpack_from("<120i", buf, 32), tuple(cells))
        only = freetime.table_buffer(first, 2, cells, 7, cells_only=True)
        self.assertEqual(len(only), 32 + 480)
        self.assertEqual(struct.unpack_from("<i", only, 12)[0], 1)

    def test_masks(self):
        lo, hi = (-1, 0x0FFFFFFF)
        self.assertEqual(freetime.day_mask(lo, hi), (1 << 60) - 1)
        self.assertEqual(freetime.slot_of("2024-03-01 06:45"), (datetime.date(2024, 3, 1), 3))
        self.assertIsNone(freetime.slot_of("x"))


def decode_route(blob):
    """Time, distance, texts and points of a route blob, read by the rules
    the client applies."""
    if len(blob) < 12:
        return None
    h, time_, dist = struct.unpack_from("<3i", blob, 0)
    n = struct.unpack_from("<i", blob, 12)[0] if len(blob) >= 16 else 0
    pos, texts, points = 4 + h, [], []
    for _ in range(n):
        if pos + 4 > len(blob):
            break
        s = struct.unpack_from("<i", blob, pos)[0]
        if s < 0 or pos + 4 + s > len(blob):
            break
        t, p = struct.unpack_from("<2i", blob, pos + 12)
        if t >= 0 and p >= 0 and s == 16 + t + 16 * p:
            texts.append(blob[pos + 20:pos + 20 + t].decode())
            points += [struct.unpack_from("<2d", blob, pos + 20 + t + 16 * k) for k in range(p)]
        pos += 4 + s
    return time_, dist, texts, points


class RouteTest(unittest.TestCase):
    def test_route_reads_back(self):
        blob, minutes, units = geo.route_blob(-96.797, 32.7767, -97.3308, 32.7555)
        time_, dist, texts, points = decode_route(blob)
        self.assertEqual((time_, dist), (minutes, units))
        self.assertEqual(len(texts), 2)
        self.assertAlmostEqual(points[0][0], -96.797, 6)
        self.assertAlmostEqual(points[-1][1], 32.7755 - 0.02, 1)
        miles = dist / 1605
        # Dallas to Fort Worth: about 31 miles as the crow flies, more by road.
        self.assertTrue(31 < miles < 50, miles)
        self.assertTrue(30 < time_ < 90, time_)


class GifTest(unittest.TestCase):
    def test_round_trip(self):
        cases = [(1, 1, 2), (7, 3, 3), (120, 90, 6), (64, 64, 256)]
        for w, h, colors in cases:
            with self.subTest(size=(w, h), colors=colors):
                px = bytes(((x * 7 + y * 13) ^ (x * y)) % colors for y in range(h) for x in range(w))
                data = gif.encode(w, h, px, [(i, i, i) for i in range(colors)])
                self.assertEqual(data[:6], b"GIF89a")
                self.assertEqual(data[-1:], b";")
                W, H, _pal, back = gif.decode(data)
                self.assertEqual((W, H, back), (w, h, px))

    def test_bad_size(self):
        with self.assertRaises(ValueError):
            gif.encode(0, 5, b"", [(0, 0, 0)])


if __name__ == "__main__":
    unittest.main()
