#!/usr/bin/env python3
"""galaxy serve as a designer uses it, in headless Chromium.

The example galaxy is served on a free port of 127.0.0.1 and its index
page opened at one system's fragment, scrolled and zoomed. A system sheet
is saved with one station more: the open page shows it by itself, at the
same fragment, scroll and zoom. A save with an error shows the error at the top of
the page; the next good save takes it away. No console error throughout,
and Ctrl-C ends the server with exit status 0.

Usage: tests/serve_browser_test.py GALAXY SOURCE_DIR
Exit status 77 (skipped) without chromium.
"""

import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

# What the pages show of a system: the fragment that opens it on the index,
# and the count of its stations in its line of the list
# ("NAME bodies/stations/findings").
SYSTEM = "Halcyon"
FRAGMENT = "#" + SYSTEM
STATIONS = ("(() => { const a = document.querySelector('#systems a[href=\"%s\"]');"
            " if (!a) return ''; const c = a.parentElement.textContent.trim().split(' ').pop();"
            " return c.split('/')[1] || ''; })()" % FRAGMENT)
ZOOM = ("JSON.stringify(window.galaxyPlace ? window.galaxyPlace.save() :"
        " [...document.querySelectorAll('[id]')].map(e => e.style.width))")
# Generous: the page is expected to follow a save within about 2 seconds;
# a loaded machine may take longer, and this is no speed test.
WAIT = 60.0


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


class Serve:
    """galaxy serve in a process of its own; its output lines in a queue."""

    def __init__(self, galaxy, design, out):
        self.proc = subprocess.Popen(
            [galaxy, "serve", design, "--out", out, "--port", "0"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def wait_line(self, pattern, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                break
            if line is None:
                break
            self.seen.append(line)
            m = re.search(pattern, line)
            if m:
                return m
        fail("galaxy serve never said %r; it said:\n%s" % (pattern, "\n".join(self.seen)))

    def interrupt(self):
        self.proc.send_signal(signal.SIGINT)
        try:
            return self.proc.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            fail("galaxy serve did not end on Ctrl-C")


def settle(page, expression, timeout=WAIT):
    """wait_for, through the moments a reload leaves no page to ask."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            return page.wait_for(expression, timeout=min(2.0, max(0.1, deadline - time.monotonic())))
        except (cdp.Timeout, cdp.Error):
            if time.monotonic() >= deadline:
                fail("still false after %gs: %s" % (timeout, expression))


def save(path, text):
    """As editors save: a new file renamed over the old one."""
    with open(path + ".new", "w") as f:
        f.write(text)
    os.replace(path + ".new", path)


def main():
    galaxy, src = sys.argv[1], sys.argv[2]
    if cdp.find_browser() is None:
        print("chromium is not installed: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="serve-test-")
    server = None
    try:
        design = os.path.join(work, "design.csv")
        shutil.copy(os.path.join(src, "examples", "design_sheet.csv"), design)
        out = os.path.join(work, "out")
        server = Serve(galaxy, design, out)
        url = server.wait_line(r"serving .* at (http://127\.0\.0\.1:\d+/)").group(1)
        server.wait_line(r"galaxy: watching")
        sheet = os.path.join(out, SYSTEM + ".csv")
        with open(sheet) as f:
            original = f.read()
        station = next(l for l in original.splitlines() if l.startswith("Station,"))
        fields = station.split(",")
        more = original + ",".join(["Station", "Serve Probe"] + fields[2:]) + "\n"
        broken = original + ",".join(["Station", "Serve Probe", "Nowhere Star"] + fields[3:]) + "\n"

        with cdp.Page(url + "index.html" + FRAGMENT, width=1000, height=400) as p:
            before = p.eval(STATIONS)
            if not before.isdigit():
                fail("no station count on the page: %r" % before)
            p.eval("window.scrollTo(0, 150)")
            scrolled = p.eval("window.scrollY")
            # The zoom: the page's own record of it where it keeps one,
            # else the width its zoom buttons give the galaxy map.
            zoom_in = "document.querySelector('#galaxy button[data-zoom]:not([data-zoom=\"fit\"])')"
            if p.eval("!!%s" % zoom_in):
                p.eval("%s.click()" % zoom_in)
            zoom = p.eval(ZOOM)

            save(sheet, more)
            saved = time.monotonic()
            settle(p, "%s === '%d'" % (STATIONS, int(before) + 1))
            print("the page followed the save in %.2fs" % (time.monotonic() - saved))
            if p.eval("location.hash") != FRAGMENT:
                fail("the fragment was lost: %r" % p.eval("location.hash"))
            settle(p, "Math.abs(window.scrollY - %d) <= 1" % scrolled)
            # The place comes back once the page has loaded, a moment after
            # its text shows.
            settle(p, "%s === %s" % (ZOOM, json.dumps(zoom)))

            save(sheet, broken)
            text = settle(p, "(() => { const b = document.getElementById('galaxy-serve-errors');"
                             " return b && b.innerText; })()")
            if SYSTEM + ".csv" not in text or "error" not in text:
                fail("the errors at the top do not name the sheet: %r" % text)
            save(sheet, original)
            settle(p, "%s === '%s' && !document.getElementById('galaxy-serve-errors')"
                   % (STATIONS, before))
            if p.eval("location.hash") != FRAGMENT:
                fail("the fragment was lost after the errors")
            errors = p.console_errors()
            if errors:
                fail("console errors:\n" + "\n".join(errors))

        status = server.interrupt()
        if status != 0:
            fail("galaxy serve ended with status %d after Ctrl-C" % status)
        server.wait_line(r"stopped serving")
        server = None
        print("PASS")
        return 0
    finally:
        if server is not None and server.proc.poll() is None:
            server.proc.kill()
            server.proc.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
