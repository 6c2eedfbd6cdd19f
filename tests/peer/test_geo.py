"""Served-area search, trips, address search, map pictures and free time."""

import datetime
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import framing as F  # noqa: E402
import gif  # noqa: E402
import mapdraw  # noqa: E402
import peerclient as P  # noqa: E402
import seed  # noqa: E402
from test_codec import decode_route  # noqa: E402
from test_session import ServerCase  # noqa: E402


def texts(*items):
    return [F.text_block(str(t)) for t in items]


class AreaSearchTest(ServerCase):
    def test_address_in_an_area(self):
        a, b = self.client(), self.client()
        self.srv.sql("update disp_cust set area_id=3, homelon=0, homelat=0 where cust_id=4")
        n = a.send(F.AREA_SEARCH, 17, texts(4, "USA", "TX", "Houston", "1 Main St", "77001", "disp_cust",
                                             "area_id", "homelon", "homelat", "homelon2", "homelat2"))
        got = a.answer(n)
        self.assertEqual([m.code for m in got], [F.RECORDSET, F.REQUEST_DONE])
        self.assertEqual((got[0].param, got[1].param), (17, 17))
        rec = P.records(got[0])[("disp_cust", 4)]
        houston = self.srv.sql("select area_id from disp_area where name='Houston'")[0][0]
        self.assertEqual(rec[3], b"%d\0" % houston)            # area_id
        self.assertAlmostEqual(float(rec[21][:-1]), -95.37, 1)  # homelon
        self.assertAlmostEqual(float(rec[24][:-1]), 29.76, 1)   # homelat2
        self.assertEqual(self.srv.sql("select area_id from disp_cust where cust_id=4")[0][0], houston)
        sender, kind, params = P.notice(b.recv())
        self.assertEqual((sender, kind, params[1:3], params[4:]), (a.id, 3, ["disp_cust", "JUBSET"], ["4"]))

    def test_own_coordinates_and_not_served(self):
        c = self.client()
        self.srv.sql("update disp_order set longitude=-100.0, latitude=45.0 where order_id=9")
        n = c.send(F.AREA_SEARCH, 17, texts(9, "USA", "SD", "Nowhere", "", "", "disp_order", "area_id",
                                             "longitude", "latitude"))
        rec = P.records(c.answer(n)[0])[("disp_order", 9)]
        self.assertEqual(rec[7], b"0\0")  # a point no area holds

    def test_unknown_address_is_a_geographic_failure(self):
        c = self.client()
        self.srv.sql("update disp_order set longitude=NULL, latitude=NULL where order_id=9")
        n = c.send(F.AREA_SEARCH, 17, texts(9, "USA", "TX", "Atlantis", "", "", "disp_order", "area_id",
                                             "longitude", "latitude"))
        got = c.answer(n)
        self.assertEqual(len(got), 1)
        self.assertEqual((got[0].client, P.notice(got[0])[1:]), (c.id, (5, ["1"])))
        n = c.send(F.AREA_SEARCH, 17, texts(9, "USA"))
        self.assertEqual(P.notice(c.answer(n)[0])[1], 2)


