"""Helpers of the tests: the server run in a background thread, and a small
blocking protocol client.

Run as a program it watches a server's notifications:

    python3 tests/peer/peerclient.py --watch <port> <user> <password>

logs in on 127.0.0.1:<port>, prints "CLIENT <id>" once logged in, then one
JSON line per notification (code 15) it receives, {"sender", "kind",
"params", "request", "param"}, flushed at once, until it is killed or the
server closes the connection (exit 0). A refused log-in or a failed
connection prints the reason on standard error and exits with 1."""

import argparse
import asyncio
import json
import os
import socket
import struct
import sys
import threading
import time

import control
import faults as faults_mod
import framing as F
import rights
import seed as seed_mod
from peer import Server
from store import Store

HERE = os.path.dirname(os.path.abspath(__file__))
USERS = os.path.join(HERE, "users.json")
PASSWORDS = {"dispatcher": "dispatch", "viewer": "viewonly", "planner": "orders"}


class ServerThread:
    """A server with an in-memory store on its own event loop thread."""

    def __init__(self, seed=1, orders=120, fault_options=()):
        self.loop = asyncio.new_event_loop()
        self.thread = threading.Thread(target=self.loop.run_forever, daemon=True)
        self.thread.start()

        async def build():
            store = Store()
            if seed is not None:
                seed_mod.seed(store, seed, orders)
            f = faults_mod.Faults()
            for o in fault_options:
                f.set_from_option(o)
            server = Server(store, rights.load_users(USERS), f)
            port = await server.start("127.0.0.1", 0)
            return server, port
        self.server, self.port = self.call(build())
        self.control = control.Control(self.server)

    def call(self, coro, timeout=20):
        return asyncio.run_coroutine_threadsafe(coro, self.loop).result(timeout)

    def run(self, fn, *args):
        """Calls fn on the loop thread (where the store lives)."""
        async def wrap():
            return fn(*args)
        return self.call(wrap())

    def sql(self, text, params=()):
        return self.run(lambda: self.server.store.con.execute(text, params).fetchall())

    def command(self, line):
        return self.call(self.control.execute(line))

    def stop(self):
        async def shut():
            self.server.tcp.close()
            for c in list(self.server.clients.values()):
                await self.server.close(c)
            await asyncio.sleep(0.01)
        try:
            self.call(shut())
        finally:
            self.loop.call_soon_threadsafe(self.loop.stop)
            self.thread.join(5)
            self.loop.close()


class Client:
    """A blocking client that frames what it sends and receives."""

    def __init__(self, port, timeout=10.0):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.reader = F.FrameReader()
        self.pending = []
        self.request = 0
        self.id = 0
        self.timeout = timeout

    def close(self):
        self.sock.close()

    def send(self, code, param, blocks=()):
        self.request += 1
        self.sock.sendall(F.pack_message(code, param, blocks, self.request, self.id))
        return self.request

    def query(self, text, kind):
        return self.send(F.QUERY, kind, [F.text_block(text)])

    def recv(self, timeout=None):
        """The next message; raises socket.timeout, or EOFError when closed."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while not self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise socket.timeout("no message")
            self.sock.settimeout(left)
            data = self.sock.recv(65536)
            if not data:
                raise EOFError("connection closed")
            self.pending.extend(self.reader.feed(data))
        return self.pending.pop(0)

    def until(self, code, request=None, timeout=None):
        """Messages up to and including the first of a code (and request)."""
        got = []
        while True:
            m = self.recv(timeout)
            got.append(m)
            if m.code == code and (request is None or m.request == request):
                return got

    def answer(self, request, timeout=None):
        """Messages up to the request-done or failure notice of a request."""
        got = []
        while True:
            m = self.recv(timeout)
            got.append(m)
            if m.request == request and m.code in (F.REQUEST_DONE, F.NOTIFY) and \
                    (m.code == F.REQUEST_DONE or notice(m)[1] in (2, 5)):
                return got

    def login(self, name="dispatcher", password=None, database=""):
        hello = self.recv()
        assert hello.code == F.HELLO, hello
        password = PASSWORDS.get(name, "") if password is None else password
        req = self.send(F.LOGIN, 1, [F.text_block(name), F.text_block(password),
                                     F.text_block(database)])
        reply = self.recv()
        if reply.code == F.LOGIN_REPLY:
            self.id = reply.client
        return req, reply


def notice(msg):
    """(sender, kind, params) of the first block of a code-15 message."""
    text = F.block_text(msg.blocks[0])
    lines = text.replace("\r\n", "\n").split("\n")
    return int(lines[0]), int(lines[1]), lines[2:]


def records(msg):
    """{record id: {field index: value bytes}} of every record set block."""
    import jubset
    out = {}
    for b in msg.blocks:
        table, _n, _d, entries = jubset.decode(b)
        for rid, idx, val in entries:
            out.setdefault((table, rid), {})[idx] = val
    return out


def i32(data, off):
    return struct.unpack_from("<i", data, off)[0]


def notice_json(msg):
    """One notification as a JSON line. Sender and kind are numbers when
    they read as numbers; a text that is not a notification still shows."""
    text = F.block_text(msg.blocks[0]) if msg.blocks else ""
    lines = text.replace("\r\n", "\n").split("\n")

    def number(value):
        try:
            return int(value)
        except ValueError:
            return value
    head = lines[:2] + [None] * (2 - len(lines[:2]))
    return json.dumps({"sender": number(head[0]) if head[0] is not None else None,
                       "kind": number(head[1]) if head[1] is not None else None,
                       "params": lines[2:], "request": msg.request, "param": msg.param},
                      ensure_ascii=False)


def watch(port, user, password, out=None):
    """Logs in and prints every notification until the connection closes.
    Returns the exit status."""
    out = out or sys.stdout
    try:
        c = Client(port)
        _req, reply = c.login(user, password)
    except (OSError, EOFError, AssertionError) as e:
        print("cannot log in: %r" % e, file=sys.stderr, flush=True)
        return 1
    if reply.code != F.LOGIN_REPLY:
        print("log-in refused: %s" % notice_json(reply), file=sys.stderr, flush=True)
        c.close()
        return 1
    print("CLIENT %d" % c.id, file=out, flush=True)
    try:
        while True:
            try:
                msg = c.recv(timeout=3600)
            except socket.timeout:
                continue
            if msg.code == F.NOTIFY:
                print(notice_json(msg), file=out, flush=True)
    except (EOFError, ConnectionError):
        return 0
    finally:
        c.close()


def main(argv=None):
    p = argparse.ArgumentParser(description="Prints the notifications a test server sends.")
    p.add_argument("--watch", nargs=3, metavar=("PORT", "USER", "PASSWORD"), required=True,
                   help="log in on 127.0.0.1:PORT and print each notification as a JSON line")
    args = p.parse_args(argv)
    port, user, password = args.watch
    if not port.isdigit() or not 0 < int(port) < 65536:
        p.error("PORT must be a port number")
    try:
        return watch(int(port), user, password)
    except KeyboardInterrupt:
        return 0
    except BrokenPipeError:  # the reader went away
        return 0


if __name__ == "__main__":
    sys.exit(main())
