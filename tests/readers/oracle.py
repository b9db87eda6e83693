"""Writes picture files with Pillow and decodes files with Pillow, for the reader tests.

  oracle.py pcx MODE WIDTH HEIGHT OUT      a PCX file of a fixed pattern, and OUT.rgb: Pillow's RGB decode of it
  oracle.py tga MODE WIDTH HEIGHT RLE ORIENTATION OUT   the same for Targa (RLE 0/1, ORIENTATION -1 bottom-up, 1 top-down)
  oracle.py png-trns KIND OUT              a PNG with a transparency chunk, and OUT.rgba
  oracle.py source MODE WIDTH HEIGHT OUT   the fixed pattern as a PNG file, to feed other tools
  oracle.py pnm MODE WIDTH HEIGHT OUT      the pattern as PGM/PPM (L4 and L16 with maxval 3 and 15)
  oracle.py decode IN OUT                  Pillow's RGBA decode of IN as raw bytes
"""
import sys

from PIL import Image


def pattern(mode, width, height):
    im = Image.new("RGB", (width, height))
    im.putdata([((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * y * 7 + 90) % 256)
                for y in range(height) for x in range(width)])
    if mode == "1":
        return im.convert("L").point(lambda v: 255 if v > 110 else 0).convert("1")
    if mode == "L":
        return im.convert("L")
    if mode in ("L4", "L16"):
        levels = 4 if mode == "L4" else 16
        step = 255 // (levels - 1)
        return im.convert("L").point(lambda v: (v * levels // 256) * step)
    if mode == "LA":
        la = im.convert("LA")
        la.putalpha(Image.linear_gradient("L").resize((width, height)))
        return la
    if mode == "P":
        return im.quantize(colors=200, dither=Image.Dither.NONE)
    if mode == "P4":
        return im.quantize(colors=4, dither=Image.Dither.NONE)
    if mode == "RGBA":
        rgba = im.convert("RGBA")
        rgba.putalpha(Image.linear_gradient("L").resize((width, height)))
        return rgba
    return im


def save_rgb(path, im):
    with open(path, "wb") as f:
        f.write(im.convert("RGB").tobytes())


def save_rgba(path, im):
    with open(path, "wb") as f:
        f.write(im.convert("RGBA").tobytes())


def main(argv):
    kind = argv[1]
    if kind == "pcx":
        mode, width, height, out = argv[2], int(argv[3]), int(argv[4]), argv[5]
        pattern(mode, width, height).save(out, format="PCX")
        save_rgb(out + ".rgb", Image.open(out))
    elif kind == "tga":
        mode, width, height, rle, orientation, out = argv[2], int(argv[3]), int(argv[4]), argv[5], int(argv[6]), argv[7]
        im = pattern(mode, width, height)
        im.save(out, format="TGA", compression="tga_rle" if rle == "1" else None, orientation=orientation)
        save_rgba(out + ".rgba", Image.open(out))
    elif kind == "png-trns":
        which, out = argv[2], argv[3]
        if which == "grey":
            im = pattern("L", 9, 6)
            im.save(out, transparency=im.getpixel((2, 1)))
        elif which == "rgb":
            im = pattern("RGB", 9, 6)
            im.save(out, transparency=im.getpixel((3, 2)))
        elif which == "palette-key":
            im = pattern("P", 9, 6)
            key = im.getpixel((1, 1))
            trns = bytes(0 if i == key else 255 for i in range(256))
            im.save(out, transparency=trns)
        elif which == "palette-alpha":
            im = pattern("P", 9, 6)
            trns = bytes((i * 41) % 256 for i in range(256))
            im.save(out, transparency=trns)
        save_rgba(out + ".rgba", Image.open(out))
    elif kind == "source":
        pattern(argv[2], int(argv[3]), int(argv[4])).save(argv[5], format="PNG")
    elif kind == "pnm":
        mode, width, height, out = argv[2], int(argv[3]), int(argv[4]), argv[5]
        im = pattern(mode, width, height)
        if mode in ("L4", "L16"):
            top = 3 if mode == "L4" else 15
            data = bytes(v * top // 255 for v in im.tobytes())
            with open(out, "wb") as f:
                f.write(b"P5\n%d %d\n%d\n" % (width, height, top) + data)
        else:
            im.convert("RGB").save(out, format="PPM")
    elif kind == "decode":
        save_rgba(argv[3], Image.open(argv[2]))
    else:
        sys.exit("unknown request " + kind)


if __name__ == "__main__":
    main(sys.argv)
