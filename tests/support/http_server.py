#!/usr/bin/env python3
"""A web server for the transport tests, on 127.0.0.1 only.

It serves a folder of files over HTTP, over HTTPS with a certificate that the test trusts, over
HTTPS with one that it does not, and over HTTP on a second port, another server to redirect to. It
records every request it answers, with the port that answered, and by the first part of the path
it can demand credentials, refuse a method, answer with a given status, redirect, end a body short
of its length, send without end, or cut the connection. A request with an absolute URL is a proxy request, which needs
the proxy credentials. It stops when the file "stop" appears in its folder, or after its lifetime.
"""

import argparse
import base64
import email.utils
import http.server
import os
import pathlib
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

PIECE = 64 * 1024
ENDLESS = 1 << 30
USER = "agent"
PASSWORD = "s3cret"
PROXY_USER = "relay"
PROXY_PASSWORD = "p4ss"


def make_certificate(folder, name):
    # The address is a DNS name as well, since that is what Wine's name check compares.
    key, cert = folder / f"{name}.key", folder / f"{name}.pem"
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=DNS:127.0.0.1,IP:127.0.0.1",
         "-keyout", str(key), "-out", str(cert)],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["openssl", "x509", "-in", str(cert), "-outform", "der",
                    "-out", str(folder / f"{name}.der")], check=True)
    return cert, key


