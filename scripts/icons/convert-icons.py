#!/usr/bin/env python3
"""Converts drawings of the Tabler icon set into the BrisaUI icon folder.

Every icon of the library is a 16 x 16 SVG Tiny drawing in white on a
transparent ground; views tint it through WIconImage. The Tabler drawings are
24 x 24 with strokes or fills in "currentColor", which QtSvg does not resolve,
so each one is rewritten with explicit colours.

Usage:
    npm pack @tabler/icons && tar xzf tabler-icons-*.tgz      (in a scratch folder)
    scripts/icons/convert-icons.py <scratch>/package BrisaUI/icons
    scripts/icons/convert-icons.py --qml                       (prints the icon group)

The member -> drawing table is scripts/icons/icon-map.tsv. Drawings made by
hand (see HANDMADE) are kept in the icon folder as they are.
"""
import re
import shutil
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

SVG_NS = "http://www.w3.org/2000/svg"
ET.register_namespace("", SVG_NS)

HERE = Path(__file__).resolve().parent
URL_PREFIX = "qrc:/BrisaUI/BrisaUI/icons/"

# Members whose pictures are drawn by hand, with their file extensions.
HANDMADE = {
    "loader": "svg", "checkboxCheck": "svg", "checkboxPartial": "svg",
    "curveArrow": "svg", "lineArrow": "svg", "splashFolder": "svg",
    "zoduvQuentaLogo": "svg", "buildTagAlpha": "svg", "buildTagZidi": "svg",
    "avatarDark": "png", "avatarLight": "png", "dualSpinner": "gif",
}

# Colour and size exceptions of converted drawings.
COLOR = {"brush": "#F2F2F2", "autoBorder": "#A6FF00"}
SIZE = {"autoBorder": (14, 16)}


def file_name(member, ext="svg"):
    """lowerCamelCase member -> kebab-case file name; a run of capitals stays one word."""
    return re.sub(r"(?<=[a-z])(?=[A-Z])", "-", member).lower() + "." + ext


def read_map():
    rows = []
    for line in (HERE / "icon-map.tsv").read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        member, source = line.split("\t")
        rows.append((member, source))
    return rows


def convert(src, member):
    tree = ET.parse(src)
    root = tree.getroot()
    color = COLOR.get(member, "#FFFFFF")
    width, height = SIZE.get(member, (16, 16))
    for el in list(root.iter()):
        el.attrib.pop("class", None)
        for attr in ("fill", "stroke"):
            if el.get(attr) == "currentColor":
                el.set(attr, color)
    # Tabler puts an invisible 24 x 24 box first; it only pads the drawing.
    for el in list(root):
        if el.get("d") == "M0 0h24v24H0z" and el.get("fill") == "none":
            root.remove(el)
    root.set("width", str(width))
    root.set("height", str(height))
    root.set("version", "1.2")
    root.set("baseProfile", "tiny")
    return ET.tostring(root, encoding="unicode")


def print_qml():
    members = [m for m, _ in read_map()] + list(HANDMADE)
    for member in sorted(set(members), key=str.lower):
        ext = HANDMADE.get(member, "svg")
        print(f'    readonly property string {member}: "{URL_PREFIX}{file_name(member, ext)}"')


def main(argv):
    if argv[1:] == ["--qml"]:
        print_qml()
        return 0
    if len(argv) != 3:
        print(__doc__)
        return 2
    package, out = Path(argv[1]), Path(argv[2])
    out.mkdir(parents=True, exist_ok=True)
    missing = []
    for member, source in read_map():
        src = package / "icons" / (source + ".svg")
        if not src.exists():
            missing.append(f"{member}: {source}")
            continue
        (out / file_name(member)).write_text(convert(src, member) + "\n", encoding="utf-8")
    for member, ext in HANDMADE.items():
        if not (out / file_name(member, ext)).exists():
            missing.append(f"{member}: hand-made {file_name(member, ext)}")
    licence = package / "LICENSE"
    if licence.exists():
        shutil.copyfile(licence, out / "LICENSE-tabler-icons.txt")
    for line in missing:
        print("missing", line, file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
