#!/usr/bin/python3
"""Draws the desktop program's 32 x 32 icons into src/app/icons/.

Each pictogram is drawn at four times the size and scaled down, which smooths
its edges. Run it again after changing a drawing; the PNG files are committed.
"""
import math
import os
import sys

from PIL import Image, ImageDraw

S = 128  # drawing size
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "app", "icons")

INK = (255, 236, 200, 255)      # light cream on the brown window
ACCENT = (255, 176, 64, 255)    # orange
RED = (220, 60, 40, 255)
GREEN = (110, 200, 90, 255)
BLUE = (90, 160, 230, 255)
DARK = (60, 30, 0, 255)


def canvas():
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def arrow_head(d, tip, angle, size, fill):
    a = math.radians(angle)
    left = (tip[0] - size * math.cos(a - 0.5), tip[1] - size * math.sin(a - 0.5))
    right = (tip[0] - size * math.cos(a + 0.5), tip[1] - size * math.sin(a + 0.5))
    d.polygon([tip, left, right], fill=fill)


def effacer():
    img, d = canvas()
    d.polygon([(20, 80), (70, 30), (110, 70), (60, 120)], fill=ACCENT, outline=DARK)
    d.polygon([(20, 80), (45, 55), (85, 95), (60, 120)], fill=INK, outline=DARK)
    d.line([(10, 122), (118, 122)], fill=INK, width=6)
    return img


def rafraichir():
    img, d = canvas()
    d.arc([18, 18, 110, 110], 200, 340, fill=GREEN, width=14)
    d.arc([18, 18, 110, 110], 20, 160, fill=GREEN, width=14)
    arrow_head(d, (108, 58), 80, 30, GREEN)
    arrow_head(d, (20, 70), 260, 30, GREEN)
    return img


def couper():
    img, d = canvas()
    d.line([(40, 10), (84, 84)], fill=INK, width=10)
    d.line([(88, 10), (44, 84)], fill=INK, width=10)
    d.ellipse([14, 80, 54, 120], outline=ACCENT, width=10)
    d.ellipse([74, 80, 114, 120], outline=ACCENT, width=10)
    return img


def sheet(d, box, fill):
    x0, y0, x1, y1 = box
    d.polygon([(x0, y0), (x1 - 20, y0), (x1, y0 + 20), (x1, y1), (x0, y1)], fill=fill, outline=DARK)
    for y in range(y0 + 30, y1 - 10, 16):
        d.line([(x0 + 10, y), (x1 - 12, y)], fill=DARK, width=4)


def copier():
    img, d = canvas()
    sheet(d, (14, 10, 78, 92), ACCENT)
    sheet(d, (50, 36, 114, 118), INK)
    return img


def coller():
    img, d = canvas()
    d.rounded_rectangle([18, 18, 100, 120], 10, fill=(170, 110, 50, 255), outline=DARK, width=3)
    d.rounded_rectangle([40, 8, 78, 30], 6, fill=INK, outline=DARK, width=3)
    sheet(d, (48, 48, 116, 124), INK)
    return img


def imprimer():
    img, d = canvas()
    d.rectangle([34, 10, 94, 50], fill=INK, outline=DARK, width=3)
    d.rounded_rectangle([10, 46, 118, 96], 10, fill=ACCENT, outline=DARK, width=3)
    d.rectangle([30, 80, 98, 122], fill=INK, outline=DARK, width=3)
    d.line([(40, 96), (88, 96)], fill=DARK, width=4)
    d.line([(40, 108), (80, 108)], fill=DARK, width=4)
    d.ellipse([98, 56, 108, 66], fill=GREEN)
    return img


def ouvrir():
    img, d = canvas()
    d.polygon([(8, 30), (44, 30), (54, 40), (112, 40), (112, 110), (8, 110)], fill=(200, 130, 40, 255), outline=DARK)
    d.polygon([(22, 58), (124, 58), (108, 110), (8, 110)], fill=ACCENT, outline=DARK)
    return img


