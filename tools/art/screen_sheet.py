#!/usr/bin/env python3
"""Sheets of every screen, for review: the home screen, each of its dialogs, the loading screen,
the play scene with each category (and the backgrounds) open and its dialogs (the photo chooser,
both photo shoots, the about dialog, the final screen and the more-games panel over it), played
headless by the game itself at three screen shapes and in several languages. One PNG per
language and screen size, each screen a labelled thumbnail.

    screen_sheet.py --game BUILD/dressup --out BUILD/screen-sheets [--jobs N]

Each run starts from the splash screen with the sample catalogue (samples/moregames/) served on
loopback for the run, so the more-games panels show the banners a player sees. The screenshots
of a run stay next to the sheets (one folder per run); a step the game refuses (an object off
the screen, a scene that does not come) ends that run early and the sheet shows what was taken,
with the game's own message in the log file of the run.
"""

import argparse
import base64
import functools
import http.server
import os
import re
import shutil
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.join(os.path.dirname(os.path.dirname(HERE)), "samples")
sys.path.insert(0, HERE)

from svgkit import esc, font  # noqa: E402

# Narrowest, common and widest portrait screens the game is made for (aspect 0.46, 0.56, 0.75).
SIZES = [(540, 1170), (720, 1280), (768, 1024)]
LANGUAGES = ["local_ar", "local_zh", "local_ru", "local_th", "local_de"]
CATEGORY_NAMES = ["dresses", "tops", "skirts", "trousers", "gloves", "bracelets", "shoes", "held",
                  "hair ornaments", "hair", "eyes", "glasses", "lips", "necklaces", "backgrounds"]
ROW = "Canvas/Panel/Scroll View/CategoryHolder/Button"
ELEMENT = "Canvas/Panel/ScrollViewElementi/Elementi/Button"

THUMB_W = 216
LABEL_H = 34


def catalogue_pictures():
    with open(os.path.join(SAMPLES, "moregames", "banner.xml"), encoding="utf-8") as fh:
        return re.findall(r"<Slika>([^<]+)</Slika>", fh.read())


