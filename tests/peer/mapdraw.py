"""Map pictures of a view (centre, scale, size) drawn from the state outlines
into a palette image, written as GIF."""

import math
import struct

import gif

DESCRIPTOR = struct.Struct("<Biiidd")  # 29 bytes, packed
MAX_SIDE = 4096

WATER, LAND, BORDER, GRID, CITY, FRAME = range(6)
PALETTE = [(170, 211, 223), (242, 239, 233), (110, 110, 110), (205, 205, 215),
           (200, 40, 40), (60, 60, 60)]


class MapError(Exception):
    pass


def parse_descriptor(block):
    if len(block) < DESCRIPTOR.size:
        raise MapError("map descriptor of %d bytes" % len(block))
    kind, w, h, scale, lon, lat = DESCRIPTOR.unpack_from(block, 0)
    if not (0 < w <= MAX_SIDE and 0 < h <= MAX_SIDE):
        raise MapError("map size %dx%d is out of range" % (w, h))
    if scale <= 0 or not (math.isfinite(lon) and math.isfinite(lat)):
        raise MapError("bad map scale or centre")
    return kind, w, h, scale, lon, lat


def descriptor(w, h, scale, lon, lat, kind=1):
    return DESCRIPTOR.pack(kind, w, h, scale, lon, lat)


class View:
    """The client's projection of a server view: whole pixels per degree."""

    def __init__(self, w, h, scale, lon, lat):
        self.w, self.h, self.scale, self.lon, self.lat = w, h, scale, lon, lat
        self.k = max(1000000 // scale, 1)

    def to_px(self, lon, lat):
        return (self.w // 2 - self.k * (self.lon - lon), self.k * (self.lat - lat) + self.h // 2)

    def bounds(self):
        dlon = (self.w / 2 + 2) / self.k
        dlat = (self.h / 2 + 2) / self.k
        return self.lon - dlon, self.lat - dlat, self.lon + dlon, self.lat + dlat


def render(w, h, scale, lon, lat, outlines, cities=()):
    """The GIF picture of a view."""
    v = View(w, h, scale, lon, lat)
    px = bytearray([WATER if outlines else LAND]) * (w * h)
    west, south, east, north = v.bounds()
    polys = []
    for shapes in outlines.values():
        for poly in shapes:
            xs = [p[0] for p in poly]
            ys = [p[1] for p in poly]
            if max(xs) < west or min(xs) > east or max(ys) < south or min(ys) > north:
                continue
            polys.append([v.to_px(a, b) for a, b in poly])
    _fill(px, w, h, polys, LAND)
    _graticule(px, w, h, v)
    for poly in polys:
        for i in range(len(poly)):
            _line(px, w, h, poly[i - 1], poly[i], BORDER)
    if scale <= 3000:
        for row in cities:
            x, y = v.to_px(row[3], row[2])
            x, y = int(x), int(y)
            for yy in range(y - 1, y + 2):
                if 0 <= yy < h and 0 <= x - 1 and x + 1 < w:
                    px[yy * w + x - 1:yy * w + x + 2] = bytes([CITY]) * 3
    for a, b in (((0, 0), (w - 1, 0)), ((w - 1, 0), (w - 1, h - 1)),
                 ((w - 1, h - 1), (0, h - 1)), ((0, h - 1), (0, 0))):
        _line(px, w, h, a, b, FRAME)
    return gif.encode(w, h, bytes(px), PALETTE)


def _fill(px, w, h, polys, color):
    rows = {}
    for poly in polys:
        n = len(poly)
        for i in range(n):
            x0, y0 = poly[i - 1]
            x1, y1 = poly[i]
            if y0 == y1:
                continue
            if y0 > y1:
                x0, y0, x1, y1 = x1, y1, x0, y0
            r0 = max(int(math.ceil(y0 - 0.5)), 0)
            r1 = min(int(math.ceil(y1 - 0.5)) - 1, h - 1)
            slope = (x1 - x0) / (y1 - y0)
            for r in range(r0, r1 + 1):
                rows.setdefault(r, []).append(x0 + (r + 0.5 - y0) * slope)
    span = bytes([color]) * w
    for r, xs in rows.items():
        xs.sort()
        base = r * w
        for i in range(0, len(xs) - 1, 2):
            a = max(int(math.ceil(xs[i] - 0.5)), 0)
            b = min(int(math.ceil(xs[i + 1] - 0.5)), w)
            if a < b:
                px[base + a:base + b] = span[:b - a]


def _clip(p0, p1, w, h):
    (x0, y0), (x1, y1) = p0, p1
    t0, t1 = 0.0, 1.0
    dx, dy = x1 - x0, y1 - y0
    for p, q in ((-dx, x0), (dx, w - 1 - x0), (-dy, y0), (dy, h - 1 - y0)):
        if p == 0:
            if q < 0:
                return None
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return None
    return (x0 + t0 * dx, y0 + t0 * dy), (x0 + t1 * dx, y0 + t1 * dy)


def _line(px, w, h, p0, p1, color):
    c = _clip(p0, p1, w, h)
    if c is None:
        return
    (x0, y0), (x1, y1) = c
    steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
    for i in range(steps + 1):
        t = i / steps
        x = int(round(x0 + (x1 - x0) * t))
        y = int(round(y0 + (y1 - y0) * t))
        if 0 <= x < w and 0 <= y < h:
            px[y * w + x] = color


def _graticule(px, w, h, v):
    step = 1.0
    for s in (0.01, 0.05, 0.1, 0.5, 1, 2, 5, 10):
        if s * v.k >= 80:
            step = s
            break
    else:
        step = 10
    west, south, east, north = v.bounds()
    lon = math.floor(west / step) * step
    while lon <= east:
        x = int(v.to_px(lon, v.lat)[0])
        if 0 <= x < w:
            for y in range(0, h, 2):
                if px[y * w + x] != 0:
                    px[y * w + x] = GRID
        lon += step
    lat = math.floor(south / step) * step
    while lat <= north:
        y = int(v.to_px(v.lon, lat)[1])
        if 0 <= y < h:
            for x in range(0, w, 2):
                if px[y * w + x] != 0:
                    px[y * w + x] = GRID
        lat += step