class TripsAndAddressTest(ServerCase):
    def test_trips_come_back_as_route_rows(self):
        c = self.client()
        legs = [(-96.797, 32.7767, -97.3308, 32.7555), (-95.3698, 29.7604, -97.7431, 30.2672)]
        n = c.send(F.TRIPS, 14, [struct.pack("<4d", *leg) for leg in legs])
        got = c.answer(n)
        self.assertEqual([m.code for m in got], [F.RECORDSET, F.REQUEST_DONE])
        self.assertEqual(got[1].param, 14)
        recs = P.records(got[0])
        self.assertEqual(len(recs), 2)
        for (table, rid), fields in recs.items():
            self.assertEqual(table, "disp_round")
            coords = tuple(float(fields[i][:-1]) for i in (1, 2, 3, 4))
            self.assertIn(coords, legs)
            time_, dist, descr, points = decode_route(fields[6])
            self.assertGreater(time_, 0)
            self.assertGreater(len(points), 2)
        # The same leg again reuses its row.
        again = P.records(c.answer(c.send(F.TRIPS, 14, [struct.pack("<4d", *legs[0])]))[0])
        self.assertTrue(set(again) <= set(recs))
        bad = c.answer(c.send(F.TRIPS, 14, [b"\0" * 31]))
        self.assertEqual(P.notice(bad[0])[1], 2)

    def test_route_fault_spoils_the_answers(self):
        c = self.client()
        legs = [(-96.797, 32.7767, -97.3308, 32.7555), (-95.3698, 29.7604, -97.7431, 30.2672)]
        blocks = [struct.pack("<4d", *leg) for leg in legs]
        self.srv.server.faults.set("route", "short")
        recs = P.records(c.answer(c.send(F.TRIPS, 14, blocks))[0])
        self.assertEqual({len(f[6]) for f in recs.values()}, {8})
        self.srv.server.faults.set("route", "bad_segment")
        for fields in P.records(c.answer(c.send(F.TRIPS, 14, blocks))[0]).values():
            time_, _, descr, points = decode_route(fields[6])
            self.assertGreater(time_, 0)
            self.assertEqual(points, [])
        self.srv.server.faults.set("route", "missing")
        recs = P.records(c.answer(c.send(F.TRIPS, 14, blocks))[0])
        coords = [tuple(float(f[i][:-1]) for i in (1, 2, 3, 4)) for f in recs.values()]
        self.assertEqual(coords, [legs[1]])
        with self.assertRaises(ValueError):
            self.srv.server.faults.set("route", "long")

    def test_address_search(self):
        c = self.client()
        cases = [("TX", "Dallas", "100 Elm St", False), ("", "Dallas", "1 Main", False),
                 ("TX", "Atlantis", "1 Main", True)]
        for state, city, street, missing in cases:
            with self.subTest(city=city, state=state):
                n = c.send(F.ADDRESS_SEARCH, 16, texts("-1", "USA", state, city, street, ""))
                got = c.answer(n)
                self.assertEqual([m.code for m in got], [F.ADDRESS_REPLY, F.REQUEST_DONE])
                self.assertEqual(got[1].param, 16)
                block = got[0].blocks[0]
                self.assertEqual(P.i32(block, 20), 1 if missing else 0)
                if not missing:
                    fields, pos = [], 24
                    while pos < len(block):
                        n_ = P.i32(block, pos)
                        fields.append(block[pos + 4:pos + 4 + n_])
                        pos += 4 + n_
                    self.assertEqual(len(fields) % 6, 0)
                    dallas = [fields[i:i + 6] for i in range(0, len(fields), 6) if fields[i + 1] == b"TX"]
                    self.assertEqual(dallas[0][1:5], [b"TX", b"Dallas", street.encode(), b"-1"])
                    self.assertTrue(all(fields[i + 2] == b"Dallas" for i in range(0, len(fields), 6)))
                    quality, lat, lon = struct.unpack("<idd", dallas[0][5])
                    self.assertAlmostEqual((lat, lon)[0], 32.78, 1)
                    self.assertAlmostEqual(lon, -96.80, 1)


class MapTest(ServerCase):
    def test_picture_of_the_view(self):
        c = self.client()
        desc = mapdraw.descriptor(200, 150, 7000, -97.3, 32.0)
        n = c.send(F.MAP_REQUEST, 100, [desc])
        got = c.answer(n)
        self.assertEqual([m.code for m in got], [F.MAP_REPLY, F.REQUEST_DONE])
        block = got[0].blocks[0]
        self.assertEqual(block[:29], desc)
        w, h, palette, px = gif.decode(block[30:])
        self.assertEqual((w, h, len(px)), (200, 150, 200 * 150))
        self.assertEqual(px[0], mapdraw.FRAME)
        if self.srv.server.outlines:  # Texas around Abilene is land
            self.assertEqual(px[80 * 200 + 105], mapdraw.LAND)
        for bad in (mapdraw.descriptor(0, 150, 7000, -97.3, 32.0), mapdraw.descriptor(99999, 10, 5, 0, 0),
                    mapdraw.descriptor(10, 10, 0, 0, 0), desc[:20]):
            with self.subTest(bad=bad):
                self.assertEqual(P.notice(c.answer(c.send(F.MAP_REQUEST, 100, [bad]))[0])[1], 2)

    def test_projection_matches_the_client(self):
        v = mapdraw.View(1256, 1004, 7000, -97.3, 32.0)
        self.assertEqual(v.to_px(-97.3, 32.0), (628, 502))
        self.assertEqual(v.to_px(-96.3, 31.0), (628 + 142, 502 + 142))


