#!/usr/bin/env python3
"""Draws the program's window icon (a cartridge) as PNGs of 16 to 256 pixels into app/icons/."""
import os
import struct
import zlib

BODY = (59, 74, 107)
EDGE = (33, 42, 64)
RIDGE = (86, 103, 140)
LABEL = (232, 217, 168)
STRIPE = (112, 146, 190)
CONTACT = (212, 170, 72)


def in_round_rect(x, y, x0, y0, x1, y1, r):
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_body(x, y, inset=0.0):
    # The cartridge outline with its cut top-right corner.
    if not in_round_rect(x, y, 0.14 + inset, 0.05 + inset, 0.86 - inset, 0.95 - inset, 0.05):
        return False
    return x - 0.72 + inset * 1.4 <= y - 0.05


def colour_at(x, y):
    """Colour of the point (x, y) in the unit square, or None for the transparent background."""
    if not in_body(x, y):
        return None
    if not in_body(x, y, 0.025):
        return EDGE
    if 0.27 <= x <= 0.73 and 0.30 <= y <= 0.72:
        if 0.36 <= y <= 0.44:
            return STRIPE
        return LABEL
    if 0.22 <= x <= 0.62 and 0.10 <= y <= 0.24 and int((y - 0.10) / 0.035) % 2 == 0:
        return RIDGE
    if 0.84 <= y <= 0.92 and 0.22 <= x <= 0.78 and int((x - 0.22) / 0.056) % 2 == 0:
        return CONTACT
    return BODY


def render(size, samples=4):
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter: none
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // (samples * samples)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9))
            + chunk(b"IEND", b""))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "icons")
    os.makedirs(out, exist_ok=True)
    for size in (256, 128, 64, 48, 32, 16):
        with open(os.path.join(out, "morquil_%d.png" % size), "wb") as f:
            f.write(png(size, render(size)))


if __name__ == "__main__":
    main()
