"""Block sprite sheets: the heart of the game's look.

A sheet is 10 frames of 50 x 50 per row and 13 rows (frames 0..129):
  0        idle
  1..49    glow     a light sweep across the face
  50..74   flash    a quick flare that fades
  75..109  death    the block charges, cracks, bursts into shards and vanishes
  110..129 arrows   (row-clear block) chevrons racing outwards
           warning  (bombs) the fuse flares and the casing pulses
Each frame keeps a 1 px transparent border so smoothed sampling never bleeds the
neighbouring frame into a stretched falling block.

Colour blocks carry a symbol as well as a colour (red diamond, cyan ring, yellow
triangle, orange cross) so the four colours can be told apart without seeing colour.
Bombs show the same symbol on their casing.
"""

import math

import numpy as np
from PIL import Image

import common as C

S = 50
COLS = 10
FRAMES = 130

COLOURS = {
    "red": ("red", "red_dark", "diamond"),
    "cyan": ("cyan", "cyan_dark", "ring"),
    "yellow": ("yellow", "yellow_dark", "triangle"),
    "orange": ("orange", "orange_dark", "cross"),
}


WHITE = (1.0, 1.0, 1.0)


# ---------------------------------------------------------------- symbols


def symbol_mask(kind, cx=25.0, cy=25.0, r=11.0, w=S, h=S):
    if kind == "diamond":
        return C.poly_mask(w, h, [(cx, cy - r * 1.12), (cx + r * 0.95, cy), (cx, cy + r * 1.12),
                                  (cx - r * 0.95, cy)])
    if kind == "ring":
        outer = C.ellipse_mask(w, h, (cx - r, cy - r, cx + r, cy + r))
        ri = r * 0.5
        inner = C.ellipse_mask(w, h, (cx - ri, cy - ri, cx + ri, cy + ri))
        return np.clip(outer - inner, 0, 1)
    if kind == "triangle":
        return C.poly_mask(w, h, [(cx, cy - r * 1.05), (cx + r * 1.08, cy + r * 0.85),
                                  (cx - r * 1.08, cy + r * 0.85)])
    if kind == "cross":
        t = r * 0.36
        a = C.rrect_mask(w, h, (cx - r, cy - t, cx + r, cy + t), 1.5)
        b = C.rrect_mask(w, h, (cx - t, cy - r, cx + t, cy + r), 1.5)
        return np.maximum(a, b)
    raise ValueError(kind)


# ---------------------------------------------------------------- faces


class Face:
    """The idle look of one block plus the masks its animations need."""

    def __init__(self, img, body, symbol=None, accent=(1, 1, 1), flare=1.0):
        self.img = img          # float RGBA 50 x 50, frame 0
        self.body = body        # coverage mask of the block body
        self.symbol = symbol    # mask of the emblem (brightened by glows)
        self.accent = accent    # light colour of this block
        self.flare = flare      # how much the death charge brightens it (less for pale blocks)


def body_masks():
    body = C.rrect_mask(S, S, (1, 1, 49, 49), 8)
    inner = C.rrect_mask(S, S, (4, 4, 46, 46), 6)
    rim = np.clip(body - inner, 0, 1)
    x, y = C.grid(S, S)
    # light from the top-left: +1 on the top-left rim, -1 on the bottom-right rim
    side = np.clip(((50 - x) + (50 - y) - 50) / 30.0, -1, 1)
    return body, inner, rim, side


