"""The shared body template (one pose for all four characters), faces, default hair and wings.

Every layer is drawn on the same 600 x 1200 canvas, so any wardrobe piece fits every character.
Landmarks (canvas pixels, y down):
  head centre (300, 235), eyes at y 248 (x 262 and 338), mouth y 300
  neck 280..320, shoulders y 380, waist y 545, hips y 650
  hands centred at (150, 738) and (450, 738), ankles y 1060, soles y 1108
"""

from svgkit import (W, H, smooth, poly, sym, mirror_pts, offset_x, merged, filled, line, shade,
                    mix, outline_of, fmt, uid, heart_path, star_pts, volume)

CX = W / 2

# ---------------------------------------------------------------- landmarks (left side, top to bottom)

HEAD = [(300, 135), (352, 142), (386, 178), (392, 238), (384, 280), (356, 318), (300, 338),
        (244, 318), (216, 280), (208, 238), (214, 178), (248, 142)]
NECK_L = [(281, 300), (281, 362)]
# torso outline from the neck down to the top of the leg
TORSO_L = [(281, 352), (246, 370), (222, 384), (214, 404), (226, 450), (232, 490), (243, 545),
           (232, 600), (218, 650), (216, 680)]
# arm: outer line (shoulder to wrist) and inner line (armpit to wrist)
# (a relaxed arm: the upper arm hangs close to the body, the elbow is a little bent)
ARM_OUT = [(222, 384), (206, 405), (195, 470), (185, 548), (166, 628), (145, 702)]
ARM_IN = [(230, 440), (218, 500), (207, 556), (189, 632), (170, 704)]
HAND_C = (150, 738)
# leg: outer line and inner line, hip to ankle
LEG_OUT = [(216, 650), (218, 730), (232, 860), (236, 950), (254, 1062)]
LEG_IN = [(298, 700), (290, 770), (278, 862), (280, 950), (282, 1062)]
WAIST_Y, HIP_Y = 545, 650


def arm_shape(side="L", out_d=0.0, in_d=0.0, top=None, bottom=None):
    """Closed outline of an arm (optionally widened), cut to the y range [top, bottom]."""
    o = [(x - out_d, y) for x, y in ARM_OUT]
    i = [(x + in_d, y) for x, y in ARM_IN]
    if top is not None:
        o = _cut(o, top, bottom)
        i = _cut(i, top, bottom)
    pts = o + i[::-1]
    if side == "R":
        pts = mirror_pts(pts)
    return pts


def leg_shape(side="L", out_d=0.0, in_d=0.0, top=None, bottom=None):
    o = [(x - out_d, y) for x, y in LEG_OUT]
    i = [(x + in_d, y) for x, y in LEG_IN]
    if top is not None:
        o = _cut(o, top, bottom)
        i = _cut(i, top, bottom)
    pts = o + i[::-1]
    if top is None:
        pts.append((252, 644))  # keeps the smooth outline from bulging out at the hip
    if side == "R":
        pts = mirror_pts(pts)
    return pts


def _x_at(pts, y):
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        if y0 <= y <= y1:
            return x0 + (x1 - x0) * ((y - y0) / (y1 - y0) if y1 != y0 else 0)
    # extrapolate along the last or first segment
    (x0, y0), (x1, y1) = (pts[-2], pts[-1]) if y > pts[-1][1] else (pts[0], pts[1])
    return x0 + (x1 - x0) * (y - y0) / (y1 - y0)


def _cut(pts, top, bottom):
    top = pts[0][1] if top is None else top
    bottom = pts[-1][1] if bottom is None else bottom
    out = [(_x_at(pts, top), top)]
    out += [p for p in pts if top < p[1] < bottom]
    out.append((_x_at(pts, bottom), bottom))
    return out


def x_out_arm(y):
    return _x_at(ARM_OUT, y)


def x_in_arm(y):
    return _x_at(ARM_IN, y)


def x_torso(y):
    return _x_at(TORSO_L, y)


def x_leg_out(y):
    return _x_at(LEG_OUT, y)


def x_leg_in(y):
    return _x_at(LEG_IN, y)


# A relaxed hand, loosely closed, seen from the side of the thumb (left hand; the right one is
# its mirror image): back of the hand outwards, the thumb towards the body, the fingers curled
# under it. The fist has room for a handle: GRIP is where a handle passes through it.
_HAND = [(-4, -42), (-12, -22), (-18, -6), (-19, 10), (-15, 22), (-9, 30), (-1, 35), (7, 37), (13, 33),
         (16, 26), (21, 22), (26, 13), (28, 1), (26, -12), (21, -26), (19, -42)]
