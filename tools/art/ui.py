"""Interface art: button faces, category faces, button backgrounds, dialogs, frame, watermark, ..."""

import math

import body as B
import scenery as SC
import wardrobe as WD
from svgkit import (doc, fmt, smooth, poly, shade, mix, line, filled, star_pts, heart_path, flower, font,
                    outline_of, uid, esc, W, H, merged)

BTN = 190          # round buttons: 1.9 units at 100 px a unit
CAT = 140          # category-row faces
ELEM_BG = 180      # element button backgrounds
CAT_BG = 150       # category button backgrounds

PINK, PURPLE, BLUE, GREEN, YELLOW, RED, TEAL, GREY = ("#ff6fa5", "#9b6fe0", "#4fa3f0", "#52c27a", "#ffc23d",
                                                     "#ff5c5c", "#2ec4b6", "#8a8aa0")
INK = "#ffffff"


def ghost():
    """A pale mannequin behind icons, so a piece reads in place."""
    shapes = B.silhouette_paths()
    return '<g opacity="0.55">%s</g>' % merged(shapes, "#f3ecff", "#d6c8f0", 2)


# ---------------------------------------------------------------- glyphs (drawn in a 100 x 100 box)

def g_menu():
    return line("M25,32 H75 M25,50 H75 M25,68 H75", INK, 10)


def g_home():
    return filled("M20,52 L50,24 L80,52 L72,52 L72,78 L56,78 L56,60 L44,60 L44,78 L28,78 L28,52 Z", INK, INK, 3)


def g_picture():
    return (filled("M18,26 H82 V74 H18 Z", "none", INK, 7) + filled("M24,70 L42,46 L56,62 L64,54 L78,70 Z", INK, INK, 2) +
            '<circle cx="66" cy="40" r="7" fill="%s"/>' % INK)


def g_save():
    return (line("M50,20 V60 M34,46 L50,62 L66,46", INK, 10) + line("M24,66 V78 H76 V66", INK, 9))


def g_camera():
    return (filled("M18,36 H36 L42,26 H58 L64,36 H82 V76 H18 Z", INK, INK, 4) +
            '<circle cx="50" cy="56" r="14" fill="none" stroke="#00000055" stroke-width="6"/>')


def g_shutter():
    return ('<circle cx="50" cy="50" r="30" fill="none" stroke="%s" stroke-width="8"/>'
            '<circle cx="50" cy="50" r="18" fill="%s"/>' % (INK, INK))


def g_gallery():
    return (filled("M30,20 H80 V66 H30 Z", "none", INK, 6) + filled("M20,32 H70 V78 H20 Z", INK, INK, 2) +
            filled("M24,74 L38,56 L50,68 L58,60 L66,74 Z", "#00000040", None, 0.1))


def g_star():
    return filled(poly(star_pts(50, 53, 32, 14)), INK, INK, 4)


def g_share():
    return ('<circle cx="70" cy="28" r="11" fill="%s"/><circle cx="30" cy="50" r="11" fill="%s"/><circle cx="70" cy="72" r="11" fill="%s"/>'
            % (INK, INK, INK) + line("M30,50 L70,28 M30,50 L70,72", INK, 7))


def g_gear():
    teeth = []
    for k in range(8):
        a = k * 45
        teeth.append('<rect x="43" y="12" width="14" height="18" rx="3" fill="%s" transform="rotate(%d 50 50)"/>' % (INK, a))
    return ("".join(teeth) + '<circle cx="50" cy="50" r="27" fill="%s"/>' % INK +
            '<circle cx="50" cy="50" r="11" fill="#00000045"/>')


def g_shuffle():
    return (line("M18,34 H34 C52,34 52,66 70,66 H80 M18,66 H34 C44,66 46,58 50,52 M56,42 C60,36 64,34 70,34 H80", INK, 8) +
            filled("M74,24 L88,34 L74,44 Z M74,56 L88,66 L74,76 Z", INK, INK, 3))


def g_note(off=False):
    s = (filled("M40,70 m-12,0 a12,9 0 1,0 24,0 a12,9 0 1,0 -24,0", INK, INK, 2) +
         filled("M72,62 m-12,0 a12,9 0 1,0 24,0 a12,9 0 1,0 -24,0", INK, INK, 2) +
         line("M50,70 V26 L82,20 V62", INK, 7))
    return s + (_slash() if off else "")


def g_speaker(off=False):
    s = filled("M20,40 H34 L54,24 V76 L34,60 H20 Z", INK, INK, 4)
    if not off:
        s += line("M64,38 Q72,50 64,62 M72,30 Q86,50 72,70", INK, 6)
    return s + (_slash() if off else "")


def _slash():
    return line("M20,80 L82,18", "#ff3b5c", 10) + line("M20,80 L82,18", INK, 3)


def g_games():
    return "".join('<rect x="%d" y="%d" width="26" height="26" rx="7" fill="%s"/>' % (x, y, INK)
                   for x in (20, 54) for y in (20, 54))


