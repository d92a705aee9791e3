"""Small helpers for writing the game's SVG art by code: colours, smooth paths, documents."""

import math

W, H = 600, 1200  # the shared body canvas (pixels); every wardrobe piece is drawn on it


# ---------------------------------------------------------------- colours

def _rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def _hex(r, g, b):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in (r, g, b))


def shade(c, f):
    """f < 0 darkens, f > 0 lightens (towards white)."""
    r, g, b = _rgb(c)
    if f < 0:
        return _hex(r * (1 + f), g * (1 + f), b * (1 + f))
    return _hex(r + (255 - r) * f, g + (255 - g) * f, b + (255 - b) * f)


def mix(a, b, t):
    ra, ga, ba = _rgb(a)
    rb, gb, bb = _rgb(b)
    return _hex(ra + (rb - ra) * t, ga + (gb - ga) * t, ba + (bb - ba) * t)


def outline_of(c):
    return shade(c, -0.45)


# ---------------------------------------------------------------- paths

def fmt(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


def smooth(points, closed=True, tension=1.0):
    """Catmull-Rom spline through the points, written as cubic Bezier segments."""
    pts = list(points)
    n = len(pts)
    if n < 2:
        return ""
    out = ["M%s,%s" % (fmt(pts[0][0]), fmt(pts[0][1]))]
    rng = range(n) if closed else range(n - 1)
    for i in rng:
        p0 = pts[(i - 1) % n] if (closed or i > 0) else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if (closed or i + 2 < n) else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6 * tension, p1[1] + (p2[1] - p0[1]) / 6 * tension)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6 * tension, p2[1] - (p3[1] - p1[1]) / 6 * tension)
        out.append("C%s,%s %s,%s %s,%s" % tuple(fmt(v) for v in (*c1, *c2, *p2)))
    if closed:
        out.append("Z")
    return " ".join(out)


def poly(points, closed=True):
    s = "M" + " L".join("%s,%s" % (fmt(x), fmt(y)) for x, y in points)
    return s + (" Z" if closed else "")


def mirror_pts(points, cx=W / 2):
    return [(2 * cx - x, y) for x, y in points]


def sym(left_top_to_bottom, cx=W / 2):
    """A closed outline from the left side (listed top to bottom) and its mirror image."""
    right = mirror_pts(left_top_to_bottom, cx)[::-1]
    return list(left_top_to_bottom) + right


def offset_x(points, d, cx=W / 2):
    """Push points away from (d > 0) or towards the centre line by d pixels."""
    return [(x - d if x < cx else x + d, y) for x, y in points]


def lerp_pts(a, b, t):
    return [(ax + (bx - ax) * t, ay + (by - ay) * t) for (ax, ay), (bx, by) in zip(a, b)]


def along(points, y):
    """x of the polyline (listed by increasing y) at height y."""
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if y0 <= y <= y1 and y1 != y0:
            return x0 + (x1 - x0) * (y - y0) / (y1 - y0)
    return points[0][0] if y < points[0][1] else points[-1][0]


def star_pts(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_path(cx, cy, s):
    return ("M{x},{y1} C{x1},{y2} {x2},{y3} {x},{y4} C{x3},{y3} {x4},{y2} {x},{y1} Z".format(
        x=fmt(cx), y1=fmt(cy + s * 0.9), x1=fmt(cx - s * 1.3), y2=fmt(cy + s * 0.1),
        x2=fmt(cx - s * 0.6), y3=fmt(cy - s * 0.9), y4=fmt(cy - s * 0.35),
        x3=fmt(cx + s * 0.6), x4=fmt(cx + s * 1.3)))


def flower(cx, cy, r, petal, centre, n=5, rot=0):
    out = []
    for i in range(n):
        a = math.radians(rot + i * 360 / n)
        px, py = cx + r * 0.55 * math.cos(a), cy + r * 0.55 * math.sin(a)
        out.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" transform="rotate(%s %s %s)" fill="%s" '
                   'stroke="%s" stroke-width="%s"/>' % (fmt(px), fmt(py), fmt(r * 0.5), fmt(r * 0.34),
                                                       fmt(math.degrees(a)), fmt(px), fmt(py), petal,
                                                       outline_of(petal), fmt(max(1, r / 9))))
    out.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(cx), fmt(cy), fmt(r * 0.28), centre))
    return "".join(out)


# ---------------------------------------------------------------- shapes with the house style

OUTLINE = 3.5  # the one outline weight of shapes (finer strokes are details, kept as drawn)


def _weight(sw):
    return OUTLINE if sw >= 2.5 else sw


def filled(d, fill, stroke=None, sw=4, extra=""):
    stroke = stroke or outline_of(fill)
    sw = _weight(sw)
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
            'stroke-linecap="round" %s/>' % (d, fill, stroke, fmt(sw), extra))


def line(d, stroke, sw=4, extra=""):
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
            'stroke-linecap="round" %s/>' % (d, stroke, fmt(sw), extra))


def merged(shapes, fill, stroke=None, sw=4):
    """Several paths drawn as one silhouette: outlines first, fills on top, so inner seams vanish."""
    stroke = stroke or outline_of(fill)
    sw = _weight(sw)  # drawn outside the fill, as thick as the centred line of filled()
    out = ['<g fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round">' % (stroke, stroke, fmt(sw * 2))]
    out += ['<path d="%s"/>' % d for d in shapes]
    out.append('</g><g fill="%s">' % fill)
    out += ['<path d="%s"/>' % d for d in shapes]
    out.append("</g>")
    return "".join(out)


LIGHT = "upper left"  # the one light of every picture: highlights left and up, shade right and down


