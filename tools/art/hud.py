"""The gameplay HUD: three parallax layers, the mascot and the selector.

The HUD layers are drawn at the layout offset, which sits 14 px above the layout area, so
in the layers' own pixels everything the screen places on the layout appears 14 px lower:
the well is at (684, 124)..(984, 674) with the preview row at y 74..124, the SCORE/MOVES
texts at (464, 209) and (464, 266), the Destroy and Time boxes around (385, 434) and
(555, 434), the mode and level tags at (266, 99) and (441, 99), and the mascot's centre at
about (152, 474), bobbing by 20 px.

  hud_l1  back plates (moves least with the shake)
  (the mascot is drawn here)
  hud_l2  panel frames and the console in front of the mascot
  hud_l3  the well's frame (moves exactly with the board)
"""

import math

import numpy as np
from PIL import Image, ImageDraw

import common as C
import ui

W, H = 1024, 720
WELL = (684, 124, 984, 674)
PREVIEW_TOP = 74
WHITE = (1.0, 1.0, 1.0)
EDGE = (0.45, 0.85, 1.0)


def plate(img, box, r, top, bottom, alpha, edge=None, edge_alpha=0.0, glow=0.0, edge_w=2.0):
    x0, y0, x1, y1 = box
    m = C.rrect_mask(W, H, box, r)
    if glow > 0 and edge is not None:
        ring = np.clip(m - C.rrect_mask(W, H, (x0 + edge_w, y0 + edge_w, x1 - edge_w, y1 - edge_w), max(r - edge_w, 1)), 0, 1)
        C.add_light(img, edge, C.blur_f(ring, 4.0) * glow)
    if alpha > 0:
        C.over(img, C.gradient_layer(m, top, bottom, alpha, y0, y1))
    if edge is not None and edge_alpha > 0:
        ring = np.clip(m - C.rrect_mask(W, H, (x0 + edge_w, y0 + edge_w, x1 - edge_w, y1 - edge_w), max(r - edge_w, 1)), 0, 1)
        C.over(img, C.solid(ring, edge, edge_alpha))
    return m


def layer1():
    """Back plates: the stats deck, the well's dark glass and the mascot's halo."""
    img = C.canvas(W, H)
    deep = C.col("panel_bottom")
    top = C.col("panel_top")
    # stats deck behind score and counters
    plate(img, (292, 156, 636, 500), 26, C.mix(top, (0, 0, 0), 0.2), deep, 0.55)
    # tag strip
    plate(img, (176, 70, 536, 128), 18, C.mix(top, (0, 0, 0), 0.2), deep, 0.5)
    # the well: dark glass with faint cell lines so columns are easy to read
    x0, y0, x1, y1 = WELL
    well = plate(img, (x0 - 4, PREVIEW_TOP - 4, x1 + 4, y1 + 4), 10, (0.03, 0.05, 0.16), (0.02, 0.02, 0.09), 0.78)
    x, y = C.grid(W, H)
    inside = ((x > x0) & (x < x1) & (y > y0) & (y < y1)).astype(np.float32)
    cols = (np.abs(((x - x0) % 50) - 0.0) < 1.0) | (np.abs(((x - x0) % 50) - 50.0) < 1.0)
    rows = (np.abs(((y - y0) % 50)) < 1.0)
    lines = (cols | rows).astype(np.float32) * inside
    C.add_light(img, (0.35, 0.55, 1.0), lines * 0.10)
    # a soft floor glow at the bottom of the well
    C.add_light(img, (0.3, 0.45, 1.0), C.radial(W, H, 834, 680, 190, 90, power=2.0) * inside * 0.35)
    # preview band
    band = ((x > x0) & (x < x1) & (y > PREVIEW_TOP) & (y < y0)).astype(np.float32)
    C.add_light(img, (0.5, 0.4, 1.0), band * 0.08)
    # mascot halo
    C.add_light(img, (0.45, 0.35, 1.0), C.radial(W, H, 152, 440, 150, 170, power=2.0) * 0.45)
    ring = np.clip(C.ellipse_mask(W, H, (32, 320, 272, 560)) - C.ellipse_mask(W, H, (36, 324, 268, 556)), 0, 1)
    C.add_light(img, EDGE, ring * 0.35)
    return img


