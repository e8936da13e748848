#!/usr/bin/env python3
"""Draws trevlin.png, the 100x50 logo that xboard shows beside the engine's
name: a pawn on a light square and the name in a 5x7 pixel font.

    python3 packaging/make_logo.py packaging/trevlin.png
"""
import struct
import sys
import zlib

W, H = 100, 50
LIGHT, DARK, INK, PAPER = (238, 222, 176), (181, 136, 99), (32, 32, 32), (250, 250, 245)

FONT = {  # 5 columns by 7 rows, '#' is ink
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "n": [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
}


def pixel(x, y):
    # A 50x50 square on the left, split into four: dark and light.
    if x < 50:
        light = (x < 25) == (y < 25)
        colour = LIGHT if light else DARK
        # The pawn: a head, a neck and a base, centred at x = 25.
        dx = x - 24.5
        if (dx * dx + (y - 15.5) ** 2) <= 36:
            return INK
        if 21 <= y < 25 and abs(dx) <= 4:
            return INK
        if 25 <= y < 38 and abs(dx) <= 3 + (y - 25) * 0.5:
            return INK
        if 38 <= y < 43 and abs(dx) <= 12:
            return INK
        return colour
    # The name, each font pixel drawn 1 wide and 2 high, from x = 54, y = 18.
    fx, fy = x - 54, (y - 18) // 2
    if 0 <= fy < 7 and fx >= 0:
        letter, col = divmod(fx, 6)
        text = "Trevlin"
        if letter < len(text) and col < 5 and FONT[text[letter]][fy][col] == "#":
            return INK
    return PAPER


def png(path):
    rows = b"".join(b"\0" + bytes(c for x in range(W) for c in pixel(x, y)) for y in range(H))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    png(sys.argv[1])
