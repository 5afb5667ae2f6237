#!/usr/bin/env python3
"""Checks scripts/register-desktop against a temporary $XDG_DATA_HOME: the
desktop entry it writes is valid for any folder the program may lie in, a
desktop launcher starts the program from such a folder with the chosen file
as one argument, the MIME database built from its package maps "*.pl2" (and
not "*.pl") to Pellmark's type, and a second run rewrites nothing.

  check_register_desktop.py SOURCE_ROOT
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE_ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
REGISTER = os.path.join(SOURCE_ROOT, "scripts", "register-desktop")
ENTRY = os.path.join("applications", "org.pellmark.Pellmark.desktop")
PACKAGE = os.path.join("mime", "packages", "org.pellmark.Pellmark.xml")

# Records how it was started: its own path, then its arguments, a line each.
# The record appears whole (written aside, then renamed): it is read once it
# exists.
FAKE_PROGRAM = ('#!/bin/sh\nprintf "%s\\n" "$0" "$@" > "$PELLMARK_LAUNCH_RECORD.part" && '
                'mv "$PELLMARK_LAUNCH_RECORD.part" "$PELLMARK_LAUNCH_RECORD"\n')

# Folder names with every character the command line of an entry quotes or
# escapes, and one that starts a field code.
AWKWARD_FOLDERS = [
    "plain",
    "with blank",
    'double "quoted"',
    "single 'quoted'",
    "dollar $HOME and `date`",
    "back\\slash",
    "semi;colon & pipe | <angle> ~tilde (paren) *?#",
    "percent %f %%",
    "ünïcödé",
]


def register(data_home, program):
    env = dict(os.environ, XDG_DATA_HOME=data_home)
    return subprocess.run([sys.executable, REGISTER, program], env=env, capture_output=True, text=True)


def make_program(root, folder):
    directory = os.path.join(root, folder)
    os.makedirs(directory, exist_ok=True)
    program = os.path.join(directory, "pellmark")
    with open(program, "w") as f:
        f.write(FAKE_PROGRAM)
    os.chmod(program, 0o755)
    return program


class RegisterDesktopTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="pellmark-desktop-")
        self.data = os.path.join(self.root, "data")

    def tearDown(self):
        shutil.rmtree(self.root)

    def test_entry_is_valid_wherever_the_program_lies(self):
        for folder in AWKWARD_FOLDERS:
            with self.subTest(folder=folder):
                data = os.path.join(self.root, "data-" + str(AWKWARD_FOLDERS.index(folder)))
                result = register(data, make_program(self.root, folder))
                self.assertEqual(result.returncode, 0, result.stderr)
                check = subprocess.run(["desktop-file-validate", os.path.join(data, ENTRY)],
                                       capture_output=True, text=True)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
                self.assertNotIn("error:", check.stdout)

    def test_launcher_starts_the_program_with_the_file(self):
        # GLib's launcher; '%' is left out, since GLib looks for the program
        # before it undoes the doubled '%' (the entry is still valid).
        program = make_program(self.root, "a b \"q\" 'q' $HOME `x` \\z ;&|<>~()*?#")
        self.assertEqual(register(self.data, program).returncode, 0)
        record = os.path.join(self.root, "launched")
        document = os.path.join(self.root, "my drawing.pl2")
        env = dict(os.environ, PELLMARK_LAUNCH_RECORD=record)
        launch = subprocess.run(["gio", "launch", os.path.join(self.data, ENTRY), document],
                                env=env, capture_output=True, text=True)
        self.assertEqual(launch.returncode, 0, launch.stderr)
        # The launcher does not wait for the program it started: its record
        # is waited for (a minute at most, which only a failed start takes).
        deadline = time.monotonic() + 60
        while not os.path.exists(record) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(record) as f:
            self.assertEqual(f.read().splitlines(), [program, document])

    def test_mime_database_maps_pl2_and_leaves_pl_alone(self):
        self.assertEqual(register(self.data, make_program(self.root, "bin")).returncode, 0)
        with open(os.path.join(self.data, "mime", "globs2")) as f:
            globs = [line.strip().split(":") for line in f if not line.startswith("#")]
        ours = [(glob[1], glob[2]) for glob in globs if glob[1] == "application/x-pellmark"]
        self.assertEqual(ours, [("application/x-pellmark", "*.pl2")])
        with open(os.path.join(self.data, "applications", "mimeinfo.cache")) as f:
            self.assertIn("application/x-pellmark=org.pellmark.Pellmark.desktop;", f.read())

    def test_second_run_rewrites_nothing_and_a_move_rewrites_the_entry(self):
        program = make_program(self.root, "bin")
        self.assertEqual(register(self.data, program).returncode, 0)
        paths = [os.path.join(self.data, p) for p in (ENTRY, PACKAGE, "mime/mime.cache")]
        before = [os.stat(p).st_ino for p in paths]
        self.assertEqual(register(self.data, program).returncode, 0)
        self.assertEqual([os.stat(p).st_ino for p in paths], before)

        moved = make_program(self.root, "elsewhere")
        self.assertEqual(register(self.data, moved).returncode, 0)
        with open(os.path.join(self.data, ENTRY)) as f:
            self.assertIn(f'Exec="{moved}" %F\n', f.read())

    def test_a_path_no_entry_can_hold_is_refused(self):
        for folder in ["new\nline", "tab\there"]:
            with self.subTest(folder=repr(folder)):
                result = register(self.data, make_program(self.root, folder))
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("cannot name", result.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.data, ENTRY)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
