#!/usr/bin/env python3
"""Checks a design sheet against the report's JSON of the same design: every
inline SVG parses as XML; no shape, ray or text (its extent estimated from
its length) falls outside its figure's box; every number on a spot, a
dimension, a footprint and a through-focus column equals the JSON's; the
Airy ring and the layout's dimensions are drawn at their figure's scale; the
layout's incoming beam starts on the drawing's edge, on the side the light
comes from; the numbers on every plot's axes sit where their values fall, the
MTF's and the encircled energy's axes span the JSON's frequencies and radii
(0 to 1 up the side) and each curve ends on the JSON's values; each ray fan's
axis spans its fans' largest aberration with a tenth to spare, and with
--fan-aberration=A (design units, from rays the caller traced) that largest
aberration is A. With --clearance, the drawn gap between the incoming beam and
surface 2 equals the JSON's clearance at the drawing's scale.

usage: check_design_sheet.py SHEET.html REPORT.json [--fan-aberration=A] [--clearance]
"""
import json
import math
import re
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
TOLERANCE = 0.6  # SVG pixels: coordinates are written to a hundredth, text extents are estimates


def fail(message):
    print(f"{sys.argv[1]}: {message}", file=sys.stderr)
    sys.exit(1)


def close(a, b, relative=2e-3, absolute=1e-9):
    return abs(a - b) <= max(relative * max(abs(a), abs(b)), absolute)


def classed(root, tag, name):
    return [e for e in root.iter(SVG + tag) if name in e.get("class", "").split()]


def points(element):
    return [tuple(float(v) for v in p.split(",")) for p in element.get("points", "").split()]


def check_inside(name, root):
    width, height = float(root.get("width")), float(root.get("height"))

    def inside(x, y, what):
        if not (-TOLERANCE <= x <= width + TOLERANCE and -TOLERANCE <= y <= height + TOLERANCE):
            fail(f"{name}: {what} at ({x:.1f}, {y:.1f}) outside the {width}x{height} box")

    for e in root.iter():
        tag = e.tag.replace(SVG, "")
        if tag == "circle" or tag == "ellipse":
            cx, cy = float(e.get("cx")), float(e.get("cy"))
            rx = float(e.get("r", e.get("rx", 0)))
            ry = float(e.get("r", e.get("ry", 0)))
            inside(cx - rx, cy - ry, tag)
            inside(cx + rx, cy + ry, tag)
        elif tag == "line":
            inside(float(e.get("x1")), float(e.get("y1")), "line")
            inside(float(e.get("x2")), float(e.get("y2")), "line")
        elif tag == "polyline":
            for x, y in points(e):
                inside(x, y, f"polyline {e.get('class')}")
        elif tag == "rect" and e.get("x") is not None:
            inside(float(e.get("x")), float(e.get("y")), "rect")
            inside(float(e.get("x")) + float(e.get("width")), float(e.get("y")) + float(e.get("height")), "rect")
        elif tag == "text":
            x, y = float(e.get("x")), float(e.get("y"))
            if e.get("transform"):
                inside(x, y, "text")
                continue
            size = float(e.get("font-size", root.get("font-size", 12)))
            extent = 0.6 * size * len(e.text or "")
            anchor = e.get("text-anchor", "start")
            left = x - extent / 2 if anchor == "middle" else x - extent if anchor == "end" else x
            inside(left, y - size, f"text '{e.text}'")
            inside(left + extent, y, f"text '{e.text}'")


def value(e):
    return float(e.get("data-value"))


def check_spots(root, report):
    spots = {s["field"]: s for s in report["spots"] or []}
    rms = [value(e) for e in classed(root, "text", "rms")]
    wanted = [s["rms"] for s in report["spots"] if s["rms"] is not None]
    if len(rms) != len(wanted) or not all(close(a, b) for a, b in zip(rms, wanted)):
        fail(f"spot RMS {rms}, the report's {wanted}")
    ratios = [value(e) for e in classed(root, "text", "rms-over-airy")]
    wanted = [s["rms_over_airy"] for s in spots.values() if s["rms_over_airy"] is not None]
    if len(ratios) != len(wanted) or not all(close(a, b) for a, b in zip(ratios, wanted)):
        fail(f"RMS/Airy {ratios}, the report's {wanted}")
    check_airy_scale(root, report, "spot diagram", expected=len(spots))