def volume(shapes, x0=120, x1=480, strength=0.16):
    """Soft shading over the given shapes, lit from the upper left: a highlight down the left
    side, shade growing towards the right side and the bottom, so flat pieces read as round.
    Drawn after the fills of the shapes it shades."""
    cid, gid, vid = uid("v"), uid("vg"), uid("vv")
    clip = "".join('<path d="%s"/>' % d for d in shapes)
    return ('<clipPath id="%s">%s</clipPath><linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="0" '
            'x2="%s" y2="0"><stop offset="0" stop-color="#fff" stop-opacity="%s"/><stop offset="0.22" stop-color="#fff" '
            'stop-opacity="0"/><stop offset="0.55" stop-color="#000" stop-opacity="0"/><stop offset="1" stop-color="#000" '
            'stop-opacity="%s"/></linearGradient><linearGradient id="%s" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0.6" stop-color="#000" stop-opacity="0"/><stop offset="1" stop-color="#000" stop-opacity="%s"/>'
            '</linearGradient><g clip-path="url(#%s)"><rect x="0" y="0" width="%d" height="%d" fill="url(#%s)"/>'
            '%s</g>') % (
        cid, clip, gid, fmt(x0), fmt(x1), fmt(strength * 1.3), fmt(strength * 1.4), vid, fmt(strength * 0.6), cid,
        W, H, gid, "".join('<path d="%s" fill="url(#%s)"/>' % (d, vid) for d in shapes))


def _light_gradient():
    gid = uid("lt")
    return gid, ('<radialGradient id="%s" cx="0.36" cy="0.32" r="0.78" fx="0.3" fy="0.24">'
                 '<stop offset="0" stop-color="#fff" stop-opacity="0.6"/><stop offset="0.3" stop-color="#fff" '
                 'stop-opacity="0"/><stop offset="0.62" stop-color="#000" stop-opacity="0"/>'
                 '<stop offset="1" stop-color="#000" stop-opacity="0.3"/></radialGradient>' % gid)


def lit(d):
    """The one light over a small filled shape (a bow, a gem, a pendant): a soft highlight towards
    its upper left and shade towards its lower right, in the shape's own bounds. Drawn after the
    shape's fill."""
    gid, grad = _light_gradient()
    return '%s<path d="%s" fill="url(#%s)"/>' % (grad, d, gid)


def lit_circle(cx, cy, r):
    """lit() for a round bead or stone, with its small glint at the upper left."""
    gid, grad = _light_gradient()
    return ('%s<circle cx="%s" cy="%s" r="%s" fill="url(#%s)"/><circle cx="%s" cy="%s" r="%s" fill="#fff" '
            'opacity="0.85"/>') % (grad, fmt(cx), fmt(cy), fmt(r), gid, fmt(cx - r * 0.38), fmt(cy - r * 0.38),
                                   fmt(max(1.2, r * 0.28)))


_ids = [0]


def uid(prefix="i"):
    _ids[0] += 1
    return "%s%d" % (prefix, _ids[0])


def pattern(kind, base, ink, scale=1.0):
    """Returns (defs, fill) for a patterned fabric; kind None gives the plain colour."""
    if not kind:
        return "", base
    pid = uid("p")
    s = 24 * scale
    if kind == "dots":
        body = '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(s / 2), fmt(s / 2), fmt(s / 6), ink)
    elif kind == "stripes":
        body = '<rect x="0" y="0" width="%s" height="%s" fill="%s"/>' % (fmt(s / 2.5), fmt(s), ink)
    elif kind == "hstripes":
        body = '<rect x="0" y="0" width="%s" height="%s" fill="%s"/>' % (fmt(s), fmt(s / 2.5), ink)
    elif kind == "check":
        body = ('<rect x="0" y="0" width="%s" height="%s" fill="%s" opacity="0.55"/>'
                '<rect x="0" y="0" width="%s" height="%s" fill="%s" opacity="0.55"/>') % (
            fmt(s / 2), fmt(s), ink, fmt(s), fmt(s / 2), ink)
    elif kind == "hearts":
        body = '<path d="%s" fill="%s"/>' % (heart_path(s / 2, s / 2, s / 5), ink)
    elif kind == "stars":
        body = '<path d="%s" fill="%s"/>' % (poly(star_pts(s / 2, s / 2, s / 4, s / 9)), ink)
    elif kind == "flowers":
        body = flower(s / 2, s / 2, s / 2.6, ink, shade(ink, 0.6))
    elif kind == "zigzag":
        body = line("M0,%s L%s,%s L%s,%s" % (fmt(s * 0.7), fmt(s / 2), fmt(s * 0.3), fmt(s), fmt(s * 0.7)),
                    ink, s / 8)
    elif kind == "sparkle":
        body = ('<path d="%s" fill="%s"/>' % (poly(star_pts(s * 0.3, s * 0.3, s / 6, s / 20, 4)), ink) +
                '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(s * 0.75), fmt(s * 0.75), fmt(s / 16), ink))
    else:
        raise ValueError("unknown pattern " + kind)
    defs = ('<pattern id="%s" width="%s" height="%s" patternUnits="userSpaceOnUse">'
            '<rect width="%s" height="%s" fill="%s"/>%s</pattern>') % (pid, fmt(s), fmt(s), fmt(s), fmt(s), base, body)
    return defs, "url(#%s)" % pid


def doc(body, w=W, h=H, defs="", view=None):
    vb = view or (0, 0, w, h)
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d" viewBox="%s">\n<defs>%s</defs>\n%s\n</svg>\n') % (
        w, h, " ".join(fmt(v) for v in vb), defs, body)


def font(size, weight="bold", family="DejaVu Sans"):
    return 'font-family="%s" font-size="%s" font-weight="%s"' % (family, fmt(size), weight)


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