GRIP = (154, 748)


def hand_points(side="L", grow=0.0):
    cx, cy = HAND_C
    pts = []
    for x, y in _HAND:
        n = max(1e-6, (x * x + y * y) ** 0.5)
        pts.append((cx + x + grow * x / n, cy + y + grow * y / n))
    return mirror_pts(pts) if side == "R" else pts


def hand_path(side="L", grow=0.0):
    return smooth(hand_points(side, grow))


def hand_lines(side="L"):
    """Path data of the creases of a hand: the thumb against the palm, the curled fingers."""
    cx, cy = HAND_C
    d = [((cx + 19, cy - 22), (cx + 10, cy - 2), (cx + 16, cy + 22)),
         ((cx - 17, cy + 4), (cx - 4, cy + 8), (cx + 8, cy + 4)),
         ((cx - 14, cy + 16), (cx - 3, cy + 21), (cx + 9, cy + 16)),
         ((cx - 8, cy + 27), (cx + 1, cy + 31), (cx + 10, cy + 27))]
    out = []
    for a, b, c in d:
        if side == "R":
            a, b, c = (W - a[0], a[1]), (W - b[0], b[1]), (W - c[0], c[1])
        out.append("M%s,%s Q%s,%s %s,%s" % (fmt(a[0]), fmt(a[1]), fmt(b[0]), fmt(b[1]), fmt(c[0]), fmt(c[1])))
    return " ".join(out)


def foot_path(side="L", grow=0.0):
    g = grow
    pts = [(252 - g, 1052), (284 + g, 1052), (288 + g, 1080), (282 + g, 1104 + g), (250, 1110 + g),
           (228 - g, 1104 + g), (236 - g, 1084)]
    if side == "R":
        pts = mirror_pts(pts)
    return smooth(pts)


def torso_path(grow=0.0, bottom=None):
    pts = offset_x(TORSO_L, grow)
    if bottom is not None:
        pts = _cut(pts, None, bottom)
    return smooth(sym(pts), tension=0.9)


def silhouette_paths():
    """The bare body's shapes (used for outlines and as the mask that puts hair behind it)."""
    shapes = [smooth(HEAD), poly([(281, 300), (319, 300), (319, 370), (281, 370)]), torso_path()]
    # hips to the top of the legs
    shapes.append(smooth([(219, 640), (381, 640), (380, 690), (302, 712), (298, 712), (220, 690)], tension=0.35))
    for s in "LR":
        shapes.append(smooth(arm_shape(s), tension=0.8))
        shapes.append(hand_path(s))
        shapes.append(smooth(leg_shape(s), tension=0.8))
        shapes.append(foot_path(s))
    return shapes


def behind_body_mask(mid, spread=4):
    """A mask that hides whatever lies over the body: for the back part of hair and the like."""
    paths = silhouette_paths()
    head = "".join('<path d="%s"/>' % d for d in paths[:2])
    rest = "".join('<path d="%s"/>' % d for d in paths[2:])
    return ('<mask id="%s" maskUnits="userSpaceOnUse" x="0" y="0" width="%d" height="%d">'
            '<rect width="%d" height="%d" fill="white"/>'
            '<g fill="black" stroke="black" stroke-width="4">%s</g>'
            '<g fill="black" stroke="black" stroke-width="%d" stroke-linejoin="round">%s</g></mask>') % (
        mid, W, H, W, H, head, spread * 2, rest)


# ---------------------------------------------------------------- characters

CHARACTERS = [
    # folder, name, skin, eyes, hair colour, hair style, base suit, lips, brows
    dict(folder="Character1", name="Dinah", skin="#f6d2b8", iris="#4f8a3c", hair="#8a4a26",
         style="long_wavy", suit="#f29ab8", lips="#e0707a", wings="#ff9ccf", face="freckles"),
    dict(folder="Character2", name="Aria", skin="#fde3d3", iris="#3f7fc8", hair="#f2d27a",
         style="long_straight", suit="#b9a2e8", lips="#ef8a98", wings="#8fd3ff", face="mark"),
    dict(folder="Character3", name="Philip", skin="#e6b48e", iris="#6a4128", hair="#2b2330",
         style="bob", suit="#7fd1b6", lips="#c9656b", wings="#9ee88f", face="straight"),
    dict(folder="Character4", name="Mila", skin="#8d5a3c", iris="#5a3416", hair="#1f1713",
         style="puffs", suit="#ffd166", lips="#b14d5c", wings="#ffcf5a", face="studs"),
]
ANIM_FOLDERS = ["Dinah", "Aria", "Philip", "Character4"]


