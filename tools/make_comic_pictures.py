#!/usr/bin/env python3
"""Draws the intro comic's pictures under assets/TumboRocket/Cutscene/ (PNG, committed).

Each picture is a colour image (RGB) and its "_alpha" twin (grey levels: the panel's rounded
outline with a soft edge). Three panels, two frames each:
  Comic1_1, Comic1_2: the rocket on its pad at night, the fuse fizzing.
  Comic2_<pilot>_1, Comic2_<pilot>_2 (pilot Tavik or Zelka): the pilot in the cockpit window,
    winking on the second frame.
  Comic3_1, Comic3_2: the rocket climbing past the clouds, its flame flickering.
Run from the repository root.
"""
import math
import os
import struct
import zlib

W, H = 240, 160
OUT = "assets/TumboRocket/Cutscene"


def png(path, rows, channels):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    colour_type = {1: 0, 3: 2}[channels]
    header = struct.pack(">IIBBBBB", W, H, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def lerp(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Canvas:
    def __init__(self, top, bottom):
        self.px = [[lerp(top, bottom, y / (H - 1)) for _ in range(W)] for y in range(H)]

    def fill(self, inside, colour):
        for y in range(H):
            for x in range(W):
                if inside(x + 0.5, y + 0.5):
                    self.px[y][x] = colour

    def circle(self, cx, cy, r, colour):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.fill(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, colour)

    def triangle(self, a, b, c, colour):
        def side(p, q, x, y):
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

        def inside(x, y):
            s = (side(a, b, x, y), side(b, c, x, y), side(c, a, x, y))
            return all(v >= 0 for v in s) or all(v <= 0 for v in s)

        self.fill(inside, colour)

    def rows(self):
        return [[channel for pixel in row for channel in pixel] for row in self.px]


def stars(canvas, seed, count):
    state = seed
    for _ in range(count):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        x, y = state % W, (state >> 8) % (H // 2)
        canvas.px[y][x] = (255, 255, 230)


def rocket(canvas, cx, base, flame):
    canvas.rect(cx - 12, base - 70, cx + 12, base, (230, 120, 50))
    canvas.triangle((cx - 12, base - 70), (cx + 12, base - 70), (cx, base - 95), (235, 235, 235))
    canvas.triangle((cx - 12, base - 20), (cx - 26, base), (cx - 12, base), (200, 30, 30))
    canvas.triangle((cx + 12, base - 20), (cx + 26, base), (cx + 12, base), (200, 30, 30))
    canvas.circle(cx, base - 48, 7, (120, 200, 255))
    if flame:
        canvas.triangle((cx - 9, base), (cx + 9, base), (cx, base + flame), (255, 200, 40))
        canvas.triangle((cx - 5, base), (cx + 5, base), (cx, base + flame * 0.6), (255, 250, 200))


def panel_one(frame):
    c = Canvas((10, 14, 40), (40, 50, 100))
    stars(c, 7, 60)
    c.rect(0, 130, W, H, (40, 60, 40))
    c.rect(95, 122, 145, 130, (110, 110, 120))
    rocket(c, 120, 122, 0)
    spark = (255, 230, 90) if frame == 0 else (255, 140, 40)
    c.circle(150 + 4 * frame, 126 - 3 * frame, 3 + frame, spark)
    return c


def panel_two(pilot, frame):
    c = Canvas((30, 40, 70), (60, 80, 120))
    c.circle(120, 80, 66, (200, 200, 210))
    c.circle(120, 80, 58, (120, 190, 240))
    skin, hair = ((240, 200, 160), (60, 40, 30)) if pilot == "Tavik" else ((230, 185, 150), (230, 110, 30))
    c.circle(120, 88, 30, skin)
    c.fill(lambda x, y: (x - 120) ** 2 + (y - 78) ** 2 <= 32 * 32 and y < 72, hair)
    if pilot == "Zelka":
        c.circle(152, 70, 10, hair)
    c.circle(108, 86, 4, (30, 30, 30))
    if frame == 0:
        c.circle(132, 86, 4, (30, 30, 30))
    else:
        c.rect(127, 85, 137, 87, (30, 30, 30))
    c.rect(110, 102, 130, 105, (170, 60, 60))
    return c


def panel_three(frame):
    c = Canvas((70, 130, 220), (160, 200, 250))
    for cx, cy in ((50, 120), (190, 60), (70, 30)):
        c.circle(cx, cy, 18, (250, 250, 255))
        c.circle(cx + 18, cy + 4, 14, (250, 250, 255))
    rocket(c, 120, 115, 30 + 12 * frame)
    return c


def alpha_rows():
    radius, soft = 14.0, 2.0
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            dx = max(radius - (x + 0.5), 0, (x + 0.5) - (W - radius))
            dy = max(radius - (y + 0.5), 0, (y + 0.5) - (H - radius))
            outside = math.hypot(dx, dy) - radius
            row.append(int(255 * min(max(-outside / soft, 0.0), 1.0)))
        rows.append(row)
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    pictures = {}
    for frame in range(2):
        pictures[f"Comic1_{frame + 1}"] = panel_one(frame)
        for pilot in ("Tavik", "Zelka"):
            pictures[f"Comic2_{pilot}_{frame + 1}"] = panel_two(pilot, frame)
        pictures[f"Comic3_{frame + 1}"] = panel_three(frame)
    alpha = alpha_rows()
    for name, canvas in sorted(pictures.items()):
        png(os.path.join(OUT, name + ".png"), canvas.rows(), 3)
        png(os.path.join(OUT, name + "_alpha.png"), alpha, 1)


if __name__ == "__main__":
    main()
