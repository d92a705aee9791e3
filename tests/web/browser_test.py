#!/usr/bin/python3
"""The web version in a real browser: a stock web server (Python's http.server) on loopback
serves the built page, Debian's headless Chromium opens it at a phone's size with touch
emulation, and a script (ScriptPlayer's commands, see engine/ScriptPlayer.h, plus `reload`) is
played by touch: every press, move and release is a touch event of the browser, frames run at
the same fixed step as headless desktop runs (the page's ?step=1), and expectations are checked
in the page. The same script then runs headless on the desktop build, and every screenshot of
the browser (what the page shows) is compared with the desktop's (the golden tolerance; the top
band where the page may show the ad placeholder is left out).

    browser_test.py --site build/web/site --dressup build/dev/dressup --script tests/web/phone.txt

Exits 0 when every step passed; prints each step's failure otherwise. Also prints the size of
the page with all its files as a web server sends them compressed, the page's first-frame time,
and (--measure-frames) the time of a play-scene frame in the browser and on the desktop.
"""
import argparse
import base64
import gzip
import math
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import cdp  # noqa: E402
import pngcompare  # noqa: E402

WIDTH, HEIGHT, SCALE = 720, 1280, 2  # game pixels; CSS pixels are game pixels / SCALE
STEP = 1.0 / 60.0
BANNER_ROWS = 108  # the banner placeholder's height at 1280 pixels and 320 dpi
WEB_ONLY = {"reload", "offline", "expect-sound", "expect-download", "expect-shared", "pick",
            "expect-camera", "play-again", "second-tab", "break-stored-entry", "storage-full",
            "expect-storage-trouble", "expect-web-log", "hide", "expect-small-updates"}
NEW_RUN = {"reload", "offline", "play-again"}  # on the desktop: the game starts again on the same data folder
PHOTOS = "Velvetine Games"  # the photos' folder in the data folder

# The Web Share API in the page, answered at once and noted, so a share can be seen; the page
# itself takes whatever the browser offers.
SHARE_STUB = """
window.dressupShared = [];
navigator.canShare = () => true;
navigator.share = (data) => {
  window.dressupShared.push({ text: data.text || '', files: (data.files || []).map(
    (f) => ({ name: f.name, type: f.type, size: f.size })) });
  return Promise.resolve();
};
"""


# The browser's camera: Chromium's stand-in device playing a file of quarters in four colours
# (the player grants the camera as on a phone), so the picture's way up and its size show.
CAMERA_SIZE = (1280, 720)
CAMERA_FPS = 30
QUARTERS = {"red": (255, 0, 0), "green": (0, 200, 0), "blue": (0, 0, 255), "yellow": (255, 230, 0)}
CAMERA_LAYOUT = (("red", "green"), ("blue", "yellow"))  # top row, bottom row