def body_layer(ch):
    """Body with the base outfit (a plain bandeau top and shorts), without the head."""
    skin = ch["skin"]
    ol = outline_of(skin)
    shapes = []
    for s in "LR":
        shapes.append(smooth(leg_shape(s), tension=0.8))
        shapes.append(foot_path(s))
    shapes.append(smooth([(219, 640), (381, 640), (380, 690), (302, 712), (298, 712), (220, 690)], tension=0.35))
    shapes.append(poly([(281, 296), (319, 296), (319, 370), (281, 370)]))
    shapes.append(torso_path())
    for s in "LR":
        shapes.append(smooth(arm_shape(s), tension=0.8))
        shapes.append(hand_path(s))
    out = [merged(shapes, skin, ol, 3), volume(shapes, 100, 500, 0.11)]
    # soft shading
    shade_c = shade(skin, -0.12)
    out.append('<path d="%s" fill="%s"/>' % (poly([(281, 300), (319, 300), (319, 330), (300, 342), (281, 330)]), shade_c))
    for s in "LR":
        # knees and the creases of the hands
        kx = 258 if s == "L" else 342
        out.append(line("M%s,866 q8,6 16,0" % fmt(kx - 8), shade(skin, -0.2), 2.5))
        out.append(line(hand_lines(s), shade(skin, -0.28), 2.5))
    # base suit: vest and shorts
    suit = ch["suit"]
    vest = smooth(sym(offset_x([(262, 436), (240, 430), (232, 452), (238, 490), (246, 545),
                                (236, 600), (222, 650)], 1)), tension=0.9)
    shorts = smooth([(226, 620), (374, 620), (380, 698), (318, 710), (300, 700), (282, 710), (220, 698)],
                    tension=0.45)
    out.append(merged([vest, shorts], suit, outline_of(suit), 2.5))
    out.append(volume([vest, shorts], 200, 400))
    out.append(line("M244,432 Q300,452 356,432", outline_of(suit), 3))
    out.append(line("M226,622 L374,622", shade(suit, -0.2), 4))
    return "".join(out)


def face_layer(ch):
    """Head: face shape, ears, default eyes, brows, nose, mouth and cheeks."""
    skin = ch["skin"]
    ol = outline_of(skin)
    ears = [smooth([(214, 232), (196, 236), (194, 266), (212, 280)]),
            smooth([(386, 232), (404, 236), (406, 266), (388, 280)])]
    out = [merged(ears + [smooth(HEAD)], skin, ol, 3)]
    out.append(default_eyes(ch))
    brow = shade(ch["hair"], -0.1) if ch["hair"] != "#f2d27a" else "#b88d3c"
    face = ch.get("face")
    if face == "straight":
        out.append(line("M242,202 Q262,197 284,200", brow, 5))
        out.append(line("M316,200 Q338,197 358,202", brow, 5))
    elif face == "studs":
        out.append(line("M240,206 Q262,192 284,202", brow, 7))
        out.append(line("M316,202 Q338,192 360,206", brow, 7))
    else:
        out.append(line("M240,204 Q262,192 284,202", brow, 5))
        out.append(line("M316,202 Q338,192 360,204", brow, 5))
    if face == "freckles":
        for x, y in ((230, 276), (242, 272), (236, 284), (370, 276), (358, 272), (364, 284), (292, 262), (308, 262)):
            out.append('<circle cx="%d" cy="%d" r="2.6" fill="%s" opacity="0.7"/>' % (x, y, shade(skin, -0.35)))
    elif face == "mark":
        out.append('<circle cx="356" cy="278" r="3" fill="%s"/>' % shade(skin, -0.55))
    elif face == "studs":
        # gold studs with a hanging bead, large enough to read on the girl at a phone's size,
        # lit from the upper left like the wardrobe
        for x in (198, 402):
            out.append('<path d="M%d,283 V292" stroke="#b8860b" stroke-width="3"/>' % x)
            out.append('<circle cx="%d" cy="298" r="6" fill="#ff8fb1" stroke="#b0476a" stroke-width="2.5"/>' % x)
            out.append('<circle cx="%d" cy="276" r="9.5" fill="#f5c542" stroke="#8a6408" stroke-width="3"/>' % x)
            out.append('<circle cx="%d" cy="273" r="3" fill="#fff6c0"/>' % (x - 3))
            out.append('<circle cx="%d" cy="296" r="1.8" fill="#ffffff" opacity="0.9"/>' % (x - 2))
    out.append(line("M298,266 Q296,280 304,282", shade(skin, -0.3), 3))
    out.append(line("M286,300 Q300,312 314,300", shade(ch["lips"], -0.25), 4))
    out.append('<ellipse cx="238" cy="290" rx="18" ry="10" fill="#ff7f9a" opacity="0.35"/>')
    out.append('<ellipse cx="362" cy="290" rx="18" ry="10" fill="#ff7f9a" opacity="0.35"/>')
    return "".join(out)


