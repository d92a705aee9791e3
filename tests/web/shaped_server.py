"""A web server on loopback that answers as a player's host and line would: each file with its
content type, an ETag (a repeated request with If-None-Match gets 304; a host without
them is one option away), gzip (level 6) for
everything but pictures when the browser accepts it, and the line itself shaped: one bandwidth
limit shared by every connection and a round-trip delay before each answer. It counts the bytes
it sent (headers and bodies), so a measure sees what a first visit costs on that line."""
import gzip
import hashlib
import http.server
import pathlib
import threading
import time
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".json": "application/json",
    ".wasm": "application/wasm", ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json", ".png": "image/png", ".jpg": "image/jpeg",
}
UNCOMPRESSED = {".png", ".jpg"}
CHUNK = 8192


class Line:
    """One link shared by every connection: a sender waits for its turn on the wire."""

    def __init__(self, mbit):
        self.bytes_per_second = mbit * 1e6 / 8
        self.lock = threading.Lock()
        self.free_at = 0.0
        self.sent = 0

    def send(self, out, data):
        for at in range(0, len(data), CHUNK):
            piece = data[at:at + CHUNK]
            with self.lock:
                start = max(time.monotonic(), self.free_at)
                self.free_at = start + len(piece) / self.bytes_per_second
                done = self.free_at
            time.sleep(max(0.0, done - time.monotonic()))
            out.write(piece)
            with self.lock:
                self.sent += len(piece)


class ShapedServer:
    def __init__(self, folder, mbit, rtt_ms, validators=True):
        root = pathlib.Path(folder).resolve()
        line = self.line = Line(mbit)
        rtt = rtt_ms / 1000
        packed = {}

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                time.sleep(rtt)
                path = urllib.parse.urlparse(self.path).path
                file = (root / path.lstrip("/")).resolve()
                if file.is_dir():
                    file = file / "index.html"
                if root not in file.parents or not file.is_file():
                    return self.answer(404, b"not found\n", {"Content-Type": "text/plain"})
                data = file.read_bytes()
                tag = '"' + hashlib.sha256(data).hexdigest()[:20] + '"'
                headers = {"Content-Type": TYPES.get(file.suffix, "application/octet-stream"),
                           "Cache-Control": "no-cache"}
                if validators:
                    headers["ETag"] = tag
                if validators and self.headers.get("If-None-Match") == tag:
                    return self.answer(304, b"", headers)
                if file.suffix not in UNCOMPRESSED and "gzip" in self.headers.get("Accept-Encoding", ""):
                    if tag not in packed:
                        packed[tag] = gzip.compress(data, compresslevel=6, mtime=0)
                    data = packed[tag]
                    headers["Content-Encoding"] = "gzip"
                    headers["Vary"] = "Accept-Encoding"
                self.answer(200, data, headers)

            def answer(self, status, body, headers):
                head = [f"HTTP/1.1 {status} {http.HTTPStatus(status).phrase}"]
                head += [f"{k}: {v}" for k, v in headers.items()]
                if status != 304:
                    head.append(f"Content-Length: {len(body)}")
                data = ("\r\n".join(head) + "\r\n\r\n").encode() + body
                try:
                    line.send(self.wfile, data)
                    self.wfile.flush()
                except (BrokenPipeError, ConnectionResetError):
                    self.close_connection = True

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def sent(self):
        with self.line.lock:
            return self.line.sent

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
