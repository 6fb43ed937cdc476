#!/usr/bin/python3
"""Screen mock-ups from the generated pack: checks that the art fits the screens.

    /usr/bin/python3 tools/art/mockup.py PACK_DIR OUT_DIR [--size 1280x720]

Composites each screen the way the game draws it (origins, positions, scales, blend modes
and texts as the screens place them, at one moment of their animation) and writes one PNG
per screen. It is a review tool for the art; the game's own screenshots are the reference
once its screens exist.
"""

import argparse
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/play/Play-Regular.ttf"


class Frame:
    def __init__(self, pack, w, h):
        self.pack = pack
        self.w, self.h = w, h
        self.buf = np.zeros((h, w, 3), np.float32)
        self.cache = {}

    def tex(self, name):
        if name not in self.cache:
            im = Image.open(os.path.join(self.pack, name)).convert("RGBA")
            self.cache[name] = im
        return self.cache[name]

    def sprite(self, name, pos, origin=(0, 0), scale=(1, 1), rot=0.0, alpha=1.0, additive=False,
               rect=None, center=False):
        im = self.tex(name)
        if rect is not None:
            im = im.crop(rect)
        if center:
            origin = (im.size[0] / 2.0, im.size[1] / 2.0)
        sw, sh = max(1, int(round(im.size[0] * abs(scale[0])))), max(1, int(round(im.size[1] * abs(scale[1]))))
        if (sw, sh) != im.size:
            im = im.resize((sw, sh), Image.BICUBIC)
        ox, oy = origin[0] * abs(scale[0]), origin[1] * abs(scale[1])
        if rot:
            # rotate about the origin: pad so the origin is the centre, rotate, then place
            big = max(sw, sh) * 2 + 4
            canvas = Image.new("RGBA", (big * 2, big * 2), (0, 0, 0, 0))
            canvas.paste(im, (int(big - ox), int(big - oy)))
            canvas = canvas.rotate(-rot, resample=Image.BICUBIC, center=(big, big))
            im, ox, oy = canvas, big, big
        arr = np.asarray(im, np.float32) / 255.0
        x0, y0 = int(round(pos[0] - ox)), int(round(pos[1] - oy))
        self.blit(arr, x0, y0, alpha, additive)

    def blit(self, arr, x0, y0, alpha=1.0, additive=False):
        h, w = arr.shape[:2]
        X0, Y0 = max(x0, 0), max(y0, 0)
        X1, Y1 = min(x0 + w, self.w), min(y0 + h, self.h)
        if X0 >= X1 or Y0 >= Y1:
            return
        src = arr[Y0 - y0:Y1 - y0, X0 - x0:X1 - x0]
        a = src[..., 3:4] * alpha
        dst = self.buf[Y0:Y1, X0:X1]
        if additive:
            dst += src[..., :3] * a
            np.clip(dst, 0, 1, out=dst)
        else:
            dst[...] = src[..., :3] * a + dst * (1 - a)

    def text(self, txt, size, pos, origin=(0.5, 0.5), rgb=(255, 255, 255), alpha=1.0, shadow=(0, 0, 0, 170),
             shadow_off=3, rot=0):
        f = ImageFont.truetype(FONT, size)
        x0, y0, x1, y1 = f.getbbox(txt)
        tw, th = x1 - x0, y1 - y0
        pad = 8
        im = Image.new("RGBA", (tw + pad * 2 + shadow_off, th + pad * 2 + shadow_off), (0, 0, 0, 0))
        d = ImageDraw.Draw(im)
        if shadow and shadow[3] > 0:
            d.text((pad - x0 + shadow_off, pad - y0 + shadow_off), txt, font=f, fill=tuple(shadow))
        d.text((pad - x0, pad - y0), txt, font=f, fill=tuple(rgb) + (int(255 * alpha),))
        org = (pad + origin[0] * tw, pad + origin[1] * th)
        self.tmp_sprite(im, pos, org, rot)

    def tmp_sprite(self, im, pos, origin, rot=0):
        ox, oy = origin
        if rot:
            big = max(im.size) * 2 + 4
            canvas = Image.new("RGBA", (big * 2, big * 2), (0, 0, 0, 0))
            canvas.paste(im, (int(big - ox), int(big - oy)))
            im = canvas.rotate(-rot, resample=Image.BICUBIC, center=(big, big))
            ox, oy = big, big
        arr = np.asarray(im, np.float32) / 255.0
        self.blit(arr, int(round(pos[0] - ox)), int(round(pos[1] - oy)))

    def darken(self, phase):
        self.buf *= phase

    def save(self, path):
        Image.fromarray((np.clip(self.buf, 0, 1) * 255 + 0.5).astype(np.uint8), "RGB").save(path)


