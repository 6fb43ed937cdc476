"""Particle and explosion textures.

Additive particles are drawn as light: their colour carries the brightness and their
edges fade to nothing. Alpha-blended ones (fragments, bomb embers) are solid pieces with
a soft rim.
"""

import math

import numpy as np

import common as C

EXP_COLOURS = {"red": "red", "blue": "cyan", "yellow": "yellow", "orange": "orange"}


WHITE = (1.0, 1.0, 1.0)


def light_image(w, h, layers):
    """Builds an image from additive light layers [(rgb, amount map)], for additive blending:
    stored as colour with alpha = brightness so that it also reads well alpha-blended."""
    acc = np.zeros((h, w, 3), np.float32)
    for rgb, m in layers:
        acc += np.asarray(rgb, np.float32)[None, None, :] * m[..., None]
    a = np.clip(acc.max(axis=2), 0, 1)
    img = np.zeros((h, w, 4), np.float32)
    img[..., :3] = np.where(a[..., None] > 1e-5, np.clip(acc / np.maximum(a[..., None], 1e-5), 0, 1), 0)
    img[..., 3] = a
    return img


def burst(size, rgb, seed, rays=9, ring=True):
    """A colour burst: hot white core, coloured halo, a faint shock ring and soft rays."""
    rng = np.random.default_rng(seed)
    c = size / 2.0
    x, y = C.grid(size, size)
    dx, dy = x - c, y - c
    r = np.sqrt(dx * dx + dy * dy) / c
    ang = np.arctan2(dy, dx)
    halo = np.clip(1 - r, 0, 1) ** 2.2
    core = np.clip(1 - r / 0.3, 0, 1) ** 1.5
    ray = np.zeros_like(r)
    for k in range(rays):
        a0 = rng.uniform(0, 2 * math.pi)
        width = rng.uniform(0.05, 0.12)
        d = np.angle(np.exp(1j * (ang - a0)))
        ray += np.exp(-(d / width) ** 2) * np.clip(1 - r / rng.uniform(0.7, 1.0), 0, 1) ** 1.5
    layers = [(rgb, halo * 0.9 + ray * 0.5), (WHITE, core * 0.9)]
    if ring:
        ringm = np.exp(-((r - 0.72) / 0.07) ** 2) * 0.55
        layers.append((C.mix(rgb, WHITE, 0.4), ringm))
    return light_image(size, size, layers)


def shard(size, rgb, seed):
    """A small solid fragment of a block: an irregular bright-edged polygon."""
    rng = np.random.default_rng(seed)
    c = size / 2.0
    n = 5
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n + rng.uniform(-0.3, 0.3)
        rr = c * rng.uniform(0.55, 0.95)
        pts.append((c + rr * math.cos(a), c + rr * math.sin(a)))
    m = C.poly_mask(size, size, pts)
    img = C.gradient_layer(m, C.mix(rgb, WHITE, 0.55), C.mix(rgb, (0, 0, 0), 0.25), 1.0, 0, size)
    edge = np.clip(m - C.blur(m, 1.0) * 0.9, 0, 1)
    C.add_light(img, WHITE, edge * 0.6)
    img[..., 3] = m
    return img


def streak(size, rgb, seed):
    """A glowing shard for the upward flying pieces: a bright sliver with a halo."""
    c = size / 2.0
    x, y = C.grid(size, size)
    # a diamond-shaped sliver along the diagonal
    u = ((x - c) + (y - c)) / math.sqrt(2)
    v = ((x - c) - (y - c)) / math.sqrt(2)
    sliver = np.clip(1 - (np.abs(u) / (c * 0.9) + np.abs(v) / (c * 0.28)), 0, 1) ** 0.8
    halo = C.radial(size, size, c, c, c, power=2.5)
    return light_image(size, size, [(rgb, halo * 0.6 + sliver * 0.7), (WHITE, sliver ** 2 * 0.9)])


def fragile_burst(size):
    """Shattering glass: pale blue-white glints on a cool halo."""
    rng = np.random.default_rng(77)
    c = size / 2.0
    halo = C.radial(size, size, c, c, c, power=2.5)
    glints = np.zeros((size, size), np.float32)
    for i in range(14):
        a = rng.uniform(0, 2 * math.pi)
        rr = rng.uniform(0.15, 0.8) * c
        px, py = c + rr * math.cos(a), c + rr * math.sin(a)
        s = rng.uniform(3, 7)
        pts = [(px + s * math.cos(a + k * 2.1 + rng.uniform(-0.4, 0.4)),
                py + s * math.sin(a + k * 2.1 + rng.uniform(-0.4, 0.4))) for k in range(3)]
        glints = np.maximum(glints, C.poly_mask(size, size, pts) * rng.uniform(0.5, 1.0))
    return light_image(size, size, [((0.55, 0.85, 1.0), halo * 0.7), (WHITE, glints * 0.9)])