def g_info():
    return ('<circle cx="50" cy="26" r="8" fill="%s"/>' % INK) + line("M50,44 V78", INK, 12)


def g_close():
    return line("M28,28 L72,72 M72,28 L28,72", INK, 12)


def g_check():
    return line("M24,52 L42,70 L78,30", INK, 12)


def g_flag():
    return line("M30,82 V18", INK, 7) + filled("M30,20 H76 L66,34 L76,48 H30 Z", INK, INK, 3)


def g_wallpaper():
    return (filled("M30,14 H70 Q76,14 76,20 V80 Q76,86 70,86 H30 Q24,86 24,80 V20 Q24,14 30,14 Z", "none", INK, 7) +
            filled("M32,72 L44,54 L54,64 L60,58 L68,72 Z", INK, INK, 2))


def g_restart():
    return line("M72,34 A28,28 0 1,0 78,56", INK, 9) + filled("M62,18 L84,30 L64,44 Z", INK, INK, 3)


def g_switchcam():
    return (g_camera() + line("M30,18 Q50,8 70,18", "#ffffff", 4))


def g_back():
    return line("M60,22 L32,50 L60,78", INK, 12)


def g_fb():
    return line("M56,84 V44 Q56,28 72,28 M44,52 H70", INK, 11)


def g_sound_settings():
    return g_speaker() + line("M20,86 H80", INK, 5) + '<circle cx="56" cy="86" r="7" fill="%s"/>' % INK


BUTTONS = {
    # play scene
    "btnMenu": (PURPLE, g_menu), "btnHome": (BLUE, g_home), "btnPozadina": (TEAL, g_picture),
    "btnSave": (GREEN, g_save), "btnKamera": (PINK, g_camera), "btnTakePhoto": (PINK, g_camera),
    "btnLoadPhoto": (BLUE, g_gallery), "btnRate": (YELLOW, g_star), "btnShareGame": (TEAL, g_share),
    "btnSettings": (PURPLE, g_gear), "btnShuffle": (PINK, g_shuffle), "btnMusicON": (GREEN, lambda: g_note()),
    "btnMusicOFF": (GREY, lambda: g_note(True)), "btnSoundON": (GREEN, lambda: g_speaker()),
    "btnSoundOFF": (GREY, lambda: g_speaker(True)), "btnMoreGames": (YELLOW, g_games), "btnAbout": (BLUE, g_info),
    "btnCloseAbout": (RED, g_close), "btnFinish": (GREEN, g_flag), "btnCloseMenuChoose": (RED, g_close),
    "btnCloseMoreGames": (RED, g_close),
    # home scene
    "btnSoundSettings": (PURPLE, g_sound_settings), "btnShare": (TEAL, g_share), "btnRateMain": (YELLOW, g_star),
    # final screen
    "btnSaveToGallery": (GREEN, g_save), "btnWallpaper": (BLUE, g_wallpaper), "btnShareFBZE": (BLUE, g_fb),
    "btnShareZE": (TEAL, g_share), "btnRestartZE": (PURPLE, g_restart), "btnHomeZE": (BLUE, g_home),
    "MoreGamesZE": (YELLOW, g_games), "btnRateZE": (YELLOW, g_star),
    # photo shoots
    "btnTake": (PINK, g_shutter), "btnSlikaj": (PINK, g_shutter), "btnRetake": (PURPLE, g_restart),
    "btnDone": (GREEN, g_check), "btnCancelSlike": (RED, g_close), "btnFrontKamera": (BLUE, g_switchcam),
    # dialogs and panels
    "btnYes": (GREEN, g_check), "btnNo": (RED, g_close), "btnClose": (RED, g_close), "DugmeBack": (PURPLE, g_back),
}


def round_button(color, glyph_svg, size=BTN):
    ol = shade(color, -0.35)
    return doc('<circle cx="50" cy="52" r="46" fill="%s"/>'
               '<circle cx="50" cy="48" r="44" fill="%s" stroke="%s" stroke-width="4"/>'
               '<path d="M18,38 A34,34 0 0,1 72,14" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round" opacity="0.45"/>'
               '<g transform="translate(50 48) scale(0.62) translate(-50 -50)" stroke-linecap="round" stroke-linejoin="round">%s</g>'
               % (ol, color, ol, glyph_svg), w=size, h=size, view=(0, 0, 100, 100))


def poz_button(n):
    """The quick background buttons: a round window onto background n."""
    cid = uid("c")
    return doc('<clipPath id="%s"><circle cx="600" cy="1000" r="540"/></clipPath>'
               '<g clip-path="url(#%s)">%s</g>'
               '<circle cx="600" cy="1000" r="540" fill="none" stroke="#ffffff" stroke-width="50"/>'
               '<circle cx="600" cy="1000" r="568" fill="none" stroke="%s" stroke-width="14"/>'
               % (cid, cid, SC.background(n), shade(TEAL, -0.3)), w=BTN, h=BTN, view=(30, 430, 1140, 1140))


