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
in AT_LAYOUT; a "fresh LABEL" line to compare the window with a fresh
draw), then a test method reading `self.layouts[label]`,
`self.frames[label]` or `self.fresh[label]`. The driver makes LABEL.done
once it has read the frames and done what AT_LAYOUT says: an "await
LABEL.done" line after a layout holds the program until then. Nothing
waits for a time: "settle" waits until the window manager has placed and
framed the windows, "await" until the driver is done.

Without Xvfb or Openbox the whole file is skipped (exit status 77).
"""
import atexit
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
MAKE_DOCUMENT = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
SKIPPED = 77  # ctest's SKIP_RETURN_CODE for this test
SCREEN = (1600, 1000)
# How long a run may take before it is ended, and its script's watchdog
# ("limit" lines) a little less: only a stuck run reaches them, also on a
# loaded machine, where reading the frames alone takes seconds a layout.
LIMIT = 600
SCRIPT_LIMIT = LIMIT - 30

# One run of the program: the document of the command line, rulers shown, a
# shape dragged, the canvas scrolled by hand and by wheel, then again with the
# grid shown, a resize wider and narrower, no document, then a new one. A
# "fresh" line compares the window on the screen with a fresh draw of it.
SCRIPT = f"""
limit {SCRIPT_LIMIT}
documents 1
settle
layout opened
await opened.done
menu View > Show Rulers
settle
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
menu View > Show Grid
settle
layout gridhand
await gridhand.done
layout gridhanded
fresh gridhanded
layout gridwheel
await gridwheel.done
layout gridwheeled
fresh gridwheeled
resize 1200 850
settle
layout wide
await wide.done
resize 700 850
settle
layout narrow
await narrow.done
answer button Don't Save
menu File > Close
settle
documents 0
settle
layout closed
await closed.done
menu File > New
documents 1
settle
layout new
await new.done
quit
"""

# The program started again in the same home, with no document: the bars
# come back floating from the frames the first run saved.
RELAUNCH_SCRIPT = f"""
limit {SCRIPT_LIMIT}
documents 0
settle
layout relaunched
await relaunched.done
quit
"""

# How far the shape and the hand move, in screen pixels.
DRAG = (60, 40)
HAND = (-120, -80)
WHEEL_NOTCHES = 3
# With the grid shown: a hand scroll up-left, then wheel notches down and
# sideways.
GRID_HAND = (-100, -100)
GRID_WHEEL_NOTCHES = {"5": 5, "7": 2}  # X button → notches: 5 down, 7 right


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


def scroll_by_hand(desktop, layout, offset=HAND):
    start = canvas_centre(layout)
    desktop.x("xdotool", "mousemove", *map(str, start), "sleep", "0.2", "keydown", "space", "sleep", "0.2",
              "mousedown", "1", "sleep", "0.1", *pointer_path(start, offset), "sleep", "0.1", "mouseup", "1",
              "sleep", "0.1", "keyup", "space")


def scroll_by_wheel(desktop, layout, notches=None):
    desktop.x("xdotool", "mousemove", *map(str, canvas_centre(layout)), "sleep", "0.2")
    for button, count in (notches or {"5": WHEEL_NOTCHES}).items():
        desktop.x("xdotool", "click", "--repeat", str(count), "--delay", "150", button)


# Things to do from outside after a layout line, label → function(desktop,
# layout); run after the X frames are read. When one has returned, the file
# LABEL.done is made, which the script's next line awaits.
AT_LAYOUT = {"drag": drag_first_shape, "hand": scroll_by_hand, "wheel": scroll_by_wheel,
             "gridhand": lambda desktop, layout: scroll_by_hand(desktop, layout, GRID_HAND),
             "gridwheel": lambda desktop, layout: scroll_by_wheel(desktop, layout, GRID_WHEEL_NOTCHES)}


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

    def top_levels(self):
        """The X windows the window manager manages, and the shown children
        of the root window (its frames, menus and tooltips), not the many
        windows inside them."""
        managed = self.x("xprop", "-root", "_NET_CLIENT_LIST").partition("#")[2]
        wids = [str(int(w.strip(), 16)) for w in managed.split(",") if w.strip()]
        children = self.x("xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--name", "").split()
        return list(dict.fromkeys(wids + children))

    def frames(self):
        """Every shown top-level window: title → [x, y, width, height] of its
        frame, the window manager's border and title bar included."""
        def frame(wid):
            info = self.x("xwininfo", "-id", wid)
            values = {}
            for line in info.splitlines():
                key, _, value = line.strip().partition(":")
                values[key] = value.strip()
            try:
                x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
                w, h = int(values["Width"]), int(values["Height"])
            except (KeyError, ValueError):
                return None
            if values.get("Map State") != "IsViewable":
                return None
            extents = self.x("xprop", "-id", wid, "_NET_FRAME_EXTENTS").partition("=")[2]
            left, right, top, bottom = ([int(v) for v in extents.split(",")] if extents.strip() else [0, 0, 0, 0])
            title = self.x("xdotool", "getwindowname", wid).strip()
            return f"{title} ({wid})", [x - left, y - top, w + left + right, h + top + bottom]

        # The windows are asked about side by side: one after the other, a
        # loaded machine takes many seconds for the dozens of X clients.
        wids = self.top_levels()
        with ThreadPoolExecutor(max_workers=8) as pool:
            return dict(found for found in pool.map(frame, wids) if found)


class ProgramRun:
    """The program running SCRIPT on the desktop, in folders of its own."""

    def __init__(self, desktop, root, arguments, script_text=None, at_layout=None, on_line=None, extra_env=None):
        self.desktop = desktop
        self.root = root
        self.at_layout = AT_LAYOUT if at_layout is None else at_layout
        self.on_line = on_line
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
        env = desktop.env(PELLMARK_TEST_MODE="1", PELLMARK_TEST_SCRIPT=script, **folders, **(extra_env or {}))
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
            if self.on_line:
                self.on_line(self, line)
            if line.startswith(fresh_prefix):
                label, _, report = line[len(fresh_prefix):].partition(" ")
                self.fresh[label] = json.loads(report)
                continue
            if not line.startswith(layout_prefix):
                continue
            label, _, report = line[len(layout_prefix):].partition(" ")
            self.layouts[label] = json.loads(report)
            # Read while the program waits at the "await LABEL.done" after
            # the layout line: the frames of the moment it reported.
            self.frames[label] = self.desktop.frames()
            if label in self.at_layout:
                self.at_layout[label](self.desktop, self.layouts[label])
            with open(os.path.join(self.root, label + ".done"), "w"):
                pass

    def finish(self, limit=LIMIT):
        try:
            status = self.process.wait(limit)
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


def folder_with_design(prefix, name="design.pl2", *options):
    """A temporary folder for one test class's runs, holding a design made by
    the design maker (with its `options`), and that design's path."""
    root = tempfile.TemporaryDirectory(prefix=prefix)
    design = os.path.join(root.name, name)
    subprocess.run([MAKE_DOCUMENT, design, *options], check=True)
    return root, design


class DesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root, design = folder_with_design("pellmark-desktop-")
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

    def test_with_the_grid_shown_hand_and_wheel_scrolls_leave_the_grid_as_a_fresh_draw(self):
        # The grid lines keep their pixels whatever the scroll offset.
        self.assertNotEqual(self.shape_offset("gridhand", "gridhanded"), (0, 0), "the hand did not scroll")
        self.assert_drawn_as_fresh("gridhanded")
        _, dy = self.shape_offset("gridwheel", "gridwheeled")
        self.assertLess(dy, 0, "the wheel did not scroll down")
        self.assert_drawn_as_fresh("gridwheeled")

    def test_resizing_keeps_the_magnification(self):
        scales = {label: document_windows(self.layout(label))[0]["scale"] for label in ("opened", "wide", "narrow")}
        self.assertEqual(len(set(scales.values())), 1, f"points per drawing unit: {scales}")

# --- Every window, panel, sheet and dialog, opened once --------------------------------
#
# A run of its own opens each window a menu item or a button brings up, one
# after the other, with a "watch LABEL" line before the lines that open it:
# the program reports the window once it is on the screen (PVWindowReport.h),
# the driver below looks at the X server's view of it, closes it from outside
# as a person would (Escape, a click on a button) and says so by making
# LABEL.done; the program then names every window of it still up ("stayed")
# and closes it, but for a palette a later opening clicks into ("keep").
# A modal window is closed by Escape; one of our own is opened again and closed
# by its button (the toolkit's file panels only by Escape).
# What must be opened is listed from the program's own menu ("menus") and
# from the interface files: a new item or file the lane does not know fails
# test_every_window_is_known until it is added below.

WINDOWS_LIMIT = 1800
UI_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "resources", "ui")


class Opened:
    """One window of the lane. `opens`: a menu path ("File > File Info…"), or
    (LABEL, NAME): a click on the widget NAME of the window watched as LABEL.
    kind: "modal" (dialogs and sheets: they take the keyboard and close by
    Escape and by `button`), "click-away" (goes on a click anywhere on it),
    or "panel" (palettes and panels: stay up until closed). `ui`: the
    interface files whose widgets it shows, each to be seen; `hidden`: those
    of their widgets that are rightly out of sight, with why."""

    def __init__(self, label, opens, kind="panel", button=None, ui=(), hidden=None, before=(), escape=True):
        self.label, self.opens, self.kind, self.button, self.escape = label, opens, kind, button, escape
        self.ui, self.hidden, self.before = list(ui), dict(hidden or {}), list(before)


class PopUpChoice(tuple):
    """Opens by the last item of the pop-up NAME, chosen by its keys, in the
    window watched as LABEL (left up for it, as for a click). Clicks on the
    widgets REVEAL, one after the other in any window, first bring up the
    row that holds the pop-up; none once it shows."""

    def __new__(cls, label, name, reveal):
        return super().__new__(cls, (label, name, tuple(reveal)))