class FreeTimeTest(ServerCase):
    orders = 0

    def setUp(self):
        super().setUp()
        self.day = datetime.date.today() + datetime.timedelta(days=30)
        d = self.day.strftime("%Y-%m-%d")
        lo, hi = seed.mask(8, 43)       # 08:00 to 17:00
        late = seed.mask(20, 59)        # 11:00 on
        sql = self.srv.sql
        sql("delete from disp_serv")
        sql("delete from disp_time")
        sql("delete from disp_order")
        for sid, xtype, m in ((1, "Sales", (lo, hi)), (2, "Sales", late), (3, "Delivery", (lo, hi))):
            sql("update disp_staff set xtype=? where staff_id=?", (xtype, sid))
            sql("insert into disp_serv (JUBNETRECORDID, serv_id, area_id, staff_id, timemasklo, timemaskhi)"
                " values (?, ?, 1, ?, ?, ?)", (sid, sid, sid, m[0], m[1]))
        # Staff 1 is off the second day; staff 1 has an order 08:00-09:00 on the first.
        off = seed.mask(60, 60)
        nxt = (self.day + datetime.timedelta(days=1)).strftime("%Y-%m-%d")
        sql("insert into disp_time (JUBNETRECORDID, time_id, area_id, staff_id, wdate, timemasklo, timemaskhi)"
            " values (1, 1, 1, 1, ?, ?, ?)", (nxt, off[0], off[1]))
        for oid, staff, status, app, minutes in ((1, 1, "Scheduled", d + " 08:00", 60),
                                                 (2, 0, "Ordered", None, 30)):
            sql("insert into disp_order (JUBNETRECORDID, order_id, staff_id, area_id, status, xtype, "
                "appointment, timetowork) values (?, ?, ?, 1, ?, 'Sales', ?, ?)",
                (oid, oid, staff, status, app, minutes))

    def request(self, c, staff=0, count=-1, days=2):
        last = self.day + datetime.timedelta(days=days - 1)
        return c.send(F.FREE_TIME, 10, texts(1, self.day, last, "Sales",
                                             "( status='Scheduled' or status='Completed' )", staff, 0, 1,
                                             count, 2))

    def cells(self, msg):
        block = msg.blocks[0]
        size, days, slots, flag, head, area, start = struct.unpack_from("<iiiiiid", block, 0)
        self.assertEqual((size, slots, flag, head, area), (len(block), 60, 0, 2, 1))
        self.assertEqual(start, (self.day - datetime.date(1899, 12, 30)).days)
        return days, struct.unpack_from("<%di" % (days * 60), block, 32)

    def test_free_slots_follow_masks_orders_and_days_off(self):
        c = self.client()
        got = c.answer(self.request(c))
        self.assertEqual([m.code for m in got], [F.FREE_TIME_REPLY, F.REQUEST_DONE])
        self.assertEqual(got[1].param, 10)
        days, cells = self.cells(got[0])
        self.assertEqual(days, 2)
        day0, day1 = cells[:60], cells[60:]
        self.assertEqual(day0[:8], (0,) * 8)               # before 08:00 nobody works
        self.assertEqual(day0[8:12], (0,) * 4)             # staff 1 busy, staff 2 from 11:00
        self.assertEqual(day0[12], 1)                      # 09:00 staff 1 free again
        self.assertEqual(day0[42], 1)                      # the 30-minute order must end by 17:00
        self.assertEqual(day0[43], 2)                      # after that only staff 2
        self.assertEqual(day0[59], 0)                      # a 30-minute order cannot start at 20:45
        self.assertEqual(day1[12], 0)                      # staff 1 off, staff 2 not yet in
        self.assertEqual(day1[20], 2)
        self.assertNotIn(3, cells)                         # a delivery person does not sell

    def test_one_person_and_cancel(self):
        c = self.client()
        _days, cells = self.cells(c.answer(self.request(c, staff=2, days=1))[0])
        self.assertEqual(set(cells), {0, 2})
        self.srv.command("set delay_ms 400")
        self.request(c)
        c.send(F.CANCEL, 108)
        n = c.send(F.TRIPS_FLUSH, 100)
        got = c.answer(n)
        self.assertEqual([m.code for m in got], [F.REQUEST_DONE])  # the free-time answer was dropped

    def test_bad_requests(self):
        c = self.client()
        viewer = self.client("viewer")
        bad_dates = c.send(F.FREE_TIME, 10, texts(1, self.day, "tomorrow", "Sales", "", 0, 0, 1, -1, 2))
        self.assertEqual(P.notice(c.answer(bad_dates)[0])[1], 2)
        reversed_ = c.send(F.FREE_TIME, 10, texts(1, self.day, self.day - datetime.timedelta(days=1),
                                                  "Sales", "", 0, 0, 1, -1, 2))
        self.assertEqual(P.notice(c.answer(reversed_)[0])[1], 2)
        self.assertIn("Access denied", P.notice(viewer.answer(self.request(viewer))[0])[2][0])


if __name__ == "__main__":
    unittest.main()
