"""The server against a protocol client: log-in, loading, saves and their
notifications, rights, commands, and the geographic and free-time requests."""

import os
import socket
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import framing as F  # noqa: E402
import jubset  # noqa: E402
import peerclient as P  # noqa: E402
import rights  # noqa: E402

BLOCK = " and ( block_user='0' or block_user is null )"
STAFF_LOAD = ("select staff_id,str_id,str_no,area_id,xtype,name,timemasklo,timemaskhi,homelat,homelon,"
              "homelat2,homelon2 from disp_staff where name<>'' and name is not null and ( xtype='Delivery'"
              " or xtype='Sales') order by xtype,name")
AREAS_LOAD = ("select area_id,name,country,state,frlon,frlat,tolon,tolat from disp_area where area_id <> '0'"
              " and area_id is not NULL" + BLOCK)
SERVICE_LOAD = ("select serv_id,area_id,staff_id,timemasklo,timemaskhi from disp_serv where serv_id IS NOT NULL"
                " and area_id IS NOT NULL and staff_id IS NOT NULL and serv_id<>'0' and area_id<>'0' and "
                "staff_id<>'0' AND EXISTS ( select staff_id from disp_staff  where disp_staff.staff_id="
                "disp_serv.staff_id) AND EXISTS ( select area_id from disp_area  where disp_area.area_id="
                "disp_serv.area_id )" + BLOCK)
TIME_LOAD = ("select time_id,area_id,staff_id,wdate,timemasklo,timemaskhi from disp_time where time_id IS NOT "
             "NULL and area_id IS NOT NULL and staff_id IS NOT NULL and time_id<>'0' and area_id<>'0' and "
             "staff_id<>'0' AND EXISTS (select staff_id,area_id from disp_serv where  disp_serv.staff_id="
             "disp_time.staff_id AND disp_serv.area_id=disp_time.area_id ) " + BLOCK)
ORDERS_BASE = ("select * from disp_order where order_id is not null and order_id<>'0' and (status='Ordered' or "
               "status='Hold' or status='Scheduled' or status='Completed' or status='Deleted')")
ALL_ACTIVE = ORDERS_BASE + BLOCK + " and status<>'Deleted'"


def save_packet(table, entries):
    return jubset.header(table) + b"".join(jubset.entry(*e) for e in entries)


class ServerCase(unittest.TestCase):
    fault_options = ()
    orders = 120

    def setUp(self):
        self.srv = P.ServerThread(orders=self.orders, fault_options=self.fault_options)
        self.clients = []

    def tearDown(self):
        for c in self.clients:
            c.close()
        self.srv.stop()

    def client(self, user="dispatcher"):
        c = P.Client(self.srv.port)
        self.clients.append(c)
        if user:
            _req, reply = c.login(user)
            self.assertEqual(reply.code, F.LOGIN_REPLY)
        return c


