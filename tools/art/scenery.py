"""Full-screen backgrounds of the play scene (and the home, splash and loading pictures).

A background is 1200 x 2000 px (12 x 20 units at 100 px per unit). With the aspect scaling of the
backgrounds (x1.47 or x1.55 below aspect 0.6, x1.75 above 0.63, x1.95 above 0.7, the scene's own
scale of at least 1.47 in between) it covers a view 28 units high for every portrait aspect from
0.46 to 0.75. The ground starts at about y = 1250.
"""

import math
import random

from svgkit import fmt, smooth, poly, shade, mix, flower, star_pts, heart_path, line, filled, uid, font

BW, BH = 1200, 2000
COUNT = 12
# The ground of every background starts at about y 1250 px, so that the character's feet (soles
# at world y -7.1 with the recommended character scale) stand on it at every background scale.
GROUND = 1250
THEMES = ["garden", "beach", "city", "ballroom", "bedroom", "winter", "park", "stage", "forest", "cafe",
          "night", "castle"]


def icon_view():
    return (60, 560, 1080, 1080)


def grad(top, bottom, y0=0, y1=BH, x=0, w=BW, extra=""):
    gid = uid("g")
    return ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient><rect x="%s" y="%s" width="%s" height="%s" '
            'fill="url(#%s)" %s/>') % (gid, top, bottom, fmt(x), fmt(y0), fmt(w), fmt(y1 - y0), gid, extra)


def cloud(x, y, s, c="#ffffff", op=0.95):
    return ('<g fill="%s" opacity="%s"><ellipse cx="%s" cy="%s" rx="%s" ry="%s"/><circle cx="%s" cy="%s" r="%s"/>'
            '<circle cx="%s" cy="%s" r="%s"/></g>') % (
        c, op, fmt(x), fmt(y), fmt(110 * s), fmt(40 * s), fmt(x - 40 * s), fmt(y - 26 * s), fmt(46 * s),
        fmt(x + 34 * s), fmt(y - 36 * s), fmt(56 * s))


def hills(y, c, amp=60, seed=1, n=5):
    rnd = random.Random(seed)
    pts = [(-50, BH + 10), (-50, y)]
    for i in range(n + 1):
        pts.append((i * BW / n, y - rnd.uniform(0, amp)))
    pts += [(BW + 50, y), (BW + 50, BH + 10)]
    return '<path d="%s" fill="%s"/>' % (smooth(pts, tension=0.7), c)


def tree(x, y, s, leaf="#5dbb63", trunk="#8a5a2b"):
    return (filled(poly([(x - 16 * s, y), (x + 16 * s, y), (x + 10 * s, y - 160 * s), (x - 10 * s, y - 160 * s)]), trunk, None, 4) +
            '<g fill="%s" stroke="%s" stroke-width="4"><circle cx="%s" cy="%s" r="%s"/><circle cx="%s" cy="%s" r="%s"/>'
            '<circle cx="%s" cy="%s" r="%s"/></g>' % (
                leaf, shade(leaf, -0.3), fmt(x), fmt(y - 230 * s), fmt(95 * s), fmt(x - 70 * s), fmt(y - 170 * s),
                fmt(70 * s), fmt(x + 70 * s), fmt(y - 170 * s), fmt(70 * s)))


def pine(x, y, s, c="#2f7d4f", snow=False):
    out = filled(poly([(x - 12 * s, y), (x + 12 * s, y), (x + 12 * s, y - 40 * s), (x - 12 * s, y - 40 * s)]), "#6b4226", None, 3)
    for k in range(3):
        yy = y - 40 * s - k * 70 * s
        w = (110 - k * 25) * s
        out += filled(poly([(x - w, yy), (x + w, yy), (x, yy - 130 * s)]), c, None, 4)
        if snow:
            out += filled(poly([(x - w * 0.45, yy - 75 * s), (x + w * 0.45, yy - 75 * s), (x, yy - 130 * s)]), "#ffffff", "#c8d8ee", 3)
    return out


