#!/usr/bin/python3
"""A real HTTP and HTTPS server for the tests, on 127.0.0.1 and OS-chosen ports.

Both listeners serve the same routes; files come from --root. The HTTPS side uses
a test CA made with openssl at start.

Routes (everything else is a file under --root, or 404):
  /redirect/N/<path>[?scheme=http|https]  N (at least 1) answers 302, the last to <path>,
                                          on the server of that scheme when given
  /gzip/<path>, /deflate/<path>           the file, compressed with that encoding
  /status/<code>                          that status with a short text body
  /stall                                  headers promising 1000 bytes, then silence
  /trickle?bytes=N&every=MS               N bytes, one every MS milliseconds
  /large?size=N[&nolength=1]              N bytes of a fixed pattern, with or
                                          without Content-Length
  /cookie/set?name=value                  sets that cookie (Path=/)
  /headers                                the request's headers as a JSON object

When ready it prints one JSON line: {"http": N, "https": N, "ca": "/path/ca.pem"}.
It stops on SIGTERM, SIGINT or when its standard input closes.
"""

import argparse
import functools
import gzip
import http.server
import json
import os
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import urllib.parse
import zlib

from test_ca import KINDS, make_certificates, server_context

PATTERN = bytes(range(256))


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--root", required=True, help="folder whose files are served")
    p.add_argument("--cert", choices=KINDS, default="trusted",
                   help="HTTPS certificate: signed by the test CA for 127.0.0.1/localhost, "
                        "signed by the test CA for another host, or self-signed")
    p.add_argument("--old-tls", action="store_true", help="HTTPS offers only TLS 1.0 and 1.1")
    p.add_argument("--verbose", action="store_true", help="log every request to stderr")
    return p.parse_args(argv)


class Handler(http.server.SimpleHTTPRequestHandler):
    # HTTP/1.0: one request per connection, so a body without length simply ends at close.
    protocol_version = "HTTP/1.0"

    def log_message(self, format, *args):
        if self.server.peer.verbose:
            super().log_message(format, *args)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        parts = url.path.split("/", 3)  # "", route, argument, rest
        route = parts[1] if len(parts) > 1 else ""
        try:
            if route == "redirect" and len(parts) >= 3:
                return self.redirect(int(parts[2]), "/" + (parts[3] if len(parts) > 3 else ""), query)
            if route in ("gzip", "deflate") and len(parts) >= 3:
                return self.compressed(route, "/".join(parts[2:]))
            if route == "status" and len(parts) >= 3:
                return self.status(int(parts[2]))
            if url.path == "/stall":
                return self.stall()
            if url.path == "/trickle":
                return self.trickle(int(query.get("bytes", "10")), int(query.get("every", "100")))
            if url.path == "/large":
                return self.large(int(query.get("size", "0")), query.get("nolength") == "1")
            if url.path == "/cookie/set":
                return self.set_cookies(query)
            if url.path == "/headers":
                return self.echo_headers()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            return None
        return super().do_GET()

    def answer(self, code, body, content_type="application/octet-stream", headers=()):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, hops, target, query):
        if hops > 1:
            location = f"/redirect/{hops - 1}{target}"
            if query:
                location += "?" + urllib.parse.urlencode(query)
        else:
            scheme = query.get("scheme")
            location = target if scheme is None else self.server.peer.base(scheme) + target
        self.answer(302, b"moved\n", "text/plain", [("Location", location)])

    def compressed(self, encoding, relative):
        path = os.path.join(self.server.peer.root, relative)
        if not os.path.isfile(path):
            return self.status(404)
        with open(path, "rb") as f:
            data = f.read()
        body = gzip.compress(data) if encoding == "gzip" else zlib.compress(data)
        self.answer(200, body, headers=[("Content-Encoding", encoding)])

    def status(self, code):
        self.answer(code, f"status {code}\n".encode(), "text/plain")

    def stall(self):
        self.send_response(200)
        self.send_header("Content-Length", "1000")
        self.end_headers()
        self.wfile.flush()
        # Until the client gives up or the peer stops.
        self.server.peer.stopping.wait(120)

    def trickle(self, count, every_ms):
        self.send_response(200)
        self.send_header("Content-Length", str(count))
        self.end_headers()
        for i in range(count):
            self.wfile.write(PATTERN[i % 256:i % 256 + 1])
            self.wfile.flush()
            if self.server.peer.stopping.wait(every_ms / 1000):
                return

    def large(self, size, no_length):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if not no_length:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        block = PATTERN * 256  # 64 KiB
        sent = 0
        while sent < size:
            chunk = block[:min(len(block), size - sent)]
            self.wfile.write(chunk)
            sent += len(chunk)

    def set_cookies(self, query):
        headers = [("Set-Cookie", f"{name}={value}; Path=/") for name, value in query.items()]
        self.answer(200, b"cookie set\n", "text/plain", headers)

    def echo_headers(self):
        headers = {name: value for name, value in self.headers.items()}
        self.answer(200, json.dumps(headers).encode(), "application/json")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, peer, context):
        self.peer = peer
        self.context = context
        super().__init__(("127.0.0.1", 0), functools.partial(Handler, directory=peer.root))

    def finish_request(self, request, client_address):
        if self.context is None:
            return super().finish_request(request, client_address)
        # The handshake runs on the request's own thread, so a client that stops
        # half-way holds up nobody else.
        try:
            request = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return None
        try:
            super().finish_request(request, client_address)
        finally:
            request.close()

    def handle_error(self, request, client_address):
        if self.peer.verbose:
            super().handle_error(request, client_address)


class Peer:
    def __init__(self, args, work):
        self.root = os.path.abspath(args.root)
        self.verbose = args.verbose
        self.stopping = threading.Event()
        self.ca, cert, key = make_certificates(work, args.cert)
        self.servers = {
            "http": Server(self, None),
            "https": Server(self, server_context(cert, key, old_tls_only=args.old_tls)),
        }

    def base(self, scheme):
        return f"{scheme}://127.0.0.1:{self.servers[scheme].server_address[1]}"

    def run(self):
        threads = [threading.Thread(target=s.serve_forever, args=(0.05,), daemon=True)
                   for s in self.servers.values()]
        for thread in threads:
            thread.start()
        sys.stdout.write(json.dumps({"http": self.servers["http"].server_address[1],
                                     "https": self.servers["https"].server_address[1],
                                     "ca": self.ca}) + "\n")
        sys.stdout.flush()
        try:
            while sys.stdin.buffer.read1(4096):
                pass
        finally:
            self.stopping.set()
            for server in self.servers.values():
                server.shutdown()
                server.server_close()


def main(argv):
    args = parse_args(argv)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    work = tempfile.mkdtemp(prefix="http-peer-")
    try:
        Peer(args, work).run()
    except subprocess.CalledProcessError as error:
        sys.stderr.write(f"openssl failed: {error.stderr.decode(errors='replace')}\n")
        return 1
    except KeyboardInterrupt:
        pass
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