# ---------------------------------------------------------------- category-row faces

def cat_glyph(i):
    """Glyphs of the category row, in category order, then the background button."""
    c = "#ffffff"
    o = "#7a4fb0"
    if i == 0:
        return (filled("M40,12 H60 L62,34 L82,86 Q50,94 18,86 L38,34 Z", "#ff8fb1", o, 4) +
                line("M38,36 Q50,40 62,36", "#ffffff", 5) + '<circle cx="50" cy="60" r="4" fill="#ffffff"/>')
    if i == 1:
        return filled("M34,18 L20,26 L12,44 L26,50 L28,40 V84 H72 V40 L74,50 L88,44 L80,26 L66,18 Q50,30 34,18 Z", "#8fd3ff", o, 4)
    if i == 2:
        return filled("M32,24 H68 L84,80 H16 Z", "#b9a2e8", o, 4) + line("M32,30 H68", o, 4)
    if i == 3:
        return filled("M30,14 H70 L76,88 H56 L50,40 L44,88 H24 Z", "#4a6fa5", o, 4)
    if i == 4:
        return filled("M36,88 V50 L26,40 Q22,30 32,32 L38,40 V16 Q38,10 44,12 V36 V10 Q50,6 52,12 V36 V12 Q58,8 60,14 V38 V20 Q66,16 68,22 V60 Q66,76 60,88 Z", "#ffffff", o, 4)
    if i == 5:
        return ('<ellipse cx="50" cy="50" rx="32" ry="14" fill="none" stroke="%s" stroke-width="12"/>'
                '<ellipse cx="50" cy="50" rx="32" ry="14" fill="none" stroke="#f5c542" stroke-width="7"/>' % o +
                "".join('<circle cx="%s" cy="%s" r="5" fill="#ff6b8b"/>' % (fmt(50 + 32 * math.cos(a)), fmt(50 + 14 * math.sin(a)))
                        for a in (0.5, 1.6, 2.7)))
    if i == 6:
        return (filled("M14,74 Q14,52 30,46 Q40,44 46,54 Q58,68 82,66 Q92,68 90,80 H20 Q14,80 14,74 Z", "#ff6b6b", o, 4) +
                filled("M16,78 L20,92 L28,92 L28,80 Z", "#ff6b6b", o, 3) + line("M40,60 Q48,64 52,72", "#ffffff", 4))
    if i == 7:
        return (line("M34,40 Q50,10 66,40", o, 6) + filled("M20,40 H80 L74,86 H26 Z", "#ffc23d", o, 4))
    if i == 8:
        return (filled("M50,50 C12,10 0,92 50,58 C100,92 88,10 50,50 Z", "#ff8fb1", o, 4) +
                filled("M46,58 L34,88 L46,82 Z M54,58 L66,88 L54,82 Z", "#ff8fb1", o, 3) +
                '<circle cx="50" cy="53" r="10" fill="#ffffff" stroke="%s" stroke-width="3"/>' % o)
    if i == 9:
        return (filled("M22,60 Q14,20 50,14 Q86,20 78,60 Q80,86 68,90 L64,50 Q50,34 36,50 L32,90 Q20,86 22,60 Z", "#8a4a26", o, 4))
    if i == 10:
        return ('<ellipse cx="50" cy="52" rx="36" ry="22" fill="#ffffff" stroke="%s" stroke-width="4"/><circle cx="50" cy="52" r="15" fill="#3f7fc8"/>'
                '<circle cx="50" cy="52" r="7" fill="#1c1010"/><circle cx="56" cy="46" r="4" fill="#ffffff"/>' % o + line("M12,44 Q50,10 88,44", o, 6))
    if i == 11:
        return ('<circle cx="30" cy="54" r="16" fill="#bfe6ff" stroke="%s" stroke-width="6"/><circle cx="70" cy="54" r="16" fill="#bfe6ff" stroke="%s" stroke-width="6"/>' % (o, o) +
                line("M46,52 Q50,46 54,52 M14,50 L6,40 M86,50 L94,40", o, 5))
    if i == 12:
        return filled("M14,52 Q30,30 50,42 Q70,30 86,52 Q70,78 50,76 Q30,78 14,52 Z", "#ff5c8a", o, 4) + line("M18,52 Q50,60 82,52", o, 3)
    if i == 13:
        return (line("M22,20 Q24,60 50,66 Q76,60 78,20", "#f5c542", 6) + filled(heart_path(50, 74, 12), "#ff5c8a", o, 3))
    return (filled("M14,22 H86 V78 H14 Z", "#bfe8ff", o, 4) + filled("M14,78 L40,48 L58,66 L68,56 L86,78 Z", "#52c27a", o, 3) +
            '<circle cx="70" cy="38" r="8" fill="#ffe066"/>')


