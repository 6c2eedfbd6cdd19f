#!/usr/bin/env python3
"""Test dispatch server: speaks the server side of the client's protocol over
TCP on loopback, keeps its own SQLite store, and has switches for faults.

Run: python3 tests/peer/peer.py --seed 1 --port 0   (prints "PORT <n>" first)
"""

import argparse
import asyncio
import os
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import control  # noqa: E402
import faults as faults_mod  # noqa: E402
import framing as F  # noqa: E402
import geo  # noqa: E402
import handlers  # noqa: E402
import msglog  # noqa: E402
import rights  # noqa: E402
import seed as seed_mod  # noqa: E402
from store import Store  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# Work a client may queue before its connection is dropped as abusive.
MAX_QUEUED = 10000


class Client:
    """One connection. `id` is 0 until the log-in succeeded."""

    def __init__(self, server, reader, writer, serial):
        self.server = server
        self.reader = reader
        self.writer = writer
        self.serial = serial
        self.id = 0
        self.user = None
        self.queue = asyncio.Queue()
        self.current = None  # (message, task) of the request being answered
        self.written = 0
        self.closed = False
        # Whole messages only: one sender at a time, so that the pieces of a
        # split write are never mixed with another message's bytes.
        self.lock = asyncio.Lock()
        self.joined = None  # bytes of the answer being joined into one write

    def label(self):
        return self.id or -self.serial


