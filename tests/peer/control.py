"""Control commands of the test server, one per line, from standard input or
a loopback control socket. Each answers one line: "OK ..." or "ERR ..."."""

import asyncio
import datetime
import json
import shlex
import sys
import threading

import faults as faults_mod
import framing as F
import freetime
import jubset
import mapdraw
import schema
from store import StoreError

HELP = """commands:
  clients                                  list connections
  faults                                   show the fault switches
  set <switch> [value]                     refuse_logins, no_hello, join [on|off];
                                           close_after <bytes>, split <bytes>, delay_ms <ms>;
                                           withhold <kind>; fail <kind> <text>;
                                           malformed_login <malformation>
  clear <switch>|all
  notify <client|all> <kind> [param ...]   params as words or one JSON array
  jubset <client|all> <table> <id> ...     a change notification from sender 0
  recordset <client|all> <table> <kind> <id> ...   the store's records as a record set
  record <table> <id>                      the stored record as one JSON object
  tag <table> <field> <text> <count>       the text into that field of count records
                                           spread evenly over the table
  blob <table> <id> <field> <hex>          raw bytes into a blob field, a change
                                           notification to every client
  delete <table> <id> ...                  deletes the records as another client
                                           would: a DELETE notification to every client
  timetable <client|all> <area> <yyyy-mm-dd> <days> <staff id|compute>
  map <client|all> <lon> <lat> <scale> <width> <height>
  done <client|all> <kind> <request>       a request-done of that kind and number
  malformed <client|all> <malformation>    one of: %s
  quit""" % ", ".join(faults_mod.MALFORMED)


class CommandError(Exception):
    pass


def record_json(store, table, rid):
    """One stored record as a JSON object on one line: JUBNETRECORDID, then
    the columns in field order; NULL as null, a blob as {"hex": "..."}."""
    if table not in schema.TABLES:
        raise CommandError("unknown table")
    names = schema.columns(table)
    values = store.record(table, rid, names)
    if values is None:
        raise CommandError("no record %d in %s" % (rid, table))
    row = {"JUBNETRECORDID": rid}
    for index, name in enumerate(names):
        value = values[index]
        if isinstance(value, (bytes, bytearray, memoryview)):
            value = {"hex": bytes(value).hex()}
        row[name] = value
    # A value that is not a finite number has no JSON form: an error, not a
    # line another parser chokes on.
    return json.dumps(row, ensure_ascii=False, allow_nan=False)