def sparkles(n, seed, area=(0, 0, BW, 1200), c="#ffffff", r=(3, 8)):
    rnd = random.Random(seed)
    out = []
    for _ in range(n):
        x = rnd.uniform(area[0], area[2])
        y = rnd.uniform(area[1], area[3])
        rr = rnd.uniform(*r)
        out.append('<path d="%s" fill="%s" opacity="%s"/>' % (poly(star_pts(x, y, rr * 2, rr * 0.6, 4)), c, fmt(rnd.uniform(0.5, 1))))
    return "".join(out)


def _feet_spot(x, y):
    """Where the character's feet stand at the usual scales: kept free of flowers and the like."""
    return ((x - 600) / 230) ** 2 + ((y - 1480) / 150) ** 2 < 1


def background(n, **options):
    """Background n's drawing; `options` go to its theme (the night sky's `clear`)."""
    theme = THEMES[n]
    f = globals()["_" + theme]
    return f(**options)


def _garden():
    out = [grad("#8fd3ff", "#dff4ff", 0, 1300)]
    out += [cloud(250, 300, 1.3), cloud(900, 450, 1.0), cloud(650, 180, 0.7)]
    out.append(hills(1180, "#a8e08a", 80, 3))
    out.append('<rect x="0" y="1060" width="1200" height="220" fill="#5dbb63"/>')
    for x in range(0, 1240, 70):
        out.append(filled(poly([(x, 1270), (x, 1110), (x + 25, 1080), (x + 50, 1110), (x + 50, 1270)]), "#ffffff", "#c8c8d8", 4))
    out.append('<rect x="0" y="1150" width="1200" height="22" fill="#ffffff" stroke="#c8c8d8" stroke-width="4"/>')
    out.append(grad("#8fdc74", "#4fa84a", 1250, BH))
    rnd = random.Random(5)
    for _ in range(38):
        x, y = rnd.uniform(20, 1180), rnd.uniform(1300, 1980)
        if _feet_spot(x, y):
            continue
        out.append(flower(x, y, rnd.uniform(26, 44), rnd.choice(["#ff8fb1", "#ffe066", "#ffffff", "#b9a2e8", "#ff6b6b"]), "#ffd34d", rot=rnd.uniform(0, 70)))
    return "".join(out)


def _beach():
    out = [grad("#5ec2ff", "#ffe8c0", 0, 1100)]
    out.append('<circle cx="920" cy="300" r="110" fill="#fff2a0"/><circle cx="920" cy="300" r="150" fill="#fff2a0" opacity="0.35"/>')
    out += [cloud(260, 360, 1.1), cloud(600, 200, 0.7)]
    out.append(grad("#2aa9d8", "#7fe0f0", 1000, 1280))
    for y in (1060, 1130, 1200):
        out.append(line("M0,%d q50,-14 100,0 t100,0 t100,0 t100,0 t100,0 t100,0 t100,0 t100,0 t100,0 t100,0 t100,0 t100,0" % y, "#ffffff", 6, 'opacity="0.6"'))
    out.append('<path d="M0,1260 Q600,1200 1200,1260 L1200,2000 L0,2000 Z" fill="#f7dca0"/>')
    out.append('<path d="M0,1262 Q600,1202 1200,1262" fill="none" stroke="#ffffff" stroke-width="14" opacity="0.8"/>')
    # palm
    out.append('<path d="M1080,1500 Q1050,1200 1110,950" fill="none" stroke="#a0662e" stroke-width="44" stroke-linecap="round"/>')
    for a in (-150, -110, -60, -20, 20):
        r = math.radians(a)
        out.append(filled("M1110,950 Q%s,%s %s,%s Q%s,%s 1110,950 Z" % (
            fmt(1110 + 180 * math.cos(r)), fmt(950 + 120 * math.sin(r) - 60), fmt(1110 + 300 * math.cos(r)), fmt(950 + 220 * math.sin(r) + 60),
            fmt(1110 + 160 * math.cos(r)), fmt(950 + 100 * math.sin(r) + 40)), "#3fae5a", "#2a7a3e", 5))
    rnd = random.Random(7)
    for _ in range(8):
        x, y = rnd.uniform(60, 1100), rnd.uniform(1600, 1950)
        out.append(filled("M%s,%s q30,-50 60,0 z" % (fmt(x), fmt(y)), rnd.choice(["#ffb3c6", "#ffe0b0", "#ffffff"]), None, 3))
    out.append('<path d="M120,1700 l60,-34 l60,34 l-60,34 z" fill="#ff6b8b" opacity="0.9"/>')
    return "".join(out)


