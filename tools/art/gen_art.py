#!/usr/bin/env python3
"""Draws all of the game's pictures as SVG and renders them to PNG with rsvg-convert.

    gen_art.py --out BUILD/assets/Resources [--cache DIR] [--jobs N] [--stamp FILE] [--list]

Every picture is written first as an SVG into the cache folder; a picture whose SVG did not change
since the last run (and whose PNG is still there) is not rendered again. Hand-drawn sources under
assets/art/Resources/ (SVG or PNG, same relative paths) are added on top and win over generated
pictures of the same name.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import body as B  # noqa: E402
import crop_art as CR  # noqa: E402
import wardrobe as WD  # noqa: E402
import scenery as SC  # noqa: E402
import ui as UI  # noqa: E402
from svgkit import doc, W, H  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
HAND_DRAWN = os.path.join(REPO, "assets", "art", "Resources")
ICON = 160
# Pixels per unit of everything drawn on the body canvas (characters, wardrobe, hair and wings
# frames): the canvas is 600 / 78 = 7.7 units wide, so the girl fills the play scene from the top
# of the element panel to below the top buttons at the character scale the scene sets.
BODY_PPU = 78
BODY_SPRITES = "# Drawn on the shared body canvas: pivot in its centre.\ndefault: { pivot: [0.5, 0.5], pixelsPerUnit: %d }\n" % BODY_PPU


class Job:
    """One file to make: a picture from SVG text or a hand-drawn source, or a small text file."""
    __slots__ = ("rel", "svg", "src", "text")

    def __init__(self, rel, svg=None, src=None, text=None):
        self.rel, self.svg, self.src, self.text = rel, svg, src, text


# ---------------------------------------------------------------- the job list

def character_jobs():
    jobs = []
    for ch in B.CHARACTERS:
        base = "Likovi/%s/" % ch["folder"]
        jobs.append(Job(base + "_sprites.yaml", text=BODY_SPRITES))
        jobs.append(Job(base + "telo.png", doc(B.body_layer(ch))))
        jobs.append(Job(base + "glava.png", doc(B.face_layer(ch))))
        defs, hair = B.hair(ch["style"], ch["hair"])
        jobs.append(Job(base + "kosa_def.png", doc(hair, defs=defs)))
    return jobs


def wardrobe_jobs():
    jobs = []
    for cat, folder in enumerate(WD.CATEGORIES):
        jobs.append(Job("Odeca/Character1/%s/_sprites.yaml" % folder, text=BODY_SPRITES))
        for n in range(1, WD.E + 1):
            defs, svg = WD.piece(cat, n)
            jobs.append(Job("Odeca/Character1/%s/%d.png" % (folder, n), doc(svg, defs=defs)))
            icon_folder = WD.ICON_FOLDERS[cat]
            own = WD.icon(cat, n) if icon_folder else None
            if own:
                jobs.append(Job("Ikone/Character0/%s/%d.png" % (icon_folder, n), doc(own[1], w=ICON, h=ICON, defs=own[0], view=own[2])))
            elif icon_folder:
                x, y, s = WD.icon_box(cat, n)
                ghost = UI.ghost() if cat in WD.GHOST else ""
                jobs.append(Job("Ikone/Character0/%s/%d.png" % (icon_folder, n),
                                doc(ghost + svg, w=ICON, h=ICON, defs=defs, view=(x, y, s, s))))
    return jobs


def animation_jobs():
    jobs = []
    for ch, folder in zip(B.CHARACTERS, B.ANIM_FOLDERS):
        for kind in ("Kosa", "Cipele"):
            jobs.append(Job("Odeca/%s/%s/1/_sprites.yaml" % (folder, kind), text=BODY_SPRITES))
        for f, sway in enumerate((-14, 0, 14)):
            defs, hair = B.hair(ch["style"], ch["hair"], sway=sway)
            jobs.append(Job("Odeca/%s/Kosa/1/%d.png" % (folder, f), doc(hair, defs=defs)))
        for f, flap in enumerate((0.0, 0.5, 1.0)):
            jobs.append(Job("Odeca/%s/Cipele/1/%d.png" % (folder, f), doc(B.wings(ch["wings"], flap))))
    return jobs


def background_jobs():
    jobs = []
    for n in range(SC.COUNT):
        svg = SC.background(n)
        jobs.append(Job("Pozadine/%d/pozadina.png" % n, doc(svg, w=SC.BW, h=SC.BH)))
        jobs.append(Job("Ikone/Pozadine/%d.png" % n, doc(svg, w=ICON, h=ICON, view=SC.icon_view())))
    return jobs


def hand_drawn_jobs():
    jobs = []
    if not os.path.isdir(HAND_DRAWN):
        return jobs
    for root, _dirs, files in os.walk(HAND_DRAWN):
        for f in sorted(files):
            p = os.path.join(root, f)
            rel = os.path.relpath(p, HAND_DRAWN).replace(os.sep, "/")
            if f.lower().endswith(".svg"):
                jobs.append(Job(rel[:-4] + ".png", src=p))
            elif f.lower().endswith(".png"):
                jobs.append(Job(rel, src=p))
    return jobs


def all_jobs():
    jobs = character_jobs() + wardrobe_jobs() + animation_jobs() + background_jobs() + UI.jobs(Job)
    by_rel = {j.rel: j for j in jobs}
    for j in hand_drawn_jobs():
        by_rel[j.rel] = j
    return list(by_rel.values())


# ---------------------------------------------------------------- rendering

def find_renderer(given=None):
    exe = given if given and os.access(given, os.X_OK) else shutil.which("rsvg-convert")
    if not exe:
        sys.exit("gen_art: rsvg-convert was not found; install the Debian package librsvg2-bin "
                 "(scripts/install-deps.sh)")
    return exe


def render(exe, job, out_dir, cache_dir):
    out = os.path.join(out_dir, job.rel)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    if job.text is not None:
        old = None
        if os.path.exists(out):
            with open(out, encoding="utf-8") as fh:
                old = fh.read()
        if old != job.text:
            with open(out, "w", encoding="utf-8") as fh:
                fh.write(job.text)
            return 1
        return 0
    if job.src and job.src.lower().endswith(".png"):
        if not (os.path.exists(out) and _same_file(job.src, out)):
            shutil.copyfile(job.src, out)
            return 1
        return 0
    # The cached SVG of a picture is the drawing it was last rendered from: it is put in place only
    # after a successful render, so an equal cached SVG and an existing PNG mean nothing to do.
    if job.src:
        with open(job.src, "rb") as fh:
            text = fh.read().decode("utf-8", "replace")
    else:
        text = job.svg
    cached = os.path.join(cache_dir, job.rel[:-4] + ".svg")
    if os.path.exists(out) and os.path.exists(cached):
        with open(cached, encoding="utf-8") as fh:
            if fh.read() == text:
                return 0
    os.makedirs(os.path.dirname(cached), exist_ok=True)
    pending = cached + ".new"
    with open(pending, "w", encoding="utf-8") as fh:
        fh.write(text)
    # hand-drawn sources render from their own folder, so relative references inside them work
    source = job.src or pending
    tmp = out + ".tmp"
    r = subprocess.run([exe, "--format=png", "-o", tmp, source], capture_output=True, text=True)
    if r.returncode != 0 or not os.path.exists(tmp) or os.path.getsize(tmp) == 0:
        for p in (tmp, pending):
            if os.path.exists(p):
                os.remove(p)
        raise RuntimeError("gen_art: could not render %s from %s:\n%s" % (
            job.rel, job.src or "its generated drawing", r.stderr.strip()))
    os.replace(tmp, out)
    os.replace(pending, cached)
    return 1


# Top folders of Resources that belong to the pictures; files there that no job makes any more
# (a piece taken out, a renamed picture) are removed so the resource store never lists them.
OWN_FOLDERS = ("Likovi", "Odeca", "Ikone", "Pozadine", "UI")


def prune(out_dir, jobs):
    keep = {os.path.normpath(os.path.join(out_dir, j.rel)) for j in jobs}
    removed = 0
    for top in OWN_FOLDERS:
        base = os.path.join(out_dir, top)
        for root, dirs, files in os.walk(base, topdown=False):
            for f in files:
                p = os.path.normpath(os.path.join(root, f))
                if p not in keep and f != CR.SIDECAR:
                    os.remove(p)
                    removed += 1
            if root != base and not os.listdir(root):
                os.rmdir(root)
    return removed


# Folders whose mostly transparent pictures (wardrobe, hair and wings frames, character layers,
# wardrobe icons) are stored cropped to their visible part. Backgrounds and the interface are not.
CROP_FOLDERS = ("Odeca/", "Likovi/", "Ikone/Character0/")


def crop_changed(out_dir, cache_dir, jobs, changed, workers):
    """Crops the pictures rendered in this run and brings each folder's sidecar up to date.

    A picture not rendered again keeps its entry (its file is the part cropped before); one
    rendered again, copied from a hand-drawn PNG or gone loses it until it is cropped anew. The
    cache remembers which whole pictures were looked at already, so an older build tree without
    cropped art is cropped once and an unchanged whole picture is not decoded again."""
    looked = os.path.join(cache_dir, "cropped-looked-at.txt")
    seen = set()
    if os.path.exists(looked):
        with open(looked, encoding="utf-8") as fh:
            seen = {line.rstrip("\n") for line in fh} - changed
    candidates = sorted(j.rel for j in jobs if j.text is None and j.rel.startswith(CROP_FOLDERS) and
                        not (j.src and j.src.lower().endswith(".png")))
    folders = {os.path.dirname(j.rel) for j in jobs if j.rel.startswith(CROP_FOLDERS)}
    entries = {}
    for folder in folders:
        old = CR.read_sidecar(os.path.join(out_dir, folder))
        entries[folder] = {n: e for n, e in old.items()
                           if folder + "/" + n not in changed and os.path.exists(os.path.join(out_dir, folder, n))}
        # the pictures are whole until cropped below, should this run stop half way
        CR.write_sidecar(os.path.join(out_dir, folder), entries[folder])
    todo = [r for r in candidates if r not in seen and os.path.basename(r) not in entries[os.path.dirname(r)]]
    # Until the sidecars list them, the cached drawings of the pictures being cropped are set
    # aside: a run stopped in between renders those pictures whole again next time.
    aside = [os.path.join(cache_dir, r[:-4] + ".svg") for r in todo]
    aside = [c for c in aside if os.path.exists(c)]
    for c in aside:
        os.replace(c, c + ".cropping")
    with ProcessPoolExecutor(max_workers=max(1, workers)) as pool:
        for rel, entry in zip(todo, pool.map(CR.crop, [os.path.join(out_dir, r) for r in todo], chunksize=4)):
            if entry:
                entries[os.path.dirname(rel)][os.path.basename(rel)] = entry
    for folder in sorted(folders):
        CR.write_sidecar(os.path.join(out_dir, folder), entries[folder])
    for c in aside:
        os.replace(c + ".cropping", c)
    os.makedirs(cache_dir, exist_ok=True)
    with open(looked + ".new", "w", encoding="utf-8") as fh:
        fh.write("".join(r + "\n" for r in sorted(seen | set(todo))))
    os.replace(looked + ".new", looked)
    return sum(len(e) for e in entries.values())


def _same_file(a, b):
    return os.path.getsize(a) == os.path.getsize(b) and open(a, "rb").read() == open(b, "rb").read()


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="the Resources folder to fill")
    ap.add_argument("--cache", help="folder for the intermediate SVG files (default: OUT/../art-cache)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--renderer", help="path of rsvg-convert (default: found on PATH)")
    ap.add_argument("--stamp", help="file touched after a successful run")
    ap.add_argument("--list", action="store_true", help="print the files that would be made and stop")
    ap.add_argument("--only", help="make only files whose path starts with this prefix")
    a = ap.parse_args(argv)
    jobs = all_jobs()
    if a.only:
        jobs = [j for j in jobs if j.rel.startswith(a.only)]
    if a.list:
        for j in sorted(jobs, key=lambda j: j.rel):
            print(j.rel)
        return 0
    exe = find_renderer(a.renderer)
    out_dir = os.path.abspath(a.out)
    cache = os.path.abspath(a.cache or os.path.join(os.path.dirname(out_dir), "art-cache"))
    t0 = time.time()
    errors = []
    changed = set()
    with ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        futures = [(j, pool.submit(render, exe, j, out_dir, cache)) for j in jobs]
        for j, f in futures:
            try:
                if f.result():
                    changed.add(j.rel)
            except Exception as e:  # report every broken source, then fail
                errors.append(str(e))
    done = len(changed)
    if errors:
        for e in errors:
            print(e, file=sys.stderr)
        print("gen_art: %d of %d pictures failed" % (len(errors), len(jobs)), file=sys.stderr)
        return 1
    removed = 0 if a.only else prune(out_dir, jobs)
    cropped = crop_changed(out_dir, cache, jobs, changed, a.jobs)
    print("gen_art: %d pictures (%d rendered, %d stored cropped, %d old ones removed) in %.1f s" % (
        len(jobs), done, cropped, removed, time.time() - t0))
    if a.stamp:
        os.makedirs(os.path.dirname(os.path.abspath(a.stamp)), exist_ok=True)
        with open(a.stamp, "w") as fh:
            fh.write("%d\n" % len(jobs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