def write_camera_file(path):
    """A YUV4MPEG2 file of two frames of CAMERA_LAYOUT at CAMERA_SIZE."""
    w, h = CAMERA_SIZE

    def yuv(rgb):
        r, g, b = rgb
        y = 0.299 * r + 0.587 * g + 0.114 * b
        return (round(y), round(128 + (b - y) * 0.564), round(128 + (r - y) * 0.713))

    def plane(index, pw, ph):
        rows = []
        for half in (0, 1):
            left, right = (bytes([min(255, max(0, yuv(QUARTERS[c])[index]))]) * (pw // 2)
                           for c in CAMERA_LAYOUT[half])
            rows.append((left + right) * (ph // 2))
        return b"".join(rows)

    frame = b"FRAME\n" + plane(0, w, h) + plane(1, w // 2, h // 2) + plane(2, w // 2, h // 2)
    path.write_bytes(f"YUV4MPEG2 W{w} H{h} F{CAMERA_FPS}:1 Ip A1:1 C420jpeg\n".encode()
                     + frame * 2)


def nearest_colour(pixel):
    return min(QUARTERS, key=lambda c: sum((a - b) ** 2 for a, b in zip(QUARTERS[c], pixel)))


# The stand-in camera listed twice, as a phone's front and back cameras.
CAMERA_STUB = """
if (navigator.mediaDevices) {
  const list = navigator.mediaDevices.enumerateDevices.bind(navigator.mediaDevices);
  navigator.mediaDevices.enumerateDevices = () => list().then((devices) => devices.concat(
    devices.filter((d) => d.kind === 'videoinput').map((d) => ({ kind: d.kind, label: 'front',
      deviceId: d.deviceId + '-front', groupId: d.groupId, toJSON: () => ({}) }))));
}
"""


class Failure(Exception):
    pass


def parse(text):
    commands = []
    for number, line in enumerate(text.splitlines(), 1):
        words = []
        for w in line.split():
            if w.startswith("#"):
                break
            words.append(w)
        if words:
            commands.append((number, words, " ".join(words)))
    return commands


def site_size(folder):
    """Bytes of every file of the page, as they are and gzip-compressed at level 6 (a web
    server's usual compression), each file on its own as a server sends it."""
    plain = packed = 0
    for path in sorted(pathlib.Path(folder).rglob("*")):
        if path.is_file():
            data = path.read_bytes()
            plain += len(data)
            packed += len(gzip.compress(data, compresslevel=6, mtime=0))
    return plain, packed


def frames_for(seconds):
    return max(0, math.ceil(seconds / STEP - 1e-9))


class Server:
    def __init__(self, folder):
        self.process = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1", "0"],
            cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        line = self.process.stdout.readline()
        m = re.search(r"port (\d+)", line)
        if not m:
            self.close()
            raise Failure("the web server did not start: " + line)
        self.port = int(m.group(1))
        # Keep reading its log (the requests it answered), so it never blocks on a full pipe.
        import threading
        self.log = []
        threading.Thread(target=lambda: [self.log.append(line) for line in self.process.stdout],
                         daemon=True).start()

    def asked(self, path):
        """How many requests for `path` it answered so far (whatever the answer)."""
        return sum(1 for line in list(self.log) if f'"GET {path} HTTP/1.1" ' in line)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


# Entries another program (or a damaged disk) left in the page's stored data: one without a
# kind, one whose contents are no bytes, one outside the data folder.
BREAK_STORED = """
new Promise((resolve, reject) => {
  const open = indexedDB.open('/dressup');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result, tx = db.transaction(['FILE_DATA'], 'readwrite'), store = tx.objectStore('FILE_DATA');
    store.put({ timestamp: new Date(), contents: new Uint8Array([1, 2]) }, '/dressup/no-kind');
    store.put({ timestamp: new Date(), mode: 33188, contents: 42 }, '/dressup/no-bytes');
    store.put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array([1]) }, '/outside');
    tx.oncomplete = () => { db.close(); resolve(true); };
    tx.onerror = () => reject(tx.error);
  };
})
"""

FULL_STORAGE = """
window.dressupStorageFull = true;
if (!IDBObjectStore.prototype.dressupPut) {
  const put = IDBObjectStore.prototype.dressupPut = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value, key) {
    if (window.dressupStorageFull && value && value.contents && value.contents.length > 65536) {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    }
    return put.call(this, value, key);
  };
}
"""


# Counts what the page puts on its canvases: the pixels of each putImageData.
PRESENT_COUNTER = """
window.dressupPresents = [];
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, x, y, w, h) {
  window.dressupPresents.push(w === undefined ? image.width * image.height : Math.abs(w * h));
  return put.apply(this, arguments);
};
"""


# A phone with only a back camera: the camera shoot shows it upright, not mirrored.
BACK_CAMERA_SCRIPT = """
wait 1.5
tap 48 372
wait 0.5
tap 259 598
wait 0.7
expect-active MenuSlikanje/Slikanje
expect-camera back
tap 561 1105
wait 0.5
expect-inactive MenuSlikanje/Slikanje
"""


class Page:
    def __init__(self, browser, url, downloads, two_cameras=True):
        self.url = url
        self.owner = browser
        self.browser = browser.browser
        self.downloads = downloads
        self.session = browser.new_page()
        s = self.session
        s.call("Page.enable")
        s.call("Runtime.enable")
        s.call("Page.addScriptToEvaluateOnNewDocument", source=SHARE_STUB)
        s.call("Page.addScriptToEvaluateOnNewDocument", source=PRESENT_COUNTER)
        if two_cameras:
            s.call("Page.addScriptToEvaluateOnNewDocument", source=CAMERA_STUB)
        s.call("Emulation.setDeviceMetricsOverride", width=WIDTH // SCALE, height=HEIGHT // SCALE,
               deviceScaleFactor=SCALE, mobile=True)
        s.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        # The page's file chooser is answered by the script (`pick`); the camera is granted.
        s.call("Page.setInterceptFileChooserDialog", enabled=True)
        origin = re.match(r"https?://[^/]+", url).group(0)
        browser.browser.call("Browser.grantPermissions", origin=origin,
                             permissions=["videoCapture"])
        # Each download lands in `downloads` under its id; its events name the file it was.
        browser.browser.call("Browser.setDownloadBehavior", behavior="allowAndName",
                             downloadPath=str(downloads), eventsEnabled=True)
        self.touches = {}

    def open(self, reload=False, first_frame=False):
        """Loads the page and waits until the game is ready (stepped pages) or has shown its
        first frame."""
        if reload:
            self.session.call("Page.reload")
        else:
            self.session.call("Page.navigate", url=self.url)
        ready = "dressup.firstFrameMs()" if first_frame else "dressup.ready()"
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.session.evaluate(f"!!(window.dressup && dressup.ready() && {ready})"):
                return
            time.sleep(0.05)
        raise Failure("the page did not start the game within 60 s; it said:\n" + self.said())

    def wait_new_document(self, timeout=60):
        """Waits until the page has loaded anew (by its own doing, after
        window.dressupOldDocument was set) and the game is ready."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                if self.session.evaluate("!window.dressupOldDocument && !!(window.dressup &&"
                                         " dressup.ready())"):
                    return
            except RuntimeError:
                pass  # between documents
            time.sleep(0.05)
        raise Failure("the page did not start the game again within 60 s; it said:\n"
                      + self.said())

    def said(self):
        """The page's console lines and uncaught errors so far."""
        lines = []
        for e in self.session.events:
            if e["method"] == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", a.get("description", "")))
                                      for a in e["params"]["args"]))
            elif e["method"] == "Runtime.exceptionThrown":
                d = e["params"]["exceptionDetails"]
                lines.append("error: " + d.get("exception", {}).get("description", d.get("text", "")))
        return "\n".join(lines[-30:])

    def js(self, expression):
        return self.session.evaluate(expression)

    def step(self, count):
        if count > 0:
            return self.js(f"dressup.step({int(count)})")
        return 0

    def touch(self, kind, finger, x=None, y=None):
        if x is not None:
            self.touches[finger] = (x / SCALE, y / SCALE)
        points = [{"x": p[0], "y": p[1], "id": f} for f, p in sorted(self.touches.items())]
        if kind == "touchEnd":
            del self.touches[finger]
            points = [{"x": p[0], "y": p[1], "id": f} for f, p in sorted(self.touches.items())]
        self.session.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def key(self, kind):
        self.session.call("Input.dispatchKeyEvent", type=kind, key="Escape", code="Escape",
                          windowsVirtualKeyCode=27, nativeVirtualKeyCode=27)

    def screenshot(self, path):
        shot = self.session.call("Page.captureScreenshot", format="png",
                                 clip={"x": 0, "y": 0, "width": WIDTH // SCALE,
                                       "height": HEIGHT // SCALE, "scale": 1})
        path.write_bytes(base64.b64decode(shot["data"]))

    def download(self, name, timeout=30):
        """The file of the next download, which must be offered as `name`."""
        try:
            begun = self.browser.wait_event("Browser.downloadWillBegin", timeout=timeout)
            guid = begun["guid"]
            self.last_progress = self.browser.wait_event(
                "Browser.downloadProgress",
                lambda p: p.get("guid") == guid and p.get("state") in ("completed", "canceled"),
                timeout=timeout)
        except TimeoutError:
            raise Failure(f"no download of {name} arrived within {timeout} s")
        if begun.get("suggestedFilename") != name:
            raise Failure(f"the download is {begun.get('suggestedFilename')!r}, not {name!r}")
        path = self.downloads / guid
        if not path.is_file():
            raise Failure(f"the download of {name} did not complete ({begun}, {self.last_progress}, {list(self.downloads.iterdir())})")
        return path

    def wait_offline_copy(self, timeout=60):
        """Waits until the page's service worker has the game in its cache and serves the page."""
        deadline = time.monotonic() + timeout
        while not self.js("!!(navigator.serviceWorker && navigator.serviceWorker.controller &&"
                          " navigator.serviceWorker.controller.state === 'activated')"):
            if time.monotonic() > deadline:
                workers = self.js(
                    "navigator.serviceWorker.getRegistration().then((r) => r ? ['installing', "
                    "'waiting', 'active'].map((k) => k + ': ' + (r[k] ? r[k].state : '-'))"
                    ".join(', ') : 'not registered')")
                cached = self.js("caches.keys().then((k) => k.join(', ') || 'none')")
                quota = self.js("navigator.storage.estimate().then((e) => Math.round(e.usage / 1e6)"
                                " + ' of ' + Math.round(e.quota / 1e6) + ' MB')")
                raise Failure(f"no service worker serves the page within {timeout} s "
                              f"(worker {workers}; caches {cached}; storage {quota} used); "
                              "the page said:\n"
                              + self.said())
            time.sleep(0.1)

    def wait_stored(self):
        deadline = time.monotonic() + 20
        while not self.js("dressup.stored()"):
            if time.monotonic() > deadline:
                raise Failure("the page's data was not stored within 20 s")
            time.sleep(0.05)


def run_web(page, commands, shots, server, downloads, resolve, waited):
    """Plays the script in the page; `downloads` gets (name, file) of each download checked;
    `resolve` turns a file named in the script into its path; `waited` gets, by line, the
    frames a browser-only command ran (the desktop runs as many there)."""
    for number, words, line in commands:
        name, args = words[0], words[1:]
        where = f"line {number}: {line}"
        num = [float(a) for a in args] if name in {"wait", "frames", "tap", "press", "move",
                                                    "release", "press2", "move2", "release2",
                                                    "drag"} else []
        if name == "wait":
            page.step(frames_for(num[0]))
        elif name == "frames":
            page.step(int(num[0]))
        elif name == "tap":
            page.touch("touchStart", 0, num[0], num[1])
            page.step(1)
            page.touch("touchEnd", 0)
            page.step(1)
        elif name in ("press", "press2", "move", "move2", "release", "release2"):
            finger = 1 if name.endswith("2") else 0
            kind = {"press": "touchStart", "move": "touchMove", "release": "touchEnd"}[name.rstrip("2")]
            if kind == "touchEnd":
                page.touch("touchMove", finger, num[0], num[1])
            page.touch(kind, finger, num[0], num[1])
            page.step(1)
        elif name == "drag":
            x1, y1, x2, y2, seconds = num
            steps = max(1, math.ceil(seconds / STEP - 1e-9))
            page.touch("touchStart", 0, x1, y1)
            page.step(1)
            for i in range(1, steps + 1):
                t = i / steps
                page.touch("touchMove", 0, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t)
                page.step(1)
            page.touch("touchEnd", 0)
            page.step(1)
        elif name == "back":
            page.key("keyDown")
            page.step(1)
            page.key("keyUp")
            page.step(1)
        elif name == "screenshot":
            page.screenshot(shots / args[0])
            # As the desktop's screenshot, which runs one frame after the capture.
            page.step(1)
        elif name == "expect-sound":
            # SDL's audio device is open on the browser's audio context, which runs.
            state = page.js("Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode"
                            " ? Module.SDL2.audioContext.state : 'no audio device'")
            if state != "running":
                raise Failure(f"{where}: the sound does not play ({state})")
            for text in ("No sound", "Audio: cannot play"):
                if page.js(f"dressup.logContains({text!r})"):
                    raise Failure(f"{where}: the log says '{text}'")
        elif name == "expect-small-updates":
            # expect-small-updates FRAMES PERCENT: over FRAMES frames, one at a time, the canvas
            # gets only what changed: on average at most PERCENT % of the screen a frame.
            frames, percent = int(args[0]), float(args[1])
            page.js("window.dressupPresents = []")
            page.step(frames)  # the first of them may still carry earlier changes
            page.js("window.dressupPresents = []")
            for _ in range(frames):
                page.step(1)
            waited[number] = 2 * frames
            presents = page.js("window.dressupPresents")
            share = 100 * sum(presents) / (WIDTH * HEIGHT) / frames
            print(f"web: a still screen puts {share:.2f} % of its pixels on the canvas a frame "
                  f"({len(presents)} updates in {frames} frames)")
            if share > percent:
                raise Failure(f"{where}: the page puts {share:.1f} % of the screen on its canvas "
                              f"a frame ({len(presents)} updates in {frames} frames)")
        elif name == "hide":
            # hide: another tab comes to the front and then this one again: the sound must rest
            # while the page is hidden and play again when it is shown.
            sound = ("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state"
                     " : 'no audio'")
            other = page.owner.new_page()

            def wait_sound(state, when):
                deadline = time.monotonic() + 10
                while page.js(sound) != state:
                    if time.monotonic() > deadline:
                        raise Failure(f"{where}: the sound is {page.js(sound)} {when}")
                    time.sleep(0.05)
            try:
                page.browser.call("Target.activateTarget", targetId=other.target_id)
                wait_sound("suspended", "while the page is hidden")
                page.browser.call("Target.activateTarget", targetId=page.session.target_id)
                wait_sound("running", "after the page is shown again")
            finally:
                page.owner.close_page(other)
        elif name == "expect-download":
            # expect-download NAME WIDTH HEIGHT: the page hands over the photo as a download.
            file = page.download(args[0])
            try:
                width, height, _, _ = pngcompare.read_png(file)
            except ValueError as e:
                raise Failure(f"{where}: the download is no valid PNG: {e}")
            if (width, height) != (int(args[1]), int(args[2])):
                raise Failure(f"{where}: the download is {width}x{height}")
            downloads.append((args[0], file))
        elif name == "expect-shared":
            # expect-shared [NAME]: the page shared that picture, or else a link, through the Web
            # Share API.
            shared = page.js("window.dressupShared")
            if args:
                found = any(f["name"] == args[0] and f["type"] == "image/png" and f["size"] > 0
                            for entry in shared for f in entry["files"])
            else:
                found = any(re.search(r"https?://\S", entry["text"]) for entry in shared)
            if not found:
                raise Failure(f"{where}: the page shared {shared!r}")
        elif name == "pick":
            # pick FILE: the file chooser the last tap opens (within the frames it takes) gets
            # FILE (relative to the script).
            waited[number] = 0
            chosen = None
            while chosen is None:
                try:
                    chosen = page.session.wait_event("Page.fileChooserOpened", timeout=0.05)
                except TimeoutError:
                    if waited[number] >= 60:
                        raise Failure(f"{where}: no file chooser opened within a second")
                    page.step(1)
                    waited[number] += 1
            page.session.call("DOM.setFileInputFiles", files=[str(resolve(args[0]))],
                              backendNodeId=chosen["backendNodeId"])
            deadline = time.monotonic() + 10
            while page.js("!!document.querySelector('input[type=file]')"):
                if time.monotonic() > deadline:
                    raise Failure(f"{where}: the page did not take the picked file")
                time.sleep(0.02)
        elif name == "expect-camera":
            # expect-camera front|back: the camera shoot shows the camera facing that way, at a
            # size that covers the screen, upright and in its own proportions, the front one as
            # in a mirror.
            facing = {"front": "user", "back": "environment"}[args[0]]
            deadline = time.monotonic() + 20
            waited[number] = 2
            while not page.js("!!(Module.dressupCameras && Object.values(Module.dressupCameras.feeds)"
                              ".some((f) => f.stream && f.video.videoWidth && f.seen >= 0))"):
                if time.monotonic() > deadline:
                    raise Failure(f"{where}: no camera picture within 20 s:\n" + page.said())
                page.step(1)
                waited[number] += 1
                time.sleep(0.02)
            page.step(2)
            got = page.js("Object.values(Module.dressupCameras.feeds).filter((f) => f.stream)"
                          ".map((f) => [f.video.videoWidth, f.video.videoHeight,"
                          " f.stream.getVideoTracks()[0].getSettings().frameRate])[0]")
            if got[0] < HEIGHT or got[1] < WIDTH or got[2] < 24:
                raise Failure(f"{where}: the camera runs at {got[0]}x{got[1]}, {got[2]} frames "
                              f"a second, less than the {HEIGHT}x{WIDTH} screen at 24")
            shot = shots / f"camera-{args[0]}.png"
            page.screenshot(shot)
            shot_width, _, channels, rows = pngcompare.read_png(shot)
            seen = []
            for gy in (300, 900):
                row = []
                for gx in (40, 680):
                    x, y = gx * shot_width // WIDTH, gy * shot_width // WIDTH
                    row.append(nearest_colour(rows[y][x * channels:x * channels + 3]))
                seen.append(tuple(row))
            want = CAMERA_LAYOUT if facing == "environment" else tuple(
                tuple(reversed(row)) for row in CAMERA_LAYOUT)
            if tuple(seen) != want:
                raise Failure(f"{where}: the camera picture shows {seen}, not {want} "
                              f"(see {shot.name})")
            asked = page.js("Object.values(Module.dressupCameras.feeds).filter((f) => f.stream)"
                            "[0].constraints")
            if asked["video"].get("facingMode") != facing:
                raise Failure(f"{where}: the camera was asked for as {asked}")
        elif name == "play-again":
            # play-again: the game has ended; the page says so and its button starts it again.
            deadline = time.monotonic() + 10
            while not page.js("!document.getElementById('notice').hidden"):
                if time.monotonic() > deadline:
                    raise Failure(f"{where}: no end screen within 10 s:\n" + page.said())
                page.step(1)
                time.sleep(0.02)
            page.screenshot(shots / f"ended-{number}.png")
            button = page.js("(() => { const b = document.getElementById('notice-button');"
                             " const r = b.getBoundingClientRect(); return b.hidden ? null :"
                             " [b.textContent, r.x + r.width / 2, r.y + r.height / 2]; })()")
            if not button or not button[0]:
                raise Failure(f"{where}: the end screen has no way to play again")
            page.js("window.dressupOldDocument = true")
            page.touch("touchStart", 0, button[1] * SCALE, button[2] * SCALE)
            page.touch("touchEnd", 0)
            page.wait_new_document()
        elif name == "second-tab":
            # second-tab: the game opened in another tab of the same browser while this one
            # plays waits there, saying so, and starts nothing; that tab is closed again.
            other = Page(page.owner, page.url, page.downloads)
            other.session.call("Page.navigate", url=page.url)
            deadline = time.monotonic() + 20
            while not other.js("!!document.getElementById('notice') &&"
                               " !document.getElementById('notice').hidden &&"
                               " /another tab/.test(document.getElementById('notice').textContent)"):
                if time.monotonic() > deadline:
                    raise Failure(f"{where}: the second tab does not say that the game is open "
                                  "in another one; it said:\n" + other.said())
                time.sleep(0.05)
            time.sleep(0.5)
            if other.js("!!(window.dressup && dressup.ready())"):
                raise Failure(f"{where}: the second tab started the game as well")
            other.screenshot(shots / f"second-tab-{number}.png")
            page.owner.close_page(other.session)
        elif name == "break-stored-entry":
            page.wait_stored()
            page.js(BREAK_STORED)
        elif name == "storage-full":
            # storage-full on: the browser refuses to store anything larger than 64 KiB, as
            # when its storage is full (it throws the browser's QuotaExceededError);
            # storage-full off: there is room again, and everything must be stored and the
            # player's notice gone within 20 s.
            if args[0] == "on":
                page.js(FULL_STORAGE)
            else:
                page.js("window.dressupStorageFull = false")
                deadline = time.monotonic() + 20
                while not page.js("dressup.stored() && document.getElementById('trouble').hidden"):
                    if time.monotonic() > deadline:
                        raise Failure(f"{where}: the data was not stored again within 20 s:\n"
                                      + page.said())
                    time.sleep(0.05)
        elif name == "expect-web-log":
            message = page.js(f"dressup.run({('expect-log ' + ' '.join(args))!r})")
            if message:
                raise Failure(f"{where}: {message}")
        elif name == "expect-storage-trouble":
            # expect-storage-trouble: a store failed; it is logged, retried, and after the
            # tries the player is told.
            deadline = time.monotonic() + 30
            while not page.js("!document.getElementById('trouble').hidden"):
                if time.monotonic() > deadline:
                    raise Failure(f"{where}: the player was not told within 30 s:\n" + page.said())
                time.sleep(0.05)
            if page.js("dressup.stored()"):
                raise Failure(f"{where}: the page says all is stored")
            if not page.js("dressup.logContains('could not be stored')"):
                raise Failure(f"{where}: the log does not say what could not be stored")
            page.screenshot(shots / f"storage-trouble-{number}.png")
        elif name == "reload":
            page.wait_stored()
            page.open(reload=True)
        elif name == "offline":
            # The next visit has no network: the server is gone and the browser is offline.
            page.wait_stored()
            page.wait_offline_copy()
            server.close()
            page.session.call("Network.enable")
            page.session.call("Network.emulateNetworkConditions", offline=True, latency=0,
                              downloadThroughput=-1, uploadThroughput=-1)
            page.open(reload=True)
        else:  # expectations, messages: checked in the page by its script player
            message = page.js(f"dressup.run({line!r})")
            if message:
                raise Failure(f"{where}: {message}")


def cut_short(path):
    path.write_bytes(path.read_bytes()[: path.stat().st_size // 2])


def damage(path):
    data = bytearray(path.read_bytes())
    data[len(data) // 2] ^= 0xFF
    path.write_bytes(bytes(data))


BROKEN_DEPLOYS = [
    ("dressup.data", "missing", lambda p: p.unlink(), "is missing on the server"),
    ("dressup.data", "cut short", cut_short, "arrived incomplete"),
    ("dressup.wasm", "damaged", damage, "is damaged"),
]


def check_page_console(page):
    """The game's log lines reach the console at their level (an information as console.log,
    not as a warning or error), and the page asked for storage the browser keeps."""
    failures = []
    deadline = time.monotonic() + 5
    while page.js("Module.dressupPersisted === undefined") and time.monotonic() < deadline:
        time.sleep(0.05)
    if page.js("Module.dressupPersisted === undefined"):
        failures.append("the page did not ask for persistent storage")
    said = page.js("document.documentElement.lang + ' ' + document.documentElement.dir")
    if said != "en ltr":
        failures.append(f"the page in English says it is in '{said}', not 'en ltr'")
    kinds = [e["params"]["type"] for e in page.session.events
             if e["method"] == "Runtime.consoleAPICalled"
             and any("[info] Web: " in str(a.get("value", "")) for a in e["params"]["args"])]
    if kinds != ["log"]:
        failures.append(f"the game's information line went to the console as {kinds}, not as a "
                        "log line")
    return failures


def check_page_shell(site, work, chromium, shots):
    """A browser without WebAssembly is told so in words; a phone held sideways is asked to turn
    upright, and the hint goes when it is."""
    server = Server(site)
    browser = cdp.Browser(chromium)
    failures = []
    try:
        url = f"http://127.0.0.1:{server.port}/?step=1&seed=1&lang=en&size={WIDTH}x{HEIGHT}"
        page = Page(browser, url, work / "downloads")
        page.session.call("Page.addScriptToEvaluateOnNewDocument",
                          source="delete window.WebAssembly;")
        page.session.call("Page.navigate", url=url)
        said = ""
        deadline = time.monotonic() + 20
        while "WebAssembly" not in said and time.monotonic() < deadline:
            said = page.js("document.getElementById('notice') && !document.getElementById('notice')"
                           ".hidden ? document.getElementById('notice-text').textContent : ''") or ""
            time.sleep(0.1)
        page.screenshot(shots / "no-webassembly.png")
        if "WebAssembly" not in said:
            failures.append("a browser without WebAssembly is not told why the game cannot start")
        browser.close_page(page.session)
        page = Page(browser, url, work / "downloads")
        page.open()
        turn = "getComputedStyle(document.getElementById('turn')).display"
        if page.js(turn) != "none":
            failures.append("the turn-your-phone hint shows on an upright phone")
        page.session.call("Emulation.setDeviceMetricsOverride", width=HEIGHT // SCALE,
                          height=WIDTH // SCALE, deviceScaleFactor=SCALE, mobile=True,
                          screenOrientation={"type": "landscapePrimary", "angle": 90})
        time.sleep(0.3)
        page.step(1)
        shot = page.session.call("Page.captureScreenshot", format="png")
        (shots / "sideways.png").write_bytes(base64.b64decode(shot["data"]))
        if page.js(turn) == "none":
            failures.append("a phone held sideways is not asked to turn upright")
        page.session.call("Emulation.setDeviceMetricsOverride", width=WIDTH // SCALE,
                          height=HEIGHT // SCALE, deviceScaleFactor=SCALE, mobile=True,
                          screenOrientation={"type": "portraitPrimary", "angle": 0})
        time.sleep(0.3)
        if page.js(turn) != "none":
            failures.append("the turn-your-phone hint stays once the phone is upright again")
    except (Failure, RuntimeError, TimeoutError) as e:
        failures.append(f"the page around the game: {e}")
    finally:
        browser.close()
        server.close()
    return failures


def check_arabic_page(site, work, chromium):
    """A game in Arabic: the page says it is in Arabic, written right to left."""
    server = Server(site)
    browser = cdp.Browser(chromium)
    try:
        page = Page(browser, f"http://127.0.0.1:{server.port}/?step=1&seed=1&lang=ar"
                    f"&size={WIDTH}x{HEIGHT}", work / "downloads")
        page.open()
        said = page.js("document.documentElement.lang + ' ' + document.documentElement.dir")
        return [] if said == "ar rtl" else [f"the page in Arabic says it is in '{said}'"]
    except (Failure, RuntimeError, TimeoutError) as e:
        return [f"the page in Arabic: {e}"]
    finally:
        browser.close()
        server.close()


def check_back_camera(site, work, chromium, extra, shots, resolve):
    """BACK_CAMERA_SCRIPT on a fresh visit with the stand-in camera as the only one."""
    server = Server(site)
    browser = cdp.Browser(chromium, extra=extra)
    try:
        page = Page(browser, f"http://127.0.0.1:{server.port}/?step=1&seed=1&lang=en"
                    f"&size={WIDTH}x{HEIGHT}&scene=ScenaPlay", work / "downloads",
                    two_cameras=False)
        page.open()
        run_web(page, parse(BACK_CAMERA_SCRIPT), shots, server, [], resolve, {})
        return []
    except (Failure, RuntimeError, TimeoutError) as e:
        return [f"the back camera alone: {e}"]
    finally:
        browser.close()
        server.close()


def check_broken_deploys(site, work, chromium, extra, shots):
    """A deploy with a file missing, cut short or damaged: the page says which and offers to try
    again, the service worker keeps no copy of it, and once the file is mended, trying again
    starts the game. Returns the failures."""
    failures = []
    for name, how, breaks, says in BROKEN_DEPLOYS:
        copy = work / "broken-site"
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(site, copy)
        breaks(copy / name)
        server = Server(copy)
        browser = cdp.Browser(chromium, extra=extra)
        label = f"{name} {how}"
        try:
            page = Page(browser, f"http://127.0.0.1:{server.port}/", work / "downloads")
            page.session.call("Page.navigate", url=page.url)
            deadline = time.monotonic() + 30
            while not page.js("!!document.getElementById('notice') &&"
                              " !document.getElementById('notice').hidden"):
                if time.monotonic() > deadline:
                    raise Failure("the page says nothing within 30 s; it said:\n" + page.said())
                time.sleep(0.05)
            text = page.js("document.getElementById('notice').textContent")
            if name not in text or says not in text or "Try again" not in text:
                raise Failure(f"the page says {text!r}")
            page.screenshot(shots / f"broken-{name}-{how.replace(' ', '-')}.png")
            # The service worker's install must have failed: no copy is kept.
            deadline = time.monotonic() + 30
            while page.js("navigator.serviceWorker.getRegistration().then((r) => !!(r &&"
                          " r.installing))"):
                if time.monotonic() > deadline:
                    raise Failure("the service worker is still installing after 30 s")
                time.sleep(0.1)
            if page.js("navigator.serviceWorker.getRegistration().then((r) => !!(r && (r.active"
                       " || r.waiting)))"):
                raise Failure("the service worker keeps a copy of the broken deploy")
            # Mended on the server, "Try again" starts the game.
            shutil.copyfile(pathlib.Path(site) / name, copy / name)
            later = time.time() + 5  # a deploy some seconds later, as servers tell it
            os.utime(copy / name, (later, later))
            button = page.js("(() => { const r = document.getElementById('notice-button')"
                             ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];"
                             " })()")
            page.js("window.dressupOldDocument = true")
            page.touch("touchStart", 0, button[0] * SCALE, button[1] * SCALE)
            page.touch("touchEnd", 0)
            page.wait_new_document()
            deadline = time.monotonic() + 30
            while not page.js("!!dressup.firstFrameMs()"):
                if time.monotonic() > deadline:
                    raise Failure("the mended deploy shows no frame within 30 s")
                time.sleep(0.05)
        except (Failure, RuntimeError, TimeoutError) as e:
            failures.append(f"broken deploy, {label}: {e}")
        finally:
            browser.close()
            server.close()
    return failures


def check_loading_screen(site, work, chromium, shots):
    """The page over a slow line (tests/web/shaped_server.py, 4 Mbit/s) in German: while the
    game downloads, the page shows its loading screen, the splash's sky above and meadow below
    (not a black page), with the game's own German loading text and a bar that moves. Returns
    the failures."""
    from shaped_server import ShapedServer
    server = ShapedServer(site, 4, 40)
    browser = None
    try:
        browser = cdp.Browser(chromium)
        page = Page(browser, f"http://127.0.0.1:{server.port}/?lang=de&nosw=1", work,
                    two_cameras=False)
        page.session.call("Page.navigate", url=page.url)
        deadline = time.monotonic() + 30
        fill = "parseFloat(document.getElementById('fill').style.width || '0')"
        while time.monotonic() < deadline:
            try:
                if page.js(f"!!document.getElementById('fill') && {fill} > 5"):
                    break
            except RuntimeError:
                pass
            time.sleep(0.05)
        else:
            return ["the loading bar did not move within 30 s on a 4 Mbit/s line"]
        said = page.js("document.getElementById('status').textContent")
        page.screenshot(shots / "loading-de.png")
        width, height, channels, rows = pngcompare.read_png(shots / "loading-de.png")
        sky = rows[height // 10][width // 2 * channels:width // 2 * channels + 3]
        meadow = rows[height * 9 // 10][width // 2 * channels:width // 2 * channels + 3]
        failures = []
        if said != "Laden...":
            failures.append(f"the loading screen says {said!r}, not the game's German 'Laden...'")
        if not (sky[2] > 200 and sky[2] > sky[0] + 20):
            failures.append(f"the loading screen's top is {tuple(sky)}, not the sky's blue")
        if not (meadow[1] > 150 and meadow[1] > meadow[0] + 20 and meadow[1] > meadow[2] + 20):
            failures.append(f"the loading screen's bottom is {tuple(meadow)}, not the meadow's green")
        return failures
    finally:
        if browser:
            browser.close()
        server.close()


def check_catalogue(site, work, chromium, shots):
    """The more-games catalogue served by scripts/serve-catalogue.py on another origin (another
    port of loopback) and named in the data folder's settings.yaml, as the README says: the page
    must fetch it and its banner pictures, and show them in the panel; with the server gone, the
    failed fetch must reach the game as a failure. Returns the failures."""
    script = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "serve-catalogue.py"
    catalogue = subprocess.Popen([sys.executable, "-u", str(script), "--port", "0"],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    server = browser = None
    try:
        m = re.search(r"http://127\.0\.0\.1:(\d+)/", catalogue.stdout.readline())
        if not m:
            return ["catalogue: scripts/serve-catalogue.py did not start"]
        address = f"http://127.0.0.1:{m.group(1)}/moregames/"
        server = Server(site)
        browser = cdp.Browser(chromium)
        page = Page(browser, f"http://127.0.0.1:{server.port}/?step=1&seed=1&lang=en"
                    f"&size={WIDTH}x{HEIGHT}", work / "downloads")
        open_with_catalogue(page, address)
        listed = "(() => { try { return FS.readdir('/dressup/MoreGamesData').filter((n) =>" \
                 " n.endsWith('.png')).length; } catch (e) { return 0; } })()"
        deadline = time.monotonic() + 30
        while page.js(listed) < 5:
            if time.monotonic() > deadline:
                raise Failure(f"the catalogue at {address} was not fetched within 30 s; the "
                              "page said:\n" + page.said())
            page.step(2)
            time.sleep(0.02)
        page.step(frames_for(4))
        page.touch("touchStart", 0, 660, 578)  # the home screen's more-games button
        page.step(1)
        page.touch("touchEnd", 0)
        page.step(frames_for(1))
        page.screenshot(shots / "more-games-served.png")
        if page.js("dressup.logContains('Request failed')"):
            raise Failure("a fetch from the catalogue server failed:\n" + page.said())
        catalogue.terminate()
        catalogue.wait(timeout=10)
        page.open(reload=True)
        deadline = time.monotonic() + 30
        while not page.js("dressup.logContains('Request failed')"):
            if time.monotonic() > deadline:
                raise Failure("with the catalogue server gone, no failed fetch was logged:\n"
                              + page.said())
            page.step(2)
            time.sleep(0.02)
        return []
    except (Failure, RuntimeError, TimeoutError) as e:
        return [f"catalogue: {e}"]
    finally:
        if browser:
            browser.close()
        if server:
            server.close()
        if catalogue.poll() is None:
            catalogue.terminate()
            catalogue.wait(timeout=10)


class HostileServer:
    """A catalogue server on loopback whose answers break every limit, readable from any origin:
    /endless/moregames/banner.xml never ends, /bomb/moregames/banner.xml is a small gzip answer
    that decodes to 256 MiB."""

    def __init__(self):
        import http.server
        import threading
        import zlib
        packer = zlib.compressobj(9, zlib.DEFLATED, 31)
        zeros = bytes(1 << 20)
        bomb = b"".join(packer.compress(zeros) for _ in range(256)) + packer.flush()

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                self.send_response(200)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Content-Type", "application/xml")
                try:
                    if self.path.startswith("/bomb/"):
                        self.send_header("Content-Encoding", "gzip")
                        self.send_header("Content-Length", str(len(bomb)))
                        self.end_headers()
                        self.wfile.write(bomb)
                        return
                    self.send_header("Transfer-Encoding", "chunked")
                    self.end_headers()
                    chunk = b"<orvGames>" * 6554
                    block = b"%x\r\n%s\r\n" % (len(chunk), chunk)
                    while True:
                        self.wfile.write(block)
                except OSError:
                    pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.server.handle_error = lambda request, address: None  # the page hangs up: expected
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def open_with_catalogue(page, address):
    """Opens the page with the data folder's settings.yaml naming the catalogue at `address`."""
    page.open()
    page.js(f"FS.writeFile('/dressup/settings.yaml', 'catalogueServer: {address}\\n')")
    page.step(1)
    page.wait_stored()
    page.open(reload=True)


def check_hostile_answers(site, work, chromium):
    """Catalogue answers past every limit (endless, a gzip bomb) are cut off at the size limit
    of the decoded answer: the log says so, the page's memory does not grow to hold them and the
    game goes on. Returns the failures."""
    hostile = HostileServer()
    failures = []
    try:
        for kind in ("endless", "bomb"):
            server = Server(site)
            browser = cdp.Browser(chromium)
            try:
                page = Page(browser, f"http://127.0.0.1:{server.port}/?step=1&seed=1&lang=en"
                            f"&size={WIDTH}x{HEIGHT}", work / "downloads")
                open_with_catalogue(page, f"http://127.0.0.1:{hostile.port}/{kind}/moregames/")
                deadline = time.monotonic() + 30
                while not page.js("dressup.logContains('Response larger than')"):
                    if time.monotonic() > deadline:
                        raise Failure("the answer was not cut off within 30 s; the page said:\n"
                                      + page.said())
                    page.step(2)
                    time.sleep(0.02)
                memory = page.js("HEAPU8.length")
                if memory > 200 << 20:
                    raise Failure(f"the game's memory grew to {memory >> 20} MiB")
                page.step(frames_for(4))
                if page.js("dressup.scene()") != "ScenaMain":
                    raise Failure(f"the game did not go on to the home screen: {page.js('dressup.scene()')}")
            except (Failure, RuntimeError, TimeoutError) as e:
                failures.append(f"hostile catalogue answer ({kind}): {e}")
            finally:
                browser.close()
                server.close()
    finally:
        hostile.close()
    return failures


def run_desktop(dressup, commands, shots, data, resolve, waited):
    """The same script headless, one game run for each part between `reload`s; the host's
    picker answers with the file the script's `pick` names; where a browser-only command ran
    frames (`waited`), as many run."""
    picked = [resolve(words[1]) for _, words, _ in commands if words[0] == "pick"]
    extra = ["--pick-image", str(picked[0])] if picked else []
    parts, current = [], []
    for c in commands:
        if c[0] in waited:
            current.append((c[0], ["frames"], f"frames {waited[c[0]]}"))
        elif c[1][0] in NEW_RUN:
            parts.append(current)
            current = []
        elif c[1][0] not in WEB_ONLY:
            current.append(c)
    parts.append(current)
    for index, part in enumerate(parts):
        script = shots / f"part{index}.txt"
        script.write_text("\n".join(line for _, _, line in part) + "\n")
        result = subprocess.run(
            [dressup, "--headless", "--seed", "1", "--size", f"{WIDTH}x{HEIGHT}", "--language",
             "en", "--data-dir", str(data), "--script", script.name] + extra,
            cwd=shots, capture_output=True, text=True, timeout=600)
        if result.returncode != 0:
            raise Failure(f"the desktop run of part {index + 1} failed: {result.stderr[-2000:]}")


def desktop_seconds(dressup, frames, data, extra):
    start = time.monotonic()
    subprocess.run([dressup, "--headless", "--seed", "1", "--size", f"{WIDTH}x{HEIGHT}",
                    "--render-threads", "1", "--start-scene", "ScenaPlay", "--data-dir", str(data),
                    "--frames", str(frames)] + extra, check=True, capture_output=True, timeout=600)
    return time.monotonic() - start


def measure(browser, base, dressup, frames, work):
    """Milliseconds of a play-scene frame (the game's work and drawing at 720x1280) in the
    browser and on the desktop with one drawing thread: as the game draws them (only what
    changed) and drawn whole. Each side's best of three runs, so that other work on the machine
    counts as little as it can; on the desktop a run of `frames` frames more than a run to the
    same start, the difference being the frames."""
    settle = 96
    for label, query, extra in (("play-scene frame", "", []),
                                ("play-scene frame drawn whole", "&redraw=full", ["--full-redraw"])):
        page = Page(browser, f"{base}?step=1&seed=1&lang=en&size={WIDTH}x{HEIGHT}&scene=ScenaPlay"
                    + query, work / "downloads")
        page.open()
        page.step(settle)
        web = min(page.step(frames) / frames for _ in range(3))
        short = min(desktop_seconds(dressup, settle, work / f"measure-{len(extra)}-{i}", extra)
                    for i in range(3))
        long = min(desktop_seconds(dressup, settle + frames, work / f"measure-{len(extra)}-{i}",
                                   extra) for i in range(3))
        desk = (long - short) * 1000 / frames
        print(f"{label}: browser {web:.2f} ms, desktop (one drawing thread) {desk:.2f} ms, "
              f"ratio {web / desk:.2f}")


def tree_cpu_seconds(root):
    """CPU seconds (user and system) of process `root` and all its descendants so far."""
    parents, ticks = {}, {}
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parents[int(entry.name)] = int(fields[1])
        ticks[int(entry.name)] = int(fields[11]) + int(fields[12])

    def inside(pid):
        while pid > 1:
            if pid == root:
                return True
            pid = parents.get(pid, 0)
        return False
    return sum(t for pid, t in ticks.items() if inside(pid)) / os.sysconf("SC_CLK_TCK")


FLOOR_PAGE = f"""
(() => {{
  const canvas = document.createElement('canvas');
  canvas.width = {WIDTH}; canvas.height = {HEIGHT};
  canvas.style.width = '{WIDTH // SCALE}px'; canvas.style.height = '{HEIGHT // SCALE}px';
  document.body.style.margin = '0';
  document.body.appendChild(canvas);
  const ctx = canvas.getContext('2d', {{ alpha: false }}), image = ctx.createImageData({WIDTH}, {HEIGHT});
  let n = 0;
  const frame = () => {{
    image.data[(n++ % 1000) * 4] = n & 255;
    ctx.putImageData(image, 0, 0, 100, 100, 120, 180);
    requestAnimationFrame(frame);
  }};
  requestAnimationFrame(frame);
  return true;
}})()
"""


def measure_idle(chromium, site, dressup, seconds, work):
    """The share of one core the still home screen costs: the browser (all its processes) with
    the page drawing at the display's rate, and the desktop build's window under Xvfb
    (scripts/idle-cpu.sh), both 720x1280, over `seconds` once the home screen stands."""
    server = Server(site)
    browser = cdp.Browser(chromium)
    try:
        page = Page(browser, f"http://127.0.0.1:{server.port}/?seed=1&lang=en&size={WIDTH}x{HEIGHT}",
                    work / "downloads")
        page.open(first_frame=True)
        deadline = time.monotonic() + 30
        while page.js("dressup.scene()") != "ScenaMain":
            if time.monotonic() > deadline:
                raise Failure("the home screen did not come within 30 s")
            time.sleep(0.1)
        time.sleep(1.5)
        before = tree_cpu_seconds(browser.process.pid)
        time.sleep(seconds)
        web = (tree_cpu_seconds(browser.process.pid) - before) / seconds * 100
        # The browser's own floor: an empty page whose canvas of the same size changes a small
        # rectangle each animation frame.
        page.session.call("Page.navigate", url="about:blank")
        time.sleep(1)
        page.js(FLOOR_PAGE)
        time.sleep(1.5)
        before = tree_cpu_seconds(browser.process.pid)
        time.sleep(seconds)
        floor = (tree_cpu_seconds(browser.process.pid) - before) / seconds * 100
    finally:
        browser.close()
        server.close()
    script = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "idle-cpu.sh"
    out = subprocess.run([str(script), dressup, str(int(seconds)), "--size", f"{WIDTH}x{HEIGHT}",
                          "--language", "en"], capture_output=True, text=True, timeout=120 + seconds)
    m = re.search(r"([\d.]+) % of one core", out.stdout)
    if not m:
        raise Failure("the desktop's idle measure printed no figure: " + out.stdout + out.stderr)
    desk = float(m.group(1))
    print(f"still home screen ({WIDTH}x{HEIGHT}, {seconds:.0f} s): browser {web:.1f} % of one core, "
          f"desktop window {desk:.1f} %, ratio {web / max(desk, 0.1):.1f}; the browser's floor "
          f"(an empty page changing a small part of its canvas each frame) {floor:.1f} %")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--dressup", required=True)
    ap.add_argument("--script", required=True)
    ap.add_argument("--keep", help="keep the screenshots in this folder")
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    ap.add_argument("--measure-frames", type=int, default=0,
                    help="also time this many play-scene frames in the browser and on the "
                         "desktop (one drawing thread), after 1.6 s of the scene")
    ap.add_argument("--measure-idle", type=float, default=0,
                    help="also measure the CPU share of the still home screen over this many "
                         "seconds in the browser and in the desktop build's window")
    opts = ap.parse_args()

    commands = parse(pathlib.Path(opts.script).read_text())
    script_dir = pathlib.Path(opts.script).resolve().parent
    resolve = lambda name: (script_dir / name).resolve()  # noqa: E731
    work = pathlib.Path(tempfile.mkdtemp(prefix="dressup-web-test-"))
    web_shots, desk_shots, downloads = work / "web", work / "desktop", work / "downloads"
    for d in (web_shots, desk_shots, downloads):
        d.mkdir()
    server = browser = None
    failures = []
    try:
        plain, packed = site_size(opts.site)
        print(f"web: the page with all its files is {plain / 1e6:.1f} MB, {packed / 1e6:.1f} MB "
              "gzip-compressed (level 6) as a web server sends it")
        server = Server(opts.site)
        base = f"http://127.0.0.1:{server.port}/"
        write_camera_file(work / "camera.y4m")
        camera = ["--use-fake-device-for-media-stream",
                  "--use-file-for-fake-video-capture=" + str(work / "camera.y4m")]
        # A first visit as a player makes it (own profile: its stored data stays apart).
        browser = cdp.Browser(opts.chromium, extra=camera)
        page = Page(browser, base, downloads)
        page.open(first_frame=True)
        print(f"web: first frame {page.js('dressup.firstFrameMs()'):.0f} ms after the page was "
              "opened (first visit, nothing cached)")
        # The offline copy takes the game's files the page has just downloaded: each one is
        # asked for once (a second request downloads it again from a host without validators,
        # or where the browser's own cache has not kept it).
        page.wait_offline_copy()
        for name in ["dressup.data", "dressup.wasm", "dressup.js"]:
            if server.asked("/" + name) != 1:
                failures.append(f"a first visit asked for {name} {server.asked('/' + name)} "
                                "times, not once")
        browser.close()
        browser = cdp.Browser(opts.chromium, extra=camera)
        page = Page(browser, f"{base}?step=1&seed=1&lang=en&size={WIDTH}x{HEIGHT}", downloads)
        page.open()
        failures += check_page_console(page)
        downloaded, waited = [], {}
        try:
            run_web(page, commands, web_shots, server, downloaded, resolve, waited)
        except Failure as e:
            failures.append(f"browser: {e}")
        run_desktop(os.path.abspath(opts.dressup), commands, desk_shots, work / "desktop-data",
                    resolve, waited)
        for name, file in downloaded:
            # The photo the browser handed over is the one the desktop build saved.
            ok, message = pngcompare.compare(file, work / "desktop-data" / PHOTOS / name)
            print(f"download {name}: {message}")
            if not ok:
                failures.append(f"download {name} differs from the desktop's photo: {message}")
        failures += check_back_camera(opts.site, work, opts.chromium, camera, web_shots, resolve)
        failures += check_arabic_page(opts.site, work, opts.chromium)
        failures += check_page_shell(opts.site, work, opts.chromium, web_shots)
        failures += check_broken_deploys(opts.site, work, opts.chromium, camera, web_shots)
        failures += check_loading_screen(opts.site, work, opts.chromium, web_shots)
        failures += check_catalogue(opts.site, work, opts.chromium, web_shots)
        failures += check_hostile_answers(opts.site, work, opts.chromium)
        if opts.measure_frames:
            measure(browser, base, os.path.abspath(opts.dressup), opts.measure_frames, work)
        if opts.measure_idle:
            measure_idle(opts.chromium, opts.site, os.path.abspath(opts.dressup), opts.measure_idle,
                         work)
        for _, words, _ in commands:
            if words[0] != "screenshot":
                continue
            name = words[1]
            web, desk = web_shots / name, desk_shots / name
            if not web.exists() or not desk.exists():
                if not failures:
                    failures.append(f"{name}: missing ({'browser' if not web.exists() else 'desktop'})")
                continue
            ok, message = pngcompare.compare(web, desk, skip_top=BANNER_ROWS)
            print(f"{name}: {message}")
            if not ok:
                failures.append(f"{name}: the browser's screen differs from the desktop's: {message}")
    except (Failure, cdp.websocket.WebSocketException, TimeoutError, RuntimeError) as e:
        failures.append(str(e))
    finally:
        if browser:
            browser.close()
        if server:
            server.close()
        if opts.keep:
            shutil.rmtree(opts.keep, ignore_errors=True)
            shutil.copytree(work, opts.keep)
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
