#!/usr/bin/env python3
"""The game's desktop integration files, made from its own sources: the menu entry (.desktop), the
AppStream metadata (.metainfo.xml) with the game's name and its about text in each of its
languages (read from the language files), and the application icon (the game's own icon drawing)
as SVG and as PNG at the hicolor sizes.

    freedesktop.py --lang assets/lang --version 1.0.0 --out BUILD/freedesktop [--renderer rsvg-convert]
                   [--screenshots "BUILD/screen-sheets/local_de 720x1280"]

Writes OUT/<id>.desktop, OUT/<id>.metainfo.xml and OUT/icons/hicolor/<size>/apps/<id>.{png,svg}.
With --screenshots (a run folder of tools/art/screen_sheet.py), also OUT/screenshots/*.png: the
pictures the metadata's screenshots name, to be put on the game's site at their addresses.
"""

import argparse
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape, quoteattr

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "art"))

APP_ID = "example.velvetine.dressup"
EXECUTABLE = "dressup"
# The window's class: SDL names it after the program.
WINDOW_CLASS = "dressup"
SITE = "https://www.velvetine-games.example/"
DEVELOPER = "Velvetine Games"
ICON_SIZES = [48, 64, 128, 256, 512]
# Positions of the language files (assets/lang/POSITIONS.md).
TITLE, ABOUT_TEXT = 32, 31

# The game's language files and the locale each stands for (English is the untranslated one).
LOCALES = {
    "en": None, "bl": "bg", "cz": "cs", "de": "de", "el": "el", "fr": "fr", "hr": "hr",
    "hu": "hu", "nl": "nl", "pl": "pl", "ru": "ru", "sr": "sr", "sw": "sv", "ar": "ar",
    "es": "es", "it": "it", "pt": "pt_BR", "ro": "ro", "tr": "tr", "in": "id", "ko": "ko",
    "ms": "ms", "th": "th", "vi": "vi", "zh": "zh_CN",
}

# The kind of game, for menus that show it under the name.
GENERIC_NAME = {
    None: "Dress-up game", "bg": "Игра за обличане", "cs": "Oblékací hra", "de": "Anziehspiel",
    "el": "Παιχνίδι ντυσίματος", "fr": "Jeu d'habillage", "hr": "Igra oblačenja",
    "hu": "Öltöztetős játék", "nl": "Aankleedspel", "pl": "Gra w przebieranki",
    "ru": "Игра-одевалка", "sr": "Игра облачења", "sv": "Påklädningsspel", "ar": "لعبة تلبيس",
    "es": "Juego de vestir", "it": "Gioco di vestire", "pt_BR": "Jogo de vestir",
    "ro": "Joc de îmbrăcat", "tr": "Giydirme oyunu", "id": "Permainan berdandan",
    "ko": "옷 입히기 게임", "ms": "Permainan berdandan", "th": "เกมแต่งตัว",
    "vi": "Trò chơi thay đồ", "zh_CN": "换装游戏",
}

DESCRIPTION = [
    "Choose one of four characters and dress her up: dresses, tops, skirts, trousers, shoes, "
    "gloves, jewellery, hair, eyes, glasses and lips, over a dozen backgrounds.",
    "Then take a photo with the camera or put her into a picture from your gallery, pose her "
    "with your fingers, and save the framed picture, set it as your wallpaper or share it.",
    "The game speaks 25 languages and needs no account; photos stay in your own data folder.",
]

# The screens shown in software centres, taken from a screen sheet run (720 x 1280): the name on
# the site, the run's screenshot, the caption.
SCREENSHOTS = [
    ("home", "01-home.png", "The home screen: choose a character"),
    ("play", "22-play-13.png", "Dressing up: every category tried on"),
    ("final", "28-final-screen.png", "The framed photo with its buttons"),
]

RELEASES = [("1.0.0", "2027-01-05", "The first release for Linux desktops.")]


def language_texts(lang_dir):
    """{locale: (title, about text)} from the language files, None for English."""
    out = {}
    for code, locale in LOCALES.items():
        root = ET.parse(os.path.join(lang_dir, "local_%s.xml" % code)).getroot()
        texts = [(node.text or "").strip() for node in root]
        out[locale] = (texts[TITLE], texts[ABOUT_TEXT])
    return out


def desktop_entry(texts):
    lines = ["[Desktop Entry]", "Type=Application"]

    def localised(key, values):
        lines.append("%s=%s" % (key, values[None]))
        for locale in sorted(k for k in values if k):
            if values[locale] != values[None]:
                lines.append("%s[%s]=%s" % (key, locale, values[locale]))

    localised("Name", {k: v[0] for k, v in texts.items()})
    localised("GenericName", GENERIC_NAME)
    localised("Comment", {k: v[1] for k, v in texts.items()})
    lines += ["Exec=%s" % EXECUTABLE, "Icon=%s" % APP_ID, "Terminal=false", "Categories=Game;",
              "Keywords=dress;dress-up;fashion;photo;", "StartupWMClass=%s" % WINDOW_CLASS, ""]
    return "\n".join(lines)


