"""Free-time tables: per day and quarter hour from 06:00 (60 a day) the id of
a person free for the order's duration, from the personnel's time masks and
the orders already scheduled."""

import datetime
import struct

import geo

SLOTS = 60


def parse_date(text):
    return datetime.datetime.strptime(text.strip(), "%Y-%m-%d").date()


def day_mask(lo, hi):
    """64-bit mask from the two signed 32-bit words; set bits are unavailable."""
    return ((int(hi or 0) & 0xFFFFFFFF) << 32) | (int(lo or 0) & 0xFFFFFFFF)


def slot_of(appointment):
    """(date, slot) of "yyyy-mm-dd hh:nn", None when unreadable."""
    try:
        t = datetime.datetime.strptime(appointment.strip()[:16], "%Y-%m-%d %H:%M")
    except (ValueError, AttributeError):
        return None
    minutes = (t.hour - 6) * 60 + t.minute
    return t.date(), minutes // 15


def compute(con, area_id, first, last, xtype="", staff_id=0, staff_count=-1, order_ids=(),
            options=0):
    """(days, cells): cells[d * 60 + s] = a free person's staff id or 0."""
    days = (last - first).days + 1
    if days < 1 or days > 366:
        raise ValueError("day range of %d days" % days)
    durations = [r[0] for r in con.execute(
        "SELECT timetowork FROM disp_order WHERE order_id IN (%s)" % ",".join("?" * len(order_ids)),
        list(order_ids))] if order_ids else []
    need = max(1, -(-max([d or 15 for d in durations] or [15]) // 15))

    rows = con.execute(
        "SELECT s.staff_id, s.timemasklo, s.timemaskhi, st.xtype, st.staff_level "
        "FROM disp_serv s JOIN disp_staff st ON st.staff_id = s.staff_id "
        "WHERE s.area_id = ? ORDER BY s.staff_id", (area_id,)).fetchall()
    people = [r for r in rows if not staff_id or r[0] == staff_id]
    typed = [r for r in people if xtype and r[3] == xtype]
    people = typed or people
    if options & 1:  # work level first
        people.sort(key=lambda r: (-(r[4] or 0), r[0]))
    if staff_count and staff_count > 0:
        people = people[:staff_count]
    ids = [r[0] for r in people]

    overrides = {}
    busy = {}
    if ids:
        marks = ",".join("?" * len(ids))
        for sid, wdate, lo, hi in con.execute(
                "SELECT staff_id, wdate, timemasklo, timemaskhi FROM disp_time "
                "WHERE area_id = ? AND staff_id IN (%s) AND wdate BETWEEN ? AND ?" % marks,
                [area_id] + ids + [first.strftime("%Y-%m-%d"), last.strftime("%Y-%m-%d")]):
            try:
                overrides[(sid, parse_date(wdate))] = day_mask(lo, hi)
            except ValueError:
                pass
        exclude = set(order_ids)
        for oid, sid, app, minutes in con.execute(
                "SELECT order_id, staff_id, appointment, timetowork FROM disp_order "
                "WHERE staff_id IN (%s) AND (status='Scheduled' OR status='Completed') "
                "AND appointment >= ? AND appointment < ?" % marks,
                ids + [first.strftime("%Y-%m-%d"),
                       (last + datetime.timedelta(days=1)).strftime("%Y-%m-%d")]):
            if oid in exclude:
                continue
            at = slot_of(app)
            if at is None:
                continue
            day, slot = at
            for s in range(slot, slot + max(1, -(-(minutes or 15) // 15))):
                if 0 <= s < SLOTS:
                    busy[(sid, day)] = busy.get((sid, day), 0) | (1 << s)
    load = {sid: 0 for sid in ids}
    cells = [0] * (days * SLOTS)
    for d in range(days):
        day = first + datetime.timedelta(days=d)
        masks = []
        for sid, lo, hi, _x, _l in people:
            m = overrides.get((sid, day), day_mask(lo, hi)) | busy.get((sid, day), 0)
            masks.append((sid, m))
        if options & 2:  # least loaded first
            masks.sort(key=lambda p: (load[p[0]], p[0]))
        for s in range(SLOTS - need + 1):
            window = ((1 << need) - 1) << s
            for sid, m in masks:
                if m & window == 0:
                    cells[d * SLOTS + s] = sid
                    load[sid] += 1
                    break
    return days, cells


def table_buffer(first, days, cells, area_id, head_id=0, cells_only=False):
    """The free-time reply block: head, staff cells, and unless cells_only the
    slot states (1 someone free, 0 nobody) and the two pair arrays."""
    body = struct.pack("<%di" % len(cells), *cells)
    if not cells_only:
        body += struct.pack("<%di" % len(cells), *[1 if c else 0 for c in cells])
        body += b"".join(struct.pack("<ii", c, 0) for c in cells)
        body += bytes(8 * len(cells))
    size = 32 + len(body)
    head = struct.pack("<iiiiiid", size, days, SLOTS, 1 if cells_only else 0, head_id, area_id,
                       geo.date_value(first))
    return head + body