def _city():
    out = [grad("#ffc8a8", "#ffeecf", 0, 1300)]
    rnd = random.Random(11)
    x = -20
    while x < 1200:
        w = rnd.uniform(150, 240)
        h = rnd.uniform(500, 900)
        c = rnd.choice(["#b9a2e8", "#8fb8e8", "#f7a8d8", "#9ad1c4", "#ffd28f"])
        out.append(filled(poly([(x, 1300), (x, 1300 - h), (x + w, 1300 - h), (x + w, 1300)]), c, None, 4))
        for wy in range(int(1300 - h + 40), 1240, 90):
            for wx in range(int(x + 25), int(x + w - 40), 60):
                out.append('<rect x="%d" y="%d" width="34" height="50" rx="6" fill="%s"/>' % (wx, wy, rnd.choice(["#fff7c8", "#fffbe8", shade(c, -0.25)])))
        x += w + rnd.uniform(0, 20)
    out.append('<rect x="0" y="1290" width="1200" height="160" fill="#c8c8d8"/>')
    for xx in range(0, 1200, 150):
        out.append(line("M%d,1290 L%d,1450" % (xx, xx - 40), "#a8a8bc", 4))
    out.append('<rect x="0" y="1440" width="1200" height="560" fill="#6c6c80"/>')
    for xx in range(40, 1200, 260):
        out.append('<rect x="%d" y="1700" width="150" height="26" rx="8" fill="#ffffff"/>' % xx)
    for lx in (130, 1070):
        out.append(line("M%d,1430 L%d,900" % (lx, lx), "#3c3c58", 18))
        out.append('<circle cx="%d" cy="880" r="40" fill="#fff2a0" stroke="#3c3c58" stroke-width="8"/>' % lx)
    out.append(filled(poly([(700, 1100), (1000, 1100), (1030, 1160), (670, 1160)]), "#ff6b8b", None, 4))
    out.append('<text x="850" y="1090" text-anchor="middle" %s fill="#ffffff" stroke="#c0406b" stroke-width="3">BOUTIQUE</text>' % font(52))
    return "".join(out)


def _ballroom():
    out = [grad("#6a3f9a", "#d9a8e8", 0, 1250)]
    for x in range(0, 1200, 150):
        out.append('<rect x="%d" y="0" width="75" height="1250" fill="#ffffff" opacity="0.06"/>' % x)
    for x in (90, 1110):
        out.append(filled(poly([(x - 50, 1250), (x - 50, 300), (x + 50, 300), (x + 50, 1250)]), "#f4e4f8", "#b08ac0", 5))
        out.append(filled(poly([(x - 70, 300), (x + 70, 300), (x + 70, 250), (x - 70, 250)]), "#f4e4f8", "#b08ac0", 5))
    out.append(line("M600,0 L600,240", "#f5c542", 8))
    out.append(filled("M420,260 Q600,420 780,260 Q600,330 420,260 Z", "#f5c542", "#b8860b", 5))
    for k in range(9):
        x = 430 + k * 42.5
        out.append('<path d="M%s,%s l10,30 l-10,30 l-10,-30 z" fill="#e8f6ff" stroke="#9fd8ff" stroke-width="3"/>' % (fmt(x), fmt(290 + 40 * math.sin(math.pi * k / 8))))
    out.append(sparkles(40, 3, (0, 0, 1200, 1200), "#fff3b0"))
    out.append('<rect x="0" y="1250" width="1200" height="750" fill="#f4e4f8"/>')
    for r in range(0, 9):
        for c in range(0, 10):
            if (r + c) % 2 == 0:
                y0 = 1250 + r * 85
                out.append('<path d="%s" fill="#c9a8e0" opacity="0.7"/>' % poly([(c * 130 - 40 * r, y0), (c * 130 + 130 - 40 * r, y0), (c * 130 + 130 - 40 * r - 40, y0 + 85), (c * 130 - 40 * r - 40, y0 + 85)]))
    out.append('<path d="M300,1250 L900,1250 L1100,2000 L100,2000 Z" fill="#d0304a" opacity="0.85"/>')
    return "".join(out)


