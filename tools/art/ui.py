"""Interface pieces: button and key icons, confirmation buttons, banners, the overlay panel,
logos, the cursor, the loading picture, the vertical line, the vignette and the icon."""

import math

import numpy as np
from PIL import Image

import blocks
import common as C

WHITE = (1.0, 1.0, 1.0)


# ---------------------------------------------------------------- panel


def glass_panel(w, h, r, top, bottom, edge, alpha=0.93, edge_w=2.5, pattern=True, seed=1):
    """A rounded glass plate: deep gradient, hexagon texture, bright rim and top sheen."""
    img = C.canvas(w, h)
    m = C.rrect_mask(w, h, (4, 4, w - 4, h - 4), r)
    # outer glow of the rim
    C.add_light(img, edge, C.blur_f(np.clip(m - C.rrect_mask(w, h, (6, 6, w - 6, h - 6), r - 2), 0, 1), 3.0) * 0.55)
    C.over(img, C.gradient_layer(m, top, bottom, alpha, 0, h))
    x, y = C.grid(w, h)
    if pattern:
        hexes = hex_lattice(w, h, 26)
        C.add_light(img, edge, hexes * m * 0.05)
    inner = C.rrect_mask(w, h, (4 + edge_w, 4 + edge_w, w - 4 - edge_w, h - 4 - edge_w), r - edge_w)
    rim = np.clip(m - inner, 0, 1)
    shade = np.clip(1.2 - y / h, 0.35, 1.0)
    C.over(img, C.solid(rim * shade, C.mix(edge, WHITE, 0.35), 1.0))
    sheen = C.rrect_mask(w, h, (12, 10, w - 12, h * 0.42), max(r - 8, 4)) * np.clip((h * 0.42 - y) / (h * 0.4), 0, 1)
    C.over(img, C.solid(sheen, WHITE, 0.07))
    return img


def hex_lattice(w, h, size, line=1.2):
    """Outlines of a pointy-top hexagon grid as a soft mask."""
    x, y = C.grid(w, h)
    # distance to nearest hex centre in axial coordinates, rendered as edge lines
    sq3 = math.sqrt(3)
    q = (x * sq3 / 3 - y / 3) / size
    r = y * 2 / 3 / size
    # cube rounding
    cx, cz = q, r
    cy = -cx - cz
    rx, ry, rz = np.round(cx), np.round(cy), np.round(cz)
    dx, dy, dz = np.abs(rx - cx), np.abs(ry - cy), np.abs(rz - cz)
    fx = np.where((dx > dy) & (dx > dz), -ry - rz, rx)
    fz = np.where(~((dx > dy) & (dx > dz)) & ~(dy > dz), -rx - ry, rz)
    hx = size * sq3 * (fx + fz / 2)
    hy = size * 1.5 * fz
    px, py = np.abs(x - hx), np.abs(y - hy)
    d = np.maximum(px * sq3 / 2 + py / 2, py)  # hex distance (pointy top)
    edge = np.clip(1 - np.abs(d - size * sq3 / 2 * 0.98) / line, 0, 1)
    return edge


def panel():
    return glass_panel(680, 400, 30, C.col("panel_top"), C.col("panel_bottom"), C.col("panel_edge"), alpha=0.97)


# ---------------------------------------------------------------- icons


def pad_button(letter, rgb):
    s = 40
    img = C.canvas(s, s)
    m = C.ellipse_mask(s, s, (2, 2, 38, 38))
    C.over(img, C.solid(np.roll(m, 2, 0) * 0.9, (0, 0, 0.05), 0.55))
    C.over(img, C.gradient_layer(m, (0.22, 0.24, 0.32), (0.06, 0.07, 0.11), 1.0, 2, 38))
    ring = np.clip(m - C.ellipse_mask(s, s, (4.5, 4.5, 35.5, 35.5)), 0, 1)
    C.over(img, C.solid(ring, C.mix(rgb, WHITE, 0.2), 1.0))
    C.draw_text(img, letter, 22, (20, 20.5), rgb=C.mix(rgb, WHITE, 0.15), bold=True, shadow=0.6,
                shadow_off=(1, 1), glow=(rgb, 0.5, 2.5))
    sheen = C.ellipse_mask(s, s, (8, 5, 32, 19))
    C.over(img, C.solid(sheen, WHITE, 0.12))
    return img


def keycap(w, h, label, size=16, inset=2):
    img = C.canvas(w, h)
    outer = C.rrect_mask(w, h, (inset, 1, w - inset, h - 1), 6)
    top = C.rrect_mask(w, h, (inset + 1.5, 2, w - inset - 1.5, h - 6), 5)
    C.over(img, C.gradient_layer(outer, (0.62, 0.68, 0.8), (0.32, 0.36, 0.48), 1.0, 0, h))
    C.over(img, C.gradient_layer(top, (0.98, 0.99, 1.0), (0.80, 0.85, 0.93), 1.0, 2, h - 6))
    C.draw_text(img, label, size, (w / 2.0, (h - 6) / 2.0 + 1.5), rgb=(0.07, 0.09, 0.2), bold=True,
                shadow=0.0)
    return img


