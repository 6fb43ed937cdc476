#!/usr/bin/python3
"""Draws the difficulty curve of the shipped stages from what the level proof measured.

    difficulty_chart.py STATS.tsv OUT.png

STATS.tsv is written by `tilvan_levels build --stats`: one line per stage, tab-separated,
"arcade NAME LIMIT DESTROY MEAN-MARGIN% HUMAN-WIN% MARGINS" or
"puzzle NAME LIMIT FEWEST LINES POSITIONS SECONDS". Drawn with Pillow (Debian's python3-pil,
already needed by the art tools) and the DejaVu font, so no plotting package is installed.
"""
import math
import sys

from PIL import Image, ImageDraw, ImageFont

W, H = 1200, 760
PANEL_H = 300
MARGIN_L, MARGIN_R = 80, 80
BG, FG, GRID = (24, 26, 34), (230, 230, 235), (60, 64, 78)
BLUE, ORANGE, GREEN, RED = (90, 170, 255), (255, 160, 60), (110, 210, 120), (240, 90, 90)


def font(size):
    for name in ("DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"):
        try:
            return ImageFont.truetype(name, size)
        except OSError:
            pass
    return ImageFont.load_default()


def read(path):
    arcade, puzzle = [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if cols[0] == "arcade":
                arcade.append((float(cols[4]), float(cols[5])))
            elif cols[0] == "puzzle":
                lines = int(cols[4].rstrip("+"))
                puzzle.append((int(cols[2]), lines, int(cols[5])))
    return arcade, puzzle


def panel(draw, top, title, count, series, y_max, y_label, right=None):
    """series: list of (values, colour, label); right: (values, colour, label, log-max) on a log axis."""
    small, big = font(14), font(18)
    left, width = MARGIN_L, W - MARGIN_L - MARGIN_R
    bottom = top + PANEL_H - 40
    plot_top = top + 64
    draw.text((left, top + 6), title, fill=FG, font=big)
    for i in range(5):
        y = bottom - (bottom - plot_top) * i / 4
        draw.line([(left, y), (left + width, y)], fill=GRID)
        draw.text((left - 44, y - 8), f"{y_max * i / 4:g}", fill=FG, font=small)
    draw.text((8, plot_top - 4), y_label, fill=FG, font=small)

    def x_of(i):
        return left + width * (i + 0.5) / max(count, 1)

    for i in range(count):
        if i % 5 == 4 or i == 0:
            draw.text((x_of(i) - 6, bottom + 6), str(i + 1), fill=FG, font=small)
    legend_x = left
    for values, colour, label in series:
        pts = [(x_of(i), bottom - (bottom - plot_top) * min(v, y_max) / y_max) for i, v in enumerate(values)]
        draw.line(pts, fill=colour, width=3)
        for p in pts:
            draw.ellipse([p[0] - 4, p[1] - 4, p[0] + 4, p[1] + 4], fill=colour)
        draw.text((legend_x, top + 34), "● " + label, fill=colour, font=small)
        legend_x += 340
    if right:
        values, colour, label, log_max = right
        for i, v in enumerate(values):
            h = (bottom - plot_top) * math.log10(max(v, 1)) / log_max
            draw.rectangle([x_of(i) - 7, bottom - h, x_of(i) + 7, bottom], outline=colour, width=2)
        for e in range(0, int(log_max) + 1):
            y = bottom - (bottom - plot_top) * e / log_max
            draw.text((left + width + 8, y - 8), f"1e{e}", fill=colour, font=small)
        draw.text((legend_x, top + 34), "bars: " + label + " (log scale, right)", fill=colour, font=small)
    draw.text((left + width / 2 - 20, bottom + 22), "stage", fill=FG, font=small)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: difficulty_chart.py STATS.tsv OUT.png")
    arcade, puzzle = read(sys.argv[1])
    img = Image.new("RGB", (W, H), BG)
    draw = ImageDraw.Draw(img)
    panel(draw, 10, "Arcade: clock left for the scripted player, wins of the human-like player", len(arcade),
          [([a[0] for a in arcade], BLUE, "scripted margin, % of clock (mean of 5 seeds)"),
           ([a[1] for a in arcade], ORANGE, "human-model wins, % of 8 seeds")], 100, "%")
    lines = [p[1] for p in puzzle]
    positions = [p[2] for p in puzzle]
    log_max = math.ceil(math.log10(max(positions + [10])))
    panel(draw, 20 + PANEL_H + 60, "Puzzle: drops, winning lines and positions the solver searched", len(puzzle),
          [([p[0] for p in puzzle], GREEN, "drops"), (lines, RED, "winning lines (cap 1000)")],
          4 * math.ceil(max(10, max(lines + [p[0] for p in puzzle])) / 4), "count",
          right=(positions, BLUE, "positions", log_max))
    img.save(sys.argv[2])


if __name__ == "__main__":
    main()
