"""A small client of Chromium's DevTools protocol over its WebSocket (Debian's
python3-websocket), and the browser it drives: Debian's chromium, headless, with a new empty
profile, started on a free loopback port and stopped when done."""
import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import time

import websocket


class Browser:
    def __init__(self, binary="chromium", timeout=60, extra=()):
        self.profile = tempfile.mkdtemp(prefix="dressup-chromium-")
        args = [
            binary, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--no-default-browser-check", "--disable-extensions", "--mute-audio",
            "--force-color-profile=srgb", "--lang=en-US",
            "--user-data-dir=" + self.profile, "--remote-debugging-address=127.0.0.1",
            "--remote-debugging-port=0", *extra, "about:blank",
        ]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.log = open(pathlib.Path(self.profile) / "chromium.log", "w+")
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        endpoint = None
        while time.monotonic() < deadline and endpoint is None:
            if self.process.poll() is not None:
                raise RuntimeError("chromium ended at start: " + self._tail())
            self.log.seek(0)
            m = re.search(r"DevTools listening on (ws://\S+)", self.log.read())
            if m:
                endpoint = m.group(1)
            else:
                time.sleep(0.1)
        if endpoint is None:
            self.close()
            raise RuntimeError("chromium did not open its DevTools port: " + self._tail())
        self.browser = Session(endpoint)

    def _tail(self):
        self.log.seek(0)
        return self.log.read()[-2000:]

    def new_page(self):
        target = self.browser.call("Target.createTarget", url="about:blank")["targetId"]
        endpoint = self.browser.url.split("/devtools/")[0] + "/devtools/page/" + target
        session = Session(endpoint)
        session.target_id = target
        return session

    def close_page(self, session):
        session.close()
        self.browser.call("Target.closeTarget", targetId=session.target_id)

    def close(self):
        try:
            if getattr(self, "browser", None):
                self.browser.close()
        except Exception:
            pass
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class Session:
    def __init__(self, url, timeout=60):
        self.url = url
        self.ws = websocket.create_connection(url, timeout=timeout, suppress_origin=True)
        self.next_id = 0
        self.events = []

    def call(self, method, timeout=60, **params):
        self.next_id += 1
        ident = self.next_id
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        deadline = time.monotonic() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.monotonic()))
            message = json.loads(self.ws.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)
            if time.monotonic() > deadline:
                raise TimeoutError(method)

    def wait_event(self, method, predicate=lambda p: True, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            for i, e in enumerate(self.events):
                if e["method"] == method and predicate(e.get("params", {})):
                    del self.events[i]
                    return e.get("params", {})
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError("no " + method)
            self.ws.settimeout(remaining)
            try:
                message = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                raise TimeoutError("no " + method)
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression, timeout=60):
        result = self.call("Runtime.evaluate", timeout=timeout, expression=expression,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def close(self):
        self.ws.close()