def layer2():
    """Frames of the score panel, the two counter boxes, the tags and the mascot's console."""
    img = C.canvas(W, H)
    top = C.col("panel_top")
    deep = C.col("panel_bottom")
    # SCORE / MOVES panel
    plate(img, (318, 168, 610, 300), 20, C.mix(top, WHITE, 0.05), deep, 0.85, EDGE, 0.9, glow=0.6)
    bar = C.rrect_mask(W, H, (344, 238, 584, 241), 1)
    C.over(img, C.solid(bar, EDGE, 0.35))
    # Destroy and Time boxes: glass screens with a faint lattice, so they read as
    # displays even in the mode that leaves them empty
    lat = ui.hex_lattice(W, H, 12, line=0.9)
    for cx in (385, 555):
        plate(img, (cx - 74, 342, cx + 74, 484), 18, C.mix(top, WHITE, 0.03), deep, 0.85, EDGE, 0.85, glow=0.5)
        box = C.rrect_mask(W, H, (cx - 68, 348, cx + 68, 478), 13)
        C.add_light(img, (0.35, 0.55, 1.0), lat * box * 0.10)
        C.add_light(img, (0.4, 0.6, 1.0), C.radial(W, H, cx, 478, 80, 40, power=2.0) * box * 0.25)
        bar = C.rrect_mask(W, H, (cx - 50, 393, cx + 50, 395), 1)
        C.over(img, C.solid(bar, EDGE, 0.3))
    # mode and level tags
    for cx, wd in ((266, 160), (441, 140)):
        plate(img, (cx - wd / 2, 77, cx + wd / 2, 121), 14, (0.28, 0.16, 0.62), (0.13, 0.07, 0.34), 0.92,
              (0.75, 0.55, 1.0), 0.9, glow=0.5)
    # the console in front of the mascot (hides the mascot's lower edge while it bobs)
    cons = [(22, 600), (282, 600), (268, 690), (36, 690)]
    m = C.poly_mask(W, H, cons)
    C.over(img, C.gradient_layer(m, (0.18, 0.24, 0.56), (0.05, 0.06, 0.2), 0.97, 600, 690))
    lip = C.poly_mask(W, H, [(16, 592), (288, 592), (282, 604), (22, 604)])
    C.over(img, C.gradient_layer(lip, (0.7, 0.92, 1.0), (0.3, 0.55, 0.9), 1.0, 592, 604))
    C.add_light(img, EDGE, C.blur_f(lip, 5) * 0.5)
    # console lights in the four block colours
    for i, n in enumerate(["red", "cyan", "yellow", "orange"]):
        cx = 92 + i * 40
        d = C.ellipse_mask(W, H, (cx - 6, 636, cx + 6, 648))
        C.over(img, C.solid(d, C.col(n), 1.0))
        C.add_light(img, C.col(n), C.radial(W, H, cx, 642, 14, power=2) * 0.7)
    return img


def layer3():
    """The well's frame: bright rails around the preview row and the well, a gate line between."""
    img = C.canvas(W, H)
    x0, y0, x1, y1 = WELL
    outer = C.rrect_mask(W, H, (x0 - 9, PREVIEW_TOP - 9, x1 + 9, y1 + 9), 14)
    inner = C.rrect_mask(W, H, (x0 - 2, PREVIEW_TOP - 2, x1 + 2, y1 + 2), 6)
    frame = np.clip(outer - inner, 0, 1)
    C.add_light(img, EDGE, C.blur_f(frame, 6) * 0.6)
    C.over(img, C.gradient_layer(frame, (0.55, 0.75, 1.0), (0.2, 0.3, 0.7), 1.0, PREVIEW_TOP - 9, y1 + 9))
    hi = np.clip(outer - C.rrect_mask(W, H, (x0 - 7, PREVIEW_TOP - 7, x1 + 7, y1 + 7), 12), 0, 1)
    C.over(img, C.solid(hi, WHITE, 0.55))
    inl = np.clip(C.rrect_mask(W, H, (x0 - 3, PREVIEW_TOP - 3, x1 + 3, y1 + 3), 7) - inner, 0, 1)
    C.over(img, C.solid(inl, (0.02, 0.04, 0.15), 0.9))
    # gate between the preview row and the well: a dashed light line with side notches
    x, y = C.grid(W, H)
    gate = ((y > y0 - 1.5) & (y < y0 + 1.5) & (x > x0) & (x < x1)).astype(np.float32)
    dash = ((np.floor((x - x0) / 10) % 2) == 0).astype(np.float32)
    C.over(img, C.solid(gate * dash, (0.8, 0.6, 1.0), 0.55))
    for sx in (x0 - 9, x1 + 9):
        notch = C.poly_mask(W, H, [(sx, y0 - 8), (sx + (8 if sx < x0 else -8), y0), (sx, y0 + 8)])
        C.over(img, C.solid(notch, (0.85, 0.7, 1.0), 1.0))
    # corner caps
    for cx, cy in ((x0 - 5, PREVIEW_TOP - 5), (x1 + 5, PREVIEW_TOP - 5), (x0 - 5, y1 + 5), (x1 + 5, y1 + 5)):
        d = C.ellipse_mask(W, H, (cx - 5, cy - 5, cx + 5, cy + 5))
        C.over(img, C.solid(d, WHITE, 1.0))
        C.add_light(img, EDGE, C.radial(W, H, cx, cy, 16, power=2) * 0.8)
    return img


