#!/usr/bin/env python3
"""Starts the built program as a person would, offscreen and in test mode,
and drives it with a test script (PVTestScript.h): a document saved under
another name keeps its bytes, a start without documents opens none, a
termination signal quits cleanly, and a script line that fails ends the
program with its status and names the line.

  check_end_to_end.py PROGRAM MAKE_DOCUMENT

Each run gets folders of its own for settings, data and temporary files, so
nothing of the user's is read or written.
"""
import os
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
MAKE_DOCUMENT = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
SCRIPT_FAILED = 3  # PVTestScript::kFailureStatus
# Far beyond the program's own watchdog, which ends a stuck run first.
LIMIT = 240
# The scripts' watchdog: far beyond what a run takes on a loaded machine
# (the program's own default is a minute), within LIMIT.
WATCHDOG = "limit 200\n"


class Run:
    """The program running a script in folders of its own."""

    def __init__(self, root, script, arguments=()):
        self.temporary = os.path.join(root, "tmp")
        home = os.path.join(root, "home")
        runtime = os.path.join(root, "runtime")
        for folder in (self.temporary, home, runtime):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        script_path = os.path.join(root, "script.txt")
        with open(script_path, "w") as f:
            f.write(script)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", PELLMARK_TEST_MODE="1",
                   PELLMARK_TEST_SCRIPT=script_path, TMPDIR=self.temporary, HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=runtime)
        self.process = subprocess.Popen([PROGRAM, *arguments], env=env, cwd=root, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.errors = []
        self.done = threading.Event()
        self.reader = threading.Thread(target=self._read_errors, daemon=True)
        self.reader.start()

    def _read_errors(self):
        for line in self.process.stderr:
            self.errors.append(line)
            if line.startswith("test script: done"):
                self.done.set()

    def wait_for_script(self):
        """True once the script's last line has settled."""
        return self.done.wait(LIMIT)

    def finish(self):
        """The exit status; the program is killed if it outlived the limit."""
        try:
            status = self.process.wait(LIMIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = self.process.wait()
        self.reader.join()
        self.process.stderr.close()
        return status

    def error_text(self):
        return "".join(self.errors)


class EndToEndTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory(prefix="pellmark-e2e-")
        self.addCleanup(self.root.cleanup)

    def save_as(self, source, target):
        """Opens `source`, saves it as `target` and quits; the exit status."""
        run = Run(self.root.name,
                  WATCHDOG +
                  "documents 1\n"
                  f"answer file {target}\n"
                  "menu File > Save As…\n"
                  "documents 1\n"
                  "quit\n",
                  [source])
        self.assertEqual(run.finish(), 0, run.error_text())

    def test_save_as_keeps_the_bytes_and_quits(self):
        # The model writes a design; the program opens it and saves it (it
        # draws it on the way, as it draws every document it opens): that
        # is a file this program saved after reading it.
        made = os.path.join(self.root.name, "made.pl2")
        subprocess.run([MAKE_DOCUMENT, made], check=True)
        document = os.path.join(self.root.name, "drawing.pl2")
        self.save_as(made, document)
        with open(document, "rb") as f:
            original = f.read()

        copy = os.path.join(self.root.name, "saved copy.pl2")
        self.save_as(document, copy)
        with open(copy, "rb") as f:
            self.assertEqual(f.read(), original)
        with open(document, "rb") as f:
            self.assertEqual(f.read(), original)

    def test_without_arguments_no_document_opens(self):
        run = Run(self.root.name, WATCHDOG + "documents 0\nquit\n")
        self.assertEqual(run.finish(), 0, run.error_text())

    def test_termination_signal_quits_and_removes_the_temporary_folder(self):
        run = Run(self.root.name, WATCHDOG + "documents 0\n")
        self.assertTrue(run.wait_for_script(), run.error_text())
        self.assertNotEqual(os.listdir(run.temporary), [])  # the process's own folders
        run.process.send_signal(signal.SIGTERM)
        self.assertEqual(run.finish(), 0, run.error_text())
        self.assertEqual(os.listdir(run.temporary), [])

    def test_a_failing_line_ends_the_program_and_is_named(self):
        run = Run(self.root.name, "documents 0\nmenu File > No Such Item\nquit\n")
        self.assertEqual(run.finish(), SCRIPT_FAILED, run.error_text())
        self.assertIn('test script: line 2 (menu File > No Such Item): no item "No Such Item"', run.error_text())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