def colour_face(name, bomb=False):
    c_name, d_name, sym = COLOURS[name]
    c, d = C.col(c_name), C.col(d_name)
    body, inner, rim, side = body_masks()
    x, y = C.grid(S, S)
    img = C.canvas(S, S)
    # body: a luminous gem, bright in its upper middle, deep at the bottom edge
    base = C.gradient_layer(body, C.mix(c, WHITE, 0.18), d, 1.0, 2, 50)
    C.over(img, base)
    core = C.radial(S, S, 25, 20, 30, 26, power=1.6) * inner
    C.add_light(img, C.mix(c, WHITE, 0.1), core * (0.55 if not bomb else 0.35))
    # bevel: bright top-left rim, dark bottom-right rim
    C.add_light(img, C.mix(c, WHITE, 0.6), rim * np.clip(side, 0, 1) * 0.75)
    C.over(img, C.solid(rim * np.clip(-side, 0, 1), C.mix(d, (0, 0, 0), 0.45), 0.65))
    # thin dark outline so neighbouring blocks stay separate
    edge = np.clip(body - C.rrect_mask(S, S, (2, 2, 48, 48), 7), 0, 1)
    C.over(img, C.solid(edge, C.mix(d, (0, 0, 0), 0.6), 0.8))
    if not bomb:
        sm = symbol_mask(sym)
        # engraved emblem: a dark groove offset down-right, then the bright inlay
        groove = np.roll(np.roll(sm, 1, 0), 1, 1)
        C.over(img, C.solid(groove, C.mix(d, (0, 0, 0), 0.5), 0.7))
        C.over(img, C.gradient_layer(sm, C.mix(c, WHITE, 0.85), C.mix(c, WHITE, 0.45), 0.95, 12, 38))
        C.add_light(img, C.mix(c, WHITE, 0.5), C.blur_f(sm, 2.0) * 0.35)
    else:
        sm = bomb_casing(img, c, d, sym)
    # gloss: a soft sheen over the upper half
    gloss = C.rrect_mask(S, S, (5, 4, 45, 22), 6) * np.clip((24 - y) / 20.0, 0, 1)
    C.over(img, C.solid(gloss, WHITE, 0.22))
    spark = C.radial(S, S, 12, 9, 5, power=2.0)
    C.add_light(img, WHITE, spark * 0.6)
    img[..., 3] = np.minimum(img[..., 3], body)
    return Face(img, body, sm, C.mix(c, WHITE, 0.35))


def bomb_casing(img, c, d, sym):
    """Draws the bomb over a colour body: hazard corners, a black sphere, fuse and spark.
    Returns the mask that glows brighten (the emblem on the sphere)."""
    x, y = C.grid(S, S)
    # hazard stripes in the four corners
    stripes = ((np.floor((x + y) / 4.0) % 2) == 0).astype(np.float32)
    corners = np.zeros((S, S), np.float32)
    for cx, cy in ((5, 5), (45, 5), (5, 45), (45, 45)):
        corners = np.maximum(corners, C.radial(S, S, cx, cy, 10, power=0.3) > 0)
    body = C.rrect_mask(S, S, (3, 3, 47, 47), 7)
    C.over(img, C.solid(corners * stripes * body, (0.05, 0.03, 0.08), 0.55))
    # sphere
    cx, cy, r = 24.5, 27.5, 13.5
    sph = C.ellipse_mask(S, S, (cx - r, cy - r, cx + r, cy + r))
    ring = np.clip(C.ellipse_mask(S, S, (cx - r - 1.6, cy - r - 1.6, cx + r + 1.6, cy + r + 1.6))
                   - sph, 0, 1)
    C.over(img, C.solid(ring, C.mix(c, WHITE, 0.5), 0.95))
    shade = np.clip(((x - cx) + (y - cy)) / (2 * r) * 0.5 + 0.5, 0, 1)
    sphere = C.canvas(S, S)
    for i, v in enumerate((0.10, 0.09, 0.16)):
        sphere[..., i] = v * (1.2 - shade)
    sphere[..., 3] = sph
    C.over(img, sphere)
    hl = C.radial(S, S, cx - 5, cy - 6, 6, 4, power=1.5) * sph
    C.add_light(img, (0.8, 0.85, 1.0), hl * 0.55)
    # fuse cap and cord towards the top-right
    cap = C.rrect_mask(S, S, (cx + 6, cy - r - 3, cx + 13, cy - r + 4), 1.5)
    C.over(img, C.solid(cap, (0.35, 0.35, 0.42), 1.0))
    cord = C.line_mask(S, S, [(cx + 10, cy - r - 1), (cx + 13, cy - r - 5), (cx + 16, cy - r - 6)], 1.6)
    C.over(img, C.solid(cord, (0.85, 0.75, 0.55), 1.0))
    # the emblem of the colour on the sphere
    sm = symbol_mask(sym, cx, cy + 0.5, 7.0)
    C.over(img, C.solid(sm, C.mix(c, WHITE, 0.25), 1.0))
    C.add_light(img, c, C.blur_f(sm, 1.6) * 0.6)
    return sm


