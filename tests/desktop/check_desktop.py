#!/usr/bin/env python3
"""Runs the real program on a real X desktop, Xvfb with the Openbox window
manager, where windows get frames, title bars and a menu bar of their own
height, and checks what a user sees first: the menu bar, the docked bars and
the canvas do not cover each other, every control of a bar lies inside its
window, every window's frame lies inside the screen, resizing a window
keeps the drawing's magnification, and after a shape is dragged, the canvas
is scrolled with the hand (space bar held) or the wheel, the window shows
what a fresh draw of it shows: no debris, no missing piece, rulers that
followed the scroll.

  check_desktop.py PROGRAM MAKE_DOCUMENT

The program runs once, in test mode, driven by a test script
(src/app/launch/PVTestScript.h) whose "layout LABEL" lines report where its
windows and their parts lie; the X server is asked for the frames the window
manager gave them at the same moment. Each check is one test method over
those reports. To add one: add the steps it needs to SCRIPT (with a "layout"
line of its own label; when something is to be done from outside, an entry
in AT_LAYOUT and an "await LABEL.done" line after it; a "fresh LABEL" line
to compare the window with a fresh draw), then a test method reading
`self.layouts[label]`, `self.frames[label]` or `self.fresh[label]`.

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
LIMIT = 180

# One run of the program: the document of the command line, rulers shown, a
# shape dragged, the canvas scrolled by hand and by wheel, a resize wider and narrower, no
# document, then a new one. A "fresh" line compares the window on the screen
# with a fresh draw of it.
SCRIPT = """
limit 150
documents 1
pause 1.5
layout opened
pause 0.3
menu View > Show Rulers
pause 0.5
layout drag
await drag.done
layout dragged
fresh dragged
layout hand
await hand.done
layout handed
fresh handed
layout wheel
await wheel.done
layout wheeled
fresh wheeled
resize 1200 850
pause 1
layout wide
pause 0.3
resize 700 850
pause 1
layout narrow
pause 0.3
answer button Don't Save
menu File > Close
pause 0.5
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

# The program started again in the same home, with no document: the bars
# come back floating from the frames the first run saved.
RELAUNCH_SCRIPT = """
documents 0
pause 1.5
layout relaunched
pause 0.3
quit
"""

# How far the shape and the hand move, in screen pixels.
DRAG = (60, 40)
HAND = (-120, -80)
WHEEL_NOTCHES = 3


def canvas_centre(layout):
    x, y, w, h = document_windows(layout)[0]["canvas"]
    return x + w // 2, y + h // 2