EYE_L, EYE_R, EYE_Y = 262, 338, 248


def eye(cx, cy, iris, rx=23, ry=25, lash="#2b1d1d", lash_w=5, extra_lash=True, side=1, pupil="#1c1010",
        white="#ffffff", iris_r=None, highlight=True, shape_iris=None):
    ir = iris_r or min(rx, ry) * 0.78
    out = ['<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" stroke="%s" stroke-width="2"/>'
           % (fmt(cx), fmt(cy), fmt(rx), fmt(ry), white, shade(lash, 0.3))]
    cid = uid("eye")
    out.append('<clipPath id="%s"><ellipse cx="%s" cy="%s" rx="%s" ry="%s"/></clipPath>' % (
        cid, fmt(cx), fmt(cy), fmt(rx), fmt(ry)))
    out.append('<g clip-path="url(#%s)">' % cid)
    if shape_iris == "heart":
        out.append('<path d="%s" fill="%s"/>' % (heart_path(cx, cy + 2, ir * 0.95), iris))
    elif shape_iris == "star":
        out.append('<path d="%s" fill="%s"/>' % (poly(star_pts(cx, cy + 2, ir * 1.1, ir * 0.5)), iris))
    else:
        out.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(cx), fmt(cy + 3), fmt(ir), iris))
        out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity="0.5"/>' % (
            fmt(cx), fmt(cy + 3 + ir * 0.35), fmt(ir * 0.6), shade(iris, 0.35)))
        out.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(cx), fmt(cy + 3), fmt(ir * 0.48), pupil))
    out.append("</g>")
    if highlight:
        out.append('<circle cx="%s" cy="%s" r="%s" fill="white"/>' % (fmt(cx + 6 * side), fmt(cy - 5), fmt(ir * 0.32)))
        out.append('<circle cx="%s" cy="%s" r="%s" fill="white" opacity="0.8"/>' % (
            fmt(cx - 6 * side), fmt(cy + 9), fmt(ir * 0.16)))
    # upper lash line
    out.append(line("M%s,%s Q%s,%s %s,%s" % (fmt(cx - rx - 2), fmt(cy - 2), fmt(cx), fmt(cy - ry * 1.35),
                                             fmt(cx + rx + 2), fmt(cy - 2)), lash, lash_w))
    if extra_lash:
        ox = cx + (rx + 1) * side
        out.append(line("M%s,%s l%s,-9" % (fmt(ox - 3 * side), fmt(cy - 8), fmt(9 * side)), lash, lash_w * 0.7))
        out.append(line("M%s,%s l%s,-5" % (fmt(ox - 1 * side), fmt(cy - 1), fmt(9 * side)), lash, lash_w * 0.6))
    return "".join(out)


def default_eyes(ch):
    return eye(EYE_L, EYE_Y, ch["iris"], side=-1) + eye(EYE_R, EYE_Y, ch["iris"], side=1)


# ---------------------------------------------------------------- hair

