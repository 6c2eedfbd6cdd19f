#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into fuzz/corpus/<harness>/,
made with the test server's own encoders (tests/peer) wherever it has one, so
that every harness starts from what the server really sends. Each run
replaces the seeds it writes; inputs that a fuzzing run found are kept (name
them anything but seed_*)."""

import base64
import datetime
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "peer"))

import faults  # noqa: E402
import framing as F  # noqa: E402
import freetime  # noqa: E402
import geo  # noqa: E402
import gif  # noqa: E402
import items  # noqa: E402
import jubset  # noqa: E402
import mapdraw  # noqa: E402
import rights  # noqa: E402

CORPUS = os.path.join(HERE, "corpus")
# The malformed packets the test server can send; access_far is left out for
# its size (2 MiB).
FAULT_KINDS = [
    "negative_body", "block_overrun", "block_count", "huge_body", "short_header",
    "recordset_short", "recordset_24", "descriptor_overrun", "negative_value", "unknown_table",
    "notify_no_zero", "notify_one_line", "timetable_size", "timetable_days0",
    "timetable_slots48", "timetable_short", "access_negative", "access_children",
    "access_empty", "access_short", "recordset_no_descriptors", "recordset_no_entries",
    "recordset_zero_id", "field_index_minus1", "timetable_no_states",
]


def blocks_of(message_bytes):
    """The blocks of one packed message, as far as they fit."""
    if len(message_bytes) < F.HEADER_SIZE:
        return None, []
    head = F.unpack_header(message_bytes)
    body = message_bytes[F.HEADER_SIZE:]
    out, off = [], 0
    for _ in range(max(head["block_count"], 0)):
        if off + 4 > len(body):
            break
        (n,) = struct.unpack_from("<i", body, off)
        if n < 0 or off + 4 + n > len(body):
            break
        out.append(body[off + 4:off + 4 + n])
        off += 4 + n
    return head["code"], out


def record_sets():
    sets = {
        "order": jubset.encode("disp_order", [
            (900001, {0: 900001, 1: "ORD-1", 8: "Hold", 32: "2026-03-07 14:05", 37: -71.05,
                      38: 42.36}),
            (900002, {0: 900002, 8: "Done", 33: b"notes\0more", 35: 90})]),
        "staff": jubset.encode("disp_staff", [(5, {0: 5, 1: "ST-5", 8: "Ann Lee"})]),
        "area": jubset.encode("disp_area", [(3, {0: 3, 1: "North"})]),
        "round_blob": jubset.encode("disp_round", [(7, {0: 7})]) +
        jubset.entry(7, 9, geo.route_blob(-71.0, 42.0, -70.5, 42.5)[0][:64]),
        "upper_case_name": jubset.encode("disp_area", [(4, {1: "South"})]).replace(
            b"disp_area", b"DISP_AREA"),
        "field_past_columns": jubset.header("disp_serv") + jubset.entry(2, 400, b"x\0"),
    }
    sets.update(fault_blocks(F.RECORDSET))
    return sets


def fault_blocks(code):
    """The first block of each malformed message of the test server that carries this code."""
    found = {}
    for kind in FAULT_KINDS:
        message_code, blocks = blocks_of(faults.malformed(kind, 1))
        if message_code == code and blocks:
            found["fault_" + kind] = blocks[0]
    return found


def access_blobs():
    users = rights.load_users(os.path.join(HERE, "..", "tests", "peer", "users.json"))
    blobs = {"user_" + name: user.blob() for name, user in users.items()}
    custom = rights.User("x", "", 15, 1, {"disp_order": (3, {"status": 1, "staff_id": 0}),
                                          "disp_area": (1, {})})
    blobs["fields"] = custom.blob()
    # A data head before the root, and a description.
    head = b"opaque"
    blobs["data_head"] = struct.pack("<i", len(head)) + head + rights._node("x", "", 0, 1) + \
        rights._node("disp_order", "Orders", 15, 0)
    blobs.update(fault_blocks(F.LOGIN_REPLY))
    return blobs


def time_tables():
    first = datetime.date(2026, 3, 9)
    cells = [(i % 5) for i in range(freetime.SLOTS)]
    tables = {
        "one_day": freetime.table_buffer(first, 1, cells, 1, 9),
        "one_day_cells_only": freetime.table_buffer(first, 1, cells, 1, 9, cells_only=True),
        "two_days_cells_only": freetime.table_buffer(first, 2, cells * 2, 2, cells_only=True),
    }
    tables.update(fault_blocks(F.FREE_TIME_REPLY))
    return tables


def notification(sender, kind, params):
    return F.text_block("\r\n".join([str(sender), str(kind)] + [str(p) for p in params]))


def notifications():
    return {
        "failure": notification(0, 2, ["Request failed.", "Unknown table 'x'."]),
        "change_jubset": notification(4, 3, ["0", "disp_order", "JUBSET", "0", 900001, 900002]),
        "change_delete": notification(4, 3, ["0", "disp_staff", "DELETE",
                                             "delete from disp_staff where JUBNETRECORDID='5'",
                                             5]),
        "geo_failure": notification(0, 5, ["0"]),
        "lf_only": b"7\n1\nfirst\nsecond\n\0",
        "no_zero": b"0\r\n7\r\nno terminating zero",
        "one_line": b"5\0",
    }


def change_statements():
    statements = [
        ("disp_order", "DELETE", "delete from disp_order where JUBNETRECORDID='2' or "
                                 "JUBNETRECORDID='3'"),
        ("disp_staff", "UPDATE", "UPDATE disp_staff SET name='Ann', grid_flag=grid_flag+1 "
                                 "WHERE JUBNETRECORDID=1"),
        ("disp_area", "UPDATE", "update \"disp_area\" set str_id = upper(str_id) where "
                                "JUBNETRECORDID in (1, 2)"),
        ("disp_cust", "DELETE", "DELETE FROM disp_cust WHERE JUBNETRECORDID = "
                                "(SELECT max(JUBNETRECORDID) FROM disp_cust)"),
        # What must be refused: other tables, several statements, schema changes.
        ("disp_order", "DELETE", "DELETE FROM disp_staff"),
        ("disp_order", "UPDATE", "UPDATE disp_order SET grid_flag=1; DELETE FROM disp_area"),
        ("disp_order", "UPDATE", "UPDATE disp_order SET grid_flag=(SELECT count(*) FROM "
                                 "disp_staff)"),
        ("disp_order", "DELETE", "ATTACH DATABASE 'x.db' AS x"),
        ("disp_order", "DELETE", "DROP TABLE disp_order"),
        ("disp_time", "UPDATE", "INSERT INTO disp_time (JUBNETRECORDID) VALUES (9)"),
        ("disp_round", "UPDATE", "WITH r AS (SELECT 1) UPDATE disp_round SET grid_flag=2"),
    ]
    return {"statement_%02d" % i: notification(4, 3, ["0", table, op, sql])
            for i, (table, op, sql) in enumerate(statements)}


def framing_streams():
    order = record_sets()["order"]
    login = rights.load_users(os.path.join(HERE, "..", "tests", "peer", "users.json"))
    streams = {
        "keepalive": F.pack_message(F.KEEPALIVE, 0),
        "request_done": F.pack_message(F.REQUEST_DONE, 1, [], 12, 3),
        "record_set": F.pack_message(F.RECORDSET, 7, [order], 5, 3),
        "login_then_notify": F.pack_message(F.LOGIN_REPLY, 0,
                                            [login["dispatcher"].blob()], 1, 3) +
        F.pack_message(F.NOTIFY, 0, [notifications()["failure"]], 2, 3),
        "empty_blocks": F.pack_message(F.QUERY, 0, [b"", b"", b"x"]),
        "free_time": F.pack_message(F.FREE_TIME_REPLY, 0, [time_tables()["one_day_cells_only"]]),
    }
    for kind in FAULT_KINDS:
        streams["fault_" + kind] = faults.malformed(kind, 3)
    return streams


def ini_files():
    setup = ("[Lumo_Client_Atorization]\r\nDefault_Login=dispatcher\r\nDefault_Database=\r\n"
             "Default_Password=\r\n[Lumo_Client_Connection]\r\nSocket_Port=4000\r\n"
             "Socket_Host=127.0.0.1\r\nAuto_Loading=1\r\nAuto_Connect=0\r\n"
             "[Lumo_Client_Options]\r\nSM_Days=5\r\nFilters_Mode=1\r\nTimeTableMode_Mask=3\r\n")
    return {
        "setup": setup.encode(),
        "comments_lf_bom": b"\xef\xbb\xbf; a comment\nlost=before any section\n[A]\n k = v \n"
                           b"\n[a]\nK=other\n;x=y\n[B\nnoequals\n=novalue\nz=\n",
        "not_utf8": b"[Se\xffct]\r\nk\xfe=v\xfd\r\n",
    }


def filter_files():
    def record(kind, bounds, field, caption, parent):
        return struct.pack("<5i", kind, *bounds) + field + b"\0" + caption + b"\0" + \
            parent + b"\0"
    one = record(5, (2, 3, 152, 27), b"filtstatus", b"Status", b"TBFilters")
    two = record(2, (10, 30, 90, 52), b"filtname", b"<b>Name</b> & co", b"TBFilters")
    return {
        "two_records": one + two,
        "empty_texts": record(6, (160, 3, 300, 27), b"filtzip", b"", b"TBFilters"),
        "cut_in_bounds": one + two[:10],
        "last_text_no_zero": one + two[:-1],
        "unknown_kind": one + record(3, (0, 0, 5, 5), b"x", b"y", b"TBFilters"),
        "short": b"\x01\x01",
    }


def number_texts():
    out = {}
    for i, (value, typ) in enumerate([(12.5, "NUMERIC"), (-71.0523, "NUMERIC"), (7, "INTEGER"),
                                      (1e17, "NUMERIC"), (0.000001, "NUMERIC")]):
        out["server_%d" % i] = jubset.format_value(value, typ).rstrip(b"\0")
    out.update({"comma": b"12,5", "blanks": b"  -3 ", "exponent": b"1e5", "word": b"abc",
                "double_bits": struct.pack("<d", 2.5)})
    return out


def date_texts():
    return {
        "date_time": b"2026-03-07 14:05",
        "seconds": b"2026-03-07 14:05:59",
        "before_day_zero": b"1899-12-29 06:00:00.5",
        "no_leap_century": b"1900-02-29 12:00:00",
        "date": b"2024-02-29",
        "time": b"23:59:59",
        "bad_month": b"2026-13-01",
        "big_group": b"99999-1-1",
        "stamp_bits": struct.pack("<i", -125) + b"x",
    }


def geo_map_descriptors():
    base = mapdraw.descriptor(1269, 903, 33000, -97.3, 36.195)
    view = mapdraw.descriptor(1256, 1004, 7000, -99.0, 39.0)
    return {
        "base_view": base,
        "server_view_reply": view + b"\0GIF89a",
        "no_scale": mapdraw.descriptor(1256, 1004, 0, -99.0, 39.0, kind=0),
        "short": view[:28],
    }


def geo_map_replies():
    view = mapdraw.descriptor(64, 48, 7000, -99.0, 39.0)
    picture = mapdraw.render(64, 48, 7000, -99.0, 39.0, {})
    return {
        "one_byte": view + b"\0G",
        "thirty": view + b"\0",
        "picture": view + b"\0" + picture,
        "picture_odd": view + b"\0" + picture + (b"" if len(picture) % 2 else b"!"),
    }


def address_replies():
    def field(data):
        return struct.pack("<i", len(data)) + data

    def result(state, city, quality):
        return (field(b"x") + field(state) + field(city) + field(b"1 Main St") + field(b"-1") +
                field(struct.pack("<idd", quality, 29.4, -98.5)))

    head = bytes(20)
    return {
        "three": head + struct.pack("<i", 0) + result(b"TX", b"A", 5) + result(b"TX", b"B", 7) +
        result(b"NM", b"C", 6),
        "not_found": head + struct.pack("<i", 1),
        "negative": head + struct.pack("<i", 0) + result(b"TX", b"A", 5) + struct.pack("<i", -4),
        "short_position": head + struct.pack("<i", 0) + field(b"x") + field(b"TX") + field(b"A") +
        field(b"") + field(b"") + field(bytes(19)),
    }


def find_results():
    """Search replies: the first byte chooses one set or two of one reply
    (bit 0) and no request number (bit 1)."""
    reply = jubset.encode("disp_cust", [(5, {0: 5, 1: "NQC-5", 9: "Smith"}),
                                        (9, {0: 9, 9: "Smithers"}), (5, {0: 5})])
    sets = {"one": b"\0" + reply, "twice": b"\1" + reply, "no_request": b"\3" + reply,
            "other_table": b"\0" + record_sets()["order"]}
    for kind in ("negative_value", "recordset_zero_id", "recordset_no_entries"):
        code, blocks = blocks_of(faults.malformed(kind, 1))
        if code == F.RECORDSET and blocks:
            sets["fault_" + kind] = b"\1" + blocks[0]
    return sets


def items_packages():
    import random
    rnd = random.Random(5)
    catalogue = [(1, "NQI-1", "Washer", "Washer (standard)", 120.5, 162.68, 5.0),
                 (2, "NQI-2", "Dryer", "", 80.0, 108.0, 0.0)]
    seeds = {"example": items.encode([[("item_no", "A1"), ("item_name", "")]]),
             "empty": b"", "none": struct.pack("<i", 0), "negative": struct.pack("<i", -1),
             "field_count_0": struct.pack("<2i", 1, 0),
             "huge_count": struct.pack("<2i", 2**31 - 1, 0),
             "huge_length": struct.pack("<3i", 1, 1, 2**31 - 1)}
    for n in range(4):
        seeds["demo_%d" % n] = items.demo_package(rnd, catalogue)
    return seeds


# Qt's state of a window with one dock on the left and one on the right, as
# QMainWindow::saveState writes it: the version marker and version, the dock
# marker 0xfd, the area count, then per area its index, size and items.
TWO_DOCK_STATE = bytes.fromhex(
    "000000ff00000000fd00000002000000000000000000000000fc0200000001fb00000002"
    "00610100000000ffffffff0000002100ffffff000000010000000000000000fc02000000"
    "01fb0000000200620100000000ffffffff0000002100ffffff0000000000000000000000"
    "04000000040000000800000008fc00000000")
# Where the second area's index stands in it.
SECOND_AREA_INDEX_AT = 55


def with_second_area(index):
    state = bytearray(TWO_DOCK_STATE)
    state[SECOND_AREA_INDEX_AT:SECOND_AREA_INDEX_AT + 4] = struct.pack(">I", index)
    return bytes(state)


def window_settings():
    """nuq_setup6.dat, nuq_iface6.dat and nuq_editors6.dat after 0x1E bytes.
    The damaged layouts crashed the window at every start before layouts
    were checked."""
    setup = ini_files()["setup"]
    iface = ("[MAINFRM_IFACE_]\r\nForm_State=0\r\nForm_Left=10\r\nForm_Top=10\r\n"
             "Form_Right=900\r\nForm_Bottom=700\r\nPages_view_mode=1\r\nTools_view_mode=2\r\n"
             "Toolbar_Skin=2\r\nGeo_Tool_Down_3=1\r\nEditor_Left=5\r\nEditor_Right=300\r\n"
             "Editor_Top=5\r\nEditor_Bottom=400\r\nEditor_Tree=150\r\nUse_Rounds=0\r\n"
             "[MAINFRM_IFACE_OrdersGrid]\r\nstatus_Visible=0\r\nstatus_Width=90\r\n"
             "status_Pos=0\r\n").encode()
    editors = (b"[MAIN_DISP_ORDER]\r\nstatus_Visible=0\r\nCaption_Width=120\r\n")

    def docks(section, state):
        return b"[" + section + b"]\r\nWindow_State=" + base64.b64encode(state) + b"\r\n"

    sep = b"\x1e"
    return {
        "plain": setup + sep + iface + sep + editors,
        "layout_area_1032195": setup + sep + iface +
        docks(b"MAINFRM_Docks", with_second_area(1032195)) + sep + editors,
        "layout_area_int_max": sep + docks(b"MAINFRM_Docks", with_second_area(0x7fffffff)),
        "dialog_layout_damaged": sep + sep +
        docks(b"OPTIMIZE_FRM_TB", with_second_area(1032195)),
        "layout_qt_kept": sep + docks(b"MAINFRM_Docks", TWO_DOCK_STATE),
    }


def geo_pictures():
    """Map pictures as a code-107 reply carries them. The two with a logical
    screen larger than their first frame passed the side limit."""
    def with_screen(picture, width, height):
        return picture[:6] + struct.pack("<HH", width, height) + picture[10:]

    palette = [(0, 0, 0), (255, 255, 255)]
    return {
        "map": mapdraw.render(64, 48, 7000, -99.0, 39.0, {}),
        "screen_9000x9_frame_1x9": with_screen(gif.encode(1, 9, bytes(9), palette), 9000, 9),
        "screen_353x32768_frame_353x1":
            with_screen(gif.encode(353, 1, bytes(353), palette), 353, 32768),
        "not_a_picture": b"GIF89a but no more",
    }


HARNESSES = {
    "record_set": record_sets,
    "access_rights": access_blobs,
    "free_time_table": time_tables,
    "message_reader": framing_streams,
    "server_notification": notifications,
    "change_statement": change_statements,
    "ini_file": ini_files,
    "filter_records": filter_files,
    "number_text": number_texts,
    "date_text": date_texts,
    "geo_map_descriptor": geo_map_descriptors,
    "geo_map_reply": geo_map_replies,
    "address_reply": address_replies,
    "find_result": find_results,
    "items_package": items_packages,
    "window_settings": window_settings,
    "geo_picture": geo_pictures,
}


def main():
    for harness, make in HARNESSES.items():
        folder = os.path.join(CORPUS, harness)
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(folder):
            if name.startswith("seed_"):
                os.remove(os.path.join(folder, name))
        for name, data in make().items():
            with open(os.path.join(folder, "seed_" + name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