class Server:
    def __init__(self, store, users, faults=None, log=None):
        self.store = store
        self.users = users
        self.faults = faults or faults_mod.Faults()
        self.log = log
        self.clients = {}   # serial -> Client
        self.serial = 0
        self.next_id = 1
        self.cities = geo.Cities()
        self.outlines = geo.load_outlines()
        self.tcp = None
        self.background = set()

    # -- connections -----------------------------------------------------------

    async def start(self, host, port):
        self.tcp = await asyncio.start_server(self.connected, host, port)
        return self.tcp.sockets[0].getsockname()[1]

    async def connected(self, reader, writer):
        sock = writer.get_extra_info("socket")
        if sock is not None:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.serial += 1
        client = Client(self, reader, writer, self.serial)
        self.clients[client.serial] = client
        worker = asyncio.ensure_future(self.work(client))
        try:
            if not self.faults.no_hello:
                await self.send(client, [F.Message(F.HELLO, 0)])
            frames = F.FrameReader()
            while not client.closed:
                data = await reader.read(65536)
                if not data:
                    break
                try:
                    messages = frames.feed(data)
                except F.FrameError as e:
                    self.note(client, "bad frame: %s" % e)
                    break
                for msg in messages:
                    self.log_message("in", client, msg)
                    await self.received(client, msg)
        except (ConnectionError, asyncio.IncompleteReadError):
            pass
        finally:
            worker.cancel()
            if client.current:
                client.current[1].cancel()
            self.clients.pop(client.serial, None)
            await self.close(client)

    async def close(self, client):
        if not client.closed:
            client.closed = True
            try:
                client.writer.close()
            except Exception:
                pass

    async def received(self, client, msg):
        code = msg.code
        if code == F.KEEPALIVE:
            return
        if code == F.LOGIN:
            await self.login(client, msg)
            return
        if client.user is None:
            await self.fail(client, msg, "You are not logged in.")
            return
        if code == F.STOP:
            self.cancel(client, None)
            return
        if code == F.CANCEL:
            self.cancel(client, msg.param)
            return
        if client.queue.qsize() >= MAX_QUEUED:
            await self.close(client)
            return
        client.queue.put_nowait(msg)

    def cancel(self, client, code):
        """Drops the queued and running work of a message code (all with None)."""
        kept = []
        while not client.queue.empty():
            m = client.queue.get_nowait()
            if code is not None and m.code != code:
                kept.append(m)
        for m in kept:
            client.queue.put_nowait(m)
        if client.current and (code is None or client.current[0].code == code):
            client.current[1].cancel()

    async def work(self, client):
        """Answers one request after the other, in arrival order."""
        while True:
            msg = await client.queue.get()
            task = asyncio.ensure_future(self.answer(client, msg))
            client.current = (msg, task)
            try:
                await task
            except asyncio.CancelledError:
                if not task.cancelled():
                    raise
            finally:
                client.current = None

    async def answer(self, client, msg):
        if self.faults.delay_ms:
            await asyncio.sleep(self.faults.delay_ms / 1000.0)
        if msg.param in self.faults.fail:
            await self.fail(client, msg, self.faults.fail[msg.param])
            return
        handler = handlers.HANDLERS.get(msg.code)
        if handler is None:
            self.note(client, "ignored message code %d" % msg.code)
            return
        if self.faults.join:
            # Every message of this answer goes out in one write at its end.
            client.joined = bytearray()
        try:
            await handler(self, client, msg)
        except handlers.RequestError as e:
            await self.fail(client, msg, str(e))
        except asyncio.CancelledError:
            client.joined = None  # a stopped answer is not sent, not even in part
            raise
        except Exception as e:  # a fault of this server: the request fails, the server goes on
            self.note(client, "error answering code %d: %r" % (msg.code, e))
            await self.fail(client, msg, "Server error: %s" % e)
        finally:
            joined, client.joined = client.joined, None
            if joined:
                async with client.lock:
                    await self._write(client, bytes(joined))

    async def login(self, client, msg):
        if client.user is not None:
            return
        texts = [F.block_text(b) for b in msg.blocks]
        user = None
        if len(texts) == 3 and not self.faults.refuse_logins:
            user = rights.authenticate(self.users, texts[0], texts[1], texts[2])
        if user is None:
            await self.fail(client, msg, "Log-in refused: unknown user or wrong password.")
            await asyncio.sleep(0.05)
            await self.close(client)
            return
        client.user = user
        client.id = self.next_id
        self.next_id += 1
        if self.faults.malformed_login:
            await self.send_raw(client, faults_mod.malformed(self.faults.malformed_login, client.id))
            return
        await self.send(client, [F.Message(F.LOGIN_REPLY, 0, [user.blob()], msg.request, client.id)])

    # -- replies ---------------------------------------------------------------

    async def done(self, client, msg):
        if msg.param in self.faults.withhold:
            return
        await self.send(client, [F.Message(F.REQUEST_DONE, msg.param, [], msg.request, client.id)])

    async def fail(self, client, msg, text):
        """The failure notice of a request: kind 2, the request's number and kind."""
        lines = "\r\n".join(["0", "2"] + text.splitlines())
        await self.send(client, [F.Message(F.NOTIFY, msg.param, [F.text_block(lines)], msg.request,
                                           client.id)])

    def notification(self, to, sender, kind, params):
        text = "\r\n".join([str(sender), str(kind)] + [str(p) for p in params])
        return F.Message(F.NOTIFY, 0, [F.text_block(text)], 0, to.id)

    async def notify_change(self, sender, table, operation, sql, ids):
        """Tells every other logged-in client that records changed."""
        params = ["0", table, operation, sql or "0"] + [str(i) for i in ids]
        for other in list(self.clients.values()):
            if other is sender or other.user is None or other.closed:
                continue
            if not other.user.allows(table, rights.READ):
                continue
            # Sent on its own task: a client that does not read must not hold
            # up the one that saved.
            task = asyncio.ensure_future(
                self.send(other, [self.notification(other, sender.id, 3, params)]))
            self.background.add(task)
            task.add_done_callback(self.background.discard)

    async def send(self, client, messages):
        async with client.lock:
            for m in messages:
                self.log_message("out", client, m)
            for m in messages:
                await self._write(client, m.pack())

    async def send_raw(self, client, data):
        async with client.lock:
            await self._write(client, data)

    async def _write(self, client, data):
        if client.closed:
            return
        if client.joined is not None:
            client.joined += data
            return
        limit = self.faults.close_after
        if limit:
            room = limit - client.written
            if room <= len(data):
                data = data[:max(room, 0)]
                if data:
                    client.writer.write(data)
                    client.written += len(data)
                    await client.writer.drain()
                await self.close(client)
                return
        step = self.faults.split
        # Split only while the connection's byte budget lasts; the rest of
        # the data goes out in one write.
        split_bytes = len(data) if step else 0
        if step and self.faults.split_budget:
            split_bytes = min(split_bytes, max(self.faults.split_budget - client.written, 0))
        try:
            for i in range(0, split_bytes, step or 1):
                client.writer.write(data[i:min(i + step, split_bytes)])
                await client.writer.drain()
                await asyncio.sleep(0.002)
            if split_bytes < len(data):
                client.writer.write(data[split_bytes:])
                await client.writer.drain()
        except (ConnectionError, RuntimeError):
            await self.close(client)
            return
        client.written += len(data)

    # -- log -------------------------------------------------------------------

    def log_message(self, direction, client, msg):
        if self.log:
            self.log.message(direction, client.label(), msg)

    def note(self, client, text):
        if self.log:
            self.log.note(client.label(), text)


