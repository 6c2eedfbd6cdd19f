"""Items packages: the encoder and decoder, the demo packages of the seed,
the blob command and the people per area."""

import datetime
import hashlib
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import items  # noqa: E402
import peerclient as P  # noqa: E402
import schema  # noqa: E402
import seed as seed_mod  # noqa: E402
from store import Store  # noqa: E402
from test_session import ServerCase  # noqa: E402


class PackageTest(unittest.TestCase):
    def test_the_client_example_both_ways(self):
        data = items.encode([[("item_no", "A1"), ("item_name", "")]])
        self.assertEqual(data.hex(), "01000000" "02000000" "08000000" + b"item_no\0".hex() +
                         "03000000" + b"A1\0".hex() + "0a000000" + b"item_name\0".hex() +
                         "01000000" "00")
        self.assertEqual(items.decode(data), [[(b"item_no", b"A1"), (b"item_name", b"")]])
        for bad in (b"", b"\x01\0\0\0", b"\x01\0\0\0\x01\0\0\0\0\0\0\0"):
            with self.subTest(bad=bad):
                self.assertRaises(ValueError, items.decode, bad)


class SeedTest(unittest.TestCase):
    def seeded(self, **kw):
        store = Store()
        seed_mod.seed(store, 1, 200, **kw)
        return store

    def test_orders_carry_packages_and_the_rest_stays(self):
        store = self.seeded()
        rows = store.con.execute("select ord_items from disp_order").fetchall()
        packages = [items.decode(r[0]) for r in rows]
        counts = [len(p) for p in packages]
        self.assertEqual(set(counts), {0, 1, 2, 3})
        shipped = 0
        for p in packages:
            for fields in p:
                names = [n for n, _ in fields]
                self.assertEqual(names, [f.encode() for f in items.FIELDS])
                values = dict(fields)
                self.assertNotIn(b",", values[b"item_price"])
                self.assertTrue(values[b"item_no"].startswith(b"NQI-"))
            if p and all(dict(f)[b"items_qship"] == dict(f)[b"items_qord"] for f in p):
                shipped += 1
        self.assertGreater(shipped, 0)
        # The rest of the data is what it was before orders had packages: the
        # packages draw from their own stream (the digest of that data).
        store = self.seeded(today=datetime.date(2026, 12, 14))
        digest = hashlib.sha256()
        for table in ("disp_order", "disp_staff", "disp_item", "disp_cust"):
            cols = [c for c in schema.columns(table) if c != "ord_items"]
            for row in store.con.execute('select %s from %s order by JUBNETRECORDID' % (
                    ",".join('"%s"' % c for c in cols), table)):
                digest.update(repr(row).encode())
        self.assertEqual(digest.hexdigest(),
                         "9959325727ce3b9907c8e41c6ba93137d92ee638ffc103bef65cdcd11b3b7454")

    def test_people_per_area(self):
        store = self.seeded(area_staff=50)
        self.assertEqual(store.con.execute(
            "select count(*) from disp_staff where area_id=4").fetchone()[0], 50)
        self.assertEqual(store.con.execute(
            "select count(*) from disp_serv where area_id=4").fetchone()[0], 50)
        self.assertEqual(self.seeded().con.execute(
            "select count(*) from disp_staff").fetchone()[0], 30)


class BlobCommandTest(ServerCase):
    def test_blob_writes_raw_bytes_and_tells_every_client(self):
        a, b = self.client(), self.client()
        self.assertEqual(self.srv.command("blob disp_order 3 ord_items 0100ff"), "OK 3 bytes")
        for c in (a, b):
            self.assertEqual(P.notice(c.recv())[2][1:], ["disp_order", "JUBSET", "0", "3"])
        record = json.loads(self.srv.command("record disp_order 3")[3:])
        self.assertEqual(record["ord_items"], {"hex": "0100ff"})
        for bad in ("blob disp_order 3 status 00", "blob disp_zz 3 ord_items 00",
                    "blob disp_order 99999 ord_items 00", "blob disp_order 3 ord_items xyz",
                    "blob disp_order 3 ord_items"):
            with self.subTest(bad=bad):
                self.assertTrue(self.srv.command(bad).startswith("ERR"), bad)
