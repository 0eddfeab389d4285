#!/usr/bin/env python3
"""Draws the notification icons under assets/Common/NotificationIcons/ (64x64 RGBA PNG).

"tumboboostling_xpromo": the update notice's icon, a round orange badge with a white rocket
pointing up. Run from the repository root; the output is committed.
"""
import math

from png_rgba import write_png

SIZE = 64


def png(path, pixels):
    write_png(path, SIZE, SIZE, pixels)


def coverage(inside, x, y, samples=4):
    """Fraction of the pixel (x, y) for which inside(px, py) holds, 4x4 supersampled."""
    hits = 0
    for i in range(samples):
        for j in range(samples):
            if inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def badge(px, py):
    return math.hypot(px - 32, py - 32) <= 30


def rocket(px, py):
    # Body: a rounded capsule from y 14 to 44, nose cone above; fins at the bottom.
    if 22 <= py <= 44 and abs(px - 32) <= 6:
        return True
    if 12 <= py < 22 and abs(px - 32) <= 6 * (py - 12) / 10:
        return True
    if 36 <= py <= 48 and 6 <= abs(px - 32) <= 6 + (py - 36) * 0.7:
        return True
    return False


def flame(px, py):
    return 46 <= py <= 54 and abs(px - 32) <= 4 * (54 - py) / 8


def main():
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            a = coverage(badge, x, y)
            r, g, b = 0xF2, 0x7A, 0x1A
            w = coverage(rocket, x, y)
            f = coverage(flame, x, y)
            r = r * (1 - w) + 255 * w
            g = g * (1 - w) + 255 * w
            b = b * (1 - w) + 255 * w
            r = r * (1 - f) + 0xFF * f
            g = g * (1 - f) + 0xD8 * f
            b = b * (1 - f) + 0x40 * f
            row += [round(r), round(g), round(b), round(255 * a)]
        pixels.append(row)
    png("assets/Common/NotificationIcons/tumboboostling_xpromo.png", pixels)


if __name__ == "__main__":
    main()