def confirm_button(label, hi, icon_x):
    w, h = 180, 60
    img = C.canvas(w, h)
    edge = C.col("panel_edge") if not hi else (0.55, 1.0, 1.0)
    m = C.rrect_mask(w, h, (3, 3, w - 3, h - 3), 26)
    if hi:
        C.add_light(img, (0.3, 0.9, 1.0), C.blur_f(m, 4.0) * 0.7)
        top, bottom = (0.20, 0.55, 0.95), (0.08, 0.22, 0.6)
    else:
        top, bottom = (0.14, 0.19, 0.45), (0.06, 0.08, 0.24)
    C.over(img, C.gradient_layer(m, top, bottom, 0.96, 3, h - 3))
    inner = C.rrect_mask(w, h, (5, 5, w - 5, h - 5), 24)
    rim = np.clip(m - inner, 0, 1)
    C.over(img, C.solid(rim, C.mix(edge, WHITE, 0.3 if hi else 0.0), 1.0 if hi else 0.8))
    # the left pocket where the key or button icon sits
    pocket = C.rrect_mask(w, h, (icon_x - 38, 12, icon_x + 38, 48), 14)
    C.over(img, C.solid(pocket, (0.0, 0.02, 0.1), 0.35))
    x, y = C.grid(w, h)
    sheen = inner * np.clip((30 - y) / 26.0, 0, 1)
    C.over(img, C.solid(sheen, WHITE, 0.12 if not hi else 0.2))
    C.draw_text(img, label, 30, (128, 30.5), bold=True, rgb=WHITE if hi else (0.85, 0.9, 1.0),
                glow=((0.4, 0.9, 1.0), 0.6, 3) if hi else None)
    return img


# ---------------------------------------------------------------- banners


def banner(text, sub, top_rgb, bottom_rgb, glow_rgb, seed):
    w, h = 700, 200
    img = C.canvas(w, h)
    x, y = C.grid(w, h)
    # a light ribbon behind the words
    ribbon = C.poly_mask(w, h, [(40, 62), (660, 52), (672, 148), (28, 140)])
    C.add_light(img, glow_rgb, C.blur_f(ribbon, 14) * 0.35)
    C.over(img, C.gradient_layer(ribbon, C.mix(glow_rgb, (0, 0, 0), 0.55), C.mix(glow_rgb, (0, 0, 0), 0.8), 0.75, 52, 148))
    edge = np.clip(ribbon - C.poly_mask(w, h, [(43, 65), (657, 55), (669, 145), (31, 137)]), 0, 1)
    C.over(img, C.solid(edge, C.mix(glow_rgb, WHITE, 0.5), 0.9))
    # the words: gradient fill, dark outline, glow
    m = C.text_mask(w, h, text, 88, (350, 98), "mm", bold=True, spacing=3)
    outline = np.clip(C.blur(m, 2.5) * 3.0, 0, 1)
    C.add_light(img, glow_rgb, C.blur_f(m, 10) * 0.9)
    C.over(img, C.solid(np.roll(outline, 4, 0), (0.02, 0.0, 0.08), 0.6))
    C.over(img, C.solid(outline, (0.03, 0.02, 0.12), 0.95))
    C.over(img, C.gradient_layer(m, top_rgb, bottom_rgb, 1.0, 62, 134))
    shine = m * np.clip((100 - y) / 36.0, 0, 1)
    C.over(img, C.solid(shine, WHITE, 0.35))
    if sub:
        C.draw_text(img, sub, 22, (350, 166), bold=True, rgb=(0.92, 0.95, 1.0), spacing=6)
    # sparkles
    rng = np.random.default_rng(seed)
    for i in range(7):
        px, py = rng.uniform(60, 640), rng.uniform(40, 160)
        s = rng.uniform(6, 14)
        star = sparkle(w, h, px, py, s)
        C.add_light(img, C.mix(glow_rgb, WHITE, 0.6), star)
    return img


def sparkle(w, h, px, py, s):
    x, y = C.grid(w, h)
    dx, dy = np.abs(x - px), np.abs(y - py)
    cross = np.clip(1 - (dx / s + dy / (s * 0.12)), 0, 1) + np.clip(1 - (dy / s + dx / (s * 0.12)), 0, 1)
    dot = C.radial(w, h, px, py, s * 0.35, power=2)
    return np.clip(cross + dot, 0, 1)


# ---------------------------------------------------------------- logos


