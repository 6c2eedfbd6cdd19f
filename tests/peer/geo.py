"""Reference geography: the US city table (or a small built-in list when the
table is absent), state outlines, distances and routes."""

import json
import math
import os
import sqlite3
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
CITY_DB = os.path.join(REPO, "data", "KTTables", "US_City.db")
STATE_DB = os.path.join(REPO, "data", "KTTables", "US_State.db")
OUTLINES = os.path.join(HERE, "us_states.json")

# Used when the city table is not there: (state, city, lat, lon).
FALLBACK_CITIES = [
    ("TX", "Dallas", 32.7767, -96.7970), ("TX", "Fort Worth", 32.7555, -97.3308),
    ("TX", "Arlington", 32.7357, -97.1081), ("TX", "Plano", 33.0198, -96.6989),
    ("TX", "Houston", 29.7604, -95.3698), ("TX", "Pasadena", 29.6911, -95.2091),
    ("TX", "Austin", 30.2672, -97.7431), ("TX", "Round Rock", 30.5083, -97.6789),
    ("CA", "Los Angeles", 34.0522, -118.2437), ("CA", "Long Beach", 33.7701, -118.1937),
    ("CA", "Pasadena", 34.1478, -118.1445), ("CA", "San Francisco", 37.7749, -122.4194),
    ("CA", "Oakland", 37.8044, -122.2712), ("CA", "San Jose", 37.3382, -121.8863),
    ("NY", "New York", 40.7128, -74.0060), ("NY", "Yonkers", 40.9312, -73.8988),
    ("NY", "Buffalo", 42.8864, -78.8784), ("IL", "Chicago", 41.8781, -87.6298),
    ("IL", "Evanston", 42.0451, -87.6877), ("IL", "Naperville", 41.7508, -88.1535),
    ("FL", "Miami", 25.7617, -80.1918), ("FL", "Hialeah", 25.8576, -80.2781),
    ("FL", "Orlando", 28.5383, -81.3792), ("FL", "Tampa", 27.9506, -82.4572),
    ("GA", "Atlanta", 33.7490, -84.3880), ("GA", "Marietta", 33.9526, -84.5499),
    ("AZ", "Phoenix", 33.4484, -112.0740), ("AZ", "Mesa", 33.4152, -111.8315),
    ("AZ", "Tempe", 33.4255, -111.9400), ("WA", "Seattle", 47.6062, -122.3321),
    ("WA", "Bellevue", 47.6101, -122.2015), ("CO", "Denver", 39.7392, -104.9903),
    ("CO", "Aurora", 39.7294, -104.8319),
]


class Cities:
    """City look-up by state and name; coordinates as (lat, lon)."""

    def __init__(self, path=CITY_DB):
        self.rows = []
        if path and os.path.exists(path):
            try:
                con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
                try:
                    self.rows = [(str(s).strip().upper(), str(c).strip(), float(la), float(lo))
                                 for s, c, la, lo in con.execute(
                                     "select state, city, lat, lon from US_City "
                                     "where lat is not null and lon is not null")]
                finally:
                    con.close()
            except sqlite3.Error:
                self.rows = []
        self.from_table = bool(self.rows)
        if not self.rows:
            self.rows = list(FALLBACK_CITIES)
        self.index = {}
        for row in self.rows:
            self.index.setdefault((row[0], row[1].lower()), row)

    def find(self, state, city):
        """(state, city, lat, lon) of an exact match (letter case ignored);
        any state when none is given; None when not found."""
        city = (city or "").strip().lower()
        state = (state or "").strip().upper()
        if not city:
            return None
        if state:
            return self.index.get((state, city))
        for row in self.rows:
            if row[1].lower() == city:
                return row
        return None

    def find_all(self, state, city):
        """Every exact match (letter case ignored), in one state or in all."""
        city = (city or "").strip().lower()
        state = (state or "").strip().upper()
        if not city:
            return []
        return [r for r in self.rows if r[1].lower() == city and (not state or r[0] == state)]

    def in_box(self, west, south, east, north):
        return [r for r in self.rows if south <= r[2] <= north and west <= r[3] <= east]