def cat_face(i):
    return doc('<g stroke-linejoin="round" stroke-linecap="round">%s</g>' % cat_glyph(i), w=CAT, h=CAT,
               view=(-5, -5, 110, 110))


def tile(fill, stroke, size, glow=False, r=22):
    g = ""
    if glow:
        g = '<rect x="2" y="2" width="96" height="96" rx="%d" fill="none" stroke="#fff3b0" stroke-width="5"/>' % (r + 2)
    return doc('<rect x="6" y="9" width="88" height="88" rx="%d" fill="%s"/>'
               '<rect x="6" y="5" width="88" height="88" rx="%d" fill="%s" stroke="%s" stroke-width="3"/>'
               '<rect x="14" y="11" width="72" height="20" rx="10" fill="#ffffff" opacity="0.35"/>%s'
               % (r, shade(stroke, -0.1), r, fill, stroke, g), w=size, h=size, view=(0, 0, 100, 100))


# ---------------------------------------------------------------- panels and dialogs

def panel(w, h, title_color, body_color="#fff7fb", deco="", dashed=True):
    r = 60
    dash = ('<rect x="40" y="46" width="%d" height="%d" rx="%d" fill="none" stroke="%s" stroke-width="4" stroke-dasharray="16 12"/>'
            % (w - 80, h - 96, r - 20, shade(title_color, 0.4))) if dashed else ""
    return ('<rect x="14" y="28" width="%d" height="%d" rx="%d" fill="#000000" opacity="0.18"/>'
            '<rect x="10" y="16" width="%d" height="%d" rx="%d" fill="%s" stroke="%s" stroke-width="10"/>%s'
            '<path d="M%d,16 H%d Q%d,16 %d,%d V110 H10 V%d Q10,16 %d,16 Z" fill="%s"/>%s'
            % (w - 24, h - 36, r, w - 20, h - 36, r, body_color, shade(title_color, -0.2), dash,
               r + 10, w - r - 10, w - 10, w - 10, r + 16, r + 16, r + 10, title_color, deco))


def dialog(name, w, h, color, extra="", dashed=True):
    deco = ('<path d="%s" fill="#ffffff" opacity="0.9"/><path d="%s" fill="#ffffff" opacity="0.9"/>'
            % (poly(star_pts(70, 64, 22, 9)), poly(star_pts(w - 70, 64, 22, 9))))
    return doc(panel(w, h, color, deco=deco, dashed=dashed) + extra, w=w, h=h)


