"""The message log: one JSON line per message in and out, with its blocks
decoded as far as the code tells how. Log-in passwords are never written."""

import json
import struct
import time

import framing as F
import jubset
import mapdraw

TEXT_CODES = {F.QUERY, F.NOTIFY, F.AREA_SEARCH, F.ADDRESS_SEARCH, F.FREE_TIME}


def decode_blocks(msg):
    code = msg.code
    out = []
    for i, b in enumerate(msg.blocks):
        if code == F.LOGIN:
            out.append("<password withheld>" if i == 1 else F.block_text(b))
        elif code in TEXT_CODES:
            out.append(F.block_text(b))
        elif code == F.RECORDSET:
            try:
                table, count, _d, entries = jubset.decode(b)
                ids = sorted({e[0] for e in entries})
                out.append({"table": table, "descriptors": count, "entries": len(entries),
                            "records": len(ids), "ids": ids[:20]})
            except jubset.JubSetError as e:
                out.append({"bad_record_set": str(e), "bytes": len(b)})
        elif code == F.LOGIN_REPLY:
            out.append({"access_blob_bytes": len(b)})
        elif code == F.MAP_REQUEST or code == F.MAP_REPLY:
            try:
                kind, w, h, scale, lon, lat = mapdraw.DESCRIPTOR.unpack_from(b, 0)
                out.append({"width": w, "height": h, "scale": scale, "lon": lon, "lat": lat,
                            "picture_bytes": max(len(b) - 30, 0) if code == F.MAP_REPLY else 0})
            except struct.error:
                out.append({"bytes": len(b)})
        elif code == F.TRIPS and len(b) == 32:
            out.append(list(struct.unpack("<4d", b)))
        elif code == F.FREE_TIME_REPLY and len(b) >= 32:
            size, days, slots, flag, head, area, start = struct.unpack_from("<iiiiiid", b, 0)
            out.append({"size": size, "days": days, "slots": slots, "cells_only": flag,
                        "id": head, "area": area, "start": start})
        else:
            out.append({"hex": b[:64].hex(), "bytes": len(b)})
    return out


class MessageLog:
    def __init__(self, path):
        self.f = open(path, "a", encoding="utf-8")

    def write(self, rec):
        rec["time"] = round(time.time(), 3)
        self.f.write(json.dumps(rec, ensure_ascii=False) + "\n")
        self.f.flush()

    def message(self, direction, client, msg):
        self.write({"dir": direction, "client": client, "code": msg.code, "param": msg.param,
                    "request": msg.request, "header_client": msg.client,
                    "blocks": decode_blocks(msg)})

    def note(self, client, text):
        self.write({"dir": "note", "client": client, "text": text})

    def close(self):
        self.f.close()
