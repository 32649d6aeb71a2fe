#!/usr/bin/env python3
"""Draws the program's icon (resources/flash_N5_vavede.ico) at 16, 32 and 48 pixels.

A dive computer's round face with a depth ring and an upward arrow: the
attachment being brought up to date. Deterministic, so the checked-in icon can
be rebuilt byte for byte.
"""
import math
import struct
import sys


def pixel(size, x, y):
    c = (size - 1) / 2.0
    r = size / 2.0
    dx, dy = x - c, y - c
    d = math.hypot(dx, dy)
    def mix(a, b, t):
        return tuple(int(round(a[i] * (1 - t) + b[i] * t)) for i in range(4))
    navy = (22, 44, 96, 255)
    teal = (32, 178, 200, 255)
    white = (250, 250, 250, 255)
    clear = (0, 0, 0, 0)
    # Anti-aliased outer edge.
    edge = max(0.0, min(1.0, r - 0.5 - d + 0.5))
    if edge <= 0:
        return clear
    colour = navy
    ring_in, ring_out = r * 0.70, r * 0.84
    if ring_in <= d <= ring_out:
        colour = teal
    # Upward arrow: a shaft and a head, in units of the radius.
    ux, uy = dx / r, dy / r
    shaft = abs(ux) <= 0.12 and -0.15 <= uy <= 0.50
    head = uy >= -0.58 and uy <= -0.05 and abs(ux) <= (uy + 0.58) * 0.75
    if shaft or head:
        colour = white
    a = int(round(colour[3] * edge))
    return (colour[0], colour[1], colour[2], a)


def image(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        row = b""
        for x in range(size):
            r, g, b, a = pixel(size, x, y)
            row += bytes((b, g, r, a))
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    and_mask = bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def main(out):
    sizes = [16, 32, 48]
    images = [image(s) for s in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(out, "wb") as f:
        f.write(data + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/flash_N5_vavede.ico")