def notice():
    """The final screen's short notice ("Saved to Pictures"): a rounded pill in the dialogs'
    colours, with a little star at each end. It takes no taps, so it has no button's relief."""
    w, h = 880, 150
    stars = "".join('<path d="%s" fill="%s"/>' % (poly(star_pts(x, 69, 20, 8)), PINK) for x in (62, w - 62))
    return doc('<rect x="12" y="18" width="%d" height="%d" rx="%d" fill="#000000" opacity="0.18"/>'
               '<rect x="8" y="8" width="%d" height="%d" rx="%d" fill="#fff7fb" stroke="%s" stroke-width="8"/>%s'
               % (w - 20, h - 26, (h - 26) // 2, w - 20, h - 26, (h - 26) // 2, shade(PINK, -0.2), stars),
               w=w, h=h)


def rate_extra(w):
    """The title band's ornament: a heart between twinkles of falling size and little dots. No
    row of like stars, which would read as a rating control the player could tap."""
    cx = w / 2
    out = ['<path d="%s" fill="#ff6f91" stroke="#ffffff" stroke-width="4"/>' % heart_path(cx, 64, 27),
           '<ellipse cx="%s" cy="55" rx="7" ry="5" fill="#ffffff" opacity="0.7"/>' % fmt(cx - 11)]
    for side in (-1, 1):
        for dx, dy, r in ((58, -4, 17), (104, 8, 10), (140, -6, 6)):
            out.append('<path d="%s" fill="#fff3b0"/>' % poly(star_pts(cx + side * dx, 64 + dy, r, r * 0.32, 4)))
        for dx, dy in ((82, 14), (124, -12)):
            out.append('<circle cx="%s" cy="%d" r="3.5" fill="#ffffff" opacity="0.85"/>' % (fmt(cx + side * dx), 64 + dy))
    return "".join(out)


def settings_extra(w):
    """The three rows (music, sound, volume), 2.15 units apart so each control takes a finger's
    height."""
    return "".join('<rect x="80" y="%d" width="%d" height="110" rx="30" fill="#ffffff" stroke="#e0c8f0" stroke-width="4"/>'
                   % (y, w - 160) for y in (245, 460, 675))


def wide_button(color, glyph_fn=None, length=300):
    """A wide button of `length` (300: 420 x 140 px) by 100 view units, its glyph on the left."""
    ol = shade(color, -0.35)
    g = ""
    if glyph_fn:
        g = '<g transform="translate(14 10) scale(0.72)">%s</g>' % glyph_fn()
    return doc('<rect x="4" y="10" width="%d" height="86" rx="43" fill="%s"/>'
               '<rect x="4" y="4" width="%d" height="86" rx="43" fill="%s" stroke="%s" stroke-width="4"/>'
               '<rect x="30" y="12" width="%d" height="22" rx="11" fill="#ffffff" opacity="0.35"/>%s'
               % (length - 8, ol, length - 8, color, ol, length - 60, g),
               w=length * 140 // 100, h=140, view=(0, 0, length, 100))


def switch(on):
    c = GREEN if on else GREY
    x = 110 if on else 50
    return doc('<rect x="10" y="10" width="140" height="60" rx="30" fill="%s" stroke="%s" stroke-width="5"/>'
               '<circle cx="%d" cy="40" r="26" fill="#ffffff" stroke="%s" stroke-width="4"/>'
               % (c, shade(c, -0.3), x, shade(c, -0.3)), w=160, h=80)


# ---------------------------------------------------------------- full-screen pictures

def title_text(x, y, text, size, fill="#ffffff", stroke="#b03a6e"):
    t = esc(text)
    return ('<text x="%s" y="%s" text-anchor="middle" %s fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round">%s</text>'
            '<text x="%s" y="%s" text-anchor="middle" %s fill="%s">%s</text>') % (
        fmt(x), fmt(y), font(size), stroke, fmt(size / 5), t, fmt(x), fmt(y), font(size), fill, t)


def character_full(ch, outfit, scale_pos):
    """A character dressed in `outfit` (list of (category, element)), placed with a transform."""
    defs = ""
    layers = [B.body_layer(ch), B.face_layer(ch)]
    by_cat = dict(outfit)
    for cat in WD.DRAW_ORDER:
        if cat == 9 and cat not in by_cat:
            d, hsvg = B.hair(ch["style"], ch["hair"])
            defs += d
            layers.append(hsvg)
        if cat in by_cat:
            d, p = WD.piece(cat, by_cat[cat])
            defs += d
            layers.append(p)
    return defs, '<g transform="%s">%s</g>' % (scale_pos, "".join(layers))


HOME_OUTFITS = [[(0, 1), (6, 1), (8, 1), (13, 1)], [(1, 3), (2, 3), (6, 2), (8, 3)],
                [(1, 7), (3, 1), (6, 4), (7, 1)], [(0, 5), (6, 11), (8, 10), (5, 3)]]


def splash():
    bg = SC.background(0)
    return doc(bg + '<rect width="1200" height="2000" fill="#ffffff" opacity="0.35"/>' +
               '<circle cx="600" cy="900" r="330" fill="#ffffff" opacity="0.7"/>' +
               '<path d="%s" fill="#ff6fa5" stroke="#b03a6e" stroke-width="10"/>' % heart_path(600, 850, 170) +
               title_text(600, 1330, "Velvetine", 150) + title_text(600, 1480, "Games", 110, "#ffe066", "#b06a00"),
               w=SC.BW, h=SC.BH)


# The texts the loading scenes put over the loading picture, in world units (centre x, centre y,
# width, height; the view is 28 units high): the loading scene's text box, the home loader's ring
# and its percentage. The picture is scaled 1.47, 1.55, 1.75 or 1.95 by the screen's aspect
# (100 px a unit at scale 1, centred on the view).
LOADING_TEXTS = [(0, -10.5, 11.4, 1.6), (0, -7.5, 1.8, 1.8), (0, -9.3, 6, 1.5)]
LOADING_SCALES = (1.47, 1.55, 1.75, 1.95)


def loading_text_areas():
    """Where those texts lie on the picture at each of its scales, in picture pixels."""
    out = []
    for cx, cy, w, h in LOADING_TEXTS:
        for s in LOADING_SCALES:
            out.append((SC.BW / 2 + (cx - w / 2) / s * 100, SC.BH / 2 - (cy + h / 2) / s * 100,
                        SC.BW / 2 + (cx + w / 2) / s * 100, SC.BH / 2 - (cy - h / 2) / s * 100))
    return out


def loading_picture():
    defs = ""
    figs = []
    for k, ch in enumerate(B.CHARACTERS):
        # kept within the middle 880 px, which even the narrowest screen (aspect 0.46) shows
        d, f = character_full(ch, HOME_OUTFITS[k], "translate(%d 620) scale(0.68)" % (96 + k * 200))
        defs += d
        figs.append(f)
    # the title is the loading scene's own text, in the player's language
    # the fireflies keep out of the loading texts' way, so the texts stand on the dark sky
    return doc(SC.background(10, clear=loading_text_areas()) + "".join(figs), w=SC.BW, h=SC.BH,
               defs=defs)


def home_background():
    return doc(SC.background(3) + '<rect width="1200" height="2000" fill="#ffffff" opacity="0.15"/>', w=SC.BW, h=SC.BH)


def home_character(k):
    ch = B.CHARACTERS[k]
    d, f = character_full(ch, HOME_OUTFITS[k], "")
    return doc(f, defs=d)


def frame_picture():
    w, h = 704, 1024
    outer = "M0,0 H%d V%d H0 Z" % (w, h)
    inner = "M100,70 H%d V%d H100 Z" % (w - 100, h - 70)
    out = ['<path d="%s %s" fill="#ff9cc8" fill-rule="evenodd"/>' % (outer, inner)]
    out.append('<path d="M14,14 H%d V%d H14 Z M86,58 H%d V%d H86 Z" fill="none" stroke="#ffffff" stroke-width="8" stroke-dasharray="20 12"/>' % (
        w - 14, h - 14, w - 86, h - 58))
    out.append('<rect x="96" y="66" width="%d" height="%d" fill="none" stroke="#b03a6e" stroke-width="8"/>' % (w - 192, h - 132))
    for x, y in ((50, 35), (w - 50, 35), (50, h - 35), (w - 50, h - 35)):
        out.append('<path d="%s" fill="#ffe066" stroke="#c99a1a" stroke-width="3"/>' % poly(star_pts(x, y, 30, 12)))
    for y in range(150, h - 100, 140):
        out.append('<path d="%s" fill="#ffffff"/>' % heart_path(50, y, 14))
        out.append('<path d="%s" fill="#ffffff"/>' % heart_path(w - 50, y, 14))
    return doc("".join(out), w=w, h=h)


def watermark():
    """Band for the photos: the mark is fully opaque (alpha exactly 1), everything else fully
    transparent, so the photo is lightened around the mark and the mark itself drawn solid."""
    w, h = 1080, 150
    t = "Velvetine Games"
    return doc('<path d="%s" fill="#ff6fa5" stroke="#ffffff" stroke-width="6"/>' % heart_path(150, 76, 36) +
               '<text x="540" y="102" text-anchor="middle" %s fill="#ffffff" stroke="#ffffff" stroke-width="14" '
               'stroke-linejoin="round">%s</text>' % (font(72), t) +
               '<text x="540" y="102" text-anchor="middle" %s fill="#b03a6e">%s</text>' % (font(72), t) +
               '<path d="%s" fill="#ff6fa5" stroke="#ffffff" stroke-width="6"/>' % heart_path(930, 76, 36),
               w=w, h=h)


def spinner():
    out = []
    for k in range(12):
        a = math.radians(k * 30 - 90)
        out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="%s"/>' % (
            fmt(100 + 70 * math.cos(a)), fmt(100 + 70 * math.sin(a)), fmt(8 + k * 0.8), PINK, fmt(0.25 + k * 0.0625)))
    return doc("".join(out), w=200, h=200)


