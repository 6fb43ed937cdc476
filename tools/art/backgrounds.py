"""The two animated backdrops: the arcade background behind the game and the blue menu
background, plus the shared vignette's neighbours (the vignette itself is in ui.py).

Arcade draw order (back to front): l2, raster row, hexagon row, curvy row, glows, sparks,
l1 (swaying through a shader), l0. l2 is opaque; l1 and l0 are mostly transparent so the
rows and glows show through.

Menu draw order: l1 l2 l3 l4 l5 (normal), fg1 (additive), l6 (normal), fg2 (additive),
motes, l7 (additive). l3 and l4 are wings that rotate a little about the left and right
edges' middle; l2 drifts sideways by 40 px, l7 up and down by 50 px, l1 rotates by 5
degrees, so layers keep content clear of their edges where that would show.
"""

import math

import numpy as np

import blocks
import common as C
import ui
from PIL import Image

WHITE = (1.0, 1.0, 1.0)


def sky(w, h, top, bottom, seed, nebula=(0.35, 0.15, 0.6), strength=0.5):
    rng = np.random.default_rng(seed)
    img = C.gradient_layer(np.ones((h, w), np.float32), top, bottom, 1.0)
    n = C.value_noise(w, h, 260, rng, octaves=5, persistence=0.55)
    cloud = np.clip((n - 0.45) * 2.2, 0, 1) ** 1.5
    C.add_light(img, nebula, cloud * strength)
    n2 = C.value_noise(w, h, 180, rng, octaves=4)
    C.add_light(img, (0.1, 0.35, 0.75), np.clip((n2 - 0.5) * 2.0, 0, 1) * strength * 0.6)
    return img


def stars(w, h, count, seed, rgb=(0.8, 0.9, 1.0), max_r=1.6, margin=0):
    rng = np.random.default_rng(seed)
    m = np.zeros((h, w), np.float32)
    for i in range(count):
        x = rng.uniform(margin, w - margin)
        y = rng.uniform(margin, h - margin)
        r = rng.uniform(0.5, max_r)
        b = rng.uniform(0.3, 1.0)
        x0, y0 = int(x - r * 3), int(y - r * 3)
        sz = int(r * 6) + 2
        d = C.radial(sz, sz, x - x0, y - y0, r * 3, power=3.0) * b
        ys, xs = slice(max(y0, 0), min(y0 + sz, h)), slice(max(x0, 0), min(x0 + sz, w))
        sub = d[ys.start - y0:ys.stop - y0, xs.start - x0:xs.stop - x0]
        m[ys, xs] = np.maximum(m[ys, xs], sub)
    return m


def hex_outline(w, h, r, width, rot=30):
    c = (w / 2.0, h / 2.0)
    outer = C.poly_mask(w, h, C.regular_polygon(c[0], c[1], r, 6, rot))
    inner = C.poly_mask(w, h, C.regular_polygon(c[0], c[1], r - width, 6, rot))
    return np.clip(outer - inner, 0, 1), outer


# ---------------------------------------------------------------- arcade


def arcade_l2():
    w, h = 1400, 900
    img = sky(w, h, (0.02, 0.03, 0.12), (0.07, 0.03, 0.18), 21)
    # a huge faint hexagon lattice receding towards the top
    lat = ui.hex_lattice(w, h, 60, line=1.5)
    x, y = C.grid(w, h)
    C.add_light(img, (0.3, 0.4, 0.9), lat * (0.04 + 0.08 * (y / h)))
    # horizon glow behind the well's side and a cool light from the top-left
    C.add_light(img, (0.45, 0.2, 0.9), C.radial(w, h, 700, 820, 900, 380, power=2.0) * 0.5)
    C.add_light(img, (0.15, 0.45, 1.0), C.radial(w, h, 200, 80, 700, 500, power=2.0) * 0.35)
    C.add_light(img, (0.85, 0.9, 1.0), stars(w, h, 260, 22) * 0.7)
    return img