def hair(style, color, sway=0.0, mid=None):
    """A hairstyle as one layer: the back part is masked so it seems to lie behind the body, the
    fringe and the locks lie in front. `sway` moves the hair ends sideways (animation frames)."""
    hl = shade(color, 0.25)
    ol = outline_of(color)
    mid = mid or uid("behind")
    s = sway
    back, front = [], []
    cap = smooth([(206, 250), (204, 190), (226, 140), (268, 112), (300, 106), (332, 112), (374, 140),
                  (396, 190), (394, 250), (380, 214), (356, 186), (320, 176), (300, 184), (270, 176),
                  (240, 188), (218, 214)])
    if style == "long_wavy":
        back.append(smooth([(210, 200), (188, 300), (176, 420), (186 + s, 520), (170 + s, 600), (220 + s, 640),
                            (300 + s, 610), (380 + s, 640), (430 + s, 600), (414 + s, 520), (424, 420),
                            (412, 300), (390, 200), (300, 120)]))
        front.append(cap)
        front.append(smooth([(206, 230), (198, 300), (190, 380), (206 + s, 460), (196 + s, 520), (226 + s, 500),
                             (226, 430), (222, 340), (222, 262)]))
        front.append(smooth([(394, 230), (402, 300), (410, 380), (394 + s, 460), (404 + s, 520), (374 + s, 500),
                             (374, 430), (378, 340), (378, 262)]))
        waves = ["M%s,%s q10,30 -2,60" % (fmt(206), fmt(330)), "M%s,330 q-10,30 2,60" % fmt(394)]
    elif style == "long_straight":
        back.append(smooth([(212, 190), (196, 320), (190, 470), (192 + s, 600), (300 + s, 618), (408 + s, 600),
                            (410, 470), (404, 320), (388, 190), (300, 118)], tension=0.7))
        front.append(smooth([(206, 250), (204, 190), (226, 140), (268, 112), (300, 106), (332, 112), (374, 140),
                             (396, 190), (394, 250), (378, 200), (340, 168), (290, 160), (250, 178), (224, 214)]))
        front.append(smooth([(206, 228), (200, 330), (202, 450), (208 + s, 560), (232 + s, 556), (228, 440),
                             (224, 330), (222, 250)], tension=0.7))
        front.append(smooth([(394, 228), (400, 330), (398, 450), (392 + s, 560), (368 + s, 556), (372, 440),
                             (376, 330), (378, 250)], tension=0.7))
        waves = ["M220,300 L222,420", "M380,300 L378,420"]
    elif style == "bob":
        back.append(smooth([(206, 180), (188, 260), (186 + s * 0.5, 338), (230, 350), (300, 340), (370, 350),
                            (414 + s * 0.5, 338), (412, 260), (394, 180), (300, 112)]))
        front.append(smooth([(198, 250), (200, 180), (224, 134), (268, 108), (300, 104), (332, 108), (376, 134),
                             (400, 180), (402, 250), (388, 206), (380, 196), (220, 196), (212, 206)]))
        front.append(smooth([(200, 230), (192, 300), (190 + s * 0.5, 344), (228 + s * 0.5, 346), (224, 290),
                             (220, 240)]))
        front.append(smooth([(400, 230), (408, 300), (410 + s * 0.5, 344), (372 + s * 0.5, 346), (376, 290),
                             (380, 240)]))
        waves = ["M240,150 L236,196", "M300,140 L300,196", "M360,150 L364,196"]
    elif style == "puffs":
        back.append(smooth([(208, 200), (206, 270), (300, 150), (394, 270), (392, 200), (300, 120)]))
        for cx in (196, 404):
            dx = s * 0.4
            pts = []
            import math
            for k in range(14):
                a = math.radians(k * 360 / 14)
                r = 64 + (8 if k % 2 else 0)
                pts.append((cx + dx + r * math.cos(a), 150 + r * math.sin(a)))
            front.append(smooth(pts))
        front.append(smooth([(206, 250), (204, 190), (226, 140), (268, 116), (300, 110), (332, 116), (374, 140),
                             (396, 190), (394, 250), (380, 206), (340, 180), (300, 176), (260, 180), (220, 206)]))
        waves = ["M170,140 q12,-10 22,4", "M408,140 q12,-10 22,4", "M262,150 q14,-10 26,2"]
    elif style == "twintails":
        front.append(cap)
        for sx in (-1, 1):
            def X(x):
                return CX + sx * x
            back.append(smooth([(X(96), 150), (X(150), 140), (X(176), 220), (X(170) + s, 360), (X(186) + s, 480),
                                (X(150) + s, 560), (X(140) + s, 470), (X(128) + s, 360), (X(104), 230)]))
            front.append(smooth([(X(92), 140), (X(112), 128), (X(122), 150), (X(104), 162)]))
        waves = ["M150,260 q12,60 -4,120", "M450,260 q-12,60 4,120"]
    elif style == "bun":
        front.append(smooth([(300, 24), (346, 40), (356, 84), (330, 118), (270, 118), (244, 84), (254, 40)]))
        front.append(cap)
        front.append(smooth([(206, 230), (200, 280), (214, 300), (222, 262)]))
        front.append(smooth([(394, 230), (400, 280), (386, 300), (378, 262)]))
        waves = ["M272,60 q28,-16 56,0", "M262,88 q38,-14 76,0"]
    elif style == "braids":
        front.append(cap)
        for sx in (-1, 1):
            for k in range(8):
                y = 260 + k * 44
                x = CX + sx * (92 - k * 2) + (s * k / 8)
                front.append(smooth([(x - 24, y), (x, y - 26), (x + 24, y), (x, y + 28)]))
            front.append(smooth([(CX + sx * 78 + s - 12, 620), (CX + sx * 78 + s + 12, 620), (CX + sx * 78 + s + 8, 660),
                                 (CX + sx * 78 + s - 8, 660)]))
        waves = ["M216,300 l8,10", "M384,300 l-8,10"]
    elif style == "pixie":
        front.append(smooth([(200, 262), (196, 180), (224, 130), (270, 108), (320, 106), (368, 124), (398, 170),
                             (404, 250), (388, 226), (372, 196), (330, 190), (282, 214), (246, 222), (222, 236)]))
        waves = ["M250,150 q30,10 60,-4", "M330,140 q20,10 40,30"]
    elif style == "side_pony":
        front.append(cap)
        back.append(smooth([(368, 150), (430, 150), (468, 230), (460 + s, 360), (476 + s, 470), (440 + s, 520),
                            (420 + s, 420), (418, 300), (400, 220)]))
        front.append(smooth([(392, 148), (414, 138), (424, 160), (404, 172)]))
        waves = ["M446,260 q10,50 -4,100"]
    elif style == "curly":
        import math
        pts = []
        for k in range(22):
            a = math.radians(180 + k * 360 / 22)
            r = 150 + (14 if k % 2 else 0)
            pts.append((CX + r * math.cos(a) * 1.0 + (s if math.sin(a) > 0.3 else 0), 260 + r * math.sin(a) * 1.35))
        back.append(smooth(pts))
        cpts = []
        for k in range(12):
            t = k / 11
            a = math.radians(180 + 180 * t)
            cpts.append((CX + 104 * math.cos(a), 210 + 104 * math.sin(a) * 1.0))
        front.append(smooth([(198, 250)] + cpts + [(402, 250), (388, 206), (340, 180), (300, 188), (260, 180), (212, 206)]))
        waves = ["M230,150 q10,-12 24,-2", "M290,118 q12,-12 26,0", "M350,140 q12,-10 22,4"]
    else:
        raise ValueError(style)
    out = []
    defs = ""
    if back:
        defs = behind_body_mask(mid)
        out.append('<g mask="url(#%s)">%s</g>' % (mid, merged(back, shade(color, -0.12), ol, 3)))
    out.append(merged(front, color, ol, 3))
    for w in waves:
        out.append(line(w, hl, 5, 'opacity="0.8"'))
    out.append(line("M250,140 Q280,124 312,128", hl, 7, 'opacity="0.7"'))
    return defs, "".join(out)


