"""Crops mostly transparent pictures to their visible part, keeping where it lay.

A cropped picture's folder lists it in "_cropped.yaml" as

    "3.png": [600, 1200, 212, 140]

(the whole picture's width and height, then where the stored part's top left corner lies in it);
the resource store puts the part back in place, so sprites, pivots and pixels on screen are those
of the whole picture. Only the Python standard library is used: PNGs are read and written with
zlib, the row filters undone with whole-row integer arithmetic where the filter allows it.
"""

import os
import struct
import zlib

SIDECAR = "_cropped.yaml"
SIGNATURE = b"\x89PNG\r\n\x1a\n"
# A picture is cropped when its visible part covers at most this share of it: opaque pictures and
# pictures drawn nearly edge to edge are left whole.
MOST_SHARE = 0.75


class Unsupported(Exception):
    pass


def _masks(n):
    hi = int.from_bytes(b"\x80" * n, "big")
    return hi, hi ^ int.from_bytes(b"\xff" * n, "big")


def _add(a, b, hi, lo):
    """Byte-wise a + b (mod 256) of two rows held as big integers."""
    return ((a & lo) + (b & lo)) ^ ((a ^ b) & hi)


def _sub(a, b, hi, lo):
    """Byte-wise a - b (mod 256)."""
    return ((a | hi) - (b & lo)) ^ ((a ^ ~b) & hi)


def read_png(path):
    """(width, height, rows) of an 8-bit RGBA picture without interlacing; rows are bytes."""
    with open(path, "rb") as fh:
        data = fh.read()
    if not data.startswith(SIGNATURE):
        raise Unsupported("not a PNG")
    p, idat, head = 8, [], None
    while p + 12 <= len(data):
        (n,) = struct.unpack(">I", data[p:p + 4])
        kind = data[p + 4:p + 8]
        body = data[p + 8:p + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        p += 12 + n
    if not head:
        raise Unsupported("no header")
    w, h, depth, colour, _c, _f, interlace = head
    if depth != 8 or colour != 6 or interlace != 0:
        raise Unsupported("not 8-bit RGBA without interlacing")
    raw = zlib.decompress(b"".join(idat))
    stride = w * 4
    if len(raw) < (stride + 1) * h:
        raise Unsupported("pixel data too short")
    hi, lo = _masks(stride)
    zero = bytes(stride)
    prev, prev_zero = zero, True
    rows = []
    for y in range(h):
        at = y * (stride + 1)
        kind, line = raw[at], raw[at + 1:at + 1 + stride]
        if prev_zero and not line.strip(b"\0"):
            # zeros on zeros stay zeros under every filter
            cur = zero
        elif kind == 0:
            cur = line
        elif kind == 2:
            cur = _add(int.from_bytes(line, "big"), int.from_bytes(prev, "big"), hi, lo).to_bytes(stride, "big")
        elif kind == 1:
            x, shift = int.from_bytes(line, "big"), 32
            while shift < stride * 8:
                x = _add(x, x >> shift, hi, lo)
                shift *= 2
            cur = x.to_bytes(stride, "big")
        elif kind in (3, 4):
            cur = _slow_row(kind, line, prev)
        else:
            raise Unsupported("bad filter")
        rows.append(cur)
        prev, prev_zero = cur, cur is zero or not cur.strip(b"\0")
    return w, h, rows


def _slow_row(kind, line, up):
    n = len(line)
    out = bytearray(n)
    # Leading bytes where both the row and the one above are zero stay zero.
    start = min(n - len(line.lstrip(b"\0")), n - len(up.lstrip(b"\0"))) // 4 * 4
    for i in range(start, n):
        a = out[i - 4] if i >= 4 else 0
        b = up[i]
        if kind == 3:
            out[i] = (line[i] + ((a + b) >> 1)) & 255
        else:
            c = up[i - 4] if i >= 4 else 0
            pp = a + b - c
            pa, pb, pc = abs(pp - a), abs(pp - b), abs(pp - c)
            out[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    return bytes(out)


def visible_bounds(w, rows):
    """(x0, y0, x1, y1) of the pixels that are not fully transparent, or None."""
    y0 = y1 = None
    x0, x1 = w, 0
    for y, row in enumerate(rows):
        alpha = row[3::4]
        left = len(alpha) - len(alpha.lstrip(b"\0"))
        if left == len(alpha):
            continue
        right = len(alpha.rstrip(b"\0"))
        y0 = y if y0 is None else y0
        y1 = y + 1
        x0, x1 = min(x0, left), max(x1, right)
    return None if y0 is None else (x0, y0, x1, y1)


def _chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)


def write_png(path, w, h, rows):
    """Writes 8-bit RGBA rows, each but the first filtered against the one above."""
    stride = w * 4
    hi, lo = _masks(stride)
    out, prev = [], None
    for row in rows:
        if prev is None:
            out.append(b"\0" + row)
        else:
            d = _sub(int.from_bytes(row, "big"), int.from_bytes(prev, "big"), hi, lo)
            out.append(b"\2" + (d & ((1 << (stride * 8)) - 1)).to_bytes(stride, "big"))
        prev = row
    data = (SIGNATURE + _chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            _chunk(b"IDAT", zlib.compress(b"".join(out), 9)) + _chunk(b"IEND", b""))
    tmp = path + ".crop"
    with open(tmp, "wb") as fh:
        fh.write(data)
    os.replace(tmp, path)


def crop(path):
    """Crops the picture at path in place when it is mostly transparent.

    Returns [whole width, whole height, x, y] for the sidecar, or None when it was left whole
    (opaque, nearly edge to edge, fully transparent, or not an 8-bit RGBA PNG)."""
    try:
        w, h, rows = read_png(path)
    except (Unsupported, zlib.error):
        return None
    box = visible_bounds(w, rows)
    if box is None:
        return None
    x0, y0, x1, y1 = box
    if (x1 - x0) * (y1 - y0) > MOST_SHARE * w * h:
        return None
    write_png(path, x1 - x0, y1 - y0, [r[x0 * 4:x1 * 4] for r in rows[y0:y1]])
    return [w, h, x0, y0]


def read_sidecar(folder):
    """The entries of a folder's sidecar as written by write_sidecar; {} when there is none."""
    entries = {}
    path = os.path.join(folder, SIDECAR)
    if not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8") as fh:
        for line in fh:
            line = line.strip()
            if not line.startswith('"'):
                continue
            name, _sep, rest = line[1:].partition('": [')
            try:
                entries[name] = [int(v) for v in rest.rstrip("]").split(",")]
            except ValueError:
                continue
    return entries


def write_sidecar(folder, entries):
    """Writes (or removes, when empty) a folder's sidecar; returns whether it changed."""
    path = os.path.join(folder, SIDECAR)
    if not entries:
        if os.path.exists(path):
            os.remove(path)
            return True
        return False
    text = "# Pictures cropped to their visible part: [whole width, whole height, x, y]\n" + "".join(
        '"%s": [%d, %d, %d, %d]\n' % ((name,) + tuple(entries[name])) for name in sorted(entries))
    if os.path.exists(path):
        with open(path, encoding="utf-8") as fh:
            if fh.read() == text:
                return False
    with open(path + ".new", "w", encoding="utf-8") as fh:
        fh.write(text)
    os.replace(path + ".new", path)
    return True