def script(w, h):
    """(script text, list of (screenshot file, label)) of one run."""
    shots = []
    # the splash screen counts this start as the third and opens the home screen after 2 s
    lines = ["expect-scene Splash", "wait 3.6", "expect-scene ScenaMain"]

    def shot(name, label):
        lines.append("screenshot %s.png" % name)
        shots.append((name + ".png", label))

    shot("01-home", "home")
    # the rating request comes by itself on the third start, once the first girl has spoken
    lines += ["wait 4", "expect-active Canvas/RateDialog"]
    shot("02-rate", "rating dialog")
    lines += ["back", "wait 0.6"]
    # the splash screen's loader has fetched the catalogue and its pictures by the time the
    # more-games panel opens
    catalogue = ["wait-log 20 snimanje: " + p for p in catalogue_pictures()]
    for name, label, opening in (
            ("03-settings", "settings dialog", ["tap-object Canvas/Buttons/btnSoundSettings"]),
            ("04-quit", "quit dialog", ["back"]),
            ("05-more-games", "more games", catalogue + ["tap-object Canvas/Buttons/btnMoreGames"]),
            ("06-about", "about dialog", ["tap-object Canvas/Buttons/btnSettings", "wait 0.6",
                                          "tap-object Canvas/Buttons/DugmiciDesno/btnAbout"])):
        lines += opening + ["wait 0.8"]
        shot(name, label)
        lines += ["back", "wait 0.6"]
    # choose the girl in view: the loading screen, then the play scene
    lines += ["tap %d %d" % (w // 2, int(h * 0.55)), "wait 1.2", "expect-scene Loading", "wait 0.4"]
    shot("07-loading", "loading")
    lines += ["wait 2", "expect-scene ScenaPlay", "wait 1.6"]
    shot("08-play", "play")
    row_y = int(h * 0.94)
    # the row's buttons stand 2.25 units apart in a view 28 units high
    step = 2.25 * h / 28
    x0 = w * 0.7
    for i, label in enumerate(CATEGORY_NAMES):
        if i >= 4:  # the row slides one button on: a slow drag that rests before it lifts
            lines += ["press %d %d" % (x0, row_y), "move %d %d" % (x0 - step / 2, row_y),
                      "move %d %d" % (x0 - step, row_y), "wait 0.3", "release %d %d" % (x0 - step, row_y),
                      "wait 0.3"]
        # the category open, and its third piece put on (the outfit grows along the sheet)
        lines += ["tap-object %s%d" % (ROW, i + 1), "wait 0.4", "tap-object %s2" % ELEMENT, "wait 0.8"]
        shot("%02d-play-%d" % (9 + i, i), "play: " + label)
    # the play scene's dialogs: the photo chooser, the about dialog, the final screen, more games
    side = "MainScena/Buttons/DugmiciDesno/"
    lines += ["tap-object %sbtnKamera" % side, "wait 0.6"]
    shot("24-photo-chooser", "play: photo chooser")
    # both photo shoots (the first touch asks for the permission, the second opens the shoot)
    for name, label, choice, menu in (("25-camera-shoot", "camera shoot", "btnTakePhoto", "Slikanje"),
                                      ("26-gallery-shoot", "gallery shoot", "btnLoadPhoto", "UcitajSliku")):
        if choice == "btnLoadPhoto":
            lines += ["tap-object %sbtnKamera" % side, "wait 0.6"]
        lines += ["tap-object MenuChoose/" + choice, "wait 0.2", "tap-object MenuChoose/" + choice,
                  "expect-active MenuSlikanje/" + menu, "wait 1"]
        shot(name, "play: " + label)
        lines += ["tap-object MenuSlikanje/%s/btnCancelSlike" % menu, "wait 0.6"]
    lines += ["tap-object %sbtnSettings" % side, "wait 0.6", "tap-object %sbtnAbout" % side, "wait 0.6"]
    shot("27-play-about", "play: about dialog")
    lines += ["back", "wait 0.5", "tap-object %sbtnSave" % side, "wait 3", "expect-active ZadnjiEkran/BtnHolder"]
    shot("28-final-screen", "final screen")
    lines += ["tap-object ZadnjiEkran/BtnHolder/MoreGamesZE", "wait 0.8"]
    shot("29-final-more-games", "final screen: more games")
    return "\n".join(lines) + "\n", shots


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def run(game, out, server, language, size):
    w, h = size
    name = "%s %dx%d" % (language, w, h)
    folder = os.path.join(out, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "data"))
    with open(os.path.join(folder, "data", "settings.yaml"), "w", encoding="utf-8") as fh:
        fh.write("catalogueServer: %smoregames/\n" % server)
    text, shots = script(w, h)
    with open(os.path.join(folder, "script.txt"), "w", encoding="utf-8") as fh:
        fh.write(text)
    with open(os.path.join(folder, "log.txt"), "w", encoding="utf-8") as log:
        subprocess.run([game, "--headless", "--size", "%dx%d" % (w, h), "--data-dir", "data",
                        "--language", language, "--pref-int", "zvuk=1", "--pref-int", "sound=1",
                        "--pref-int", "brUlaza=2", "--camera", "synthetic", "--pick-image",
                        os.path.join(SAMPLES, "moregames", "starlight_stage.png"), "--script", "script.txt"],
                       cwd=folder, stdout=log, stderr=subprocess.STDOUT, timeout=300)
    shutil.rmtree(os.path.join(folder, "data"), ignore_errors=True)
    return name, folder, shots, size


def sheet(name, folder, shots, size):
    w, h = size
    th = THUMB_W * h // w
    cols = 6
    rows = (len(shots) + cols - 1) // cols
    W, H = cols * (THUMB_W + 12) + 12, LABEL_H + rows * (th + LABEL_H + 12) + 12
    out = ['<rect width="%d" height="%d" fill="#f6f2fb"/>' % (W, H),
           '<text x="12" y="26" %s fill="#553377">%s</text>' % (font(20), esc(name))]
    missing = 0
    for k, (file, label) in enumerate(shots):
        x = 12 + (k % cols) * (THUMB_W + 12)
        y = LABEL_H + (k // cols) * (th + LABEL_H + 12)
        out.append('<text x="%d" y="%d" %s fill="#553377">%s</text>' % (x, y + 22, font(15), esc(label)))
        p = os.path.join(folder, file)
        if os.path.exists(p):
            with open(p, "rb") as fh:
                data = base64.b64encode(fh.read()).decode("ascii")
            out.append('<image x="%d" y="%d" width="%d" height="%d" href="data:image/png;base64,%s"/>'
                       % (x, y + LABEL_H - 4, THUMB_W, th, data))
        else:
            missing += 1
            out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="#ddd"/><text x="%d" y="%d" %s '
                       'fill="#a33">not taken (see log.txt)</text>' % (x, y + LABEL_H - 4, THUMB_W, th, x + 8,
                                                                      y + LABEL_H + 30, font(13)))
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>'
           % (W, H, W, H, "".join(out)))
    return svg, missing


def main(argv=None):
    ap = argparse.ArgumentParser(description="sheets of every screen")
    ap.add_argument("--game", required=True, help="the game's executable")
    ap.add_argument("--out", required=True)
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    a = ap.parse_args(argv)
    exe = shutil.which("rsvg-convert")
    if not exe:
        sys.exit("screen_sheet: rsvg-convert was not found; install librsvg2-bin")
    game = os.path.abspath(a.game)
    out = os.path.abspath(a.out)
    os.makedirs(out, exist_ok=True)
    runs = [(lang, size) for lang in LANGUAGES for size in SIZES]
    failed = 0
    # the sample catalogue on loopback, for the runs' more-games panels
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=SAMPLES))
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    server = "http://127.0.0.1:%d/" % httpd.server_address[1]
    try:
        failed = sheets(game, out, server, runs, a.jobs, exe)
    finally:
        httpd.shutdown()
        httpd.server_close()
    return 1 if failed else 0


def sheets(game, out, server, runs, jobs, exe):
    failed = 0
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, folder, shots, size in pool.map(lambda r: run(game, out, server, *r), runs):
            svg, missing = sheet(name, folder, shots, size)
            svg_path = os.path.join(out, name + ".svg")
            with open(svg_path, "w", encoding="utf-8") as fh:
                fh.write(svg)
            r = subprocess.run([exe, "-o", os.path.join(out, name + ".png"), svg_path], capture_output=True, text=True)
            os.remove(svg_path)
            if r.returncode:
                raise RuntimeError("screen_sheet: %s: %s" % (name, r.stderr))
            failed += 1 if missing else 0
            print("screen sheet: %s%s" % (os.path.join(out, name + ".png"),
                                          " (%d screens not taken, see %s)" % (missing, os.path.join(folder, "log.txt"))
                                          if missing else ""))
    return failed


if __name__ == "__main__":
    sys.exit(main())
