"""Full pictures with text: the two tutorials and the credits.

Their words come from assets/art/texts.json and use the game's font. The tutorials show
this game's rules and the names of its actions; the game draws the player's bound keys and
buttons beside them.
"""

import numpy as np
from PIL import Image

import blocks
import common as C
import ui

WHITE = (1.0, 1.0, 1.0)
SOFT = (0.78, 0.86, 1.0)
GOLD = (1.0, 0.85, 0.3)
CYAN = (0.45, 0.88, 1.0)


_faces = {}


def face(kind):
    """Idle block image by kind name ('red', ..., 'bomb_red', 'rowc', 'fragile', 'metal')."""
    if kind not in _faces:
        if kind in blocks.COLOURS:
            img = blocks.colour_face(kind).img
        elif kind.startswith("bomb_"):
            f = blocks.colour_face(kind[5:], bomb=True)
            img = blocks.bomb_idle(f)
        elif kind == "rowc":
            img = blocks.rowclear_face().img
        elif kind == "fragile":
            img = blocks.fragile_face()
        else:
            img = blocks.metal_face()
        _faces[kind] = img
    return _faces[kind]


def scaled(img, size):
    im = C.to_image(img).resize((size, size), Image.LANCZOS)
    return C.from_image(im)


def put(dst, img, x, y):
    C.over(dst, img, int(round(x)), int(round(y)))


def mini_board(cells, cell=34, glow=None):
    """A small piece of well: cells is a list of strings, '.' empty, letters are blocks."""
    names = {"r": "red", "c": "cyan", "y": "yellow", "o": "orange", "R": "bomb_red",
             "C": "bomb_cyan", "Y": "bomb_yellow", "O": "bomb_orange", "w": "rowc",
             "f": "fragile", "m": "metal"}
    rows, cols = len(cells), len(cells[0])
    w, h = cols * cell + 12, rows * cell + 12
    img = C.canvas(w, h)
    back = C.rrect_mask(w, h, (0, 0, w, h), 8)
    C.over(img, C.solid(back, (0.02, 0.03, 0.12), 0.75))
    edge = np.clip(back - C.rrect_mask(w, h, (1.5, 1.5, w - 1.5, h - 1.5), 7), 0, 1)
    C.over(img, C.solid(edge, CYAN, 0.5))
    for r, line in enumerate(cells):
        for c, ch in enumerate(line):
            if ch == ".":
                continue
            put(img, scaled(face(names[ch]), cell), 6 + c * cell, 6 + r * cell)
    if glow:
        for (c, r) in glow:
            x0, y0 = 6 + c * cell, 6 + r * cell
            m = C.rrect_mask(w, h, (x0 + 1, y0 + 1, x0 + cell - 1, y0 + cell - 1), 6)
            C.add_light(img, WHITE, np.clip(C.blur_f(m, 3) - m * 0.6, 0, 1) * 1.2)
    return img


def selector_sketch():
    """The preview row with the selector on two blocks: arrows show move, swap and drop."""
    import hud
    w, h = 320, 56
    img = C.canvas(w, h)
    cell = 28
    row = ["yellow", "red", "cyan", "orange", "red"]
    x0 = (w - cell * len(row)) / 2.0
    for i, n in enumerate(row):
        put(img, scaled(face(n), cell), x0 + i * cell, 12)
    sel = C.to_image(hud.selector()).resize((int(122 * cell / 50.0), int(72 * cell / 50.0)), Image.LANCZOS)
    sx = x0 + 2 * cell - (sel.size[0] - 2 * cell) / 2.0
    put(img, C.from_image(sel), sx, 12 - (sel.size[1] - cell) / 2.0)
    # move arrows on both sides of the selector
    cy = 12 + cell / 2.0
    for sgn, ax in ((-1, x0 - 10), (1, x0 + cell * len(row) + 10)):
        tri = [(ax + sgn * 8, cy), (ax - sgn * 2, cy - 8), (ax - sgn * 2, cy + 8)]
        C.over(img, C.solid(C.poly_mask(w, h, tri), GOLD, 1.0))
    # swap arrows over the two selected blocks
    mid = x0 + 3 * cell
    for sgn in (-1, 1):
        tip = mid + sgn * 16
        C.over(img, C.solid(C.poly_mask(w, h, [(tip + sgn * 5, 6), (tip - sgn * 2, 1.5), (tip - sgn * 2, 10.5)]),
                            WHITE, 1.0))
    C.over(img, C.solid(C.rrect_mask(w, h, (mid - 12, 5, mid + 12, 7), 1), WHITE, 1.0))
    # drop arrow under them
    C.over(img, C.solid(C.poly_mask(w, h, [(mid, 55), (mid - 7, 46), (mid + 7, 46)]), CYAN, 1.0))
    return img