def banner(title, color, deco_fn=None, girl=None):
    """A game's card: a glossy band in the game's colour with soft bubbles and twinkles, a framed
    portrait of one of the girls on a pale sky with the game's emblem as a badge, the title and
    a PLAY button with its arrow."""
    w, h = 1000, 360
    ch = B.CHARACTERS[(girl if girl is not None else sum(map(ord, title or ""))) % len(B.CHARACTERS)]
    hair_defs, hair_svg = B.hair(ch["style"], ch["hair"])
    band, tile, clip, play = uid("band"), uid("tile"), uid("clip"), uid("play")
    defs = ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient>'
            '<radialGradient id="%s" cx="0.5" cy="0.35" r="0.75"><stop offset="0" stop-color="#ffffff"/>'
            '<stop offset="1" stop-color="%s"/></radialGradient>'
            '<clipPath id="%s"><rect x="40" y="40" width="270" height="270" rx="34"/></clipPath>'
            '<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fff3a6"/>'
            '<stop offset="1" stop-color="#ffc93c"/></linearGradient>'
            % (band, mix(color, "#ffffff", 0.35), shade(color, -0.12), tile, mix(color, "#ffffff", 0.75),
               clip, play)) + hair_defs
    out = ['<rect x="6" y="14" width="%d" height="%d" rx="40" fill="%s"/>' % (w - 12, h - 20, shade(color, -0.4)),
           '<rect x="6" y="6" width="%d" height="%d" rx="40" fill="url(#%s)" stroke="#ffffff" stroke-width="8"/>'
           % (w - 12, h - 20, band)]
    # soft bubbles and twinkles on the band
    for cx, cy, r, o in ((900, 70, 70, 0.14), (960, 250, 46, 0.12), (380, 300, 34, 0.1), (560, 40, 26, 0.12)):
        out.append('<circle cx="%d" cy="%d" r="%d" fill="#ffffff" opacity="%s"/>' % (cx, cy, r, o))
    for x, y, r in ((360, 80, 16), (920, 160, 12), (850, 300, 10)):
        out.append('<path d="%s" fill="#ffffff" opacity="0.85"/>' % poly(star_pts(x, y, r, r * 0.3, 4)))
    # highlight along the top
    out.append('<path d="M46,26 H954" stroke="#ffffff" stroke-width="10" stroke-linecap="round" opacity="0.35"/>')
    # the portrait
    out.append('<rect x="40" y="40" width="270" height="270" rx="34" fill="url(#%s)"/>' % tile)
    out.append('<g clip-path="url(#%s)"><g transform="translate(-89 -6) scale(0.88)">%s%s</g></g>'
               % (clip, B.face_layer(ch), hair_svg))
    out.append('<rect x="40" y="40" width="270" height="270" rx="34" fill="none" stroke="#ffffff" stroke-width="8"/>')
    if deco_fn:
        out.append('<circle cx="270" cy="272" r="58" fill="#ffffff" stroke="%s" stroke-width="6"/>' % shade(color, -0.3))
        out.append('<g transform="translate(228 230) scale(0.84)">%s</g>' % deco_fn())
    if title:
        # The title fits between the picture and the card's right edge with a margin (about 580
        # px of bold glyphs 0.66 of the size wide on average), at 64 px at most.
        size = min(64, int(580 / (0.66 * max(len(title), 1))))
        out.append(title_text(640, 190, title, size, "#ffffff", shade(color, -0.45)))
    out.append('<rect x="470" y="236" width="340" height="76" rx="38" fill="#c99a1a"/>')
    out.append('<rect x="470" y="230" width="340" height="76" rx="38" fill="url(#%s)" stroke="#ffffff" stroke-width="5"/>' % play)
    out.append('<path d="M560,250 L596,268 L560,286 Z" fill="#7a4a00"/>')
    out.append('<text x="670" y="283" text-anchor="middle" %s fill="#7a4a00">PLAY</text>' % font(40))
    return doc("".join(out), w=w, h=h, defs=defs)


