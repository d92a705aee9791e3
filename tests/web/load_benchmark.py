#!/usr/bin/python3
"""What a first visit costs a player on a phone's line: the page served by a host that
compresses and a link shaped by the server itself (tests/web/shaped_server.py: one bandwidth
limit for every connection, the browser's and the service worker's, and a round-trip delay
before each answer), opened in headless Chromium with a new profile. Prints, for each line, the
time to the game's first frame, the bytes sent before it, and the bytes of the whole first visit
(until the offline copy is complete and the line has been quiet for two seconds). With
--anchor, the same for another build of the page in the same run, side by side. A benchmark:
it prints figures and fails only when the page does not start.

    load_benchmark.py --site build/web/site [--anchor OTHER_SITE] [--lines 9/60,1.6/150]
        [--no-etag]
"""
import argparse
import pathlib
import shutil
import sys
import tempfile
import time

import browser_test
import cdp
from shaped_server import ShapedServer

GOALS = {"first_frame_s": {9.0: 5.5, 1.6: 14.0}, "before_mb": 2.5, "session_mb": 8.0}


def visit(chromium, site, mbit, rtt, work, validators):
    server = ShapedServer(site, mbit, rtt, validators)
    browser = cdp.Browser(chromium)
    try:
        page = browser_test.Page(browser, f"http://127.0.0.1:{server.port}/", work, two_cameras=False)
        page.session.call("Page.navigate", url=page.url)
        deadline = time.monotonic() + 400
        first = None
        while time.monotonic() < deadline:
            try:
                first = page.js("window.dressup && dressup.firstFrameMs && dressup.firstFrameMs()")
            except RuntimeError:
                first = None
            if first:
                break
            time.sleep(0.02)
        if not first:
            raise browser_test.Failure(f"{site}: no first frame at {mbit} Mbit/s:\n" + page.said())
        before = server.sent
        offline = "navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active))"
        quiet_since, last = time.monotonic(), server.sent
        while time.monotonic() < deadline:
            time.sleep(0.25)
            if server.sent != last:
                quiet_since, last = time.monotonic(), server.sent
            elif time.monotonic() - quiet_since > 2 and page.js(offline):
                break
        return first / 1000, before, server.sent
    finally:
        browser.close()
        server.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--anchor", help="another build of the page, measured the same way")
    ap.add_argument("--lines", default="9/60,1.6/150", help="Mbit/s and round trip in ms")
    ap.add_argument("--no-etag", action="store_true",
                    help="a host that sends no ETag (a browser cannot revalidate what it has)")
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    opts = ap.parse_args()
    work = pathlib.Path(tempfile.mkdtemp(prefix="dressup-web-load-"))
    sites = [("this build", opts.site)] + ([("anchor", opts.anchor)] if opts.anchor else [])
    try:
        for line in opts.lines.split(","):
            mbit, rtt = (float(v) for v in line.split("/"))
            for name, site in sites:
                first, before, total = visit(opts.chromium, site, mbit, rtt, work,
                                             not opts.no_etag)
                goal = GOALS["first_frame_s"].get(mbit)
                host = ", no ETag" if opts.no_etag else ""
                print(f"web load {mbit:g} Mbit/s {rtt:g} ms{host}, {name}: first frame {first:.1f} s"
                      + (f" (goal {goal:g} s)" if goal else "")
                      + f", {before / 1e6:.2f} MB before it (goal {GOALS['before_mb']:g} MB),"
                      f" {total / 1e6:.2f} MB for the first visit with its offline copy"
                      f" (goal {GOALS['session_mb']:g} MB)", flush=True)
    except (browser_test.Failure, RuntimeError) as e:
        print("FAILED: " + str(e))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