def vignette(fr):
    fr.sprite("vignette.png", (fr.w / 2, fr.h / 2), (640, 400), (fr.w / 1280.0, fr.h / 800.0))


def bg_blue(fr, t=37.0):
    cx, cy = fr.w / 2, fr.h / 2
    rot = {0: 5 * math.sin(t / 30 + 2), 2: math.sin(t / 6) + 1, 3: math.cos(3 - t / 6.5) - 1}
    for i in range(1, 8):
        name = "bg_me_l%d.png" % i
        idx = i - 1
        if idx == 2:
            pos, org = (cx - 720, cy), (0, 450)
        elif idx == 3:
            pos, org = (cx + 720, cy), (1440, 450)
        else:
            pos, org = (cx, cy), (720, 450)
        if idx == 1:
            pos = (cx + 40 * math.sin(t / 10), cy)
        if idx == 6:
            pos = (cx, cy + 50 * math.cos(t * 0.125 + 3))
        layer = (name, pos, org, rot.get(idx, 0.0))
        if idx <= 4:
            fr.sprite(name, pos, org, rot=layer[3])
        if idx == 4:
            a = (90 - 70 * math.sin(t / 5)) / 255.0
            fr.sprite("bg_me_fg1.png", (cx, cy), (720, 450), alpha=a, additive=True)
        if idx == 5:
            fr.sprite(name, pos, org)
            a = (90 - 70 * math.sin(t / 5)) / 255.0
            fr.sprite("bg_me_fg2.png", (cx, cy), (720, 450), alpha=a, additive=True)
            motes(fr)
        if idx == 6:
            fr.sprite(name, pos, org, additive=True)
    vignette(fr)


def motes(fr):
    pts = [(384, 87), (694, 130), (1031, 166), (937, 574), (1041, 748), (756, 726), (504, 856), (164, 843),
           (525, 523), (570, 519), (622, 528), (659, 559)]
    rng = np.random.default_rng(5)
    for i in range(40):
        px, py = pts[rng.integers(0, len(pts))]
        x = px - (720 - fr.w / 2) + rng.integers(-25, 26)
        y = py - (450 - fr.h / 2) + rng.integers(-25, 26) - rng.uniform(0, 60)
        name = "bg_me_particle%d.png" % rng.integers(1, 4)
        s = rng.uniform(0.6, 1.0)
        a = rng.uniform(0.1, 0.35)
        fr.sprite(name, (x, y), center=True, scale=(s, s), alpha=a, additive=True)
        fr.sprite(name, (x, y), center=True, scale=(s / 3, s / 3), alpha=a, additive=True)


def layout(fr, x, y):
    return (x + (fr.w - 1024) / 2.0, y + (fr.h - 720) / 2.0)


def menu_main(fr, t=37.0):
    bg_blue(fr, t)
    items = ["New Game", "Options", "Credits", "Quit"]
    x, y = layout(fr, 620, 320)
    for i, it in enumerate(items):
        col = (255, 218, 47) if i == 0 else (255, 255, 255)
        fr.text(it, 45, (x + (20 if i == 0 else 0), y + i * 65), origin=(0, 0), rgb=col, shadow=(0, 0, 0, 160),
                shadow_off=4)
    base = (300, 160) if fr.w / fr.h > 1.5 else (360, 200)
    lx, ly = layout(fr, base[0], math.sin(t / 2.5 - 2) * 5 + base[1])
    fr.sprite("menulogo.png", (lx, ly), (235, 100))
    fr.sprite("tovellogo.png", (20, fr.h), (0, 70))
    fr.sprite("marlogo.png", (81, fr.h), (0, 55))
    fr.text("Ver 1.0.616", 14, (fr.w - 15, fr.h - 15), origin=(1, 1), shadow=(0, 0, 0, 200))


def credits(fr):
    menu_main(fr)
    cx, cy = fr.w / 2, fr.h / 2
    fr.sprite("credits.png", (cx, cy), (450, 330))
    fr.sprite("key_esc.png", (cx + 270, cy + 270), center=True)
    fr.text("Back", 30, (cx + 300, cy + 270), origin=(0, 0.45), shadow=(0, 0, 0, 160))


