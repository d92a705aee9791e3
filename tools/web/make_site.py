#!/usr/bin/env python3
"""Writes the web page around the built game into SITE: the page's files from PAGE, the icons,
the list of the game's files with each one's size and SHA-256 (dressup-files.json: the page
checks what it downloaded against it before starting, the service worker before keeping a
copy), and the service worker with a cache named after its own code and the content of every
file it keeps, so each new build replaces the offline copy exactly once.

    make_site.py PAGE SITE ICON_512 ICON_192
"""
import hashlib
import json
import pathlib
import shutil
import sys

GAME = ["dressup.js", "dressup.wasm", "dressup.data"]
LIST = "dressup-files.json"


def main():
    page, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    icon512, icon192 = pathlib.Path(sys.argv[3]), pathlib.Path(sys.argv[4])
    site.mkdir(parents=True, exist_ok=True)
    for name in ["index.html", "manifest.webmanifest"]:
        shutil.copyfile(page / name, site / name)
    shutil.copyfile(icon512, site / "icon-512.png")
    shutil.copyfile(icon192, site / "icon-192.png")
    files = {}
    for name in GAME:
        data = (site / name).read_bytes()
        files[name] = {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
    (site / LIST).write_text(json.dumps({"files": files}, indent=1) + "\n")
    kept = ["index.html", "manifest.webmanifest", "icon-512.png", "icon-192.png", LIST] + GAME
    worker = (page / "sw.js").read_text()
    digest = hashlib.sha256(worker.encode())
    for name in kept:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes())
    worker = worker.replace("@CACHE@", "dressup-" + digest.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(["./"] + kept))
    worker = worker.replace("@CHECKED@", json.dumps(files))
    (site / "sw.js").write_text(worker)


if __name__ == "__main__":
    main()
