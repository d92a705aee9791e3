#!/usr/bin/python3
"""Serves a more-games catalogue (by default the sample in samples/, as the game's default
settings expect it: http://127.0.0.1:8765/moregames/banner.xml) the way the web version can read
it: the page comes from another origin, so every answer allows any origin to read it
(Access-Control-Allow-Origin: *), and nothing is cached on the way.

    scripts/serve-catalogue.py                    the sample on 127.0.0.1:8765
    scripts/serve-catalogue.py --bind 0.0.0.0 --port 8765 --directory FOLDER

Prints "serving FOLDER on http://ADDRESS:PORT/" once it listens (port 0 picks a free one).
"""
import argparse
import functools
import http.server
import pathlib
import sys


class CatalogueHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".xml": "application/xml", ".png": "image/png", ".jpg": "image/jpeg"}

    def end_headers(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_OPTIONS(self):  # a preflight, should a browser ever send one
        self.send_response(204)
        self.send_header("Access-Control-Allow-Methods", "GET, HEAD")
        self.send_header("Access-Control-Max-Age", "86400")
        self.end_headers()


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bind", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=8765)
    ap.add_argument("--directory", default=str(root / "samples"))
    opts = ap.parse_args()
    handler = functools.partial(CatalogueHandler, directory=opts.directory)
    with http.server.ThreadingHTTPServer((opts.bind, opts.port), handler) as server:
        host, port = server.server_address[:2]
        print(f"serving {opts.directory} on http://{host}:{port}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
