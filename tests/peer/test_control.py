"""Fault switches, control commands and injections, and the server run as a
program: its first output line, the control socket, the log and --db."""

import json
import os
import socket
import sqlite3
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import faults  # noqa: E402
import framing as F  # noqa: E402
import gif  # noqa: E402
import jubset  # noqa: E402
import peerclient as P  # noqa: E402
import rights  # noqa: E402
from test_session import ALL_ACTIVE, AREAS_LOAD, ServerCase, save_packet  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def raw_until_closed(sock, timeout=5):
    sock.settimeout(timeout)
    data = b""
    while True:
        chunk = sock.recv(65536)
        if not chunk:
            return data
        data += chunk


class FaultTest(ServerCase):
    def test_split_and_joined_writes_keep_the_stream(self):
        # A budget ends the split inside the area record set.
        for switch in ("split 3:1024", "join on"):
            with self.subTest(switch=switch):
                self.srv.command("set " + switch)
                c = self.client()
                got = c.answer(c.query(AREAS_LOAD, 2))
                self.assertEqual(len(P.records(got[0])), 10)
                self.assertEqual(got[-1].code, F.REQUEST_DONE)
                self.srv.command("clear all")

    def test_split_writes_arrive_in_pieces(self):
        self.srv.command("set split 16")
        sock = socket.create_connection(("127.0.0.1", self.srv.port))
        self.addCleanup(sock.close)
        sock.settimeout(5)
        sock.sendall(F.pack_message(F.LOGIN, 1, [F.text_block("dispatcher"), F.text_block("dispatch"),
                                                 F.text_block("")], 1, 0))
        reads = 0
        reader = F.FrameReader()
        got = []
        while len(got) < 2:  # the hello and the log-in reply, about 140 bytes
            chunk = sock.recv(65536)
            self.assertTrue(chunk)
            reads += 1
            got += reader.feed(chunk)
        self.assertEqual([m.code for m in got], [F.HELLO, F.LOGIN_REPLY])
        self.assertGreater(reads, 2)

    def test_split_budget_splits_only_the_first_bytes(self):
        self.srv.command("set split 1:64")
        self.assertEqual(json.loads(self.srv.command("faults")[3:])["split_budget"], 64)
        sock = socket.create_connection(("127.0.0.1", self.srv.port))
        self.addCleanup(sock.close)
        sock.settimeout(5)
        sock.sendall(F.pack_message(F.LOGIN, 1, [F.text_block("dispatcher"), F.text_block("dispatch"),
                                                 F.text_block("")], 1, 0))
        reader = F.FrameReader()
        got, sizes = [], []
        while len(got) < 2:  # the hello and the log-in reply, about 140 bytes
            chunk = sock.recv(65536)
            self.assertTrue(chunk)
            sizes.append(len(chunk))
            got += reader.feed(chunk)
        self.assertEqual([m.code for m in got], [F.HELLO, F.LOGIN_REPLY])
        total = sum(sizes)
        self.assertGreater(total, 100)
        # The first 64 bytes come one at a time, the rest of the reply at once.
        self.assertGreater(len(sizes), 16)
        self.assertGreaterEqual(sizes[-1], total - 64)
        self.srv.command("clear split")
        self.assertEqual(json.loads(self.srv.command("faults")[3:])["split_budget"], 0)

    def test_close_after_bytes(self):
        self.srv.command("set close_after 40")
        sock = socket.create_connection(("127.0.0.1", self.srv.port))
        sock.settimeout(5)
        hello = sock.recv(32)
        sock.sendall(F.pack_message(F.LOGIN, 1, [F.text_block("dispatcher"), F.text_block("dispatch"),
                                                 F.text_block("")], 1, 0))
        rest = raw_until_closed(sock)
        sock.close()
        self.assertEqual(len(hello) + len(rest), 40)
        self.assertEqual(F.unpack_header(hello + rest)["code"], F.HELLO)

    def test_no_hello(self):
        self.srv.command("set no_hello")
        c = P.Client(self.srv.port)
        self.clients.append(c)
        with self.assertRaises(socket.timeout):
            c.recv(0.4)

    def test_withheld_and_failed_requests(self):
        self.srv.command("set withhold 2")
        self.srv.command("set fail 7 Database is busy")
        c = self.client()
        n = c.query(AREAS_LOAD, 2)
        self.assertEqual(c.recv().code, F.RECORDSET)
        with self.assertRaises(socket.timeout):
            c.recv(0.4)
        n = c.query(ALL_ACTIVE, 7)
        m = c.recv()
        self.assertEqual((m.code, m.request, m.param, m.client), (F.NOTIFY, n, 7, c.id))
        self.assertEqual(P.notice(m), (0, 2, ["Database is busy"]))
        n = c.query(AREAS_LOAD, 4)
        self.assertEqual(c.answer(n)[-1].code, F.REQUEST_DONE)

    def test_done_sends_a_request_done_of_any_kind_and_number(self):
        c = self.client()
        self.assertEqual(self.srv.command("done %d 15 4242" % c.id), "OK")
        m = c.recv()
        self.assertEqual((m.code, m.param, m.request, m.client), (F.REQUEST_DONE, 15, 4242, c.id))
        self.assertTrue(self.srv.command("done 99 15 1").startswith("ERR"))

    def test_stop_ends_outstanding_work(self):
        self.srv.command("set delay_ms 300")
        c = self.client()
        c.query(AREAS_LOAD, 2)
        c.query(AREAS_LOAD, 2)
        c.send(F.STOP, 100)
        with self.assertRaises(socket.timeout):
            c.recv(0.8)
        self.srv.command("clear delay_ms")
        n = c.send(F.TRIPS_FLUSH, 100)
        self.assertEqual(c.recv().request, n)

    def test_malformed_login_reply(self):
        self.srv.command("set malformed_login access_negative")
        c = P.Client(self.srv.port)
        self.clients.append(c)
        _req, reply = c.login()
        self.assertEqual(reply.code, F.LOGIN_REPLY)
        with self.assertRaises(ValueError):
            rights.parse_blob(reply.blocks[0])

    def test_malformed_packets(self):
        c = self.client()
        for kind in faults.MALFORMED:
            with self.subTest(kind=kind):
                data = faults.malformed(kind, c.id)
                self.assertGreaterEqual(len(data), 20)
        checks = {
            "negative_body": lambda d: F.unpack_header(d)["body_length"] < 0,
            "block_overrun": lambda d: P.i32(d, 32) > len(d) - 36,
            "recordset_24": lambda d: len(d) == 32 + 4 + 4 + 11 + 24,
            "timetable_size": lambda d: P.i32(d, 36) < P.i32(d, 32),
            "map_short": lambda d: P.i32(d, 32) == 30,
        }
        for kind, check in checks.items():
            with self.subTest(kind=kind):
                self.assertEqual(self.srv.command("malformed %d %s" % (c.id, kind)), "OK")
                c.sock.settimeout(5)
                data = b""
                expected = len(faults.malformed(kind, c.id))
                while len(data) < expected:
                    data += c.sock.recv(expected - len(data))
                self.assertTrue(check(data), data)
        for kind in ("negative_value", "descriptor_overrun", "recordset_short"):
            body = faults.malformed(kind, 1)[32:]
            with self.assertRaises(jubset.JubSetError):
                jubset.decode(F.split_blocks(body, 1)[0])