def confirm(fr):
    menu_main(fr)
    fr.darken(1 - 1 / 3.3)
    cx, cy = fr.w / 2, fr.h / 2
    fr.sprite("background_gameover.png", (cx, cy + 50), (340, 200), (1, 0.85))
    fr.text("Are you sure?", 65, (cx, cy - 110), origin=(0.5, 0), shadow=(0, 0, 0, 190))
    fr.text("Your old save will be deleted.", 35, (cx, cy - 30), origin=(0.5, 0), shadow=(0, 0, 0, 190))
    fr.sprite("confirm_yes_hi.png", (cx - 100, cy + 65), center=True)
    fr.sprite("confirm_no.png", (cx + 100, cy + 65), center=True)
    fr.sprite("key_enter.png", (cx - 146, cy + 66), center=True)
    fr.sprite("key_esc.png", (cx + 52, cy + 66), center=True)


def level_select(fr):
    bg_blue(fr, 80.0)
    cx, cy = fr.w / 2, fr.h / 2
    scroll = 5 - 95 * 2.5
    fr.sprite("verticalline.png", (cx - 1, cy), (0, 340))
    fr.text("Arcade", 130, (cx - 400, cy + 35 + scroll), origin=(1, 0.5), rgb=(255, 255, 255), alpha=160 / 255.0,
            shadow=None, rot=-90)
    fr.text("Puzzle", 130, (cx + 400, cy + 35 + scroll), origin=(0, 0.5), alpha=160 / 255.0, shadow=None, rot=90)
    for r in range(5):
        y = 95 * r + cy + scroll
        sel = r == 1
        cap = (255, 218, 47) if sel else (255, 255, 255)
        num = (28, 188, 255) if sel else (160, 221, 247)
        if r > 2:
            cap, num = (170, 170, 160), (167, 184, 191)
        x = cx - 30
        fr.text("Stage", 65, (x, y), origin=(1, 0), rgb=cap, shadow=(0, 0, 0, 200))
        fr.text(str(r + 1), 65, (x - 215, y), origin=(1, 0), rgb=num, shadow=(0, 0, 0, 200))
        if r > 2:
            fr.text("Locked", 25, (x, y + 60), origin=(1, 0), rgb=cap, shadow=(0, 0, 0, 200), shadow_off=2)
        else:
            fr.text("Time", 25, (x, y + 60), origin=(1, 0), rgb=cap, shadow=(0, 0, 0, 200), shadow_off=2)
            fr.text("90", 25, (x - 65, y + 60), origin=(1, 0), rgb=num, shadow=(0, 0, 0, 200), shadow_off=2)
            fr.text("Destroy", 25, (x - 120, y + 60), origin=(1, 0), rgb=cap, shadow=(0, 0, 0, 200), shadow_off=2)
            fr.text("40", 25, (x - 235, y + 60), origin=(1, 0), rgb=num, shadow=(0, 0, 0, 200), shadow_off=2)
        x = cx + 30
        cap = (255, 255, 255) if r < 2 else (170, 170, 160)
        fr.text("Stage", 65, (x, y), origin=(0, 0), rgb=cap, shadow=(0, 0, 0, 200))
        fr.text(str(r + 1), 65, (x + 215, y), origin=(0, 0), rgb=num if r < 2 else (167, 184, 191),
                shadow=(0, 0, 0, 200))
        if r < 2:
            fr.text("Moves ", 25, (x, y + 60), origin=(0, 0), rgb=cap, shadow=(0, 0, 0, 200), shadow_off=2)
            fr.text("6", 25, (x + 85, y + 60), origin=(0, 0), rgb=(160, 221, 247), shadow=(0, 0, 0, 200), shadow_off=2)
        else:
            fr.text("Locked", 25, (x, y + 60), origin=(0, 0), rgb=cap, shadow=(0, 0, 0, 200), shadow_off=2)


