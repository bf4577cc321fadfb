#!/usr/bin/env python3
"""Reads the results scripts/bench.sh wrote to OUT_DIR and prints each figure beside its
limit, as a ratio: 'x limit' is figure / limit for times and sizes (at most 1 is within it)
and limit / figure for speeds (likewise)."""
import json
import os
import re
import sys

out = sys.argv[1]


def load(name):
    path = os.path.join(out, name)
    if not os.path.exists(path):
        return None
    try:
        with open(path) as f:
            return json.load(f)
    except ValueError:
        return None


def bench(data, name):
    if data is None:
        return None
    for b in data.get("benchmarks", []):
        if b["name"] == name:
            return b
    return None


rows = []


def row(what, figure, unit, limit, speed):
    if figure is None:
        rows.append((what, "not measured", "", ""))
        return
    ratio = limit / figure if speed else figure / limit
    rows.append((what, f"{figure:.4g} {unit}", f"{'>=' if speed else '<='} {limit:g} {unit}",
                 f"{ratio:.2f}{'  over' if ratio > 1 else ''}"))


draw = load("draw.json")


def counter(name, key, statistic="median"):
    """A counter of the draw run: the median of the repetitions (or min, max), or the value
    of a run without repetitions."""
    b = bench(draw, f"{name}_{statistic}") or bench(draw, name)
    return None if b is None else b.get(key)


def spread(what, name, key, speed=True):
    low, mid, high = (counter(name, key, s) for s in ("min", "median", "max"))
    if None not in (low, mid, high):
        rows.append((f"  {what}: min / median / max", f"{low:.3g} / {mid:.3g} / {high:.3g}", "", ""))


def goal(what, name, key, limit):
    """A draw figure beside its goal: the median of the repetitions, then their spread."""
    row(what, counter(name, key), "", limit, True)
    spread(what, name, key)


def info(what, name, key):
    v = counter(name, key)
    if v is not None:
        rows.append((f"  {what}", f"{v:.3g}", "", ""))


def draw_name(svga, rotated):
    return f"BM_Draw/svga:{svga}/rotated:{rotated}/backdrop:0/kind:0/min_time:1.000"


UP = draw_name(1, 0)
TR = draw_name(1, 1)
LONG = "BM_DrawLongRuns/svga:1/rotated:0/backdrop:0/kind:0/min_time:0.500"
# The draw goals: against the decoders alone over the same frames from memory (x_decode: what
# reading each entry from the file leaves of their speed), against the bare walk of the span
# lists (x_walk) and a plot per pixel (x_plot), all measured in the same run, and for long runs
# against memcpy (x_memcpy).
goal("draw upright 640x480 (x decode alone)", UP, "x_decode", 0.9)
goal("draw transposed 640x480 (x decode alone)", TR, "x_decode", 0.9)
goal("draw upright 320x200 (x decode alone)", draw_name(0, 0), "x_decode", 0.9)
goal("draw transposed 320x200 (x decode alone)", draw_name(0, 1), "x_decode", 0.9)
for svga, rotated, label in ((1, 0, "upright 640x480"), (1, 1, "transposed 640x480"),
                             (0, 0, "upright 320x200"), (0, 1, "transposed 320x200")):
    spread(f"the most x decode with two preads a frame, {label}", draw_name(svga, rotated),
           "decode_floor_x_decode")
goal("draw upright 640x480 (x walk)", UP, "x_walk", 0.4)
goal("draw upright 320x200 (x walk)", draw_name(0, 0), "x_walk", 0.4)
goal("draw transposed 640x480 (x walk)", TR, "x_walk", 0.3)
goal("draw transposed 320x200 (x walk)", draw_name(0, 1), "x_walk", 0.3)
goal("draw upright vs one plot per pixel (x faster)", UP, "x_plot", 5)
info("draw transposed vs one plot per pixel (x faster)", TR, "x_plot")
goal("draw long runs upright (x memcpy)", LONG, "x_memcpy", 0.4)
# The decoders alone, from memory (no entry lookup, no file read): the same goals.
DECODE = "BM_Decode/svga:{}/rotated:{}/min_time:1.000"
goal("decode alone, upright 640x480 (x walk)", DECODE.format(1, 0), "x_walk", 0.4)
goal("decode alone, upright 320x200 (x walk)", DECODE.format(0, 0), "x_walk", 0.4)
goal("decode alone, transposed 640x480 (x walk)", DECODE.format(1, 1), "x_walk", 0.3)
goal("decode alone, transposed 320x200 (x walk)", DECODE.format(0, 1), "x_walk", 0.3)
goal("decode alone, upright vs one plot per pixel (x faster)", DECODE.format(1, 0), "x_plot", 5)
info("decode alone, transposed vs one plot per pixel (x faster)", DECODE.format(1, 1), "x_plot")
spread("draw upright 640x480, ns per pixel", UP, "ns/px")
spread("draw transposed 640x480, ns per pixel", TR, "ns/px")
spread("memcpy in the same runs, ns per byte", UP, "memcpy_ns/B")
info("draw upright 640x480 (x memcpy)", UP, "x_memcpy")
info("draw upright 320x200 (x memcpy)", draw_name(0, 0), "x_memcpy")
info("draw transposed 640x480 (x memcpy)", TR, "x_memcpy")
info("draw transposed 320x200 (x memcpy)", draw_name(0, 1), "x_memcpy")
info("draw transposed, long runs (x memcpy)", "BM_DrawLongRuns/svga:1/rotated:1/backdrop:0/kind:0/min_time:0.500", "x_memcpy")
info("a bare read of the bytes the draws read (x memcpy): the most a draw can reach", UP, "read_x_memcpy")
info("only finding the spans and runs, writing nothing (x memcpy)", UP, "walk_x_memcpy")
info("draw upright 640x480 as a share of that read's speed", UP, "x_read")
for kind, label in ((1, "raw spans only"), (2, "run-coded only"), (3, "tiles only")):
    name = f"BM_Draw/svga:1/rotated:0/backdrop:0/kind:{kind}/min_time:1.000"
    if kind != 3:  # tiles have no spans to walk
        info(f"draw upright, {label} (x walk)", name, "x_walk")
    info(f"draw upright, {label} (x memcpy)", name, "x_memcpy")
