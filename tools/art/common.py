"""Shared drawing helpers for Tilvan's art generators.

Images are built as float32 numpy arrays of shape (h, w, 4) holding straight (not
premultiplied) RGBA in 0..1, composited with the helpers below and written as 8-bit PNG.
Shapes are rasterised by Pillow at a higher resolution and reduced, which gives clean
anti-aliased edges without any display.
"""

import json
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets", "art")


def load_json(name):
    with open(os.path.join(ASSETS, name), "r", encoding="utf-8") as f:
        return json.load(f)


PALETTE = load_json("palette.json")
FONTS = load_json("font.json")


def hex_rgb(h):
    """'#rrggbb' -> (r, g, b) floats in 0..1."""
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def col(name):
    return hex_rgb(PALETTE[name])


def mix(a, b, t):
    """The colour a fraction t of the way from a to b (RGB tuples in 0..1)."""
    return tuple(a[i] * (1 - t) + b[i] * t for i in range(3))


# ---------------------------------------------------------------- canvases


def canvas(w, h, rgb=(0, 0, 0), a=0.0):
    img = np.zeros((h, w, 4), np.float32)
    img[..., 0] = rgb[0]
    img[..., 1] = rgb[1]
    img[..., 2] = rgb[2]
    img[..., 3] = a
    return img


def _content_box(a):
    """Row and column slices of the non-zero part of a 2-D map (None when all zero)."""
    rows = np.flatnonzero(a.any(axis=1))
    if rows.size == 0:
        return None
    cols = np.flatnonzero(a.any(axis=0))
    return slice(rows[0], rows[-1] + 1), slice(cols[0], cols[-1] + 1)


def over(dst, src, x=0, y=0, opacity=1.0):
    """Alpha-composite src over dst in place, with src's top-left at (x, y)."""
    h, w = src.shape[:2]
    H, W = dst.shape[:2]
    x0, y0 = max(x, 0), max(y, 0)
    x1, y1 = min(x + w, W), min(y + h, H)
    if x0 >= x1 or y0 >= y1:
        return dst
    s = src[y0 - y:y1 - y, x0 - x:x1 - x]
    d = dst[y0:y1, x0:x1]
    box = _content_box(s[..., 3] > 0)
    if box is None:
        return dst
    s, d = s[box], d[box]
    sa = s[..., 3:4] * opacity
    da = d[..., 3:4]
    oa = sa + da * (1.0 - sa)
    safe = np.where(oa > 1e-6, oa, 1.0)
    d[..., :3] = (s[..., :3] * sa + d[..., :3] * da * (1.0 - sa)) / safe
    d[..., 3:4] = oa
    return dst


def add_light(dst, rgb, amount, x=0, y=0):
    """Additive light: brightens dst's colour by rgb * amount (amount is a 2-D map).

    Where dst is transparent the light also raises its alpha, so glows can extend past a
    shape's edge."""
    h, w = amount.shape
    H, W = dst.shape[:2]
    x0, y0 = max(x, 0), max(y, 0)
    x1, y1 = min(x + w, W), min(y + h, H)
    if x0 >= x1 or y0 >= y1:
        return dst
    a = amount[y0 - y:y1 - y, x0 - x:x1 - x]
    d = dst[y0:y1, x0:x1]
    box = _content_box(a > 0)
    if box is None:
        return dst
    a, d = a[box][..., None], d[box]
    light = np.asarray(rgb, np.float32)[None, None, :] * a
    da = d[..., 3:4]
    # premultiply, add, un-premultiply
    pre = d[..., :3] * da + light
    lum = np.clip(np.max(light, axis=2, keepdims=True), 0, 1)
    na = np.clip(da + lum * (1 - da), 0, 1)
    safe = np.where(na > 1e-6, na, 1.0)
    d[..., :3] = np.clip(pre / safe, 0, 1)
    d[..., 3:4] = na
    return dst


def solid(mask, rgb, alpha=1.0):
    """A layer of one colour whose alpha is mask * alpha."""
    h, w = mask.shape
    img = canvas(w, h, rgb)
    img[..., 3] = np.clip(mask * alpha, 0, 1)
    return img


def gradient_layer(mask, top_rgb, bottom_rgb, alpha=1.0, y0=None, y1=None):
    h, w = mask.shape
    y0 = 0 if y0 is None else y0
    y1 = h if y1 is None else y1
    t = np.clip((np.arange(h, dtype=np.float32) - y0) / max(y1 - y0, 1), 0, 1)[:, None]
    img = np.zeros((h, w, 4), np.float32)
    for i in range(3):
        img[..., i] = top_rgb[i] * (1 - t) + bottom_rgb[i] * t
    img[..., 3] = np.clip(mask * alpha, 0, 1)
    return img


def to_image(img):
    arr = np.clip(img, 0, 1)
    arr = (arr * 255.0 + 0.5).astype(np.uint8)
    # fully transparent pixels keep no stray colour: keeps files small and diffs stable
    arr[arr[..., 3] == 0, :3] = 0
    return Image.fromarray(arr, "RGBA")


