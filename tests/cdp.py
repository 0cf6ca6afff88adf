"""A page in headless Chromium, driven over the DevTools protocol.

Tests open a page, evaluate expressions in it, send it input events and
read the console errors it gave:

    import cdp
    with cdp.Page(url, width=1280, height=800) as p:
        p.eval("document.title")
        p.wait_for("document.querySelector('#done')", timeout=5.0)
        p.console_errors()
        p.click(x, y); p.hover(x, y); p.wheel(x, y, delta_y); p.key("Escape")
        p.print_pages()

Each page runs in a browser of its own, with a fresh profile that is
removed afterwards, and no network but loopback. The connection is a
websocket (python3-websocket).
"""

import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket


class Timeout(Exception):
    """wait_for's expression stayed falsy, or the browser did not answer."""


class Error(Exception):
    """The browser could not be started, or an expression threw."""


def find_browser():
    """The path of chromium, or None."""
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


# Keys by their DOM key name: (code, Windows virtual key code, text typed).
_KEYS = {
    "Enter": ("Enter", 13, "\r"), "Escape": ("Escape", 27, ""), "Tab": ("Tab", 9, ""),
    "Backspace": ("Backspace", 8, ""), " ": ("Space", 32, " "),
    "ArrowLeft": ("ArrowLeft", 37, ""), "ArrowUp": ("ArrowUp", 38, ""),
    "ArrowRight": ("ArrowRight", 39, ""), "ArrowDown": ("ArrowDown", 40, ""),
    "Home": ("Home", 36, ""), "End": ("End", 35, ""),
    "PageUp": ("PageUp", 33, ""), "PageDown": ("PageDown", 34, ""),
    "+": ("Equal", 187, "+"), "=": ("Equal", 187, "="), "-": ("Minus", 189, "-"),
    "0": ("Digit0", 48, "0"), "/": ("Slash", 191, "/"),
}


def _key_fields(name):
    if name in _KEYS:
        code, vk, text = _KEYS[name]
    elif len(name) == 1 and name.isalnum():
        code = ("Key" + name.upper()) if name.isalpha() else ("Digit" + name)
        vk, text = ord(name.upper()), name
    else:
        raise Error("no such key: %r" % name)
    return {"key": name, "code": code, "windowsVirtualKeyCode": vk,
            "nativeVirtualKeyCode": vk}, text


