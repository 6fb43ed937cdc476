#!/usr/bin/python3
"""Generates all of Tilvan's art, sound and music.

    /usr/bin/python3 tools/art/generate.py --out DIR

writes
    DIR/pack/<entry>   every image of data/textures.kpk, named as the game asks for it
    DIR/loose/<file>   the loose files of data/: sounds (.wav), music (.ogg), the font
                       "square.ttf" with its licence, and "appIcon.png"
    DIR/icons/NxN/tilvan.png   the installed desktop icons, from the window icon's recipe

Everything is made from the recipes in tools/art and the data in assets/art with fixed
seeds: two runs give byte-identical files. No display and no network are needed.
"""

import argparse
import os
import shutil
import sys
import time

# No __pycache__ in the source tree: the build watches this folder for changes.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import common as C  # noqa: E402


# Sizes of the installed icons in the desktop's hicolor theme.
ICON_SIZES = (32, 64, 128, 256)


def log(msg):
    print("art: " + msg, flush=True)


def write_pack(pack, out_dir, manifest):
    pack_dir = os.path.join(out_dir, "pack")
    os.makedirs(pack_dir, exist_ok=True)
    errors = []
    for name in sorted(pack):
        img = pack[name]
        h, w = img.shape[:2]
        want = manifest.get(name)
        if want is None:
            errors.append("%s is not a texture the game uses" % name)
        elif [w, h] != want:
            errors.append("%s is %dx%d, the game expects %dx%d" % (name, w, h, want[0], want[1]))
        C.save_png(img, os.path.join(pack_dir, name))
    for name in manifest:
        if name not in pack:
            errors.append("%s was not generated" % name)
    return errors


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", required=True, help="output folder (pack/ and loose/ go inside)")
    ap.add_argument("--only", choices=["images", "audio"], help="generate only one half")
    args = ap.parse_args(argv)

    out = os.path.abspath(args.out)
    os.makedirs(os.path.join(out, "pack"), exist_ok=True)
    os.makedirs(os.path.join(out, "loose"), exist_ok=True)
    manifest = {k: v for k, v in C.load_json("textures.json").items() if not k.startswith("_")}
    t0 = time.time()
    errors = []

    if args.only != "audio":
        import blocks
        import backgrounds
        import effects
        import hud
        import screens
        import ui

        pack = {}
        for mod in (blocks, effects, ui, hud, screens, backgrounds):
            t = time.time()
            mod.generate(pack)
            log("%-12s %5.1f s" % (mod.__name__, time.time() - t))
        errors += write_pack(pack, out, manifest)
        icon = ui.app_icon()
        C.save_png(icon, os.path.join(out, "loose", "appIcon.png"))
        # The desktop's icons (menu, task bar, software centre) from the same recipe.
        for size in ICON_SIZES:
            C.save_png(ui.app_icon(size), os.path.join(out, "icons", "%dx%d" % (size, size), "tilvan.png"))
        copy_font(out)

    if args.only != "images":
        import audio
        t = time.time()
        audio.generate(os.path.join(out, "loose"))
        log("%-12s %5.1f s" % ("audio", time.time() - t))

    for e in errors:
        log("error: " + e)
    log("done in %.1f s" % (time.time() - t0))
    return 1 if errors else 0


def copy_font(out):
    f = C.FONTS
    loose = os.path.join(out, "loose")
    shutil.copyfile(f["regular"], os.path.join(loose, f["game_file"]))
    # The licence: the OFL text as Debian ships it for these font files.
    with open(f["copyright"], "r", encoding="utf-8") as src:
        text = src.read()
    start = text.find("Files: Play-*.ttf")
    body = text[start:] if start >= 0 else text
    lines = []
    for ln in body.splitlines():
        if lines and ln.startswith("Files:"):
            break
        lines.append(ln[1:] if ln.startswith(" ") else ln)
    lines = [("" if ln == "." else ln) for ln in lines]
    header = ("square.ttf is the font Play (Regular) by Jonas Hecksher, unchanged, from the\n"
              "Debian package fonts-play. It is licensed under the SIL Open Font License 1.1:\n\n")
    with open(os.path.join(loose, f["licence_file"]), "w", encoding="utf-8") as dst:
        dst.write(header + "\n".join(lines).strip() + "\n")


if __name__ == "__main__":
    sys.exit(main())