LINE_TOOL_STROKE_DETAILS = ("tool52", "showDetailsButton")

# What palettes rightly keep out of sight as they first open.
PALETTE_STATES = {
    # All sections start closed: a closed section's body takes no room.
    "Transforms": dict(hidden={f"{section}ControlsView": "its section starts closed"
                               for section in ("move", "rotate", "scale", "offset", "inspector")}),
    # The document's repeat is plain: the drop or slide offset controls
    # leave the palette until a drop or slide is chosen.
    "Repeat": dict(hidden={name: "a plain repeat has no drop or slide offset"
                           for name in ("dropSlideLabelTextField", "dropSlideTextField", "dropSlideStepper",
                                        "dropSlideTypeComboBox", "dropSlideDirectionButtons")}),
    # Open from the launch on: closed first, so that it comes up anew.
    # Its interface file's layout is a placeholder until the first tool's
    # rows come.
    "Tool Options": dict(before=["menu Window > Tool Options"],
                         hidden={"palettePanel": "a placeholder until the first tool's rows come"}),
}

OPENED = [
    Opened("about", "Help > About Pellmark", "click-away", ui=["PVAboutPanel"]),
    Opened("preferences", "Edit > Preferences…", ui=["PVPreferences"],
           hidden={page: "a page the toolbar has not chosen"
                   for page in ("colorsPreferencesView", "emailPreferencesView", "advancedPreferencesView")}),
    Opened("fileinfo", "File > File Info…", "modal", "Cancel", ui=["PVFileInfoController"]),
    Opened("rasterize", "Object > Rasterize…", "modal", "Cancel", ui=["PVRasterizeSelectionController"],
           hidden={"stencilBitmapColorWell": "full colour: the stencil's well leaves the sheet",
                   "colorWellLabelTextField": "full colour: the stencil's well leaves the sheet"},
           before=["menu Edit > Select All"]),
    # Its OK as well: the selection becomes a bitmap, and the canvas goes on.
    Opened("rasterize-ok", "Object > Rasterize…", "modal", "OK", ui=["PVRasterizeSelectionController"],
           hidden={"stencilBitmapColorWell": "full colour: the stencil's well leaves the sheet",
                   "colorWellLabelTextField": "full colour: the stencil's well leaves the sheet"},
           before=["menu Edit > Select All"], escape=False),
    Opened("colormanagement", "Color > Color Management…", ui=["PVColorManagementController"]),
    Opened("open", "File > Open…", "modal"),
    Opened("saveas", "File > Save As…", "modal"),
    Opened("importimage", "File > Import Image…", "modal"),
    # A stencil's colour is asked for before its file.
    Opened("importstencil", "File > Import Stencil…", "modal", "Cancel", ui=["PVMaskBitmapObjectColorController"]),
    Opened("email", "File > E-mail as PDF…", "modal", "Cancel", ui=["PVEmailPDFAreaController"]),
    Opened("pagesetup", "File > Page Setup…", "modal", "Cancel"),
    Opened("print", "File > Print…", "modal", "Cancel", ui=["PVPrintSetupController"]),
] + [Opened("export" + kind.lower(), f"File > Export > {kind}…", "modal", ui=[f"PV{ui}WriteAccessoryView"])
     for kind, ui in (("PDF", "PDF"), ("PostScript", "PS"), ("TIFF", "TIFF"), ("JPEG", "JPEG"), ("GIF", "GIF"),
                      ("BMP", "BMP"), ("PNG", "PNG"))] + [
    Opened("palette-grid", "Window > Grid", ui=["PVGridController"]),
    # The shared colour panel, from a colour well of the palette left open.
    Opened("colorpanel", ("palette-grid", "gridColorWell")),
] + [
    Opened("palette-" + title.lower().replace(" ", ""), "Window > " + title, ui=ui, **PALETTE_STATES.get(title, {}))
    for title, ui in (("Transforms", ["PVTransformsPaletteController"]),
                      ("Repeat", ["PVSimpleRepeatController"]), ("Cursor Magnifier", ["PVCursorMagnifier"]),
                      ("Swatches", ["PVSwatchPanelController"]), ("Brushes", ["PVBrushPaletteController"]),
                      ("Brush Libraries", ["PVBrushLibrariesController"]), ("Colors", []),
                      ("Cursor Readout", ["PVCursorReadoutController"]), ("Design Colors", ["PVColorChipsController"]),
                      ("Brush Sample", ["PVBrushSamplePalette"]), ("Alignment", ["PVAlignmentController"]),
                      ("Gradient", ["PVGradientColorPanelController"]), ("Layers", ["PVLayerController"]),
                      ("Tool Options", ["PVToolControlPalette"]))
] + [
    # From the stroke row of the line tool's options (the tool bar's line
    # button), its details disclosed: the pop-up's last item.
    Opened("newlinedash", PopUpChoice("palette-tooloptions", "dashTypePopUp", LINE_TOOL_STROKE_DETAILS),
           button="Cancel", ui=["PVNewLineDashController"]),
    Opened("newarrowhead", PopUpChoice("palette-tooloptions", "endArrowPopUp", LINE_TOOL_STROKE_DETAILS),
           button="Cancel", ui=["PVNewArrowheadController"]),
] + [
    # With a brush tool, chosen by its key on the canvas.
    # Answered by its buttons only.
    Opened("savebrush", "Object > Save Brush to Library…", "modal", "Cancel", ui=["PVSaveNewBrushController"],
           hidden={"newLibraryPanel": "shown only once New Library… is clicked"},
           before=["layout brushtool", "await brushtool.done"], escape=False),
    # Last: each ends with a new document, which becomes the one menus act on.
    Opened("newdocument", "File > New", "modal", "OK", ui=["PVNewDocumentInfoController"]),
]

PAGE_SETUP_WARNING = "QPageSetupDialog: Cannot be used on non-native printers"

# Menu items whose "…" asks for something other than a window: a pick on
# the canvas.
NOT_WINDOWS = {
    "Object > Place Over…": "picks the object to go over on the canvas",
    "Object > Place Under…": "picks the object to go under on the canvas",
    "Object > Make Same Size > Scaling Strokes…": "picks the object to match on the canvas",
    "Object > Make Same Size > Keeping Strokes…": "picks the object to match on the canvas",
    "Path > Cookie Cutter > Keep Inside…": "picks the cutting path on the canvas",
    "Path > Cookie Cutter > Keep Outside…": "picks the cutting path on the canvas",
    "Help > Check for Updates…": "opens the update page in the web browser",
    "Window > View Palette": "a bar docked into the document window (the layout checks above)",
    "Window > Tool Buttons": "a bar docked into the document window (the layout checks above)",
}

# Interface files that are no window of their own, and where they show.
PARTS = {
    "MainMenu": "the menu bar",
    "PVGraphicsDocument": "the document window (the layout checks above)",
    "PVToolButtonBar": "a bar docked into the document window (the layout checks above)",
    "PVViewPalette": "a bar docked into the document window (the layout checks above)",
    "PVProgressAccessoryView": "the progress panel of long reads and writes",
    "PVColorPicker": "a page of the shared colour panel, shown when its button is chosen",
}


def is_row_of_tool_options(ui):
    # The option rows that the tools' option panels stack.
    return ui.endswith("ControlsView")


def ui_widget_names(ui, left_out=()):
    """The names an interface file gives its widgets, its outer holder and
    the widgets `left_out` with all they hold left out."""
    import xml.etree.ElementTree as ElementTree
    names = []

    def visit(element):
        for child in element.findall("widget"):
            if child.get("name") in left_out:
                continue
            names.append(child.get("name"))
            visit(child)
    visit(ElementTree.parse(os.path.join(UI_FOLDER, ui + ".ui")).getroot().find("widget"))
    return [name for name in names if name]


def menu_title(path):
    return " > ".join(path)


def windows_script():
    lines = [f"limit {WINDOWS_LIMIT - 10}", "documents 1", "settle", "menus", "menu Edit > Select All"]
    for opened in OPENED:
        closings = [(opened.label, "escape" if opened.kind == "modal" else None)]
        if opened.kind == "click-away":
            closings = [(opened.label, "click")]
        if not opened.escape:
            closings = []
        if opened.button:
            closings.append((opened.label + "-button", opened.button))
        for label, _ in closings:
            lines += opened.before
            lines.append(f"watch {label}" + (" keep" if label in CLICKED_INTO else ""))
            if isinstance(opened.opens, str):
                lines.append("menu " + opened.opens)
            elif isinstance(opened.opens, PopUpChoice):
                for step in [f"reveals{i}" for i in range(len(opened.opens[2]))] + ["opens"]:
                    lines += [f"widgets {label}-{step}", f"await {label}-{step}.done"]
            else:
                lines += [f"layout {label}-opens", f"await {label}-opens.done"]
            # A window a later opening clicks into stays as it is until then.
            if label not in CLICKED_INTO:
                lines += going_on_lines(label)
    # The document and each one New made (its panel closed either way) have
    # a box drawn in them.
    made = sum(len(closing_labels(o)) for o in OPENED if o.opens == "File > New")
    lines += ["settle"] + ["answer button Don't Save"] * (1 + made) + ["quit"]
    return "\n".join(lines) + "\n"


# Windows watched whose widgets a later opening clicks: left up.
CLICKED_INTO = {o.opens[0] for o in OPENED if not isinstance(o.opens, str)}


def is_leak_check_summary(line):
    """The leak checker's list of the suppressions it used, at exit."""
    import re
    return (not line.strip() or line.startswith("-----") or line.startswith("Suppressions used:")
            or re.match(r"\s+(count\s+bytes|\d+\s+\d+)\s", line) is not None)


def first_label(opened):
    """The label of the first opening of a window."""
    return opened.label if opened.escape or not opened.button else opened.label + "-button"