def bg_arcade(fr, t=21.0):
    w, h = fr.w, fr.h
    cx, cy = w / 2, h / 2
    v = (h - 720) / 2
    fr.sprite("bg_ar_l2.png", (cx, cy), (700, 450))
    P = 40.0
    for i in range(15):
        fr.sprite("bg_ar_raster.png", (95 * i - 30, 200 + v), (47.5, 40), alpha=200 / 255.0, additive=True)
    for j in range(9):
        b = {0: P / 80 * 255, 1: 255, 5: 255, 2: (80 - P) / 80 * 155 + 100, 6: (80 - P) / 80 * 155 + 100,
             4: P / 80 * 155 + 100}.get(j, 100)
        pos = (80 * j + 650 + P, 135 + v)
        fr.sprite("bg_ar_hexagon.png", pos, (38.5, 44), alpha=int(b / 1.3 * 0.75) / 255.0, additive=True)
        fr.sprite("bg_ar_hexagon2.png", pos, (43.5, 49), alpha=int(b / 1.5 * 0.75) / 255.0, additive=True)
    Q = 17.0
    for j in range(18):
        a = 150
        if j <= 3:
            a = Q / 35 * 37.5 + 37.5 * j
        if j >= 13:
            a = (35 - Q) / 35 * 30 + 30 * (17 - j)
        fr.sprite("bg_ar_curvy.png", (35 * j - 35 + Q, 610 + v), (18.5, 40.5), alpha=int(a) / 255.0)
    for k in range(5):
        f = [math.cos((t + 4) / 5), math.sin((t + 1) / 8.5), math.cos((t + 5) * 0.125), math.sin((t + 3) / 9),
             math.cos((t + 4) / 14)][k]
        A, B = [(200, 55), (155, 100), (255, 0), (215, 40), (125, 130)][k]
        fr.sprite("bg_ar_g%d.png" % (k + 1), (300, -40), alpha=int((f * 0.5 + 0.5) * A + B) / 255.0, additive=True)
    for k in range(5):
        f = [math.cos((t + 4) / 5), math.sin((t + 1) / 3.5), math.cos((t + 5) / 6), math.sin((t + 6) / 5),
             math.cos((t + 2) / 3)][k]
        A, B = [(200, 55), (200, 50), (100, 120), (215, 40), (125, 100)][k]
        fr.sprite("bg_ar_g%d.png" % (k + 6), (w + 40, 560), (595, 0), alpha=int((f * 0.5 + 0.5) * A + B) / 255.0,
                  additive=True)
    rng = np.random.default_rng(3)
    for i in range(30):
        x, y = rng.uniform(0, w), rng.uniform(100, h)
        s = rng.uniform(0.8, 1.4)
        fr.sprite("bg_ar_particle.png", (x, y), center=True, scale=(s, s), alpha=rng.uniform(0.3, 0.9), additive=True)
    fr.sprite("bg_ar_l1.png", (cx, cy), (700, 450))
    fr.sprite("bg_ar_l0.png", (cx, cy), (700, 450))
    vignette(fr)


BOARD = [
    "......",
    "......",
    "......",
    "......",
    "......",
    "....R.",
    "m...cy",
    "rf.ccy",
    "rrwoyy",
    "cYcoOr",
    "yycorr",
]
SHEETS = {"r": ("block_anim_red.png", 0), "c": ("block_anim_cyan.png", 0), "y": ("block_anim_yellow.png", 0),
          "o": ("block_anim_orange.png", 0), "w": ("block_anim_rowc.png", 0), "R": ("bomb_anim_red.png", 0),
          "Y": ("bomb_anim_yellow.png", 0), "O": ("bomb_anim_orange.png", 0), "C": ("bomb_anim_cyan.png", 0),
          "f": ("block_fragile.png", None), "m": ("block_metal.png", None)}


