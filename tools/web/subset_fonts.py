#!/usr/bin/python3
"""Makes the web page's fonts: the faces the game's font chain looks for, cut down to the
characters the game can show (printable Latin and punctuation, plus every character of the
given text files: language files, scenes, settings), so the page stays small. Glyphs, metrics,
hinting and layout tables of the characters kept are those of the installed fonts.

    subset_fonts.py OUT_DIR TEXT_FILE...
"""
import pathlib
import sys

from fontTools import subset

# The font chain's faces (platform/FontChain.cpp), with the face of a collection to take; a
# face taken from a collection is written under the chain's name for the single face.
WANTED = [
    ("NotoSans-Regular.ttf", 0, "NotoSans-Regular.ttf"),
    ("NotoSansArabic-Regular.ttf", 0, "NotoSansArabic-Regular.ttf"),
    ("NotoNaskhArabic-Regular.ttf", 0, "NotoNaskhArabic-Regular.ttf"),
    ("NotoSansThai-Regular.ttf", 0, "NotoSansThai-Regular.ttf"),
    ("NotoLoopedThai-Regular.ttf", 0, "NotoLoopedThai-Regular.ttf"),
    ("NotoSansCJK-Regular.ttc", 2, "NotoSansCJKsc-Regular.otf"),
    ("NotoSansSymbols-Regular.ttf", 0, "NotoSansSymbols-Regular.ttf"),
    ("NotoSansSymbols2-Regular.ttf", 0, "NotoSansSymbols2-Regular.ttf"),
    ("DejaVuSans.ttf", 0, "DejaVuSans.ttf"),
]
ROOTS = [pathlib.Path("/usr/share/fonts")]


def find(name):
    for root in ROOTS:
        for path in sorted(root.rglob(name)):
            if path.is_file():
                return path
    return None


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    chars = set(range(0x20, 0x7F)) | set(range(0xA0, 0x250)) | set(range(0x2000, 0x2070))
    chars |= {0x20AC, 0x2122, 0x2026}
    for name in sys.argv[2:]:
        chars |= {ord(c) for c in pathlib.Path(name).read_text(encoding="utf-8")}
    made = 0
    for source, index, target in WANTED:
        path = find(source)
        if path is None:
            print(f"subset_fonts: {source} is not installed; the page goes without it")
            continue
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        options.notdef_outline = True
        options.glyph_names = False
        options.hinting = True
        options.legacy_kern = True
        options.font_number = index
        font = subset.load_font(str(path), options, dontLoadGlyphNames=True)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=chars)
        subsetter.subset(font)
        subset.save_font(font, str(out / target), options)
        made += 1
    if made == 0:
        sys.exit("subset_fonts: no font found (install fonts-noto-core, fonts-noto-cjk)")


if __name__ == "__main__":
    main()
