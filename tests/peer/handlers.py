"""Answers to the client's requests, one function per message code. Each
takes the server, the client and the message and sends its replies through
the server; an error raised here becomes the failure notice of the request."""

import asyncio
import struct

import framing as F
import faults as faults_mod
import freetime
import geo
import jubset
import mapdraw
import rights
import schema
from store import StoreError, parse_delete, parse_insertnext

ROWS_PER_BLOCK = 400
ACCESS_DENIED = "Access denied: you have no permission for this operation."


class RequestError(Exception):
    """A request refused with a text for the client."""


def _need(client, table, bits, fields=()):
    if not client.user.allows(table, bits, fields):
        raise RequestError(ACCESS_DENIED)


async def query(server, client, msg):
    if len(msg.blocks) != 1:
        raise RequestError("A query carries exactly one text block.")
    text = F.block_text(msg.blocks[0]).strip()
    head = text[:16].lower()
    if head.startswith("insertnext"):
        await insert_next(server, client, msg, text)
    elif head.startswith("delete"):
        await delete(server, client, msg, text)
    else:
        await select(server, client, msg, text)
    await server.done(client, msg)


async def select(server, client, msg, text):
    if not text.lower().startswith("select"):
        raise RequestError("Only SELECT queries, deletes and INSERTNEXT commands are accepted.")
    try:
        table, cur = server.store.select(text, client.user)
    except StoreError as e:
        raise RequestError(str(e))
    mapper = server.store.row_mapper(table, cur)
    head = jubset.header(table)
    cols = schema.TABLES[table]
    while True:
        try:
            rows = cur.fetchmany(ROWS_PER_BLOCK)
        except Exception as e:  # an error while stepping through the result
            raise RequestError("Query failed: %s" % e)
        if not rows:
            break
        parts = [head]
        for row in rows:
            rid, fields = mapper(row)
            for idx in sorted(fields):
                parts.append(jubset.entry(rid, idx, jubset.format_value(fields[idx], cols[idx][1])))
        await server.send(client, [F.Message(F.RECORDSET, msg.param, [b"".join(parts)],
                                             msg.request, client.id)])
        await asyncio.sleep(0)


async def delete(server, client, msg, text):
    try:
        table, ids = parse_delete(text)
    except StoreError as e:
        raise RequestError(str(e))
    _need(client, table, rights.DELETE)
    server.store.delete(table, ids)
    await server.notify_change(client, table, "DELETE", text, ids)


async def insert_next(server, client, msg, text):
    try:
        key, table, values, returns = parse_insertnext(text)
    except StoreError as e:
        raise RequestError(str(e))
    _need(client, table, rights.CREATE)
    new_id = server.store.insert(table, values)
    rec = server.store.record(table, new_id, returns)
    await server.send(client, [F.Message(F.RECORDSET, msg.param,
                                         [jubset.encode(table, [(new_id, rec)])],
                                         msg.request, client.id)])


async def save(server, client, msg):
    if len(msg.blocks) != 1:
        raise RequestError("A save carries exactly one record set.")
    try:
        table, ids = server.store.apply_set(msg.blocks[0], client.user)
    except PermissionError:
        raise RequestError(ACCESS_DENIED)
    except StoreError as e:
        raise RequestError(str(e))
    await server.done(client, msg)
    if ids:
        await server.notify_change(client, table, "JUBSET", "", ids)


async def trips_flush(server, client, msg):
    await server.done(client, msg)


def _texts(msg):
    return [F.block_text(b) for b in msg.blocks]


async def area_search(server, client, msg):
    t = _texts(msg)
    if len(t) < 9:
        raise RequestError("A served-area search carries at least nine text blocks.")
    try:
        rid = int(t[0])
    except ValueError:
        raise RequestError("Bad record id '%s'." % t[0])
    table = t[6].lower()
    if table not in schema.TABLES:
        raise RequestError("Unknown table '%s'." % t[6])
    area_field, coord_fields = t[7].lower(), [c.lower() for c in t[8:]]
    idx = [schema.field_index(table, f) for f in [area_field] + coord_fields]
    if min(idx) <= 0:  # unknown, or the key, which a search never changes
        raise RequestError("Unknown field in the served-area search.")
    _need(client, table, rights.CHANGE, [area_field] + coord_fields)
    point = None
    city = server.cities.find(t[2], t[3])
    if city:
        point = (city[3], city[2])
    else:
        rec = server.store.record(table, rid, coord_fields[:2]) if len(coord_fields) >= 2 else None
        if rec:
            lon, lat = rec[idx[1]], rec[idx[2]]
            if lon is not None and lat is not None and abs(lon) >= 0.1 and abs(lat) >= 0.1:
                point = (float(lon), float(lat))
    if point is None or server.store.record(table, rid, [schema.key_column(table)]) is None:
        # Not found: a geographic failure of this request, not of the whole part.
        await server.send(client, [F.Message(F.NOTIFY, 0, [F.text_block("0\r\n5\r\n1")],
                                             msg.request, client.id)])
        return
    lon, lat = point
    row = server.store.con.execute(
        "SELECT area_id FROM disp_area WHERE frlon <= ? AND ? <= tolon AND frlat <= ? AND ? <= tolat "
        "AND area_id <> 0 ORDER BY (tolon - frlon) * (tolat - frlat) LIMIT 1",
        (lon, lon, lat, lat)).fetchone()
    area = row[0] if row else 0
    values = {area_field: area}
    for i, f in enumerate(coord_fields):
        values[f] = lon if i % 2 == 0 else lat
    server.store.update(table, rid, values)
    fields = {schema.field_index(table, k): v for k, v in values.items()}
    await server.send(client, [F.Message(F.RECORDSET, msg.param, [jubset.encode(table, [(rid, fields)])],
                                         msg.request, client.id)])
    await server.done(client, msg)
    await server.notify_change(client, table, "JUBSET", "", [rid])