def from_image(im):
    return np.asarray(im.convert("RGBA"), np.float32) / 255.0


def save_png(img, path):
    """Writes a PNG with no time stamp or other varying metadata."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    im = img if isinstance(img, Image.Image) else to_image(img)
    im.save(path, "PNG", compress_level=6)


# ---------------------------------------------------------------- masks

SS = 4  # supersampling factor for shapes


def _reduce(im, w, h):
    return np.asarray(im.resize((w, h), Image.BOX), np.float32) / 255.0


def shape_mask(w, h, draw_fn, ss=SS, bbox=None):
    """draw_fn(draw, s, ox, oy) draws in white on an 'L' image scaled by s whose origin is
    (ox, oy) in mask pixels; only the bbox (x0, y0, x1, y1) is rasterised when given."""
    if bbox is None:
        bx0, by0, bx1, by1 = 0, 0, w, h
    else:
        bx0 = max(int(math.floor(bbox[0])) - 2, 0)
        by0 = max(int(math.floor(bbox[1])) - 2, 0)
        bx1 = min(int(math.ceil(bbox[2])) + 2, w)
        by1 = min(int(math.ceil(bbox[3])) + 2, h)
    out = np.zeros((h, w), np.float32)
    if bx1 <= bx0 or by1 <= by0:
        return out
    bw, bh = bx1 - bx0, by1 - by0
    im = Image.new("L", (bw * ss, bh * ss), 0)
    d = ImageDraw.Draw(im)
    draw_fn(d, ss, bx0, by0)
    out[by0:by1, bx0:bx1] = _reduce(im, bw, bh)
    return out


def rrect_mask(w, h, box, r, ss=SS):
    x0, y0, x1, y1 = box
    return shape_mask(w, h, lambda d, s, ox, oy: d.rounded_rectangle(
        [(x0 - ox) * s, (y0 - oy) * s, (x1 - ox) * s - 1, (y1 - oy) * s - 1], radius=r * s, fill=255),
        ss, box)


def ellipse_mask(w, h, box, ss=SS):
    x0, y0, x1, y1 = box
    return shape_mask(w, h, lambda d, s, ox, oy: d.ellipse(
        [(x0 - ox) * s, (y0 - oy) * s, (x1 - ox) * s - 1, (y1 - oy) * s - 1], fill=255), ss, box)


def _pts_box(pts, margin=0.0):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return (min(xs) - margin, min(ys) - margin, max(xs) + margin, max(ys) + margin)


def poly_mask(w, h, pts, ss=SS):
    return shape_mask(w, h, lambda d, s, ox, oy: d.polygon(
        [((px - ox) * s, (py - oy) * s) for px, py in pts], fill=255), ss, _pts_box(pts))


def line_mask(w, h, pts, width, ss=SS):
    def fn(d, s, ox, oy):
        d.line([((px - ox) * s, (py - oy) * s) for px, py in pts], fill=255,
               width=max(1, int(width * s)), joint="curve")
    return shape_mask(w, h, fn, ss, _pts_box(pts, width + 1))


def regular_polygon(cx, cy, r, n, rot_deg=0.0):
    return [(cx + r * math.cos(math.radians(rot_deg + 360.0 * i / n)),
             cy + r * math.sin(math.radians(rot_deg + 360.0 * i / n))) for i in range(n)]


def blur(mask, radius):
    if radius <= 0:
        return mask
    im = Image.fromarray(np.clip(mask * 255.0 + 0.5, 0, 255).astype(np.uint8), "L")
    im = im.filter(ImageFilter.GaussianBlur(radius))
    return np.asarray(im, np.float32) / 255.0


def blur_f(mask, radius):
    """Gaussian blur of a float map without 8-bit rounding (for soft glows)."""
    if radius <= 0:
        return mask
    k = int(math.ceil(radius * 3))
    xs = np.arange(-k, k + 1, dtype=np.float32)
    g = np.exp(-0.5 * (xs / radius) ** 2)
    g /= g.sum()
    p = np.pad(mask, ((k, k), (k, k)), mode="constant")
    tmp = np.zeros((p.shape[0], mask.shape[1]), np.float32)
    for i, gv in enumerate(g):
        tmp += gv * p[:, i:i + mask.shape[1]]
    out = np.zeros(mask.shape, np.float32)
    for i, gv in enumerate(g):
        out += gv * tmp[i:i + mask.shape[0], :]
    return out


def radial(w, h, cx, cy, rx, ry=None, power=2.0):
    """1 at (cx, cy) falling to 0 at the ellipse of radii rx, ry."""
    ry = rx if ry is None else ry
    out = np.zeros((h, w), np.float32)
    x0, x1 = max(int(math.floor(cx - rx)) - 1, 0), min(int(math.ceil(cx + rx)) + 1, w)
    y0, y1 = max(int(math.floor(cy - ry)) - 1, 0), min(int(math.ceil(cy + ry)) + 1, h)
    if x0 >= x1 or y0 >= y1:
        return out
    xx = (np.arange(x0, x1, dtype=np.float32) + 0.5 - cx) / rx
    yy = (np.arange(y0, y1, dtype=np.float32) + 0.5 - cy) / ry
    d = np.sqrt(xx[None, :] ** 2 + yy[:, None] ** 2)
    out[y0:y1, x0:x1] = np.clip(1.0 - d, 0, 1) ** power
    return out


def soft_dot(size, power=2.0, core=0.0):
    """A round glow filling a size x size square; core adds a hard bright centre."""
    c = size / 2.0
    m = radial(size, size, c, c, c, power=power)
    if core > 0:
        m = np.clip(m + core * radial(size, size, c, c, c * 0.25, power=1.0), 0, 1)
    return m


def grid(w, h):
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    return xx + 0.5, yy + 0.5


def value_noise(w, h, cell, rng, octaves=4, persistence=0.5):
    """Smooth tileable-free value noise in 0..1 (bilinear interpolated lattice)."""
    out = np.zeros((h, w), np.float32)
    amp, total = 1.0, 0.0
    for o in range(octaves):
        c = max(cell / (2 ** o), 1.0)
        gw, gh = int(w / c) + 2, int(h / c) + 2
        lat = rng.random((gh, gw)).astype(np.float32)
        im = Image.fromarray((lat * 255).astype(np.uint8), "L")
        im = im.resize((int(gw * c), int(gh * c)), Image.BICUBIC)
        arr = np.asarray(im, np.float32)[:h, :w] / 255.0
        out += amp * arr
        total += amp
        amp *= persistence
    return out / total


# ---------------------------------------------------------------- text

_font_cache = {}


def font(size, bold=False):
    path = FONTS["bold"] if bold else FONTS["regular"]
    key = (path, size)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, size)
    return _font_cache[key]


def text_mask(w, h, txt, size, pos, anchor="mm", bold=False, spacing=0, ss=2):
    """Mask of a text line; pos in pixels, anchor as in Pillow (e.g. 'mm', 'la')."""
    f = font(size * ss, bold)
    im = Image.new("L", (w * ss, h * ss), 0)
    d = ImageDraw.Draw(im)
    if spacing:
        # manual letter spacing: measure the whole line, then place letter by letter
        widths = [d.textlength(ch, font=f) for ch in txt]
        total = sum(widths) + spacing * ss * (len(txt) - 1)
        x = pos[0] * ss
        if anchor[0] == "m":
            x -= total / 2
        elif anchor[0] == "r":
            x -= total
        for ch, cw in zip(txt, widths):
            d.text((x, pos[1] * ss), ch, font=f, fill=255, anchor="l" + anchor[1])
            x += cw + spacing * ss
    else:
        d.text((pos[0] * ss, pos[1] * ss), txt, font=f, fill=255, anchor=anchor)
    return _reduce(im, w, h)


def text_width(txt, size, bold=False):
    f = font(size, bold)
    return f.getlength(txt)


def _text_box(txt, size, pos, anchor, bold, spacing, margin):
    """Integer box (x0, y0, x1, y1) that holds the text drawn at pos plus a margin."""
    f = font(size, bold)
    x0, y0, x1, y1 = f.getbbox(txt, anchor=anchor)
    extra = abs(spacing) * len(txt)
    return (int(math.floor(pos[0] + x0 - extra - margin)), int(math.floor(pos[1] + y0 - margin)),
            int(math.ceil(pos[0] + x1 + extra + margin)), int(math.ceil(pos[1] + y1 + margin)))


def draw_text(img, txt, size, pos, rgb=(1, 1, 1), anchor="mm", bold=False, shadow=0.55,
              shadow_off=(2, 3), glow=None, spacing=0, alpha=1.0):
    """Draws readable white game text with a soft drop shadow (and optional glow).

    Works on a local patch around the text so long pages of text stay fast."""
    margin = 6 + (int(glow[2] * 3) if glow is not None else 0) + max(abs(shadow_off[0]), abs(shadow_off[1]))
    bx0, by0, bx1, by1 = _text_box(txt, size, pos, anchor, bold, spacing, margin)
    pw, ph = bx1 - bx0, by1 - by0
    patch = np.zeros((ph, pw, 4), np.float32)
    m = text_mask(pw, ph, txt, size, (pos[0] - bx0, pos[1] - by0), anchor, bold, spacing)
    if glow is not None:
        grgb, gamount, gradius = glow
        add_light(patch, grgb, blur_f(m, gradius) * gamount)
    if shadow > 0:
        sm = np.roll(np.roll(blur(m, 1.2), shadow_off[1], axis=0), shadow_off[0], axis=1)
        over(patch, solid(sm, (0.0, 0.0, 0.04), shadow))
    over(patch, solid(m, rgb, alpha))
    # composite the patch: light (glow) and paint together, as premultiplied "over"
    over(img, patch, bx0, by0)
    return m
