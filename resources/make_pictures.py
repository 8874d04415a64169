#!/usr/bin/python3
"""Draws Quillbox's compiled-in pictures and writes them as XPM files beside this script.

The build reads only the generated .xpm files, which are checked in; run this again after
changing a picture:

    /usr/bin/python3 resources/make_pictures.py [--preview DIR]

Needs Pillow and NumPy (Debian: python3-pil, python3-numpy) and the URW base fonts
(fonts-urw-base35) for the splash picture. --preview also writes enlarged PNGs to look at.
"""

import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))

# One palette for every small picture, so menus and tools look like one family.
# '.' is transparent.
PALETTE = {
    '.': None,
    'K': (0x34, 0x3a, 0x40),  # outline
    'W': (0xff, 0xff, 0xff),
    'l': (0xe3, 0xe7, 0xeb),  # paper shade
    'g': (0xb4, 0xbb, 0xc2),  # light metal, text lines
    'G': (0x78, 0x82, 0x8c),  # dark metal
    'S': (0x4c, 0x57, 0x63),  # cassette shell
    'b': (0xa8, 0xcd, 0xf2),  # light blue
    'B': (0x3d, 0x7c, 0xc9),  # blue
    'D': (0x1f, 0x4b, 0x86),  # dark blue
    'y': (0xff, 0xe3, 0x8f),  # light yellow
    'Y': (0xf2, 0xb6, 0x30),  # amber
    'O': (0xa8, 0x6c, 0x1c),  # brown
    'r': (0xe2, 0x3d, 0x3d),  # red
    'R': (0x9a, 0x1c, 0x1c),  # dark red
    'n': (0x7c, 0xc9, 0x6a),  # light green
    'N': (0x3b, 0x8f, 0x2e),  # green
}
SEL_RED = (0xff, 0x00, 0x00)