class InjectionTest(ServerCase):
    def test_injections(self):
        a, b = self.client(), self.client()
        self.assertEqual(self.srv.command('notify %d 7 ["a", "b c"]' % a.id), "OK")
        self.assertEqual(P.notice(a.recv()), (0, 7, ["a", "b c"]))
        self.assertEqual(self.srv.command("jubset all disp_order 5 6"), "OK")
        for c in (a, b):
            self.assertEqual(P.notice(c.recv())[2][1:], ["disp_order", "JUBSET", "0", "5", "6"])
        self.assertEqual(self.srv.command("recordset %d disp_staff 18 3" % b.id), "OK")
        m = b.recv()
        self.assertEqual((m.code, m.param), (F.RECORDSET, 18))
        self.assertIn(("disp_staff", 3), P.records(m))
        self.assertEqual(self.srv.command("delete disp_order 5 6"), "OK")
        for c in (a, b):
            self.assertEqual(P.notice(c.recv())[2][1:],
                             ["disp_order", "DELETE", "delete from disp_order where "
                              "JUBNETRECORDID='5' or JUBNETRECORDID='6'", "5", "6"])
        self.assertTrue(self.srv.command("record disp_order 5").startswith("ERR"))
        self.assertEqual(self.srv.command("timetable %d 1 2030-01-01 2 4" % a.id), "OK")
        m = a.recv()
        self.assertEqual(m.code, F.FREE_TIME_REPLY)
        self.assertEqual(struct.unpack_from("<2i", m.blocks[0], 4), (2, 60))
        self.assertEqual(P.i32(m.blocks[0], 32 + 4 * 119), 4)
        self.assertEqual(self.srv.command("map %d -97.3 32.0 7000 64 48" % a.id), "OK")
        m = a.recv()
        self.assertEqual(gif.decode(m.blocks[0][30:])[:2], (64, 48))
        for bad in ("nosuch", "set nosuch 1", "set split -1", "set split 1:-5",
                    "set split 1:x", "notify 99 7 a", "recordset all disp_zz 2 1",
                    "delete disp_order 5", "delete disp_zz 1", "delete disp_order",
                    "malformed all nosuch", "timetable all 1 2030-13-01 2 4", "map all 0 0 0 10 10"):
            with self.subTest(bad=bad):
                self.assertTrue(self.srv.command(bad).startswith("ERR"), bad)