def app_icon(size):
    ch = B.CHARACTERS[0]
    d, hsvg = B.hair(ch["style"], ch["hair"])
    return doc('<rect width="600" height="600" rx="120" fill="#ff9cc8"/>'
               '<circle cx="300" cy="300" r="250" fill="#ffd6e8"/>'
               '<g transform="translate(-150 80) scale(1.5)">%s%s%s</g>' % (B.face_layer(ch), hsvg, WD.piece(8, 2)[1]),
               w=size, h=size, view=(0, 0, 600, 600), defs=d)


# Banners hang from their top right corner, like the catalogue's banners built at run time.
MOREGAMES_SPRITES = """default: { pivot: [1, 1], pixelsPerUnit: 100 }
files:
  "slider_staza.png": { pivot: [0.5, 0.5] }
  "slider_rucica.png": { pivot: [0.5, 0.5] }
  "banner_template.png": { pivot: [1, 1], pixelsPerUnit: 200 }
"""


def sparkle_picture():
    """A white four-pointed twinkle with a soft glow; particle colours tint it."""
    glow = ('<radialGradient id="glow"><stop offset="0" stop-color="#fff" stop-opacity="0.9"/>'
            '<stop offset="1" stop-color="#fff" stop-opacity="0"/></radialGradient>')
    star = poly(star_pts(32, 32, 30, 6, 4))
    return doc('<circle cx="32" cy="32" r="20" fill="url(#glow)"/><path d="%s" fill="#ffffff"/>' % star,
               w=64, h=64, defs=glow)


