"""The wardrobe: fourteen categories of twelve pieces, each drawn on the full body canvas.

Every piece is a function of a small table row (colour, cut, pattern, trim), built from the body
landmarks of body.py, so it sits on every character without offset.
"""

import math

import body as B
from svgkit import (W, H, smooth, poly, sym, mirror_pts, offset_x, merged, filled, line, shade, mix,
                    outline_of, fmt, uid, pattern, heart_path, star_pts, flower, volume, lit, lit_circle)

CX = W / 2

# Category folders in slot order (index = category index of the play scene).
CATEGORIES = ["Haljine", "Majice", "Suknje", "Pantalone", "Rukavice", "Narukvice", "Cipele", "Dodaci",
              "Ukrasi za kosu", "Kosa", "Oci", "Naocare", "Usne", "Ogrlice"]
ICON_FOLDERS = ["Haljine", "Majice", "Suknje", "Pantalone", "Rukavice", "Carape", "Cipele", "Dodaci",
                None, "Kosa", None, "Naocare", None, "Ogrlice"]
# Drawing order of the slots, back to front (category indices).
DRAW_ORDER = [12, 10, 6, 3, 2, 1, 0, 4, 5, 13, 7, 9, 8, 11]
E = 12

# Square icon crops (x, y, size) on the body canvas, by category.
ICON_BOX = {0: (-90, 340, 780), 1: (110, 330, 380), 2: (0, 500, 600), 3: (0, 510, 610),
            4: (90, 440, 420), 5: (118, 640, 86), 6: (170, 850, 260), 7: (30, 560, 380),
            8: (150, 40, 300), 9: (0, 60, 600), 10: (215, 205, 170), 11: (180, 140, 240),
            12: (270, 275, 60), 13: (195, 300, 210)}
GHOST = {4, 5, 8, 9, 10, 11, 12, 13}


def _fabric(color, pat, ink=None):
    ink = ink or shade(color, 0.55)
    return pattern(pat, color, ink)


# ---------------------------------------------------------------- tops and bodices

def _neck_pts(neck):
    """Left half of a neckline, from the shoulder edge to the centre."""
    if neck == "v":
        return [(268, 360), (300, 430)]
    if neck == "boat":
        return [(246, 376), (300, 392)]
    if neck == "high":
        return [(282, 338), (300, 342)]
    if neck == "square":
        return [(264, 366), (266, 410), (300, 410)]
    if neck == "sweet":
        return [(256, 392), (282, 404), (300, 418)]
    return [(270, 360), (286, 386), (300, 392)]  # round


def _bodice_left(neck, hem, flare=0.0, straps=False, grow=6):
    top = _neck_pts(neck)
    if straps:
        # thin straps from the neckline to the top of the shoulder
        pts = [(262, 372), (252, 400), (236, 420)]
    else:
        pts = [top[0], (246, 372 - (10 if neck == "high" else 0)), (220 - grow, 386), (210 - grow, 406)]
    ys = [450, 490, 545, 600, 650, 700]
    side = [(B.x_torso(y) - grow, y) for y in ys if y < hem]
    hx = B.x_torso(min(hem, 680)) - grow - flare
    side.append((hx, hem))
    return pts + side, top


def bodice(neck="round", hem=560, flare=0.0, straps=False, sleeve=None, grow=6):
    """Outline shapes (list of paths) of a top: torso part plus sleeves."""
    left, top = _bodice_left(neck, hem, flare, straps, grow)
    # outline: left side down, hem across, right side up, neckline across the top
    right = mirror_pts(left)[::-1]
    neck_l = top[1:]
    neck_line = neck_l[::-1] if len(neck_l) > 1 else []
    centre = list(reversed(_neck_pts(neck)))  # centre .. shoulder edge (left)
    pts = left + right + mirror_pts(list(reversed(centre)))[1:][::-1][:0]
    # neckline: from the right shoulder edge through the centre back to the left
    rn = mirror_pts(_neck_pts(neck))[::-1]  # right: centre .. edge reversed -> edge..centre
    ln = list(reversed(_neck_pts(neck)))  # centre .. left edge
    outline = left + right + list(reversed(rn))[1:] + ln[1:-1]
    shapes = [poly(outline)] if neck in ("v", "square") else [smooth(outline, tension=0.75)]
    if sleeve:
        shapes += sleeves(sleeve)
    return shapes


def sleeves(kind):
    out = []
    if kind == "puff":
        for s in "LR":
            pts = [(236, 376), (204, 380), (186, 404), (188, 440), (206, 458), (234, 452)]
            out.append(smooth(pts if s == "L" else mirror_pts(pts)))
        return out
    bottom = {"cap": 440, "short": 490, "elbow": 575, "three": 640, "long": 706}[kind]
    for s in "LR":
        pts = B.arm_shape(s, out_d=7, in_d=7, top=386, bottom=bottom)
        if kind == "long":
            pts = B.arm_shape(s, out_d=7 + 0, in_d=6, top=386, bottom=bottom)
        # widen the cuff a little for the short ones
        out.append(smooth(pts, tension=0.7))
    return out


def sleeve_cuffs(kind, color):
    if kind in (None, "puff"):
        return ""
    bottom = {"cap": 440, "short": 490, "elbow": 575, "three": 640, "long": 706}[kind]
    out = []
    for s in "LR":
        x0, x1 = B.x_out_arm(bottom) - 7, B.x_in_arm(bottom) + 7
        if s == "R":
            x0, x1 = W - x0, W - x1
        out.append(line("M%s,%s L%s,%s" % (fmt(x0), fmt(bottom - 8), fmt(x1), fmt(bottom - 8)), color, 5))
    return "".join(out)


def top_piece(color, neck="round", sleeve="short", hem=640, pat=None, ink=None, trim=None, flare=0,
              straps=False, deco=None):
    defs, fill = _fabric(color, pat, ink)
    ol = outline_of(color)
    shapes = bodice(neck, hem, flare, straps, sleeve)
    out = [merged(shapes, fill, ol, 3), volume(shapes)]
    trim = trim or shade(color, -0.18)
    out.append(sleeve_cuffs(sleeve, trim))
    out.append(line("M%s,%s L%s,%s" % (fmt(B.x_torso(min(hem, 680)) - 4 - flare), fmt(hem - 6),
                                       fmt(W - B.x_torso(min(hem, 680)) + 4 + flare), fmt(hem - 6)), trim, 5))
    nk = _neck_pts(neck)
    ln = nk + mirror_pts(nk)[::-1][1:]
    out.append(line((poly(ln, closed=False) if neck in ("v", "square") else smooth(ln, closed=False)), trim, 5))
    out.append(_deco(deco, color, trim))
    return defs, "".join(out)


def _deco(deco, color, trim):
    if not deco:
        return ""
    if deco == "buttons":
        return "".join('<circle cx="300" cy="%d" r="6" fill="%s" stroke="%s" stroke-width="2"/>' % (
            y, shade(color, 0.7), trim) for y in (440, 480, 520, 560))
    if deco == "bow":
        return (filled("M300,412 C272,394 262,432 300,420 C338,432 328,394 300,412 Z", trim, None, 3) +
                '<circle cx="300" cy="415" r="7" fill="%s"/>' % shade(trim, -0.2))
    if deco == "heart":
        return filled(heart_path(300, 480, 26), shade(color, 0.75), trim, 3)
    if deco == "star":
        return filled(poly(star_pts(300, 482, 30, 13)), "#ffe066", "#c99a1a", 3)
    if deco == "collar":
        return (filled("M270,360 Q262,392 296,394 L300,380 Z", "#ffffff", "#9aa0b0", 3) +
                filled("M330,360 Q338,392 304,394 L300,380 Z", "#ffffff", "#9aa0b0", 3))
    if deco == "sailor":
        return (filled("M266,362 L300,430 L334,362 L350,372 L300,452 L250,372 Z", "#ffffff", "#2d4a8a", 3) +
                filled("M288,440 L300,470 L312,440 Z", "#e04050", None, 2))
    if deco == "flower":
        return flower(300, 470, 34, shade(color, 0.7), "#ffd34d", 6)
    if deco == "belt":
        return (line("M%s,540 L%s,540" % (fmt(B.x_torso(540) - 6), fmt(W - B.x_torso(540) + 6)), trim, 14) +
                '<rect x="288" y="530" width="24" height="20" rx="4" fill="#ffd34d" stroke="#b8860b" stroke-width="2"/>')
    if deco == "lace":
        return "".join('<circle cx="%d" cy="%d" r="5" fill="white" stroke="%s" stroke-width="1.5"/>' % (x, 396 + abs(x - 300) * -0.2, trim)
                       for x in range(262, 340, 10))
    if deco == "pocket":
        return filled("M318,430 h30 v28 q-15,10 -30,0 Z", shade(color, -0.08), trim, 3)
    return ""


# ---------------------------------------------------------------- skirts

def skirt_shape(top=534, hem=820, hem_w=130, shape="a", waist_grow=5):
    """Closed outline of a skirt, waist to hem; hem_w is the half width at the hem."""
    wl = B.x_torso(top) - waist_grow
    hip = B.x_torso(620) - waist_grow - 4
    hw = CX - hem_w
    if shape in ("a", "tulip"):
        # keep the skirt clear of the hands (they hang from y 702 to 768, inner edge x 176)
        if 700 <= hem <= 740:
            hw = max(hw, 176)
        elif hem > 740:
            hw = max(hw, 206 - 0.273 * (hem - 630))
    if shape == "pencil":
        left = [(wl, top), (hip - 2, 620), (max(hw, 214), hem)]
    elif shape == "bell":
        # stays narrow past the hands, then opens wide
        left = [(wl, top), (hip - 6, 620), (188, 760), (154, 880), (hw + 30, 1000), (hw, hem)]
        left = [p for p in left if p[1] <= hem]
        if left[-1][1] != hem:
            left.append((hw, hem))
    elif shape == "tulip":
        left = [(wl, top), (hip - 16, 620), (hw, hem - 40), (hw + 20, hem)]
    else:  # a-line
        left = [(wl, top), (hip - 10, 630), (hw, hem)]
    return left