# ---------------------------------------------------------------- wings (behind the body)

def wings(color, flap):
    """flap 0..1: how far the wings are folded (frames of the beat)."""
    k = 1.0 - 0.38 * flap
    ol = outline_of(color)
    light = shade(color, 0.45)

    def wing(side):
        sx = -1 if side == "L" else 1

        def X(x):
            return CX + sx * (x * k)
        upper = smooth([(X(10), 430), (X(90), 300), (X(210), 230), (X(262), 270), (X(240), 400), (X(120), 470)])
        lower = smooth([(X(10), 470), (X(150), 500), (X(220), 600), (X(170), 700), (X(70), 650)])
        veins = "M%s,440 Q%s,330 %s,270 M%s,470 Q%s,560 %s,650" % (
            fmt(X(12)), fmt(X(120)), fmt(X(220)), fmt(X(12)), fmt(X(110)), fmt(X(170)))
        return (filled(upper, light, ol, 4, 'fill-opacity="0.85"') + filled(lower, light, ol, 4, 'fill-opacity="0.85"') +
                '<path d="%s" fill="%s" opacity="0.45"/>' % (smooth([(X(40), 420), (X(120), 330), (X(200), 280),
                                                                      (X(200), 380), (X(110), 440)]), color) +
                line(veins, ol, 3, 'opacity="0.6"'))
    return wing("L") + wing("R") + "".join(
        '<circle cx="%s" cy="%s" r="6" fill="white" opacity="0.9"/>' % (fmt(CX + sx * 160 * k), fmt(y))
        for sx, y in ((-1, 320), (1, 320), (-1, 600), (1, 600)))
