#!/usr/bin/python3
"""Contact sheet of the texture pack: every image at its own size, with its name and size.

    /usr/bin/python3 tools/art/contact_sheet.py PACK_DIR OUT.png [--width 4400] [--preview P.png]

PACK_DIR is the generator's DIR/pack (or any folder of the pack's PNG files). Images are
laid out in shelves, largest first, on a dark checkerboard so transparency shows. Sizes
that differ from assets/art/textures.json are printed in red and reported on stdout.
"""

import argparse
import json
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
MANIFEST = os.path.join(HERE, "..", "..", "assets", "art", "textures.json")
FONT = "/usr/share/fonts/truetype/play/Play-Regular.ttf"


def checker(w, h, a=(22, 24, 40), b=(30, 32, 52), cell=16):
    im = Image.new("RGB", (w, h), a)
    d = ImageDraw.Draw(im)
    for y in range(0, h, cell):
        for x in range((y // cell) % 2 * cell, w, cell * 2):
            d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=b)
    return im


def main(argv=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("pack_dir")
    ap.add_argument("out")
    ap.add_argument("--width", type=int, default=4400)
    ap.add_argument("--preview", help="also write a copy scaled to 1600 px wide")
    args = ap.parse_args(argv)

    with open(MANIFEST, encoding="utf-8") as f:
        manifest = {k: v for k, v in json.load(f).items() if not k.startswith("_")}
    names = sorted(n for n in os.listdir(args.pack_dir) if n.lower().endswith(".png"))
    images = [(n, Image.open(os.path.join(args.pack_dir, n)).convert("RGBA")) for n in names]
    images.sort(key=lambda t: (-t[1].size[1], -t[1].size[0], t[0]))

    font = ImageFont.truetype(FONT, 18) if os.path.exists(FONT) else ImageFont.load_default()
    pad, label_h = 16, 26
    # shelf packing
    places, x, y, shelf_h = [], pad, pad, 0
    for n, im in images:
        w, h = im.size
        cw = max(w, int(font.getlength(n + "  %dx%d" % (w, h))))
        if x + cw + pad > args.width and x > pad:
            x, y = pad, y + shelf_h + pad
            shelf_h = 0
        places.append((n, im, x, y))
        x += cw + pad
        shelf_h = max(shelf_h, h + label_h)
    total_h = y + shelf_h + pad
    sheet = checker(args.width, total_h).convert("RGBA")
    d = ImageDraw.Draw(sheet)
    problems = []
    for n, im, px, py in places:
        w, h = im.size
        want = manifest.get(n)
        ok = want == [w, h]
        if not ok:
            problems.append("%s: %dx%d, expected %s" % (n, w, h, "%dx%d" % tuple(want) if want else "nothing"))
        d.text((px, py), "%s  %dx%d" % (n, w, h), font=font, fill=(235, 240, 255) if ok else (255, 80, 80))
        d.rectangle([px - 1, py + label_h - 1, px + w, py + label_h + h], outline=(70, 80, 120))
        sheet.alpha_composite(im, (px, py + label_h))
    missing = sorted(set(manifest) - set(names))
    for m in missing:
        problems.append("%s: missing" % m)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    sheet.convert("RGB").save(args.out, "PNG", compress_level=6)
    if args.preview:
        s = 1600.0 / args.width
        sheet.convert("RGB").resize((1600, int(total_h * s)), Image.LANCZOS).save(args.preview)
    print("contact sheet: %d textures, %dx%d -> %s" % (len(images), args.width, total_h, args.out))
    for p in problems:
        print("size problem: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
