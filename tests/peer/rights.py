"""Users and their access rights: the users file, password checks, the
access-rights blob of the log-in reply, and the checks the server makes on
every query, save, delete and create."""

import hashlib
import hmac
import json
import os
import struct

READ, CHANGE, CREATE_BIT, DELETE = 1, 2, 4, 8
CREATE = 15  # creating a record asks for every bit

MAX_CHILDREN = 0x200000
PBKDF2_ROUNDS = 100000


def hash_password(password, salt=None, rounds=PBKDF2_ROUNDS):
    """"pbkdf2_sha256$<rounds>$<salt hex>$<hash hex>" for the users file."""
    salt = salt if salt is not None else os.urandom(16)
    digest = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, rounds)
    return "pbkdf2_sha256$%d$%s$%s" % (rounds, salt.hex(), digest.hex())


def verify_password(password, stored):
    try:
        algo, rounds, salt, digest = stored.split("$")
        if algo != "pbkdf2_sha256":
            return False
        got = hashlib.pbkdf2_hmac("sha256", password.encode(), bytes.fromhex(salt), int(rounds))
        return hmac.compare_digest(got.hex(), digest)
    except (ValueError, AttributeError):
        return False


class User:
    """One user of the users file. `sections` maps a table to
    (value, {field: value}); `main` and `default` are the two masks."""

    def __init__(self, name, password_hash, main=15, default=0, sections=None, database=None):
        self.name = name
        self.password_hash = password_hash
        self.main = main
        self.default = default
        self.sections = sections or {}
        self.database = database

    def access(self, table, field=None):
        """The mask the client would compute from the blob."""
        section = None
        for name, value in self.sections.items():
            if name.lower() == (table or "").lower():
                section = value
                break
        if section is None:
            return self.default
        value, keys = section
        if field is None:
            return value & self.main
        for name, kval in keys.items():
            if name.lower() == field.lower():
                return kval & value & self.main
        return value & self.main

    def allows(self, table, bits, fields=()):
        if (self.access(table) & bits) != bits:
            return False
        return all((self.access(table, f) & bits) == bits for f in fields)

    def blob(self):
        """The access-rights blob: data head, root, then each section and its keys."""
        nodes = [("USER_MAIN_ACCESS", self.main, {}), ("USER_DEFAULT_ACCESS", self.default, {})]
        nodes += [(t, v, k) for t, (v, k) in self.sections.items()]
        out = [struct.pack("<i", 0), _node(self.name, "", 0, len(nodes))]
        for name, value, keys in nodes:
            out.append(_node(name, "", value, len(keys)))
            for kname, kval in keys.items():
                out.append(_node(kname, "", kval, 0))
        return b"".join(out)


def _text(s):
    raw = s.encode("utf-8") + b"\0"
    return struct.pack("<i", len(raw)) + raw


def _node(name, desc, value, children):
    return _text(name) + _text(desc) + struct.pack("<ii", value, children)


def parse_blob(data):
    """(data bytes, [(name, description, value, [keys...])]) of a blob, for
    tests and the log. Raises ValueError on a malformed blob."""
    off = 0

    def i32():
        nonlocal off
        if off + 4 > len(data):
            raise ValueError("blob cut short")
        (v,) = struct.unpack_from("<i", data, off)
        off += 4
        return v

    def text():
        nonlocal off
        n = i32()
        if n < 0 or off + n > len(data):
            raise ValueError("bad text length")
        s = data[off:off + n].split(b"\0", 1)[0].decode()
        off += n
        return s

    def node():
        name, desc, value, count = text(), text(), i32(), i32()
        if count < 0 or count > MAX_CHILDREN:
            raise ValueError("bad child count")
        return name, desc, value, count

    n = i32()
    if n < 0 or 4 + n > len(data):
        raise ValueError("bad data length")
    head = data[4:4 + n]
    off = 4 + n
    root = node()
    sections = []
    for _ in range(root[3]):
        s = node()
        keys = [node()[:3] for _ in range(s[3])]
        sections.append((s[0], s[1], s[2], keys))
    return head, root, sections


def load_users(path):
    """Users from a JSON file:
    {"users": [{"name", "password_hash", "database" (optional), "main",
    "default", "tables": {"disp_order": 15 or {"value": 3, "fields": {...}}}}]}"""
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    users = {}
    for u in doc.get("users", []):
        sections = {}
        for table, rule in (u.get("tables") or {}).items():
            if isinstance(rule, int):
                sections[table] = (rule, {})
            else:
                sections[table] = (int(rule.get("value", 0)),
                                   {k: int(v) for k, v in (rule.get("fields") or {}).items()})
        name = u["name"]
        if not isinstance(u.get("password_hash"), str):
            raise ValueError("user %r has no password_hash" % name)
        users[name] = User(name, u["password_hash"], int(u.get("main", 15)),
                           int(u.get("default", 0)), sections, u.get("database"))
    return users


def authenticate(users, name, password, database):
    """The user when name, password and (when the user names one) database
    match; None otherwise."""
    user = users.get(name)
    if user is None:
        # Spend the same time as a real check so that names cannot be probed.
        verify_password(password, hash_password("x", b"\0" * 16, PBKDF2_ROUNDS))
        return None
    if not verify_password(password, user.password_hash):
        return None
    if user.database and user.database != database:
        return None
    return user