def skirt_outline(left, hem_style="plain", hem=820):
    right = mirror_pts(left)[::-1]
    hem_l, hem_r = left[-1], right[0]
    if hem_style == "zigzag":
        n = 10
        hemline = []
        for i in range(1, n):
            x = hem_l[0] + (hem_r[0] - hem_l[0]) * i / n
            hemline.append((x, hem - (24 if i % 2 else 0)))
        return poly(left + hemline + right)
    if hem_style == "scallop":
        d = smooth(left, closed=False, tension=0.8)
        n = 8
        step = (hem_r[0] - hem_l[0]) / n
        for i in range(n):
            x0 = hem_l[0] + step * i
            d += " Q%s,%s %s,%s" % (fmt(x0 + step / 2), fmt(hem + 26), fmt(x0 + step), fmt(hem))
        d += " " + smooth(right, closed=False, tension=0.8).replace("M", "L", 1) + " Z"
        return d
    # gently rounded hem
    d = smooth(left, closed=False, tension=0.8)
    d += " Q%s,%s %s,%s" % (fmt(CX), fmt(hem + 20), fmt(hem_r[0]), fmt(hem_r[1]))
    d += " " + smooth(right, closed=False, tension=0.8).replace("M", "L", 1) + " Z"
    return d


def skirt_piece(color, hem=820, hem_w=130, shape="a", pat=None, ink=None, trim=None, hem_style="plain",
                tiers=0, pleats=False, band=None, top=534):
    defs, fill = _fabric(color, pat, ink)
    ol = outline_of(color)
    left = skirt_shape(top, hem, hem_w, shape)
    d = skirt_outline(left, hem_style, hem)
    out = [filled(d, fill, ol, 4), volume([d], 60, 540)]
    trim = trim or shade(color, -0.2)
    out += _skirt_details(left, hem, hem_w, tiers, pleats, trim, color, hem_style)
    wl = left[0][0]
    out.append('<rect x="%s" y="%s" width="%s" height="18" rx="6" fill="%s" stroke="%s" stroke-width="3"/>' % (
        fmt(wl - 2), fmt(top - 4), fmt((CX - wl) * 2 + 4), band or trim, outline_of(band or trim)))
    return defs, "".join(out)


def _skirt_details(left, hem, hem_w, tiers, pleats, trim, color, hem_style):
    out = []
    if pleats:
        for i in range(-3, 4):
            x_top = CX + i * 16
            x_bot = CX + i * (hem_w - 10) / 3.5
            out.append(line("M%s,%s L%s,%s" % (fmt(x_top), fmt(left[0][1] + 16), fmt(x_bot), fmt(hem - 4)),
                            shade(color, -0.15), 3))
    for t in range(1, tiers + 1):
        y = left[0][1] + (hem - left[0][1]) * t / (tiers + 1)
        x = B._x_at(left, y)
        out.append(line("M%s,%s Q%s,%s %s,%s" % (fmt(x + 2), fmt(y), fmt(CX), fmt(y + 16), fmt(W - x - 2), fmt(y)),
                        trim, 4))
    if hem_style == "plain":
        x = left[-1][0]
        out.append(line("M%s,%s Q%s,%s %s,%s" % (fmt(x + 4), fmt(hem - 8), fmt(CX), fmt(hem + 10),
                                                 fmt(W - x - 4), fmt(hem - 8)), trim, 5))
    return out


# ---------------------------------------------------------------- dresses

def dress_piece(color, neck="round", sleeve=None, straps=False, hem=880, hem_w=140, shape="a", pat=None,
                ink=None, trim=None, hem_style="plain", tiers=0, deco=None, sash=None, skirt_color=None,
                skirt_pat=None):
    defs1, fill = _fabric(color, pat, ink)
    sc = skirt_color or color
    defs2, sfill = _fabric(sc, skirt_pat or pat, ink)
    ol = outline_of(color)
    trim = trim or shade(color, -0.2)
    shapes = bodice(neck, 560, 0, straps, sleeve)
    left = skirt_shape(540, hem, hem_w, shape, waist_grow=6)
    d = skirt_outline(left, hem_style, hem)
    out = [filled(d, sfill, outline_of(sc), 4), volume([d], 60, 540)]
    out += _skirt_details(left, hem, hem_w, tiers, False, shade(sc, -0.2) if skirt_color else trim, sc, hem_style)
    out.append(merged(shapes, fill, ol, 3))
    out.append(volume(shapes))
    out.append(sleeve_cuffs(sleeve, trim))
    nk = _neck_pts(neck)
    ln = nk + mirror_pts(nk)[::-1][1:]
    out.append(line((poly(ln, closed=False) if neck in ("v", "square") else smooth(ln, closed=False)), trim, 5))
    wl = B.x_torso(545) - 7
    out.append(line("M%s,548 Q300,556 %s,548" % (fmt(wl), fmt(W - wl)), sash or trim, 12 if sash else 5))
    if sash:
        out.append(filled("M300,550 C270,530 262,576 300,558 C338,576 330,530 300,550 Z", sash, None, 3))
    out.append(_deco(deco, color, trim))
    return defs1 + defs2, "".join(out)


# ---------------------------------------------------------------- trousers

def trousers_piece(color, hem=1060, wide=0.0, pat=None, ink=None, trim=None, cuff=False, belt=None,
                   rips=False, stripe=None):
    defs, fill = _fabric(color, pat, ink)
    ol = outline_of(color)
    trim = trim or shade(color, -0.22)
    shapes = []
    top = 534
    wl = B.x_torso(top) - 5
    hip = B.x_torso(640) - 7
    for s in "LR":
        o = [(B.x_leg_out(y) - 7 - (4 if y < 700 else 0) - wide * max(0, (y - 760) / 300), y)
             for y in (650, 680, 730, 860, 950, hem) if y <= hem]
        i = [(B.x_leg_in(y) + 5, y) for y in (716, 770, 862, 950, hem) if y <= hem]
        if o[-1][1] != hem:
            o.append((B.x_leg_out(hem) - 7 - wide * max(0, (hem - 760) / 300), hem))
            i.append((B.x_leg_in(hem) + 5, hem))
        pts = [(wl, top), (hip, 620)] + o + list(reversed(i)) + [(302, 716), (302, top)]
        if s == "R":
            pts = mirror_pts(pts)
        shapes.append(poly(pts))
    out = [merged(shapes, fill, ol, 3), volume(shapes, 190, 410)]
    out.append(line("M300,552 L300,700", shade(color, -0.25), 3))
    for s in (-1, 1):
        ox = B.x_leg_out(hem) - 7 - wide * max(0, (hem - 760) / 300)
        ix = B.x_leg_in(hem) + 5
        if s == 1:
            ox, ix = W - ox, W - ix
        out.append(line("M%s,%s L%s,%s" % (fmt(ox), fmt(hem - (14 if cuff else 6)), fmt(ix), fmt(hem - (14 if cuff else 6))),
                        trim, 10 if cuff else 4))
        if stripe:
            x0 = B.x_leg_out(680) - 4
            x1 = B.x_leg_out(hem) - 4 - wide * max(0, (hem - 760) / 300)
            if s == 1:
                x0, x1 = W - x0, W - x1
            out.append(line("M%s,680 L%s,%s" % (fmt(x0 + 8 * -s), fmt(x1 + 8 * -s), fmt(hem - 8)), stripe, 8))
        if rips and hem > 860:
            kx = 252 if s == -1 else 348
            out.append(line("M%s,870 q12,-6 24,0 M%s,884 q10,-5 20,0" % (fmt(kx - 12), fmt(kx - 10)), shade(color, 0.5), 4))
    out.append('<rect x="%s" y="%s" width="%s" height="20" rx="5" fill="%s" stroke="%s" stroke-width="3"/>' % (
        fmt(wl - 2), top - 4, fmt((CX - wl) * 2 + 4), belt or trim, outline_of(belt or trim)))
    if belt:
        out.append('<rect x="286" y="%d" width="28" height="24" rx="4" fill="none" stroke="#f5c542" stroke-width="5"/>' % (top - 6))
    return defs, "".join(out)


# ---------------------------------------------------------------- gloves and bracelets

def gloves_piece(color, top=680, kind="plain", pat=None, cuff=None):
    defs, fill = _fabric(color, pat)
    ol = outline_of(color)
    out = []
    crease = shade(color, -0.3) if color != "#ffffff" else "#b8bccc"
    for s in "LR":
        arm = smooth(B.arm_shape(s, out_d=4, in_d=4, top=top, bottom=712), tension=0.7)
        cx, cy = B.HAND_C
        if s == "R":
            cx = W - cx
        if kind == "mitten":
            hand = B.hand_path(s, grow=7)
        else:
            hand = B.hand_path(s, grow=3)
        if kind == "fingerless":
            # the glove stops at the knuckles: the curled fingers stay bare
            cid = uid("fl")
            out.append('<clipPath id="%s"><rect x="0" y="0" width="%d" height="%d"/></clipPath>' % (cid, W, cy + 8))
            out.append('<g clip-path="url(#%s)">%s</g>' % (cid, merged([arm, hand], fill, ol, 3)))
            out.append(line("M%s,%s L%s,%s" % (fmt(cx - 20), fmt(cy + 6), fmt(cx + 28 if s == "L" else cx - 28), fmt(cy + 6)), ol, 3))
        else:
            out.append(merged([arm, hand], fill, ol, 3))
            out.append(volume([arm, hand], cx - 30, cx + 30, 0.14))
            if kind != "mitten":
                out.append(line(B.hand_lines(s), crease, 2.5))
        if cuff:
            x0, x1 = B.x_out_arm(top + 8) - 8, B.x_in_arm(top + 8) + 8
            if s == "R":
                x0, x1 = W - x0, W - x1
            out.append(line("M%s,%s L%s,%s" % (fmt(x0), fmt(top + 6), fmt(x1), fmt(top + 6)), outline_of(cuff), 20))
            out.append(line("M%s,%s L%s,%s" % (fmt(x0), fmt(top + 6), fmt(x1), fmt(top + 6)), cuff, 14))
    return defs, "".join(out)