def closing_of(label):
    for opened in OPENED:
        if label == opened.label:
            return {"modal": "escape", "click-away": "click"}.get(opened.kind)
        if label == opened.label + "-button":
            return "button:" + opened.button
    return None


def centre(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


class WindowsLane:
    """The run of the lane and what the driver saw of it."""

    def __init__(self, desktop, root, design):
        self.desktop = desktop
        self.watched, self.mapped, self.active, self.stayed, self.menus = {}, {}, {}, {}, None
        storage = os.path.join(root, "storage")
        # New documents ask for their colour model.
        os.makedirs(os.path.join(storage, "config", "Pellmark"))
        with open(os.path.join(storage, "config", "Pellmark", "Pellmark.ini"), "w") as f:
            f.write("[General]\nNewDocumentColorModelChoice=integer:3\n")
        at_layout = {"brushtool": self.choose_brush_tool}
        # After each closing the document goes on: a box drawn by hand.
        self.going_on = GoingOn(desktop)
        for opened in OPENED:
            at_layout.update(self.going_on.handlers(closing_labels(opened)))
        # Reports of every window, each answered by the driver's clicks.
        self.at_widgets = {}
        for opened in OPENED:
            if isinstance(opened.opens, PopUpChoice):
                _, name, reveal = opened.opens
                for label in (opened.label, opened.label + "-button"):
                    for i, click in enumerate(reveal):
                        self.at_widgets[f"{label}-reveals{i}"] = self.revealer(name, click)
                    self.at_widgets[label + "-opens"] = self.chooser(name)
            elif not isinstance(opened.opens, str):
                for label in (opened.label, opened.label + "-button"):
                    at_layout[label + "-opens"] = self.clicker(*opened.opens)
        self.run = ProgramRun(desktop, root, [design], windows_script(), at_layout, self.heard,
                              {"PELLMARK_TEST_STORAGE": storage})

    @staticmethod
    def choose_brush_tool(desktop, layout):
        desktop.x("xdotool", "mousemove", *map(str, canvas_centre(layout)), "sleep", "0.2", "click", "1",
                  "sleep", "0.2", "key", "b")

    def clicker(self, label, name):
        def click(desktop, _layout):
            for window in self.watched.get(label, {}).get("windows", []):
                for widget in window["widgets"]:
                    if widget["name"] == name and widget["shown"]:
                        desktop.x("xdotool", "mousemove", *map(str, centre(widget["rect"])), "sleep", "0.2",
                                  "click", "1")
                        return
        return click

    @staticmethod
    def shown_widget(report, name):
        for window in report["windows"]:
            for widget in window["widgets"]:
                if widget["name"] == name and widget["shown"]:
                    return widget
        return None

    def revealer(self, name, reveal):
        def click(report):
            disclosure = self.shown_widget(report, reveal)
            if self.shown_widget(report, name) is None and disclosure is not None:
                self.desktop.x("xdotool", "mousemove", *map(str, centre(disclosure["rect"])), "sleep", "0.2",
                               "click", "1")
        return click

    def chooser(self, name):
        def choose(report):
            popup = self.shown_widget(report, name)
            if popup is not None:
                self.desktop.x("xdotool", "mousemove", *map(str, centre(popup["rect"])), "sleep", "0.2",
                               "click", "1", "sleep", "0.5", "key", "End", "sleep", "0.2", "key", "Return")
        return choose

    def heard(self, run, line):
        prefix, _, rest = line.partition(" ")
        if line.startswith("test script: widgets "):
            label, _, report = line[len("test script: widgets "):].partition(" ")
            self.at_widgets[label](json.loads(report))
            with open(os.path.join(run.root, label + ".done"), "w"):
                pass
        if line.startswith("test script: watch "):
            label, _, report = line[len("test script: watch "):].partition(" ")
            self.watched[label] = json.loads(report)
            self.mapped[label] = {str(w["id"]) for w in self.watched[label]["windows"]
                                  if "IsViewable" in self.desktop.x("xwininfo", "-id", str(w["id"]))}
            self.active[label] = self.desktop.x("xdotool", "getactivewindow").strip()
            self.close(label, self.watched[label])
            with open(os.path.join(run.root, label + ".done"), "w"):
                pass
        elif line.startswith("test script: stayed "):
            label, _, wid = line[len("test script: stayed "):].strip().partition(" ")
            self.stayed.setdefault(label, []).append(wid)
        elif line.startswith("test script: menus "):
            self.menus = json.loads(line[len("test script: menus "):])

    def close(self, label, report):
        closing = closing_of(label)
        if not report["windows"] or closing is None:
            return
        if closing == "escape":
            self.desktop.x("xdotool", "key", "Escape")
        elif closing == "click":
            self.desktop.x("xdotool", "mousemove", *map(str, centre(report["windows"][0]["content"])), "sleep", "0.1",
                           "click", "1")
        else:
            wanted = closing.partition(":")[2]
            for window in report["windows"]:
                for widget in window["widgets"]:
                    if widget["shown"] and widget["text"].replace("&", "") == wanted:
                        self.desktop.x("xdotool", "mousemove", *map(str, centre(widget["rect"])), "sleep", "0.1",
                                       "click", "1")
                        return


def windows_lane():
    """The lane's one run, shared by the test classes that read it: the lane
    and the program's exit status. Its folder goes when the tests end."""
    if not hasattr(windows_lane, "run"):
        root, design = folder_with_design("pellmark-windows-")
        atexit.register(root.cleanup)
        lane = WindowsLane(DESKTOP, root.name, design)
        windows_lane.run = (lane, lane.run.finish(WINDOWS_LIMIT))
    return windows_lane.run


class WindowsTest(unittest.TestCase):
    """Every window the menus and buttons open reaches the screen whole."""

    @classmethod
    def setUpClass(cls):
        cls.lane, cls.status = windows_lane()
        cls.errors = "".join(cls.lane.run.errors)

    def report(self, label):
        self.assertIn(label, self.lane.watched, f"{label} was never reported: {self.errors[-3000:]}")
        return self.lane.watched[label]

    def test_the_lane_ran_its_script_and_quit(self):
        self.assertEqual(self.status, 0, self.errors[-3000:])

    def test_every_window_is_known(self):
        self.assertIsNotNone(self.lane.menus, self.errors[-3000:])
        opened = {o.opens for o in OPENED if isinstance(o.opens, str)}
        for item in self.lane.menus:
            title = menu_title(item["path"])
            opens_one = title.endswith("…") or item["path"][0] in ("Window", "Help")
            if opens_one and title not in ("Window > Hide Palettes", "Window > Tablet and Trackball"):
                self.assertTrue(title in opened or title in NOT_WINDOWS, f"{title} opens a window the lane does not open")
        shown = {ui for o in OPENED for ui in o.ui}
        for name in sorted(os.listdir(UI_FOLDER)):
            ui = name[:-3]
            if name.endswith(".ui"):
                self.assertTrue(ui in shown or ui in PARTS or is_row_of_tool_options(ui),
                                f"{name}: which window shows it? Add it to the lane")

    def assert_on_screen(self, opened):
        report = self.report(first_label(opened))
        self.assertTrue(report["windows"], f"{opened.label}: no window came up")
        mapped = self.lane.mapped[first_label(opened)]
        for window in report["windows"]:
            name = f"{opened.label}: {window['title']!r}"
            self.assertTrue(window["exposed"], f"{name} is not on the screen")
            self.assertIn(str(window["id"]), mapped, f"{name} is not mapped")
            self.assertTrue(inside(window["frame"], report["available"]),
                            f"{name} at {window['frame']} is not inside the screen {report['available']}")

    def assert_controls_shown(self, opened):
        report = self.report(first_label(opened))
        widgets = [w for window in report["windows"] for w in window["widgets"]]
        by_name = {w["name"]: w for w in widgets if w["name"]}
        for ui in opened.ui:
            for name in ui_widget_names(ui, opened.hidden):
                self.assertIn(name, by_name, f"{opened.label}: {ui}'s {name} is not in the window")
                self.assertTrue(by_name[name]["shown"], f"{opened.label}: {ui}'s {name} is hidden")
        for window in report["windows"]:
            for w in window["widgets"]:
                what = f"{opened.label}: {w['name'] or w['class']} {w['text']!r} at {w['rect']}"
                if not w["shown"] or w["name"] in opened.hidden:
                    continue
                self.assertTrue(w["rect"][2] > 0 and w["rect"][3] > 0, f"{what} has no size")
                self.assertTrue(inside(w["rect"], window["content"]), f"{what} lies outside {window['content']}")
                self.assertFalse(w["clipped"], f"{what} is cut off by its parent")
                self.assertIsNone(w["covered"], f"{what} is covered by {w['covered']}")

    def test_each_window_comes_up_on_the_screen(self):
        for opened in OPENED:
            with self.subTest(opened.label):
                self.assert_on_screen(opened)

    def test_every_control_shows_whole(self):
        for opened in OPENED:
            with self.subTest(opened.label):
                self.assert_controls_shown(opened)

    def test_a_modal_window_has_the_keyboard(self):
        for opened in OPENED:
            if opened.kind != "modal":
                continue
            with self.subTest(opened.label):
                label = first_label(opened)
                ids = [str(w["id"]) for w in self.report(label)["windows"] if w["modal"]]
                self.assertTrue(ids, f"{label}: no modal window")
                self.assertIn(self.lane.active[label], ids, f"{label}: another window has the keyboard")

    def test_windows_close_by_escape_and_their_buttons(self):
        for opened in OPENED:
            labels = [opened.label] if opened.kind != "panel" and opened.escape else []
            labels += [opened.label + "-button"] if opened.button else []
            for label in labels:
                with self.subTest(label):
                    self.assertTrue(self.report(label)["windows"], f"{label}: no window came up")
                    self.assertNotIn(label, self.lane.stayed, f"{label}: still up after {closing_of(label)}")

    def test_nothing_on_standard_error(self):
        said = [line for line in self.lane.run.errors
                if not line.startswith("test script: ") and PAGE_SETUP_WARNING not in line
                and not is_leak_check_summary(line)]
        self.assertEqual(said, [])

    def test_export_option_views_show(self):
        for opened in OPENED:
            if opened.label.startswith("export"):
                with self.subTest(opened.label):
                    self.assert_on_screen(opened)
                    self.assert_controls_shown(opened)

    def test_email_option_view_shows_whole(self):
        opened = next(o for o in OPENED if o.label == "email")
        self.assert_on_screen(opened)
        self.assert_controls_shown(opened)

    def test_palettes_show_whole(self):
        for opened in OPENED:
            if opened.label.startswith("palette-") or opened.label in ("newlinedash", "newarrowhead"):
                with self.subTest(opened.label):
                    self.assert_on_screen(opened)
                    self.assert_controls_shown(opened)

    def test_page_setup_works_without_a_printer(self):
        self.assertNotIn(PAGE_SETUP_WARNING, self.errors)
        opened = next(o for o in OPENED if o.label == "pagesetup")
        self.assert_on_screen(opened)
        self.assert_controls_shown(opened)


# --- Going on in the document after a window closed ---------------------------------
#
# After each window of the lane above is closed, by each of its ways, the
# document goes on as a user's would: a box drawn with the box tool by X
# input is there (one graphic more, and Undo takes back its making), the
# window as the X server shows it equals a fresh draw of it, and no native
# window the program forgot is left mapped inside it. A run of its own opens
# dialogs by their Shift and Ctrl key equivalents, lets go of the keys while
# the dialog has them, closes it, and clicks one shape and then another: the
# bottom stripe's Constrain and Add Select follow the keys let go, and the
# second click selects its shape alone.

BOX = (60, 40)
# Undo's name for a box drawn by hand.
BOX_UNDO = "Create Box"


def closing_labels(opened):
    """The lane's labels of a window, one for each way it is closed."""
    return ([opened.label] if opened.escape else []) + ([opened.label + "-button"] if opened.button else [])


def going_on_lines(label):
    """Script lines after a window's opening: once it is closed, a box is
    drawn from outside, the window is looked at before the run goes on (the
    last one before it quits), and compared with a fresh draw."""
    return ["closed", f"layout {label}-on", f"await {label}-on.done", f"layout {label}-drawn",
            f"await {label}-drawn.done", f"fresh {label}-drawn"]


def wait_until(condition, timeout=60):
    """The condition's first true value, or its last value at the timeout
    (which only a run that went wrong reaches)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return condition()


def key_document(layout):
    """The document window that has the keyboard, else the first one."""
    windows = document_windows(layout)
    return next((w for w in windows if w["key"]), windows[0] if windows else None)


def x_values(desktop, wid):
    values = {}
    for line in desktop.x("xwininfo", "-id", wid).splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return values


def x_window_of(desktop, window, known=()):
    """The X window that holds a window of a layout report: the one at its
    content's place and of its content's size; those `known` are tried
    first."""
    def holds(wid):
        values = x_values(desktop, wid)
        return [values.get(k) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")] == \
            [str(v) for v in window["content"]]
    return next((wid for wid in known if holds(wid)), None) or next(
        (wid for wid in desktop.top_levels() if holds(wid)), None)


def active_x_window(desktop):
    return desktop.x("xdotool", "getactivewindow").strip()


def mapped_inside(desktop, wid):
    """The X windows inside window wid, its children and theirs, that are
    mapped: "ID NAME" each."""
    tree = desktop.x("xwininfo", "-tree", "-id", wid)
    inside_ids = re.findall(r"^\s+(0x[0-9a-fA-F]+)\s+(.*)$", tree, re.M)
    return [f"{child} {rest}" for child, rest in inside_ids
            if x_values(desktop, child).get("Map State") == "IsViewable"]


def free_spot(layout, window, avoid=()):
    """The top-left corner of a box's room on the canvas of a document window
    just given the keyboard (so in front of the other documents) under no
    palette or bar and none of the rectangles `avoid`."""
    x, y, w, h = window["canvas"]
    obstacles = [o["frame"] for o in layout["windows"] if o["canvas"] is None] + list(avoid)
    for top in range(y + 20, y + h - BOX[1] - 20, 25):
        for left in range(x + 20, x + w - BOX[0] - 20, 25):
            if not any(overlap([left - 10, top - 10, BOX[0] + 20, BOX[1] + 20], o) for o in obstacles):
                return left, top
    return None


# The box tool's button: the fifth of the docked tool bar.
BOX_TOOL_BUTTON = 4


def draw_box(desktop, window, start):
    """The box tool chosen by its button in the window's tool bar (by its key
    over the canvas in a window the bars are not docked into), and a box
    dragged."""
    bar = next((b for b in window["bars"] if b["name"] == "PVToolButtonBar"), None)
    choose = (["mousemove", *map(str, centre(bar["controls"][BOX_TOOL_BUTTON])), "sleep", "0.2", "click", "1"] if bar
              else ["mousemove", *map(str, start), "sleep", "0.2", "key", "m"])
    desktop.x("xdotool", *choose, "mousemove", *map(str, start), "sleep", "0.2", "mousedown", "1", "sleep", "0.1",
              *pointer_path(start, BOX), "sleep", "0.1", "mouseup", "1")


def give_keyboard_to(desktop, window, wid):
    """A click on the window's title bar, as a user gives it the keyboard."""
    if active_x_window(desktop) == str(int(wid, 0)):
        return
    frame, content = window["frame"], window["content"]
    desktop.x("xdotool", "mousemove", str(frame[0] + frame[2] // 2), str((frame[1] + content[1]) // 2), "click", "1")
    wait_until(lambda: active_x_window(desktop) == str(int(wid, 0)))


class GoingOn:
    """The driver's part of going on after each window of the lane: per
    label, whether the document window had the keyboard back, and the X
    windows mapped inside it after the box was drawn that were not there
    when it was first looked at."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.keyed, self.stray, self.first_seen = {}, {}, {}

    def handlers(self, labels):
        table = {}
        for label in labels:
            table[label + "-on"] = lambda desktop, layout, label=label: self.draw(label, layout)
            table[label + "-drawn"] = lambda desktop, layout, label=label: self.look(label, layout)
        return table

    def draw(self, label, layout):
        window = key_document(layout)
        wid = window and x_window_of(self.desktop, window, self.first_seen)
        if not wid:
            return
        self.keyed[label] = window["key"]
        # After a palette the document may not have the keyboard back.
        give_keyboard_to(self.desktop, window, wid)
        spot = free_spot(layout, window)
        if spot:
            draw_box(self.desktop, window, spot)

    def look(self, label, layout):
        window = key_document(layout)
        wid = window and x_window_of(self.desktop, window, self.first_seen)
        if not wid:
            self.stray[label] = None
            return
        mapped = mapped_inside(self.desktop, wid)
        first = self.first_seen.setdefault(wid, set(mapped))
        self.stray[label] = [w for w in mapped if w not in first]


class GoingOnTest(unittest.TestCase):
    """After every window of the lane, closed by each of its ways, the
    document takes a box drawn by hand and shows it as a fresh draw does."""

    @classmethod
    def setUpClass(cls):
        cls.lane, cls.status = windows_lane()
        cls.errors = said_besides_reports(cls.lane.run.errors)

    def test_each_closing_leaves_a_document_that_takes_a_box_drawn_by_hand(self):
        run, going_on = self.lane.run, self.lane.going_on
        for opened in OPENED:
            for label in closing_labels(opened):
                if label in CLICKED_INTO:
                    continue
                with self.subTest(label):
                    self.assertIn(label + "-drawn", run.layouts, self.errors)
                    before = key_document(run.layouts[label + "-on"])
                    after = key_document(run.layouts[label + "-drawn"])
                    self.assertEqual(len(after["graphics"]), len(before["graphics"]) + 1,
                                     f"{label}: no box was made; Undo: {after['undo']!r}")
                    self.assertEqual(after["undo"], BOX_UNDO, label)
                    fresh = run.fresh.get(label + "-drawn")
                    self.assertIsNotNone(fresh, self.errors)
                    self.assertGreater(fresh["pixels"], 0, f"{label}: {fresh}")
                    self.assertEqual(fresh["differing"], 0, f"{label}: the screen differs from a fresh draw: {fresh}")
                    self.assertEqual(going_on.stray.get(label), [], f"{label}: native windows left mapped inside "
                                                                    "the document window")

    def test_the_document_window_has_the_keyboard_back_after_a_dialog_or_sheet(self):
        for opened in OPENED:
            if opened.kind != "modal":
                continue
            for label in closing_labels(opened):
                with self.subTest(label):
                    self.assertTrue(self.lane.going_on.keyed.get(label), f"{label}: {self.errors}")


# Dialogs opened by key equivalents with Shift or Ctrl, each closed by Escape.
KEY_EQUIVALENTS = [("saveas", "ctrl+shift+s"), ("pagesetup", "ctrl+shift+p"), ("print", "ctrl+p"),
                   ("open", "ctrl+o")]


def said_besides_reports(lines):
    """What a run wrote to standard error, but for the script's reports."""
    return "".join(line for line in lines if not line.startswith("test script: "))[-3000:]


def key_equivalents_script():
    lines = ["limit 280", "documents 1", "layout k-start", "await k-start.done", "layout k-boxed"]
    for name, _ in KEY_EQUIVALENTS:
        lines += [f"watch k-{name}", f"layout k-{name}-keys", "closed", f"layout k-{name}-click",
                  f"await k-{name}-click.done", f"layout k-{name}-clicked"]
    return "\n".join(lines + ["answer button Don't Save", "quit"]) + "\n"


class KeyEquivalentDriver:
    """Draws the second shape, holds the keys down until the dialog they
    opened is up, lets them go and closes it by Escape, then clicks the
    design's first shape and the box with the pick tool."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.wid, self.box, self.held = None, None, []
        self.at_layout = {"k-start": self.start}
        for name, keys in KEY_EQUIVALENTS:
            self.at_layout[f"k-{name}-keys"] = lambda desktop, layout, keys=keys: self.press(layout, keys)
            self.at_layout[f"k-{name}-click"] = self.click

    def start(self, desktop, layout):
        window = key_document(layout)
        self.wid = wait_until(lambda: x_window_of(desktop, window))
        give_keyboard_to(desktop, window, self.wid)
        self.box = free_spot(layout, window, window["graphics"])
        draw_box(desktop, window, self.box)

    def press(self, layout, keys):
        *modifiers, key = keys.split("+")
        self.held = modifiers
        desktop = self.desktop
        # The pick tool, chosen by its key over the canvas.
        desktop.x("xdotool", "mousemove", *map(str, centre(key_document(layout)["canvas"])), "sleep", "0.2", "key", "v")
        desktop.x("xdotool", *[a for m in modifiers for a in ("keydown", m)], "key", key)

    def heard(self, run, line):
        if line.startswith("test script: watch "):
            label = line[len("test script: watch "):].partition(" ")[0]
            # The dialog is up with the keys still held: they are let go there.
            self.desktop.x("xdotool", *[a for m in reversed(self.held) for a in ("keyup", m)], "sleep", "0.2",
                           "key", "Escape")
            with open(os.path.join(run.root, label + ".done"), "w"):
                pass

    def click(self, desktop, layout):
        wait_until(lambda: active_x_window(desktop) == str(int(self.wid, 0)))
        first = centre(key_document(layout)["graphics"][0])
        edge = (self.box[0] + BOX[0] // 2, self.box[1])
        for point in (first, edge):
            desktop.x("xdotool", "mousemove", *map(str, point), "sleep", "0.3", "click", "1", "sleep", "0.3")


class KeyEquivalentDialogTest(unittest.TestCase):
    """After a dialog opened by a Shift or Ctrl key equivalent, the keys let
    go while it was up count as let go."""

    @classmethod
    def setUpClass(cls):
        cls.root, design = folder_with_design("pellmark-keys-")
        driver = KeyEquivalentDriver(DESKTOP)
        run = ProgramRun(DESKTOP, cls.root.name, [design], key_equivalents_script(), driver.at_layout, driver.heard)
        cls.status = run.finish(300)
        cls.errors = said_besides_reports(run.errors)
        cls.layouts = run.layouts

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def test_the_run_ends_with_a_quit(self):
        self.assertEqual(self.status, 0, self.errors)

    def test_a_second_click_after_the_dialog_selects_its_shape_alone(self):
        self.assertIn("k-boxed", self.layouts, self.errors)
        before = key_document(self.layouts["k-start"])["graphics"]
        boxed = key_document(self.layouts["k-boxed"])["graphics"]
        made = [i for i, rect in enumerate(boxed) if rect not in before]
        self.assertEqual(len(made), 1, f"the box drawn by hand among {boxed}")
        box = made[0]
        for name, keys in KEY_EQUIVALENTS:
            with self.subTest(keys):
                self.assertIn(f"k-{name}-clicked", self.layouts, self.errors)
                window = key_document(self.layouts[f"k-{name}-clicked"])
                self.assertFalse(window["constrain"], f"{keys}: Constrain stayed on")
                self.assertFalse(window["addSelect"], f"{keys}: Add Select stayed on")
                self.assertEqual(window["selected"], [box], f"{keys}: the second click added to the selection")


# --- Windows: frames that come back, cascades, palettes placed apart, modal
# dialogs above palettes, the cursor of a layer nothing can be drawn on --------

# One run on a document whose creation layer is hidden: a drawing tool over
# its canvas, then the document saved and reopened, two new documents,
# the palettes opened one after the other, and the Open panel over them.
WINDOWS_SCRIPT = f"""
limit {SCRIPT_LIMIT}
documents 1
settle
layout w-opened
layout w-tool
await w-tool.done
layout w-cursor
await w-cursor.done
answer file saved1.pl2
menu File > Save As…
settle
menu Help > About Pellmark
menu File > Close
documents 0
settle
layout w-about
await w-about.done
menu File > New
documents 1
settle
layout w-first-new
menu File > Close
documents 0
settle
answer file saved1.pl2
menu File > Open…
documents 1
settle
layout w-reopened
menu File > New
menu File > New
documents 3
settle
layout w-cascaded
quit
"""

# The saved document opened by a new process, whose first window meets the
# window manager's frame only once it is shown; then the palettes opened one
# after the other, and the Open panel over them.
WINDOWS_RELAUNCH_SCRIPT = f"""
limit {SCRIPT_LIMIT}
documents 1
settle
layout w-relaunched
menu Window > Swatches
menu Window > Design Colors
menu Window > Gradient
menu Window > Transforms
menu Window > Grid
menu Window > Repeat
menu Window > Layers
menu Window > Brush Libraries
settle
layout w-palettes
answer layout w-modal
menu File > Open…
settle
menu Edit > Preferences…
settle
layout w-preferences
await w-preferences.done
answer layout w-info
menu File > File Info…
settle
quit
"""

# What the window system showed at a layout line, read before the program
# goes on: label → value.
SEEN = {}


def x_cursor_image(display):
    """The pointer's cursor as the X server shows it: (width, height, x hot,
    y hot, [ARGB, ...] row by row), through the XFixes extension."""
    import ctypes

    class CursorImage(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                    ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                    ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                    ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]

    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        return None
    try:
        image_pointer = xfixes.XFixesGetCursorImage(connection)
        if not image_pointer:
            return None
        image = image_pointer.contents
        pixels = [image.pixels[i] & 0xFFFFFFFF for i in range(image.width * image.height)]
        result = (image.width, image.height, image.xhot, image.yhot, pixels)
        x11.XFree(image_pointer)
        return result
    finally:
        x11.XCloseDisplay(connection)


def tiff_alpha_mask(path):
    """The opaque pixels of an uncompressed RGBA TIFF (the program's cursor
    images): (width, height, set of (x, y))."""
    import struct
    with open(path, "rb") as f:
        data = f.read()
    order = "<" if data[:2] == b"II" else ">"
    (first,) = struct.unpack(order + "I", data[4:8])
    (count,) = struct.unpack(order + "H", data[first:first + 2])
    tags = {}
    for i in range(count):
        entry = data[first + 2 + 12 * i:first + 14 + 12 * i]
        tag, kind, _, value = struct.unpack(order + "HHII", entry)
        tags[tag] = value & 0xFFFF if kind == 3 and order == "<" else value
    width, height, offset, samples = tags[256], tags[257], tags[273], tags.get(277, 4)
    mask = set()
    for y in range(height):
        for x in range(width):
            pixel = data[offset + (y * width + x) * samples:offset + (y * width + x + 1) * samples]
            if pixel[-1] > 127:
                mask.add((x, y))
    return width, height, mask


def choose_box_tool(desktop, layout):
    desktop.x("xdotool", "mousemove", *map(str, canvas_centre(layout)), "sleep", "0.3", "key", "m")


def no_write_cursor():
    """The no-write cursor as the X server should show it: (width, height,
    x hot, y hot, set of opaque (x, y))."""
    width, height, opaque = tiff_alpha_mask(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                         "resources", "cursors", "PVNoWriteCursor.tif"))
    return width, height, width // 2, height // 2, opaque


def shown_cursor(shown):
    """An x_cursor_image() answer in the form of no_write_cursor()."""
    if shown is None:
        return None
    width, height, xhot, yhot, pixels = shown
    return width, height, xhot, yhot, {(i % width, i // width) for i, p in enumerate(pixels) if (p >> 24) > 127}


def move_over_hidden_layer(desktop, layout):
    """The pointer moved over the canvas with the box tool: the cursor the X
    server then shows, once it is the no-write cursor (or, should it never
    become that, what it shows after a while)."""
    start = canvas_centre(layout)
    desktop.x("xdotool", *pointer_path(start, (40, 30)))
    expected = no_write_cursor()

    def seen():
        SEEN["w-cursor"] = x_cursor_image(desktop.display)
        return shown_cursor(SEEN["w-cursor"]) == expected
    wait_until(seen)


def stacking_seen_as(label):
    """What a layout line's driver does to keep the client windows bottom to
    top, and every frame, as they are while a dialog or panel is up."""
    def look(desktop, layout):
        SEEN[label] = (stacking(desktop), desktop.frames())
    return look


def about_panel_after_the_last_document_closed(desktop, layout):
    """Client windows bottom to top and every frame with the About panel
    left up while the last document closed, then the frames once a click
    on the panel's foot (away from the window that came meanwhile)."""
    stacked = stacking(desktop)
    frames = desktop.frames()
    for key, frame in frames.items():
        if key.startswith("About Pellmark ("):
            desktop.x("xdotool", "mousemove", str(frame[0] + frame[2] // 2), str(frame[1] + frame[3] - 8),
                      "sleep", "0.2", "click", "1")
    # The frames once the panel has gone (or, should it stay, after a while).
    after = {}

    def about_gone():
        after.update(desktop.frames())
        if any(key.startswith("About Pellmark (") for key in after):
            after.clear()
            return False
        return True
    if not wait_until(about_gone):
        after.update(desktop.frames())
    SEEN["w-about"] = (stacked, frames, after)


AT_LAYOUT.update({"w-tool": choose_box_tool, "w-cursor": move_over_hidden_layer, "w-modal": stacking_seen_as("w-modal"),
                  "w-preferences": stacking_seen_as("w-preferences"), "w-info": stacking_seen_as("w-info"),
                  "w-about": about_panel_after_the_last_document_closed})


class KeptSettings:
    """The settings the program keeps in test mode, in a folder of `root`
    that the runs made meanwhile share, as a user's launches do."""

    def __init__(self, root):
        self.folder = os.path.join(root, "storage")
        os.makedirs(self.folder, exist_ok=True)

    def __enter__(self):
        os.environ["PELLMARK_TEST_STORAGE"] = self.folder
        return self

    def __exit__(self, *exc):
        os.environ.pop("PELLMARK_TEST_STORAGE", None)


def window_id(frame_key):
    """The X window of a desktop.frames() key "TITLE (ID)"."""
    return int(frame_key.rpartition("(")[2].rstrip(")"))


def palette_titles(layout):
    # The About panel shown as a splash at launch is up for a moment in a
    # layout taken as soon as the windows settle; it is no palette.
    return {w["title"] for w in layout["windows"]
            if w["canvas"] is None and not w["bar"] and w["title"] != "About Pellmark"}


def title_bar(window):
    """The strip of a window's frame above its content."""
    frame, content = window["frame"], window["content"]
    return [frame[0], frame[1], frame[2], content[1] - frame[1]]


class WindowPlacementTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root, design = folder_with_design("pellmark-windows-", "hidden-layer.pl2", "--hidden-creation-layer")
        run = ProgramRun(DESKTOP, cls.root.name, [design], WINDOWS_SCRIPT)
        cls.status = run.finish()
        cls.errors = "".join(run.errors)
        cls.layouts = run.layouts
        relaunch = ProgramRun(DESKTOP, cls.root.name, [os.path.join(cls.root.name, "saved1.pl2")],
                              WINDOWS_RELAUNCH_SCRIPT)
        cls.relaunch_status = relaunch.finish()
        cls.errors += "".join(relaunch.errors)
        cls.layouts.update(relaunch.layouts)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def layout(self, label):
        self.assertIn(label, self.layouts, self.errors)
        return self.layouts[label]

    def test_the_runs_end_with_a_quit(self):
        self.assertEqual((self.status, self.relaunch_status), (0, 0), self.errors)

    def test_a_saved_window_frame_comes_back_the_same(self):
        frames = {label: document_windows(self.layout(label))[0]["frame"]
                  for label in ("w-opened", "w-reopened", "w-relaunched")}
        self.assertEqual(len({tuple(f) for f in frames.values()}), 1, frames)

    def test_a_new_document_made_while_none_is_open_lies_under_no_palette(self):
        # Made from the window that carries the menus while no document is
        # open: its title and menu bars stay clear of the palettes.
        layout = self.layout("w-first-new")
        windows = document_windows(layout)
        self.assertEqual(len(windows), 1, layout)
        window = windows[0]
        self.assertIsNotNone(window["menubar"], window)
        menubar = window["menubar"]
        bars = [window["frame"][0], window["frame"][1], window["frame"][2],
                menubar[1] + menubar[3] - window["frame"][1]]
        for palette in layout["windows"]:
            if palette["canvas"] is None and not palette["bar"] and palette["menubar"] is None:
                self.assertFalse(overlap(palette["frame"], bars),
                                 f"{palette['title']} {palette['frame']} lies over the title and menu bars {bars}")

    def test_new_document_windows_cascade(self):
        layout = self.layout("w-cascaded")
        corners = [tuple(w["frame"][:2]) for w in document_windows(layout)]
        self.assertEqual(len(corners), 3, layout)
        self.assertEqual(len(set(corners)), 3, f"document windows share a corner: {corners}")
        for window in document_windows(layout):
            self.assertTrue(inside(window["frame"], layout["available"]), window)

    def test_palettes_first_placed_cover_no_palette_and_no_title_bar(self):
        layout = self.layout("w-palettes")
        palettes = [w for w in layout["windows"] if w["canvas"] is None]
        self.assertGreaterEqual(len(palettes), 8, [w["title"] for w in palettes])
        title_bars = [(w["title"], title_bar(w)) for w in layout["windows"] if not w["bar"]]
        for i, palette in enumerate(palettes):
            self.assertTrue(inside(palette["frame"], layout["available"]), palette)
            for other in palettes[i + 1:]:
                self.assertFalse(overlap(palette["frame"], other["frame"]),
                                 f"{palette['title']} {palette['frame']} covers {other['title']} {other['frame']}")
            for title, bar in title_bars:
                if title != palette["title"] and bar[3] > 0:
                    self.assertFalse(overlap(palette["frame"], bar),
                                     f"{palette['title']} {palette['frame']} covers the title bar of {title}")

    def test_no_palette_covers_a_modal_dialog(self):
        self.assertIn("w-modal", SEEN, self.errors)
        stacking, frames = SEEN["w-modal"]
        ours = {w["title"] for w in self.layout("w-modal")["windows"]}
        # The window manager's own window lies off the screen.
        screen = self.layout("w-modal")["available"]
        dialogs = [key for key, frame in frames.items()
                   if key.rpartition(" (")[0] not in ours | {""} and overlap(frame, screen)]
        self.assertEqual(len(dialogs), 1, f"the Open panel among {list(frames)}")
        dialog = dialogs[0]
        palettes = palette_titles(self.layout("w-modal"))
        for key, frame in frames.items():
            if key.rpartition(" (")[0] in palettes and overlap(frame, frames[dialog]):
                self.assertGreater(stacking.index(window_id(dialog)), stacking.index(window_id(key)),
                                   f"{key} lies over {dialog}")

    def test_preferences_and_the_file_info_sheet_come_above_every_palette(self):
        palettes = palette_titles(self.layout("w-modal"))
        for label, title in (("w-preferences", "General Preferences"), ("w-info", "File Info")):
            self.assertIn(label, SEEN, self.errors)
            stacking_now, frames = SEEN[label]
            shown = [key for key in frames if key.rpartition(" (")[0] == title]
            self.assertEqual(len(shown), 1, f"{title} among {list(frames)}")
            for key in frames:
                if key.rpartition(" (")[0] in palettes:
                    self.assertGreater(stacking_now.index(window_id(shown[0])), stacking_now.index(window_id(key)),
                                       f"{key} lies above {shown[0]}")

    def test_the_about_panel_stays_above_the_window_that_comes_when_the_last_document_closes(self):
        self.assertIn("w-about", SEEN, self.errors)
        stacking, frames, after = SEEN["w-about"]
        # The window that carries the menu bar while no document is open.
        shown = [w for w in self.layout("w-about")["windows"] if w["menubar"] and w["canvas"] is None]
        self.assertEqual(len(shown), 1, self.layout("w-about"))
        about = [key for key in frames if key.startswith("About Pellmark (")]
        menus = [key for key, frame in frames.items()
                 if key.startswith("Pellmark (") and inside(shown[0]["content"], frame)]
        self.assertEqual((len(about), len(menus)), (1, 1), f"the About panel and the menu window among {list(frames)}")
        # Both come up in the middle of the screen.
        self.assertTrue(overlap(frames[about[0]], frames[menus[0]]), frames)
        self.assertGreater(stacking.index(window_id(about[0])), stacking.index(window_id(menus[0])),
                           f"{about[0]} lies below {menus[0]}")
        self.assertNotIn(about[0], after, "a click on the About panel left it up")

    def test_the_menu_window_shows_its_menu_bar_whole(self):
        shown = [w for w in self.layout("w-about")["windows"] if w["menubar"] and w["canvas"] is None]
        self.assertEqual(len(shown), 1, self.layout("w-about"))
        self.assertTrue(inside(shown[0]["menubar"], shown[0]["content"]), shown[0])

    def test_a_drawing_tool_over_a_hidden_creation_layer_shows_the_no_write_cursor(self):
        shown = SEEN.get("w-cursor")
        self.assertIsNotNone(shown, self.errors)
        width, height, xhot, yhot, opaque = shown_cursor(shown)
        expected = no_write_cursor()
        self.assertEqual((width, height, xhot, yhot), expected[:4])
        self.assertEqual(opaque, expected[4])


# --- An hour of work: palettes moved by their title bars, tools that grow
# the tool options, two documents and one closed, the save-changes alert,
# and a relaunch that brings everything back where it was left ------------

# The palettes of the Window menu, item → window title; the tool options are
# open from the first launch on.
HOUR_MENU_ITEMS = {"Grid": "Grid", "Transforms": "Transforms", "Repeat": "Repeat", "Cursor Magnifier": "Magnifier",
                   "Swatches": "Swatches", "Brushes": "Brush Box", "Brush Libraries": "Brush Libraries",
                   "Colors": "Colors", "Cursor Readout": "Cursor Readout", "Design Colors": "Design Colors",
                   "Brush Sample": "Brush Sample", "Alignment": "Alignment", "Gradient": "Gradient",
                   "Layers": "Layers"}
HOUR_PALETTES = {*HOUR_MENU_ITEMS.values(), "Tool Options"}
# Keys of tools whose options differ in height: pick, box, pen, text,
# gradient, brush, ellipse, then the pick tool again.
HOUR_TOOLS = ("v", "m", "p", "t", "g", "b", "l", "v")


def hour_script():
    tools = "".join(f"layout h-tool{i}\nawait h-tool{i}.done\nlayout h-tooled{i}\n" for i in range(len(HOUR_TOOLS)))
    return f"""
limit 500
documents 1
layout h-start
await h-start.done
{"".join(f"menu Window > {item}{chr(10)}" for item in HOUR_MENU_ITEMS)}layout h-palettes
await h-palettes.done
layout h-dragged
layout h-away
await h-away.done
{tools}layout h-box
await h-box.done
answer button OK
menu File > New
documents 2
layout h-two
await h-two.done
documents 1
layout h-one
await h-one.done
widgets h-live
answer layout h-alert
menu File > Close
layout h-last
answer button Don't Save
quit
"""


HOUR_RELAUNCH_SCRIPT = """
limit 150
documents 1
layout h-relaunched
await h-relaunched.done
layout h-back
widgets h-back
quit
"""


def stacking(desktop):
    """Client windows of the window manager, bottom to top."""
    listed = desktop.x("xprop", "-root", "_NET_CLIENT_LIST_STACKING").partition("#")[2]
    return [int(w.strip(), 16) for w in listed.split(",") if w.strip()]


def title_height(desktop, wid):
    extents = desktop.x("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS").partition("=")[2]
    return int(extents.split(",")[2]) if extents.strip() else 0


def frame_of(desktop, wid, extents=None):
    """The frame of one X window as Desktop.frames() gives it, or None when
    it is not shown; `extents` is its _NET_FRAME_EXTENTS when already read."""
    values = {}
    for line in desktop.x("xwininfo", "-id", str(wid)).splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    if values.get("Map State") != "IsViewable":
        return None
    if extents is None:
        extents = desktop.x("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS").partition("=")[2]
    left, right, top, bottom = [int(v) for v in extents.split(",")] if extents.strip() else [0, 0, 0, 0]
    return [int(values["Absolute upper-left X"]) - left, int(values["Absolute upper-left Y"]) - top,
            int(values["Width"]) + left + right, int(values["Height"]) + top + bottom]


def wait_for(condition, limit=15):
    """The condition's first true answer, polled until `limit` seconds have
    passed; its last answer otherwise."""
    deadline = time.monotonic() + limit
    while True:
        answer = condition()
        if answer or time.monotonic() > deadline:
            return answer
        time.sleep(0.1)


class HourOfWork:
    """What the driver did and saw over the two runs, by layout label."""

    def __init__(self, desktop, root, design):
        self.desktop = desktop
        self.seen = {}
        self.placed = {}  # palette title → the frame it was dragged to
        self.widgets = {}
        self.first_documents = set()
        at_layout = {"h-start": self.wait_for_documents, "h-palettes": self.drag_palettes,
                     "h-away": self.visit_another_program, "h-box": self.draw_box,
                     "h-two": self.close_front_document, "h-one": self.look("h-one"),
                     "h-alert": self.look("h-alert"), "h-relaunched": self.wait_for_palettes}
        for i, key in enumerate(HOUR_TOOLS):
            at_layout[f"h-tool{i}"] = self.choose_tool(key)
        storage = os.path.join(root, "storage")
        # New documents ask for their colour model.
        os.makedirs(os.path.join(storage, "config", "Pellmark"))
        with open(os.path.join(storage, "config", "Pellmark", "Pellmark.ini"), "w") as f:
            f.write("[General]\nNewDocumentColorModelChoice=integer:3\n")
        kept = {"PELLMARK_TEST_STORAGE": storage}
        self.errors = ""
        self.statuses, self.layouts, self.frames = [], {}, {}
        for script in (hour_script(), HOUR_RELAUNCH_SCRIPT):
            run = ProgramRun(desktop, root, [design], script, at_layout, self.heard, kept)
            self.statuses.append(run.finish(520))
            self.errors += "".join(run.errors)
            self.layouts.update(run.layouts)
            self.frames.update(run.frames)

    def heard(self, run, line):
        prefix = "test script: widgets "
        if line.startswith(prefix):
            label, _, report = line[len(prefix):].partition(" ")
            self.widgets[label] = json.loads(report)

    def by_title(self, titles):
        """title → (X window, frame, framed) of the shown windows with these
        titles; framed once the window manager gave the window a title bar."""
        def look(wid):
            title = self.desktop.x("xdotool", "getwindowname", wid).strip()
            if title not in titles:
                return None
            extents = self.desktop.x("xprop", "-id", wid, "_NET_FRAME_EXTENTS").partition("=")[2]
            frame = frame_of(self.desktop, int(wid), extents)
            return (title, (int(wid), frame, bool(extents.strip()) and int(extents.split(",")[2]) > 0)) if frame else None

        pattern = "^(" + "|".join(sorted(titles)) + ")$"
        wids = self.desktop.x("xdotool", "search", "--onlyvisible", "--name", pattern).split()
        # Side by side: one after the other, the X clients take seconds.
        with ThreadPoolExecutor(max_workers=8) as pool:
            return dict(found for found in pool.map(look, wids) if found)

    def settled(self, titles):
        """title → (X window, frame) of the windows with these titles once all
        are shown and framed and two looks in a row find them where they
        were."""
        last = [None]

        def look():
            now = {title: (wid, frame) for title, (wid, frame, framed) in self.by_title(titles).items() if framed}
            steady = len(now) == len(titles) and now == last[0]
            last[0] = now
            return now if steady else None
        return wait_for(look) or last[0]

    def wait_for_documents(self, desktop, layout):
        self.first_documents = {w["title"] for w in document_windows(layout)}
        self.settled(self.first_documents)

    def wait_for_palettes(self, desktop, layout):
        self.seen["h-relaunched"] = self.settled(set(self.placed))

    def drag_palettes(self, desktop, layout):
        palettes = self.settled(HOUR_PALETTES)
        self.seen["h-opened"] = palettes
        screen = layout["available"]
        documents = [w["frame"] for w in document_windows(layout)]
        for title, (wid, frame) in palettes.items():
            target = self.new_place(title, frame, screen, documents)
            top = title_height(desktop, wid)
            # A point of the title itself, right of the window's icon and
            # clear of the buttons at the right end (which take a narrow
            # palette's middle), that no palette dragged before covers.
            lefts = [frame[2] * k // 8 for k in (4, 3, 2)] if frame[2] > 200 else [top + 8, top + 2, frame[2] // 2]
            lefts += range(top + 8, max(top + 9, frame[2] - 60), 8)
            points = [(frame[0] + left, frame[1] + top // 2) for left in lefts]
            covering = [entry["now"] for entry in self.placed.values()]
            free = [p for p in points if not any(inside([*p, 1, 1], f) for f in covering)]
            if not free:
                # Brought over them, as a click on a visible part would.
                desktop.x("xdotool", "windowraise", str(wid))
                free = points[:1]
            offset = (target[0] - frame[0], target[1] - frame[1])
            # Pressed again further along the title should the first press
            # land on none of it.
            for press in free[:3]:
                desktop.x("xdotool", "mousemove", *map(str, press), "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
                          *pointer_path(press, offset, 16), "sleep", "0.2", "mouseup", "1")
                moved = wait_for(lambda: (frame_of(desktop, wid) or frame)[:2] != frame[:2], 10)
                if moved:
                    break
            now = frame_of(desktop, wid) or frame
            self.placed[title] = {"from": frame, "to": target, "now": now, "moved": bool(moved), "wid": wid}

    @staticmethod
    def new_place(title, frame, screen, documents):
        """Where the user takes a palette: the tool options to the screen's
        left edge, under the document windows' menus, where they may grow
        without reaching a document window; the others 90 pixels towards the
        screen's middle and 60 down or up."""
        if title == "Tool Options":
            # Room below for its tallest options.
            return [screen[0] + 4, screen[1] + screen[3] // 3, frame[2], frame[3]]
        dx = 90 if frame[0] + frame[2] // 2 < screen[0] + screen[2] // 2 else -90
        dy = 60 if frame[1] + frame[3] // 2 < screen[1] + screen[3] // 2 else -60
        x = max(screen[0], min(frame[0] + dx, screen[0] + screen[2] - frame[2]))
        y = max(screen[1], min(frame[1] + dy, screen[1] + screen[3] - frame[3]))
        return [x, y, frame[2], frame[3]]

    def free_point(self, layout):
        """A point of the first document's canvas under no other window."""
        x, y, w, h = document_windows(layout)[0]["canvas"]
        others = [w["frame"] for w in layout["windows"] if w["canvas"] is None]
        for fy in (0.5, 0.3, 0.7, 0.2, 0.8):
            for fx in (0.5, 0.3, 0.7, 0.2, 0.8):
                p = (int(x + w * fx), int(y + h * fy))
                if not any(inside([*p, 1, 1], f) for f in others):
                    return p
        return (x + w // 2, y + h // 2)

    def choose_tool(self, key):
        def choose(desktop, layout):
            # Keys go to the canvas the pointer is over once it has the
            # keyboard: a click there with the pick tool first.
            point = self.free_point(layout)
            desktop.x("xdotool", "mousemove", *map(str, point), "sleep", "0.2", "key", "Escape", "sleep", "0.1",
                      "key", key)
        return choose

    def draw_box(self, desktop, layout):
        """A box drawn on the canvas with the box tool: the document has
        changes to save."""
        start = self.free_point(layout)
        desktop.x("xdotool", "mousemove", *map(str, start), "sleep", "0.2", "key", "m", "sleep", "0.3",
                  "mousedown", "1", "sleep", "0.1", *pointer_path(start, (40, 30)), "sleep", "0.1", "mouseup", "1")

    def visit_another_program(self, desktop, layout):
        """Another program's window made active and then the document's
        again: which palettes are shown with the other program active and
        once back."""
        other = subprocess.Popen(["xmessage", "-name", "OtherProgram", "another program"], env=desktop.env(),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # A loaded desktop may take long: the waits end once they see.
            wid = wait_for(lambda: desktop.x("xdotool", "search", "--onlyvisible", "--classname",
                                             "OtherProgram").split(), 60)
            if wid:
                desktop.x("xdotool", "windowactivate", wid[0])
            away = wait_for(lambda: not self.by_title(HOUR_PALETTES), 60)
            self.seen["h-away"] = [] if away else sorted(self.by_title(HOUR_PALETTES))
            # Back as a user comes back: a click on the document's title bar.
            for key, frame in desktop.frames().items():
                # Its title may mark changes made since.
                if key.rpartition(" (")[0].rstrip("*") in self.first_documents:
                    point = (frame[0] + frame[2] // 2, frame[1] + title_height(desktop, window_id(key)) // 2)
                    desktop.x("xdotool", "mousemove", *map(str, point), "sleep", "0.2", "click", "1")
                    break
            wait_for(lambda: set(self.by_title(HOUR_PALETTES)) == HOUR_PALETTES, 60)
            self.seen["h-back-from-away"] = sorted(self.by_title(HOUR_PALETTES))
        finally:
            other.terminate()
            other.wait()

    def close_front_document(self, desktop, layout):
        """The document made last closed with Ctrl+W, from its own window."""
        for key in desktop.frames():
            title = key.rpartition(" (")[0]
            if title in {w["title"] for w in document_windows(layout)} and title not in self.first_documents:
                desktop.x("xdotool", "windowactivate", "--sync", str(window_id(key)), "sleep", "0.3",
                          "key", "ctrl+w")
                return

    def look(self, label):
        """Client windows bottom to top and every frame, as the layout line
        `label` came."""
        def look(desktop, _layout):
            self.seen[label] = (stacking(desktop), desktop.frames())
        return look


class HourOfWorkTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root, design = folder_with_design("pellmark-hour-")
        cls.hour = HourOfWork(DESKTOP, cls.root.name, design)
        cls.errors = cls.hour.errors

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def layout(self, label):
        self.assertIn(label, self.hour.layouts, self.errors)
        return self.hour.layouts[label]

    def frames_by_title(self, label):
        self.assertIn(label, self.hour.frames, self.errors)
        return {key.rpartition(" (")[0]: frame for key, frame in self.hour.frames[label].items()}

    def test_the_runs_end_with_a_quit(self):
        self.assertEqual(self.hour.statuses, [0, 0], self.errors)

    def test_each_palette_moves_where_its_title_bar_is_dragged_and_stays(self):
        placed = self.hour.placed
        self.assertEqual(set(placed), HOUR_PALETTES, self.errors)
        later = self.frames_by_title("h-dragged")
        for title, drag in placed.items():
            # The window manager may hold a frame back by a few pixels at
            # another's edge.
            self.assertTrue(drag["moved"], f"{title} stayed at {drag['from']}, dragged to {drag['to']}")
            for now, to in zip(drag["now"][:2], drag["to"][:2]):
                self.assertLessEqual(abs(now - to), 20, f"{title} went to {drag['now']}, dragged to {drag['to']}")
            self.assertEqual(later.get(title), drag["now"], f"{title} moved after the drag")

    def test_palettes_hide_while_another_program_is_active_and_come_back(self):
        self.assertIn("h-away", self.hour.seen, self.errors)
        self.assertEqual(self.hour.seen["h-away"], [], "shown while another program was active")
        self.assertEqual(set(self.hour.seen["h-back-from-away"]), HOUR_PALETTES)

    def test_the_tool_options_grow_and_shrink_from_the_corner_they_were_put_at(self):
        corner = self.hour.placed["Tool Options"]["now"][:2]
        heights = set()
        for i, key in enumerate(HOUR_TOOLS):
            frame = self.frames_by_title(f"h-tooled{i}").get("Tool Options")
            self.assertIsNotNone(frame, f"no tool options after the key {key}")
            heights.add(frame[3])
            self.assertEqual(frame[:2], corner, f"the tool options moved when the key {key} chose a tool")
            for window in document_windows(self.layout(f"h-tooled{i}")):
                self.assertFalse(overlap(frame, window["frame"]),
                                 f"with the key {key} the tool options {frame} cover {window['title']}")
        self.assertGreater(len(heights), 1, "no tool changed the height of the tool options")

    def test_closing_the_front_document_leaves_the_other_at_work_with_its_bars(self):
        windows = document_windows(self.layout("h-one"))
        self.assertEqual(len(windows), 1, self.layout("h-one"))
        self.assertEqual(len(windows[0]["bars"]), 2, f"bars docked: {windows[0]['bars']}")
        self.assertFalse([w["title"] for w in self.layout("h-one")["windows"] if w["bar"]], "a bar floats")
        # The palettes act on the remaining document at once.
        self.assertIn("h-live", self.hour.widgets, self.errors)
        for title in ("Transforms", "Layers"):
            buttons = [w for window in self.hour.widgets["h-live"]["windows"]
                       if window["title"].replace("[*]", "") == title
                       for w in window["widgets"] if w["shown"] and w["class"] in ("QToolButton", "QPushButton")]
            self.assertTrue(buttons, f"{title} shows no button")
            self.assertTrue(any(w["enabled"] for w in buttons), f"{title} is greyed: {buttons}")

    def test_no_palette_covers_the_save_changes_alert(self):
        self.assertIn("h-alert", self.hour.seen, self.errors)
        stacked, frames = self.hour.seen["h-alert"]
        ours = {w["title"] for w in self.layout("h-alert")["windows"]}
        screen = self.layout("h-alert")["available"]
        alerts = [key for key, frame in frames.items()
                  if key.rpartition(" (")[0].rstrip("*") not in ours | {""} and overlap(frame, screen)]
        self.assertEqual(len(alerts), 1, f"the alert among {list(frames)}")
        alert = alerts[0]
        for key, frame in frames.items():
            if key.rpartition(" (")[0] in HOUR_PALETTES and overlap(frame, frames[alert]):
                self.assertGreater(stacked.index(window_id(alert)), stacked.index(window_id(key)),
                                   f"{key} lies over {alert}")

    def test_a_relaunch_brings_back_each_palette_where_and_as_large_as_it_was_left(self):
        self.assertIn("h-relaunched", self.hour.seen, self.errors)
        # As the program left them: with no document open the palettes are
        # hidden while another program is active.
        left = {window["title"]: window["frame"] for window in self.layout("h-last")["windows"]}
        back = {title: frame for title, (_, frame) in (self.hour.seen["h-relaunched"] or {}).items()}
        for title in self.hour.placed:
            self.assertIn(title, back, f"{title} did not come back")
            if title in ("Tool Options", "Transforms"):
                # Sized by what they show: the tool and the selection of
                # the new launch.
                self.assertEqual(back[title][:2], left[title][:2], title)
            else:
                self.assertEqual(back[title], left[title], title)
        windows = document_windows(self.layout("h-back"))
        self.assertEqual(len(windows), 1, self.layout("h-back"))
        self.assertEqual(len(windows[0]["bars"]), 2, f"bars docked after the relaunch: {windows[0]['bars']}")

    def test_palettes_come_back_whole(self):
        self.assertIn("h-back", self.hour.widgets, self.errors)
        for window in self.hour.widgets["h-back"]["windows"]:
            if window["title"] in ("Transforms", "Design Colors", "Layers", "Gradient"):
                for widget in window["widgets"]:
                    self.assertFalse(widget["shown"] and widget["clipped"],
                                     f"{window['title']}: {widget['name'] or widget['class']} is cut off")


# --- The launch after the program was killed with a document open -----------

# The first run waits, after its layout, for a file nothing makes: the
# driver kills it once it has read the frames.
KILLED_SCRIPT = f"""
limit {SCRIPT_LIMIT}
documents 1
settle
menu Window > Layers
settle
layout k-before
await k-killed.done
"""

AFTER_KILL_SCRIPT = f"""
limit {SCRIPT_LIMIT}
documents 0
settle
layout k-after
await k-after.done
quit
"""


class UncleanEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root, design = folder_with_design("pellmark-killed-")
        with KeptSettings(cls.root.name):
            run = ProgramRun(DESKTOP, cls.root.name, [design], KILLED_SCRIPT)
            # Killed once the frames of its last layout are read.
            wait_until(lambda: "k-before" in run.frames or run.process.poll() is not None, LIMIT)
            run.process.send_signal(signal.SIGKILL)
            cls.killed_status = run.finish()
            relaunch = ProgramRun(DESKTOP, cls.root.name, [], AFTER_KILL_SCRIPT)
            cls.status = relaunch.finish()
        cls.errors = "".join(run.errors)
        cls.layouts = dict(run.layouts)
        cls.errors += "".join(relaunch.errors)
        cls.layouts.update(relaunch.layouts)
        cls.frames = relaunch.frames

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def layout(self, label):
        self.assertIn(label, self.layouts, self.errors)
        return self.layouts[label]

    def test_the_first_run_was_killed_and_the_next_quits(self):
        self.assertEqual(self.killed_status, -signal.SIGKILL, self.errors)
        self.assertEqual(self.status, 0, self.errors)

    def test_the_bars_and_palettes_last_seen_come_back_inside_the_screen(self):
        before = self.layout("k-before")
        after = self.layout("k-after")
        self.assertEqual(sorted(len(w["bars"]) for w in document_windows(before)), [2], before)
        self.assertLessEqual({"Tool Options", "Layers"}, palette_titles(before))
        self.assertLessEqual(palette_titles(before), palette_titles(after))
        bars = [w["frame"] for w in after["windows"] if w["bar"]]
        self.assertEqual(len(bars), 2, after)
        self.assertFalse(overlap(*bars), bars)
        for window in after["windows"]:
            self.assertTrue(inside(window["frame"], after["available"]), window)
        for title, frame in self.frames["k-after"].items():
            if overlap(frame, after["available"]):
                self.assertTrue(inside(frame, after["available"]), f"{title} at {frame}")


def main():
    global DESKTOP
    DESKTOP = Desktop()
    try:
        if not DESKTOP.start():
            print("check_desktop: no X server with a window manager could be started; skipped")
            return SKIPPED
        # Further arguments name the tests to run (e.g. WindowsTest), as
        # unittest takes them.
        result = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], exit=False).result
        return 0 if result.wasSuccessful() else 1
    finally:
        DESKTOP.stop()


if __name__ == "__main__":
    sys.exit(main())