def credentials(header):
    if not header or not header.startswith("Basic "):
        return None
    try:
        user, _, password = base64.b64decode(header[6:]).decode().partition(":")
    except ValueError:
        return None
    return user, password


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "TestServer"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.handle_any()

    do_HEAD = do_PUT = do_POST = do_DELETE = do_GET

    def read_body(self, sink=None):
        length = int(self.headers.get("Content-Length") or 0)
        received = 0
        while received < length:
            piece = self.rfile.read(min(PIECE, length - received))
            if not piece:
                break
            received += len(piece)
            if sink:
                sink.write(piece)
        return received

    def record(self, status, body_length, proxy, user, proxy_user):
        line = "\t".join([self.command, self.path, str(status), str(body_length), "1" if proxy else "0",
                          user or "-", proxy_user or "-", self.request_version,
                          str(self.server.server_address[1])])
        with self.server.record_lock, open(self.server.folder / "requests.log", "a") as log:
            log.write(line + "\n")

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        proxy = bool(url.scheme)
        parts = url.path.lstrip("/").split("/")
        given = credentials(self.headers.get("Authorization"))
        given_proxy = credentials(self.headers.get("Proxy-Authorization"))
        user = given[0] if given else None
        proxy_user = given_proxy[0] if given_proxy else None

        def finish(status, body=b"", headers=(), length=None):
            received = self.read_body() if length is None else length
            self.record(status, received, proxy, user, proxy_user)
            self.reply(status, body, headers)

        # A 200 of `length` bytes, whose body the caller writes.
        def begin(length, headers=()):
            self.read_body()
            self.record(200, 0, proxy, user, proxy_user)
            self.send_response(200)
            self.send_header("Content-Length", str(length))
            for name, value in headers:
                self.send_header(name, value)
            self.end_headers()

        if proxy and given_proxy != (PROXY_USER, PROXY_PASSWORD):
            return finish(407, b"proxy credentials needed",
                          [("Proxy-Authenticate", 'Basic realm="relay"')])
        # A server that WinHTTP can't use, so that a client goes on to WinInet.
        if parts[0] == "nowinhttp":
            if "WinHttp" in (self.headers.get("User-Agent") or ""):
                return finish(403, b"not for WinHTTP")
            parts = parts[1:]
        kind = parts[0]
        if kind == "auth":
            if given != (USER, PASSWORD):
                return finish(401, b"credentials needed", [("WWW-Authenticate", 'Basic realm="tests"')])
            parts = parts[1:]
        elif kind == "redirect":
            # The method and body stay, so that an upload may follow as well.
            location = f"http://127.0.0.1:{parts[1]}/" + "/".join(parts[2:])
            return finish(307, b"moved", [("Location", location)])
        elif kind == "landing":
            # A site that sends every request to its welcome page.
            return finish(302, b"see the welcome page", [("Location", "/files/welcome.html")])
        elif kind == "moved":
            # A path moved on the same server, given as a path alone.
            return finish(302, b"moved", [("Location", "/" + "/".join(parts[1:]))])
        elif kind == "status":
            return finish(int(parts[1]), b"status " + parts[1].encode())
        elif kind == "refuse":
            if self.command == parts[1]:
                return finish(405, b"method refused")
            parts = parts[2:]
        elif kind == "cut":
            self.read_body()
            self.record(0, 0, proxy, user, proxy_user)
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        elif kind == "short":
            size = int(parts[1])
            sent = int(parts[2]) if len(parts) > 2 and parts[2] else size // 2
            begin(size)
            self.wfile.write(b"s" * sent)
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        elif kind == "big":
            size = int(parts[1])
            begin(size)
            piece = b"b" * PIECE
            left = size
            while left > 0:
                self.wfile.write(piece[:min(left, PIECE)])
                left -= PIECE
            return
        elif kind == "endless":
            # No length, and no end before a gigabyte: a client must stop it itself.
            self.read_body()
            self.record(200, 0, proxy, user, proxy_user)
            self.send_response(200)
            self.end_headers()
            piece = b"e" * PIECE
            for _ in range(ENDLESS // PIECE):
                self.wfile.write(piece)
            return
        elif kind == "echo":
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length)
            self.record(200, len(body), proxy, user, proxy_user)
            return self.reply(200, body)
        elif kind == "nocontent":
            return finish(204)
        elif kind != "files":
            return finish(404, b"no such place")
        else:
            parts = parts[1:]
        return self.handle_file("/".join(parts), finish, begin)

    def handle_file(self, name, finish, begin):
        path = self.server.folder / "files" / name
        if self.command in ("PUT", "POST"):
            if not path.parent.is_dir():
                return finish(409, b"no such directory")
            with open(path, "wb") as sink:
                received = self.read_body(sink)
            status = 201 if self.command == "PUT" else 200
            return finish(status, b"stored %d" % received, length=received)
        if self.command == "DELETE":
            if not path.is_file():
                return finish(404)
            path.unlink()
            return finish(200)
        if not path.is_file():
            return finish(404, b"no such file")
        stat = path.stat()
        begin(stat.st_size,
              [("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))])
        if self.command != "HEAD":
            with open(path, "rb") as source:
                while piece := source.read(PIECE):
                    self.wfile.write(piece)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, folder, context=None):
        super().__init__(("127.0.0.1", 0), Handler)
        self.folder = folder
        self.record_lock = threading.Lock()
        if context:
            self.socket = context.wrap_socket(self.socket, server_side=True)

    def handle_error(self, request, client_address):
        pass


def tls_context(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--lifetime", type=float, default=300)
    options = parser.parse_args()
    folder = pathlib.Path(options.folder)
    (folder / "files").mkdir(parents=True, exist_ok=True)
    servers = [Server(folder),
               Server(folder, tls_context(*make_certificate(folder, "trusted"))),
               Server(folder, tls_context(*make_certificate(folder, "untrusted"))),
               Server(folder)]
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    ports = " ".join(str(server.server_address[1]) for server in servers)
    (folder / "ports.part").write_text(ports + "\n")
    os.replace(folder / "ports.part", folder / "ports")
    deadline = time.monotonic() + options.lifetime
    while time.monotonic() < deadline and not (folder / "stop").exists():
        time.sleep(0.1)
    for server in servers:
        server.shutdown()
    (folder / "ports").unlink()
    return 0


if __name__ == "__main__":
    sys.exit(main())