def glove_icon(color, top=680, kind="plain", pat=None, cuff=None):
    """An icon that names gloves at a glance: one glove laid flat, fingers spread, its cuff as
    long as the glove is (wrist, elbow or opera length). Drawn in a 160 x 160 box."""
    defs, fill = _fabric(color, pat)
    ol = outline_of(color)
    skin = "#f6e4ee"
    long_ = top < 600
    bottom = 158 if long_ else 132
    out = []
    crease = shade(color, -0.25) if color != "#ffffff" else "#b8bccc"
    palm = smooth([(46, 62), (110, 62), (112, 96), (102, 116), (56, 116), (44, 96)], tension=0.6)
    sleeve = poly([(56, 108), (102, 108), (106 if long_ else 104, bottom), (52 if long_ else 54, bottom)])
    thumb = smooth([(100, 98), (108, 70), (128, 48), (140, 56), (126, 90), (110, 108)], tension=0.7)
    if kind == "mitten":
        mitt = smooth([(44, 96), (44, 40), (62, 14), (90, 12), (110, 38), (112, 96)], tension=0.7)
        out.append(merged([sleeve, palm, thumb, mitt], fill, ol, 4))
        out.append(volume([sleeve, palm, thumb, mitt], 36, 140, 0.16))
    else:
        for x, y0 in ((53, 22), (69, 10), (85, 12), (101, 26)):
            yt = y0 if kind != "fingerless" else y0 + 26
            if kind == "fingerless":  # the bare finger tips above the glove
                out.append(filled("M%s,%s m-7,0 a7,7 0 0,1 14,0 v%s h-14 Z" % (fmt(x), fmt(y0 + 7), fmt(40 - y0)), skin, "#c8b0c8", 3))
            out.append(filled("M%s,%s m-8,0 a8,8 0 0,1 16,0 v%s h-16 Z" % (fmt(x), fmt(yt + 8), fmt(72 - yt)), fill, ol, 4))
        out.append(merged([sleeve, palm, thumb], fill, ol, 4))
        out.append(volume([sleeve, palm, thumb], 36, 140, 0.16))
        out.append(line("M60,64 Q64,70 60,76 M96,64 Q92,70 96,76", crease, 2.5))
    if cuff:
        out.append(line("M54,%s L104,%s" % (fmt(bottom - 12), fmt(bottom - 12)), outline_of(cuff), 20))
        out.append(line("M54,%s L104,%s" % (fmt(bottom - 12), fmt(bottom - 12)), cuff, 14))
    return defs, "".join(out)


def bracelet_piece(kind, color, color2=None, both=True, y=682):
    """Bracelets at the wrists, drawn bold (bands 12 px and more, beads of 10 px) so they read on
    the girl at the size a phone shows her."""
    out = []
    color2 = color2 or shade(color, 0.5)

    def band(a, b, yy, c, w, sag=10):
        cx = (a + b) / 2
        d = "M%s,%s Q%s,%s %s,%s" % (fmt(a), fmt(yy), fmt(cx), fmt(yy + sag), fmt(b), fmt(yy))
        return line(d, outline_of(c), w + 6) + line(d, c, w) + line(
            "M%s,%s Q%s,%s %s,%s" % (fmt(a + 4), fmt(yy - w / 4), fmt(cx - 4), fmt(yy + sag - w / 4), fmt(cx + 2), fmt(yy + sag * 0.9 - w / 4)),
            shade(c, 0.6), max(2, w / 4), 'opacity="0.8"')

    for s in ("LR" if both else "L"):
        x0, x1 = B.x_out_arm(y) - 7, B.x_in_arm(y) + 7
        if s == "R":
            x0, x1 = W - x0, W - x1
        a, b = min(x0, x1), max(x0, x1)
        cx = (a + b) / 2
        if kind == "bangle":
            out.append(band(a, b, y, color, 13))
        elif kind == "double":
            out.append(band(a, b, y - 6, color, 10))
            out.append(band(a, b, y + 10, color2, 10))
        elif kind in ("beads", "pearls"):
            n = 4
            for k in range(n):
                t = k / (n - 1)
                bx = a + 2 + (b - a - 4) * t
                by = y + 7 * math.sin(math.pi * t)
                c = color if (kind == "pearls" or k % 2 == 0) else color2
                out.append('<circle cx="%s" cy="%s" r="10" fill="%s" stroke="%s" stroke-width="3"/>' % (fmt(bx), fmt(by), c, outline_of(c)))
                out.append('<circle cx="%s" cy="%s" r="3.5" fill="white" opacity="0.85"/>' % (fmt(bx - 3), fmt(by - 3)))
        elif kind == "cuff":
            out.append(filled(poly([(a - 3, y - 14), (b + 3, y - 14), (b + 3, y + 16), (a - 3, y + 16)]), color, None, 3.5))
            out.append(line("M%s,%s L%s,%s" % (fmt(a + 1), fmt(y - 8), fmt(b - 1), fmt(y - 8)), shade(color, 0.6), 3, 'opacity="0.9"'))
            out.append('<circle cx="%s" cy="%s" r="8" fill="%s" stroke="%s" stroke-width="3"/>' % (fmt(cx), fmt(y + 2), color2, outline_of(color2)))
        elif kind == "watch":
            out.append(band(a, b, y, color, 12, 4))
            out.append('<circle cx="%s" cy="%s" r="16" fill="white" stroke="%s" stroke-width="5"/>' % (fmt(cx), fmt(y + 2), color2))
            out.append(line("M%s,%s l0,-9 M%s,%s l7,0" % (fmt(cx), fmt(y + 2), fmt(cx), fmt(y + 2)), "#333", 2.5))
        elif kind == "charm":
            out.append(band(a, b, y, color, 7, 8))
            out.append(filled(heart_path(cx - 8, y + 20, 10), color2, None, 3))
            out.append(filled(poly(star_pts(cx + 11, y + 19, 11, 5)), "#ffd34d", None, 3))
        elif kind == "string":
            for dy, c in ((-6, color), (4, color2), (14, color)):
                out.append(band(a, b, y + dy, c, 6, 8))
        elif kind == "bow":
            out.append(band(a, b, y, color, 10, 8))
            out.append(filled("M%s,%s c-22,-18 -26,18 0,5 c26,13 22,-23 0,-5 z" % (fmt(cx), fmt(y + 5)), color2, None, 3))
        elif kind == "gems":
            out.append(band(a, b, y, "#d0d6e0", 10, 8))
            for k in range(3):
                t = (k + 0.5) / 3
                gx = a + (b - a) * t
                gy = y + 7 * math.sin(math.pi * t)
                out.append(filled(poly([(gx, gy - 9), (gx + 8, gy + 1), (gx, gy + 11), (gx - 8, gy + 1)]), [color, color2][k % 2], None, 3))
    return "", "".join(out)


# ---------------------------------------------------------------- shoes

def shoe_piece(kind, color, color2=None, boot_top=None):
    color2 = color2 or shade(color, 0.6)
    ol = outline_of(color)
    out = []
    defs = ""
    for s in "LR":
        sign = 1 if s == "L" else -1

        def X(x):
            return x if s == "L" else W - x
        foot = B.foot_path(s, grow=5)
        if kind in ("boot", "rain", "ankle", "fluffy"):
            top = boot_top or {"boot": 880, "rain": 900, "ankle": 990, "fluffy": 960}[kind]
            shaft = B.leg_shape(s, out_d=3, in_d=2, top=top, bottom=1070)
            out.append(merged([smooth(shaft, tension=0.7), foot], color, ol, 3))
            x0, x1 = X(B.x_leg_out(top + 6) - 1), X(B.x_leg_in(top + 6) - 3)
            if kind == "fluffy":
                for k in range(6):
                    fx = x0 + (x1 - x0) * k / 5
                    out.append('<circle cx="%s" cy="%s" r="11" fill="%s" stroke="%s" stroke-width="2"/>' % (
                        fmt(fx), top + 4, color2, shade(color2, -0.25)))
            else:
                out.append(line("M%s,%s L%s,%s" % (fmt(x0), top + 8, fmt(x1), top + 8), color2, 10))
            if kind == "rain":
                out.append(filled(heart_path(X(258), 1000, 9), color2, None, 2))
        else:
            out.append(filled(foot, color, ol, 3))
        x_lo, x_hi = sorted((X(224), X(292)))
        shoe_shapes = [foot] if kind not in ("boot", "rain", "ankle", "fluffy") else [foot, smooth(shaft, tension=0.7)]
        out.append(volume(shoe_shapes, x_lo, x_hi, 0.18))
        if kind == "heel":
            out.append(filled(poly([(X(252), 1104), (X(264), 1104), (X(261), 1130), (X(255), 1130)]), shade(color, -0.3), None, 2))
            out.append(line("M%s,1062 L%s,1062" % (fmt(X(240)), fmt(X(284))), shade(color, -0.3), 5))
            out.append(filled(poly([(X(244), 1052), (X(278), 1052), (X(272), 1068), (X(250), 1068)]), shade(color, 0.3), None, 2))
        if kind == "sneaker":
            out.append(line("M%s,1098 Q%s,1112 %s,1098" % (fmt(X(228)), fmt(X(258)), fmt(X(290))), "white", 8))
            for k in range(3):
                out.append(line("M%s,%d l%d,0" % (fmt(X(248)), 1062 + k * 9, 20 * sign), color2, 3))
        if kind == "maryjane":
            out.append(line("M%s,1066 L%s,1066" % (fmt(X(234)), fmt(X(286))), shade(color, -0.3), 6))
            out.append('<circle cx="%s" cy="1066" r="4" fill="%s"/>' % (fmt(X(283)), color2))
        if kind == "ballet":
            out.append(filled("M%s,1080 c-10,-10 -14,8 0,3 c14,5 10,-13 0,-3 z" % fmt(X(258)), color2, None, 2))
        if kind == "sandal":
            out.append(line("M%s,1070 L%s,1070 M%s,1090 L%s,1090" % (fmt(X(232)), fmt(X(288)), fmt(X(230)), fmt(X(290))), color2, 6))
        if kind == "glass":
            out.append('<path d="M%s,1062 q20,-10 34,8" fill="none" stroke="white" stroke-width="4" opacity="0.9"/>' % fmt(X(240)))
            out.append(filled(poly(star_pts(X(262), 1080, 9, 4)), "#ffffff", "#9fd8ff", 2))
        if kind == "flower":
            out.append(flower(X(262), 1070, 22, color2, "#ffd34d"))
    return defs, "".join(out)


# ---------------------------------------------------------------- accessories in hand

