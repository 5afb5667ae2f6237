#!/usr/bin/env python3
"""Runs the real program on a real X desktop, Xvfb with the Openbox window
manager, where windows get frames, title bars and a menu bar of their own
height, and checks what a user sees first: the menu bar, the docked bars and
the canvas do not cover each other, every control of a bar lies inside its
window, every window's frame lies inside the screen, and resizing a window
keeps the drawing's magnification.

  check_desktop.py PROGRAM MAKE_DOCUMENT

The program runs once, in test mode, driven by a test script
(src/app/launch/PVTestScript.h) whose "layout LABEL" lines report where its
windows and their parts lie; the X server is asked for the frames the window
manager gave them at the same moment. Each check is one test method over
those reports. To add one: add the steps it needs to SCRIPT (with a "layout"
line of its own label, and a "pause" after it when something is to be done
from outside meanwhile, through AT_LAYOUT), then a test method reading
`self.layouts[label]` and `self.frames[label]`.

Without Xvfb or Openbox the whole file is skipped (exit status 77).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
MAKE_DOCUMENT = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
SKIPPED = 77  # ctest's SKIP_RETURN_CODE for this test
SCREEN = (1600, 1000)
LIMIT = 120

# One run of the program: the document of the command line, a resize wider
# and narrower, no document, then a new one.
SCRIPT = """
documents 1
pause 1.5
layout opened
pause 0.3
resize 1200 850
pause 1
layout wide
pause 0.3
resize 700 850
pause 1
layout narrow
pause 0.3
menu File > Close
documents 0
pause 1.5
layout closed
pause 0.3
menu File > New
documents 1
pause 1.5
layout new
pause 0.3
quit
"""

# Things to do from outside while the program waits after a layout line,
# label → function(desktop); run before the X frames are read.
AT_LAYOUT = {}


def command_exists(name):
    return shutil.which(name) is not None


class Desktop:
    """Xvfb and Openbox, started and ended by their process ids."""

    def __init__(self):
        self.processes = []
        self.display = None

    def start(self):
        if not all(command_exists(c) for c in ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo")):
            return False
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number.isdigit():
            return False
        self.display = ":" + number.decode()
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        self.processes.append(wm)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"):
                return True
            time.sleep(0.1)
        return False

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.processes.clear()

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.display, **extra)
        env.pop("QT_QPA_PLATFORM", None)
        return env

    def x(self, *command):
        """The output of an X client, or "" when it failed."""
        done = subprocess.run(command, env=self.env(), capture_output=True, text=True, timeout=20)
        return done.stdout if done.returncode == 0 else ""

    def frames(self):
        """Every shown top-level window: title → [x, y, width, height] of its
        frame, the window manager's border and title bar included."""
        frames = {}
        for wid in self.x("xdotool", "search", "--onlyvisible", "--name", "").split():
            info = self.x("xwininfo", "-id", wid)
            values = {}
            for line in info.splitlines():
                key, _, value = line.strip().partition(":")
                values[key] = value.strip()
            try:
                x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
                w, h = int(values["Width"]), int(values["Height"])
            except (KeyError, ValueError):
                continue
            if values.get("Map State") != "IsViewable":
                continue
            extents = self.x("xprop", "-id", wid, "_NET_FRAME_EXTENTS").partition("=")[2]
            left, right, top, bottom = ([int(v) for v in extents.split(",")] if extents.strip() else [0, 0, 0, 0])
            title = self.x("xdotool", "getwindowname", wid).strip()
            frames[f"{title} ({wid})"] = [x - left, y - top, w + left + right, h + top + bottom]
        return frames


class ProgramRun:
    """The program running SCRIPT on the desktop, in folders of its own."""

    def __init__(self, desktop, root, arguments):
        self.desktop = desktop
        self.layouts = {}
        self.frames = {}
        self.errors = []
        script = os.path.join(root, "script.txt")
        with open(script, "w") as f:
            f.write(SCRIPT)
        home = os.path.join(root, "home")
        folders = {"TMPDIR": os.path.join(root, "tmp"), "HOME": home,
                   "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                   "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
                   "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_RUNTIME_DIR": os.path.join(root, "runtime")}
        for folder in folders.values():
            os.makedirs(folder, mode=0o700, exist_ok=True)
        env = desktop.env(PELLMARK_TEST_MODE="1", PELLMARK_TEST_SCRIPT=script, **folders)
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"), f"suppressions={suppressions}"]))
        self.process = subprocess.Popen([PROGRAM, *arguments], env=env, cwd=root, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self._read_errors, daemon=True)
        self.reader.start()

    def _read_errors(self):
        prefix = "test script: layout "
        for line in self.process.stderr:
            self.errors.append(line)
            if not line.startswith(prefix):
                continue
            label, _, report = line[len(prefix):].partition(" ")
            if label in AT_LAYOUT:
                AT_LAYOUT[label](self.desktop)
            self.layouts[label] = json.loads(report)
            self.frames[label] = self.desktop.frames()

    def finish(self):
        try:
            status = self.process.wait(LIMIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = self.process.wait()
        self.reader.join()
        self.process.stderr.close()
        return status


def overlap(a, b):
    """Whether two [x, y, width, height] rectangles share any pixel."""
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and inner[0] + inner[2] <= outer[0] + outer[2]
            and inner[1] + inner[3] <= outer[1] + outer[3])


