#!/usr/bin/python3
"""The demo's sample picture and its measurements, with the standard library only.

  demo_picture.py make OUT.TGA WIDTH HEIGHT   a 24-bit TGA: gradients, edges, fine texture
  demo_picture.py psnr A.TGA B.TGA            PSNR in dB between two 24-bit TGA files
"""
import math
import struct
import sys


def make(path, width, height):
    rows = []
    for y in range(height):
        row = bytearray()
        fy = y / height
        for x in range(width):
            fx = x / width
            # A sky-like gradient, a sunlit disc with a hard rim, stripes and a fine weave.
            r = 60 + 150 * fx
            g = 90 + 120 * fy
            b = 200 - 120 * fy
            dx, dy = x - width * 0.68, y - height * 0.35
            d = math.hypot(dx, dy)
            if d < height * 0.2:
                shade = 1.0 - d / (height * 0.2)
                r, g, b = 230 + 25 * shade, 180 + 60 * shade, 60
            if y > height * 0.7:
                ground = math.sin(x * 0.9) * math.sin(y * 1.3) * 30
                r, g, b = 70 + ground, 120 + ground + 20 * math.sin(x / 37.0), 40 + ground / 2
            if x < width * 0.25 and (x // 6) % 2 == 0 and y < height * 0.6:
                r, g, b = r * 0.4, g * 0.4, b * 0.4
            row += bytes((clamp(b), clamp(g), clamp(r)))
        rows.append(bytes(row))
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20)
    with open(path, "wb") as f:
        f.write(header)
        for row in rows:
            f.write(row)


def clamp(v):
    return max(0, min(255, int(v)))


def read_tga(path):
    with open(path, "rb") as f:
        data = f.read()
    id_len, cmap_type, kind = data[0], data[1], data[2]
    width, height = struct.unpack_from("<HH", data, 12)
    bits, descriptor = data[16], data[17]
    if kind != 2 or cmap_type != 0 or bits not in (24, 32):
        raise SystemExit(f"{path}: not an uncompressed 24- or 32-bit TGA")
    step = bits // 8
    start = 18 + id_len
    rows = []
    for y in range(height):
        raw = data[start + y * width * step:start + (y + 1) * width * step]
        rows.append(bytes(b for i, b in enumerate(raw) if i % step < 3))
    if not descriptor & 0x20:
        rows.reverse()
    return width, height, rows


def psnr(a, b):
    wa, ha, ra = read_tga(a)
    wb, hb, rb = read_tga(b)
    if (wa, ha) != (wb, hb):
        raise SystemExit(f"sizes differ: {wa}x{ha} and {wb}x{hb}")
    total = sum((p - q) ** 2 for x, y in zip(ra, rb) for p, q in zip(x, y))
    mse = total / (wa * ha * 3)
    return float("inf") if mse == 0 else 10 * math.log10(255 * 255 / mse)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif len(sys.argv) == 4 and sys.argv[1] == "psnr":
        print(f"{psnr(sys.argv[2], sys.argv[3]):.2f}")
    else:
        raise SystemExit(__doc__)