def _bedroom():
    out = ['<rect width="1200" height="1250" fill="#ffd6e8"/>']
    for x in range(0, 1200, 80):
        out.append('<rect x="%d" y="0" width="40" height="1250" fill="#ffc2dc"/>' % x)
    out.append(filled(poly([(380, 260), (820, 260), (820, 760), (380, 760)]), "#bfe8ff", "#ffffff", 22))
    out.append(line("M600,260 L600,760 M380,510 L820,510", "#ffffff", 16))
    out.append(cloud(520, 420, 0.6))
    out.append('<path d="M320,230 Q360,520 330,800 L400,800 Q380,500 420,230 Z M880,230 Q840,520 870,800 L800,800 Q820,500 780,230 Z" fill="#b9a2e8"/>')
    out.append(filled(poly([(40, 600), (260, 600), (260, 620), (40, 620)]), "#ffffff", "#c8a0b8", 4))
    for k, c in enumerate(("#8fd3ff", "#ffe066", "#7fd1b6", "#ff8fb1")):
        out.append('<rect x="%d" y="520" width="40" height="80" rx="6" fill="%s"/>' % (60 + k * 48, c))
    out.append('<rect x="0" y="1250" width="1200" height="750" fill="#e8c0a0"/>')
    for y in range(1280, 2000, 70):
        out.append(line("M0,%d L1200,%d" % (y, y), "#d8a888", 4))
    out.append('<ellipse cx="600" cy="1640" rx="420" ry="170" fill="#b9a2e8" stroke="#ffffff" stroke-width="14"/>')
    out.append(filled(poly([(900, 950), (1220, 950), (1220, 1300), (900, 1300)]), "#ffffff", "#c8a0b8", 5))
    out.append(filled(poly([(880, 1050), (1220, 1050), (1220, 1160), (880, 1160)]), "#ff8fb1", None, 5))
    out.append(filled(heart_path(1040, 1000, 40), "#ff6b8b", None, 4))
    out.append('<circle cx="180" cy="1130" r="90" fill="#7fd1b6" stroke="#4a9a80" stroke-width="5"/>')
    out.append(line("M180,1220 L180,1300", "#8a5a2b", 14))
    return "".join(out)


def _winter():
    out = [grad("#a8c8f0", "#eef6ff", 0, 1300)]
    out.append(hills(1000, "#ffffff", 120, 2, 4))
    out.append(hills(1150, "#eaf2ff", 80, 9, 5))
    for x, s in ((120, 1.2), (260, 0.9), (980, 1.3), (1120, 0.8), (820, 0.7)):
        out.append(pine(x, 1200, s, snow=True))
    out.append(grad("#f4f9ff", "#dbe8fa", 1250, BH))
    rnd = random.Random(4)
    for _ in range(90):
        out.append('<circle cx="%s" cy="%s" r="%s" fill="#ffffff" opacity="0.9"/>' % (fmt(rnd.uniform(0, 1200)), fmt(rnd.uniform(0, 1900)), fmt(rnd.uniform(4, 11))))
    # snowman
    out.append('<circle cx="180" cy="1560" r="95" fill="#ffffff" stroke="#b8c8e0" stroke-width="5"/><circle cx="180" cy="1420" r="65" fill="#ffffff" stroke="#b8c8e0" stroke-width="5"/>')
    out.append('<circle cx="160" cy="1410" r="7" fill="#333"/><circle cx="200" cy="1410" r="7" fill="#333"/><path d="M180,1428 l40,10 l-40,6 z" fill="#ff8a3c"/>')
    out.append(line("M120,1470 Q180,1490 240,1470", "#ff6b6b", 16))
    return "".join(out)