# ---------------------------------------------------------------- selector


def selector():
    """Brackets around two preview cells (100 x 50 centred in 122 x 72) and a drop arrow."""
    w, h = 122, 72
    img = C.canvas(w, h)
    outer = C.rrect_mask(w, h, (7, 7, 115, 65), 10)
    inner = C.rrect_mask(w, h, (10.5, 10.5, 111.5, 61.5), 7)
    ring = np.clip(outer - inner, 0, 1)
    x, y = C.grid(w, h)
    # keep only the corners and a short stretch of each side: bracket look
    corner = ((np.abs(x - 61) > 30) | (np.abs(y - 36) > 18)).astype(np.float32)
    corner = np.maximum(corner * ((np.abs(x - 61) > 34) | (np.abs(y - 36) > 20)), 0)
    br = ring * np.clip(((np.abs(x - 61) > 26).astype(np.float32) + (np.abs(y - 36) < 0).astype(np.float32)), 0, 1)
    C.add_light(img, (0.3, 0.85, 1.0), C.blur_f(ring, 3.0) * 0.9)
    C.over(img, C.solid(ring, (0.65, 0.95, 1.0), 0.45))
    C.over(img, C.solid(br, WHITE, 1.0))
    # centre divider tick between the two cells
    tick = C.rrect_mask(w, h, (60, 4, 62, 13), 1)
    C.over(img, C.solid(tick, WHITE, 0.9))
    tick2 = C.rrect_mask(w, h, (60, 59, 62, 68), 1)
    C.over(img, C.solid(tick2, WHITE, 0.9))
    return img


# ---------------------------------------------------------------- mascot


