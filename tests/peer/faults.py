"""Fault switches of the test server and the malformed packets it can send."""

import struct

import framing as F
import jubset

SWITCHES = ("refuse_logins", "no_hello", "close_after", "split", "join", "withhold", "fail",
            "delay_ms", "malformed_login", "route")
ROUTE_FAULTS = ("short", "bad_segment", "missing")


class Faults:
    """Current fault switches. `split` is the piece size of split writes and
    `split_budget` how many bytes of a connection go out split (0: all of
    them). `withhold` holds request kinds whose
    request-done is not sent; `fail` maps a request kind to the failure text
    sent instead of an answer."""

    def __init__(self):
        self.clear()

    def clear(self, name="all"):
        if name in ("all", "refuse_logins"):
            self.refuse_logins = False
        if name in ("all", "no_hello"):
            self.no_hello = False
        if name in ("all", "close_after"):
            self.close_after = 0
        if name in ("all", "split"):
            self.split = 0
            self.split_budget = 0
        if name in ("all", "join"):
            self.join = False
        if name in ("all", "withhold"):
            self.withhold = set()
        if name in ("all", "fail"):
            self.fail = {}
        if name in ("all", "delay_ms"):
            self.delay_ms = 0
        if name in ("all", "malformed_login"):
            self.malformed_login = ""
        if name in ("all", "route"):
            self.route = ""
        if name != "all" and name not in SWITCHES:
            raise ValueError("unknown switch '%s'" % name)

    def set(self, name, value=""):
        """Sets a switch from text: booleans take nothing or on/off, numbers a
        decimal, split a piece size with an optional byte budget ("1:2048"),
        withhold a kind, fail a kind and the text."""
        value = value.strip()
        if name in ("refuse_logins", "no_hello", "join"):
            setattr(self, name, value.lower() not in ("0", "off", "false", "no"))
        elif name == "split":
            step, _, budget = value.partition(":")
            step, budget = int(step), int(budget) if budget else 0
            if step < 0 or budget < 0:
                raise ValueError("split must not be negative")
            self.split, self.split_budget = step, budget
        elif name in ("close_after", "delay_ms"):
            n = int(value)
            if n < 0:
                raise ValueError("%s must not be negative" % name)
            setattr(self, name, n)
        elif name == "withhold":
            self.withhold.add(int(value))
        elif name == "fail":
            kind, _, text = value.partition(" ")
            self.fail[int(kind)] = text.strip() or "Request failed on the server."
        elif name == "route":
            if value and value not in ROUTE_FAULTS:
                raise ValueError("unknown route fault '%s'" % value)
            self.route = value
        elif name == "malformed_login":
            if value and value not in MALFORMED:
                raise ValueError("unknown malformation '%s'" % value)
            self.malformed_login = value
        else:
            raise ValueError("unknown switch '%s'" % name)

    def set_from_option(self, option):
        name, _, value = option.partition("=")
        self.set(name.strip(), value)

    def describe(self):
        return {"refuse_logins": self.refuse_logins, "no_hello": self.no_hello,
                "close_after": self.close_after, "split": self.split,
                "split_budget": self.split_budget, "join": self.join,
                "withhold": sorted(self.withhold), "fail": {str(k): v for k, v in self.fail.items()},
                "delay_ms": self.delay_ms, "malformed_login": self.malformed_login,
                "route": self.route}


def _hdr(code, body_len, count, client, param=0, request=0):
    return F.pack_header(code, param, body_len, count, request, client)


def _notify_block(text):
    return F.text_block(text)


def _set_with(after_name):
    name = b"disp_order\0"
    return struct.pack("<i", len(name)) + name + after_name


