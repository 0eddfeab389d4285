#!/usr/bin/env python3
"""Draws the upgrade tabs' signed-distance-field icons under assets/TumboRocket/Icons/.

Each icon is a 64x64 RGBA PNG: white, with the distance to the shape's edge in alpha (0.5 on
the edge, rising inside, falling outside over SPREAD pixels), as the SDF image reads it.
"upgrade_fuel" a drop, "upgrade_thrust" an arrow up, "upgrade_turn" a curved arrow,
"upgrade_armour" a shield. Run from the repository root; the output is committed.
"""
import math

from make_notification_icons import SIZE, png  # the same 64x64 RGBA writer

SPREAD = 8.0
SAMPLES = 4


def drop(x, y):
    if math.hypot(x - 32, y - 38) <= 16:
        return True
    # the tip: the tangent lines from (32, 8) to the circle
    return 8 <= y <= 38 and abs(x - 32) <= 16 * (y - 8) / 30 * 0.95


def arrow_up(x, y):
    if 8 <= y <= 30 and abs(x - 32) <= 20 * (y - 8) / 22:
        return True
    return 30 <= y <= 56 and abs(x - 32) <= 8


def curved_arrow(x, y):
    r = math.hypot(x - 32, y - 34)
    angle = math.degrees(math.atan2(y - 34, x - 32))  # 0 right, 90 down
    if 12 <= r <= 20 and not (0 <= angle <= 90):
        return True
    # the head at the ring's end on the right, pointing down
    return 30 <= y <= 46 and abs(x - 48) <= 12 * (46 - y) / 16


def shield(x, y):
    if 10 <= y <= 34 and abs(x - 32) <= 18:
        return True
    return 34 < y <= 56 and abs(x - 32) <= 18 * (56 - y) / 22


def field(inside):
    """Signed distance in pixels from each pixel centre to the shape's edge (positive inside)."""
    n = SIZE * SAMPLES
    mask = [[inside((i + 0.5) / SAMPLES, (j + 0.5) / SAMPLES) for i in range(n)] for j in range(n)]
    edge = []
    for j in range(n):
        for i in range(n):
            if not mask[j][i]:
                continue
            if any(not (0 <= i + di < n and 0 <= j + dj < n and mask[j + dj][i + di])
                   for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                edge.append(((i + 0.5) / SAMPLES, (j + 0.5) / SAMPLES))
    out = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            cx, cy = x + 0.5, y + 0.5
            d = min(math.hypot(cx - ex, cy - ey) for ex, ey in edge) if edge else SPREAD
            row.append(d if inside(cx, cy) else -d)
        out.append(row)
    return out


def icon(path, inside):
    pixels = []
    for row in field(inside):
        line = []
        for d in row:
            a = min(max(0.5 + d / (2 * SPREAD), 0.0), 1.0)
            line += [255, 255, 255, round(255 * a)]
        pixels.append(line)
    png(path, pixels)


def main():
    for name, shape in (("fuel", drop), ("thrust", arrow_up), ("turn", curved_arrow), ("armour", shield)):
        icon("assets/TumboRocket/Icons/upgrade_%s.png" % name, shape)


if __name__ == "__main__":
    main()
