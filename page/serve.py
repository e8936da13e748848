#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 with the headers that make the page
cross-origin isolated (COOP same-origin, COEP require-corp), so the engine's
worker may share memory between its threads.

    python3 page/serve.py [DIR] [PORT]    (DIR: build-web, PORT: 8080)
"""
import functools
import http.server
import sys


class Isolated_Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".wasm": "application/wasm",
        ".css": "text/css",
        ".map": "application/json",
        ".pgn": "application/x-chess-pgn",
    }

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def main(argv):
    folder = argv[1] if len(argv) > 1 else "build-web"
    try:
        port = int(argv[2]) if len(argv) > 2 else 8080
        if not 0 <= port <= 65535:
            raise ValueError
    except ValueError:
        print(f"not a port: {argv[2]}", file=sys.stderr)
        return 2
    handler = functools.partial(Isolated_Handler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as e:
        print(f"cannot serve on 127.0.0.1:{port}: {e.strerror}", file=sys.stderr)
        return 1
    with server:
        # The port chosen when 0 was asked for, for scripts that start us.
        print(f"serving {folder} on http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