RIGHT_HAND = {"wand", "parasol", "balloon", "fan"}
ACC_SCALE = {"parasol": 1.0, "balloon": 1.0, "fan": 1.15}


def acc_piece(kind, color, color2=None, held=True):
    """Things held in a hand, drawn a little larger than life so they read on a phone. Every one
    passes through the fist (the GRIP point of body.py): whatever lies inside the hand is cut
    away, so the fingers close over the handle, the strap or the stem."""
    defs, svg = _acc_piece(kind, color, color2)
    side = "R" if kind in RIGHT_HAND else "L"
    gx, gy = B.GRIP if side == "L" else (W - B.GRIP[0], B.GRIP[1])
    s = ACC_SCALE.get(kind, 1.3)
    if not held:  # the whole thing, for its icon
        return defs, '<g transform="translate(%s %s) scale(%s) translate(%s %s)">%s</g>' % (
            fmt(gx), fmt(gy), fmt(s), fmt(-gx), fmt(-gy), svg)
    mid = uid("grip")
    mask = ('<mask id="%s" maskUnits="userSpaceOnUse" x="0" y="0" width="%d" height="%d">'
            '<rect width="%d" height="%d" fill="white"/><path d="%s" fill="black"/></mask>') % (
        mid, W, H, W, H, B.hand_path(side, grow=1.5))
    return defs + mask, '<g mask="url(#%s)"><g transform="translate(%s %s) scale(%s) translate(%s %s)">%s</g></g>' % (
        mid, fmt(gx), fmt(gy), fmt(s), fmt(-gx), fmt(-gy), svg)


def _strap(x, y, half, drop, stroke, w):
    """A handle from one side of a bag up through the fist and down to the other side."""
    return line("M%s,%s Q%s,%s %s,%s" % (fmt(x - half), fmt(y + drop), fmt(x), fmt(y - drop), fmt(x + half), fmt(y + drop)),
                stroke, w)


def _acc_piece(kind, color, color2=None):
    color2 = color2 or shade(color, 0.55)
    ol = outline_of(color)
    hx, hy = B.GRIP  # left hand
    rx = W - hx  # right hand
    out = []
    if kind == "handbag":
        out.append(_strap(hx, hy, 30, 44, ol, 9))
        out.append(_strap(hx, hy, 30, 44, shade(color, -0.15), 5))
        body = smooth([(hx - 46, hy + 44), (hx + 46, hy + 44), (hx + 52, hy + 124), (hx - 52, hy + 124)], tension=0.4)
        out.append(filled(body, color, ol, 4))
        out.append(volume([body], hx - 52, hx + 52, 0.18))
        out.append(line("M%s,%s L%s,%s" % (fmt(hx - 46), fmt(hy + 66), fmt(hx + 46), fmt(hy + 66)), color2, 6))
        out.append('<circle cx="%s" cy="%s" r="7" fill="#ffd34d" stroke="#b8860b" stroke-width="2"/>' % (fmt(hx), fmt(hy + 68)))
    elif kind == "clutch":
        # gripped by its upper edge
        out.append(filled(poly([(hx - 52, hy - 14), (hx + 52, hy - 14), (hx + 52, hy + 34), (hx - 52, hy + 34)]), color, ol, 4))
        out.append(filled(poly([(hx - 52, hy - 14), (hx + 52, hy - 14), (hx, hy + 18)]), color2, ol, 3))
        out.append(filled(poly(star_pts(hx + 30, hy + 16, 9, 4)), "#ffd34d", "#b8860b", 2))
    elif kind == "heart_bag":
        out.append(_strap(hx, hy, 22, 48, ol, 8))
        out.append(_strap(hx, hy, 22, 48, shade(color, -0.15), 4))
        out.append(filled(heart_path(hx, hy + 74, 48), color, ol, 4))
        out.append(volume([heart_path(hx, hy + 74, 48)], hx - 60, hx + 60, 0.18))
        out.append('<ellipse cx="%s" cy="%s" rx="12" ry="7" fill="white" opacity="0.6"/>' % (fmt(hx - 22), fmt(hy + 56)))
    elif kind == "basket":
        out.append(_strap(hx, hy, 44, 46, "#8a5a2b", 11))
        out.append(_strap(hx, hy, 44, 46, "#c08a50", 6))
        for k, c in enumerate(("#ff6b8b", "#ffd34d", "#8fd3ff")):
            out.append(flower(hx - 28 + k * 28, hy + 42, 26, c, "#fff3b0"))
        out.append(filled(poly([(hx - 54, hy + 46), (hx + 54, hy + 46), (hx + 40, hy + 114), (hx - 40, hy + 114)]), "#d9a066", "#8a5a2b", 4))
        for k in range(4):
            out.append(line("M%s,%s L%s,%s" % (fmt(hx - 50 + k * 4), fmt(hy + 62 + k * 14), fmt(hx + 50 - k * 4), fmt(hy + 62 + k * 14)), "#a0662e", 3))
    elif kind == "wand":
        out.append(line("M%s,%s L%s,%s" % (fmt(rx - 10), fmt(hy + 44), fmt(rx + 40), fmt(hy - 150)), "#8c6fd1", 11))
        out.append(line("M%s,%s L%s,%s" % (fmt(rx - 10), fmt(hy + 44), fmt(rx + 40), fmt(hy - 150)), "#d8c4f4", 6))
        out.append(filled(poly(star_pts(rx + 44, hy - 164, 40, 17)), color, outline_of(color), 4))
        out.append('<circle cx="%s" cy="%s" r="8" fill="white" opacity="0.7"/>' % (fmt(rx + 34), fmt(hy - 176)))
        out += ['<circle cx="%s" cy="%s" r="%s" fill="white"/>' % (fmt(rx + a), fmt(hy + b), r) for a, b, r in ((92, -196, 5), (4, -204, 4), (96, -128, 3))]
    elif kind == "parasol":
        out.append(line("M%s,%s L%s,%s" % (fmt(rx), fmt(hy + 44), fmt(rx), fmt(hy - 270)), "#5a3a1e", 9))
        out.append(line("M%s,%s L%s,%s" % (fmt(rx), fmt(hy + 44), fmt(rx), fmt(hy - 270)), "#a07040", 5))
        cy = hy - 240
        d = "M%s,%s Q%s,%s %s,%s" % (fmt(rx - 134), fmt(cy), fmt(rx), fmt(cy - 170), fmt(rx + 134), fmt(cy))
        step = 268 / 4
        for k in range(4):
            x0 = rx + 134 - step * k
            d += " Q%s,%s %s,%s" % (fmt(x0 - step / 2), fmt(cy - 24), fmt(x0 - step), fmt(cy))
        out.append(filled(d + " Z", color, ol, 4))
        out.append(line("M%s,%s Q%s,%s %s,%s" % (fmt(rx), fmt(hy - 320), fmt(rx - 44), fmt(hy - 290), fmt(rx - 67), fmt(hy - 240)), color2, 4))
        out.append(line("M%s,%s Q%s,%s %s,%s" % (fmt(rx), fmt(hy - 320), fmt(rx + 44), fmt(hy - 290), fmt(rx + 67), fmt(hy - 240)), color2, 4))
        out.append(line("M%s,%s q0,26 -20,24" % (fmt(rx), fmt(hy + 44)), "#5a3a1e", 8))
    elif kind == "bouquet":
        for a in (-22, 0, 22):
            out.append(line("M%s,%s l%s,-80" % (fmt(hx), fmt(hy + 50), fmt(a)), "#3f8f4a", 5))
        for (dx, dy, c) in ((-30, -62, color), (0, -82, color2), (30, -62, color), (-14, -36, "#ffffff"), (16, -38, color2)):
            out.append(flower(hx + dx, hy + dy, 32, c, "#ffd34d"))
        # the wrapping, held in the fist
        out.append(filled(poly([(hx - 26, hy - 22), (hx + 26, hy - 22), (hx + 9, hy + 56), (hx - 9, hy + 56)]), "#ffe0ee", "#e07aa0", 3))
    elif kind == "balloon":
        out.append(line("M%s,%s Q%s,%s %s,%s" % (fmt(rx), fmt(hy + 30), fmt(rx + 46), fmt(hy - 120), fmt(rx + 30), fmt(hy - 250)), "#777", 3))
        out.append(filled(heart_path(rx + 30, hy - 300, 62), color, ol, 4))
        out.append('<ellipse cx="%s" cy="%s" rx="14" ry="9" fill="white" opacity="0.6"/>' % (fmt(rx + 2), fmt(hy - 326)))
    elif kind == "teddy":
        # carried by one ear
        bx, by = hx + 10, hy + 90
        out.append(merged([smooth([(bx - 34, by - 20), (bx + 34, by - 20), (bx + 40, by + 40), (bx, by + 60), (bx - 40, by + 40)]),
                           "M%s,%s m-36,0 a36,32 0 1,0 72,0 a36,32 0 1,0 -72,0" % (fmt(bx), fmt(by - 48))]
                          + ["M%s,%s m-14,0 a14,14 0 1,0 28,0 a14,14 0 1,0 -28,0" % (fmt(bx + dx), fmt(by - 78)) for dx in (-28, 28)]
                          + [smooth([(hx - 8, hy - 8), (hx + 8, hy - 8), (bx - 16, by - 70), (bx - 40, by - 74)])],
                          color, ol, 3))
        out.append('<ellipse cx="%s" cy="%s" rx="15" ry="11" fill="%s"/>' % (fmt(bx), fmt(by - 38), color2))
        out.append('<circle cx="%s" cy="%s" r="4" fill="#222"/><circle cx="%s" cy="%s" r="4" fill="#222"/>' % (fmt(bx - 13), fmt(by - 56), fmt(bx + 13), fmt(by - 56)))
        out.append('<circle cx="%s" cy="%s" r="4" fill="#5a3a2a"/>' % (fmt(bx), fmt(by - 42)))
        out.append(filled(heart_path(bx, by + 16, 12), "#ff6b8b", None, 2))
    elif kind == "fan":
        cx, cy = rx, hy - 24
        out.append(line("M%s,%s L%s,%s" % (fmt(rx), fmt(hy + 34), fmt(cx), fmt(cy)), "#8a5a2b", 9))
        pts = [(cx, cy)]
        for k in range(9):
            a = math.radians(-160 + k * 17.5)
            pts.append((cx + 110 * math.cos(a), cy + 110 * math.sin(a)))
        out.append(filled(poly(pts), color, ol, 4))
        for k in range(9):
            a = math.radians(-160 + k * 17.5)
            out.append(line("M%s,%s L%s,%s" % (fmt(cx), fmt(cy), fmt(cx + 106 * math.cos(a)), fmt(cy + 106 * math.sin(a))), color2, 3))
        out.append(flower(cx - 8, cy - 60, 30, color2, "#ffd34d"))
    elif kind == "book":
        # held by its spine
        out.append(filled(poly([(hx - 16, hy - 30), (hx + 74, hy - 30), (hx + 74, hy + 84), (hx - 16, hy + 84)]), color, ol, 4))
        out.append(volume([poly([(hx - 16, hy - 30), (hx + 74, hy - 30), (hx + 74, hy + 84), (hx - 16, hy + 84)])], hx - 16, hx + 74, 0.16))
        out.append(filled(poly([(hx - 16, hy - 30), (hx + 4, hy - 30), (hx + 4, hy + 84), (hx - 16, hy + 84)]), color2, None, 0.5))
        out.append(filled(heart_path(hx + 42, hy + 26, 16), color2, None, 2))
    elif kind == "backpack_star":
        out.append(_strap(hx, hy, 20, 40, ol, 8))
        out.append(_strap(hx, hy, 20, 40, shade(color, -0.2), 4))
        out.append(filled(poly(star_pts(hx, hy + 96, 64, 34)), color, ol, 4))
        out.append(volume([poly(star_pts(hx, hy + 96, 64, 34))], hx - 64, hx + 64, 0.18))
        out.append('<circle cx="%s" cy="%s" r="6" fill="white" opacity="0.7"/>' % (fmt(hx - 10), fmt(hy + 82)))
    return "", "".join(out)