def document_windows(layout):
    return [w for w in layout["windows"] if w["canvas"] is not None]


class DesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory(prefix="pellmark-desktop-")
        design = os.path.join(cls.root.name, "design.pl2")
        subprocess.run([MAKE_DOCUMENT, design], check=True)
        run = ProgramRun(DESKTOP, cls.root.name, [design])
        cls.status = run.finish()
        cls.errors = "".join(run.errors)
        cls.layouts = run.layouts
        cls.frames = run.frames

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def layout(self, label):
        self.assertIn(label, self.layouts, self.errors)
        return self.layouts[label]

    def test_program_ran_its_script_and_quit(self):
        self.assertEqual(self.status, 0, self.errors)

    def test_nothing_needless_on_standard_error(self):
        for needless in ("does not contain a '[*]' placeholder", "USB Service iterator"):
            self.assertNotIn(needless, self.errors)

    def test_menu_bar_docked_bars_and_canvas_lie_apart(self):
        for label in ("opened", "wide", "narrow", "new"):
            windows = document_windows(self.layout(label))
            # The bars dock into the main window only.
            self.assertEqual(sorted(len(w["bars"]) for w in windows)[-1], 2, f"{label}: {windows}")
            for window in windows:
                parts = [("menu bar", window["menubar"]), ("canvas", window["canvas"])]
                parts += [(bar["name"], bar["rect"]) for bar in window["bars"]]
                for i, (name, rect) in enumerate(parts):
                    self.assertIsNotNone(rect, f"{label}: {name}")
                    for other, other_rect in parts[i + 1:]:
                        self.assertFalse(overlap(rect, other_rect),
                                         f"{label}: {name} {rect} covers {other} {other_rect}")

    def test_bar_controls_lie_inside_the_window_and_their_bar(self):
        for label in ("opened", "wide", "narrow", "new"):
            for window in document_windows(self.layout(label)):
                for bar in window["bars"]:
                    self.assertTrue(bar["controls"], f"{label}: {bar['name']} shows no control")
                    for control in bar["controls"]:
                        self.assertTrue(inside(control, window["content"]) and inside(control, bar["rect"]),
                                        f"{label}: a control of {bar['name']} at {control} lies outside "
                                        f"{bar['rect']} or the window {window['content']}")

    def test_every_frame_lies_inside_the_screen(self):
        for label in ("opened", "new", "closed"):
            self.layout(label)
            screen = self.layouts[label]["available"]
            for title, frame in self.frames[label].items():
                # Bars waiting for the next document lie wholly off screen.
                if overlap(frame, screen):
                    self.assertTrue(inside(frame, screen), f"{label}: {title} at {frame} is not inside {screen}")

    def test_floating_bars_after_the_last_document_lie_apart(self):
        windows = self.layout("closed")["windows"]
        frames = [w["frame"] for w in windows if w["bar"]]
        self.assertEqual(len(frames), 2, windows)
        for i, frame in enumerate(frames):
            for other in frames[i + 1:]:
                self.assertFalse(overlap(frame, other), f"floating bars {frame} and {other} cover each other")
        screen = self.layout("closed")["available"]
        for frame in frames:
            self.assertLessEqual(frame[2], screen[2] // 2, f"a floating bar {frame} keeps its docked width")

    def test_resizing_keeps_the_magnification(self):
        scales = {label: document_windows(self.layout(label))[0]["scale"] for label in ("opened", "wide", "narrow")}
        self.assertEqual(len(set(scales.values())), 1, f"points per drawing unit: {scales}")


def main():
    global DESKTOP
    DESKTOP = Desktop()
    try:
        if not DESKTOP.start():
            print("check_desktop: no X server with a window manager could be started; skipped")
            return SKIPPED
        result = unittest.main(argv=[sys.argv[0]], exit=False).result
        return 0 if result.wasSuccessful() else 1
    finally:
        DESKTOP.stop()


if __name__ == "__main__":
    sys.exit(main())