def tutorial(mode, texts):
    w, h = 900, 650
    t = texts["tutorial"][mode]
    common = texts["tutorial"]["common"]
    img = ui.glass_panel(w, h, 34, C.col("panel_top"), C.col("panel_bottom"), C.col("panel_edge"), alpha=1.0)
    # title
    C.draw_text(img, t["title"], 54, (450, 58), bold=True, spacing=6, glow=((0.4, 0.6, 1.0), 0.7, 10))
    C.draw_text(img, t["goal"], 22, (450, 106), rgb=GOLD, bold=True)
    sep = C.rrect_mask(w, h, (60, 128, 840, 130), 1)
    C.over(img, C.solid(sep, CYAN, 0.35))

    # left column: the rules, each with a little picture
    x0 = 40
    y = 146
    rules = [
        (mini_board(["rr..", "rrc.", "ccyy"], 24, glow=[(0, 0), (1, 0), (0, 1), (1, 1)]), common["match"]),
        (mini_board(["cCcy", "yccy"], 24), common["bomb"]),
        (mini_board(["wcyr", "ooyc"], 24), common["rowclear"]),
        (mini_board(["fm", "cf"], 24), common["special"]),
    ]
    for pic, lines in rules:
        ph, pw = pic.shape[:2]
        put(img, pic, x0 + (110 - pw) / 2.0, y + (76 - ph) / 2.0)
        ly = y + 38 - (len(lines) - 1) * 11
        for i, ln in enumerate(lines):
            C.draw_text(img, ln, 19 if i == 0 else 17, (x0 + 124, ly + i * 22), anchor="lm",
                        rgb=WHITE if i == 0 else SOFT, bold=(i == 0))
        y += 82
    # the mode's own rules
    y += 12
    for i, ln in enumerate(t["rules"]):
        C.draw_text(img, "•", 20, (x0 + 8, y + i * 26), anchor="lm", rgb=GOLD)
        C.draw_text(img, ln, 17, (x0 + 24, y + i * 26), anchor="lm", rgb=WHITE)

    # right column: controls
    cx0 = 532
    panel = C.rrect_mask(w, h, (cx0 - 16, 146, 866, 566), 18)
    C.over(img, C.solid(panel, (0.0, 0.02, 0.1), 0.38))
    C.draw_text(img, common["controls"], 24, (691, 174), bold=True, rgb=CYAN, spacing=3)
    C.draw_text(img, common["keyboard"], 14, (cx0 + 128, 206), bold=True, rgb=SOFT)
    C.draw_text(img, common["gamepad"], 14, (cx0 + 262, 206), bold=True, rgb=SOFT)
    # The keys and buttons themselves are drawn by the game over these rows (GameTutorial), so
    # that they show the player's own bindings; the picture holds only the actions.
    rows = [common["move"], common["swap"], common["drop"], common["restart"], common["pause"]]
    ry = 238
    for label in rows:
        C.draw_text(img, label, 19, (cx0, ry), anchor="lm", bold=True)
        ry += 50
    put(img, selector_sketch(), 691 - 160, 470)
    for i, ln in enumerate(common["selector"]):
        C.draw_text(img, ln, 15, (691, 536 + i * 18), rgb=SOFT)

    # footer
    C.draw_text(img, common["start"], 22, (450, 610), bold=True, rgb=WHITE,
                glow=((0.35, 0.7, 1.0), 0.5, 6))
    return img


def credits(texts):
    w, h = 900, 660
    cr = texts["credits"]
    img = ui.glass_panel(w, h, 34, C.col("panel_top"), C.col("panel_bottom"), C.col("panel_edge"), alpha=1.0)
    C.draw_text(img, cr["title"], 56, (450, 62), bold=True, spacing=8, glow=((0.45, 0.6, 1.0), 0.7, 10))
    logo = C.to_image(ui.menulogo()).resize((235, 100), Image.LANCZOS)
    y = 116
    sep = C.rrect_mask(w, h, (80, y, 820, y + 2), 1)
    C.over(img, C.solid(sep, CYAN, 0.35))
    y += 34
    for sec in cr["sections"]:
        C.draw_text(img, sec["heading"], 18, (450, y), bold=True, rgb=CYAN, spacing=3)
        y += 28
        for ln in sec["lines"]:
            C.draw_text(img, ln, 20, (450, y), rgb=WHITE)
            y += 26
        y += 16
    C.draw_text(img, cr["thanks"], 24, (450, y + 6), bold=True, rgb=GOLD, glow=((1.0, 0.7, 0.2), 0.4, 6))
    small = C.from_image(logo)
    put(img, small, 40, 540)
    return img


def generate(pack):
    texts = C.load_json("texts.json")
    pack["tutorial_arcade.png"] = tutorial("arcade", texts)
    pack["tutorial_puzzle.png"] = tutorial("puzzle", texts)
    pack["credits.png"] = credits(texts)