def arcade_l1():
    """Swaying layer: tall translucent crystal spires at both sides and light ribbons."""
    w, h = 1400, 900
    img = C.canvas(w, h)
    rng = np.random.default_rng(31)
    for side in (0, 1):
        for k in range(6):
            base_x = (rng.uniform(30, 330) if side == 0 else rng.uniform(1070, 1370))
            top = rng.uniform(260, 620)
            half = rng.uniform(18, 46)
            pts = [(base_x - half, h + 10), (base_x - half * 0.8, top + half * 1.2), (base_x, top),
                   (base_x + half * 0.8, top + half * 1.2), (base_x + half, h + 10)]
            m = C.poly_mask(w, h, pts)
            hue = C.col("violet") if k % 2 else C.col("blue")
            C.over(img, C.gradient_layer(m, C.mix(hue, WHITE, 0.25), C.mix(hue, (0, 0, 0), 0.4), 0.55, top, h))
            edge = C.poly_mask(w, h, [(base_x - 1.5, top + 4), (base_x, top), (base_x + 1.5, top + 4),
                                      (base_x + half * 0.1, h), (base_x - half * 0.1, h)])
            C.add_light(img, (0.5, 0.8, 1.0), edge * 0.6)
    # ribbons of light drifting across
    x, y = C.grid(w, h)
    for k, (yc, amp, ph, rgb) in enumerate([(300, 40, 0.0, (0.3, 0.7, 1.0)), (520, 60, 1.7, (0.7, 0.35, 1.0))]):
        curve = yc + amp * np.sin(x / 180.0 + ph)
        band = np.exp(-((y - curve) / 6.0) ** 2) * 0.5 + np.exp(-((y - curve) / 30.0) ** 2) * 0.12
        C.add_light(img, rgb, band * (0.5 + 0.5 * np.sin(x / 300.0 + k)))
    return img


def arcade_l0():
    """Front layer: dark glassy shapes in the lower corners and a few out-of-focus lights."""
    w, h = 1400, 900
    img = C.canvas(w, h)
    for pts in ([(0, 900), (0, 700), (90, 640), (230, 720), (330, 900)],
                [(1400, 900), (1400, 680), (1300, 620), (1150, 730), (1080, 900)]):
        m = C.poly_mask(w, h, pts)
        C.over(img, C.gradient_layer(m, (0.06, 0.05, 0.2), (0.01, 0.01, 0.05), 0.92, 620, 900))
        edge = np.clip(m - np.roll(m, 3, axis=0), 0, 1)
        C.add_light(img, (0.45, 0.75, 1.0), edge * 0.6)
    rng = np.random.default_rng(41)
    for i in range(9):
        side = i % 2
        x = rng.uniform(20, 260) if side == 0 else rng.uniform(1140, 1380)
        y = rng.uniform(120, 860)
        r = rng.uniform(14, 40)
        d = C.radial(w, h, x, y, r, power=0.8)
        rgb = (0.4, 0.7, 1.0) if i % 3 else (0.8, 0.45, 1.0)
        C.add_light(img, rgb, d * rng.uniform(0.08, 0.18))
    return img


def arcade_hexagon(w, h, r, width, strength):
    ring, fill = hex_outline(w, h, r, width)
    glow = C.blur_f(ring, 2.5)
    return _light(w, h, [((0.45, 0.75, 1.0), glow * 0.9 + fill * 0.12 * strength), (WHITE, ring * 0.9)])


def _light(w, h, layers):
    import effects
    return effects.light_image(w, h, layers)


def arcade_curvy():
    w, h = 37, 81
    x, y = C.grid(w, h)
    # one period (35 px) of two twisted strands; neighbours join 35 px apart
    ph = (x - 1) / 35.0 * 2 * math.pi
    y1 = 40.5 + 22 * np.sin(ph)
    y2 = 40.5 - 22 * np.sin(ph)
    s1 = np.exp(-((y - y1) / 2.2) ** 2)
    s2 = np.exp(-((y - y2) / 2.2) ** 2) * 0.7
    img = C.canvas(w, h, (0.55, 0.8, 1.0))
    img[..., 3] = np.clip(s1 + s2, 0, 1)
    img[..., :3] = np.where((s2 > s1)[..., None], np.array((0.8, 0.55, 1.0), np.float32), img[..., :3])
    return img


def arcade_raster():
    w, h = 95, 80
    x, y = C.grid(w, h)
    img = C.canvas(w, h, (0.45, 0.6, 1.0))
    dots = np.zeros((h, w), np.float32)
    for i in range(5):
        for j in range(4):
            cx, cy = 9.5 + i * 19, 10 + j * 20
            dots = np.maximum(dots, C.radial(w, h, cx, cy, 2.2, power=1.0))
    line = (np.abs(y - 40) < 0.6).astype(np.float32) * 0.35
    img[..., 3] = np.clip(dots * 0.8 + line, 0, 1) * np.clip(1 - np.abs(y - 40) / 45.0, 0, 1)
    return img


def arcade_glow(i):
    w, h = 595, 360
    rng = np.random.default_rng(60 + i)
    palette = [(0.3, 0.6, 1.0), (0.6, 0.3, 1.0), (0.2, 0.9, 1.0), (0.9, 0.35, 0.85), (0.35, 0.4, 1.0)]
    rgb = palette[(i - 1) % 5]
    right = i > 5
    m = np.zeros((h, w), np.float32)
    for k in range(3):
        cx = rng.uniform(150, 450)
        cy = rng.uniform(100, 260) if not right else rng.uniform(120, 300)
        rx, ry = rng.uniform(160, 280), rng.uniform(70, 140)
        m += C.radial(w, h, cx, cy, rx, ry, power=2.2) * rng.uniform(0.4, 0.8)
    # fade out at the image borders so no edge shows
    x, y = C.grid(w, h)
    fade = np.clip(np.minimum(np.minimum(x, w - x), np.minimum(y, h - y)) / 60.0, 0, 1)
    return _light(w, h, [(rgb, np.clip(m, 0, 1) * fade * 0.75)])