class Canvas:
    """A small picture of palette characters, drawn pixel by pixel."""

    def __init__(self, width, height, rows=None):
        self.w, self.h = width, height
        self.px = [['.'] * width for _ in range(height)]
        if rows is not None:
            self.paste(rows)

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def paste(self, rows, dx=0, dy=0):
        """Copies a grid of characters; '.' leaves the pixel below unchanged."""
        width = len(rows[0])
        for y, row in enumerate(rows):
            assert len(row) == width, (row, len(row), width)
            for x, c in enumerate(row):
                assert c in PALETTE, c
                if c != '.':
                    self.set(x + dx, y + dy, c)

    def rect(self, x0, y0, x1, y1, outline, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge and outline:
                    self.set(x, y, outline)
                elif not edge and fill:
                    self.set(x, y, fill)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.set(x, y, c)

    def disc(self, cx, cy, r, fill, outline):
        """Filled circle with a one-pixel outline, centre and radius in pixel units."""
        inside = [[(x - cx) ** 2 + (y - cy) ** 2 <= r * r for x in range(self.w)]
                  for y in range(self.h)]
        for y in range(self.h):
            for x in range(self.w):
                if not inside[y][x]:
                    continue
                edge = any(not (0 <= x + ox < self.w and 0 <= y + oy < self.h)
                           or not inside[y + oy][x + ox]
                           for ox, oy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                self.set(x, y, outline if edge else fill)

    def colours(self):
        return [[PALETTE[c] for c in row] for row in self.px]


# ---------------------------------------------------------------- 16 x 15 pictures

def page(c, x0, x1, y0, y1, lines=False):
    """A sheet of paper with its top right corner folded over."""
    c.rect(x0, y0, x1, y1, 'K', 'W')
    f = 4  # fold size
    for i in range(f):
        c.hline(x1 - f + 1 + i, x1, y0 + i, '.')
        c.set(x1 - f + 1 + i, y0 + i, 'K')
        for x in range(x1 - f + 1, x1 - f + 1 + i):
            c.set(x, y0 + i, 'l')
        c.set(x1 - f, y0 + i, 'K')
    c.hline(x1 - f, x1, y0 + f, 'K')
    c.set(x1, y0 + f, 'K')
    for y in range(y0 + f + 1, y1):
        c.set(x1 - 1, y, 'l')
    c.hline(x0 + 1, x1 - 1, y1 - 1, 'l')
    if lines:
        for y in range(y0 + 3, y1 - 1, 2):
            c.hline(x0 + 2, (x1 - f - 1) if y <= y0 + f else x1 - 2, y, 'g')


def new_xpm():
    c = Canvas(16, 15)
    page(c, 2, 13, 0, 14)
    return c


def open_xpm():
    return Canvas(16, 15, [
        "................",
        "................",
        ".KKKK...........",
        "KYYYYK..........",
        "KYYYYYKKKKKKK...",
        "KYYYYYYYYYYYYK..",
        "KYYYYYYYYYYYYK..",
        "KYYKKKKKKKKKKKKK",
        "KYKyyyyyyyyyyyyK",
        "KYKyyyyyyyyyyyK.",
        "KKyyyyyyyyyyyyK.",
        "KKyyyyyyyyyyyK..",
        "KKyyyyyyyyyyK...",
        "KKKKKKKKKKKKK...",
        "................",
    ])


FLOPPY = [
    ".KKKKKKKKKKKKK..",
    ".KBBggggggBBBBK.",
    ".KBBgGGgggBBBBK.",
    ".KBBgGGgggBBBBK.",
    ".KBBggggggBBBBK.",
    ".KBBBBBBBBBBBBK.",
    ".KBWWWWWWWWWWBK.",
    ".KBWggggggggWBK.",
    ".KBWWWWWWWWWWBK.",
    ".KBWggggggggWBK.",
    ".KBWWWWWWWWWWBK.",
    ".KBWggggggggWBK.",
    ".KBWWWWWWWWWWBK.",
    ".KBBBBBBBBBBBBK.",
    ".KKKKKKKKKKKKKK.",
]


def save_xpm():
    return Canvas(16, 15, FLOPPY)


def pencil(c, s, t_tip, t_end):
    """A pencil lying along the diagonal x + y = s, its point towards the lower left."""
    for y in range(c.h):
        for x in range(c.w):
            d, t = x + y - s, x - y
            if not (t_tip <= t <= t_end) or not (-1 <= d <= 2):
                continue
            along = t - t_tip
            if along <= 1:
                if d in (0, 1):
                    c.set(x, y, 'K')
            elif along <= 4:
                if along == 2 and d in (-1, 2):
                    continue
                c.set(x, y, 'K' if d in (-1, 2) else 'y')
            elif t >= t_end - 2:
                c.set(x, y, 'K' if d in (-1, 2) or t == t_end else 'r')
            else:
                c.set(x, y, 'K' if d in (-1, 2) else ('Y' if d == 0 else 'O'))


def filesaveas_xpm():
    c = Canvas(16, 15)
    c.paste([
        "KKKKKKKKKK.",
        "KBBgggggBBK",
        "KBBgGGggBBK",
        "KBBgggggBBK",
        "KBBBBBBBBBK",
        "KBWWWWWWWBK",
        "KBWgggggWBK",
        "KBWWWWWWWBK",
        "KBWgggggWBK",
        "KBWWWWWWWBK",
        "KKKKKKKKKKK",
    ], 0, 3)
    pencil(c, 17, -5, 15)
    return c


def delete_xpm():
    c = Canvas(16, 15)
    page(c, 1, 11, 0, 14, lines=True)
    cross = [
        ".RR....RR.",
        "RrrR..RrrR",
        "RrrrRRrrrR",
        ".RrrrrrrR.",
        "..RrrrrR..",
        "..RrrrrR..",
        ".RrrrrrrR.",
        "RrrrRRrrrR",
        "RrrR..RrrR",
        ".RR....RR.",
    ]
    c.paste(cross, 6, 5)
    return c


def print_xpm():
    return Canvas(16, 15, [
        "...KKKKKKKKKK...",
        "...KWWWWWWWWK...",
        "...KWggggggWK...",
        "...KWWWWWWWWK...",
        ".KKKKKKKKKKKKKK.",
        "KllllllllllllllK",
        "KlllllllllllnllK",
        "KggggggggggggggK",
        "KGGGGGGGGGGGGGGK",
        "KGGKKKKKKKKKKGGK",
        "KKKKWWWWWWWWKKKK",
        "...KWggggggWK...",
        "...KWWWWWWWWK...",
        "...KWggggggWK...",
        "...KKKKKKKKKK...",
    ])


def magnifier(c, cx, cy, r, handle):
    c.disc(cx, cy, r, 'b', 'K')
    c.set(int(cx - r / 2), int(cy - r / 2), 'W')
    for y in range(c.h):
        for x in range(c.w):
            dx, dy = x - cx, y - cy
            along = (dx + dy) / math.sqrt(2)
            if r - 0.5 < along <= r + handle and abs(dx - dy) <= 1:
                c.set(x, y, 'K' if abs(dx - dy) == 1 else 'G')


def preview_xpm():
    c = Canvas(16, 15)
    page(c, 0, 11, 0, 14, lines=True)
    magnifier(c, 9, 6, 4.3, 5.5)
    return c


def quit_xpm():
    return Canvas(16, 15, [
        ".KKKKKKKK.......",
        ".KOOOOOOK.......",
        ".KOOOOOOK.......",
        ".KOOOOOOK..K....",
        ".KOOOOOOK..KK...",
        ".KOOOOKKKKKKnK..",
        ".KOOOOKnnnnnnnK.",
        ".KOOyOKnnnnnnnnK",
        ".KOOOOKnnnnnnnK.",
        ".KOOOOKKKKKKnK..",
        ".KOOOOOOK..KK...",
        ".KOOOOOOK..K....",
        ".KOOOOOOK.......",
        ".KOOOOOOK.......",
        ".KKKKKKKK.......",
    ])


def cut_xpm():
    return Canvas(16, 15, [
        "...K........K...",
        "...KK......KK...",
        "...KgK....KgK...",
        "....KgK..KgK....",
        "....KggKKggK....",
        ".....KggggK.....",
        "......KGGK......",
        ".....KrKKrK.....",
        "....KrK..KrK....",
        "...KrK....KrK...",
        ".KKrKK....KKrKK.",
        "KrrrrK....KrrrrK",
        "Kr..rK....Kr..rK",
        "KrrrrK....KrrrrK",
        ".KKKK......KKKK.",
    ])


def copy_xpm():
    c = Canvas(16, 15)
    for x0, y0 in ((0, 0), (5, 4)):
        c.rect(x0, y0, x0 + 10, y0 + 10, 'K', 'W')
        for y in range(y0 + 2, y0 + 10, 2):
            c.hline(x0 + 2, x0 + (8 if y % 4 else 6), y, 'g')
    return c


def paste_xpm():
    c = Canvas(16, 15)
    c.rect(1, 1, 14, 14, 'K', 'O')
    c.rect(3, 3, 12, 13, 'K', 'W')
    for y in range(6, 13, 2):
        c.hline(5, 10 if y % 4 else 8, y, 'g')
    c.paste([
        "..KKKK..",
        "KKGggGKK",
        "KgggggGK",
        "KKKKKKKK",
    ], 4, 0)
    return c


UP_ARROW = [
    "................",
    ".......KK.......",
    "......KbBK......",
    ".....KbBBBK.....",
    "....KbBBBBBK....",
    "...KbBBBBBBBK...",
    "..KbBBBBBBBBBK..",
    ".KKKKKbBBBKKKKK.",
    ".....KbBBBK.....",
    ".....KbBBBK.....",
    ".....KbBBBK.....",
    ".....KbBBBK.....",
    ".....KbBBBK.....",
    ".....KKKKKK.....",
    "................",
]


def up_xpm():
    return Canvas(16, 15, UP_ARROW)


def down_xpm():
    return Canvas(16, 15, UP_ARROW[::-1])


def help_xpm():
    c = Canvas(16, 15)
    c.disc(7.5, 7, 7.3, 'B', 'D')
    c.paste([
        ".WWWW.",
        "WW..WW",
        "....WW",
        "...WW.",
        "..WW..",
        "..WW..",
        "......",
        "..WW..",
        "..WW..",
    ], 5, 3)
    return c


# ---------------------------------------------------------------- 16 x 16 pictures

def stock_font():
    return Canvas(16, 16, [
        "................",
        "....KK..........",
        "....KK..........",
        "...KKKK.........",
        "...KKKK.........",
        "..KK..KK........",
        "..KK..KK........",
        "..KK..KK........",
        ".KKKKKKKK.......",
        ".KKKKKKKK..BBB..",
        ".KK....KK.....B.",
        "KK......KK.BBBB.",
        "KK......KKB...B.",
        "KK......KKB..BB.",
        "...........BB.B.",
        "................",
    ])


def stock_text_bold():
    c = Canvas(16, 16)
    c.paste([
        "KKKKKKK...",
        "KKKKKKKK..",
        "KKK...KKK.",
        "KKK...KKK.",
        "KKK...KKK.",
        "KKKKKKKK..",
        "KKKKKKKKK.",
        "KKK....KKK",
        "KKK....KKK",
        "KKK....KKK",
        "KKKKKKKKK.",
        "KKKKKKKK..",
    ], 3, 2)
    return c


def stock_text_italic():
    return Canvas(16, 16, [
        "................",
        "................",
        "......KKKKKK....",
        "........KK......",
        "........KK......",
        ".......KK.......",
        ".......KK.......",
        ".......KK.......",
        "......KK........",
        "......KK........",
        "......KK........",
        ".....KK.........",
        ".....KK.........",
        "...KKKKKK.......",
        "................",
        "................",
    ])


def stock_text_underlined():
    return Canvas(16, 16, [
        "................",
        "...KKK....KKK...",
        "....KK....KK....",
        "....KK....KK....",
        "....KK....KK....",
        "....KK....KK....",
        "....KK....KK....",
        "....KK....KK....",
        "....KK....KK....",
        "....KKK..KKK....",
        ".....KKKKKK.....",
        "......KKKK......",
        "................",
        "..KKKKKKKKKKKK..",
        "................",
        "................",
    ])


def text_lines(align):
    c = Canvas(16, 16)
    for i, y in enumerate(range(2, 15, 2)):
        length = 14 if i % 2 == 0 else 8
        x0 = {'left': 1, 'center': 1 + (14 - length) // 2, 'right': 15 - length}[align]
        c.hline(x0, x0 + length - 1, y, 'K')
    return c


def sheet_corner(corner):
    """A portrait sheet divided into quarters, the named quarter filled."""
    c = Canvas(16, 16)
    x0, y0, x1, y1 = 2, 1, 13, 14
    c.rect(x0, y0, x1, y1, 'K', 'W')
    mx, my = (x0 + x1) // 2, (y0 + y1) // 2
    c.hline(x0 + 1, x1 - 1, my, 'l')
    c.hline(x0 + 1, x1 - 1, my + 1, 'l')
    for y in range(y0 + 1, y1):
        c.set(mx, y, 'l')
        c.set(mx + 1, y, 'l')
    top, left = corner.startswith('top'), corner.endswith('left')
    qx0, qx1 = (x0 + 1, mx - 1) if left else (mx + 2, x1 - 1)
    qy0, qy1 = (y0 + 1, my - 1) if top else (my + 2, y1 - 1)
    c.rect(qx0, qy0, qx1, qy1, 'B', 'B')
    return c


def stock_close():
    c = Canvas(16, 16)
    c.disc(7.5, 7.5, 7.4, 'r', 'R')
    for y in range(4, 12):
        for x in range(4, 12):
            if abs(x - y) <= 1 or abs(x + y - 15) <= 1:
                c.set(x, y, 'W')
    return c


def stock_autopilot():
    return Canvas(16, 16, [
        "................",
        "................",
        "KKKKKKKKKKKKKKKK",
        "KbbbbbbbbbbbbbbK",
        "KbbbbbbbbbbYYbbK",
        "KbbbbbbbbbYYYYbK",
        "KbbbbNbbbbYYYYbK",
        "KbbbNNNbbbbYYbbK",
        "KbbNNNNNbbbbbbbK",
        "KbNNNNNNNbbbnbbK",
        "KNNNNNNNNNbnnnbK",
        "KNNNNNNNNnnnnnnK",
        "KnnnnnnnnnnnnnnK",
        "KKKKKKKKKKKKKKKK",
        "................",
        "................",
    ])


def with_red_background(c):
    """The selected look of a corner picture: red wherever the plain one is transparent."""
    return [[SEL_RED if col is None else col for col in row] for row in c.colours()]


# ---------------------------------------------------------------- other pictures

def cross():
    c = Canvas(10, 10)
    for y in range(1, 9):
        for x in range(1, 9):
            if abs(x - y) <= 1 or abs(x + y - 9) <= 1:
                c.set(x, y, 'K')
    return [[(0, 0, 0) if col is not None else None for col in row] for row in c.colours()]


def inlay_icon():
    """32 x 32 application icon: a cassette in front of its inlay card."""
    c = Canvas(32, 32)
    # The inlay card standing behind the cassette, tilted back.
    c.rect(5, 0, 27, 8, 'K', 'W')
    c.hline(6, 26, 1, 'B')
    c.hline(6, 26, 2, 'B')
    for y in (4, 6):
        c.hline(7, 20 if y == 4 else 16, y, 'g')
    # Shell.
    c.rect(1, 5, 30, 28, 'K', 'S')
    for x, y in ((1, 5), (30, 5), (1, 28), (30, 28)):
        c.set(x, y, '.')
    for x, y in ((2, 6), (29, 6), (2, 27), (29, 27)):
        c.set(x, y, 'K')
    for x, y in ((3, 7), (28, 7), (3, 26), (28, 26)):
        c.set(x, y, 'G')
    # Label with a coloured band and the tape window.
    c.rect(4, 8, 27, 21, 'K', 'W')
    for y in (9, 10):
        c.hline(5, 26, y, 'r')
    c.hline(5, 26, 11, 'Y')
    c.rect(9, 13, 22, 19, 'K', 'G')
    c.hline(10, 21, 19, 'K')
    for cx in (12, 19):
        for y in range(14, 19):
            for x in range(cx - 2, cx + 3):
                d = (x - cx) ** 2 + (y - 16) ** 2
                if d <= 2:
                    c.set(x, y, 'W' if d else 'K')
                elif d <= 5:
                    c.set(x, y, 'O')
    # Tape running between the reels.
    c.hline(14, 17, 18, 'O')
    # The head opening at the bottom.
    rows = [
        "....KKKKKKKKKKKKKK....",
        "...KGGGGGGGGGGGGGGK...",
        "..KGGKKGGGGGGGGKKGGK..",
        ".KGGGKKGGGGGGGGKKGGGK.",
        "KGGGGGGGGGGGGGGGGGGGGK",
    ]
    c.paste(rows, 5, 23)
    return c


# ---------------------------------------------------------------- splash

SPLASH_SIZE = (452, 191)
SPLASH_COLOURS = 3721
FONT_DIR = '/usr/share/fonts/opentype/urw-base35'


def splash():
    w, h = SPLASH_SIZE
    k = 4  # drawn larger, then reduced, for smooth edges
    W, H = w * k, h * k

    # Evening sky: deep blue at the top to warm rose near the horizon.
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float64)
    t = np.clip(yy / H * 0.85 + xx / W * 0.15, 0, 1)
    stops = [(0.0, (24, 32, 74)), (0.55, (86, 52, 120)), (0.85, (198, 86, 112)), (1.0, (244, 150, 96))]
    rgb = np.zeros((H, W, 3))
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        m = (t >= t0) & (t <= t1)
        f = ((t - t0) / (t1 - t0))[m]
        for i in range(3):
            rgb[..., i][m] = c0[i] + (c1[i] - c0[i]) * f
    # A soft glow behind the cassette.
    gx, gy = W * 0.80, H * 0.52
    glow = np.exp(-(((xx - gx) / (W * 0.22)) ** 2 + ((yy - gy) / (H * 0.55)) ** 2))
    rgb += glow[..., None] * np.array([60, 40, 30])
    img = Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), 'RGB')

    d = ImageDraw.Draw(img, 'RGBA')
    # Thin stripes along the bottom, like the bands on a tape label.
    band_cols = [(255, 196, 88), (246, 128, 92), (214, 78, 120), (130, 74, 160)]
    for i, col in enumerate(band_cols):
        y0 = H - (len(band_cols) - i) * 7 * k
        d.rectangle([0, y0, W, y0 + 5 * k], fill=col + (235,))

    # Cassette.
    cx0, cy0, cw, ch = 300 * k, 34 * k, 132 * k, 86 * k
    shadow = Image.new('L', (W, H), 0)
    ImageDraw.Draw(shadow).rounded_rectangle([cx0 + 6 * k, cy0 + 8 * k, cx0 + cw + 6 * k, cy0 + ch + 8 * k],
                                             radius=8 * k, fill=150)
    shadow = shadow.filter(ImageFilter.GaussianBlur(6 * k))
    img.paste(Image.new('RGB', (W, H), (10, 8, 30)), (0, 0), shadow)
    d = ImageDraw.Draw(img, 'RGBA')
    d.rounded_rectangle([cx0, cy0, cx0 + cw, cy0 + ch], radius=8 * k, fill=(52, 58, 72), outline=(22, 24, 32),
                        width=2 * k)
    for sx, sy in ((6, 6), (cw / k - 6, 6), (6, ch / k - 6), (cw / k - 6, ch / k - 6)):
        x, y = cx0 + sx * k, cy0 + sy * k
        d.ellipse([x - 2 * k, y - 2 * k, x + 2 * k, y + 2 * k], fill=(120, 128, 140))
    lx0, ly0, lx1, ly1 = cx0 + 10 * k, cy0 + 10 * k, cx0 + cw - 10 * k, cy0 + 60 * k
    d.rounded_rectangle([lx0, ly0, lx1, ly1], radius=3 * k, fill=(250, 246, 236))
    d.rectangle([lx0, ly0 + 4 * k, lx1, ly0 + 9 * k], fill=(226, 61, 61))
    d.rectangle([lx0, ly0 + 9 * k, lx1, ly0 + 12 * k], fill=(242, 182, 48))
    for i in range(2):
        y = ly0 + (17 + i * 6) * k
        d.line([lx0 + 8 * k, y, lx1 - (8 + 30 * i) * k, y], fill=(150, 156, 170), width=k)
    wx0, wy0, wx1, wy1 = cx0 + 34 * k, cy0 + 32 * k, cx0 + cw - 34 * k, cy0 + 52 * k
    d.rounded_rectangle([wx0, wy0, wx1, wy1], radius=9 * k, fill=(40, 36, 44), outline=(22, 24, 32), width=k)
    for rx in (wx0 + 11 * k, wx1 - 11 * k):
        ry = (wy0 + wy1) / 2
        d.ellipse([rx - 8 * k, ry - 8 * k, rx + 8 * k, ry + 8 * k], fill=(92, 58, 36))
        d.ellipse([rx - 5 * k, ry - 5 * k, rx + 5 * k, ry + 5 * k], fill=(236, 236, 240))
        for a in range(6):
            ang = a * math.pi / 3
            d.line([rx, ry, rx + math.cos(ang) * 4 * k, ry + math.sin(ang) * 4 * k], fill=(110, 116, 128),
                   width=k)
        d.ellipse([rx - 2 * k, ry - 2 * k, rx + 2 * k, ry + 2 * k], fill=(52, 58, 72))
    d.polygon([(cx0 + 28 * k, cy0 + ch), (cx0 + 36 * k, cy0 + 68 * k), (cx0 + cw - 36 * k, cy0 + 68 * k),
               (cx0 + cw - 28 * k, cy0 + ch)], fill=(78, 86, 100), outline=(22, 24, 32))
    for hx in (cx0 + 48 * k, cx0 + cw - 48 * k):
        d.ellipse([hx - 3 * k, cy0 + 75 * k, hx + 3 * k, cy0 + 81 * k], fill=(22, 24, 32))

    # Name and line beneath it.
    title = ImageFont.truetype(os.path.join(FONT_DIR, 'URWGothic-Demi.otf'), 66 * k)
    sub = ImageFont.truetype(os.path.join(FONT_DIR, 'URWGothic-Book.otf'), 16 * k)
    # Centred in the room left of the cassette.
    left, top, right, bottom = title.getbbox("Quillbox")
    tx = (cx0 - 14 * k - (right - left)) // 2 - left
    ty = 40 * k - top
    text_shadow = Image.new('L', (W, H), 0)
    ImageDraw.Draw(text_shadow).text((tx + 3 * k, ty + 4 * k), "Quillbox", font=title, fill=170)
    text_shadow = text_shadow.filter(ImageFilter.GaussianBlur(4 * k))
    img.paste(Image.new('RGB', (W, H), (12, 10, 36)), (0, 0), text_shadow)
    d = ImageDraw.Draw(img, 'RGBA')
    d.text((tx, ty), "Quillbox", font=title, fill=(255, 250, 240))
    sl, st, sr, sb = sub.getbbox("Cassette inlay card designer")
    d.text((tx + left + (right - left - (sr - sl)) // 2 - sl, 40 * k + (bottom - top) + 18 * k - st),
           "Cassette inlay card designer", font=sub, fill=(255, 226, 190))

    img = img.resize((w, h), Image.LANCZOS)
    return quantise(np.asarray(img).astype(np.int64), SPLASH_COLOURS)


def quantise(pixels, count):
    """Median cut to exactly `count` colours, splitting the box with the largest error first."""
    h, w, _ = pixels.shape
    uniq, inverse, weight = np.unique(pixels.reshape(-1, 3), axis=0, return_inverse=True, return_counts=True)
    inverse = inverse.reshape(-1)
    if len(uniq) < count:
        raise SystemExit("splash has only %d colours, fewer than %d" % (len(uniq), count))

    def error(idx):
        c, wt = uniq[idx].astype(np.float64), weight[idx][:, None]
        mean = (c * wt).sum(0) / wt.sum()
        return float((((c - mean) ** 2) * wt).sum())

    boxes = [np.arange(len(uniq))]
    errors = [error(boxes[0])]
    target = count
    while True:
        while len(boxes) < target:
            i = int(np.argmax(errors))
            idx = boxes[i]
            c = uniq[idx]
            axis = int(np.argmax(c.max(0) - c.min(0)))
            order = idx[np.argsort(c[:, axis], kind='stable')]
            cum = np.cumsum(weight[order])
            cut = int(np.searchsorted(cum, cum[-1] / 2)) + 1
            cut = min(max(cut, 1), len(order) - 1)
            a, b = order[:cut], order[cut:]
            boxes[i], errors[i] = a, error(a) if len(a) > 1 else -1.0
            boxes.append(b)
            errors.append(error(b) if len(b) > 1 else -1.0)
        groups = {}
        for idx in boxes:
            m = tuple(int(v) for v in np.rint((uniq[idx] * weight[idx][:, None]).sum(0) / weight[idx].sum()))
            groups.setdefault(m, []).append(idx)
        if len(groups) >= count:
            break
        # Some boxes rounded to the same colour: split more of them.
        target += count - len(groups)
    # A split can add two colours at once; give the rarest ones to their nearest neighbour.
    while len(groups) > count:
        rare = min(groups, key=lambda m: sum(int(weight[idx].sum()) for idx in groups[m]))
        moved = groups.pop(rare)
        near = min(groups, key=lambda m: sum((m[i] - rare[i]) ** 2 for i in range(3)))
        groups[near].extend(moved)
    means, boxes = [], []
    for m, idxs in groups.items():
        means.append(m)
        boxes.append(np.concatenate(idxs))
    colour_of = np.zeros((len(uniq), 3), dtype=np.int64)
    for idx, m in zip(boxes, means):
        colour_of[idx] = m
    out = colour_of[inverse].reshape(h, w, 3)
    return [[tuple(int(v) for v in out[y, x]) for x in range(w)] for y in range(h)]


# ---------------------------------------------------------------- XPM output

# Printable characters that need no escaping in a C string and form no trigraph.
KEY_CHARS = [chr(i) for i in range(33, 127) if chr(i) not in '"\\?']


def xpm_text(var, pixels):
    """pixels: rows of (r, g, b) or None for transparent."""
    h, w = len(pixels), len(pixels[0])
    colours = {}
    for row in pixels:
        assert len(row) == w
        for col in row:
            colours.setdefault(col, len(colours))
    colours = list(colours)
    # Transparent first, then by first use, so small files stay readable.
    colours.sort(key=lambda col: col is not None)
    cpp = 1 if len(colours) <= len(KEY_CHARS) else 2
    if cpp == 1:
        keys = KEY_CHARS[:len(colours)]
        if None in colours:
            keys = [' '] + KEY_CHARS[:len(colours) - 1]
    else:
        keys = [a + b for a in KEY_CHARS for b in KEY_CHARS][:len(colours)]
    key_of = dict(zip(colours, keys))
    lines = ['/* XPM */', 'static const char* const %s[] = {' % var,
             '"%d %d %d %d",' % (w, h, len(colours), cpp)]
    for col in colours:
        value = 'None' if col is None else '#%02X%02X%02X' % col
        lines.append('"%s c %s",' % (key_of[col], value))
    for y, row in enumerate(pixels):
        lines.append('"%s"%s' % (''.join(key_of[col] for col in row), ',' if y < h - 1 else ''))
    lines.append('};')
    return '\n'.join(lines) + '\n'


def var_name(name):
    return name.replace('.', '_').replace('-', '_')


def file_name(name):
    return os.path.splitext(name)[0] + '.xpm'


def pictures():
    """Every picture by the name the program looks it up with."""
    out = {}
    for name, make in (('new.xpm', new_xpm), ('open.xpm', open_xpm), ('save.xpm', save_xpm),
                       ('filesaveas.xpm', filesaveas_xpm), ('delete.xpm', delete_xpm),
                       ('print.xpm', print_xpm), ('preview.xpm', preview_xpm), ('quit.xpm', quit_xpm),
                       ('cut.xpm', cut_xpm), ('copy.xpm', copy_xpm), ('paste.xpm', paste_xpm),
                       ('up.xpm', up_xpm), ('down.xpm', down_xpm), ('help.xpm', help_xpm),
                       ('stock_font-16.png', stock_font), ('stock_text_bold-16.png', stock_text_bold),
                       ('stock_text_italic-16.png', stock_text_italic),
                       ('stock_text_underlined-16.png', stock_text_underlined),
                       ('stock_text_left-16.png', lambda: text_lines('left')),
                       ('stock_text_center-16.png', lambda: text_lines('center')),
                       ('stock_text_right-16.png', lambda: text_lines('right')),
                       ('stock_close-16.png', stock_close), ('stock_autopilot-16.png', stock_autopilot)):
        out[name] = make().colours()
    for corner in ('top-left', 'top-right', 'bottom-left', 'bottom-right'):
        c = sheet_corner(corner)
        out[corner + '-16.png'] = c.colours()
        out[corner + '-sel-16.png'] = with_red_background(c)
    out['cross.xpm'] = cross()
    out['INLAY.ICO'] = inlay_icon().colours()
    out['Splash.jpg'] = splash()
    return out


def write_preview(directory, name, pixels):
    h, w = len(pixels), len(pixels[0])
    scale = 2 if w > 100 else 12
    img = Image.new('RGB', (w, h))
    for y in range(h):
        for x in range(w):
            col = pixels[y][x]
            img.putpixel((x, y), col if col is not None else
                         ((200, 200, 200) if (x + y) % 2 else (235, 235, 235)))
    img.resize((w * scale, h * scale), Image.NEAREST).save(os.path.join(directory, file_name(name)[:-4] + '.png'))


def main():
    preview = None
    if len(sys.argv) == 3 and sys.argv[1] == '--preview':
        preview = sys.argv[2]
        os.makedirs(preview, exist_ok=True)
    for name, pixels in pictures().items():
        with open(os.path.join(HERE, file_name(name)), 'w', newline='\n') as f:
            f.write(xpm_text(var_name(name), pixels))
        if preview:
            write_preview(preview, name, pixels)


if __name__ == '__main__':
    main()