def malformed(kind, client):
    """Raw bytes of one malformed packet for a client id."""
    if kind == "negative_body":
        return _hdr(F.REQUEST_DONE, -5, 0, client, 100, 0)
    if kind == "block_overrun":
        body = struct.pack("<i", 1000) + b"0\r\n7\r\nx\0"
        return _hdr(F.NOTIFY, len(body), 1, client) + body
    if kind == "block_count":
        body = struct.pack("<i", 4) + b"abc\0"
        return _hdr(F.NOTIFY, len(body), 3, client) + body
    if kind == "huge_body":
        return _hdr(F.NOTIFY, 0x7FFFFFFF, 1, client) + b"\0" * 16
    if kind == "short_header":
        return _hdr(F.REQUEST_DONE, 0, 0, client)[:20]
    if kind == "recordset_short":
        return F.pack_message(F.RECORDSET, 7, [b"\1\0\0\0"], 0, client)
    if kind == "recordset_24":
        return F.pack_message(F.RECORDSET, 7, [_set_with(b"\0" * 24)], 0, client)
    if kind == "descriptor_overrun":
        desc = struct.pack("<5i", 0, 1, 0, 500, 0)
        return F.pack_message(F.RECORDSET, 7, [_set_with(struct.pack("<i", 1) + desc + b"\0" * 8)],
                              0, client)
    if kind == "negative_value":
        pkt = jubset.header("disp_order") + jubset.entry(900001, 1, b"A\0") + \
            jubset.entry(900001, 2, b"B\0") + struct.pack("<3i", 900001, 3, -1)
        return F.pack_message(F.RECORDSET, 7, [pkt], 0, client)
    if kind == "unknown_table":
        pkt = jubset.header("disp_order").replace(b"disp_order", b"disp_zzzzz") + \
            jubset.entry(1, 1, b"x\0")
        return F.pack_message(F.RECORDSET, 7, [pkt], 0, client)
    if kind == "notify_no_zero":
        return F.pack_message(F.NOTIFY, 0, [b"0\r\n7\r\nno terminating zero"], 0, client)
    if kind == "notify_one_line":
        return F.pack_message(F.NOTIFY, 0, [b"5\0"], 0, client)
    if kind in ("timetable_size", "timetable_days0", "timetable_slots48", "timetable_short"):
        days, slots, size_delta, cells = 1, 60, 0, 60
        if kind == "timetable_days0":
            days = 0
        if kind == "timetable_slots48":
            slots = 48
        if kind == "timetable_short":
            cells = 10
        block_len = 32 + 4 * cells
        if kind == "timetable_size":
            size_delta = -8
        head = struct.pack("<iiiiiid", block_len + size_delta, days, slots, 1, 0, 1, 45000.0)
        return F.pack_message(F.FREE_TIME_REPLY, 0, [head + b"\0" * (4 * cells)], 0, client)
    if kind == "access_negative":
        blob = struct.pack("<i", 0) + struct.pack("<i", -1) + b"\0" * 20
        return F.pack_message(F.LOGIN_REPLY, 0, [blob], 0, client)
    if kind == "access_children":
        blob = struct.pack("<i", 0) + struct.pack("<i", 1) + b"\0" + struct.pack("<i", 1) + b"\0" + \
            struct.pack("<ii", 0, 0x200001)
        return F.pack_message(F.LOGIN_REPLY, 0, [blob], 0, client)
    if kind == "access_empty":
        return F.pack_message(F.LOGIN_REPLY, 0, [b"\0\0\0\0"], 0, client)
    if kind == "access_far":
        return F.pack_message(F.LOGIN_REPLY, 0, [b"\0\0\0\0" + b"\0" * (0x200000 + 1)], 0, client)
    if kind == "access_short":
        def node(name, value, children):
            raw = name.encode() + b"\0"
            return struct.pack("<i", len(raw)) + raw + struct.pack("<i", 1) + b"\0" + \
                struct.pack("<ii", value, children)
        blob = struct.pack("<i", 0) + node("", 0, 3) + node("USER_MAIN_ACCESS", 15, 0) + \
            node("USER_DEFAULT_ACCESS", 15, 0)
        return F.pack_message(F.LOGIN_REPLY, 0, [blob], 0, client)
    if kind == "recordset_no_descriptors":
        pkt = jubset.header("disp_order", (0, b"")) + jubset.entry(900001, 8, b"Hold\0")
        return F.pack_message(F.RECORDSET, 7, [pkt], 0, client)
    if kind == "recordset_no_entries":
        return F.pack_message(F.RECORDSET, 7, [jubset.header("disp_order")], 0, client)
    if kind == "recordset_zero_id":
        pkt = jubset.header("disp_order") + jubset.entry(0, 8, b"Hold\0") + \
            jubset.entry(900001, 8, b"Hold\0")
        return F.pack_message(F.RECORDSET, 7, [pkt], 0, client)
    if kind == "field_index_minus1":
        pkt = jubset.header("disp_order") + jubset.entry(900001, -1, b"900002\0")
        return F.pack_message(F.RECORDSET, 7, [pkt], 0, client)
    if kind == "timetable_no_states":
        head = struct.pack("<iiiiiid", 32 + 480, 2, 60, 0, 0, 1, 45000.0)
        return F.pack_message(F.FREE_TIME_REPLY, 0, [head + struct.pack("<120i", *([3] * 120))], 0,
                              client)
    if kind == "map_one_byte":
        return F.pack_message(F.MAP_REPLY, 0, [b"\1" * 31], 0, client)
    if kind == "route_bad_segment":
        text = b"Go on"
        seg = struct.pack("<i", 52) + b"\0" * 8 + struct.pack("<ii", len(text), 2) + text + \
            struct.pack("<4d", -97.0, 32.0, -96.0, 33.0)
        blob = struct.pack("<4i", 12, 25, 16050, 1) + seg
        pkt = jubset.encode("disp_round", [(900002, {0: 900002, 1: -97.0, 2: 32.0, 3: -96.0, 4: 33.0,
                                                     6: blob})])
        return F.pack_message(F.RECORDSET, 14, [pkt], 0, client)
    if kind == "login_no_block":
        return F.pack_message(F.LOGIN_REPLY, 0, [], 0, client)
    if kind == "map_short":
        return F.pack_message(F.MAP_REPLY, 0, [b"\1" * 30], 0, client)
    if kind == "route_short":
        pkt = jubset.encode("disp_round", [(900001, {0: 900001, 1: -97.0, 2: 32.0, 3: -96.0,
                                                     4: 33.0, 6: b"\0" * 8})])
        return F.pack_message(F.RECORDSET, 14, [pkt], 0, client)
    if kind == "address_short":
        return F.pack_message(F.ADDRESS_REPLY, 0, [b"\0" * 10], 0, client)
    if kind == "address_nonfinite":
        # One result whose latitude is NaN and longitude +inf.
        out = [b"\0" * 20, struct.pack("<i", 0)]
        for field in (b"0", b"TX", b"Austin", b"1 Main St", b"-1",
                      struct.pack("<idd", 80, float("nan"), float("inf"))):
            out.append(struct.pack("<i", len(field)) + field)
        return F.pack_message(F.ADDRESS_REPLY, 0, [b"".join(out)], 0, client)
    if kind == "recordset_nonfinite":
        # Orders whose coordinates the server wrote as NaN and infinities,
        # then a sound one after them.
        pkt = jubset.encode("disp_order", [
            (900011, {0: 900011, 1: "NF-1", 8: "Hold", 37: "inf", 38: "nan"}),
            (900012, {0: 900012, 1: "NF-2", 8: "Hold", 37: "-Infinity", 38: "32.5"}),
            (900013, {0: 900013, 1: "NF-3", 8: "Hold", 37: "-97.25", 38: "32.5"})])
        return F.pack_message(F.RECORDSET, 7, [pkt], 0, client)
    raise ValueError("unknown malformation '%s'" % kind)


MALFORMED = ("negative_body", "block_overrun", "block_count", "huge_body", "short_header",
             "recordset_short", "recordset_24", "descriptor_overrun", "negative_value",
             "unknown_table", "notify_no_zero", "notify_one_line", "timetable_size",
             "timetable_days0", "timetable_slots48", "timetable_short", "access_negative",
             "access_children", "access_empty", "access_far", "access_short", "login_no_block",
             "recordset_no_descriptors", "recordset_no_entries", "recordset_zero_id",
             "field_index_minus1", "timetable_no_states", "map_short", "map_one_byte",
             "route_short", "route_bad_segment", "address_short", "address_nonfinite",
             "recordset_nonfinite")


def spoil_route(kind, blob):
    """A trips answer's route as the `route` switch spoils it: `short` keeps
    8 bytes, `bad_segment` makes the first segment's size one byte too
    large."""
    if kind == "short":
        return blob[:8]
    if kind == "bad_segment":
        start = 4 + struct.unpack_from("<i", blob, 0)[0]
        size = struct.unpack_from("<i", blob, start)[0]
        return blob[:start] + struct.pack("<i", size + 1) + blob[start + 4:]
    return blob
