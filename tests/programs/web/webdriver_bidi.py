"""Debian's Firefox ESR, headless, driven over WebDriver BiDi.

Firefox started with --remote-debugging-port=0 picks a free port itself and names it on
standard error ("WebDriver BiDi listening on ws://127.0.0.1:PORT"), so that checks run side by
side never share one. Each command is a JSON text over a WebSocket (python3-websockets, whose
Debian version has only the asyncio client); its reply carries the same id.
"""

import asyncio
import base64
import json
import os
import re
import subprocess
import time

import websockets

FIREFOX = "/usr/bin/firefox-esr"

# The throw-away profile loads only the page under test: no updates, no studies, no reports,
# no lists from Mozilla's servers, and anything that still reaches for the network goes to a
# proxy on a closed local port, so that it fails at once instead of waiting on a timeout.
PREFERENCES = {
    "app.update.enabled": False,
    "app.update.auto": False,
    "app.normandy.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "browser.newtabpage.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "browser.search.update": False,
    "captivedetect.canonicalURL": "",
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.unified": False,
    "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "services.settings.server": "http://127.0.0.1:9/",
    "network.proxy.type": 1,
    "network.proxy.http": "127.0.0.1",
    "network.proxy.http_port": 9,
    "network.proxy.ssl": "127.0.0.1",
    "network.proxy.ssl_port": 9,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
}
LISTENING = re.compile(rb"WebDriver BiDi listening on (ws://[^\s]+)")
# The keys a DOM key value names, as WebDriver's code points for them; a character is itself.
KEY_VALUES = {"Escape": "\ue00c", "Cancel": "\ue001", "Shift": "\ue008", "F11": "\ue03b",
              "Tab": "\ue004", "Enter": "\ue007"}
# The DevTools protocol's modifier bits (Alt 1, Ctrl 2, Meta 4, Shift 8), as WebDriver's keys.
MODIFIER_KEYS = [(1, "\ue00a"), (2, "\ue009"), (4, "\ue03d"), (8, "\ue008")]


class BrowserError(Exception):
    pass


def plain_value(remote):
    """A value as WebDriver BiDi describes it, made a Python value; numbers JSON cannot hold
    (Infinity, NaN, -0) come as their names."""
    kind, value = remote["type"], remote.get("value")
    if kind in ("undefined", "null"):
        return None
    if kind in ("string", "boolean"):
        return value
    if kind == "number":
        return float(value) if isinstance(value, str) else value
    if kind == "array":
        return [plain_value(item) for item in value]
    if kind == "object":
        return {key: plain_value(item) for key, item in value}
    raise BrowserError(f"a {kind} value where plain data was expected")