def metainfo(texts, version):
    x = []
    add = x.append
    add('<?xml version="1.0" encoding="UTF-8"?>')
    add('<component type="desktop-application">')
    add("  <id>%s</id>" % APP_ID)
    add("  <metadata_license>CC0-1.0</metadata_license>")
    add("  <project_license>LicenseRef-proprietary</project_license>")
    add("  <name>%s</name>" % escape(texts[None][0]))
    for locale in sorted(k for k in texts if k):
        add("  <name xml:lang=%s>%s</name>" % (quoteattr(locale), escape(texts[locale][0])))
    add("  <summary>%s</summary>" % escape(texts[None][1]))
    for locale in sorted(k for k in texts if k):
        add("  <summary xml:lang=%s>%s</summary>" % (quoteattr(locale), escape(texts[locale][1])))
    add("  <developer_name>%s</developer_name>" % escape(DEVELOPER))
    add("  <description>")
    for p in DESCRIPTION:
        add("    <p>%s</p>" % escape(p))
    add("  </description>")
    add("  <launchable type=\"desktop-id\">%s.desktop</launchable>" % APP_ID)
    add("  <provides>")
    add("    <binary>%s</binary>" % EXECUTABLE)
    add("  </provides>")
    add("  <url type=\"homepage\">%s</url>" % SITE)
    add("  <categories>")
    add("    <category>Game</category>")
    add("  </categories>")
    add("  <screenshots>")
    for i, (name, _, caption) in enumerate(SCREENSHOTS):
        kind = ' type="default"' if i == 0 else ""
        add("    <screenshot%s>" % kind)
        add("      <caption>%s</caption>" % escape(caption))
        add("      <image type=\"source\" width=\"720\" height=\"1280\">%sdressup/screenshots/%s.png"
            "</image>" % (SITE, name))
        add("    </screenshot>")
    add("  </screenshots>")
    add("  <content_rating type=\"oars-1.1\"/>")
    add("  <supports>")
    add("    <control>pointing</control>")
    add("    <control>touch</control>")
    add("  </supports>")
    add("  <languages>")
    for locale in sorted(k or "en" for k in texts):
        add("    <lang>%s</lang>" % locale)
    add("  </languages>")
    add("  <releases>")
    for v, date, note in RELEASES:
        add("    <release version=\"%s\" date=\"%s\">" % (v, date))
        add("      <description>")
        add("        <p>%s</p>" % escape(note))
        add("      </description>")
        add("    </release>")
    add("  </releases>")
    add("</component>")
    if version not in [r[0] for r in RELEASES]:
        sys.exit("freedesktop: version %s has no entry in RELEASES" % version)
    return "\n".join(x) + "\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--lang", required=True, help="folder of the language files")
    ap.add_argument("--version", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--renderer", help="path of rsvg-convert (default: found on PATH)")
    ap.add_argument("--screenshots", help="a screen sheet run's folder: copy its store screenshots")
    args = ap.parse_args()

    if args.screenshots:
        os.makedirs(os.path.join(args.out, "screenshots"), exist_ok=True)
        for name, shot, _ in SCREENSHOTS:
            source = os.path.join(args.screenshots, shot)
            if not os.path.isfile(source):
                sys.exit("freedesktop: %s is missing (did the screen sheet run finish?)" % source)
            shutil.copyfile(source, os.path.join(args.out, "screenshots", name + ".png"))

    texts = language_texts(args.lang)
    write(os.path.join(args.out, APP_ID + ".desktop"), desktop_entry(texts))
    write(os.path.join(args.out, APP_ID + ".metainfo.xml"), metainfo(texts, args.version))

    import ui  # noqa: E402  (the game's own drawing of its icon)
    icons = os.path.join(args.out, "icons", "hicolor")
    svg = os.path.join(icons, "scalable", "apps", APP_ID + ".svg")
    write(svg, ui.app_icon(512))
    renderer = args.renderer or shutil.which("rsvg-convert")
    if not renderer:
        sys.exit("freedesktop: rsvg-convert was not found; install the Debian package librsvg2-bin")
    for size in ICON_SIZES:
        png = os.path.join(icons, "%dx%d" % (size, size), "apps", APP_ID + ".png")
        os.makedirs(os.path.dirname(png), exist_ok=True)
        subprocess.run([renderer, "-w", str(size), "-h", str(size), "-o", png, svg], check=True)


if __name__ == "__main__":
    main()
