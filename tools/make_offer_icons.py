#!/usr/bin/env python3
"""Draws the in-context offer icons under assets/Common/Offers/Images/ (64x64 RGBA PNG).

Both are signed distance fields for SdfImage: white, with the distance to the shape's edge in
alpha (0.5 on the edge, rising inside, SPREAD pixels to either side).
"upgrade": an arrow pointing up. "costume": a rocket with fins.
Run from the repository root; the output is committed.
"""
import math
import os

from png_rgba import write_png

SIZE = 64
SPREAD = 8.0


def png(path, pixels):
    write_png(path, SIZE, SIZE, pixels)


def polygon_distance(poly, x, y):
    """Signed distance from (x, y) to the polygon: negative inside."""
    best = float("inf")
    inside = False
    n = len(poly)
    for i in range(n):
        ax, ay = poly[i]
        bx, by = poly[(i + 1) % n]
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
        if (ay > y) != (by > y) and x < ax + (y - ay) * dx / dy:
            inside = not inside
    return -best if inside else best


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def poly(points):
    return lambda x, y: polygon_distance(points, x, y)


# An arrow: a shaft and a head, pointing up (y grows downwards in the image).
UPGRADE = union(poly([(24, 30), (40, 30), (40, 56), (24, 56)]), poly([(32, 6), (56, 32), (8, 32)]))

# A rocket: a body with a pointed nose, two fins and a flame below.
COSTUME = union(
    poly([(32, 4), (42, 18), (42, 46), (22, 46), (22, 18)]),
    poly([(22, 32), (22, 46), (10, 56), (10, 44)]),
    poly([(42, 32), (54, 44), (54, 56), (42, 46)]),
    poly([(27, 46), (37, 46), (32, 58)]),
)


def field(shape):
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            d = shape(x + 0.5, y + 0.5)
            a = max(0.0, min(1.0, 0.5 - d / (2 * SPREAD)))
            row += [255, 255, 255, round(255 * a)]
        pixels.append(row)
    return pixels


def main():
    folder = "assets/Common/Offers/Images"
    os.makedirs(folder, exist_ok=True)
    png(os.path.join(folder, "upgrade.png"), field(UPGRADE))
    png(os.path.join(folder, "costume.png"), field(COSTUME))


if __name__ == "__main__":
    main()
