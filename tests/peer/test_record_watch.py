"""The control command that shows one stored record, and the notification
watcher run as a program."""

import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import framing as F  # noqa: E402
import peerclient as P  # noqa: E402
import schema  # noqa: E402
from test_session import ServerCase, save_packet  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def record(srv, table, rid):
    reply = srv.command("record %s %d" % (table, rid))
    assert reply.startswith("OK "), reply
    return json.loads(reply[3:])


class RecordCommandTest(ServerCase):
    orders = 20

    def test_a_record_is_one_json_line_of_its_fields_in_order(self):
        reply = self.srv.command("record disp_order 3")
        self.assertTrue(reply.startswith("OK {"), reply)
        self.assertNotIn("\n", reply)
        row = json.loads(reply[3:])
        self.assertEqual(list(row), ["JUBNETRECORDID"] + schema.columns("disp_order"))
        stored = self.srv.sql("SELECT order_id, status, appointment FROM disp_order "
                              "WHERE JUBNETRECORDID=3")[0]
        self.assertEqual((row["JUBNETRECORDID"], row["order_id"], row["status"], row["appointment"]),
                         (3,) + tuple(stored))

    def test_values_of_every_kind(self):
        self.srv.sql("UPDATE disp_order SET ord_notes=?, contactname=?, phone2=NULL, longitude=? "
                     "WHERE JUBNETRECORDID=4", (b"line 1\r\nline 2\0", "Zoë \"Z\"\nO'Neil", -97.25))
        row = record(self.srv, "DISP_ORDER", 4)
        self.assertEqual(row["ord_notes"], {"hex": b"line 1\r\nline 2\0".hex()})
        self.assertEqual(row["contactname"], "Zoë \"Z\"\nO'Neil")
        self.assertIsNone(row["phone2"])
        self.assertEqual(row["longitude"], -97.25)
        self.assertIsInstance(row["order_id"], int)

    def test_a_save_shows_in_the_record(self):
        c = self.client()
        c.send(F.RECORDSET, 101, [save_packet("disp_order", [(5, 8, b"Hold\0")])])
        self.assertEqual(c.recv().code, F.REQUEST_DONE)
        self.assertEqual(record(self.srv, "disp_order", 5)["status"], "Hold")

    def test_bad_requests_are_errors(self):
        self.srv.sql("UPDATE disp_order SET longitude=? WHERE JUBNETRECORDID=6", (float("nan"),))
        for line in ("record", "record disp_order", "record disp_order 3 4", "record disp_zz 3",
                     "record disp_order x", "record disp_order 99999", "record sqlite_master 1",
                     'record "disp_order; drop table disp_order" 1'):
            with self.subTest(line=line):
                self.assertTrue(self.srv.command(line).startswith("ERR"), line)
        self.assertEqual(self.srv.sql("SELECT count(*) FROM disp_order")[0][0], 20)


class WatchTest(ServerCase):
    orders = 20

    def watcher(self, *args):
        proc = subprocess.Popen([sys.executable, os.path.join(HERE, "peerclient.py"), "--watch"] +
                                [str(a) for a in args],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(self.stop, proc)
        return proc

    def stop(self, proc):
        if proc.poll() is None:
            proc.kill()
        proc.wait(10)
        proc.stdout.close()
        proc.stderr.close()

    def test_prints_each_notification_as_it_comes(self):
        proc = self.watcher(self.srv.port, "viewer", "viewonly")
        first = proc.stdout.readline().split()
        self.assertEqual(first[0], "CLIENT")
        watcher_id = int(first[1])

        editor = self.client()
        editor.send(F.RECORDSET, 101, [save_packet("disp_order", [(3, 8, b"Hold\0"), (7, 8, b"Hold\0")])])
        self.assertEqual(editor.recv().code, F.REQUEST_DONE)
        change = json.loads(proc.stdout.readline())
        self.assertEqual(change, {"sender": editor.id, "kind": 3, "request": 0, "param": 0,
                                  "params": ["0", "disp_order", "JUBSET", "0", "3", "7"]})

        self.assertEqual(self.srv.command('notify %d 7 ["a b", "Zoë"]' % watcher_id), "OK")
        self.assertEqual(json.loads(proc.stdout.readline())["params"], ["a b", "Zoë"])
        self.assertEqual(self.srv.command("jubset all disp_staff 4"), "OK")
        line = proc.stdout.readline()
        self.assertIn("JUBSET", line)
        self.assertEqual(json.loads(line)["sender"], 0)
        self.assertIsNone(proc.poll())

    def test_ends_when_the_server_closes_the_connection(self):
        proc = self.watcher(self.srv.port, "dispatcher", "dispatch")
        self.assertTrue(proc.stdout.readline().startswith("CLIENT "))

        async def drop():
            for c in list(self.srv.server.clients.values()):
                await self.srv.server.close(c)
        self.srv.call(drop())
        self.assertEqual(proc.wait(10), 0)
        self.assertEqual(proc.stdout.read(), "")

    def test_refused_log_in_and_bad_arguments_fail(self):
        proc = self.watcher(self.srv.port, "dispatcher", "not-the-pw-1729")
        self.assertEqual(proc.wait(10), 1)
        self.assertEqual(proc.stdout.read(), "")
        err = proc.stderr.read()
        self.assertIn("Log-in refused", err)
        self.assertNotIn("not-the-pw-1729", err)
        for args in ((0, "dispatcher", "dispatch"), ("x", "dispatcher", "dispatch"),
                     (self.srv.port, "dispatcher")):
            with self.subTest(args=args):
                proc = self.watcher(*args)
                self.assertNotEqual(proc.wait(10), 0)
                self.assertEqual(proc.stdout.read(), "")


if __name__ == "__main__":
    unittest.main()