# ---------------------------------------------------------------- hair ornaments

def _lit_filled(d, fill, stroke=None, sw=4):
    """A filled shape under the one light."""
    return filled(d, fill, stroke, sw) + lit(d)


def _lit_bead(cx, cy, r, fill, stroke, sw):
    return ('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="%s"/>' % (
        fmt(cx), fmt(cy), fmt(r), fill, stroke, fmt(sw)) + lit_circle(cx, cy, r))


def _band_light(d, color, w):
    """The highlight along the upper side of a band drawn as a line `w` wide."""
    return line(d, shade(color, 0.5), max(2, w / 3), 'transform="translate(-1 %s)" opacity="0.8"' % fmt(-w / 4))


def ornament_piece(kind, color, color2=None):
    """Hair ornaments, lit from the upper left like the clothes: each shape with its highlight
    and shade, stones and beads with their glint."""
    color2 = color2 or shade(color, 0.5)
    ol = outline_of(color)
    out = []
    if kind == "bow":
        out.append(_lit_filled("M364,146 C306,80 292,206 364,160 C436,206 422,80 364,146 Z", color, ol, 4))
        out.append(line("M344,140 Q334,152 340,166 M384,140 Q394,152 388,166", shade(color, -0.2), 3))
        out.append(_lit_bead(364, 152, 14, color2, ol, 3))
    elif kind == "big_bow":
        out.append(_lit_filled("M300,112 C230,50 210,170 300,122 C390,170 370,50 300,112 Z", color, ol, 5))
        out.append(_lit_filled("M290,118 L270,166 L288,160 Z M310,118 L330,166 L312,160 Z", color, ol, 3))
        out.append(_lit_bead(300, 116, 14, color2, ol, 3))
    elif kind == "tiara":
        pts = [(226, 150), (244, 118), (262, 128), (282, 98), (300, 76), (318, 98), (338, 128), (356, 118), (374, 150)]
        out.append(_lit_filled(poly(pts + [(374, 156), (300, 136), (226, 156)]), color, outline_of(color), 4))
        gem = poly([(300, 98), (312, 116), (300, 132), (288, 116)])
        out.append('<path d="%s" fill="%s" stroke="white" stroke-width="2"/>' % (gem, color2) + lit(gem))
        for x, y in ((262, 134), (338, 134)):
            out.append(_lit_bead(x, y, 6, color2, shade(color2, -0.3), 1.5))
    elif kind == "crown":
        pts = [(236, 140), (244, 70), (272, 108), (300, 58), (328, 108), (356, 70), (364, 140)]
        out.append(_lit_filled(poly(pts + [(300, 152)]), color, outline_of(color), 4))
        for x, y, c in ((244, 70, "#ff6b8b"), (300, 58, "#6bd6ff"), (356, 70, "#ff6b8b")):
            out.append(_lit_bead(x, y, 9, c, "white", 2))
        out.append(line("M242,128 Q300,142 358,128", color2, 6))
    elif kind == "flower_crown":
        for k in range(7):
            t = k / 6
            x = 216 + 168 * t
            y = 176 - 62 * math.sin(math.pi * t)
            out.append(flower(x, y, 34, [color, color2, "#ffffff"][k % 3], "#ffd34d", rot=k * 20))
        for k in range(6):
            t = (k + 0.5) / 6
            x = 216 + 168 * t
            y = 176 - 62 * math.sin(math.pi * t) + 12
            out.append('<ellipse cx="%s" cy="%s" rx="11" ry="5" fill="#5dbb63" transform="rotate(30 %s %s)"/>' % (fmt(x), fmt(y), fmt(x), fmt(y)))
    elif kind == "headband":
        band = "M210,196 Q214,118 300,108 Q386,118 390,196"
        out.append(line(band, outline_of(color), 20))
        out.append(line(band, color, 14))
        out.append(_band_light(band, color, 14))
        out.append(_lit_filled(heart_path(352, 132, 16), color2, outline_of(color2), 3))
    elif kind == "clips":
        for x, y, r in ((230, 170, -30), (248, 150, -20), (370, 170, 30)):
            star = poly(star_pts(x, y, 16, 7))
            out.append('<g transform="rotate(%d %d %d)">%s</g>' % (r, x, y, _lit_filled(star, color if x < 300 else color2, None, 3)))
    elif kind == "hat":
        out.append(_lit_filled("M180,150 Q300,112 420,150 Q430,168 300,162 Q170,168 180,150 Z", color, ol, 4))
        out.append(_lit_filled("M236,146 Q236,64 300,62 Q364,64 364,146 Q300,136 236,146 Z", color, ol, 4))
        out.append(line("M238,134 Q300,124 362,134", color2, 12))
        out.append(_band_light("M238,134 Q300,124 362,134", color2, 12))
        out.append(flower(346, 124, 30, "#ff8fb1", "#ffd34d"))
    elif kind == "cat_ears":
        out.append(line("M212,190 Q216,118 300,110 Q384,118 388,190", "#333", 9))
        out.append(_band_light("M212,190 Q216,118 300,110 Q384,118 388,190", "#333333", 9))
        for s in (-1, 1):
            x = 300 + s * 66
            out.append(_lit_filled(poly([(x - 30 * s, 126), (x + 8 * s, 52), (x + 36 * s, 150)]), color, ol, 4))
            out.append(filled(poly([(x - 14 * s, 124), (x + 6 * s, 78), (x + 22 * s, 136)]), color2, None, 0.5))
    elif kind == "star_band":
        out.append(line("M210,196 Q214,118 300,108 Q386,118 390,196", "#b8b8cc", 11))
        out.append(line("M210,196 Q214,118 300,108 Q386,118 390,196", "#e8e8f4", 8))
        out.append(_band_light("M210,196 Q214,118 300,108 Q386,118 390,196", "#e8e8f4", 8))
        for k in range(5):
            t = k / 4
            x = 222 + 156 * t
            y = 170 - 56 * math.sin(math.pi * t)
            out.append(_lit_filled(poly(star_pts(x, y, 17 if k == 2 else 12, 7 if k == 2 else 5)), color, outline_of(color), 3))
    elif kind == "ribbon":
        out.append(_lit_filled("M380,176 C430,150 440,210 392,196 Z", color, ol, 3))
        out.append(_lit_filled("M392,190 L418,270 L398,256 L388,276 Z", color, ol, 3))
        out.append(_lit_filled("M388,186 L372,264 L392,252 Z", color2, ol, 3))
    elif kind == "feather":
        out.append(_lit_filled("M376,160 C420,60 470,40 450,80 C440,120 410,150 380,168 Z", color, ol, 3))
        out.append(line("M378,166 Q420,110 452,72", shade(color, -0.3), 3))
        out.append(_lit_bead(378, 166, 10, color2, ol, 3))
    return "", "".join(out)


# ---------------------------------------------------------------- eyes, lips, glasses, necklaces

def eyes_piece(iris, shadow=None, lash="#2b1d1d", shape_iris=None, liner=False, sparkle=False, rx=25, ry=27):
    out = []
    for cx, side in ((B.EYE_L, -1), (B.EYE_R, 1)):
        if shadow:
            out.append('<path d="M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" fill="%s" opacity="0.75"/>' % (
                fmt(cx - rx - 8), fmt(B.EYE_Y), fmt(cx), fmt(B.EYE_Y - ry * 3.1), fmt(cx + rx + 8), fmt(B.EYE_Y),
                fmt(cx), fmt(B.EYE_Y - ry * 1.2), fmt(cx - rx - 8), fmt(B.EYE_Y), shadow))
        out.append(B.eye(cx, B.EYE_Y, iris, rx=rx, ry=ry, lash=lash, lash_w=6, side=side, shape_iris=shape_iris))
        if liner:
            out.append(line("M%s,%s l%s,-10" % (fmt(cx + (rx + 2) * side), fmt(B.EYE_Y - 4), fmt(14 * side)), lash, 6))
        if sparkle:
            out.append(filled(poly(star_pts(cx + 24 * side, B.EYE_Y - 26, 8, 3, 4)), "#fff7a8", "#e0b000", 1.5))
    return "", "".join(out)