class Page:
    """A page at `url` in a headless browser of its own, loaded."""

    def __init__(self, url, width=1280, height=800, timeout=30.0):
        self.url = url
        self.width, self.height = width, height
        self._timeout = timeout
        self._errors = []
        self._next_id = 0
        self._events = []
        self._proc = None
        self._ws = None
        self._profile = tempfile.mkdtemp(prefix="cdp-profile-")

    # ---- The browser and its connection ---------------------------------

    def __enter__(self):
        try:
            self._start()
            self._open(self.url)
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _start(self):
        browser = find_browser()
        if browser is None:
            raise Error("chromium is not installed")
        # No network but loopback: every other host resolves to nothing and
        # any proxy lookup goes nowhere.
        flags = [
            "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
            "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-quic",
            "--disable-extensions", "--mute-audio", "--hide-scrollbars",
            "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1",
            "--user-data-dir=" + self._profile, "--remote-debugging-port=0",
            "--window-size=%d,%d" % (self.width, self.height), "about:blank",
        ]
        self._proc = subprocess.Popen([browser] + flags, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        port = self._devtools_port()
        target = self._page_target(port)
        self._ws = websocket.create_connection(target, timeout=self._timeout,
                                               suppress_origin=True)
        for domain in ("Page", "Runtime", "Log"):
            self._call(domain + ".enable")
        self._call("Emulation.setDeviceMetricsOverride",
                   {"width": self.width, "height": self.height, "deviceScaleFactor": 1,
                    "mobile": False})

    def _devtools_port(self):
        # Chromium writes the port it chose into the profile once it listens.
        deadline = time.monotonic() + self._timeout
        port_file = os.path.join(self._profile, "DevToolsActivePort")
        while time.monotonic() < deadline:
            if self._proc.poll() is not None:
                raise Error("chromium ended at start: " +
                            self._proc.stderr.read().decode(errors="replace")[-2000:])
            try:
                with open(port_file) as f:
                    first = f.readline().strip()
                if first:
                    return int(first)
            except (OSError, ValueError):
                pass
            time.sleep(0.05)
        raise Timeout("chromium did not open its DevTools port")

    def _page_target(self, port):
        deadline = time.monotonic() + self._timeout
        while time.monotonic() < deadline:
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port,
                                            timeout=5) as r:
                    targets = json.loads(r.read().decode())
                for t in targets:
                    if t.get("type") == "page" and "webSocketDebuggerUrl" in t:
                        return t["webSocketDebuggerUrl"]
            except OSError:
                pass
            time.sleep(0.05)
        raise Timeout("chromium opened no page")

    def close(self):
        if self._ws is not None:
            try:
                self._ws.close()
            except Exception:
                pass
            self._ws = None
        if self._proc is not None:
            self._proc.terminate()
            try:
                self._proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait()
            self._proc.stderr.close()
            self._proc = None
        shutil.rmtree(self._profile, ignore_errors=True)

    # ---- Messages ---------------------------------------------------------

    def _receive(self, deadline):
        self._ws.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            message = json.loads(self._ws.recv())
        except websocket.WebSocketTimeoutException:
            raise Timeout("the browser did not answer in time")
        if "id" not in message:
            self._note_event(message)
        return message

    def _call(self, method, params=None, timeout=None):
        self._next_id += 1
        my_id = self._next_id
        self._ws.send(json.dumps({"id": my_id, "method": method, "params": params or {}}))
        deadline = time.monotonic() + (timeout or self._timeout)
        while True:
            message = self._receive(deadline)
            if message.get("id") == my_id:
                if "error" in message:
                    raise Error("%s: %s" % (method, message["error"].get("message")))
                return message.get("result", {})

    def _note_event(self, message):
        method, params = message.get("method"), message.get("params", {})
        self._events.append(method)
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            texts = [str(a.get("value", a.get("description", ""))) for a in params.get("args", [])]
            self._errors.append("console: " + " ".join(texts))
        elif method == "Runtime.exceptionThrown":
            d = params.get("exceptionDetails", {})
            text = d.get("exception", {}).get("description") or d.get("text", "")
            self._errors.append("exception: " + text)
        elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "error":
            e = params["entry"]
            self._errors.append("log: %s %s" % (e.get("text", ""), e.get("url", "")))

    def _open(self, url):
        self._events = []
        self._call("Page.navigate", {"url": url})
        deadline = time.monotonic() + self._timeout
        while "Page.loadEventFired" not in self._events:
            self._receive(deadline)

    # ---- What tests use -----------------------------------------------------

    def eval(self, expression):
        """The JSON value of `expression` in the page; promises are awaited."""
        result = self._call("Runtime.evaluate",
                            {"expression": expression, "returnByValue": True,
                             "awaitPromise": True, "userGesture": True})
        if "exceptionDetails" in result:
            d = result["exceptionDetails"]
            text = d.get("exception", {}).get("description") or d.get("text", "")
            raise Error("%s threw: %s" % (expression, text))
        return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout=5.0):
        """Polls `expression` until it is truthy and returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.eval(expression)
            if value:
                return value
            if time.monotonic() >= deadline:
                raise Timeout("still false after %gs: %s" % (timeout, expression))
            time.sleep(0.05)

    def console_errors(self):
        """Console errors and uncaught exceptions seen so far, as text."""
        # Events that came while nothing was asked are read first.
        self._call("Runtime.evaluate", {"expression": "0"})
        return list(self._errors)

    def print_pages(self):
        """How many pages the page prints on (A4, its print style)."""
        pdf = base64.b64decode(self._call("Page.printToPDF", {
            "paperWidth": 8.27, "paperHeight": 11.69, "printBackground": True},
            timeout=60)["data"])
        return len(re.findall(rb"/Type\s*/Page\b(?!s)", pdf))

    def _mouse(self, kind, x, y, **extra):
        params = {"type": kind, "x": x, "y": y}
        params.update(extra)
        self._call("Input.dispatchMouseEvent", params)

    def click(self, x, y):
        self._mouse("mouseMoved", x, y)
        self._mouse("mousePressed", x, y, button="left", buttons=1, clickCount=1)
        self._mouse("mouseReleased", x, y, button="left", buttons=0, clickCount=1)

    def hover(self, x, y):
        self._mouse("mouseMoved", x, y)

    def wheel(self, x, y, delta_y):
        self._mouse("mouseWheel", x, y, deltaX=0, deltaY=delta_y)

    def key(self, key_name):
        fields, text = _key_fields(key_name)
        down = dict(fields, type="keyDown" if text else "rawKeyDown")
        if text:
            down["text"] = text
        self._call("Input.dispatchKeyEvent", down)
        self._call("Input.dispatchKeyEvent", dict(fields, type="keyUp"))