# ---------------------------------------------------------------- menu


def menu_l1():
    w, h = 1440, 900
    img = sky(w, h, (0.03, 0.05, 0.2), (0.1, 0.03, 0.22), 71, nebula=(0.4, 0.2, 0.75), strength=0.6)
    C.add_light(img, (0.2, 0.4, 1.0), C.radial(w, h, 620, 520, 900, 600, power=2.0) * 0.45)
    lat = ui.hex_lattice(w, h, 90, line=1.6)
    C.add_light(img, (0.4, 0.5, 1.0), lat * 0.05)
    return img


def menu_l2():
    w, h = 1440, 900
    img = C.canvas(w, h)
    C.add_light(img, (0.8, 0.88, 1.0), stars(w, h, 320, 72, margin=0))
    rng = np.random.default_rng(73)
    for i in range(26):
        x, y, r = rng.uniform(60, 1380), rng.uniform(40, 860), rng.uniform(10, 36)
        C.add_light(img, (0.5, 0.6, 1.0) if i % 2 else (0.7, 0.45, 1.0),
                    C.radial(w, h, x, y, r, power=1.0) * rng.uniform(0.05, 0.12))
    return img


def menu_wing(left):
    """A fan of translucent light blades growing from one side's middle."""
    w, h = 1440, 900
    img = C.canvas(w, h)
    ox = 0 if left else w
    sgn = 1 if left else -1
    rng = np.random.default_rng(81 if left else 82)
    for k in range(7):
        ang = math.radians(rng.uniform(-40, 40))
        ln = rng.uniform(600, 900)
        wd = rng.uniform(20, 70)
        ex = ox + sgn * ln * math.cos(ang)
        ey = 450 + ln * math.sin(ang)
        nx, ny = -math.sin(ang) * wd, math.cos(ang) * wd
        pts = [(ox, 450 - 6), (ex + nx, ey + ny * sgn), (ex - nx, ey - ny * sgn), (ox, 450 + 6)]
        m = C.poly_mask(w, h, pts)
        x, y = C.grid(w, h)
        fade = np.clip(1 - np.abs(x - ox) / ln, 0, 1)
        rgb = (0.35, 0.55, 1.0) if k % 2 else (0.6, 0.35, 1.0)
        lay = C.solid(m * fade, rgb, 0.16)
        C.over(img, lay)
    return img