class Firefox:
    def __init__(self, folder, timeout=60):
        """Firefox with a new profile in folder, which the caller removes afterwards."""
        self.profile = os.path.join(folder, "firefox-profile")
        os.mkdir(self.profile)
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in PREFERENCES.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self._log = open(os.path.join(folder, "firefox.log"), "w+b")
        # Its cache too goes in folder, leaving nothing of the run in the home folder.
        environment = dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1",
                           XDG_CACHE_HOME=os.path.join(folder, "cache"))
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port=0", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log, env=environment)
        # The client of Debian's websockets takes the loop that is current when it is made.
        self._loop = asyncio.new_event_loop()
        asyncio.set_event_loop(self._loop)
        self._socket = None
        self._next_id = 0
        self.events = []
        try:
            address = self._wait_for_address(timeout)
            self._socket = self._run(websockets.connect(address + "/session", max_size=None,
                                                        ping_interval=None), timeout)
            self.command("session.new", {"capabilities": {}})
            self.context = self.command("browsingContext.getTree", {})["contexts"][0]["context"]
        except BaseException:
            self.close()
            raise

    def _wait_for_address(self, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self._log.seek(0)
            found = LISTENING.search(self._log.read())
            if found:
                return found.group(1).decode()
            if self.process.poll() is not None:
                raise BrowserError(f"Firefox ended with exit code {self.process.returncode}: "
                                   f"{self.log_text()[-2000:]}")
            time.sleep(0.05)
        raise BrowserError(f"Firefox opened no WebDriver BiDi port in {timeout} s")

    def log_text(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace")

    def _run(self, awaitable, timeout):
        async def bounded():
            return await asyncio.wait_for(awaitable, timeout)

        try:
            return self._loop.run_until_complete(bounded())
        except asyncio.TimeoutError:
            raise BrowserError(f"no answer from Firefox in {timeout} s") from None

    async def _exchange(self, number, message):
        await self._socket.send(json.dumps(message))
        while True:
            reply = json.loads(await self._socket.recv())
            if reply.get("id") == number:
                return reply
            self.events.append(reply)

    def command(self, method, params=None, timeout=60):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        try:
            reply = self._run(self._exchange(self._next_id, message), timeout)
        except websockets.ConnectionClosed:
            raise BrowserError(f"Firefox went away during {method}") from None
        if reply.get("type") == "error":
            raise BrowserError(f"{method}: {reply.get('error')}: {reply.get('message')}")
        return reply["result"]

    def navigate(self, url, timeout=30):
        """Loads url and returns once its load event has fired, its scripts run."""
        self.command("browsingContext.navigate",
                     {"context": self.context, "url": url, "wait": "complete"}, timeout)

    def evaluate(self, expression, timeout=60):
        """The value of expression, awaited if it is a promise, as JSON would carry it."""
        reply = self.command("script.evaluate",
                             {"expression": expression, "target": {"context": self.context},
                              "awaitPromise": True}, timeout)
        if reply["type"] != "success":
            raise BrowserError(f"{expression[:60]}...: {reply.get('exceptionDetails')}")
        return plain_value(reply["result"])

    def wait_for(self, expression, timeout=60, interval=0.05):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(interval)
        raise BrowserError(f"waited {timeout} s for {expression}")

    def set_viewport(self, width, height, scale=None):
        params = {"context": self.context, "viewport": {"width": width, "height": height}}
        if scale is not None:
            params["devicePixelRatio"] = scale
        self.command("browsingContext.setViewport", params)

    def open_page(self, setup_script=""):
        """setup_script runs in every document before its own scripts."""
        if setup_script:
            self.command("script.addPreloadScript",
                         {"functionDeclaration": "() => {" + setup_script + "}"})

    def _perform(self, source):
        self.command("input.performActions", {"context": self.context, "actions": [source]})

    def press_key(self, key, code, key_code, text="", modifiers=0):
        """A key pressed and let go, as the DevTools protocol names it, with the modifiers
        held around it."""
        held = [value for bit, value in MODIFIER_KEYS if modifiers & bit]
        value = KEY_VALUES.get(key, key)
        actions = ([{"type": "keyDown", "value": v} for v in held] +
                   [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}] +
                   [{"type": "keyUp", "value": v} for v in reversed(held)])
        self._perform({"type": "key", "id": "keyboard", "actions": actions})

    def _point(self, kind, x, y, press):
        actions = [{"type": "pointerMove", "x": int(x), "y": int(y)}]
        if press:
            actions += [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
        self._perform({"type": "pointer", "id": kind, "parameters": {"pointerType": kind},
                       "actions": actions})

    def click(self, x, y):
        self._point("mouse", x, y, True)

    def tap(self, x, y):
        self._point("touch", x, y, True)

    def move_pointer(self, x, y):
        self._point("mouse", x, y, False)

    def set_hidden(self, hidden):
        """Hides the page behind a new tab in front of it, or shows it again."""
        if hidden:
            self._cover = self.command("browsingContext.create",
                                       {"type": "tab", "background": False})["context"]
        else:
            self.command("browsingContext.close", {"context": self._cover})
            self.command("browsingContext.activate", {"context": self.context})

    def screenshot(self, x=0, y=0, width=None, height=None):
        """The page as PNG bytes, as it shows now; with a width and height, that box of it."""
        params = {"context": self.context}
        if width is not None:
            params["clip"] = {"type": "box", "x": x, "y": y, "width": width, "height": height}
        reply = self.command("browsingContext.captureScreenshot", params)
        return base64.b64decode(reply["data"])

    def close(self):
        if self._socket is not None:
            try:
                self.command("browser.close", {}, timeout=10)
            except (BrowserError, OSError):
                pass
            try:
                self._run(self._socket.close(), 10)
            except (BrowserError, OSError, websockets.WebSocketException):
                pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        asyncio.set_event_loop(None)
        self._loop.close()
        self._log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
