"""The server's own SQLite store of the nine tables: read-only evaluation of
the client's SELECT texts, saves of record sets, deletes and INSERTNEXT."""

import datetime
import re
import sqlite3

import jubset
import schema
from schema import TABLES


class StoreError(Exception):
    """A request the store refuses; the text goes back to the client."""


def now_text():
    return datetime.datetime.now().strftime("%Y-%m-%d %H:%M")


class Store:
    def __init__(self, path=None):
        self.path = path or ":memory:"
        self.con = sqlite3.connect(self.path, isolation_level=None)
        self.con.execute("PRAGMA case_sensitive_like = ON")
        if path:
            self.con.execute("PRAGMA journal_mode = WAL")
        for table in schema.TABLE_ORDER:
            self.con.execute(schema.create_statement(table))
        self.con.execute('CREATE INDEX IF NOT EXISTS order_appointment ON disp_order(appointment)')
        self.con.execute('CREATE INDEX IF NOT EXISTS order_staff ON disp_order(staff_id)')

    def close(self):
        self.con.close()

    def count(self, table):
        return self.con.execute('SELECT count(*) FROM "%s"' % table).fetchone()[0]

    def is_empty(self):
        return all(self.count(t) == 0 for t in schema.TABLE_ORDER)

    # -- reading -------------------------------------------------------------

    def select(self, sql, user=None, params=()):
        """Runs a client SELECT read-only. Returns (table, cursor): the table
        whose columns the result maps onto (the first after FROM) and an
        open cursor. Only reading of the nine tables (and, per user, only of
        tables and fields with the read right) is authorised."""
        m = re.search(r'\bfrom\s+"?([A-Za-z_]\w*)"?', sql, re.IGNORECASE)
        table = m.group(1).lower() if m else None
        if table not in TABLES:
            raise StoreError("Query does not read a known table.")

        def authorizer(action, arg1, arg2, dbname, source):
            if action == sqlite3.SQLITE_SELECT:
                return sqlite3.SQLITE_OK
            if action == sqlite3.SQLITE_READ:
                t = (arg1 or "").lower()
                if t not in TABLES:
                    return sqlite3.SQLITE_DENY
                if user is not None and arg2 and arg2 != "JUBNETRECORDID" and \
                        not user.allows(t, 1, (arg2,)):
                    return sqlite3.SQLITE_DENY
                if user is not None and not user.allows(t, 1):
                    return sqlite3.SQLITE_DENY
                return sqlite3.SQLITE_OK
            if action == sqlite3.SQLITE_FUNCTION:
                return sqlite3.SQLITE_OK
            return sqlite3.SQLITE_DENY

        self.con.set_authorizer(authorizer)
        try:
            cur = self.con.execute(sql, params)
            if cur.description is None:
                raise StoreError("Not a query.")
            names = {d[0].lower() for d in cur.description}
            if "jubnetrecordid" not in names and schema.key_column(table) not in names:
                # Every record a reply carries needs its record id, also when
                # the query does not ask for it (searches select only the
                # fields they look at): ask again with the id in front.
                again = re.sub(r"^\s*select\s+(distinct\s+)?",
                               lambda m: m.group(0) + '"%s".JUBNETRECORDID AS JUBNETRECORDID, ' % table,
                               sql, count=1, flags=re.IGNORECASE)
                try:
                    cur = self.con.execute(again, params)
                except (sqlite3.Error, sqlite3.Warning):
                    cur = self.con.execute(sql, params)
        except (sqlite3.Error, sqlite3.Warning, ValueError) as e:
            raise StoreError("Query failed: %s" % e)
        finally:
            self.con.set_authorizer(None)
        return table, cur

    @staticmethod
    def row_mapper(table, cur):
        """Function mapping a result row to (record id, {field index: value})."""
        names = [d[0].lower() for d in cur.description]
        rid_pos = None
        fields = []
        key = schema.key_column(table)
        key_pos = None
        for pos, name in enumerate(names):
            if name == "jubnetrecordid":
                rid_pos = pos
                continue
            idx = schema.field_index(table, name)
            if idx >= 0 and idx not in [f for _, f in fields]:
                fields.append((pos, idx))
                if name == key:
                    key_pos = pos
        if rid_pos is None:
            rid_pos = key_pos

        def mapper(row):
            rid = row[rid_pos] if rid_pos is not None else 0
            try:
                rid = int(rid or 0)
            except (TypeError, ValueError):
                rid = 0
            # A record without any known field still travels, as its key.
            return rid, ({idx: row[pos] for pos, idx in fields} or {0: rid})
        return mapper

    def record(self, table, rid, cols=None):
        """{field index: value} of one record, None when absent."""
        names = cols or schema.columns(table)
        row = self.con.execute('SELECT %s FROM "%s" WHERE JUBNETRECORDID=?' % (
            ",".join('"%s"' % c for c in names), table), (rid,)).fetchone()
        if row is None:
            return None
        return {schema.field_index(table, c): v for c, v in zip(names, row)}

    # -- changes -------------------------------------------------------------

    def apply_set(self, packet, user=None):
        """Stores the entries of a client's record set in one transaction.
        Returns (table, [record ids]) in order of first appearance."""
        try:
            table, _count, _desc, entries = jubset.decode(packet)
        except jubset.JubSetError as e:
            raise StoreError("Malformed record set: %s" % e)
        table = table.lower()
        if table not in TABLES:
            raise StoreError("Unknown table '%s'." % table)
        cols = TABLES[table]
        changes = {}
        for rid, idx, value in entries:
            if rid == 0:
                continue
            if idx < 0 or idx >= len(cols):
                raise StoreError("Field index %d is not a field of %s." % (idx, table))
            changes.setdefault(rid, []).append((idx, value))
        if user is not None:
            fields = sorted({cols[i][0] for ch in changes.values() for i, _ in ch})
            if not user.allows(table, 2, fields):
                raise PermissionError(table)
        key = cols[0][0]
        # Everything is checked before the transaction starts, so that a bad
        # entry never needs a rollback (which would abort other clients'
        # queries still reading from this connection).
        updates = []
        for rid, ch in changes.items():
            if self.con.execute('SELECT 1 FROM "%s" WHERE JUBNETRECORDID=?' % table,
                                (rid,)).fetchone() is None:
                raise StoreError("Record %d of %s does not exist." % (rid, table))
            sets, vals = [], []
            for idx, raw in ch:
                name, typ = cols[idx]
                value = decode_value(raw, typ, name)
                if idx == 0 and value != rid:
                    raise StoreError("The key %s of a record cannot be changed." % key)
                sets.append('"%s"=?' % name)
                vals.append(value)
            if "lastmodifytime" in schema.columns(table) and \
                    not any(cols[i][0] == "lastmodifytime" for i, _ in ch):
                sets.append('"lastmodifytime"=?')
                vals.append(now_text())
            updates.append(('UPDATE "%s" SET %s WHERE JUBNETRECORDID=?' % (table, ",".join(sets)),
                            vals + [rid]))
        self.con.execute("BEGIN")
        try:
            for sql, vals in updates:
                self.con.execute(sql, vals)
            self.con.execute("COMMIT")
        except BaseException:
            self.con.execute("ROLLBACK")
            raise
        return table, list(changes)

    def delete(self, table, ids):
        self.con.execute("BEGIN")
        try:
            for rid in ids:
                self.con.execute('DELETE FROM "%s" WHERE JUBNETRECORDID=?' % table, (rid,))
            self.con.execute("COMMIT")
        except BaseException:
            self.con.execute("ROLLBACK")
            raise

    def next_key(self, table):
        key = schema.key_column(table)
        row = self.con.execute('SELECT max(max(coalesce("%s",0)), max(JUBNETRECORDID)) FROM "%s"'
                               % (key, table)).fetchone()
        return int(row[0] or 0) + 1

    def insert(self, table, values):
        """Inserts a record with a new key (record id = key); values maps
        column names to values. Returns the key."""
        key = self.next_key(table)
        values = dict(values)
        values[schema.key_column(table)] = key
        if "lastmodifytime" in schema.columns(table):
            values.setdefault("lastmodifytime", now_text())
        names = list(values)
        self.con.execute('INSERT INTO "%s" (JUBNETRECORDID,%s) VALUES (?%s)' % (
            table, ",".join('"%s"' % n for n in names), ",?" * len(names)),
            [key] + [values[n] for n in names])
        return key

    def tag(self, table, field, text, count):
        """Writes the text into the field of `count` records spread evenly over
        the table (record id order), so that a search for it finds a known
        number. Returns the record ids written."""
        if table not in TABLES:
            raise StoreError("unknown table")
        if field not in schema.columns(table) or field == schema.key_column(table):
            raise StoreError("unknown field %s of %s" % (field, table))
        ids = [r[0] for r in self.con.execute(
            'SELECT JUBNETRECORDID FROM "%s" ORDER BY JUBNETRECORDID' % table)]
        if not 0 <= count <= len(ids):
            raise StoreError("count must lie between 0 and %d" % len(ids))
        chosen = [ids[i * len(ids) // count] for i in range(count)]
        self.con.execute("BEGIN")
        try:
            self.con.executemany('UPDATE "%s" SET "%s"=? WHERE JUBNETRECORDID=?' % (table, field),
                                 [(text, rid) for rid in chosen])
            self.con.execute("COMMIT")
        except Exception:
            self.con.execute("ROLLBACK")
            raise
        return chosen

    def update(self, table, rid, values):
        names = list(values)
        self.con.execute('UPDATE "%s" SET %s WHERE JUBNETRECORDID=?' % (
            table, ",".join('"%s"=?' % n for n in names)), [values[n] for n in names] + [rid])


def decode_value(raw, typ, name=""):
    """A value of an entry as the store keeps it; raises StoreError."""
    if typ == "BLOB":
        return bytes(raw)
    if len(raw) == 0:
        return None
    text = raw.split(b"\0", 1)[0].decode("utf-8", "replace")
    if typ == "CHARACTER":
        return text
    t = text.strip()
    if t == "":
        return None
    try:
        if typ == "INTEGER":
            return int(t)
        # Any character other than a digit, a sign or a blank is a decimal separator.
        t = re.sub(r"[^0-9+\-eE]", ".", t, count=1)
        return float(t)
    except ValueError:
        raise StoreError("'%s' is not a number for field %s." % (text, name))


_INSERT_RE = re.compile(
    r"^\s*INSERTNEXT\s+(\w+)\s+INTO\s+(\w+)\s+SET\s*\((.*)\)\s*RETURN\s*\(([^)]*)\)\s*$",
    re.IGNORECASE | re.DOTALL)
_ASSIGN_RE = re.compile(r"\s*(\w+)\s*=\s*'((?:[^']|'')*)'\s*(,|$)")


def parse_insertnext(text):
    """(key, table, {column: value}, [return columns]) of an INSERTNEXT
    command; raises StoreError for anything else."""
    m = _INSERT_RE.match(text)
    if not m:
        raise StoreError("Malformed INSERTNEXT command.")
    key, table, assigns, returns = m.group(1).lower(), m.group(2).lower(), m.group(3), m.group(4)
    if table not in TABLES:
        raise StoreError("Unknown table '%s'." % table)
    if key != schema.key_column(table):
        raise StoreError("'%s' is not the key of %s." % (key, table))
    values = {}
    pos = 0
    assigns = assigns.strip()
    while pos < len(assigns):
        a = _ASSIGN_RE.match(assigns, pos)
        if not a:
            raise StoreError("Malformed SET list of INSERTNEXT.")
        col = a.group(1).lower()
        idx = schema.field_index(table, col)
        if idx <= 0:
            raise StoreError("'%s' is not a field of %s." % (col, table))
        values[col] = decode_value(a.group(2).replace("''", "'").encode() + b"\0",
                                   schema.column_type(table, idx), col)
        pos = a.end()
    rets = [r.strip().lower() for r in returns.split(",") if r.strip()]
    for r in rets:
        if schema.field_index(table, r) < 0:
            raise StoreError("'%s' is not a field of %s." % (r, table))
    if key not in rets:
        rets.insert(0, key)
    return key, table, values, rets


_DELETE_RE = re.compile(r"^\s*delete\s+from\s+(\w+)\s+where\s+(.*)$", re.IGNORECASE | re.DOTALL)
_COND_RE = re.compile(r"^\s*JUBNETRECORDID\s*=\s*'(-?\d+)'\s*$", re.IGNORECASE)


def parse_delete(text):
    """(table, [record ids]) of a delete command whose conditions are all
    JUBNETRECORDID='<n>' joined by " or "; StoreError otherwise."""
    m = _DELETE_RE.match(text)
    if not m:
        raise StoreError("Malformed delete command.")
    table = m.group(1).lower()
    if table not in TABLES:
        raise StoreError("Unknown table '%s'." % table)
    ids = []
    for cond in re.split(r"\s+or\s+", m.group(2).strip(), flags=re.IGNORECASE):
        c = _COND_RE.match(cond)
        if not c:
            raise StoreError("Only deletes by JUBNETRECORDID are accepted.")
        ids.append(int(c.group(1)))
    return table, ids