class TagTest(ServerCase):
    orders = 1000

    def test_tag_spreads_a_text_that_a_search_then_finds(self):
        self.assertEqual(self.srv.command("tag disp_order contactname Zqx-tag 450"), "OK 450")
        c = self.client()
        got = c.answer(c.query("select contactname from disp_order where ( contactname like "
                               "'%Zqx-tag%' ) and ( block_user='0' or block_user is null )", 15))
        sets = [m for m in got if m.code == F.RECORDSET]
        self.assertEqual([m.param for m in sets], [15, 15])  # 400 rows a set
        ids = [rid for m in sets for _table, rid in P.records(m)]
        self.assertEqual(len(set(ids)), 450)
        # Spread evenly: the first record and then every 1000/450th.
        self.assertEqual(min(ids), 1)
        self.assertGreater(max(ids), 990)
        for bad in ("tag disp_order nosuch x 1", "tag disp_zz name x 1",
                    "tag disp_order contactname x 1001", "tag disp_order order_id 1 1",
                    "tag disp_order contactname x"):
            with self.subTest(bad=bad):
                self.assertTrue(self.srv.command(bad).startswith("ERR"), bad)
        self.assertEqual(self.srv.command("tag disp_order contactname x 0"), "OK 0")


class ProgramTest(unittest.TestCase):
    def start(self, *args):
        proc = subprocess.Popen([sys.executable, os.path.join(HERE, "peer.py"), "--port", "0",
                                 "--control-port", "0", "--no-stdin"] + list(args),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(self.stop, proc)
        port_line = proc.stdout.readline().split()
        control_line = proc.stdout.readline().split()
        self.assertEqual(port_line[0], "PORT")
        self.assertEqual(control_line[0], "CONTROL")
        return proc, int(port_line[1]), int(control_line[1])

    def stop(self, proc):
        if proc.poll() is None:
            proc.kill()
        proc.wait(10)
        proc.stdout.close()
        proc.stderr.close()

    def control(self, port, line):
        with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
            s.sendall(line.encode() + b"\n")
            return s.makefile().readline().strip()

    def test_program_serves_logs_and_keeps_its_store(self):
        with tempfile.TemporaryDirectory() as tmp:
            db, log = os.path.join(tmp, "store.db"), os.path.join(tmp, "log.jsonl")
            proc, port, cport = self.start("--seed", "1", "--orders", "50", "--db", db, "--log", log)
            self.assertTrue(self.control(cport, "faults").startswith("OK "))
            c, other = P.Client(port), P.Client(port)
            c.login("dispatcher")
            other.login("viewer")
            n = c.send(F.RECORDSET, 101, [save_packet("disp_order", [(3, 8, b"Hold\0")])])
            self.assertEqual(c.recv().code, F.REQUEST_DONE)
            self.assertEqual(P.notice(other.recv())[1:], (3, ["0", "disp_order", "JUBSET", "0", "3"]))
            c.close()
            other.close()
            self.assertEqual(self.control(cport, "quit"), "OK bye")
            self.assertEqual(proc.wait(10), 0)
            with open(log, encoding="utf-8") as f:
                lines = [json.loads(line) for line in f]
            login = [r for r in lines if r.get("code") == F.LOGIN][0]
            self.assertEqual(login["blocks"], ["dispatcher", "<password withheld>", ""])
            with open(log, encoding="utf-8") as f:
                self.assertNotIn("dispatch", f.read().replace("dispatcher", ""))
            save = [r for r in lines if r.get("code") == F.RECORDSET and r["dir"] == "in"][0]
            self.assertEqual((save["request"], save["blocks"][0]["ids"]), (n, [3]))

            proc, port, cport = self.start("--seed", "2", "--db", db)
            c = P.Client(port)
            c.login("dispatcher")
            got = c.answer(c.query("select order_id, status from disp_order where order_id=3", 10))
            self.assertEqual(P.records(got[0])[("disp_order", 3)][8], b"Hold\0")
            c.close()
            self.control(cport, "quit")
            self.assertEqual(proc.wait(10), 0)
            self.assertIn("not seeded", proc.stderr.read())
            con = sqlite3.connect(db)
            self.assertEqual(con.execute("select count(*) from disp_order").fetchone()[0], 50)
            con.close()

if __name__ == "__main__":
    unittest.main()