def fuse_spark(amount, phase):
    """A star-shaped spark at the fuse tip; amount 0..1 scales its size."""
    cx, cy = 24.5 + 16.5, 27.5 - 13.5 - 6.5
    x, y = C.grid(S, S)
    dx, dy = x - cx, y - cy
    rr = np.sqrt(dx * dx + dy * dy) + 1e-3
    ang = np.arctan2(dy, dx)
    rays = (np.abs(np.cos(ang * 3 + phase)) ** 8)
    size = 3.0 + 6.0 * amount
    m = np.clip(1 - rr / size, 0, 1) ** 1.5 + rays * np.clip(1 - rr / (size * 1.6), 0, 1) ** 2 * 0.8
    return np.clip(m, 0, 1)


def rowclear_face():
    c, d = C.col("rowc"), C.col("rowc_dark")
    body, inner, rim, side = body_masks()
    x, y = C.grid(S, S)
    img = C.canvas(S, S)
    C.over(img, C.gradient_layer(body, C.mix(c, WHITE, 0.35), d, 1.0, 2, 50))
    # a prism: a bright horizontal band through the middle
    band = np.clip(1 - np.abs(y - 25) / 9.0, 0, 1) ** 1.5 * inner
    C.add_light(img, C.mix(c, WHITE, 0.5), band * 0.6)
    C.add_light(img, C.mix(c, WHITE, 0.6), rim * np.clip(side, 0, 1) * 0.8)
    C.over(img, C.solid(rim * np.clip(-side, 0, 1), (0.08, 0.02, 0.2), 0.6))
    edge = np.clip(body - C.rrect_mask(S, S, (2, 2, 48, 48), 7), 0, 1)
    C.over(img, C.solid(edge, (0.06, 0.02, 0.16), 0.85))
    arrows = rowclear_arrows(0.0)
    groove = np.roll(np.roll(arrows, 1, 0), 1, 1)
    C.over(img, C.solid(groove, (0.12, 0.04, 0.3), 0.6))
    C.over(img, C.solid(arrows, (1.0, 0.97, 1.0), 1.0))
    C.add_light(img, (0.8, 0.7, 1.0), C.blur_f(arrows, 2.0) * 0.5)
    gloss = C.rrect_mask(S, S, (5, 4, 45, 20), 6) * np.clip((22 - y) / 18.0, 0, 1)
    C.over(img, C.solid(gloss, WHITE, 0.22))
    img[..., 3] = np.minimum(img[..., 3], body)
    return Face(img, body, arrows, (0.85, 0.75, 1.0), flare=0.45)


def rowclear_arrows(shift):
    """Two chevrons pointing left and right from a centre bar; shift pushes them outwards."""
    m = C.rrect_mask(S, S, (17, 23, 33, 27), 1)
    for sgn in (-1, 1):
        tip = 25 + sgn * (20 + shift)
        base = 25 + sgn * (10 + shift)
        m = np.maximum(m, C.poly_mask(S, S, [(tip, 25), (base, 15.5), (base, 34.5)]))
    return m * C.rrect_mask(S, S, (3, 3, 47, 47), 6)


