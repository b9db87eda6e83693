#!/usr/bin/python3
"""Makes the animation benchmark's two sequences of 40 frames of 480 x 270 as PNG files
in a folder: pan/fNN.png, windows moving across a photo, and screen/fNN.png, a terminal
whose text appears line by line while a mouse pointer moves over it."""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FRAMES, WIDTH, HEIGHT = 40, 480, 270


def pan(photo, folder):
    picture = Image.open(photo).convert("RGB")
    # A window of a sixth of the photo's width, moving right and a little down.
    scale = WIDTH * 3 / picture.width
    picture = picture.resize((round(picture.width * scale), round(picture.height * scale)), Image.LANCZOS)
    for i in range(FRAMES):
        x, y = 12 * i, 3 * i
        picture.crop((x, y, x + WIDTH, y + HEIGHT)).save(os.path.join(folder, "f%02d.png" % i))


def pointer(draw, x, y):
    shape = [(x, y), (x, y + 17), (x + 4, y + 13), (x + 8, y + 20), (x + 10, y + 19), (x + 7, y + 12), (x + 12, y + 12)]
    draw.polygon(shape, fill=(255, 255, 255), outline=(0, 0, 0))


def screen(folder):
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 12)
    lines = ["$ ls -l pictures/"] + ["-rw-r--r-- 1 user user %7d Dec 30 21:%02d photo-%02d.jpg" % (91234 * k % 999999, k, k)
                                     for k in range(1, 12)] + ["$ colvarin-convert --animate -o out.gif f*.png"]
    for i in range(FRAMES):
        frame = Image.new("RGB", (WIDTH, HEIGHT), (30, 32, 40))
        draw = ImageDraw.Draw(frame)
        draw.rectangle((0, 0, WIDTH - 1, 17), fill=(60, 63, 75))
        draw.text((8, 2), "Terminal", font=font, fill=(220, 220, 220))
        typed = 14 * i  # characters typed so far, line after line
        for k, line in enumerate(lines):
            if typed <= 0:
                break
            colour = (120, 220, 120) if line.startswith("$") else (210, 210, 210)
            draw.text((6, 24 + 16 * k), line[:typed], font=font, fill=colour)
            typed -= len(line)
        pointer(draw, 60 + 9 * i, 200 - 4 * i)
        frame.save(os.path.join(folder, "f%02d.png" % i))


if __name__ == "__main__":
    out, photo = sys.argv[1], sys.argv[2]
    for name in ("pan", "screen"):
        os.makedirs(os.path.join(out, name), exist_ok=True)
    pan(photo, os.path.join(out, "pan"))
    screen(os.path.join(out, "screen"))
