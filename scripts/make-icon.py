#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
"""Renders Zendrel's icon from app/res/zendrel.svg (zendrel-16.svg and -32.svg for 16, 32 px).

Writes the desktop PNGs app/res/icons/<size>/zendrel.png and app/res/zendrel.ico, whose
nine images are 48, 32 and 16 px square, each in 16 colours, 256 colours and 24-bit colour,
stored as classic bitmaps (BITMAPINFOHEADER, colour bitmap, AND mask) so that any icon
reader takes them. Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.

    scripts/make-icon.py        # run from anywhere; the outputs are committed
"""

import pathlib
import struct
import subprocess
import sys

RES = pathlib.Path(__file__).resolve().parent.parent / "app" / "res"
PNG_SIZES = (16, 32, 48, 64, 128, 256)
ICO_SIZES = (48, 32, 16)
ICO_DEPTHS = (24, 8, 4)  # best first, for readers that only look at the first image
OPAQUE = 128  # alpha from which a pixel counts as part of the icon


def source_for(size):
    # The small sizes are drawn on their own pixel grids; scaling would blur the letters.
    return RES / {16: "zendrel-16.svg", 32: "zendrel-32.svg"}.get(size, "zendrel.svg")


def run(args, data=None):
    # Argument lists only: file names are handed over as data, never through a shell.
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, check=True).stdout


def png_path(size):
    return RES / "icons" / str(size) / "zendrel.png"


def render_png(size, path):
    path.parent.mkdir(parents=True, exist_ok=True)
    run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(path), str(source_for(size))])


def read_rgba(path, size):
    data = run(["convert", str(path), "-depth", "8", "rgba:-"])
    if len(data) != size * size * 4:
        sys.exit(f"make-icon: {path} did not decode to {size}x{size} RGBA")
    return [tuple(data[i : i + 4]) for i in range(0, len(data), 4)]


def quantise(rgb, size, colours):
    """Returns (palette, indices) for the pixels, reduced to at most `colours` colours.
    The drawings have fewer than 255 colours at 48 px and below, so 256 colours lose none."""
    raw = b"".join(bytes(p) for p in rgb)
    # No dithering: the art is flat, and dither noise would only blur the letters.
    out = run(
        ["convert", "-size", f"{size}x{size}", "-depth", "8", "rgb:-", "+dither",
         "-colors", str(colours), "-depth", "8", "rgb:-"],
        raw,
    )
    pixels = [tuple(out[i : i + 3]) for i in range(0, len(out), 3)]
    palette = sorted(set(pixels))
    if len(palette) > colours:
        sys.exit(f"make-icon: quantising gave {len(palette)} colours, not {colours}")
    where = {c: i for i, c in enumerate(palette)}
    return palette, [where[p] for p in pixels]


def nearest(rgb, palette):
    """Indices of the palette colours closest to the pixels. A general 16-colour quantiser
    spends its entries on edge blends and loses the small top faces; the drawing's own
    colours keep every face and give clean edges instead."""

    def distance(a, b):
        return sum((x - y) ** 2 for x, y in zip(a, b))

    return [min(range(len(palette)), key=lambda i: distance(p, palette[i])) for p in rgb]


def pack_rows(values, size, bits):
    """Bottom-up rows of `bits`-bit values, each row padded to 32 bits."""
    out = bytearray()
    for y in reversed(range(size)):
        row, acc, filled = bytearray(), 0, 0
        for v in values[y * size : (y + 1) * size]:
            acc, filled = (acc << bits) | v, filled + bits
            if filled == 8:
                row.append(acc)
                acc, filled = 0, 0
        if filled:
            row.append(acc << (8 - filled))
        out += row + bytes(-len(row) % 4)
    return bytes(out)


def bitmap_image(rgba, size, depth, art_colours):
    """One icon image: header, palette (below 24 bits), colour bitmap and AND mask.
    art_colours: the colours the 16-colour images are drawn in."""
    mask = [0 if a >= OPAQUE else 1 for *_, a in rgba]
    # Transparent pixels take an opaque pixel's colour so that they cost no palette
    # entry; the mask hides them, and they are black in the colour bitmap below.
    filler = next((p[:3] for p, m in zip(rgba, mask) if not m), (0, 0, 0))
    rgb = [filler if m else p[:3] for p, m in zip(rgba, mask)]

    if depth == 24:
        palette = b""
        colour = bytearray()
        for y in reversed(range(size)):
            row = bytearray()
            for (r, g, b), m in zip(rgb[y * size : (y + 1) * size], mask[y * size :]):
                row += bytes((0, 0, 0)) if m else bytes((b, g, r))
            colour += row + bytes(-len(row) % 4)
    else:
        # One entry stays free for the black that masked pixels need.
        if depth == 4:
            entries = list(art_colours)
            indices = nearest(rgb, entries)
        else:
            entries, indices = quantise(rgb, size, (1 << depth) - 1)
        if (0, 0, 0) not in entries:
            entries.append((0, 0, 0))
        black = entries.index((0, 0, 0))
        entries += [(0, 0, 0)] * ((1 << depth) - len(entries))
        indices = [black if m else i for i, m in zip(indices, mask)]
        palette = b"".join(bytes((b, g, r, 0)) for r, g, b in entries)
        colour = pack_rows(indices, size, depth)

    and_mask = pack_rows(mask, size, 1)
    header = struct.pack(
        "<IiiHHIIiiII",
        40,  # header size
        size,
        size * 2,  # colour bitmap and mask stacked
        1,  # planes
        depth,
        0,  # uncompressed
        len(colour) + len(and_mask),
        0,
        0,
        0,  # whole palette used
        0,
    )
    return header + palette + colour + and_mask


def write_ico(path, images):
    """images: list of (size, depth, bytes). Writes the directory and the images after it."""
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, depth, data in images:
        colour_count = 1 << depth if depth < 8 else 0
        out += struct.pack("<BBBBHHII", size, size, colour_count, 0, 1, depth, len(data), offset)
        offset += len(data)
    for *_, data in images:
        out += data
    path.write_bytes(out)


def main():
    for size in PNG_SIZES:
        render_png(size, png_path(size))

    renders = {size: read_rgba(png_path(size), size) for size in ICO_SIZES}
    # The 16 px drawing is pixel art without blends: exactly the icon's flat colours.
    art_colours = sorted({p[:3] for p in renders[16] if p[3] >= OPAQUE})
    if len(art_colours) > 15:
        sys.exit(f"make-icon: zendrel-16.svg has {len(art_colours)} colours, at most 15 fit")
    images = [
        (size, depth, bitmap_image(renders[size], size, depth, art_colours))
        for size in ICO_SIZES
        for depth in ICO_DEPTHS
    ]
    write_ico(RES / "zendrel.ico", images)
    print(f"make-icon: wrote {len(images)} images to {RES / 'zendrel.ico'} and the PNGs")


if __name__ == "__main__":
    main()
