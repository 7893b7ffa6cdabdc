#!/usr/bin/env python3
"""Draws the game's small sprites with the standard library only and writes them as PNG.

The files it writes are committed under assets/Resources/Sprites/; run this again only to
change them.

    python3 tools/make-sprites.py [ASSETS_DIR]
"""
import math
import os
import struct
import sys
import zlib

SAMPLES = 4  # per axis, for smooth edges


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, 0..255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def over(dst, src):
    """Source-over of straight-alpha colours (floats 0..1)."""
    sa = src[3]
    da = dst[3] * (1 - sa)
    a = sa + da
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    return tuple((src[i] * sa + dst[i] * da) / a for i in range(3)) + (a,)


def render(size, layers, height=None):
    """layers: list of (inside(x, y) -> bool, colour(x, y) -> rgba floats), back to front.
    The picture is size wide and height (default: size) high."""
    rows = []
    for py in range(height or size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    c = (0.0, 0.0, 0.0, 0.0)
                    for inside, colour in layers:
                        if inside(x, y):
                            c = over(c, colour(x, y))
                    # Average premultiplied, so edges do not darken.
                    acc[0] += c[0] * c[3]
                    acc[1] += c[1] * c[3]
                    acc[2] += c[2] * c[3]
                    acc[3] += c[3]
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            if a > 0:
                rgb = [acc[i] / acc[3] for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row.append(tuple(int(round(v * 255)) for v in rgb) + (int(round(a * 255)),))
        rows.append(row)
    return rows


def solid(r, g, b, a=1.0):
    return lambda x, y: (r, g, b, a)


def disc(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def arc(cx, cy, radius, thickness, from_deg, to_deg):
    """A band of a ring between two angles (degrees, 0 = right, counter-clockwise, y up)."""

    def inside(x, y):
        dx, dy = x - cx, cy - y
        d = math.hypot(dx, dy)
        if abs(d - radius) > thickness / 2:
            return False
        ang = math.degrees(math.atan2(dy, dx)) % 360
        return from_deg <= ang <= to_deg

    return inside


def segment(x0, y0, x1, y1, thickness):
    """A line with round ends."""

    def inside(x, y):
        vx, vy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * vx + (y - y0) * vy) / (vx * vx + vy * vy)))
        return math.hypot(x - (x0 + t * vx), y - (y0 + t * vy)) <= thickness / 2

    return inside


def waiting_face(size=128):
    """An unhappy yellow face: the buyer has waited too long."""
    c = size / 2
    ink = solid(0.23, 0.16, 0.10)

    def face(x, y):
        # Lit from the top left, like the coin icon.
        light = max(0.82, min(1.0, 1.0 - ((x - c) + (y - c)) / (size * 1.6)))
        return (1.0 * light, 0.80 * light, 0.22 * light, 1.0)

    return render(size, [
        (disc(c, c, 0.47 * size), solid(0.86, 0.53, 0.10)),  # rim
        (disc(c, c, 0.43 * size), face),
        (ellipse(c - 0.16 * size, c - 0.02 * size, 0.055 * size, 0.08 * size), ink),
        (ellipse(c + 0.16 * size, c - 0.02 * size, 0.055 * size, 0.08 * size), ink),
        # Brows rising toward the middle: worried, not angry.
        (segment(c - 0.27 * size, c - 0.15 * size, c - 0.09 * size, c - 0.22 * size, 0.045 * size), ink),
        (segment(c + 0.27 * size, c - 0.15 * size, c + 0.09 * size, c - 0.22 * size, 0.045 * size), ink),
        # The frown: the top of a ring below the mouth.
        (arc(c, c + 0.36 * size, 0.19 * size, 0.055 * size, 40, 140), ink),
        # A drop of sweat at the temple.
        (disc(c + 0.33 * size, c - 0.06 * size, 0.06 * size), solid(0.45, 0.75, 1.0)),
        (lambda x, y: abs(x - (c + 0.33 * size)) <= (c - 0.06 * size - y) * 0.6
         and c - 0.2 * size <= y <= c - 0.06 * size, solid(0.45, 0.75, 1.0)),
    ])


def switch_off(width=240, height=120):
    """A switch turned off: the grey track with the white knob at its left end (the track of
    the on state is green with the knob at the right)."""
    knob = 0.4 * height
    return render(width, [
        (lambda x, y: True, solid(0.72, 0.69, 0.64)),
        (disc(0.1 * height + knob, height / 2, knob), solid(1.0, 1.0, 1.0)),
    ], height)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    out = os.path.join(assets, "Resources", "Sprites")
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "WaitingFace.png"), 128, 128, waiting_face())
    write_png(os.path.join(out, "SwitchOff.png"), 240, 120, switch_off())


if __name__ == "__main__":
    main()