def fragile_face():
    c = C.col("fragile")
    body, inner, rim, side = body_masks()
    x, y = C.grid(S, S)
    rng = np.random.default_rng(404)
    img = C.canvas(S, S)
    frost = C.value_noise(S, S, 10, rng, octaves=3)
    glass = C.gradient_layer(body, (0.75, 0.93, 1.0), (0.25, 0.5, 0.8), 1.0, 0, 50)
    glass[..., 3] = body * (0.55 + 0.25 * frost)
    C.over(img, glass)
    C.add_light(img, WHITE, rim * np.clip(side, 0, 1) * 0.9)
    C.over(img, C.solid(rim * np.clip(-side, 0, 1), (0.1, 0.25, 0.5), 0.6))
    # cracks: a star of jagged lines from an off-centre impact point
    cracks = np.zeros((S, S), np.float32)
    ox, oy = 21.0, 22.0
    for k in range(6):
        ang = k * math.pi / 3 + rng.uniform(-0.35, 0.35)
        pts = [(ox, oy)]
        px, py = ox, oy
        for step in range(4):
            ln = rng.uniform(5, 9)
            a = ang + rng.uniform(-0.5, 0.5)
            px, py = px + ln * math.cos(a), py + ln * math.sin(a)
            pts.append((px, py))
        cracks = np.maximum(cracks, C.line_mask(S, S, pts, 1.1))
    cracks *= C.rrect_mask(S, S, (3, 3, 47, 47), 6)
    C.over(img, C.solid(np.roll(np.roll(cracks, 1, 0), 1, 1), (0.05, 0.15, 0.35), 0.5))
    C.over(img, C.solid(cracks, (0.95, 1.0, 1.0), 0.95))
    gloss = C.rrect_mask(S, S, (5, 4, 45, 20), 6) * np.clip((22 - y) / 18.0, 0, 1)
    C.over(img, C.solid(gloss, WHITE, 0.3))
    img[..., 3] = np.minimum(img[..., 3], body)
    return img


def metal_face():
    body, inner, rim, side = body_masks()
    x, y = C.grid(S, S)
    rng = np.random.default_rng(505)
    img = C.canvas(S, S)
    C.over(img, C.gradient_layer(body, (0.72, 0.77, 0.86), (0.30, 0.34, 0.44), 1.0, 0, 50))
    # brushed steel: fine horizontal streaks
    streak = rng.random((S, 1)).astype(np.float32) * np.ones((1, S), np.float32)
    streak = 0.5 * streak + 0.5 * C.value_noise(S, S, 3, rng, octaves=2)
    img[..., :3] *= (0.9 + 0.2 * streak)[..., None]
    # recessed centre plate with a cross brace
    plate = C.rrect_mask(S, S, (9, 9, 41, 41), 4)
    C.over(img, C.solid(np.clip(plate - np.roll(np.roll(plate, -1, 0), -1, 1), 0, 1), (0.1, 0.12, 0.16), 0.7))
    C.add_light(img, WHITE, np.clip(plate - np.roll(np.roll(plate, 1, 0), 1, 1), 0, 1) * 0.35)
    brace = np.maximum(C.line_mask(S, S, [(12, 12), (38, 38)], 3.2), C.line_mask(S, S, [(38, 12), (12, 38)], 3.2)) * plate
    C.over(img, C.solid(np.roll(np.roll(brace, 1, 0), 1, 1), (0.08, 0.09, 0.12), 0.6))
    C.over(img, C.gradient_layer(brace, (0.85, 0.88, 0.95), (0.5, 0.54, 0.62), 1.0, 10, 40))
    # rivets
    for rx, ry in ((6, 6), (44, 6), (6, 44), (44, 44)):
        rv = C.ellipse_mask(S, S, (rx - 2.4, ry - 2.4, rx + 2.4, ry + 2.4))
        C.over(img, C.solid(np.roll(np.roll(rv, 1, 0), 1, 1), (0.08, 0.09, 0.12), 0.7))
        C.over(img, C.solid(rv, (0.8, 0.84, 0.9), 1.0))
        C.add_light(img, WHITE, C.radial(S, S, rx - 0.8, ry - 0.8, 1.6, power=1) * 0.8)
    C.add_light(img, WHITE, rim * np.clip(side, 0, 1) * 0.6)
    C.over(img, C.solid(rim * np.clip(-side, 0, 1), (0.05, 0.06, 0.1), 0.6))
    edge = np.clip(body - C.rrect_mask(S, S, (2, 2, 48, 48), 7), 0, 1)
    C.over(img, C.solid(edge, (0.04, 0.05, 0.08), 0.9))
    img[..., 3] = np.minimum(img[..., 3], body)
    return img