def check_airy_scale(root, report, name, expected):
    bars = classed(root, "line", "scale-bar")
    if len(bars) != 1:
        fail(f"{name}: {len(bars)} scale bars")
    bar = bars[0]
    pixels_per_um = (float(bar.get("x2")) - float(bar.get("x1"))) / value(bar)
    per_unit = 1000 if report["units"] == "mm" else 25400
    rings = classed(root, "circle", "airy")
    if report["airy_radius"] is None:
        return
    if len(rings) != expected:
        fail(f"{name}: {len(rings)} Airy rings for {expected} spots")
    for ring in rings:
        drawn = float(ring.get("r"))
        if not close(drawn, report["airy_radius"] * per_unit * pixels_per_um, relative=5e-3, absolute=0.02):
            fail(f"{name}: Airy ring of {drawn} px, not the report's radius at the scale bar's scale")


def check_through_focus(root, report):
    step = abs(report["trace"]["LA'toler"])
    offsets = [value(e) for e in classed(root, "text", "focus-offset")]
    wanted = [k * step for k in range(-2, 3)]
    if len(offsets) != 5 or not all(close(a, b) for a, b in zip(offsets, wanted)):
        fail(f"through-focus offsets {offsets}, not -2..+2 LA'toler of {step}")
    rows = 2 if report["field"] else 1
    check_airy_scale(root, report, "through focus", expected=5 * rows)


def layout_scale(root):
    area = classed(root, "rect", "drawing-area")[0]
    return float(area.get("data-scale")) / 1000, area


def check_layout(root, report, clearance):
    scale, area = layout_scale(root)
    separations = [abs(s["separation"]) for s in report["surfaces"][:-1]]
    dimensions = classed(root, "line", "dimension")
    if len(dimensions) != len(separations):
        fail(f"{len(dimensions)} dimensions for {len(separations)} separations")
    for line, separation in zip(dimensions, separations):
        drawn = math.hypot(float(line.get("x2")) - float(line.get("x1")), float(line.get("y2")) - float(line.get("y1")))
        if not close(value(line), separation) or not close(drawn, separation * scale, absolute=0.02):
            fail(f"dimension {value(line)} drawn {drawn} px, the report's separation {separation}")
    bar = classed(root, "line", "scale-bar")[0]
    if not close(float(bar.get("x2")) - float(bar.get("x1")), value(bar) * scale, absolute=0.02):
        fail("the layout's scale bar is not drawn at the drawing's scale")
    left, top = float(area.get("x")), float(area.get("y"))
    right, bottom = left + float(area.get("width")), top + float(area.get("height"))
    for ray in classed(root, "polyline", "ray"):
        (x0, y0), (x1, y1) = points(ray)[:2]
        # The first point lies on the edge its backward direction leaves through.
        dx, dy = x0 - x1, y0 - y1
        on = [(dx < 0 and abs(x0 - left) < 0.02), (dx > 0 and abs(x0 - right) < 0.02),
              (dy < 0 and abs(y0 - top) < 0.02), (dy > 0 and abs(y0 - bottom) < 0.02)]
        if not any(on):
            fail(f"an incoming ray starts at ({x0}, {y0}), inside the drawing")
    if clearance:
        check_clearance(root, report, scale)