def lips_piece(color, kind="full", gloss=True):
    ol = shade(color, -0.35)
    out = []
    if kind == "heart":
        out.append(filled(heart_path(300, 304, 16), color, ol, 2.5))
    elif kind == "smile":
        out.append(filled("M279,296 Q300,292 321,296 Q316,322 300,322 Q284,322 279,296 Z", color, ol, 2.5))
        out.append(filled("M285,299 Q300,297 315,299 Q312,307 300,307 Q288,307 285,299 Z", "#ffffff", None, 0.1))
    elif kind == "pout":
        out.append(filled("M286,302 Q292,292 300,297 Q308,292 314,302 Q308,318 300,316 Q292,318 286,302 Z", color, ol, 2.5))
    elif kind == "thin":
        out.append(filled("M280,300 Q290,294 300,298 Q310,294 320,300 Q300,314 280,300 Z", color, ol, 2.5))
    else:
        out.append(filled("M279,301 Q288,290 300,296 Q312,290 321,301 Q312,318 300,318 Q288,318 279,301 Z", color, ol, 2.5))
    if kind != "heart":
        out.append(line("M283,302 Q300,306 317,302", ol, 2))
    if gloss:
        out.append('<ellipse cx="307" cy="310" rx="5" ry="2.5" fill="white" opacity="0.75"/>')
    return "", "".join(out)


def _glint(x, y, r=30):
    """The light on a lens, from the upper left: a short bright stroke and a dot."""
    return (line("M%s,%s l%s,%s" % (fmt(x - r * 0.62), fmt(y - r * 0.05), fmt(r * 0.3), fmt(-r * 0.42)), "white", 4.5,
                 'opacity="0.8"') +
            '<circle cx="%s" cy="%s" r="2.6" fill="white" opacity="0.8"/>' % (fmt(x - r * 0.2), fmt(y - r * 0.58)))


def _rim_light(x, y, r, color):
    """The highlight on the upper left of a round or square rim."""
    return line("M%s,%s A%s,%s 0 0,1 %s,%s" % (fmt(x - r * 0.94), fmt(y + r * 0.2), fmt(r), fmt(r), fmt(x - r * 0.2),
                                               fmt(y - r * 0.96)), shade(color, 0.55), 2.2, 'opacity="0.9"')


def glasses_piece(kind, color, lens=None):
    """Glasses, lit from the upper left: every lens has its glint, frames their highlight."""
    ol = outline_of(color)
    out = []
    lens_fill = lens or "none"
    lx, rx_, y = B.EYE_L, B.EYE_R, B.EYE_Y
    temples = line("M%d,%d L206,%d M%d,%d L394,%d" % (lx - 32, y - 6, y - 10, rx_ + 32, y - 6, y - 10), color, 5)
    if kind in ("round", "tinted"):
        for x in (lx, rx_):
            out.append('<circle cx="%d" cy="%d" r="31" fill="%s" fill-opacity="%s" stroke="%s" stroke-width="6"/>' % (
                x, y + 2, lens_fill, "0.55" if lens else "0", color))
            out.append(_rim_light(x, y + 2, 31, color) + _glint(x, y + 2, 24))
        out.append(line("M%d,%d Q300,%d %d,%d" % (lx + 30, y - 2, y - 14, rx_ - 30, y - 2), color, 5))
        out.append(temples)
    elif kind in ("square", "shades"):
        for x in (lx, rx_):
            out.append('<rect x="%d" y="%d" width="66" height="50" rx="10" fill="%s" fill-opacity="%s" stroke="%s" stroke-width="6"/>' % (
                x - 33, y - 22, lens_fill, "0.8" if kind == "shades" else ("0.45" if lens else "0"), color))
            out.append(line("M%d,%d L%d,%d Q%d,%d %d,%d L%d,%d" % (x - 32, y + 16, x - 32, y - 12, x - 32, y - 21, x - 22, y - 21,
                                                                x + 8, y - 21), shade(color, 0.55), 2.2, 'opacity="0.9"'))
            out.append(_glint(x, y + 2, 26))
        out.append(line("M%d,%d L%d,%d" % (lx + 33, y - 6, rx_ - 33, y - 6), color, 6))
        out.append(temples)
    elif kind == "cat":
        for x, s in ((lx, -1), (rx_, 1)):
            d = "M%d,%d Q%d,%d %d,%d Q%d,%d %d,%d Q%d,%d %d,%d Z" % (
                x - 34 * -s if False else x - 34, y - 10, x, y - 28, x + 34, y - 10,
                x + 30, y + 28, x, y + 26, x - 30, y + 28, x - 34, y - 10)
            out.append(filled(d, lens or "#ffffff", color, 6, 'fill-opacity="%s"' % ("0.45" if lens else "0")))
            wing = poly([(x + 30 * s, y - 16), (x + 46 * s, y - 30), (x + 36 * s, y - 4)])
            out.append(filled(wing, color, None, 3) + lit(wing))
            out.append(_glint(x, y + 2, 26))
        out.append(line("M%d,%d L%d,%d" % (lx + 32, y - 8, rx_ - 32, y - 8), color, 5))
        out.append(temples)
    elif kind == "heart":
        for x in (lx, rx_):
            out.append(filled(heart_path(x, y + 2, 30), lens or "#ff5c8a", color, 5, 'fill-opacity="0.75"'))
            out.append(lit(heart_path(x, y + 2, 30)) + _glint(x, y + 2, 24))
        out.append(line("M%d,%d Q300,%d %d,%d" % (lx + 26, y - 10, y - 18, rx_ - 26, y - 10), color, 5))
        out.append(temples)
    elif kind == "star":
        for x in (lx, rx_):
            out.append(filled(poly(star_pts(x, y + 4, 40, 20)), lens or "#ffe066", color, 5, 'fill-opacity="0.7"'))
            out.append(lit(poly(star_pts(x, y + 4, 40, 20))) + _glint(x, y + 6, 22))
        out.append(line("M%d,%d L%d,%d" % (lx + 22, y - 6, rx_ - 22, y - 6), color, 5))
        out.append(temples)
    elif kind == "aviator":
        for x, s in ((lx, -1), (rx_, 1)):
            d = "M%d,%d L%d,%d Q%d,%d %d,%d Q%d,%d %d,%d Z" % (x - 32, y - 20, x + 32, y - 20, x + 36, y + 30, x + 4 * s, y + 30, x - 36, y + 30, x - 32, y - 20)
            out.append(filled(d, lens or "#7fb8d8", color, 4, 'fill-opacity="0.65"'))
            out.append(lit(d) + _glint(x, y + 2, 28))
        out.append(line("M%d,%d L%d,%d M%d,%d Q300,%d %d,%d" % (lx + 32, y - 18, rx_ - 32, y - 18, lx + 30, y - 4, y - 12, rx_ - 30, y - 4), color, 4))
        out.append(temples)
    elif kind == "mask":
        d = ("M206,236 Q220,196 262,208 Q290,214 300,232 Q310,214 338,208 Q380,196 394,236 Q396,280 352,282 "
             "Q320,282 300,262 Q280,282 248,282 Q204,280 206,236 Z")
        hole = ("M240,248 Q262,226 286,248 Q262,266 240,248 Z M314,248 Q338,226 360,248 Q338,266 314,248 Z")
        out.append('<path d="%s %s" fill="%s" fill-rule="evenodd" stroke="%s" stroke-width="4"/>' % (d, hole, color, ol))
        out.append(lit(d + " " + hole).replace('fill="url(', 'fill-rule="evenodd" fill="url('))
        plume = "M394,236 C430,190 450,160 440,140 C430,180 410,200 390,220 Z"
        out.append(filled(plume, lens or "#ff8fd1", None, 2) + lit(plume))
        for x in (230, 370):
            out.append('<circle cx="%d" cy="268" r="5" fill="#fff6b0"/>' % x)
    elif kind == "goggles":
        out.append(line("M204,%d L396,%d" % (y - 4, y - 4), "#555", 12))
        for x in (lx, rx_):
            out.append('<circle cx="%d" cy="%d" r="34" fill="%s" fill-opacity="0.55" stroke="%s" stroke-width="9"/>' % (x, y, lens or "#9fe0ff", color))
            out.append(_rim_light(x, y, 36, color) + _glint(x, y, 26))
    elif kind == "half":
        for x in (lx, rx_):
            out.append(line("M%d,%d Q%d,%d %d,%d" % (x - 32, y - 10, x, y - 22, x + 32, y - 10), color, 9))
            out.append('<path d="M%d,%d Q%d,%d %d,%d" fill="none" stroke="%s" stroke-width="2.5" opacity="0.7"/>' % (x - 32, y - 10, x, y + 46, x + 32, y - 10, color))
            out.append(line("M%d,%d Q%d,%d %d,%d" % (x - 28, y - 13, x - 10, y - 20, x + 6, y - 19), shade(color, 0.55), 2.5))
            out.append(_glint(x, y + 4, 24))
        out.append(line("M%d,%d L%d,%d" % (lx + 32, y - 12, rx_ - 32, y - 12), color, 5))
        out.append(temples)
    return "", "".join(out)


# A choker's band round the neck: the neck shows between the chin (y 338 at its sides, 340 in
# the middle) and the shoulders (from y 350), from x 278 to 321; the band's round ends stop at
# its outline.
NECK_BAND = "M283,346 Q300,352 317,346"
NECK_BAND_LIGHT = "M285,345.5 Q300,351 315,345.5"


def necklace_piece(kind, color, color2=None):
    """Necklaces, drawn a third larger than life about the base of the neck so that chain and
    pendant read on a phone; chokers sit on the neck itself."""
    defs, svg = _necklace_piece(kind, color, color2)
    if kind in ("choker", "bow_choker"):
        return defs, svg
    return defs, '<g transform="translate(300 352) scale(1.35) translate(-300 -352)">%s</g>' % svg


