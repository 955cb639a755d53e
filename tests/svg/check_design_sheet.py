#!/usr/bin/env python3
"""Checks a design sheet against the report's JSON of the same design: every
inline SVG parses as XML; no shape, ray or text (its extent estimated from
its length) falls outside its figure's box; every number on a spot, a
dimension, a footprint and a through-focus column equals the JSON's; the
Airy ring and the layout's dimensions are drawn at their figure's scale; the
layout's incoming beam starts on the drawing's edge, on the side the light
comes from. With --clearance, the drawn gap between the incoming beam and
surface 2 equals the JSON's clearance at the drawing's scale.

usage: check_design_sheet.py SHEET.html REPORT.json [--clearance]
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


def main():
    path, report_path = sys.argv[1], sys.argv[2]
    clearance = "--clearance" in sys.argv[3:]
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
              "layout": lambda root, report: check_layout(root, report, clearance)}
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