def menu_l5():
    """Calm middle ground. Every menu screen puts its words in the middle of the picture (the
    main menu, the options list, the two columns of stage cards, the credits, the
    confirmation), so nothing bright or busy may sit there: only a faint double hexagon, the
    game's shape, with soft nodes at its corners and a dim pool of light low on the left
    that the floating motes drift from. A few small blocks float far away at both sides,
    out of focus, where no menu ever writes (they show on wide windows)."""
    w, h = 1440, 900
    img = C.canvas(w, h)
    cx, cy = 720, 455
    for r, width, alpha in ((350, 2.2, 0.2), (376, 1.2, 0.12)):
        outer = C.poly_mask(w, h, C.regular_polygon(cx, cy, r + width / 2, 6, 30))
        inner = C.poly_mask(w, h, C.regular_polygon(cx, cy, r - width / 2, 6, 30))
        ring = C.blur_f(np.clip(outer - inner, 0, 1), 0.8)
        C.over(img, C.solid(ring, (0.5, 0.66, 1.0), alpha))
    for vx, vy in C.regular_polygon(cx, cy, 350, 6, 30):
        C.over(img, C.solid(C.radial(w, h, vx, vy, 14, power=2.0), (0.6, 0.78, 1.0), 0.25))
    # where the motes come from
    pool = C.radial(w, h, 592, 545, 210, 70, power=2.0)
    C.over(img, C.solid(pool, (0.35, 0.5, 1.0), 0.22))
    # far-away blocks at the sides: small, soft and dim
    # x is kept outside 185..1255, the part a 4:3 window shows, so none is cut by its edge
    far = [("cyan", 140, 205, 40, -12), ("red", 168, 335, 28, 9), ("yellow", 122, 470, 34, 16),
           ("orange", 165, 600, 26, -7), ("red", 1290, 185, 36, 11), ("yellow", 1330, 305, 26, -14),
           ("cyan", 1282, 435, 30, 6), ("orange", 1312, 565, 40, -10)]
    for name, x, y, size, rot in far:
        face = blocks.colour_face(name).img
        im = C.to_image(face).resize((size, size), Image.LANCZOS)
        im = im.rotate(rot, resample=Image.BICUBIC, expand=True)
        b = C.from_image(im)
        b[..., :3] = b[..., :3] * 0.8 + np.array((0.05, 0.08, 0.25), np.float32) * 0.2
        pad = 6
        big = C.canvas(b.shape[1] + 2 * pad, b.shape[0] + 2 * pad)
        C.over(big, b, pad, pad)
        soft = big.copy()
        soft[..., 3] = C.blur_f(big[..., 3], 1.8 if size < 32 else 1.4)
        halo = C.soft_dot(size * 3, power=2.0)
        C.add_light(img, C.col(name), halo * 0.12, x - size * 3 // 2, y - size * 3 // 2)
        C.over(img, soft, x - soft.shape[1] // 2, y - soft.shape[0] // 2, opacity=0.6)
    return img


def menu_l6():
    """Foreground silhouettes along the bottom: dark hexagonal columns of different heights."""
    w, h = 1440, 900
    img = C.canvas(w, h)
    rng = np.random.default_rng(91)
    x = -20.0
    while x < w + 20:
        wd = rng.uniform(50, 90)
        top = rng.uniform(760, 860) if 330 < x < 1100 else rng.uniform(640, 800)
        pts = [(x, h + 5), (x, top + 14), (x + wd / 2, top), (x + wd, top + 14), (x + wd, h + 5)]
        m = C.poly_mask(w, h, pts)
        C.over(img, C.gradient_layer(m, (0.08, 0.07, 0.25), (0.01, 0.01, 0.06), 0.97, top, h))
        cap = C.poly_mask(w, h, [(x, top + 14), (x + wd / 2, top), (x + wd, top + 14), (x + wd / 2, top + 22)])
        C.over(img, C.solid(cap, (0.3, 0.35, 0.8), 0.6))
        x += wd - 2
    return img


def menu_fg(which):
    w, h = 1440, 900
    img = C.canvas(w, h)
    if which == 1:
        C.add_light(img, (0.35, 0.5, 1.0), C.radial(w, h, 300, 150, 700, 420, power=2.2) * 0.5)
        x, y = C.grid(w, h)
        # light shafts from the top-left
        ang = np.arctan2(y + 200, x + 100)
        rays = (0.5 + 0.5 * np.sin(ang * 38)) ** 6 * C.radial(w, h, -100, -200, 1500, power=1.5)
        C.add_light(img, (0.5, 0.65, 1.0), rays * 0.25)
    else:
        C.add_light(img, (0.75, 0.3, 1.0), C.radial(w, h, 1150, 760, 650, 380, power=2.2) * 0.5)
        C.add_light(img, (0.3, 0.7, 1.0), C.radial(w, h, 640, 560, 420, 200, power=2.0) * 0.14)
    return img


def menu_l7():
    """Additive shimmer: thin horizontal light streaks with gaps at the ends."""
    w, h = 1440, 900
    img = C.canvas(w, h)
    rng = np.random.default_rng(97)
    x, y = C.grid(w, h)
    for i in range(10):
        yc = rng.uniform(120, 800)
        xc = rng.uniform(200, 1240)
        ln = rng.uniform(150, 420)
        m = np.exp(-((y - yc) / 1.2) ** 2) * np.clip(1 - np.abs(x - xc) / ln, 0, 1) ** 2
        C.add_light(img, (0.55, 0.75, 1.0), m * rng.uniform(0.12, 0.26))
    return img


def generate(pack):
    pack["bg_ar_l0.png"] = arcade_l0()
    pack["bg_ar_l1.png"] = arcade_l1()
    pack["bg_ar_l2.png"] = arcade_l2()
    pack["bg_ar_hexagon.png"] = arcade_hexagon(77, 88, 43.5, 3.0, 1.0)
    pack["bg_ar_hexagon2.png"] = arcade_hexagon(87, 98, 48.5, 1.5, 0.6)
    pack["bg_ar_curvy.png"] = arcade_curvy()
    pack["bg_ar_raster.png"] = arcade_raster()
    for i in range(1, 11):
        pack["bg_ar_g%d.png" % i] = arcade_glow(i)
    pack["bg_me_l1.png"] = menu_l1()
    pack["bg_me_l2.png"] = menu_l2()
    pack["bg_me_l3.png"] = menu_wing(True)
    pack["bg_me_l4.png"] = menu_wing(False)
    pack["bg_me_l5.png"] = menu_l5()
    pack["bg_me_l6.png"] = menu_l6()
    pack["bg_me_l7.png"] = menu_l7()
    pack["bg_me_fg1.png"] = menu_fg(1)
    pack["bg_me_fg2.png"] = menu_fg(2)