def _necklace_piece(kind, color, color2=None):
    """Chains with their highlight, pendants and beads lit from the upper left."""
    color2 = color2 or shade(color, 0.5)
    ol = outline_of(color)
    out = []
    path_main = "M272,354 Q274,404 300,410 Q326,404 328,354"
    if kind == "pearls":
        for k in range(13):
            t = k / 12
            x = (1 - t) ** 2 * 272 + 2 * (1 - t) * t * 300 + t * t * 328
            yq = (1 - t) ** 2 * 354 + 2 * (1 - t) * t * 428 + t * t * 354
            x = 272 + 56 * t
            yq = 354 + 56 * math.sin(math.pi * t) * 0.95
            out.append(_lit_bead(x, yq, 6.5, color, shade(color, -0.3), 1.5))
    elif kind == "choker":
        out.append(line(NECK_BAND, outline_of(color), 12))
        out.append(line(NECK_BAND, color, 8))
        out.append(_band_light(NECK_BAND_LIGHT, color, 8))
        out.append(_lit_filled(heart_path(300, 362, 11), color2, None, 3))
    elif kind in ("heart", "star", "drop", "locket", "moon"):
        out.append(line(path_main, outline_of(color), 6))
        out.append(line(path_main, color, 3.5))
        out.append(line(path_main, shade(color, 0.6), 1.2, 'transform="translate(-0.8 -0.8)" opacity="0.9"'))
        if kind == "heart":
            out.append(_lit_filled(heart_path(300, 420, 15), color2, ol, 3))
        elif kind == "star":
            out.append(_lit_filled(poly(star_pts(300, 424, 18, 8)), color2, ol, 3))
        elif kind == "drop":
            out.append(_lit_filled("M300,408 C318,430 314,446 300,446 C286,446 282,430 300,408 Z", color2, ol, 3))
            out.append('<circle cx="295" cy="432" r="4" fill="white" opacity="0.8"/>')
        elif kind == "locket":
            oval = "M284,428 A16,19 0 1,0 316,428 A16,19 0 1,0 284,428 Z"
            out.append(_lit_filled(oval, color2, ol, 3))
            out.append(filled(heart_path(300, 428, 7), shade(color2, -0.25), None, 1))
        else:
            out.append(_lit_filled("M300,408 A20,20 0 1,0 318,438 A15,15 0 1,1 300,408 Z", color2, ol, 3))
    elif kind == "beads":
        for k in range(11):
            t = k / 10
            x = 272 + 56 * t
            yq = 354 + 52 * math.sin(math.pi * t)
            c = [color, color2, "#ffffff"][k % 3]
            out.append(_lit_bead(x, yq, 8, c, shade(c, -0.35), 2))
    elif kind == "layered":
        out.append(line("M276,352 Q300,392 324,352", color, 3))
        out.append(line("M270,356 Q300,430 330,356", color, 3))
        out.append(_lit_filled(poly(star_pts(300, 392, 9, 4)), color2, ol, 2))
        out.append(_lit_bead(300, 414, 8, color2, ol, 2))
    elif kind == "lei":
        for k in range(9):
            t = k / 8
            x = 262 + 76 * t
            yq = 352 + 70 * math.sin(math.pi * t)
            out.append(flower(x, yq, 19, [color, color2, "#ffffff"][k % 3], "#ffd34d", rot=k * 25))
    elif kind == "bow_choker":
        out.append(line(NECK_BAND, outline_of(color), 12))
        out.append(line(NECK_BAND, color, 8))
        out.append(_band_light(NECK_BAND_LIGHT, color, 8))
        out.append(_lit_filled("M300,352 C278,332 268,374 300,360 C332,374 322,332 300,352 Z", color2, ol, 3.5))
    elif kind == "gold_chain":
        out.append(line(path_main, color, 6))
        out.append(line(path_main, shade(color, -0.3), 2, 'stroke-dasharray="4 4"'))
        out.append(line(path_main, shade(color, 0.6), 1.2, 'transform="translate(-1 -1.2)" opacity="0.9"'))
        out.append(_lit_bead(300, 414, 10, color2, ol, 3))
    return "", "".join(out)


# ---------------------------------------------------------------- the tables

DRESSES = [
    dict(color="#ff8fb1", neck="sweet", straps=True, hem=860, hem_w=150, tiers=1, sash="#ffffff", pat="dots", ink="#ffffff"),
    dict(color="#8fd3ff", neck="boat", sleeve="puff", hem=1100, hem_w=230, shape="bell", deco="lace", sash="#5aa9e6"),
    dict(color="#ffe066", neck="square", sleeve="short", hem=800, hem_w=135, pat="flowers", ink="#ff8fb1", trim="#e0a800"),
    dict(color="#b9a2e8", neck="v", straps=True, hem=1100, hem_w=240, shape="bell", hem_style="scallop", skirt_pat="sparkle", ink="#ffffff", sash="#8c6fd1"),
    dict(color="#ff6b6b", neck="round", sleeve="cap", hem=760, hem_w=140, hem_style="zigzag", deco="heart"),
    dict(color="#7fd1b6", neck="sweet", straps=True, hem=720, hem_w=130, hem_style="scallop", skirt_color="#ffffff", deco="flower"),
    dict(color="#2d4a8a", neck="round", sleeve="short", hem=820, hem_w=140, deco="sailor", pat=None, skirt_pat="hstripes", ink="#ffffff"),
    dict(color="#ffffff", neck="sweet", straps=True, hem=1110, hem_w=250, shape="bell", tiers=2, trim="#c8d2f0", skirt_pat="sparkle", ink="#c8d2f0"),
    dict(color="#f7a8d8", neck="round", sleeve="long", hem=820, hem_w=130, pat="hearts", ink="#ffffff", deco="collar"),
    dict(color="#ffa552", neck="v", sleeve="elbow", hem=900, hem_w=150, pat="check", ink="#ffffff", sash="#c0562a"),
    dict(color="#3c3c58", neck="boat", straps=False, sleeve="three", hem=960, hem_w=120, shape="pencil", skirt_pat="stars", ink="#ffe066", deco="star"),
    dict(color="#c8f0a0", neck="round", sleeve="puff", hem=860, hem_w=155, tiers=2, trim="#7bc05a", deco="bow"),
]

TOPS = [
    dict(color="#ffffff", neck="round", sleeve="short", hem=640, deco="heart"),
    dict(color="#ff8fb1", neck="v", sleeve="long", hem=650, pat="stripes", ink="#ffffff"),
    dict(color="#8fd3ff", neck="round", sleeve="cap", hem=600, deco="bow"),
    dict(color="#ffe066", neck="square", sleeve=None, straps=True, hem=620, pat="dots", ink="#ffffff"),
    dict(color="#b9a2e8", neck="high", sleeve="long", hem=660, deco="star"),
    dict(color="#7fd1b6", neck="round", sleeve="puff", hem=620, deco="collar"),
    dict(color="#2d4a8a", neck="v", sleeve="elbow", hem=650, deco="sailor"),
    dict(color="#ff6b6b", neck="round", sleeve="short", hem=640, pat="check", ink="#ffffff", deco="pocket"),
    dict(color="#f4e4c1", neck="high", sleeve="three", hem=680, pat="hstripes", ink="#e0a070", flare=8),
    dict(color="#ffa552", neck="sweet", sleeve=None, straps=True, hem=600, deco="flower"),
    dict(color="#4a4a66", neck="round", sleeve="long", hem=660, pat="stars", ink="#ffe066"),
    dict(color="#f7a8d8", neck="boat", sleeve="puff", hem=610, pat="hearts", ink="#ffffff", deco="lace"),
]

SKIRTS = [
    dict(color="#ff8fb1", hem=760, hem_w=140, pleats=True),
    dict(color="#2d4a8a", hem=720, hem_w=120, pat="check", ink="#ff6b6b"),
    dict(color="#ffe066", hem=860, hem_w=150, pat="flowers", ink="#ff8fb1"),
    dict(color="#b9a2e8", hem=740, hem_w=150, hem_style="zigzag", tiers=1),
    dict(color="#ffffff", hem=1080, hem_w=210, shape="bell", tiers=2, trim="#c8d2f0"),
    dict(color="#3c3c58", hem=820, hem_w=96, shape="pencil"),
    dict(color="#8fd3ff", hem=780, hem_w=150, hem_style="scallop", pat="dots", ink="#ffffff"),
    dict(color="#ff6b6b", hem=720, hem_w=130, pleats=True, pat="check", ink="#ffffff"),
    dict(color="#7fd1b6", hem=960, hem_w=160, tiers=2),
    dict(color="#f7a8d8", hem=760, hem_w=165, hem_style="zigzag", pat="sparkle", ink="#ffffff"),
    dict(color="#6fa8dc", hem=730, hem_w=120, pat="stripes", ink="#ffffff", band="#ffffff"),
    dict(color="#c0562a", hem=880, hem_w=120, shape="tulip", pat="hearts", ink="#ffd1b0"),
]

TROUSERS = [
    dict(color="#4a6fa5", hem=1060, cuff=True, belt="#8a5a2b"),
    dict(color="#ff8fb1", hem=720),
    dict(color="#ffffff", hem=1060, wide=40),
    dict(color="#3c3c58", hem=1060, stripe="#ff6b8b"),
    dict(color="#7fd1b6", hem=900, cuff=True),
    dict(color="#5b7fb5", hem=1060, rips=True),
    dict(color="#ffe066", hem=740, pat="dots", ink="#ffffff"),
    dict(color="#b9a2e8", hem=1060, wide=60, pat="stars", ink="#ffffff"),
    dict(color="#c0562a", hem=1060, pat="check", ink="#f4e4c1"),
    dict(color="#2b2b2b", hem=1060, belt="#ff6b8b"),
    dict(color="#f7a8d8", hem=950, wide=20, pat="hearts", ink="#ffffff"),
    dict(color="#8fd3ff", hem=720, pat="stripes", ink="#ffffff", cuff=True),
]

GLOVES = [
    dict(color="#ffffff", top=680, kind="plain"),
    dict(color="#ffffff", top=520, kind="plain"),
    dict(color="#ff8fb1", top=680, kind="plain", cuff="#ffffff"),
    dict(color="#2b2b2b", top=540, kind="plain"),
    dict(color="#b9a2e8", top=660, kind="fingerless"),
    dict(color="#ff6b6b", top=670, kind="mitten", cuff="#ffffff"),
    dict(color="#8fd3ff", top=600, kind="plain", pat="dots"),
    dict(color="#ffe066", top=680, kind="fingerless", pat="stripes"),
    dict(color="#f7d7e8", top=530, kind="plain", pat="flowers"),
    dict(color="#7fd1b6", top=670, kind="mitten", pat="check"),
    dict(color="#c0562a", top=650, kind="plain", cuff="#f4e4c1"),
    dict(color="#3c3c58", top=560, kind="plain", pat="stars"),
]