class Control:
    def __init__(self, server):
        self.server = server
        self.stopped = asyncio.Event()

    async def listen(self, host, port):
        srv = await asyncio.start_server(self.session, host, port)
        self.tcp = srv
        return srv.sockets[0].getsockname()[1]

    async def session(self, reader, writer):
        try:
            while True:
                line = await reader.readline()
                if not line:
                    break
                reply = await self.execute(line.decode("utf-8", "replace"))
                writer.write((reply + "\n").encode())
                await writer.drain()
        except ConnectionError:
            pass
        finally:
            writer.close()

    def read_stdin(self):
        loop = asyncio.get_running_loop()

        def reader():
            for line in sys.stdin:
                fut = asyncio.run_coroutine_threadsafe(self.execute(line), loop)
                try:
                    print(fut.result(), flush=True)
                except Exception as e:  # the loop is gone
                    print("ERR %s" % e, flush=True)
                    return
        try:
            if sys.stdin is None or sys.stdin.closed:
                return
        except ValueError:
            return
        # A daemon thread, so that a blocked read never holds up the exit.
        threading.Thread(target=reader, name="stdin-control", daemon=True).start()

    def targets(self, who):
        clients = [c for c in self.server.clients.values() if c.user is not None and not c.closed]
        if who == "all":
            return clients
        try:
            cid = int(who)
        except ValueError:
            raise CommandError("client must be an id or 'all'")
        found = [c for c in clients if c.id == cid]
        if not found:
            raise CommandError("no logged-in client %d" % cid)
        return found

    async def execute(self, line):
        line = line.strip()
        if not line or line.startswith("#"):
            return "OK"
        try:
            return await self.run(line)
        except (CommandError, ValueError, KeyError, IndexError, mapdraw.MapError) as e:
            return "ERR %s" % e
        except Exception as e:  # a command must never stop the server
            return "ERR %r" % e

    async def run(self, line):
        cmd, _, rest = line.partition(" ")
        cmd = cmd.lower()
        s = self.server
        if cmd == "help":
            return "OK " + HELP.replace("\n", "\n   ")
        if cmd == "quit":
            self.stopped.set()
            return "OK bye"
        if cmd == "clients":
            return "OK " + json.dumps([{"id": c.id, "user": c.user.name if c.user else None,
                                        "queued": c.queue.qsize()}
                                       for c in s.clients.values()])
        if cmd == "faults":
            return "OK " + json.dumps(s.faults.describe())
        if cmd == "set":
            name, _, value = rest.strip().partition(" ")
            s.faults.set(name, value)
            return "OK " + json.dumps(s.faults.describe())
        if cmd == "clear":
            s.faults.clear(rest.strip() or "all")
            return "OK " + json.dumps(s.faults.describe())
        if cmd == "notify":
            who, _, rest2 = rest.strip().partition(" ")
            kind_text, _, ptext = rest2.strip().partition(" ")
            kind = int(kind_text)
            ptext = ptext.strip()
            params = json.loads(ptext) if ptext.startswith("[") else shlex.split(ptext)
            for c in self.targets(who):
                await s.send(c, [s.notification(c, 0, kind, params)])
            return "OK"
        args = shlex.split(rest)
        if cmd == "jubset":
            table = args[1].lower()
            ids = [int(x) for x in args[2:]]
            for c in self.targets(args[0]):
                await s.send(c, [s.notification(c, 0, 3, ["0", table, "JUBSET", "0"] + ids)])
            return "OK"
        if cmd == "recordset":
            table, kind = args[1].lower(), int(args[2])
            if table not in schema.TABLES:
                raise CommandError("unknown table")
            recs = []
            for rid in (int(x) for x in args[3:]):
                rec = s.store.record(table, rid)
                if rec is None:
                    raise CommandError("no record %d in %s" % (rid, table))
                recs.append((rid, rec))
            for c in self.targets(args[0]):
                await s.send(c, [F.Message(F.RECORDSET, kind, [jubset.encode(table, recs)], 0, c.id)])
            return "OK"
        if cmd == "record":
            if len(args) != 2:
                raise CommandError("usage: record <table> <id>")
            return "OK " + record_json(s.store, args[0].lower(), int(args[1]))
        if cmd == "tag":
            if len(args) != 4:
                raise CommandError("usage: tag <table> <field> <text> <count>")
            try:
                ids = s.store.tag(args[0].lower(), args[1].lower(), args[2], int(args[3]))
            except StoreError as e:
                raise CommandError(str(e))
            return "OK %d" % len(ids)
        if cmd == "blob":
            if len(args) != 4:
                raise CommandError("usage: blob <table> <id> <field> <hex>")
            table, rid, field = args[0].lower(), int(args[1]), args[2].lower()
            if table not in schema.TABLES:
                raise CommandError("unknown table")
            index = schema.field_index(table, field)
            if index < 0 or schema.column_type(table, index) != schema.B:
                raise CommandError("%s is not a blob field of %s" % (field, table))
            data = bytes.fromhex(args[3])
            if s.store.record(table, rid) is None:
                raise CommandError("no record %d in %s" % (rid, table))
            s.store.update(table, rid, {field: data})
            for c in self.targets("all"):
                await s.send(c, [s.notification(c, 0, 3, ["0", table, "JUBSET", "0", rid])])
            return "OK %d bytes" % len(data)
        if cmd == "delete":
            if len(args) < 2:
                raise CommandError("usage: delete <table> <id> ...")
            table, ids = args[0].lower(), [int(x) for x in args[1:]]
            if table not in schema.TABLES:
                raise CommandError("unknown table")
            for rid in ids:
                if s.store.record(table, rid) is None:
                    raise CommandError("no record %d in %s" % (rid, table))
            s.store.delete(table, ids)
            text = "delete from %s where %s" % (
                table, " or ".join("JUBNETRECORDID='%d'" % rid for rid in ids))
            for c in self.targets("all"):
                await s.send(c, [s.notification(c, 0, 3, ["0", table, "DELETE", text] + ids)])
            return "OK"
        if cmd == "timetable":
            area, first, days = int(args[1]), freetime.parse_date(args[2]), int(args[3])
            if not 1 <= days <= 366:
                raise CommandError("days must lie between 1 and 366")
            if args[4] == "compute":
                days, cells = freetime.compute(s.store.con, area, first,
                                               first + datetime.timedelta(days=days - 1))
            else:
                cells = [int(args[4])] * (days * freetime.SLOTS)
            block = freetime.table_buffer(first, days, cells, area)
            for c in self.targets(args[0]):
                await s.send(c, [F.Message(F.FREE_TIME_REPLY, 0, [block], 0, c.id)])
            return "OK"
        if cmd == "map":
            lon, lat, scale, w, h = float(args[1]), float(args[2]), int(args[3]), int(args[4]), \
                int(args[5])
            desc = mapdraw.descriptor(w, h, scale, lon, lat)
            mapdraw.parse_descriptor(desc)
            pic = mapdraw.render(w, h, scale, lon, lat, s.outlines, s.cities.rows)
            for c in self.targets(args[0]):
                await s.send(c, [F.Message(F.MAP_REPLY, 0, [desc + b"\0" + pic], 0, c.id)])
            return "OK"
        if cmd == "done":
            if len(args) != 3:
                raise CommandError("usage: done <client|all> <kind> <request>")
            kind, request = int(args[1]), int(args[2])
            for c in self.targets(args[0]):
                await s.send(c, [F.Message(F.REQUEST_DONE, kind, [], request, c.id)])
            return "OK"
        if cmd == "malformed":
            for c in self.targets(args[0]):
                await s.send_raw(c, faults_mod.malformed(args[1], c.id))
            return "OK"
        raise CommandError("unknown command '%s' (try help)" % cmd)
