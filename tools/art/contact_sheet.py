#!/usr/bin/env python3
"""Contact sheets of the wardrobe, for review: one PNG per category, each of the four characters in
its default look and in every element of the category, composed from the built pictures in slot
order (the same order the play scene draws its slots in). "Kombinacije.png" shows every shirt
with the skirt and with the trousers of the same number, "Kombinacije glave.png" every hairstyle
with a hair ornament and glasses.

    contact_sheet.py --resources BUILD/assets/Resources --out BUILD/contact-sheets
"""

import argparse
import base64
import os
import shutil
import struct
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import body as B  # noqa: E402
import crop_art  # noqa: E402
import wardrobe as WD  # noqa: E402
from svgkit import esc, font  # noqa: E402

CELL_W, CELL_H = 150, 300
LABEL_H = 40
LEFT = 120
# Categories that are small on the figure get a second sheet, enlarged (crop on the body canvas).
CLOSE_UP = {4: (90, 440, 210, 420), 5: (100, 600, 120, 240), 6: (190, 850, 220, 290), 8: (150, 0, 300, 600),
            9: (100, 40, 400, 800), 10: (200, 150, 200, 400), 11: (180, 150, 240, 480), 12: (230, 200, 140, 280),
            13: (220, 300, 160, 320)}


class Sheet:
    def __init__(self, res):
        self.res = res
        self.cache = {}
        self.sidecars = {}

    def href(self, rel):
        if rel not in self.cache:
            p = os.path.join(self.res, rel)
            if not os.path.exists(p):
                raise FileNotFoundError("contact_sheet: missing picture %s" % p)
            with open(p, "rb") as fh:
                self.cache[rel] = "data:image/png;base64," + base64.b64encode(fh.read()).decode("ascii")
        return self.cache[rel]

    def image(self, rel):
        """The picture as an <image> on the 600 x 1200 body canvas: a picture stored cropped to its
        visible part (listed in its folder's sidecar) goes back where it lay."""
        folder, name = os.path.split(rel)
        if folder not in self.sidecars:
            self.sidecars[folder] = crop_art.read_sidecar(os.path.join(self.res, folder))
        entry = self.sidecars[folder].get(name)
        if entry is None:
            return '<image x="0" y="0" width="600" height="1200" href="%s"/>' % self.href(rel)
        with open(os.path.join(self.res, rel), "rb") as fh:
            w, h = struct.unpack(">II", fh.read(24)[16:24])
        sx, sy = 600 / entry[0], 1200 / entry[1]
        return '<image x="%s" y="%s" width="%s" height="%s" href="%s"/>' % (
            entry[2] * sx, entry[3] * sy, w * sx, h * sy, self.href(rel))

    def figure(self, ch, worn, x, y, crop=None):
        """One character wearing `worn` ({category: element}) at cell position x, y; `crop` (x, y, w, h
        on the body canvas) shows a part of her enlarged."""
        base = "Likovi/%s/" % ch["folder"]
        layers = [base + "telo.png", base + "glava.png"]
        for cat in WD.DRAW_ORDER:
            if cat == 9 and 9 not in worn:
                layers.append(base + "kosa_def.png")
            if cat in worn:
                layers.append("Odeca/Character1/%s/%d.png" % (WD.CATEGORIES[cat], worn[cat]))
        images = "".join(self.image(r) for r in layers)
        view = crop or (0, 0, 600, 1200)
        return ('<svg x="%d" y="%d" width="%d" height="%d" viewBox="%d %d %d %d" preserveAspectRatio="xMidYMid meet">%s</svg>'
                % (x, y, CELL_W, CELL_H, view[0], view[1], view[2], view[3], images))


def sheet_svg(sheet, title, columns, crop=None):
    """columns: list of (label, worn) drawn for every character."""
    w = LEFT + CELL_W * len(columns)
    h = LABEL_H * 2 + CELL_H * len(B.CHARACTERS)
    out = ['<rect width="%d" height="%d" fill="#f6f2fb"/>' % (w, h),
           '<text x="10" y="30" %s fill="#553377">%s</text>' % (font(24), esc(title))]
    for c, (label, _worn) in enumerate(columns):
        x = LEFT + c * CELL_W
        if c % 2:
            out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="#ece4f6"/>' % (x, LABEL_H, CELL_W, h - LABEL_H))
        out.append('<text x="%d" y="%d" text-anchor="middle" %s fill="#553377">%s</text>' % (
            x + CELL_W // 2, LABEL_H + 28, font(20 if len(label) <= 9 else 15), esc(label)))
    for r, ch in enumerate(B.CHARACTERS):
        y = LABEL_H * 2 + r * CELL_H
        out.append('<text x="10" y="%d" %s fill="#553377">%s</text>' % (y + CELL_H // 2, font(20), esc(ch["name"])))
        for c, (_label, worn) in enumerate(columns):
            out.append(sheet.figure(ch, worn, LEFT + c * CELL_W, y, crop))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>'
            % (w, h, w, h, "".join(out)))


def main(argv=None):
    ap = argparse.ArgumentParser(description="wardrobe contact sheets")
    ap.add_argument("--resources", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args(argv)
    exe = shutil.which("rsvg-convert")
    if not exe:
        sys.exit("contact_sheet: rsvg-convert was not found; install librsvg2-bin")
    os.makedirs(a.out, exist_ok=True)
    sheet = Sheet(a.resources)
    work = []
    for cat, folder in enumerate(WD.CATEGORIES):
        cols = [("default", {})] + [(str(n), {cat: n}) for n in range(1, WD.E + 1)]
        work.append(("%02d %s" % (cat, folder), sheet_svg(sheet, "%d %s" % (cat, folder), cols)))
        if cat in CLOSE_UP:
            work.append(("%02d %s, close-up" % (cat, folder),
                         sheet_svg(sheet, "%d %s, close-up" % (cat, folder), cols, CLOSE_UP[cat])))
    combo = [("default", {})]
    for n in range(1, WD.E + 1):
        combo.append(("M%d+S%d" % (n, n), {1: n, 2: n}))
        combo.append(("M%d+P%d" % (n, n), {1: n, 3: n}))
    work.append(("Kombinacije", sheet_svg(sheet, "shirts with skirts and trousers", combo)))
    head = [("default", {})] + [("K%d+U%d+N%d" % (n, n, (n % WD.E) + 1), {9: n, 8: n, 11: (n % WD.E) + 1})
                                for n in range(1, WD.E + 1)]
    work.append(("Kombinacije glave", sheet_svg(sheet, "hair with hair ornaments and glasses", head,
                                                (100, 40, 400, 800))))

    def render(item):
        name, svg = item
        svg_path = os.path.join(a.out, name + ".svg")
        with open(svg_path, "w", encoding="utf-8") as fh:
            fh.write(svg)
        r = subprocess.run([exe, "-o", os.path.join(a.out, name + ".png"), svg_path], capture_output=True, text=True)
        os.remove(svg_path)
        if r.returncode:
            raise RuntimeError("contact_sheet: %s: %s" % (name, r.stderr))
        return name

    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for name in pool.map(render, work):
            print("contact sheet:", os.path.join(a.out, name + ".png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