def distance_to_segment(p, a, b):
    ax, ay = a
    bx, by = b
    t = ((p[0] - ax) * (bx - ax) + (p[1] - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)
    t = min(max(t, 0), 1)
    return math.hypot(p[0] - (ax + t * (bx - ax)), p[1] - (ay + t * (by - ay)))


def check_clearance(root, report, scale):
    secondary = classed(root, "polyline", "mirror")[1]
    ends = [points(secondary)[0], points(secondary)[-1]]
    incoming = [points(r)[:2] for r in classed(root, "polyline", "ray")]
    gap = min(distance_to_segment(end, a, b) for end in ends for a, b in incoming)
    wanted = report["workshop"]["clearance"]
    if not close(gap / scale, wanted, relative=0.01):
        fail(f"drawn gap {gap / scale} between beam and secondary, the report's clearance {wanted}")


def check_footprints(root, report):
    offsets = [value(e) for e in classed(root, "text", "offset")]
    wanted = [m["offset"] for m in report["workshop"]["mirrors"]]
    if len(offsets) != len(wanted) or not all(close(a, b, absolute=1e-7) for a, b in zip(offsets, wanted)):
        fail(f"footprint offsets {offsets}, the report's {wanted}")


class PlotFrame:
    """A plot's frame and the linear scales its numbered ticks give."""

    def __init__(self, name, rect, numbers):
        self.left, self.top = float(rect.get("x")), float(rect.get("y"))
        self.right, self.bottom = self.left + float(rect.get("width")), self.top + float(rect.get("height"))
        # A number sits 16 px under its tick on the x axis, 3 px under it and 6 px left of the frame on the y axis.
        xs = [(value(e), float(e.get("x"))) for e in numbers if e.get("data-axis") == "x"
              and abs(float(e.get("y")) - self.bottom - 16) < 0.02 and self.left - 0.02 <= float(e.get("x")) <= self.right + 0.02]
        ys = [(value(e), float(e.get("y")) - 3) for e in numbers if e.get("data-axis") == "y"
              and abs(float(e.get("x")) - self.left + 6) < 0.02 and self.top - 0.02 <= float(e.get("y")) - 3 <= self.bottom + 0.02]
        self.x = self.scale(name, "x", xs)
        self.y = self.scale(name, "y", ys)
        self.x_range = (self.value_at(self.x, self.left), self.value_at(self.x, self.right))
        self.y_range = (self.value_at(self.y, self.bottom), self.value_at(self.y, self.top))

    @staticmethod
    def scale(name, axis, ticks):
        if len(ticks) < 2:
            fail(f"{name}: {len(ticks)} numbers on a plot's {axis} axis")
        (v0, p0), (v1, p1) = ticks[0], ticks[-1]
        per_value = (p1 - p0) / (v1 - v0)
        for v, p in ticks:
            if abs(p0 + (v - v0) * per_value - p) > 0.05:
                fail(f"{name}: the {axis} axis's number {v} at {p} px is off the scale of its other numbers")
        return v0, p0, per_value

    @staticmethod
    def value_at(scale, pixel):
        v0, p0, per_value = scale
        return v0 + (pixel - p0) / per_value

    def pixel(self, x, y):
        (xv0, xp0, xs), (yv0, yp0, ys) = self.x, self.y
        return xp0 + (x - xv0) * xs, yp0 + (y - yv0) * ys

    def point_value(self, point):
        return self.value_at(self.x, point[0]), self.value_at(self.y, point[1])


def plot_frames(name, root):
    numbers = classed(root, "text", "axis-number")
    return [PlotFrame(name, rect, numbers) for rect in classed(root, "rect", "plot-frame")]


def close_range(name, axis, drawn, wanted):
    if not all(close(a, b, relative=2e-4, absolute=1e-4 * abs(wanted[1] - wanted[0])) for a, b in zip(drawn, wanted)):
        fail(f"{name}: the {axis} axis spans {drawn[0]:.6g} to {drawn[1]:.6g}, the report's {wanted[0]:.6g} to {wanted[1]:.6g}")


def check_curve_ends(name, frame, polyline, xs, ys):
    """The first and last drawn points of a curve are the JSON's first and last values, on the value axis clamped to 0..1."""
    drawn = points(polyline)
    for end, (px, py) in (("first", drawn[0]), ("last", drawn[-1])):
        k = 0 if end == "first" else -1
        wx, wy = frame.pixel(xs[k], min(max(ys[k], 0.0), 1.0))
        if abs(wx - px) > 0.05 or abs(wy - py) > 0.05:
            got = frame.point_value((px, py))
            fail(f"{name}: a curve's {end} point is ({got[0]:.6g}, {got[1]:.6g}), the report's ({xs[k]:.6g}, {ys[k]:.6g})")


def traced_wavefronts(report):
    return [f for f in report["wavefront"] or [] if "failure" not in f]


def check_value_plot(name, root, report, key, x_key, curve_keys, curve_class, x_factor):
    frames = plot_frames(name, root)
    if len(frames) != 1:
        fail(f"{name}: {len(frames)} plots")
    frame = frames[0]
    fields = traced_wavefronts(report)
    largest = max((f[key][x_key][-1] for f in fields if f[key][x_key]), default=0)
    close_range(name, "x", frame.x_range, (0, largest * x_factor if largest > 0 else 1))
    close_range(name, "y", frame.y_range, (0, 1))
    curves = classed(root, "polyline", curve_class)
    wanted = [(f[key][x_key], f[key][c]) for f in fields for c in curve_keys]
    if len(curves) != len(wanted):
        fail(f"{name}: {len(curves)} curves, the report's {len(wanted)}")
    for curve, (xs, ys) in zip(curves, wanted):
        check_curve_ends(name, frame, curve, [x * x_factor for x in xs], ys)
    return frame, fields


def check_mtf(root, report):
    per_mm = 1 if report["units"] == "mm" else 25.4  # frequencies per design unit to cycles/mm
    frame, fields = check_value_plot("mtf", root, report, "mtf", "frequency", ["tangential", "sagittal"], "mtf", 1 / per_mm)
    limits = classed(root, "polyline", "mtf-limit")
    if fields:
        if len(limits) != 1:
            fail(f"mtf: {len(limits)} diffraction limits")
        mtf = fields[0]["mtf"]
        check_curve_ends("mtf", frame, limits[0], [x / per_mm for x in mtf["frequency"]], mtf["diffraction_limit"])


def check_encircled_energy(root, report):
    um = 1000 if report["units"] == "mm" else 25400
    check_value_plot("encircled energy", root, report, "encircled_energy", "radius", ["diffraction", "geometric"],
                     "encircled", um)


def check_ray_fans(root, report, traced):
    frames = plot_frames("ray fans", root)
    fans = classed(root, "polyline", "fan")
    if not frames or len(fans) > len(frames):
        fail(f"ray fans: {len(fans)} fans in {len(frames)} plots")
    for frame in frames:
        close_range("ray fans", "x", frame.x_range, (-1, 1))
        close_range("ray fans", "y", frame.y_range, (-frame.y_range[1], frame.y_range[1]))
    # Every plot has the same scale, a tenth above the largest aberration any fan reaches.
    largest = 0
    for fan in fans:
        frame = next(f for f in frames if f.left - 0.02 <= points(fan)[0][0] <= f.right + 0.02
                     and f.top - 0.02 <= points(fan)[0][1] <= f.bottom + 0.02)
        largest = max([largest] + [abs(frame.point_value(p)[1]) for p in points(fan)])
    half = frames[0].y_range[1]
    if any(not close(f.y_range[1], half, relative=2e-4) for f in frames):
        fail("ray fans: the plots' scales differ")
    if largest > 0 and not close(half, 1.1 * largest, relative=1e-3, absolute=1e-3 * half):
        fail(f"ray fans: the axis reaches {half:.6g} µm for a largest aberration of {largest:.6g} µm")
    if traced is not None:
        um = traced * (1000 if report["units"] == "mm" else 25400)
        if not close(half, 1.1 * um if um > 0 else 1, relative=1e-3):
            fail(f"ray fans: the axis reaches {half:.6g} µm, the traced rays' largest aberration is {um:.6g} µm")


def main():
    path, report_path = sys.argv[1], sys.argv[2]
    clearance = "--clearance" in sys.argv[3:]
    fan = [float(a.split("=", 1)[1]) for a in sys.argv[3:] if a.startswith("--fan-aberration=")]
    with open(path, "rb") as file:
        sheet = file.read().decode("utf-8")  # strict: invalid UTF-8 fails
    with open(report_path, encoding="utf-8") as file:
        report = json.load(file)
    figures = re.findall(r'<figure id="figure-([a-z_]+)">\n(<svg .*?</svg>)', sheet, re.S)
    names = [name for name, _ in figures]
    for needed in ["spots", "through_focus", "ray_fans", "layout", "footprints", "wavefront", "psf", "mtf", "encircled_energy"]:
        if needed not in names:
            fail(f"no {needed} figure (found {names})")
    checks = {"spots": check_spots, "through_focus": check_through_focus, "footprints": check_footprints,
              "layout": lambda root, report: check_layout(root, report, clearance),
              "mtf": check_mtf, "encircled_energy": check_encircled_energy, "ray_fans": lambda root, report: check_ray_fans(root, report, fan[0] if fan else None)}
    for name, svg in figures:
        try:
            root = ET.fromstring(svg)
        except ET.ParseError as error:
            fail(f"{name}: not XML: {error}")
        if root.tag != SVG + "svg" or root.find(SVG + "title") is None:
            fail(f"{name}: not an SVG with a title")
        allowed = {"svg", "title", "rect", "line", "circle", "ellipse", "polyline", "text"}
        strays = {e.tag.replace(SVG, "") for e in root.iter()} - allowed
        if strays:
            fail(f"{name}: elements {strays}")
        if not classed(root, "line", "scale-bar") and not classed(root, "text", "axis-number"):
            fail(f"{name}: neither a scale bar nor a numbered axis")
        check_inside(name, root)
        if name in checks:
            checks[name](root, report)


main()