def load_outlines(path=OUTLINES):
    """{code: [polygon, ...]} with polygons as [(lon, lat), ...]; empty when
    the file is absent or unreadable."""
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
    except (OSError, ValueError):
        return {}
    out = {}
    for code, item in doc.items():
        polys = []
        for poly in (item or {}).get("polygons", []) if isinstance(item, dict) else []:
            # A polygon is a ring of points, or a list of rings (outline and
            # holes); rings are filled even-odd, so holes stay open.
            rings = poly if poly and poly[0] and isinstance(poly[0][0], list) else [poly]
            for ring in rings:
                try:
                    pts = [(float(p[0]), float(p[1])) for p in ring if len(p) >= 2]
                except (TypeError, ValueError):
                    continue
                if len(pts) >= 3:
                    polys.append(pts)
        if polys:
            out[code] = polys
    return out


EARTH_MILES = 3958.8
ROAD_FACTOR = 1.3   # roads are longer than the great circle
SPEED_MPH = 40.0
UNITS_PER_MILE = 1605  # the client shows distance / 1605 as miles


def great_circle_miles(lon1, lat1, lon2, lat2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    dp, dl = p2 - p1, math.radians(lon2 - lon1)
    a = math.sin(dp / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(dl / 2) ** 2
    return 2 * EARTH_MILES * math.asin(min(1.0, math.sqrt(a)))


def great_circle_points(lon1, lat1, lon2, lat2, n):
    """n + 1 points from the first to the second point along the great circle."""
    p1, l1, p2, l2 = map(math.radians, (lat1, lon1, lat2, lon2))
    d = 2 * math.asin(min(1.0, math.sqrt(math.sin((p2 - p1) / 2) ** 2 + math.cos(p1) * math.cos(p2)
                                         * math.sin((l2 - l1) / 2) ** 2)))
    if d < 1e-12:
        return [(lon1, lat1)] * (n + 1)
    out = []
    for i in range(n + 1):
        f = i / n
        a = math.sin((1 - f) * d) / math.sin(d)
        b = math.sin(f * d) / math.sin(d)
        x = a * math.cos(p1) * math.cos(l1) + b * math.cos(p2) * math.cos(l2)
        y = a * math.cos(p1) * math.sin(l1) + b * math.cos(p2) * math.sin(l2)
        z = a * math.sin(p1) + b * math.sin(p2)
        out.append((math.degrees(math.atan2(y, x)), math.degrees(math.atan2(z, math.hypot(x, y)))))
    return out


def route_blob(lon1, lat1, lon2, lat2):
    """A route description: header (time in minutes, distance in route units,
    segment count), then segments of text and points along the great circle."""
    miles = great_circle_miles(lon1, lat1, lon2, lat2) * ROAD_FACTOR
    minutes = int(round(miles / SPEED_MPH * 60))
    units = int(round(miles * UNITS_PER_MILE))
    pts = great_circle_points(lon1, lat1, lon2, lat2, 8)
    half = len(pts) // 2
    legs = [("Start at %.4f, %.4f and drive %.1f miles" % (lat1, lon1, miles / 2), pts[:half + 1]),
            ("Arrive at %.4f, %.4f" % (lat2, lon2), pts[half:])]
    segs = []
    for text, points in legs:
        raw = text.encode()
        body = (b"\0" * 8 + struct.pack("<ii", len(raw), len(points)) + raw
                + b"".join(struct.pack("<dd", lo, la) for lo, la in points))
        segs.append(struct.pack("<i", len(body)) + body)
    head = struct.pack("<iii", minutes, units, len(segs))
    return struct.pack("<i", len(head)) + head + b"".join(segs), minutes, units


def date_value(day):
    """A date as the client's double: days since 1899-12-30."""
    import datetime
    return float((day - datetime.date(1899, 12, 30)).days)