class LoginAndLoadingTest(ServerCase):
    orders = 900  # more active orders than one record-set block holds
    def test_loading_chain_is_answered_in_order(self):
        c = P.Client(self.srv.port)
        self.clients.append(c)
        req, reply = c.login("dispatcher")
        self.assertEqual((reply.code, reply.request, len(reply.blocks)), (F.LOGIN_REPLY, req, 1))
        self.assertGreater(reply.client, 0)
        _head, root, sections = rights.parse_blob(reply.blocks[0])
        self.assertIn(("USER_MAIN_ACCESS", 15), [(s[0], s[2]) for s in sections])
        for text, table, key_count in ((STAFF_LOAD, "disp_staff", "staff_id"),
                                       (AREAS_LOAD, "disp_area", "area_id"),
                                       (SERVICE_LOAD, "disp_serv", "serv_id"),
                                       (TIME_LOAD, "disp_time", "time_id")):
            with self.subTest(table=table):
                n = c.query(text, 2)
                got = c.answer(n)
                self.assertEqual([m.code for m in got][-1], F.REQUEST_DONE)
                self.assertTrue(all(m.code == F.RECORDSET and m.param == 2 for m in got[:-1]))
                self.assertEqual(got[-1].param, 2)
                recs = {}
                for m in got[:-1]:
                    recs.update(P.records(m))
                expected = self.srv.sql('select count(*) from "%s"' % table)[0][0]
                self.assertEqual(len(recs), expected)
                # Field indexes follow the table's own column order, the key first.
                rid, fields = next(iter(recs.items()))
                self.assertEqual(min(fields), 0)
                self.assertEqual(fields[0], str(rid[1]).encode() + b"\0")
        n = c.query(AREAS_LOAD, 2)
        area = P.records(c.answer(n)[0])[("disp_area", 1)]
        name = self.srv.sql("select name, frlon from disp_area where area_id=1")[0]
        self.assertEqual(area[3], name[0].encode() + b"\0")       # name is field 3
        self.assertEqual(float(area[4][:-1]), name[1])             # frlon is field 4
        self.assertNotIn(8, area)                                  # areacells not asked for

    def test_orders_arrive_in_several_blocks(self):
        c = self.client()
        got = c.answer(c.query(ALL_ACTIVE, 7))
        ids = set()
        for m in got[:-1]:
            ids |= {rid for (_t, rid) in P.records(m)}
        expected = {r[0] for r in self.srv.sql(
            "select JUBNETRECORDID from disp_order where status<>'Deleted'")}
        self.assertEqual(ids, expected)
        self.assertGreater(len(got), 2)
        self.assertEqual(got[-1].code, F.REQUEST_DONE)

    def test_refused_logins(self):
        cases = [("dispatcher", "wrong", ()), ("nobody", "x", ()), ("dispatcher", None, ("refuse_logins",))]
        for name, password, switches in cases:
            with self.subTest(name=name, password=password):
                for s in switches:
                    self.srv.command("set %s on" % s)
                c = P.Client(self.srv.port)
                self.clients.append(c)
                req, reply = c.login(name, password)
                self.assertEqual((reply.code, reply.request), (F.NOTIFY, req))
                self.assertEqual(P.notice(reply)[1], 2)
                with self.assertRaises(EOFError):
                    c.recv(5)
                self.srv.command("clear all")

    def test_requests_before_log_in_are_refused(self):
        c = self.client(None)
        c.recv()  # hello
        n = c.query("select * from disp_order", 7)
        m = c.recv()
        self.assertEqual((m.code, m.request, P.notice(m)[1]), (F.NOTIFY, n, 2))

    def test_keepalive_is_ignored_and_code_18_is_done(self):
        c = self.client()
        c.send(F.KEEPALIVE, 100)
        n = c.send(F.TRIPS_FLUSH, 100)
        m = c.recv()
        self.assertEqual((m.code, m.param, m.request, m.client), (F.REQUEST_DONE, 100, n, c.id))


class QueryTest(ServerCase):
    def fails(self, c, text, kind=10):
        n = c.query(text, kind)
        got = c.answer(n)
        self.assertEqual(len(got), 1, got)
        self.assertEqual((got[0].code, P.notice(got[0])[1], got[0].param), (F.NOTIFY, 2, kind))
        return P.notice(got[0])[2]

    def test_only_reading_the_nine_tables_is_allowed(self):
        c = self.client()
        for text in ("select * from sqlite_master",
                     "select * from disp_order; delete from disp_order",
                     "insert into disp_order (order_id) values (1)",
                     "update disp_order set status='Hold'",
                     "select * from disp_order where order_id in (select name from sqlite_master)",
                     "select * from nosuch",
                     "select load_extension('x') from disp_order",
                     "pragma table_info(disp_order)",
                     "drop table disp_order"):
            with self.subTest(text=text):
                self.fails(c, text)
        self.assertEqual(self.srv.sql("select count(*) from disp_order")[0][0], self.orders)

    def test_like_is_case_sensitive(self):
        c = self.client()
        got = c.answer(c.query("select area_id,name from disp_area where name like 'hou%'", 10))
        self.assertEqual(len(got), 1)
        got = c.answer(c.query("select area_id,name from disp_area where name like 'Hou%'", 10))
        self.assertEqual(len(P.records(got[0])), 1)

    def test_search_gets_record_ids(self):
        c = self.client()
        text = ("select company,name from disp_cust where ( company like '%Acme%' or name like '%Smith%' )"
                + BLOCK)
        got = c.answer(c.query(text, 15))
        ids = {rid for m in got[:-1] for (_t, rid) in P.records(m)}
        expected = {r[0] for r in self.srv.sql(
            "select cust_id from disp_cust where company like '%Acme%' or name like '%Smith%'")}
        self.assertTrue(expected)
        self.assertEqual(ids, expected)
        self.assertTrue(all(m.param == 15 for m in got))
        got = c.answer(c.query("select count(*) from disp_cust", 10))
        self.assertEqual(got[-1].code, F.REQUEST_DONE)

    def test_read_right_is_needed(self):
        self.srv.run(lambda: self.srv.server.users["planner"].sections.update(
            {"disp_item": (0, {}), "disp_staff": (1, {"phone1": 0})}))
        c = self.client("planner")
        self.fails(c, "select * from disp_item")
        self.fails(c, "select staff_id, phone1 from disp_staff")
        got = c.answer(c.query("select staff_id, name from disp_staff", 6))
        self.assertEqual(got[-1].code, F.REQUEST_DONE)