def jobs(Job):
    out = []
    for name, (color, g) in BUTTONS.items():
        # the more-games panel's two buttons keep their size: the panel scales them itself
        size = 160 if name in ("btnCloseMoreGames", "DugmeBack") else BTN
        out.append(Job("UI/Dugmad/%s.png" % name, round_button(color, g(), size)))
    for n in range(1, 7):
        out.append(Job("UI/Dugmad/btnPoz%d.png" % n, poz_button(n)))
    out.append(Job("UI/Dugmad/btnRateDialog.png", wide_button(YELLOW, g_star, 400)))
    out.append(Job("UI/Dugmad/btnWideYes.png", wide_button(GREEN, g_check)))
    out.append(Job("UI/Dugmad/btnWideNo.png", wide_button(RED, g_close)))
    out.append(Job("UI/Dugmad/btnWideNoLong.png", wide_button(RED, g_close, 400)))
    out.append(Job("UI/Dugmad/btnWideYesLong.png", wide_button(GREEN, g_check, 400)))
    for i in range(15):
        out.append(Job("UI/Kategorije/Button%d.png" % (i + 1), cat_face(i)))
    out.append(Job("UI/Kategorije/imgNormal.png", tile("#fff0f7", "#e0a8d0", CAT_BG)))
    out.append(Job("UI/Kategorije/imgActive.png", tile("#ffb3d9", "#d0488f", CAT_BG, glow=True)))
    out.append(Job("UI/Elementi/normalSprite.png", tile("#f6f0ff", "#c8b0e8", ELEM_BG, r=26)))
    out.append(Job("UI/Elementi/activeSprite.png", tile("#e8dcff", "#8f5fe0", ELEM_BG, glow=True, r=26)))
    out.append(Job("UI/prazna.png", doc("", w=4, h=4)))
    out.append(Job("UI/Zatamni.png", doc('<rect width="1200" height="2000" fill="#140a28" opacity="0.62"/>', w=SC.BW, h=SC.BH)))
    out.append(Job("UI/Dijalozi/QuitDialog.png", dialog("quit", 900, 640, PINK)))
    out.append(Job("UI/Dijalozi/AboutDialog.png", dialog("about", 900, 1100, BLUE)))
    out.append(Job("UI/Dijalozi/RateDialog.png", dialog("rate", 900, 850, YELLOW, rate_extra(900))))
    out.append(Job("UI/Dijalozi/SettingsDialog.png", dialog("settings", 900, 900, PURPLE, settings_extra(900))))
    out.append(Job("UI/Dijalozi/MenuChoose.png", dialog("choose", 900, 560, TEAL)))
    out.append(Job("UI/Dijalozi/MoreGames.png", dialog("more", 1100, 1900, YELLOW)))
    out.append(Job("UI/Dijalozi/MoreGamesHome.png", dialog("more", 1100, 1380, YELLOW)))
    # the final screen's bars: no dashed border, which would run through the buttons' labels
    out.append(Job("UI/Dijalozi/ZadnjiDialog.png", dialog("final", 1100, 300, PINK, dashed=False)))
    out.append(Job("UI/Dijalozi/Obavestenje.png", notice()))
    out.append(Job("UI/ram.png", frame_picture()))
    out.append(Job("UI/LoadingKrug.png", spinner()))
    out.append(Job("UI/Iskra.png", sparkle_picture()))
    out.append(Job("UI/Splash.png", splash()))
    out.append(Job("UI/Loading.png", loading_picture()))
    out.append(Job("UI/Home/pozadina.png", home_background()))
    for k in range(4):
        out.append(Job("UI/Home/Lik%d.png" % (k + 1), home_character(k)))
    out.append(Job("UI/Stranice/tacka.png", doc('<circle cx="24" cy="24" r="14" fill="#ffffff" stroke="#c8a0d8" stroke-width="5"/>', w=48, h=48)))
    out.append(Job("UI/Stranice/tacka_izabrana.png", doc('<circle cx="24" cy="24" r="19" fill="%s" stroke="#ffffff" stroke-width="5"/>' % PINK, w=48, h=48)))
    out.append(Job("UI/MoreGames/banner_template.png", banner("More games", PURPLE, g_games)))
    out.append(Job("UI/MoreGames/test1.png", banner("Lantern Fable", "#f08a3c", lambda: filled("M35,20 H65 L70,80 H30 Z", "#ffe066", "#b06a00", 4) + '<circle cx="50" cy="52" r="12" fill="#ff8a3c"/>', girl=1)))
    out.append(Job("UI/MoreGames/test2.png", banner("Frost Gown Parade", "#4fa3f0", lambda: filled("M40,14 H60 L62,30 L80,86 H20 L38,30 Z", "#bfe6ff", "#2d6ab0", 4) + '<path d="%s" fill="#ffffff"/>' % poly(star_pts(50, 60, 12, 5, 6)), girl=3)))
    out.append(Job("UI/MoreGames/test3.png", banner("Dusk Mask Parade", "#6a3f9a", lambda: '<path d="M14,46 Q30,26 50,40 Q70,26 86,46 Q84,70 64,70 Q54,70 50,60 Q46,70 36,70 Q16,70 14,46 Z" fill="#ff8fd1" stroke="#6a3f9a" stroke-width="4"/>', girl=0)))
    out.append(Job("UI/MoreGames/slider_staza.png", doc('<rect x="18" y="10" width="24" height="1780" rx="12" fill="#ffffff" stroke="#c8a0d8" stroke-width="6"/>', w=60, h=1800)))
    out.append(Job("UI/MoreGames/slider_rucica.png", doc('<circle cx="50" cy="50" r="40" fill="%s" stroke="#ffffff" stroke-width="8"/>' % PINK, w=100, h=100)))
    out.append(Job("UI/Settings/slider_staza.png", doc('<rect x="3" y="10" width="284" height="20" rx="10" fill="#e8dcff" stroke="%s" stroke-width="4"/>' % PURPLE, w=290, h=40)))
    out.append(Job("UI/Settings/slider_rucica.png", doc('<circle cx="30" cy="30" r="24" fill="%s" stroke="#ffffff" stroke-width="6"/>' % PINK, w=60, h=60)))
    out.append(Job("UI/Settings/switch_on.png", switch(True)))
    out.append(Job("UI/Settings/switch_off.png", switch(False)))
    out.append(Job("UI/watermark.png", watermark()))
    out.append(Job("UI/MoreGames/_sprites.yaml", text=MOREGAMES_SPRITES))
    out.append(Job("UI/AppIcon.png", app_icon(512)))
    out.append(Job("UI/AppIcon192.png", app_icon(192)))
    return out