def _park():
    out = [grad("#9ad8ff", "#e8f8ff", 0, 1250)]
    out += [cloud(900, 260, 1.2), cloud(300, 420, 0.8)]
    out.append(hills(1150, "#8fd08a", 70, 6))
    for x, s in ((120, 1.3), (1050, 1.5), (350, 0.8), (820, 0.9)):
        out.append(tree(x, 1220, s))
    out.append(grad("#8fdc74", "#62b85a", 1200, BH))
    out.append('<path d="M460,1200 Q560,1500 300,2000 L900,2000 Q640,1500 740,1200 Z" fill="#f0d9a8"/>')
    out.append('<ellipse cx="1000" cy="1650" rx="200" ry="70" fill="#6fc8f0" stroke="#4aa0c8" stroke-width="6"/>')
    out.append(filled(poly([(60, 1460), (330, 1460), (330, 1490), (60, 1490)]), "#c0562a", None, 4))
    out.append(filled(poly([(60, 1400), (330, 1400), (330, 1430), (60, 1430)]), "#c0562a", None, 4))
    out.append(line("M90,1490 L90,1560 M300,1490 L300,1560", "#3c3c58", 10))
    rnd = random.Random(8)
    for _ in range(18):
        out.append(flower(rnd.uniform(0, 1200), rnd.uniform(1750, 1980), 26, rnd.choice(["#ffffff", "#ffe066", "#ff8fb1"]), "#ffd34d"))
    return "".join(out)


def _stage():
    out = ['<rect width="1200" height="2000" fill="#2a1838"/>']
    for x, c in ((300, "#fff3b0"), (900, "#ffd0f0")):
        out.append('<path d="M%d,0 L%d,1500 L%d,1500 Z" fill="%s" opacity="0.22"/>' % (x, x - 330, x + 330, c))
    out.append(sparkles(30, 5, (200, 200, 1000, 1100), "#fff3b0"))
    for side in (0, 1):
        x0 = 0 if side == 0 else 1200
        sg = 1 if side == 0 else -1
        out.append('<path d="M%d,0 L%d,0 Q%d,700 %d,1310 L%d,1310 Z" fill="#c0304a"/>' % (x0, x0 + 300 * sg, x0 + 140 * sg, x0 + 220 * sg, x0))
        for k in range(1, 5):
            out.append(line("M%d,0 Q%d,700 %d,1310" % (x0 + k * 55 * sg, x0 + k * 30 * sg, x0 + k * 45 * sg), "#8a1a30", 6))
    out.append('<path d="M0,0 L1200,0 L1200,150 Q900,220 600,150 Q300,220 0,150 Z" fill="#c0304a"/>')
    out.append(line("M0,150 Q300,220 600,150 Q900,220 1200,150", "#f5c542", 12))
    out.append('<rect x="0" y="1260" width="1200" height="740" fill="#a0662e"/>')
    for y in range(1280, 2000, 60):
        out.append(line("M0,%d L1200,%d" % (y, y), "#85501f", 4))
    out.append('<rect x="0" y="1250" width="1200" height="24" fill="#f5c542"/>')
    out.append('<ellipse cx="600" cy="1560" rx="380" ry="120" fill="#fff3b0" opacity="0.25"/>')
    return "".join(out)