def bomb_blast(size):
    """The bomb's fireball: white-hot centre, orange flame, a smoky violet rim."""
    rng = np.random.default_rng(88)
    c = size / 2.0
    x, y = C.grid(size, size)
    dx, dy = x - c, y - c
    r = np.sqrt(dx * dx + dy * dy) / c
    ang = np.arctan2(dy, dx)
    noise = C.value_noise(size, size, 18, rng, octaves=4)
    wob = 0.82 + 0.25 * noise + 0.06 * np.sin(ang * 7)
    body = np.clip(1 - r / wob, 0, 1)
    flame = body ** 0.9
    core = np.clip(1 - r / 0.35, 0, 1) ** 1.3
    rim = np.exp(-((r - wob * 0.85) / 0.1) ** 2) * 0.5
    return light_image(size, size, [((1.0, 0.45, 0.12), flame * 0.9),
                                    ((1.0, 0.85, 0.4), body ** 2 * 0.8),
                                    (WHITE, core * 0.9),
                                    ((0.6, 0.3, 1.0), rim * 0.6)])


def ember(size):
    """A hot ember flung out by the bomb (alpha blended): yellow-white with an orange edge."""
    c = size / 2.0
    m = C.radial(size, size, c, c, c * 0.55, power=0.6)
    img = C.canvas(size, size, (1.0, 0.55, 0.15))
    img[..., 3] = C.radial(size, size, c, c, c, power=1.8)
    C.over(img, C.solid(m, (1.0, 0.95, 0.7), 1.0))
    return img


def beam(w, h):
    """The row-clear beam: a horizontal blade of violet-white light with tapered ends."""
    x, y = C.grid(w, h)
    u = (x - w / 2.0) / (w / 2.0)
    v = (y - h / 2.0) / (h / 2.0)
    taper = np.clip(1 - np.abs(u) ** 3, 0, 1)
    core = np.exp(-(v / 0.12) ** 2) * taper
    glow = np.exp(-(v / 0.45) ** 2) * np.clip(1 - np.abs(u) ** 2, 0, 1)
    sparkle = (0.5 + 0.5 * np.cos(u * 40)) * np.exp(-(v / 0.25) ** 2) * taper * 0.25
    return light_image(w, h, [((0.65, 0.45, 1.0), glow * 0.8 + sparkle), (WHITE, core)])


def spark_dot(size, rgb, power=2.0):
    c = size / 2.0
    halo = C.radial(size, size, c, c, c, power=power)
    core = C.radial(size, size, c, c, c * 0.35, power=1.2)
    return light_image(size, size, [(rgb, halo * 0.9), (WHITE, core * 0.8)])


def mote(size, rgb, seed, hexagon=False):
    """A floating mote of the menu background: soft bokeh disc or a faint hexagon."""
    c = size / 2.0
    if hexagon:
        m = C.poly_mask(size, size, C.regular_polygon(c, c, c * 0.85, 6, 30))
        inner = C.poly_mask(size, size, C.regular_polygon(c, c, c * 0.62, 6, 30))
        edge = np.clip(m - inner, 0, 1)
        return light_image(size, size, [(rgb, C.blur_f(m, 1.5) * 0.15 + edge * 0.6)])
    disc = C.radial(size, size, c, c, c, power=1.2)
    rim = np.exp(-((C.radial(size, size, c, c, c, power=1.0) - 0.15) / 0.08) ** 2) * 0.3
    return light_image(size, size, [(rgb, disc * 0.7 + rim)])


def generate(pack):
    seed = 300
    for key, cname in EXP_COLOURS.items():
        rgb = C.col(cname)
        pack["exp_%s.png" % key] = burst(96, rgb, seed)
        pack["particle_%s.png" % key] = shard(16, rgb, seed + 1)
        pack["particle_%s2.png" % key] = streak(32, rgb, seed + 2)
        seed += 10
    pack["exp_fragile.png"] = fragile_burst(96)
    pack["exp_bomb.png"] = bomb_blast(192)
    pack["exp_spark.png"] = ember(24)
    pack["exp_rowclear.png"] = beam(280, 64)
    pack["bg_ar_particle.png"] = spark_dot(24, (0.45, 0.8, 1.0), power=2.2)
    pack["bg_me_particle1.png"] = mote(48, (0.55, 0.75, 1.0), 1)
    pack["bg_me_particle2.png"] = mote(32, (0.85, 0.6, 1.0), 2)
    pack["bg_me_particle3.png"] = mote(64, (0.45, 0.9, 1.0), 3, hexagon=True)