def block(fr, ch, x, y, frame=0):
    name, _ = SHEETS[ch]
    if name.startswith("block_fragile") or name.startswith("block_metal"):
        fr.sprite(name, (x, y), (25, 50))
    else:
        fx, fy = (frame % 10) * 50, (frame // 10) * 50
        fr.sprite(name, (x, y), (25, 50), rect=(fx, fy, fx + 50, fy + 50))


def game(fr, mode="arcade", result=0):
    bg_arcade(fr)
    w, h = fr.w, fr.h
    off = ((w - 1024) / 2.0, (h - 720) / 2.0 - 14)
    bx, by = 684 + off[0], 124 + off[1]
    t = 10.0
    fr.sprite("hud_l1.png", off)
    fr.sprite("mascot_male.png", (w / 2 - 360, h / 2 + 100 + math.cos(t / 5) * 20), center=True)
    fr.sprite("hud_l2.png", off)
    fr.sprite("hud_l3.png", off)
    preview = "rcyorw"
    for c, ch in enumerate(preview):
        block(fr, ch, bx + 50 * c + 25, by)
    for r, line in enumerate(BOARD):
        for c, ch in enumerate(line):
            if ch != ".":
                frame = 0
                if (r, c) == (8, 2):
                    frame = 115
                if (r, c) == (7, 1):
                    frame = 60
                if (r, c) == (9, 0):
                    frame = 80
                block(fr, ch, bx + 50 * c + 25, by + 50 * r + 50, frame)
    fr.sprite("selector.png", (bx + 50 + 50 * 2, by - 25), (61, 36))
    # a few effects mid-air
    fr.sprite("exp_red.png", (bx + 275, by + 505), center=True, alpha=0.75, additive=True)
    fr.sprite("particle_red2.png", (bx + 250, by + 470), center=True, scale=(1.2, 1.2), additive=True)
    fr.sprite("particle_red.png", (bx + 300, by + 450), center=True, rot=30)
    fr.sprite("exp_rowclear.png", (bx + 150, by + 400), center=True, scale=(1.2, 1.2), alpha=0.8, additive=True)
    lo = (off[0], off[1] + 14)
    txt = [("SCORE" if mode == "arcade" else "MOVES", 60, (464, 195)),
           ("00012450" if mode == "arcade" else "4", 41, (464, 252)),
           ("Arcade" if mode == "arcade" else "Puzzle", 35, (266, 85)), ("LVL 3", 35, (441, 85))]
    if mode == "arcade":
        txt += [("Destroy", 30, (385, 360)), ("27", 70, (385, 420)), ("Time", 30, (555, 360)), ("84", 70, (555, 420))]
    for s, size, p in txt:
        fr.text(s, size, (p[0] + lo[0], p[1] + lo[1]))


def game_over(fr, won=True):
    game(fr)
    if won:
        fr.darken(0.7)
    fr.darken(1 - 1 / 3.3)
    cx, cy = fr.w / 2, fr.h / 2
    fr.sprite("background_gameover.png", (cx, cy + 50), (340, 200), (1, 0.6))
    fr.sprite("winner.png" if won else "defeat.png", (cx, cy - 90), (350, 100), rot=-4.5)
    if won:
        fr.sprite("key_enter.png", (cx, cy + 60), center=True)
        fr.text("Next level", 31, (cx + 35, cy + 60), origin=(0, 0.4))
        fr.sprite("key_r.png", (cx - 260, cy + 60), center=True)
        fr.text("Replay", 31, (cx - 225, cy + 60), origin=(0, 0.4))
    else:
        fr.sprite("key_enter.png", (cx - 260, cy + 60), center=True)
        fr.text("Retry", 31, (cx - 225, cy + 60), origin=(0, 0.4))
    fr.sprite("key_esc.png", (cx - 260, cy + 110), center=True)
    fr.text("Back to level selection", 31, (cx - 225, cy + 110), origin=(0, 0.4))


def pause(fr):
    game(fr)
    fr.darken(1 - 1 / 3.3)
    cx, cy = fr.w / 2, fr.h / 2
    fr.sprite("background_gameover.png", (cx, cy + 50), (340, 200))
    for i, it in enumerate(["Resume", "Restart level", "Back to level selection", "Quit to main menu",
                            "Quit to windows"]):
        fr.text(it, 40, (cx - 280 + (20 if i == 1 else 0), cy - 70 + 50 * i), origin=(0, 0),
                rgb=(255, 218, 47) if i == 1 else (255, 255, 255), shadow_off=4)


def tutorial(fr, which="arcade"):
    game(fr, which)
    fr.darken(1 - 1 / 1.5)
    fr.sprite("tutorial_%s.png" % which, (fr.w / 2, fr.h / 2), (450, 325))


def preload(fr):
    fr.sprite("loading.png", (fr.w - 140, fr.h - 60), (282, 200))


SCREENS = [("preload", preload), ("menu_main", menu_main), ("credits", credits), ("confirm", confirm),
           ("level_select", level_select), ("game_arcade", game), ("game_puzzle", lambda f: game(f, "puzzle")),
           ("tutorial_arcade", tutorial), ("tutorial_puzzle", lambda f: tutorial(f, "puzzle")),
           ("pause", pause), ("game_won", game_over), ("game_lost", lambda f: game_over(f, False))]


def main(argv=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("pack_dir")
    ap.add_argument("out_dir")
    ap.add_argument("--size", default="1280x720")
    ap.add_argument("--only")
    args = ap.parse_args(argv)
    w, h = (int(v) for v in args.size.split("x"))
    os.makedirs(args.out_dir, exist_ok=True)
    for name, fn in SCREENS:
        if args.only and name not in args.only.split(","):
            continue
        fr = Frame(args.pack_dir, w, h)
        fn(fr)
        path = os.path.join(args.out_dir, "%s_%dx%d.png" % (name, w, h))
        fr.save(path)
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
