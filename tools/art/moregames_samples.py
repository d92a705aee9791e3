"""Draws the sample more-games catalogue that the project serves itself in tests and demos:
samples/moregames/banner.xml and one banner picture per game (500 x 180 px, the card style of the
fixed more-games entries at half their size).

    python3 tools/art/moregames_samples.py [OUT_DIR]     # default: samples/moregames
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ui  # noqa: E402
from svgkit import filled, poly, star_pts, heart_path  # noqa: E402,F401

GAMES = [
    # (name, picture, store page, colour, decoration)
    ("Moonlit Ballroom", "moonlit_ballroom.png", "https://store.example.com/app/example.velvetine.moonlit",
     "#7a5cd6", lambda: '<circle cx="50" cy="50" r="30" fill="#fff6c4"/><circle cx="62" cy="42" r="26" fill="#7a5cd6"/>'),
    ("Garden Tea Party", "garden_tea_party.png", "https://store.example.com/app/example.velvetine.gardentea",
     "#52c27a", lambda: filled("M22,40 H72 Q72,78 47,80 Q22,78 22,40 Z", "#ffffff", "#2f8a50", 4)
     + '<path d="M72,48 Q88,50 72,64" fill="none" stroke="#2f8a50" stroke-width="5"/>'),
    ("Starlight Stage", "starlight_stage.png", "https://store.example.com/app/example.velvetine.starlight",
     "#ff6fa5", lambda: '<path d="%s" fill="#ffe066" stroke="#c99a1a" stroke-width="4"/>' % poly(star_pts(50, 52, 34, 15))),
    ("Snowflake Salon", "snowflake_salon.png", "https://store.example.com/app/example.velvetine.snowflake",
     "#4fa3f0", lambda: "".join('<line x1="50" y1="50" x2="%.1f" y2="%.1f" stroke="#ffffff" stroke-width="7" stroke-linecap="round"/>'
                                % (50 + 32 * c, 50 + 32 * s) for c, s in ((1, 0), (0.5, 0.87), (-0.5, 0.87), (-1, 0), (-0.5, -0.87), (0.5, -0.87)))),
    ("Ocean Pearl Spa", "ocean_pearl_spa.png", "https://store.example.com/app/example.velvetine.oceanpearl",
     "#2ec4b6", lambda: '<circle cx="50" cy="54" r="24" fill="#ffffff" stroke="#1d8a80" stroke-width="4"/>'
     '<circle cx="42" cy="46" r="7" fill="#e8fffb"/>'),
]


def catalogue():
    rows = ["<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<orvGames>"]
    for name, picture, address, _, _ in GAMES:
        rows.append("  <Igra>")
        rows.append("    <Naziv>%s</Naziv>" % name)
        rows.append("    <Slika>%s</Slika>" % picture)
        rows.append("    <Adresa>%s</Adresa>" % address)
        rows.append("  </Igra>")
    rows.append("</orvGames>")
    return "\n".join(rows) + "\n"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples", "moregames")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for n, (name, picture, _, colour, deco) in enumerate(GAMES):
            svg = os.path.join(tmp, picture + ".svg")
            with open(svg, "w") as f:
                f.write(ui.banner(name, colour, deco, girl=n))
            subprocess.run(["rsvg-convert", "-w", "500", "-h", "180", "-o", os.path.join(out, picture), svg],
                           check=True)
    with open(os.path.join(out, "banner.xml"), "w") as f:
        f.write(catalogue())


if __name__ == "__main__":
    main()
