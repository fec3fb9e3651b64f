"""Debian's Chromium, headless, driven over the DevTools protocol on a pipe.

Chromium started with --remote-debugging-pipe reads commands from descriptor 3 and writes
replies and events to descriptor 4, each a JSON text ended by a NUL byte: no socket, no port,
nothing to download.
"""

import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time

CHROMIUM = "/usr/bin/chromium"


class BrowserError(Exception):
    pass


class Browser:
    def __init__(self, width=1280, height=960):
        self.profile = tempfile.mkdtemp(prefix="dotcloud-chromium-")
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        # Descriptors 3 and 4 in the child, whatever numbers the pipes have here.
        high_read = os.dup(to_browser_read) if to_browser_read < 10 else to_browser_read
        high_write = os.dup(from_browser_write) if from_browser_write < 10 else from_browser_write

        def place_pipes():
            os.dup2(high_read, 3)
            os.dup2(high_write, 4)

        arguments = [CHROMIUM, "--headless=new", "--remote-debugging-pipe",
                     f"--user-data-dir={self.profile}", f"--window-size={width},{height}",
                     "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--metrics-recording-only", "--mute-audio",
                     "--disable-dev-shm-usage",
                     "--hide-scrollbars", "about:blank"]
        # Only the page under test is loaded. Chromium's sandbox needs user namespaces, which
        # containers often withhold, and refuses to run as root at all.
        arguments.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(arguments, preexec_fn=place_pipes, close_fds=False,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for fd in {to_browser_read, from_browser_write, high_read, high_write}:
            os.close(fd)
        self._next_id = 0
        self._replies = {}
        self._reply_ready = threading.Condition()
        self.events = queue.Queue()
        self.log = []  # events already taken from the queue
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.session = None

    def _read(self):
        buffered = b""
        with os.fdopen(self._from_browser, "rb", buffering=0) as stream:
            while True:
                chunk = stream.read(1 << 20)
                if not chunk:
                    break
                buffered += chunk
                while b"\0" in buffered:
                    text, buffered = buffered.split(b"\0", 1)
                    message = json.loads(text)
                    if "id" in message:
                        with self._reply_ready:
                            self._replies[message["id"]] = message
                            self._reply_ready.notify_all()
                    else:
                        self.events.put(message)
        with self._reply_ready:
            self._replies[None] = None
            self._reply_ready.notify_all()

    def command(self, method, params=None, session=True, timeout=60):
        """session: True for the page's, False for the browser's, or another session's ID."""
        self._next_id += 1
        number = self._next_id
        message = {"id": number, "method": method, "params": params or {}}
        if isinstance(session, str):
            message["sessionId"] = session
        elif session and self.session:
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._reply_ready:
            while number not in self._replies:
                if None in self._replies:
                    raise BrowserError(f"Chromium went away during {method}")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BrowserError(f"no reply to {method} in {timeout} s")
                self._reply_ready.wait(left)
            reply = self._replies.pop(number)
        if "error" in reply:
            raise BrowserError(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    def open_page(self, setup_script=""):
        """Attaches to the first tab; setup_script runs in every document before its own."""
        targets = self.command("Target.getTargets", session=False)["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.command("Target.attachToTarget",
                                    {"targetId": page["targetId"], "flatten": True},
                                    session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.command(f"{domain}.enable")
        if setup_script:
            self.command("Page.addScriptToEvaluateOnNewDocument", {"source": setup_script})

    def navigate(self, url, timeout=30):
        """Loads url and returns once its load event has fired, its scripts run."""
        self.log.extend(self.drain_events())
        self.command("Page.navigate", {"url": url})
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            try:
                event = self.events.get(timeout=max(0.0, left))
            except queue.Empty:
                raise BrowserError(f"{url} did not load in {timeout} s") from None
            self.log.append(event)
            if event["method"] == "Page.loadEventFired":
                return

    def evaluate(self, expression, timeout=60, session=True):
        result = self.command("Runtime.evaluate",
                              {"expression": expression, "returnByValue": True,
                               "awaitPromise": True}, session=session, timeout=timeout)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression[:60]}...: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60, interval=0.05):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(interval)
        raise BrowserError(f"waited {timeout} s for {expression}")

    def press_key(self, key, code, key_code, text="", modifiers=0):
        for kind in ("keyDown", "keyUp"):
            event = {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": key_code,
                     "nativeVirtualKeyCode": key_code, "modifiers": modifiers}
            if text and kind == "keyDown":
                event["text"] = text
            self.command("Input.dispatchKeyEvent", event)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.command("Input.dispatchMouseEvent",
                         {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def tap(self, x, y):
        self.command("Input.dispatchTouchEvent",
                     {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.command("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def move_pointer(self, x, y):
        self.command("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})

    def set_hidden(self, hidden):
        """Minimises the window, which hides the page, or brings it back."""
        targets = self.command("Target.getTargets", session=False)["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        window = self.command("Browser.getWindowForTarget", {"targetId": page["targetId"]},
                              session=False)["windowId"]
        self.command("Browser.setWindowBounds",
                     {"windowId": window,
                      "bounds": {"windowState": "minimized" if hidden else "normal"}},
                     session=False)

    def attach_to_workers(self, paused=False):
        """From now on each worker the page starts gets a session; paused, it waits for
        Runtime.runIfWaitingForDebugger before it runs its script."""
        self.command("Target.setAutoAttach", {"autoAttach": True, "flatten": True,
                                              "waitForDebuggerOnStart": paused})

    def worker_session(self, timeout=10):
        """The session of the newest worker the page has started, once it has one."""
        deadline = time.monotonic() + timeout
        while True:
            events = self.drain_events()
            self.log.extend(events)
            sessions = [e["params"]["sessionId"] for e in self.log
                        if e["method"] == "Target.attachedToTarget" and
                        e["params"]["targetInfo"]["type"] == "worker"]
            if sessions:
                return sessions[-1]
            if time.monotonic() > deadline:
                raise BrowserError(f"the page started no worker in {timeout} s")
            time.sleep(0.05)

    def drain_events(self):
        """The events so far, taken from the log and the queue."""
        events, self.log = self.log, []
        while True:
            try:
                events.append(self.events.get_nowait())
            except queue.Empty:
                return events

    def close(self):
        try:
            self.command("Browser.close", session=False, timeout=10)
        except BrowserError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_browser)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