def pointer_path(start, offset, steps=12):
    """xdotool arguments that move the pointer from start by offset in steps,
    as a hand does, so that the program sees a drag and not a jump."""
    arguments = []
    for i in range(1, steps + 1):
        arguments += ["mousemove", str(start[0] + offset[0] * i // steps), str(start[1] + offset[1] * i // steps),
                      "sleep", "0.03"]
    return arguments


def drag_first_shape(desktop, layout):
    x, y, w, h = document_windows(layout)[0]["graphics"][0]
    start = (x + w // 2, y + h // 2)
    desktop.x("xdotool", "mousemove", *map(str, start), "sleep", "0.2", "mousedown", "1", "sleep", "0.1",
              *pointer_path(start, DRAG), "sleep", "0.1", "mouseup", "1")


def scroll_by_hand(desktop, layout):
    start = canvas_centre(layout)
    desktop.x("xdotool", "mousemove", *map(str, start), "sleep", "0.2", "keydown", "space", "sleep", "0.2",
              "mousedown", "1", "sleep", "0.1", *pointer_path(start, HAND), "sleep", "0.1", "mouseup", "1",
              "sleep", "0.1", "keyup", "space")


def scroll_by_wheel(desktop, layout):
    desktop.x("xdotool", "mousemove", *map(str, canvas_centre(layout)), "sleep", "0.2",
              "click", "--repeat", str(WHEEL_NOTCHES), "--delay", "150", "5")


# Things to do from outside after a layout line, label → function(desktop,
# layout); run before the X frames are read. When one has returned, the file
# LABEL.done is made, which the script's next line awaits.
AT_LAYOUT = {"drag": drag_first_shape, "hand": scroll_by_hand, "wheel": scroll_by_wheel}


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

    def __init__(self, desktop, root, arguments, script_text=None):
        self.desktop = desktop
        self.root = root
        self.layouts = {}
        self.frames = {}
        self.fresh = {}
        self.errors = []
        script = os.path.join(root, "script.txt")
        with open(script, "w") as f:
            f.write(script_text or SCRIPT)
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
        layout_prefix, fresh_prefix = "test script: layout ", "test script: fresh "
        for line in self.process.stderr:
            self.errors.append(line)
            if line.startswith(fresh_prefix):
                label, _, report = line[len(fresh_prefix):].partition(" ")
                self.fresh[label] = json.loads(report)
                continue
            if not line.startswith(layout_prefix):
                continue
            label, _, report = line[len(layout_prefix):].partition(" ")
            self.layouts[label] = json.loads(report)
            if label in AT_LAYOUT:
                AT_LAYOUT[label](self.desktop, self.layouts[label])
                with open(os.path.join(self.root, label + ".done"), "w"):
                    pass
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
        cls.fresh = run.fresh
        relaunch = ProgramRun(DESKTOP, cls.root.name, [], RELAUNCH_SCRIPT)
        cls.relaunch_status = relaunch.finish()
        cls.relaunch_errors = "".join(relaunch.errors)
        cls.layouts.update(relaunch.layouts)
        cls.frames.update(relaunch.frames)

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

    def test_floating_bars_after_the_last_document_and_after_a_relaunch_lie_apart(self):
        self.assertEqual(self.relaunch_status, 0, self.relaunch_errors)
        for label in ("closed", "relaunched"):
            windows = self.layout(label)["windows"]
            frames = [w["frame"] for w in windows if w["bar"]]
            self.assertEqual(len(frames), 2, f"{label}: {windows}")
            for i, frame in enumerate(frames):
                for other in frames[i + 1:]:
                    self.assertFalse(overlap(frame, other), f"{label}: floating bars {frame} and {other} cover each other")
            screen = self.layout(label)["available"]
            for frame in frames:
                self.assertLessEqual(frame[2], screen[2] // 2, f"{label}: a floating bar {frame} keeps its docked width")
                self.assertTrue(inside(frame, screen), f"{label}: a floating bar {frame} is not inside {screen}")

    def assert_drawn_as_fresh(self, label):
        self.assertIn(label, self.fresh, self.errors)
        report = self.fresh[label]
        self.assertIsNotNone(report["window"], f"{label}: no document window to compare")
        self.assertGreater(report["pixels"], 0, f"{label}: {report}")
        self.assertEqual(report["differing"], 0, f"{label}: the window differs from a fresh draw: {report}")

    def shape_offset(self, before, after, index=0):
        a = document_windows(self.layout(before))[0]["graphics"][index]
        b = document_windows(self.layout(after))[0]["graphics"][index]
        return b[0] - a[0], b[1] - a[1]

    def test_a_dragged_shape_moves_and_leaves_no_debris(self):
        dx, dy = self.shape_offset("drag", "dragged")
        self.assertAlmostEqual(dx, DRAG[0], delta=2)
        self.assertAlmostEqual(dy, DRAG[1], delta=2)
        # The shape behind it stayed where it was.
        self.assertEqual(self.shape_offset("drag", "dragged", index=1), (0, 0))
        self.assert_drawn_as_fresh("dragged")

    def test_a_hand_scroll_moves_the_drawing_and_leaves_no_debris(self):
        self.assertNotEqual(self.shape_offset("hand", "handed"), (0, 0), "the hand did not scroll")
        self.assert_drawn_as_fresh("handed")

    def test_a_wheel_scroll_moves_the_drawing_and_the_rulers_follow(self):
        dx, dy = self.shape_offset("wheel", "wheeled")
        self.assertEqual(dx, 0)
        self.assertLess(dy, 0, "the wheel did not scroll down")
        # The rulers are part of the window compared.
        self.assert_drawn_as_fresh("wheeled")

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
