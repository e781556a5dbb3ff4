#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Cuts the rendered icon to the scope's circle (transparent outside it, smooth edge) and writes it at
every size the desktop's icon theme asks for: OUT_DIR/ridgeline-<N>.png, 8-bit RGBA; and the 64-pixel one
as raw RGBA bytes (OUT_DIR/ridgeline-64.rgba) for the window's own icon, which the build puts in the game.
   scripts/icon_sizes.py SOURCE.png OUT_DIR"""
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
RING_RADIUS = 250.5  # the outer edge of the scope's ring in the 512-pixel render, in pixels


def fail(message):
    sys.stderr.write(f"icon_sizes: {message}\n")
    sys.exit(2)


def read_png(path):
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path} is not a PNG")
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        fail(f"{path} has no header")
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        fail(f"{path}: only 8-bit RGB or RGBA, not interlaced (depth {depth}, colour type {colour})")
    if width != height or width > 4096:
        fail(f"{path}: a square image up to 4096 pixels, not {width}x{height}")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
            elif kind != 0:
                fail(f"{path}: unknown row filter {kind}")
        rows.append(line)
        previous = line
    pixels = []
    for line in rows:
        pixels.append([tuple(line[x * channels:x * channels + 3]) + ((line[x * channels + 3],) if channels == 4 else (255,))
                       for x in range(width)])
    return width, pixels


def cut_to_ring(size, pixels):
    """Alpha from the share of each pixel inside the ring, sampled 4x4."""
    centre, radius = size / 2, RING_RADIUS * size / 512
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            inside = sum(1 for sy in range(4) for sx in range(4)
                         if (x + (sx + 0.5) / 4 - centre) ** 2 + (y + (sy + 0.5) / 4 - centre) ** 2 <= radius ** 2)
            r, g, b, a = pixels[y][x]
            row.append((r, g, b, a * inside // 16))
        out.append(row)
    return out


def shrink(size, pixels, to):
    """Area average, weighting colour by alpha so the transparent rim does not darken the edge."""
    out = []
    for y in range(to):
        y0, y1 = y * size // to, (y + 1) * size // to
        row = []
        for x in range(to):
            x0, x1 = x * size // to, (x + 1) * size // to
            sr = sg = sb = sa = 0
            for yy in range(y0, y1):
                for r, g, b, a in pixels[yy][x0:x1]:
                    sr, sg, sb, sa = sr + r * a, sg + g * a, sb + b * a, sa + a
            n = (y1 - y0) * (x1 - x0)
            row.append((sr // sa, sg // sa, sb // sa, sa // n) if sa else (0, 0, 0, 0))
        out.append(row)
    return out


def write_png(path, pixels):
    size = len(pixels)
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        fail("usage: icon_sizes.py SOURCE.png OUT_DIR")
    size, pixels = read_png(sys.argv[1])
    cut = cut_to_ring(size, pixels)
    out = Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    for to in SIZES:
        write_png(out / f"ridgeline-{to}.png", cut if to == size else shrink(size, cut, to))
        print(f"wrote {out / f'ridgeline-{to}.png'}")
    raw = shrink(size, cut, 64)
    (out / "ridgeline-64.rgba").write_bytes(bytes(c for row in raw for p in row for c in p))


if __name__ == "__main__":
    main()