def mascot():
    """Our mascot, Tilvan's pilot: a cheerful kid in a violet hoodie with glowing headphones,
    giving a thumbs-up from behind the console."""
    w, h = 240, 320
    s = 4
    im = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    OUT = (14, 12, 40, 255)

    def P(pts):
        return [(px * s, py * s) for px, py in pts]

    def E(box):
        return [box[0] * s, box[1] * s, box[2] * s, box[3] * s]

    def ell(box, fill, ow=3):
        d.ellipse(E(box), fill=fill, outline=OUT if ow else None, width=ow * s)

    def poly(pts, fill, ow=3):
        d.polygon(P(pts), fill=fill)
        if ow:
            d.line(P(pts + [pts[0], pts[1]]), fill=OUT, width=ow * s, joint="curve")

    hood = (112, 70, 210, 255)
    hood_d = (80, 46, 168, 255)
    hood_l = (150, 112, 240, 255)
    skin = (255, 224, 198, 255)
    skin_d = (234, 182, 158, 255)
    hair = (44, 38, 110, 255)
    hair_l = (86, 76, 190, 255)
    cyan = (40, 226, 255, 255)
    gear = (38, 42, 84, 255)

    # left arm (down), behind the body
    poly([(66, 212), (44, 258), (40, 322), (70, 322), (74, 266), (86, 236)], hood)
    # body: hoodie with soft shading on the left and a front pocket
    poly([(50, 330), (60, 220), (88, 192), (152, 192), (180, 220), (190, 330)], hood)
    poly([(60, 222), (72, 210), (76, 330), (52, 330)], hood_d, 0)
    poly([(92, 284), (148, 284), (156, 330), (84, 330)], hood_d, 2)
    d.line(P([(120, 206), (120, 284)]), fill=OUT, width=2 * s)
    # hood collar
    poly([(80, 196), (120, 224), (160, 196), (150, 184), (120, 206), (90, 184)], hood_l)
    # drawstrings with tips
    for x0, x1 in ((109, 105), (131, 135)):
        d.line(P([(x0, 214), (x1, 250)]), fill=(240, 240, 255, 255), width=3 * s)
        d.ellipse(E((x1 - 3, 248, x1 + 3, 256)), fill=(240, 240, 255, 255), outline=OUT, width=s)
    # emblem: the four blocks on the chest
    for i, c in enumerate([(255, 53, 82), (30, 227, 255), (255, 214, 46), (255, 138, 26)]):
        bx, by = 104 + (i % 2) * 17, 250 + (i // 2) * 17
        d.rounded_rectangle(E((bx, by, bx + 15, by + 15)), radius=3 * s, fill=c + (255,), outline=OUT,
                            width=2 * s)
    # right arm raised: sleeve, cuff and a thumbs-up
    poly([(176, 216), (212, 200), (222, 158), (200, 152), (192, 188), (168, 202)], hood)
    poly([(198, 150), (226, 156), (224, 166), (196, 160)], hood_l, 2)
    ell((194, 122, 230, 156), skin)
    d.rounded_rectangle(E((205, 96, 219, 130)), radius=7 * s, fill=skin, outline=OUT, width=3 * s)
    d.line(P([(200, 134), (226, 134)]), fill=skin_d, width=2 * s)
    d.line(P([(200, 143), (226, 143)]), fill=skin_d, width=2 * s)
    # neck with a shadow under the chin
    poly([(106, 158), (134, 158), (134, 194), (106, 194)], skin, 2)
    poly([(106, 164), (134, 164), (134, 176), (106, 182)], skin_d, 0)
    # head
    ell((58, 42, 182, 170), skin)
    # ears behind the headphones
    # cheeks
    d.ellipse(E((72, 122, 94, 136)), fill=(255, 150, 160, 140))
    d.ellipse(E((146, 122, 168, 136)), fill=(255, 150, 160, 140))
    # hair: a cap that follows the skull, with a spiky fringe and a cyan streak
    cx, cy, rx, ry = 120.0, 104.0, 67.0, 68.0
    cap = []
    for k in range(0, 41):
        a = math.radians(188 + 164 * k / 40.0)
        cap.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    fringe = [(186, 100), (176, 78), (166, 94), (152, 72), (136, 90), (122, 66), (106, 90), (90, 70),
              (80, 94), (66, 80), (56, 104)]
    poly(cap + fringe, hair)
    # spikes on top
    poly([(96, 42), (104, 14), (118, 38)], hair)
    poly([(118, 36), (134, 8), (140, 40)], hair)
    poly([(140, 40), (162, 22), (158, 50)], hair)
    # highlights
    d.line(P([(84, 56), (100, 44), (118, 40)]), fill=hair_l, width=4 * s, joint="curve")
    poly([(124, 38), (134, 14), (138, 40), (128, 58), (116, 70)], (60, 205, 255, 255), 0)
    # eyes
    for ex in (96, 144):
        ell((ex - 12, 96, ex + 12, 128), (20, 22, 60, 255), 2)
        d.ellipse(E((ex - 8, 102, ex + 8, 124)), fill=(50, 120, 255, 255))
        d.ellipse(E((ex - 5, 106, ex + 5, 122)), fill=(16, 18, 48, 255))
        d.ellipse(E((ex - 7, 100, ex + 1, 108)), fill=(255, 255, 255, 255))
        d.ellipse(E((ex + 2, 116, ex + 6, 120)), fill=(255, 255, 255, 220))
    # eyebrows
    d.line(P([(82, 90), (108, 86)]), fill=OUT, width=3 * s)
    d.line(P([(132, 86), (158, 90)]), fill=OUT, width=3 * s)
    # smile
    d.chord(E((106, 130, 134, 154)), 0, 180, fill=(200, 60, 90, 255), outline=OUT, width=2 * s)
    d.chord(E((112, 142, 128, 154)), 200, 340, fill=(255, 130, 150, 255))
    # headphones: band hugging the hair, glowing ear cups, microphone
    d.arc(E((46, 26, 194, 184)), 196, 344, fill=gear, width=8 * s)
    d.arc(E((49, 29, 191, 181)), 220, 320, fill=(90, 96, 150, 255), width=2 * s)
    for ex in (52, 188):
        d.rounded_rectangle(E((ex - 14, 88, ex + 14, 138)), radius=11 * s, fill=gear, outline=OUT, width=3 * s)
        d.rounded_rectangle(E((ex - 6, 97, ex + 6, 129)), radius=5 * s, fill=cyan)
    d.line(P([(52, 132), (62, 154), (88, 160)]), fill=gear, width=4 * s, joint="curve")
    d.ellipse(E((84, 154, 97, 166)), fill=gear, outline=OUT, width=2 * s)

    small = im.resize((w, h), Image.LANCZOS)
    img = C.from_image(small)
    # rim light from the well's side (right) and the glow of the ear cups
    a = img[..., 3]
    rim = np.clip(a - np.roll(a, -3, axis=1), 0, 1)
    C.add_light(img, (0.5, 0.85, 1.0), rim * 0.45)
    for ex in (52, 188):
        C.add_light(img, (0.2, 0.85, 1.0), C.radial(w, h, ex, 113, 34, power=2.0) * 0.6)
    return img


def generate(pack):
    pack["hud_l1.png"] = layer1()
    pack["hud_l2.png"] = layer2()
    pack["hud_l3.png"] = layer3()
    pack["selector.png"] = selector()
    pack["mascot_male.png"] = mascot()