def _forest():
    out = [grad("#bfe8c8", "#f0fff0", 0, 1300)]
    for layer, (y, c, s) in enumerate(((1000, "#9fd8a8", 0.9), (1150, "#6fbf7a", 1.1), (1300, "#3f9a55", 1.3))):
        rnd = random.Random(layer + 20)
        for k in range(7):
            out.append(pine(rnd.uniform(-40, 1240), y, s * rnd.uniform(0.8, 1.2), c))
    out.append(grad("#7fcf6a", "#4a9a48", 1280, BH))
    for x, y, c in ((200, 1600, "#ff5c5c"), (1000, 1700, "#ff8fb1"), (880, 1500, "#ff5c5c")):
        out.append(filled(poly([(x - 14, y), (x + 14, y), (x + 10, y - 60), (x - 10, y - 60)]), "#fff3e0", None, 3))
        out.append(filled("M%d,%d Q%d,%d %d,%d Z" % (x - 60, y - 55, x, y - 150, x + 60, y - 55), c, None, 4))
        out += ['<circle cx="%d" cy="%d" r="9" fill="white"/>' % (x + dx, y - 85 + dy) for dx, dy in ((-20, 0), (18, -14), (6, 14))]
    out.append(sparkles(25, 9, (0, 200, 1200, 1400), "#fffbb0", (4, 9)))
    return "".join(out)


def _cafe():
    out = ['<rect width="1200" height="1250" fill="#fff3e0"/>']
    for x in range(0, 1200, 100):
        out.append('<rect x="%d" y="0" width="50" height="1250" fill="#ffe0c0"/>' % x)
    out.append('<path d="M0,120 L1200,120 L1200,260 Q1140,320 1080,260 Q1020,320 960,260 Q900,320 840,260 Q780,320 720,260 Q660,320 600,260 Q540,320 480,260 Q420,320 360,260 Q300,320 240,260 Q180,320 120,260 Q60,320 0,260 Z" fill="#ff8fb1"/>')
    for x in range(0, 1200, 240):
        out.append('<path d="M%d,120 L%d,120 L%d,260 Q%d,320 %d,260 Z" fill="#ffffff"/>' % (x + 120, x + 240, x + 240, x + 180, x + 120))
    out.append(filled(poly([(160, 420), (560, 420), (560, 900), (160, 900)]), "#bfe8ff", "#8a5a2b", 18))
    out.append(filled(poly([(700, 460), (1040, 460), (1040, 720), (700, 720)]), "#3c2a20", "#8a5a2b", 14))
    out.append('<text x="870" y="560" text-anchor="middle" %s fill="#ffffff">CAFE</text>' % font(70))
    out.append('<text x="870" y="650" text-anchor="middle" %s fill="#ffd1e0">tea . cake</text>' % font(40, "normal"))
    out.append('<rect x="0" y="1250" width="1200" height="750" fill="#c88a5a"/>')
    for r in range(0, 10):
        for c in range(0, 13):
            if (r + c) % 2 == 0:
                out.append('<rect x="%d" y="%d" width="100" height="80" fill="#b07448"/>' % (c * 100 - (r % 2) * 50, 1250 + r * 80))
    for x in (170, 1030):
        out.append('<ellipse cx="%d" cy="1290" rx="130" ry="30" fill="#ffffff" stroke="#c8a0a0" stroke-width="5"/>' % x)
        out.append(line("M%d,1320 L%d,1510" % (x, x), "#8a5a2b", 14))
        out.append('<path d="M%d,1250 h46 v30 q-23,18 -46,0 z" fill="#ff8fb1" stroke="#c0406b" stroke-width="3"/>' % (x - 23))
        out.append(line("M%d,1210 q10,-14 0,-28" % (x), "#ffffff", 4, 'opacity="0.8"'))
    return "".join(out)


FIREFLY_GLOW = 20