def small_block(name, size):
    """The idle face of a colour block scaled to size (for logos and icons)."""
    face = blocks.colour_face(name).img
    im = C.to_image(face).resize((size, size), Image.LANCZOS)
    return C.from_image(im)


def menulogo():
    w, h = 470, 200
    img = C.canvas(w, h)
    # four blocks stacked like a falling pair and a landing pair, left of the word
    m = C.text_mask(w, h, "TILVAN", 104, (262, 104), "mm", bold=True, spacing=4)
    C.add_light(img, (0.35, 0.45, 1.0), C.blur_f(m, 14) * 0.9)
    C.add_light(img, (0.7, 0.3, 1.0), C.blur_f(m, 30) * 0.5)
    outline = np.clip(C.blur(m, 2.5) * 3.0, 0, 1)
    C.over(img, C.solid(np.roll(outline, 5, 0), (0.01, 0.0, 0.06), 0.55))
    C.over(img, C.solid(outline, (0.04, 0.03, 0.16), 1.0))
    C.over(img, C.gradient_layer(m, (1.0, 1.0, 1.0), (0.55, 0.85, 1.0), 1.0, 60, 146))
    x, y = C.grid(w, h)
    C.over(img, C.solid(m * np.clip((96 - y) / 30.0, 0, 1), WHITE, 0.3))
    # the dot of the i as a little red-diamond block, tiles under the word
    names = ["red", "cyan", "yellow", "orange"]
    for i, n in enumerate(names):
        b = small_block(n, 22)
        C.over(img, b, 70 + i * 24, 156)
    for i, n in enumerate(reversed(names)):
        b = small_block(n, 22)
        C.over(img, b, 362 + i * 24, 156)
    C.draw_text(img, "BLOCK  PUZZLE", 17, (262, 167), bold=True, rgb=(0.85, 0.92, 1.0), spacing=4,
                shadow=0.6, shadow_off=(1, 2))
    sm = small_block("cyan", 40)
    C.over(img, sm, 12, 48)
    sm = small_block("red", 40)
    C.over(img, sm, 22, 96)
    C.add_light(img, WHITE, sparkle(w, h, 448, 50, 16))
    return img