BRACELETS = [
    dict(kind="bangle", color="#f5c542"), dict(kind="pearls", color="#fbf6ef"),
    dict(kind="beads", color="#ff6b8b", color2="#8fd3ff"), dict(kind="charm", color="#d9d9e6", color2="#ff6b8b"),
    dict(kind="watch", color="#ff8fb1", color2="#c0c0d0", both=False), dict(kind="cuff", color="#c0c0d0", color2="#6bd6ff"),
    dict(kind="double", color="#f5c542", color2="#d9d9e6"), dict(kind="string", color="#ff6b6b", color2="#ffe066"),
    dict(kind="bow", color="#b9a2e8", color2="#f7a8d8"), dict(kind="gems", color="#6bd6ff", color2="#ff8fd1"),
    dict(kind="beads", color="#7fd1b6", color2="#ffffff"), dict(kind="cuff", color="#f5c542", color2="#ff6b6b"),
]

SHOES = [
    dict(kind="ballet", color="#ff8fb1", color2="#ffffff"), dict(kind="sneaker", color="#8fd3ff"),
    dict(kind="heel", color="#ff6b6b"), dict(kind="boot", color="#8a5a2b", color2="#d9a066"),
    dict(kind="maryjane", color="#2b2b2b", color2="#f5c542"), dict(kind="rain", color="#ffe066", color2="#ff8fb1"),
    dict(kind="sandal", color="#f4e4c1", color2="#c0562a"), dict(kind="glass", color="#bfe6ff"),
    dict(kind="ankle", color="#b9a2e8", color2="#ffffff"), dict(kind="fluffy", color="#ffffff", color2="#f7d7e8"),
    dict(kind="flower", color="#7fd1b6", color2="#ffffff"), dict(kind="sneaker", color="#ff8fb1", color2="#ffffff"),
]

ACCESSORIES = [
    dict(kind="handbag", color="#ff8fb1"), dict(kind="clutch", color="#b9a2e8"), dict(kind="heart_bag", color="#ff6b6b"),
    dict(kind="basket", color="#d9a066"), dict(kind="wand", color="#ffe066"), dict(kind="parasol", color="#8fd3ff", color2="#ffffff"),
    dict(kind="bouquet", color="#ff8fb1", color2="#ffe066"), dict(kind="balloon", color="#ff6b8b"), dict(kind="teddy", color="#c8915c", color2="#f0d2b0"),
    dict(kind="fan", color="#f7a8d8", color2="#ffffff"), dict(kind="book", color="#6fa8dc", color2="#ffe066"), dict(kind="backpack_star", color="#ffd34d"),
]
ACC_ICON_BOX = {"wand": (360, 460, 330), "parasol": (300, 300, 330), "balloon": (370, 330, 260), "fan": (320, 560, 260),
                "bouquet": (30, 560, 260), "basket": (30, 660, 250), "handbag": (30, 680, 250), "clutch": (40, 650, 230),
                "heart_bag": (35, 680, 240), "teddy": (30, 680, 250), "book": (50, 650, 240), "backpack_star": (20, 680, 270)}

ORNAMENTS = [
    dict(kind="bow", color="#ff8fb1"), dict(kind="tiara", color="#d9dce8", color2="#6bd6ff"), dict(kind="flower_crown", color="#ff8fb1", color2="#ffe066"),
    dict(kind="headband", color="#b9a2e8", color2="#ff6b8b"), dict(kind="big_bow", color="#ff6b6b"), dict(kind="crown", color="#f5c542", color2="#fff3b0"),
    dict(kind="clips", color="#ffe066", color2="#8fd3ff"), dict(kind="hat", color="#f4e4c1", color2="#ff8fb1"), dict(kind="cat_ears", color="#2b2b2b", color2="#ff8fb1"),
    dict(kind="star_band", color="#ffe066"), dict(kind="ribbon", color="#8fd3ff", color2="#5aa9e6"), dict(kind="feather", color="#7fd1b6", color2="#f5c542"),
]

HAIRS = [
    dict(style="long_wavy", color="#f08db8"), dict(style="long_straight", color="#6a3f9a"), dict(style="bob", color="#e8532f"),
    dict(style="puffs", color="#f2d27a"), dict(style="twintails", color="#5aa9e6"), dict(style="bun", color="#8a4a26"),
    dict(style="braids", color="#d9a066"), dict(style="pixie", color="#2b2330"), dict(style="side_pony", color="#b9a2e8"),
    dict(style="curly", color="#5a3416"), dict(style="long_wavy", color="#fbf0c8"), dict(style="twintails", color="#ff6b8b"),
]

EYES = [
    dict(iris="#3f7fc8"), dict(iris="#4f8a3c", shadow="#ffb3d1"), dict(iris="#8a4fc8", shadow="#c9b3ff", liner=True),
    dict(iris="#ff5c8a", shape_iris="heart"), dict(iris="#e0a800", shape_iris="star", sparkle=True), dict(iris="#2aa198", shadow="#a8f0e0"),
    dict(iris="#6a4128", liner=True), dict(iris="#9b59b6", shadow="#ffd6a8", sparkle=True), dict(iris="#1f6fd1", shadow="#a8d8ff", liner=True),
    dict(iris="#c0392b", shadow="#ffc0c0"), dict(iris="#7a7a8c", sparkle=True), dict(iris="#16a085", shape_iris="heart", shadow="#d0ffd8"),
]

GLASSES = [
    dict(kind="round", color="#8a5a2b"), dict(kind="heart", color="#ff3d7f"), dict(kind="shades", color="#2b2b2b", lens="#2b2b3b"),
    dict(kind="cat", color="#b03a6e"), dict(kind="star", color="#e0a800"), dict(kind="aviator", color="#c0a050"),
    dict(kind="mask", color="#6a3f9a", lens="#ff8fd1"), dict(kind="square", color="#3c6fd1"), dict(kind="tinted", color="#ff8fb1", lens="#ffd1e6"),
    dict(kind="goggles", color="#ff6b6b"), dict(kind="half", color="#555566"), dict(kind="cat", color="#ffffff", lens="#8fd3ff"),
]

LIPS = [
    dict(color="#ff5c8a"), dict(color="#e0303f", kind="pout"), dict(color="#ff9eb5", kind="smile"),
    dict(color="#c0392b", kind="heart"), dict(color="#b06080", kind="thin"), dict(color="#ff7f50"),
    dict(color="#9b3b8c", kind="pout"), dict(color="#ffb3c6", kind="heart"), dict(color="#d2506e", kind="smile"),
    dict(color="#a83250"), dict(color="#ff8fb1", kind="thin"), dict(color="#8e44ad"),
]

NECKLACES = [
    dict(kind="pearls", color="#fbf6ef"), dict(kind="heart", color="#f5c542", color2="#ff5c8a"), dict(kind="choker", color="#2b2b2b", color2="#ff8fb1"),
    dict(kind="star", color="#d9d9e6", color2="#ffe066"), dict(kind="beads", color="#8fd3ff", color2="#ff8fb1"), dict(kind="drop", color="#d9d9e6", color2="#6bd6ff"),
    dict(kind="locket", color="#f5c542", color2="#f5c542"), dict(kind="layered", color="#f5c542", color2="#ff6b6b"), dict(kind="lei", color="#ff8fb1", color2="#ffe066"),
    dict(kind="bow_choker", color="#ff6b6b", color2="#ff6b6b"), dict(kind="gold_chain", color="#f5c542", color2="#6bd6ff"), dict(kind="moon", color="#d9d9e6", color2="#fff3b0"),
]


def piece(cat, n):
    """SVG (defs, body) of element n (1-based) of category cat."""
    i = n - 1
    if cat == 0:
        return dress_piece(**DRESSES[i])
    if cat == 1:
        return top_piece(**TOPS[i])
    if cat == 2:
        return skirt_piece(**SKIRTS[i])
    if cat == 3:
        return trousers_piece(**TROUSERS[i])
    if cat == 4:
        return gloves_piece(**GLOVES[i])
    if cat == 5:
        return bracelet_piece(**BRACELETS[i])
    if cat == 6:
        return shoe_piece(**SHOES[i])
    if cat == 7:
        return acc_piece(**ACCESSORIES[i])
    if cat == 8:
        return ornament_piece(**ORNAMENTS[i])
    if cat == 9:
        h = HAIRS[i]
        return B.hair(h["style"], h["color"])
    if cat == 10:
        return eyes_piece(**EYES[i])
    if cat == 11:
        return glasses_piece(**GLASSES[i])
    if cat == 12:
        return lips_piece(**LIPS[i])
    if cat == 13:
        return necklace_piece(**NECKLACES[i])
    raise ValueError(cat)


def icon(cat, n):
    """A dedicated icon (defs, svg, view box) for pieces whose crop of the body canvas would not
    name them; None where the icon is the piece itself, cropped to icon_box()."""
    if cat == 4:
        return glove_icon(**GLOVES[n - 1]) + ((0, 0, 160, 160),)
    if cat == 7:  # not cut by the hand that holds it
        x, y, size = icon_box(cat, n)
        return acc_piece(held=False, **ACCESSORIES[n - 1]) + ((x, y, size, size),)
    return None


def icon_box(cat, n):
    if cat == 7:
        return ACC_ICON_BOX.get(ACCESSORIES[n - 1]["kind"], ICON_BOX[7])
    if cat in (0, 2):
        # fit the box to the length of the piece
        hem = (DRESSES if cat == 0 else SKIRTS)[n - 1]["hem"]
        top = 340 if cat == 0 else 520
        size = max(hem + 40 - top, 300)
        return (300 - size / 2, top, size)
    if cat == 4:
        top = GLOVES[n - 1]["top"]
        size = max(800 - top, 220)
        return (160 - size / 2, 790 - size, size)
    if cat == 6:
        s = SHOES[n - 1]
        top = s.get("boot_top") or {"boot": 880, "rain": 900, "ankle": 990, "fluffy": 960}.get(s["kind"], 1010)
        size = max(1140 - top + 10, 180)
        return (300 - size / 2, 1140 - size, size)
    if cat == 3:
        hem = TROUSERS[n - 1]["hem"]
        size = max(hem + 30 - 520, 300)
        return (300 - size / 2, 520, size)
    return ICON_BOX[cat]