b = bench(draw, "BM_Repaint/rotated:0/backdrop:0_median") or bench(draw, "BM_Repaint/rotated:0/backdrop:0")
row("repaint alone (in memory)", None if b is None else b["real_time"] / 1000, "ms", 1.5, False)

for config in ("default", "software", "software-nofbaccel"):
    data = load(f"present-{config}.json")
    b = bench(data, "BM_RepaintPresent/rotated:0/iterations:1000")
    label = "" if b is None else b.get("label", "").split(" ")[0]
    row(f"repaint+present median, {config} ({label})", None if b is None else b["median_ms"], "ms", 1.5, False)
    row(f"repaint+present p99, {config} ({label})", None if b is None else b["p99_ms"], "ms", 2.5, False)

for config in ("default", "software-nofbaccel"):
    data = load(f"present-{config}.json")
    b = bench(data, "BM_RepaintSurfacePresent/iterations:1000")
    row(f"repaint+present median, suggested surface path, {config}", None if b is None else b["median_ms"], "ms", 1.5, False)
    row(f"repaint+present p99, suggested surface path, {config}", None if b is None else b["p99_ms"], "ms", 2.5, False)

for config in ("default", "software-nofbaccel"):
    data = load(f"keys-{config}.json")
    if data is not None:
        r = data["results"][0]
        rows.append((f"  whole run with keys, {config}: min / median / max",
                     f"{r['min'] * 1000:.1f} / {r['median'] * 1000:.1f} / {r['max'] * 1000:.1f} ms", "", ""))

for config in ("default", "software", "software-nofbaccel"):
    data = load(f"startup-{config}.json")
    figure = None
    if data is not None:
        r = data["results"][0]
        figure = r["median"] * 1000
        rows.append((f"  start, first frame, SIGTERM, exit; {config}: min / median / max",
                     f"{r['min'] * 1000:.1f} / {figure:.1f} / {r['max'] * 1000:.1f} ms", "", ""))
    window = None
    path = os.path.join(out, f"window-{config}.txt")
    if os.path.exists(path):
        times = sorted(float(t) for t in open(path).read().split())
        if times:
            window = times[len(times) // 2]
            rows.append((f"  start to first frame alone; {config}: min / median / max",
                         f"{times[0]:.1f} / {window:.1f} / {times[-1]:.1f} ms", "", ""))
    row(f"startup to first frame, median, {config}", window if window is not None else figure, "ms", 80, False)

path = os.path.join(out, "rss.txt")
found = False
if os.path.exists(path):
    for line in open(path):
        m = re.match(r"([\w-]+): .*?(\d+)\s*$", line.strip())
        if m:
            found = True
            row(f"peak RSS at 640x480, {m.group(1)}", int(m.group(2)) / 1024, "MB", 40, False)
if not found:
    row("peak RSS at 640x480", None, "MB", 40, False)
idle = None
path = os.path.join(out, "idle.txt")
if os.path.exists(path):
    m = re.search(r"= ([0-9.]+) %", open(path).read())
    idle = float(m.group(1)) if m else None
rows.append(("CPU while waiting for a key", "not measured" if idle is None else f"{idle:.2f} %", "0 %", ""))

width = max(len(r[0]) for r in rows)
print(f"{'figure':<{width}}  {'measured':>22}  {'limit':>14}  x limit")
for r in rows:
    print(f"{r[0]:<{width}}  {r[1]:>22}  {r[2]:>14}  {r[3]}")