def team_emblem():
    """Our team's emblem (56 x 70, bottom-left anchored): a hexagon holding a 2 x 2 stack."""
    w, h = 56, 70
    img = C.canvas(w, h)
    hexm = C.poly_mask(w, h, C.regular_polygon(28, 30, 26, 6, 30))
    C.add_light(img, (0.4, 0.7, 1.0), C.blur_f(hexm, 3) * 0.4)
    C.over(img, C.gradient_layer(hexm, (0.16, 0.24, 0.6), (0.06, 0.08, 0.26), 0.95, 4, 56))
    ring = np.clip(hexm - C.poly_mask(w, h, C.regular_polygon(28, 30, 23.5, 6, 30)), 0, 1)
    C.over(img, C.solid(ring, (0.6, 0.9, 1.0), 0.9))
    for i, n in enumerate(["red", "cyan", "yellow", "orange"]):
        b = small_block(n, 15)
        C.over(img, b, 13 + (i % 2) * 15, 15 + (i // 2) * 15)
    C.draw_text(img, "TEAM", 9, (28, 63), bold=True, rgb=(0.85, 0.92, 1.0), spacing=2, shadow=0.6,
                shadow_off=(1, 1))
    return img


def wordmark():
    """Our maker wordmark (170 x 55, bottom-left anchored)."""
    w, h = 170, 55
    img = C.canvas(w, h)
    C.draw_text(img, "TILVAN", 24, (6, 22), anchor="lm", bold=True, rgb=WHITE, spacing=3,
                glow=((0.4, 0.7, 1.0), 0.5, 4))
    C.draw_text(img, "GAME  TEAM", 12, (8, 41), anchor="lm", bold=True, rgb=(0.7, 0.85, 1.0), spacing=3,
                shadow=0.5, shadow_off=(1, 1))
    bar = C.rrect_mask(w, h, (6, 49, 120, 51), 1)
    C.over(img, C.solid(bar, (0.45, 0.8, 1.0), 0.7))
    return img


# ---------------------------------------------------------------- misc


def cursor():
    w = h = 32
    img = C.canvas(w, h)
    pts = [(3, 3), (3, 25), (9, 19.5), (13.5, 29), (17.5, 27.2), (13, 17.8), (21, 17.5)]
    m = C.poly_mask(w, h, pts)
    C.add_light(img, (0.35, 0.85, 1.0), C.blur_f(m, 2.0) * 0.8)
    outline = np.clip(C.blur(m, 1.0) * 2.5, 0, 1)
    C.over(img, C.solid(outline, (0.02, 0.03, 0.12), 0.95))
    C.over(img, C.gradient_layer(m, WHITE, (0.7, 0.9, 1.0), 1.0, 3, 29))
    return img


def loading_picture():
    """282 x 200, drawn by its bottom-right corner: a glowing 2 x 2 stack and the word."""
    w, h = 282, 200
    img = C.canvas(w, h)
    C.add_light(img, (0.3, 0.45, 1.0), C.radial(w, h, 238, 92, 70, 60, power=2.0) * 0.6)
    names = ["red", "cyan", "yellow", "orange"]
    for i, n in enumerate(names):
        bx, by = 198 + (i % 2) * 40, 52 + (i // 2) * 40
        C.add_light(img, C.col(n), C.radial(w, h, bx + 19, by + 19, 30, power=2.0) * 0.35)
        C.over(img, small_block(n, 38), bx, by)
    C.draw_text(img, "LOADING", 40, (278, 176), anchor="rs", bold=True, rgb=WHITE, spacing=4,
                glow=((0.35, 0.6, 1.0), 0.7, 8))
    bar = C.rrect_mask(w, h, (96, 186, 278, 188), 1)
    x, y = C.grid(w, h)
    C.over(img, C.solid(bar * np.clip((x - 96) / 120.0, 0, 1), (0.5, 0.85, 1.0), 0.8))
    return img


def loading_hexagon():
    w, h = 131, 150
    img = C.canvas(w, h)
    m = C.poly_mask(w, h, C.regular_polygon(65.5, 75, 74, 6, 30))
    inner = C.poly_mask(w, h, C.regular_polygon(65.5, 75, 62, 6, 30))
    C.over(img, C.solid(np.clip(m - inner, 0, 1), WHITE, 1.0))
    C.over(img, C.solid(inner, WHITE, 0.18))
    return img


def vertical_line():
    w, h = 4, 680
    y = np.arange(h, dtype=np.float32)[:, None] + 0.5
    fade = np.clip(np.minimum(y, h - y) / 120.0, 0, 1) ** 1.5
    x = np.arange(w, dtype=np.float32)[None, :] + 0.5
    core = np.clip(1.6 - np.abs(x - 2.0), 0, 1)
    img = C.canvas(w, h, (0.75, 0.9, 1.0))
    img[..., 3] = core * fade * 0.9
    return img


def vignette():
    w, h = 1280, 800
    x, y = C.grid(w, h)
    dx, dy = (x - w / 2) / (w / 2), (y - h / 2) / (h / 2)
    d = np.sqrt(dx * dx * 0.85 + dy * dy)
    a = np.clip((d - 0.55) / 0.75, 0, 1) ** 1.6 * 0.85
    img = C.canvas(w, h, (0.0, 0.0, 0.03))
    img[..., 3] = a
    return img


def app_icon(size=32):
    """Four blocks in a square: the window icon at 32 px, and the desktop's icons at their sizes."""
    half = size // 2
    img = C.canvas(size, size)
    for i, n in enumerate(["red", "cyan", "yellow", "orange"]):
        C.over(img, small_block(n, half), (i % 2) * half, (i // 2) * half)
    return img


def generate(pack):
    pack["background_gameover.png"] = panel()
    pack["button_a.png"] = pad_button("A", (0.35, 0.95, 0.4))
    pack["button_b.png"] = pad_button("B", (1.0, 0.3, 0.35))
    pack["button_x.png"] = pad_button("X", (0.3, 0.6, 1.0))
    pack["button_y.png"] = pad_button("Y", (1.0, 0.85, 0.2))
    pack["key_esc.png"] = keycap(52, 35, "Esc", 15)
    pack["key_r.png"] = keycap(35, 35, "R", 17)
    pack["key_enter.png"] = keycap(75, 35, "Enter", 15, inset=8)
    pack["confirm_yes.png"] = confirm_button("YES", False, 44)
    pack["confirm_yes_hi.png"] = confirm_button("YES", True, 44)
    pack["confirm_no.png"] = confirm_button("NO", False, 42)
    pack["confirm_no_hi.png"] = confirm_button("NO", True, 42)
    pack["winner.png"] = banner("STAGE CLEAR", "WELL DONE", (1.0, 0.97, 0.75), (1.0, 0.72, 0.15),
                                (1.0, 0.7, 0.2), 11)
    pack["defeat.png"] = banner("STAGE FAILED", "TRY AGAIN", (1.0, 0.8, 0.85), (0.85, 0.25, 0.45),
                                (0.75, 0.2, 0.7), 12)
    pack["menulogo.png"] = menulogo()
    pack["tovellogo.png"] = team_emblem()
    pack["marlogo.png"] = wordmark()
    pack["mousecursor.png"] = cursor()
    pack["loading.png"] = loading_picture()
    pack["loading_hexa.png"] = loading_hexagon()
    pack["verticalline.png"] = vertical_line()
    pack["vignette.png"] = vignette()