# ---------------------------------------------------------------- animation


def glow_frame(face, t):
    """t in 0..1: a diagonal sheen crosses the face, the emblem lights up, the rim glows."""
    x, y = C.grid(S, S)
    img = face.img.copy()
    u = -0.35 + 1.7 * t
    diag = (x + y) / 100.0
    band = np.clip(1 - np.abs(diag - u) / 0.14, 0, 1) ** 2
    env = math.sin(math.pi * t)
    C.add_light(img, WHITE, band * face.body * 0.55)
    if face.symbol is not None:
        C.add_light(img, face.accent, C.blur_f(face.symbol, 1.5) * 0.9 * env)
    rim = np.clip(face.body - C.rrect_mask(S, S, (3, 3, 47, 47), 6), 0, 1)
    C.add_light(img, face.accent, rim * 0.7 * env)
    img[..., 3] = face.img[..., 3]
    return img


def flash_frame(face, t):
    """t in 0..1: a fast flare to near white, then a slow fade back."""
    k = t / 0.15 if t < 0.15 else math.exp(-(t - 0.15) * 5.0)
    img = face.img.copy()
    C.add_light(img, face.accent, face.body * 0.55 * k)
    if face.symbol is not None:
        C.add_light(img, WHITE, C.blur_f(face.symbol, 1.0) * 0.8 * k)
    # a bright outline that rings the block at the peak
    rim = np.clip(face.body - C.rrect_mask(S, S, (4, 4, 46, 46), 5), 0, 1)
    C.add_light(img, WHITE, rim * 0.6 * k)
    img[..., 3] = face.img[..., 3]
    return img


def premul_transform(img, angle, scale, dx, dy, ss=2):
    """Rotates (degrees) and scales an RGBA float image about its centre and shifts it."""
    h, w = img.shape[:2]
    big = Image.fromarray((np.clip(img, 0, 1) * 255 + 0.5).astype(np.uint8), "RGBA")
    big = big.resize((w * ss, h * ss), Image.BICUBIC)
    arr = np.asarray(big, np.float32) / 255.0
    out = np.zeros_like(arr)
    cx, cy = w * ss / 2.0, h * ss / 2.0
    a = math.radians(angle)
    ca, sa = math.cos(a) / scale, math.sin(a) / scale
    # inverse mapping from output to input
    mat = (ca, sa, cx - ca * (cx + dx * ss) - sa * (cy + dy * ss),
           -sa, ca, cy + sa * (cx + dx * ss) - ca * (cy + dy * ss))
    alpha = arr[..., 3]
    for i in range(4):
        ch = arr[..., i] * (alpha if i < 3 else 1.0)
        im = Image.fromarray(ch, "F").transform((w * ss, h * ss), Image.AFFINE, mat, Image.BILINEAR)
        out[..., i] = np.asarray(im, np.float32)
    a2 = out[..., 3:4]
    out[..., :3] = np.where(a2 > 1e-4, out[..., :3] / np.maximum(a2, 1e-4), 0)
    small = out.reshape(h, ss, w, ss, 4)
    # reduce premultiplied
    pre = small[..., :3] * small[..., 3:4]
    a_r = small[..., 3].mean(axis=(1, 3))
    rgb = pre.mean(axis=(1, 3)) / np.maximum(a_r, 1e-4)[..., None]
    res = np.zeros((h, w, 4), np.float32)
    res[..., :3] = np.where(a_r[..., None] > 1e-4, rgb, 0)
    res[..., 3] = a_r
    return res