def parse_args(argv):
    p = argparse.ArgumentParser(description="Test dispatch server (loopback by default).")
    p.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    p.add_argument("--port", type=int, default=8025, help="port; 0 picks a free one")
    p.add_argument("--db", help="SQLite file of the store (default: in memory)")
    p.add_argument("--seed", type=int, help="fill an empty store with demo data from this seed")
    p.add_argument("--orders", type=int, default=500, help="orders of the demo data (max 1000000)")
    p.add_argument("--area-staff", type=int, default=3,
                   help="people per served area in the demo data (1 to 1000, default 3)")
    p.add_argument("--users", default=os.path.join(HERE, "users.json"), help="users file (JSON)")
    p.add_argument("--log", help="write one JSON line per message to this file")
    p.add_argument("--fault", action="append", default=[], metavar="NAME=VALUE",
                   help="set a fault switch at start (repeatable)")
    p.add_argument("--control-port", type=int, help="listen for control commands on this "
                   "loopback port; 0 picks a free one (printed as CONTROL <n>)")
    p.add_argument("--no-stdin", action="store_true", help="do not read commands from stdin")
    p.add_argument("--hash-password", metavar="PASSWORD",
                   help="print a password hash for the users file and exit")
    a = p.parse_args(argv)
    if not 0 <= a.orders <= 1000000:
        p.error("--orders must lie between 0 and 1000000")
    if not 1 <= a.area_staff <= 1000:
        p.error("--area-staff must lie between 1 and 1000")
    return a


async def run(args, ready=None):
    store = Store(args.db)
    if args.seed is not None:
        if store.is_empty():
            seed_mod.seed(store, args.seed, args.orders, area_staff=args.area_staff)
        else:
            print("NOTE store is not empty; not seeded", file=sys.stderr, flush=True)
    users = rights.load_users(args.users)
    faults = faults_mod.Faults()
    for f in args.fault:
        faults.set_from_option(f)
    log = msglog.MessageLog(args.log) if args.log else None
    server = Server(store, users, faults, log)
    port = await server.start(args.host, args.port)
    print("PORT %d" % port, flush=True)
    ctl = control.Control(server)
    if args.control_port is not None:
        cport = await ctl.listen("127.0.0.1", args.control_port)
        print("CONTROL %d" % cport, flush=True)
    if not args.no_stdin:
        ctl.read_stdin()
    if ready:
        ready(server, port)
    try:
        await ctl.stopped.wait()
    finally:
        server.tcp.close()
        for c in list(server.clients.values()):
            await server.close(c)
        if log:
            log.close()
        store.close()


def main(argv=None):
    args = parse_args(argv if argv is not None else sys.argv[1:])
    if args.hash_password is not None:
        print(rights.hash_password(args.hash_password))
        return 0
    try:
        asyncio.run(run(args))
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