async def trips(server, client, msg):
    if not msg.blocks or any(len(b) != 32 for b in msg.blocks):
        raise RequestError("A trips request carries 32-byte blocks.")
    records = []
    con = server.store.con
    spoil = server.faults.route
    for number, b in enumerate(msg.blocks):
        lon1, lat1, lon2, lat2 = struct.unpack("<4d", b)
        if spoil == "missing" and number == 0:
            continue  # the first asked leg gets no row
        blob, _, _ = geo.route_blob(lon1, lat1, lon2, lat2)
        blob = faults_mod.spoil_route(spoil, blob)
        row = con.execute("SELECT round_id FROM disp_round WHERE longitude1=? AND latitude1=? AND "
                          "longitude2=? AND latitude2=?", (lon1, lat1, lon2, lat2)).fetchone()
        if row:
            rid = row[0]
            server.store.update("disp_round", rid, {"rounddesc": blob})
        else:
            rid = server.store.insert("disp_round", {"longitude1": lon1, "latitude1": lat1,
                                                     "longitude2": lon2, "latitude2": lat2,
                                                     "block_user": 0, "rounddesc": blob})
        records.append((rid, {0: rid, 1: lon1, 2: lat1, 3: lon2, 4: lat2, 5: 0, 6: blob}))
    await server.send(client, [F.Message(F.RECORDSET, msg.param,
                                         [jubset.encode("disp_round", records)],
                                         msg.request, client.id)])
    await server.done(client, msg)


def address_reply(results, not_found):
    """A reply block: 20 unread bytes, the not-found flag, then six fields per
    result (the last the quality, latitude and longitude)."""
    out = [b"\0" * 20, struct.pack("<i", 1 if not_found else 0)]
    for state, city, street, zipc, quality, lat, lon in results:
        for field in (b"0", state.encode(), city.encode(), street.encode(),
                      (zipc or "-1").encode(), struct.pack("<idd", quality, lat, lon)):
            out.append(struct.pack("<i", len(field)) + field)
    return b"".join(out)


async def address_search(server, client, msg):
    t = _texts(msg)
    if len(t) != 6:
        raise RequestError("An address search carries six text blocks.")
    _code, _country, state, city, street, zipc = t
    found = server.cities.find_all(state, city)[:20]
    results = [(f[0], f[1], street.strip() or "CITY POINT", zipc.strip(), 80 if street.strip() else 40,
                f[2], f[3]) for f in found]
    block = address_reply(results, not results)
    await server.send(client, [F.Message(F.ADDRESS_REPLY, 0, [block], msg.request, client.id)])
    await server.done(client, msg)


async def map_picture(server, client, msg):
    if len(msg.blocks) != 1:
        raise RequestError("A map request carries one descriptor block.")
    try:
        _kind, w, h, scale, lon, lat = mapdraw.parse_descriptor(msg.blocks[0])
    except mapdraw.MapError as e:
        raise RequestError(str(e))
    picture = await asyncio.get_running_loop().run_in_executor(
        None, mapdraw.render, w, h, scale, lon, lat, server.outlines, server.cities.rows)
    await server.send(client, [F.Message(F.MAP_REPLY, 0, [msg.blocks[0][:29] + b"\0" + picture],
                                         msg.request, client.id)])
    await server.done(client, msg)


async def free_time(server, client, msg):
    t = _texts(msg)
    if len(t) < 10:
        raise RequestError("A free-time request carries at least ten text blocks.")
    _need(client, "disp_order", rights.CHANGE, ["appointment", "staff_id", "status"])
    try:
        area = int(t[0])
        first = freetime.parse_date(t[1])
        last = freetime.parse_date(t[2])
        # Block 8 (use home points) changes nothing here: slots are not routed.
        staff_id, options, count = int(t[5]), int(t[6]), int(t[8])
        int(t[7])
        orders = [int(x) for x in t[9:]]
    except ValueError as e:
        raise RequestError("Bad free-time request: %s" % e)
    try:
        days, cells = freetime.compute(server.store.con, area, first, last, t[3], staff_id, count,
                                       orders, options)
    except ValueError as e:
        raise RequestError("Bad free-time request: %s" % e)
    block = freetime.table_buffer(first, days, cells, area, orders[0] if orders else 0)
    await server.send(client, [F.Message(F.FREE_TIME_REPLY, 0, [block], msg.request, client.id)])
    await server.done(client, msg)


HANDLERS = {
    F.QUERY: query,
    F.RECORDSET: save,
    F.TRIPS_FLUSH: trips_flush,
    F.AREA_SEARCH: area_search,
    F.TRIPS: trips,
    F.ADDRESS_SEARCH: address_search,
    F.MAP_REQUEST: map_picture,
    F.FREE_TIME: free_time,
}