def convertir():
    img, d = canvas()
    d.rectangle([6, 30, 50, 98], fill=INK, outline=DARK, width=3)
    d.polygon([(12, 90), (28, 60), (44, 90)], fill=GREEN)
    d.polygon([(56, 50), (84, 50), (84, 32), (118, 64), (84, 96), (84, 78), (56, 78)], fill=ACCENT, outline=DARK)
    return img


def enregistrer():
    img, d = canvas()
    d.rounded_rectangle([12, 12, 116, 116], 8, fill=BLUE, outline=DARK, width=3)
    d.rectangle([32, 12, 96, 50], fill=INK, outline=DARK, width=3)
    d.rectangle([78, 18, 90, 44], fill=DARK)
    d.rectangle([28, 70, 100, 116], fill=INK, outline=DARK, width=3)
    return img


def informer():
    img, d = canvas()
    d.ellipse([8, 8, 120, 120], fill=BLUE, outline=DARK, width=3)
    d.ellipse([54, 24, 74, 44], fill=INK)
    d.rectangle([55, 54, 73, 104], fill=INK)
    return img


def multiplier():
    img, d = canvas()
    for i, col in enumerate([(150, 90, 30, 255), (200, 130, 40, 255), ACCENT]):
        o = i * 18
        d.rectangle([8 + o, 8 + o, 80 + o, 72 + o], fill=col, outline=DARK, width=3)
    d.polygon([(52, 116), (70, 84), (88, 116)], fill=GREEN)
    d.ellipse([96, 50, 112, 66], fill=INK)
    return img


def aide():
    img, d = canvas()
    d.ellipse([8, 8, 120, 120], fill=GREEN, outline=DARK, width=3)
    d.arc([40, 22, 88, 70], 180, 90, fill=INK, width=14)
    d.line([(64, 68), (64, 86)], fill=INK, width=14)
    d.ellipse([56, 96, 72, 112], fill=INK)
    return img


def apropos():
    img, d = canvas()
    pts = []
    for k in range(10):
        r = 58 if k % 2 == 0 else 24
        a = math.radians(-90 + k * 36)
        pts.append((64 + r * math.cos(a), 66 + r * math.sin(a)))
    d.polygon(pts, fill=ACCENT, outline=DARK)
    return img


def quitter():
    img, d = canvas()
    d.arc([16, 20, 112, 116], 300, 240, fill=RED, width=14)
    d.line([(64, 8), (64, 64)], fill=RED, width=14)
    return img


def restaurer():
    img, d = canvas()
    d.arc([20, 24, 108, 112], 180, 90, fill=BLUE, width=14)
    arrow_head(d, (18, 86), 100, 34, BLUE)
    return img


def bande():
    """Decorative strip of small picture frames for the bottom band."""
    w, h = 4 * 96, 4 * 24
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    colours = [RED, ACCENT, GREEN, BLUE]
    for i in range(4):
        x = i * 96 + 8
        d.rectangle([x, 8, x + 80, h - 8], fill=INK, outline=DARK, width=3)
        d.polygon([(x + 8, h - 16), (x + 36, 24), (x + 64, h - 16)], fill=colours[i])
    return img, (96, 24)


ICONS = {
    "effacer": effacer, "rafraichir": rafraichir, "couper": couper, "copier": copier,
    "coller": coller, "imprimer": imprimer, "ouvrir": ouvrir, "convertir": convertir,
    "enregistrer": enregistrer, "informer": informer, "multiplier": multiplier, "aide": aide,
    "apropos": apropos, "quitter": quitter, "restaurer": restaurer,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in ICONS.items():
        draw().resize((32, 32), Image.LANCZOS).save(os.path.join(OUT, name + ".png"))
    img, size = bande()
    img.resize(size, Image.LANCZOS).save(os.path.join(OUT, "bande.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
