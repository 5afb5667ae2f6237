#!/usr/bin/env python3
"""Checks that every file of src/<layer> includes only its own layer, the
layers below it and the system libraries that layer may use.

  check_layer_includes.py [SOURCE_ROOT]   check SOURCE_ROOT/src (default: the checkout)
  check_layer_includes.py --self-test     show that planted faults are caught

Exits 1 and names each offending line when something is out of place.
"""
import os
import re
import sys
import tempfile

# Lowest first; a layer may include any layer before it.
LAYERS = ['platform', 'geometry', 'graphics', 'model', 'canvas', 'tools', 'commands', 'options', 'io', 'app']
# The windowing half of the platform is a target of its own that only the
# layers from the canvas on may use.
GUI_FOLDER = 'platform/gui'
FIRST_GUI_LAYER = 'canvas'

# System libraries by the include paths they are reached through, and the
# layers that may include them. Everything not listed here (the C and C++
# standard libraries, POSIX) is open to every layer.
SYSTEM_LIBRARIES = [
    ('Qt', re.compile(r'^Q[A-Za-z]*(/|$)|^Qt[A-Za-z]*/'), 'platform+gui'),
    ('cairo', re.compile(r'^cairo[-.]'), 'platform'),
    ('libplist', re.compile(r'^plist/'), 'platform'),
    ('lcms2', re.compile(r'^lcms2'), 'platform'),
    ('qpdf', re.compile(r'^qpdf/'), 'platform'),
    ('poppler', re.compile(r'^poppler|^glib|^gio/|^glib-object\.h'), 'platform'),
    ('Ghostscript', re.compile(r'^ghostscript/'), 'platform'),
    ('libpng', re.compile(r'^png\.h$|^pngconf\.h$'), 'platform'),
    ('libjpeg', re.compile(r'^jpeglib\.h$|^jerror\.h$|^jconfig\.h$'), 'platform'),
    ('libtiff', re.compile(r'^tiff(io)?\.h$'), 'platform'),
    ('giflib', re.compile(r'^gif_lib\.h$'), 'platform'),
    ('zlib', re.compile(r'^zlib\.h$'), 'platform'),
    ('libimagequant', re.compile(r'^libimagequant\.h$'), 'platform'),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(relative_path):
    """The layer a path below src/ belongs to, and whether it is GUI platform code."""
    parts = relative_path.split('/')
    layer = parts[0]
    return layer, relative_path.startswith(GUI_FOLDER + '/')


def rank(layer):
    return LAYERS.index(layer)


def may_use_gui(layer, in_gui):
    return in_gui or (layer in LAYERS and rank(layer) >= rank(FIRST_GUI_LAYER))


def check_project_include(layer, in_gui, target):
    """A problem with including `target` (a path below src/), or None."""
    target_layer, target_gui = layer_of(target)
    if target_layer not in LAYERS:
        return None
    if rank(target_layer) > rank(layer):
        return f'includes the {target_layer} layer, which stands above {layer}'
    if target_gui and not may_use_gui(layer, in_gui):
        return f'includes the GUI platform ({GUI_FOLDER}), which {layer} may not use'
    return None


def check_system_include(layer, in_gui, target):
    for name, pattern, allowed in SYSTEM_LIBRARIES:
        if not pattern.search(target):
            continue
        if layer == 'platform':
            return None
        if allowed == 'platform+gui' and may_use_gui(layer, in_gui):
            return None
        return f'includes {name} ({target}), which only the platform layer may use'
    return None


def check_tree(source_root):
    src = os.path.join(source_root, 'src')
    problems = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src).replace(os.sep, '/')
            layer, in_gui = layer_of(relative)
            if layer not in LAYERS:
                continue
            with open(path, encoding='utf-8', errors='replace') as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    quoted, target = match.group(1) == '"', match.group(2)
                    if quoted:
                        problem = check_project_include(layer, in_gui, target)
                    else:
                        problem = check_system_include(layer, in_gui, target)
                    if problem:
                        problems.append(f'src/{relative}:{number}: {problem}')
    return problems


def self_test():
    """Plants one fault of each kind in a small tree and expects each to be named."""
    cases = {
        'src/graphics/kinds/Upward.h': ('#include "model/PVDesign.h"\n', 'above graphics'),
        'src/model/UsesQt.cpp': ('#include <QString>\n', 'Qt'),
        'src/canvas/UsesCairo.cpp': ('#include <cairo.h>\n', 'cairo'),
        'src/model/UsesGui.h': ('#include "platform/gui/View.h"\n', 'GUI platform'),
    }
    allowed = {
        'src/graphics/kinds/Fine.h': '#include "platform/values/Geometry.h"\n#include <vector>\n',
        'src/canvas/FineQt.cpp': '#include <QWidget>\n#include "platform/gui/View.h"\n',
        'src/platform/drawing/Fine.cpp': '#include <cairo.h>\n#include <QImage>\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for path, text in list(allowed.items()) + [(p, t) for p, (t, _) in cases.items()]:
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as out:
                out.write(text)
        problems = check_tree(root)
    failures = []
    for path, (_, words) in cases.items():
        if not any(p.startswith(path + ':') and words in p for p in problems):
            failures.append(f'not caught: {path} ({words})')
    for path in allowed:
        if any(p.startswith(path + ':') for p in problems):
            failures.append(f'wrongly refused: {path}')
    for failure in failures:
        print(failure)
    print(f'{len(cases) + len(allowed) - len(failures)} passed, {len(failures)} failed')
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
    problems = check_tree(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} include(s) out of their layer')
        return 1
    print('every include stays within its layer')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
