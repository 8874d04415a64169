#!/usr/bin/env python3
"""Checks the icons of an installed tree: the application icon the desktop entry names and
the icon the MIME package gives label files.

Usage: .ci/check-icons.py PREFIX   (the tree holding share/applications, share/icons, ...)

For each icon it expects the scalable SVG and a PNG at every fixed size, and checks that
  - every PNG is the SVG rendered at that size (rsvg-convert, as the build renders them),
  - the large sizes are not a small picture enlarged pixel by pixel (no uniform 2x2 blocks)
    and carry the detail the small ones cannot (many more distinct colours at 256 than at 32),
  - the 16 px outline lies on whole pixels, so the small icon is sharp (few partly
    transparent pixels),
  - the application icon and the label icon are different pictures.
Exits non-zero with a message naming the icon on the first failure.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
APP_ID = "example.corvantis.Quillbox"
MIME_NS = "{http://www.freedesktop.org/standards/shared-mime-info}"


def fail(message):
    print("check-icons: " + message, file=sys.stderr)
    sys.exit(1)


def read_png(path):
    """Decodes an 8-bit, non-interlaced RGB or RGBA PNG into rows of (r, g, b, a)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG")
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        fail(path + " has no PNG header")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace:
        fail("%s: only 8-bit non-interlaced RGB(A) is read here" % path)
    channels = 4 if colour_type == 6 else 3
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + channels]) + ((255,) if channels == 3 else ())
                     for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def is_block_enlargement(rows):
    """True if every aligned 2x2 block is one colour: a picture enlarged pixel by pixel."""
    size = len(rows)
    return all(rows[y][x] == rows[y][x + 1] == rows[y + 1][x] == rows[y + 1][x + 1]
               for y in range(0, size - 1, 2) for x in range(0, size - 1, 2))


def colours(rows):
    return len({p for row in rows for p in row})


def partly_transparent_share(rows):
    visible = [p[3] for row in rows for p in row if p[3] > 0]
    return sum(1 for a in visible if a < 255) / max(1, len(visible))


def render(svg, size, workdir):
    out = os.path.join(workdir, "%d.png" % size)
    subprocess.run(["rsvg-convert", "--width=%d" % size, "--height=%d" % size, "--format=png",
                    "--output=" + out, svg], check=True)
    return read_png(out)[2]


def check_icon(theme, context, name, workdir):
    svg = os.path.join(theme, "scalable", context, name + ".svg")
    if not os.path.isfile(svg):
        fail("no scalable icon " + svg)
    try:
        root = ET.parse(svg).getroot()
    except ET.ParseError as e:
        fail("%s is not well-formed: %s" % (svg, e))
    if root.tag != "{http://www.w3.org/2000/svg}svg":
        fail(svg + " is not an SVG picture")

    pictures = {}
    for size in SIZES:
        png = os.path.join(theme, "%dx%d" % (size, size), context, name + ".png")
        if not os.path.isfile(png):
            fail("no %d px icon %s" % (size, png))
        width, height, rows = read_png(png)
        if (width, height) != (size, size):
            fail("%s is %dx%d" % (png, width, height))
        expected = render(svg, size, workdir)
        worst = max(abs(a - b) for row, erow in zip(rows, expected)
                    for p, e in zip(row, erow) for a, b in zip(p, e))
        if worst > 2:
            fail("%s is not the scalable icon rendered at %d px (a channel differs by %d)"
                 % (png, size, worst))
        if size >= 32 and is_block_enlargement(rows):
            fail("%s is a smaller picture enlarged pixel by pixel" % png)
        pictures[size] = rows

    small, large = colours(pictures[32]), colours(pictures[256])
    if large <= 100 or large <= 2 * small:
        fail("%s at 256 px has %d colours, at 32 px %d: no more detail than the small one"
             % (name, large, small))
    share = partly_transparent_share(pictures[16])
    if share > 0.06:
        fail("%s at 16 px is blurred: %.0f%% of its visible pixels are partly transparent"
             % (name, 100 * share))
    return pictures


def desktop_icon(prefix):
    path = os.path.join(prefix, "share/applications", APP_ID + ".desktop")
    with open(path, encoding="utf-8") as f:
        match = re.search(r"^Icon=(.+)$", f.read(), re.M)
    if not match:
        fail(path + " names no icon")
    return match.group(1)


def mime_icon(prefix):
    path = os.path.join(prefix, "share/mime/packages/quillbox.xml")
    icon = ET.parse(path).getroot().find(MIME_NS + "mime-type/" + MIME_NS + "icon")
    if icon is None or not icon.get("name"):
        fail(path + " gives label files no icon")
    return icon.get("name")


def main():
    if len(sys.argv) != 2:
        print("usage: %s PREFIX" % sys.argv[0], file=sys.stderr)
        return 2
    prefix = sys.argv[1]
    theme = os.path.join(prefix, "share/icons/hicolor")
    with tempfile.TemporaryDirectory() as workdir:
        app = check_icon(theme, "apps", desktop_icon(prefix), workdir)
        label = check_icon(theme, "mimetypes", mime_icon(prefix), workdir)
    for size in SIZES:
        if app[size] == label[size]:
            fail("the label icon at %d px is the application icon" % size)
    return 0


if __name__ == "__main__":
    sys.exit(main())
