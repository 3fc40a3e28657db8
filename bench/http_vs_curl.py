#!/usr/bin/env python3
"""http_post against the curl command-line tool, timed side by side.

Both post the same 1 KB body to the same local HTTP server (started by this
script on 127.0.0.1, answering every POST with a short form text) as a new
process per request: `http_post URL < body` and `curl -s -X POST
--data-binary @body URL`. Each runs REQUESTS times, in alternating rounds so
that both meet the same machine load; the total wall times and their ratio
are printed. The figure is what a program pays per request from start to
exit, process start-up (and the library's start-up) included.
Usage: bench/http_vs_curl.py [path/to/http_post] [requests]
"""
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HTTP_POST = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release/examples/http_post")
REQUESTS = int(sys.argv[2]) if len(sys.argv) > 2 else 200
ROUND = 20
ANSWER = b"status=ok&id=42"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.send_response(200)
        self.send_header("Content-Length", str(len(ANSWER)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(ANSWER)
        self.close_connection = True

    def log_message(self, *args):
        pass


def timed(command, body_file):
    with open(body_file, "rb") as stdin:
        start = time.perf_counter()
        subprocess.run(command, check=True, stdin=stdin, stdout=subprocess.DEVNULL)
        return time.perf_counter() - start


def main():
    if shutil.which("curl") is None:
        sys.exit("the curl command is not installed (Debian package curl)")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/submit?v=1"
    env_proxy = [name for name in ("http_proxy", "all_proxy") if os.environ.get(name)]
    if env_proxy:
        sys.exit(f"unset {', '.join(env_proxy)}: both programs would go through the proxy")

    with tempfile.TemporaryDirectory() as work:
        body_file = os.path.join(work, "body.bin")
        with open(body_file, "wb") as f:
            f.write(bytes(range(256)) * 4)

        ours = [HTTP_POST, url]
        theirs = ["curl", "-s", "-X", "POST", "--data-binary", "@" + body_file, url]
        # Both print the same answer.
        answers = []
        for command in (ours, theirs):
            with open(body_file, "rb") as stdin:
                answers.append(subprocess.run(command, check=True, stdin=stdin,
                                              capture_output=True).stdout)
        if answers[0] != answers[1] or answers[0] != ANSWER:
            sys.exit(f"the answers differ: {answers!r}")

        ours_time = theirs_time = 0.0
        done = 0
        while done < REQUESTS:
            count = min(ROUND, REQUESTS - done)
            ours_time += sum(timed(ours, body_file) for _ in range(count))
            theirs_time += sum(timed(theirs, body_file) for _ in range(count))
            done += count

    server.shutdown()
    print(f"{REQUESTS} requests of 1 KB each, one process per request")
    print(f"http_post {ours_time * 1000:.0f} ms ({ours_time / REQUESTS * 1000:.2f} ms each), "
          f"curl {theirs_time * 1000:.0f} ms ({theirs_time / REQUESTS * 1000:.2f} ms each)")
    print(f"ratio http_post / curl = {ours_time / theirs_time:.2f} (target: at most 1.2)")


if __name__ == "__main__":
    main()
