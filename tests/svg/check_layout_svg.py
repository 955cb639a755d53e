#!/usr/bin/env python3
"""Checks a layout drawing: SVG that parses as XML, one polyline per mirror, one
focal-surface polyline, one polyline of at least two points per ray, the rays of
each field point in one colour of their own, a number beside every surface
and a scale bar.

usage: check_layout_svg.py FILE.svg MIRRORS RAYS FIELDS
"""
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def fail(message):
    print(f"{sys.argv[1]}: {message}", file=sys.stderr)
    sys.exit(1)


def classed(root, tag, name):
    return [e for e in root.iter(SVG + tag) if name in e.get("class", "").split()]


def main():
    path, mirrors, rays, fields = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as error:
        fail(f"not XML: {error}")
    if root.tag != SVG + "svg":
        fail(f"root element {root.tag}, not svg")
    found = classed(root, "polyline", "mirror")
    if len(found) != mirrors:
        fail(f"{len(found)} mirror polylines, expected {mirrors}")
    if len(classed(root, "polyline", "focal-surface")) != 1:
        fail("not one focal-surface polyline")
    for element in found:
        if len(element.get("points", "").split()) < 2:
            fail("a mirror polyline of fewer than two points")
    lines = classed(root, "polyline", "ray")
    if len(lines) != rays:
        fail(f"{len(lines)} ray polylines, expected {rays}")
    colours = {}
    for line in lines:
        points = line.get("points", "").split()
        if len(points) < 2:
            fail("a ray polyline of fewer than two points")
        for point in points:
            x, y = (float(v) for v in point.split(","))
        colours[line.get("stroke")] = colours.get(line.get("stroke"), 0) + 1
    if len(colours) != fields or len(set(colours.values())) != 1:
        fail(f"ray colours {colours}, expected {fields} field points of equal bundles")
    numbers = sorted(int(e.text) for e in classed(root, "text", "surface-number"))
    if numbers != list(range(1, mirrors + 2)):
        fail(f"surface numbers {numbers}")
    if len(classed(root, "line", "scale-bar")) != 1:
        fail("no scale bar")


main()
