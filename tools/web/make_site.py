#!/usr/bin/env python3
"""Writes the web page around the built game into SITE: the page's files from PAGE, the icons,
the list of the game's files with each one's size and SHA-256 (dressup-files.json: the page
checks what it downloaded against it before starting, the service worker before keeping a
copy), and the service worker with a cache named after its own code and the content of every
file it keeps, so each new build replaces the offline copy exactly once. With the language
files and the host's table of languages, the loading screen says "Loading" in the player's
language from the first byte (the same text the game's own loading screen shows).

    make_site.py PAGE SITE ICON_512 ICON_192 [LANG_DIR LANGUAGE_TABLE_SOURCE]
"""
import hashlib
import json
import pathlib
import re
import shutil
import sys

GAME = ["dressup.js", "dressup.wasm", "dressup.data"]
LIST = "dressup-files.json"
LOADING_KEY = "loading"


def loading_texts(lang_dir, table_source):
    """The loading text of each language, by the locale codes the game maps to its language
    files ("de", "pt"), and by the files' own codes ("local_de")."""
    texts = {}
    for path in sorted(pathlib.Path(lang_dir).glob("local_*.xml")):
        m = re.search(r'<text pos="\d+" key="%s">([^<]*)</text>' % LOADING_KEY,
                      path.read_text(encoding="utf-8"))
        if m:
            texts[path.stem] = m.group(1).replace("&amp;", "&")
    table = re.findall(r'\{"([a-z]{2})", "(local_[a-z]{2})"\}',
                       pathlib.Path(table_source).read_text(encoding="utf-8"))
    out = {code: texts[game] for code, game in table if game in texts}
    out.update(texts)
    return out


def main():
    page, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    icon512, icon192 = pathlib.Path(sys.argv[3]), pathlib.Path(sys.argv[4])
    site.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(page / "manifest.webmanifest", site / "manifest.webmanifest")
    texts = loading_texts(sys.argv[5], sys.argv[6]) if len(sys.argv) > 6 else {}
    html = (page / "index.html").read_text(encoding="utf-8")
    html = html.replace("/*@LOADING@*/{}", json.dumps(texts, ensure_ascii=False, sort_keys=True))
    (site / "index.html").write_text(html, encoding="utf-8")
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