class SaveTest(ServerCase):
    def test_save_is_applied_and_other_clients_told(self):
        a, b, viewer = self.client(), self.client(), self.client("viewer")
        # field 8 is status, 32 appointment, 34 ord_notes (a blob)
        n = a.send(F.RECORDSET, 101, [save_packet("disp_order", [
            (5, 8, b"Hold\0"), (7, 32, b"2030-01-02 10:15\0"), (5, 34, b"note\0\1"), (0, 8, b"x\0")])])
        done = a.recv()
        self.assertEqual((done.code, done.request, done.param, done.client), (F.REQUEST_DONE, n, 101, a.id))
        for other in (b, viewer):
            m = other.recv()
            sender, kind, params = P.notice(m)
            self.assertEqual((m.code, sender, kind), (F.NOTIFY, a.id, 3))
            self.assertEqual(params[1:3], ["disp_order", "JUBSET"])
            self.assertEqual(params[4:], ["5", "7"])
        with self.assertRaises(socket.timeout):
            a.recv(0.3)  # the saver is not told about its own change
        rows = self.srv.sql("select status, appointment, ord_notes from disp_order "
                            "where JUBNETRECORDID in (5, 7) order by 1")
        self.assertEqual(rows[0][0], "Hold")
        self.assertEqual(rows[0][2], b"note\0\1")
        self.assertEqual(rows[1][1], "2030-01-02 10:15")
        # The other client's re-query sees the change.
        got = b.answer(b.query(ORDERS_BASE + " and ( JUBNETRECORDID='5' or JUBNETRECORDID='0' )", 18))
        self.assertEqual(P.records(got[0])[("disp_order", 5)][8], b"Hold\0")

    def test_refused_saves_change_nothing(self):
        before = self.srv.sql("select * from disp_order order by 1")
        planner, viewer, dispatcher = self.client("planner"), self.client("viewer"), self.client()
        cases = [
            (viewer, [(5, 32, b"2030-01-02 10:15\0")], "Access denied"),
            (planner, [(5, 32, b"2030-01-02 10:15\0"), (5, 8, b"Hold\0")], "Access denied"),
            (dispatcher, [(5, 8, b"Hold\0"), (999999, 8, b"Hold\0")], "does not exist"),
            (dispatcher, [(5, 8, b"Hold\0"), (6, 35, b"twelve\0")], "not a number"),
            (dispatcher, [(5, 8, b"Hold\0"), (6, 77, b"x\0")], "not a field"),
            (dispatcher, [(5, 0, b"6\0")], "cannot be changed"),
        ]
        for c, entries, text in cases:
            with self.subTest(text=text, entries=entries):
                n = c.send(F.RECORDSET, 101, [save_packet("disp_order", entries)])
                m = c.recv()
                self.assertEqual((m.code, m.request, m.param), (F.NOTIFY, n, 101))
                self.assertEqual(P.notice(m)[1], 2)
                self.assertIn(text, "\n".join(P.notice(m)[2]))
        n = dispatcher.send(F.RECORDSET, 101, [b"\1\0\0\0"])
        self.assertIn("Malformed", "".join(P.notice(dispatcher.recv())[2]))
        self.assertEqual(self.srv.sql("select * from disp_order order by 1"), before)
        # A field the planner may change goes through.
        n = planner.send(F.RECORDSET, 101, [save_packet("disp_order", [(5, 32, b"2030-01-02 10:15\0")])])
        self.assertEqual(planner.recv().code, F.REQUEST_DONE)

    def test_decimal_comma_is_accepted(self):
        c = self.client()
        c.send(F.RECORDSET, 101, [save_packet("disp_item", [(2, 7, b"12,5\0")])])
        self.assertEqual(c.recv().code, F.REQUEST_DONE)
        self.assertEqual(self.srv.sql("select item_price from disp_item where item_id=2")[0][0], 12.5)