class DeathPlan:
    """Shards of one block: a fixed crack pattern and per-shard motion."""

    def __init__(self, seed):
        rng = np.random.default_rng(seed)
        n = 7
        ang0 = rng.uniform(0, 2 * math.pi)
        self.sites = [(25 + rng.uniform(-3, 3), 25 + rng.uniform(-3, 3))]
        for i in range(n - 1):
            a = ang0 + 2 * math.pi * i / (n - 1) + rng.uniform(-0.3, 0.3)
            r = rng.uniform(13, 19)
            self.sites.append((25 + r * math.cos(a), 25 + r * math.sin(a)))
        x, y = C.grid(S * 4, S * 4)
        d = np.stack([(x / 4 - sx) ** 2 + (y / 4 - sy) ** 2 for sx, sy in self.sites])
        owner = np.argmin(d, axis=0)
        self.cells = []
        for i in range(n):
            m = (owner == i).astype(np.float32)
            m = m.reshape(S, 4, S, 4).mean(axis=(1, 3))
            self.cells.append(m)
        # crack lines: where the owner changes
        edges = np.zeros((S * 4, S * 4), np.float32)
        edges[:, 1:] = np.maximum(edges[:, 1:], (owner[:, 1:] != owner[:, :-1]))
        edges[1:, :] = np.maximum(edges[1:, :], (owner[1:, :] != owner[:-1, :]))
        im = Image.fromarray((edges * 255).astype(np.uint8), "L")
        from PIL import ImageFilter
        im = im.filter(ImageFilter.MaxFilter(3))
        self.cracks = np.asarray(im.resize((S, S), Image.BOX), np.float32) / 255.0
        self.motion = []
        for sx, sy in self.sites:
            vx, vy = sx - 25, sy - 25
            ln = math.hypot(vx, vy) or 1.0
            speed = rng.uniform(0.9, 1.3)
            self.motion.append((vx / ln * speed, vy / ln * speed - 0.25, rng.uniform(-14, 14)))


def death_frame(face, plan, i, n=35):
    """i in 0..n-1. Charging and cracking first (what is seen before the block is removed),
    then the shards fly apart, spin and fade."""
    crack_end = 13
    if i < crack_end:
        t = i / (crack_end - 1)
        img = face.img.copy()
        C.add_light(img, face.accent, face.body * (0.15 + 0.55 * t) * face.flare)
        cr = plan.cracks * face.body * min(1.0, t * 1.6)
        C.add_light(img, WHITE, C.blur_f(cr, 0.7) * 1.2 + cr * 0.8)
        scale = 1.0 + 0.05 * t
        jitter = (0.6 * math.sin(i * 2.3), 0.6 * math.cos(i * 1.7)) if i > 3 else (0, 0)
        img[..., 3] = face.img[..., 3]
        return premul_transform(img, 0, scale, jitter[0], jitter[1]) if i > 0 else img
    t = (i - crack_end + 1) / (n - crack_end)
    src = face.img.copy()
    C.add_light(src, face.accent, face.body * 0.6 * face.flare)
    src[..., 3] = face.img[..., 3]
    out = C.canvas(S, S)
    ease = 1 - (1 - t) ** 2
    for cell, (vx, vy, spin) in zip(plan.cells, plan.motion):
        shard = src.copy()
        shard[..., 3] *= cell
        dist = 12 * ease
        moved = premul_transform(shard, spin * ease * 3, 1.0 - 0.4 * t,
                                 vx * dist, vy * dist + 6 * t * t)
        C.over(out, moved, opacity=max(0.0, 1.0 - t ** 2.2))
    # a bright core flash at the moment of bursting
    flare = C.radial(S, S, 25, 25, 22 * (0.5 + t), power=2.0) * max(0.0, 1 - t * 1.8)
    C.add_light(out, face.accent, flare * 0.8)
    return out


