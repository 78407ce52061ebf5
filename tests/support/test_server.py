#!/usr/bin/env python3
"""A local HTTP server for download tests: serves files from a folder and a
few hostile answers. Prints its port on the first line, then serves until
killed. With CERT and KEY files after the folder it speaks TLS with them.

  /files/NAME   the file NAME of the folder (404 when missing)
Every special answer also answers the paths below it (/stall/x.zip).

  /stall        promises 1000 bytes, sends 10, then goes quiet
  /loop         redirects to itself for ever
  /big          3 MiB of data
  /drop         promises 100000 bytes, sends 100, then closes
  /ftp          redirects to an ftp:// address
  /hop          redirects once to /files/good.zip
"""
import http.server
import os
import sys
import time

ROOT = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def head(self, code, length, extra=()):
        self.send_response(code)
        self.send_header("Content-Length", str(length))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()

    def do_GET(self):
        p = self.path
        if p.startswith("/files/"):
            path = os.path.join(ROOT, os.path.basename(p[len("/files/"):]))
            if not os.path.isfile(path):
                self.head(404, 0)
                return
            data = open(path, "rb").read()
            self.head(200, len(data), [("Content-Type", "application/zip")])
            self.wfile.write(data)
        elif p.startswith("/stall"):
            self.head(200, 1000)
            self.wfile.write(b"x" * 10)
            self.wfile.flush()
            time.sleep(30)
        elif p.startswith("/loop"):
            self.head(302, 0, [("Location", p)])
        elif p.startswith("/big"):
            n = 3 << 20
            self.head(200, n)
            chunk = b"y" * 65536
            try:
                for _ in range(n // len(chunk)):
                    self.wfile.write(chunk)
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif p.startswith("/drop"):
            self.head(200, 100000)
            self.wfile.write(b"z" * 100)
            self.wfile.flush()
            self.close_connection = True
        elif p.startswith("/ftp"):
            self.head(302, 0, [("Location", "ftp://127.0.0.1/x.zip")])
        elif p.startswith("/hop"):
            self.head(302, 0, [("Location", "/files/good.zip")])
        else:
            self.head(404, 0)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) > 3:
    import ssl
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