class CommandTest(ServerCase):
    def test_insertnext_allocates_the_key(self):
        c = self.client()
        top = self.srv.sql("select max(order_id) from disp_order")[0][0]
        text = ("INSERTNEXT order_id INTO disp_order SET ( str_id='T-1-0',status='Ordered', country='USA',"
                "block_user='%d', xtype='Sales', add_date='2030-01-01') RETURN (order_id,str_id,status,xtype,"
                "country,add_date,block_user )" % c.id)
        n = c.query(text, 10)
        got = c.answer(n)
        self.assertEqual([m.code for m in got], [F.RECORDSET, F.REQUEST_DONE])
        self.assertEqual(got[0].param, 10)
        recs = P.records(got[0])
        self.assertEqual(list(recs), [("disp_order", top + 1)])
        fields = recs[("disp_order", top + 1)]
        self.assertEqual(sorted(fields), [0, 1, 8, 9, 25, 30, 40])
        self.assertEqual(fields[0], b"%d\0" % (top + 1))
        self.assertEqual(fields[40], b"%d\0" % c.id)
        row = self.srv.sql("select JUBNETRECORDID, order_id, status from disp_order where order_id=?",
                           (top + 1,))
        self.assertEqual(row, [(top + 1, top + 1, "Ordered")])
        n = c.query(text.replace("T-1-0", "T-1-1"), 10)
        self.assertEqual(list(P.records(c.answer(n)[0])), [("disp_order", top + 2)])
        for other_table in ("INSERTNEXT own_id INTO disp_owner SET ( str_id='s', name='New Vendor', "
                            "country='USA',block_user='1')  RETURN (own_id,str_id,name,country,block_user )",):
            got = c.answer(c.query(other_table, 10))
            self.assertEqual(got[-1].code, F.REQUEST_DONE)

    def test_insertnext_refusals(self):
        viewer = self.client("viewer")
        c = self.client()
        good = ("INSERTNEXT item_id INTO disp_item SET ( str_id='s', item_name='New Item', block_user='1')"
                "  RETURN (item_id,str_id,item_name,block_user )")
        for who, text in ((viewer, good), (c, good.replace("item_name=", "nosuch=")),
                          (c, good.replace("INTO disp_item", "INTO disp_user")),
                          (c, good.replace("'New Item'", "New Item"))):
            with self.subTest(text=text):
                got = who.answer(who.query(text, 10))
                self.assertEqual((len(got), P.notice(got[0])[1]), (1, 2))
        self.assertEqual(self.srv.sql("select count(*) from disp_item")[0][0], 12)

    def test_delete_command(self):
        a, b, viewer = self.client(), self.client(), self.client("viewer")
        text = "delete from disp_order where JUBNETRECORDID='11' or JUBNETRECORDID='12'"
        got = viewer.answer(viewer.query(text, 101))
        self.assertEqual(P.notice(got[0])[1], 2)
        for bad in ("delete from disp_order where status='Hold'",
                    "delete from disp_order where JUBNETRECORDID='11' or 1=1",
                    "delete from disp_order"):
            with self.subTest(bad=bad):
                got = a.answer(a.query(bad, 101))
                self.assertEqual(P.notice(got[0])[1], 2)
        got = a.answer(a.query(text, 101))
        self.assertEqual((got[0].code, got[0].param), (F.REQUEST_DONE, 101))
        self.assertEqual(self.srv.sql("select count(*) from disp_order where order_id in (11, 12)")[0][0], 0)
        self.assertEqual(self.srv.sql("select count(*) from disp_order")[0][0], self.orders - 2)
        for other in (b, viewer):
            sender, kind, params = P.notice(other.recv())
            self.assertEqual((sender, kind, params[1:4]), (a.id, 3, ["disp_order", "DELETE", text]))


if __name__ == "__main__":
    unittest.main()