def arrows_frame(face, t):
    """t in 0..1: two cycles of chevrons racing out to the block edges with a light trail."""
    img = face.img.copy()
    ph = (t * 2.0) % 1.0
    m = rowclear_arrows(ph * 7.0) * (1 - ph ** 2)
    C.add_light(img, WHITE, C.blur_f(m, 1.2) * 0.9 + m * 0.5)
    y = C.grid(S, S)[1]
    band = np.clip(1 - np.abs(y - 25) / 6.0, 0, 1) * face.body
    C.add_light(img, face.accent, band * 0.5 * math.sin(math.pi * t))
    img[..., 3] = face.img[..., 3]
    return img


def warning_frame(face, t):
    """t in 0..1: two hot pulses; the fuse spark grows and the casing flushes red-white."""
    img = face.img.copy()
    pulse = math.sin(math.pi * ((t * 2.0) % 1.0)) ** 2
    C.add_light(img, (1.0, 0.35, 0.2), face.body * 0.45 * pulse)
    rim = np.clip(face.body - C.rrect_mask(S, S, (4, 4, 46, 46), 5), 0, 1)
    C.add_light(img, (1.0, 0.9, 0.6), rim * 0.8 * pulse)
    img[..., 3] = face.img[..., 3]
    sp = fuse_spark(0.4 + 0.6 * pulse, t * 9.0)
    C.add_light(img, (1.0, 0.85, 0.45), sp * 1.2)
    return img


def bomb_idle(face):
    img = face.img.copy()
    C.add_light(img, (1.0, 0.85, 0.45), fuse_spark(0.25, 0.3) * 1.1)
    return img


def sheet(face, kind, seed):
    """Builds the 500 x 650 sheet for a face; kind is 'colour', 'rowc' or 'bomb'."""
    frames = []
    if kind == "bomb":
        idle_face = Face(bomb_idle(face), face.body, face.symbol, face.accent, face.flare)
    else:
        idle_face = face
    frames.append(idle_face.img)
    for f in range(1, 50):
        frames.append(glow_frame(idle_face, (f - 1) / 48.0))
    for f in range(50, 75):
        frames.append(flash_frame(idle_face, (f - 50) / 24.0))
    plan = DeathPlan(seed)
    for f in range(75, 110):
        frames.append(death_frame(idle_face, plan, f - 75))
    for f in range(110, 130):
        t = (f - 110) / 20.0
        frames.append(arrows_frame(face, t) if kind == "rowc" else
                      warning_frame(face, t) if kind == "bomb" else idle_face.img)
    out = C.canvas(S * COLS, S * (FRAMES // COLS))
    for n, fr in enumerate(frames):
        fr = fr.copy()
        # keep the 1 px border transparent so neighbouring frames never bleed
        fr[0, :, 3] = 0
        fr[-1, :, 3] = 0
        fr[:, 0, 3] = 0
        fr[:, -1, 3] = 0
        x, y = (n % COLS) * S, (n // COLS) * S
        out[y:y + S, x:x + S] = fr
    return out


def generate(pack):
    seed = 100
    for name in ("red", "cyan", "yellow", "orange"):
        pack["block_anim_%s.png" % name] = sheet(colour_face(name), "colour", seed)
        seed += 1
        pack["bomb_anim_%s.png" % name] = sheet(colour_face(name, bomb=True), "bomb", seed)
        seed += 1
    pack["block_anim_rowc.png"] = sheet(rowclear_face(), "rowc", seed)
    pack["block_fragile.png"] = fragile_face()
    pack["block_metal.png"] = metal_face()
