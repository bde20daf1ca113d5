#!/usr/bin/env python3
"""Makes docs/outline-source.png: real photos under the "photo" look, traced
by their levels (left) and by their edges (right), one photo a row.

    scripts/outline-source.py [--render build/skeinfly-render] [--output docs/outline-source.png]
                              [--look photo] [PHOTO ...]

Without photos it takes three from Debian's opencv-doc package. Needs only
the renderer and Python's standard library: the renders are PNGs, which are
read and written here.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import zlib

PHOTOS = "/usr/share/doc/opencv-doc/examples/data"
DEFAULT_PHOTOS = ["messi5.jpg", "fruits.jpg", "squirrel_cls.jpg"]
SOURCES = ["Levels", "Edges"]
GAP = 8
BACKGROUND = (24, 24, 24)


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or interlace != 0 or channels is None:
        sys.exit(f"{path}: only 8-bit, non-interlaced grey or colour PNGs are read here")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        rgb = bytearray()
        for x in range(width):
            texel = line[x * channels:(x + 1) * channels]
            rgb += bytes(texel[:3]) if channels >= 3 else bytes([texel[0]] * 3)
        rows.append(rgb)
    return width, height, rows


def write_png(path, width, rows):
    # Each row as differences from the texel on its left (PNG filter 1),
    # which a photo compresses to about three quarters of its plain bytes.
    raw = bytearray()
    for row in rows:
        raw += b"\x01" + bytes(row[:3]) + bytes((a - b) & 255 for a, b in zip(row[3:], row))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


def render(renderer, photo, look, source, output):
    command = [renderer, photo, "--preset", look, "--set", f"Outline source={source}", "--output", output,
               "--quiet"]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({result.returncode}):\n{result.stderr}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--render", default=os.path.join(here, "..", "build", "skeinfly-render"))
    parser.add_argument("--output", default=os.path.join(here, "..", "docs", "outline-source.png"))
    parser.add_argument("--look", default="photo")
    parser.add_argument("photos", nargs="*")
    args = parser.parse_args()
    photos = args.photos or [os.path.join(PHOTOS, name) for name in DEFAULT_PHOTOS]
    for photo in photos:
        if not os.path.exists(photo):
            sys.exit(f"{photo} does not exist (apt-get install opencv-doc gives the default photos)")

    rows_of_pictures = []
    with tempfile.TemporaryDirectory() as folder:
        for n, photo in enumerate(photos):
            pictures = []
            for source in SOURCES:
                output = os.path.join(folder, f"{n}-{source}.png")
                render(args.render, photo, args.look, source, output)
                pictures.append(read_png(output))
            rows_of_pictures.append(pictures)

    width = max(sum(w for w, _, _ in pictures) + GAP * (len(pictures) + 1) for pictures in rows_of_pictures)
    ground = bytes(BACKGROUND)
    out = [bytearray(ground * width) for _ in range(GAP)]
    for pictures in rows_of_pictures:
        height = max(h for _, h, _ in pictures)
        for y in range(height):
            line = bytearray(ground * GAP)
            for w, h, rows in pictures:
                line += rows[y] if y < h else ground * w
                line += ground * GAP
            line += ground * (width - len(line) // 3)
            out.append(line)
        out += [bytearray(ground * width) for _ in range(GAP)]
    write_png(args.output, width, out)
    print(f"Wrote {args.output}: {len(photos)} photos, {' | '.join(SOURCES)}")


if __name__ == "__main__":
    main()