def _night(clear=()):
    """The night sky; no firefly (nor its glow) within the rectangles `clear` (x0, y0, x1, y1)."""
    out = [grad("#101038", "#4a3a8a", 0, 1500)]
    rnd = random.Random(12)
    for _ in range(120):
        out.append('<circle cx="%s" cy="%s" r="%s" fill="#ffffff" opacity="%s"/>' % (
            fmt(rnd.uniform(0, 1200)), fmt(rnd.uniform(0, 1300)), fmt(rnd.uniform(1.5, 4)), fmt(rnd.uniform(0.4, 1))))
    out.append(sparkles(16, 13, (0, 0, 1200, 1100), "#fff7c0", (6, 12)))
    out.append('<path d="M930,180 A150,150 0 1,0 1060,420 A120,120 0 1,1 930,180 Z" fill="#fff3b0"/>')
    out.append(hills(1180, "#2a2a60", 120, 14, 4))
    out.append(hills(1290, "#1c1c48", 70, 15, 5))
    out.append(grad("#2a2a5a", "#141436", 1290, BH))
    for x, s in ((120, 1.0), (1080, 1.2)):
        out.append(pine(x, 1330, s, "#1a3a40"))
    rnd = random.Random(3)
    placed = 0
    while placed < 14:
        x, y = rnd.uniform(50, 1150), rnd.uniform(1450, 1950)
        g = FIREFLY_GLOW
        if any(x0 - g < x < x1 + g and y0 - g < y < y1 + g for x0, y0, x1, y1 in clear):
            continue
        placed += 1
        out.append('<circle cx="%s" cy="%s" r="7" fill="#e8ff80"/><circle cx="%s" cy="%s" r="20" fill="#e8ff80" opacity="0.25"/>' % (fmt(x), fmt(y), fmt(x), fmt(y)))
    return "".join(out)


def _castle():
    out = [grad("#ffb3d1", "#fff0f6", 0, 1300)]
    out += [cloud(200, 300, 1.0, "#ffffff"), cloud(1000, 200, 0.8)]
    c = "#f4e4f8"
    ol = "#b08ac0"
    out.append(filled(poly([(300, 1250), (300, 700), (900, 700), (900, 1250)]), c, ol, 6))
    for x in range(300, 900, 60):
        out.append(filled(poly([(x, 700), (x, 660), (x + 30, 660), (x + 30, 700)]), c, ol, 5))
    for x, h in ((240, 420), (960, 420), (600, 560)):
        out.append(filled(poly([(x - 70, 1250), (x - 70, 1250 - h - 300), (x + 70, 1250 - h - 300), (x + 70, 1250)]), c, ol, 6))
        out.append(filled(poly([(x - 95, 1250 - h - 300), (x + 95, 1250 - h - 300), (x, 1250 - h - 520)]), "#b9a2e8", "#7a5ab0", 6))
        out.append(line("M%d,%d L%d,%d" % (x, 1250 - h - 520, x, 1250 - h - 600), "#7a5ab0", 6))
        out.append(filled(poly([(x, 1250 - h - 600), (x + 60, 1250 - h - 580), (x, 1250 - h - 560)]), "#ff6b8b", None, 3))
        out.append(filled("M%d,%d Q%d,%d %d,%d L%d,%d L%d,%d Z" % (x - 24, 1250 - h - 150, x, 1250 - h - 200, x + 24, 1250 - h - 150, x + 24, 1250 - h - 80, x - 24, 1250 - h - 80), "#ffe066", ol, 4))
    out.append(filled("M520,1250 L520,1060 Q600,980 680,1060 L680,1250 Z", "#b07a4a", "#7a5030", 6))
    out.append(grad("#a8e08a", "#6fbf5a", 1240, BH))
    out.append('<path d="M520,1240 L680,1240 L900,2000 L300,2000 Z" fill="#f0d9a8"/>')
    rnd = random.Random(21)
    for _ in range(16):
        out.append(flower(rnd.uniform(0, 1200), rnd.uniform(1450, 1980), 30, rnd.choice(["#ffffff", "#ff8fb1", "#ffe066"]), "#ffd34d"))
    return "".join(out)
