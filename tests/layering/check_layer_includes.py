#!/usr/bin/env python3
"""Checks that every file of src/<layer> includes only its own layer, the
layers below it and the system libraries that layer may use, and names no
class of a layer above it (a forward declaration is a name too: a lower
layer that needs something of an upper one declares a small interface of
its own, which the upper layer implements).

  check_layer_includes.py [SOURCE_ROOT]   check SOURCE_ROOT/src (default: the checkout)
  check_layer_includes.py --self-test     show that planted faults are caught

Exits 1 and names each offending line when something is out of place.

A class belongs to the layer whose headers define it at namespace scope.
A name that a layer or one below it defines as well (at any scope, in
headers or sources) is that layer's own and never counts as reaching up.
"""
import os
import re
import sys
import tree_check

# Lowest first; a layer may include any layer before it.
LAYERS = ['platform', 'geometry', 'graphics', 'model', 'canvas', 'tools', 'commands', 'options', 'io', 'app']
# Inner folders, highest first, of the folders of src/ that are divided by
# concern: a file may include its own folder and those after it, never one
# before it. Files that lie directly in such a folder stand above all of its
# inner folders (they gather what the folders build, as a layer's tool table
# does). A lower folder that needs something of a higher one declares a small
# interface instead, as the layers do.
INNER_ORDERS = {
    'platform/gui': ['documents', 'panels', 'controls', 'transfer', 'windows', 'menus', 'events'],
    'platform/gui/controls': ['interface', 'cells', 'widgets', 'images', 'common'],
    'canvas': ['window', 'tools', 'engine', 'view', 'interfaces'],
    'tools': ['copies', 'gradient', 'pen', 'paths', 'creation'],
    'app': ['launch', 'menus', 'panels', 'palettes'],
    'io': ['export', 'import', 'pdf', 'postscript', 'color'],
    'options': ['sets', 'attributes', 'views', 'framework', 'wells'],
    'options/views': ['brushes', 'effects', 'stroke', 'color', 'gradients', 'text', 'shapes', 'paths', 'copies',
                      'readouts', 'common'],
    'app/palettes': ['bars', 'brushes', 'color', 'arrange', 'framework'],
}
ROOT_FILES = '.'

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
    ('CUPS', re.compile(r'^cups/'), 'platform'),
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


def inner_places(relative_path):
    """(divided folder, inner folder) of a path below src/ for every divided
    folder it lies in, outermost first (a folder may itself be divided, as
    options/views is); the inner folder of a file lying directly in a divided
    folder is ROOT_FILES."""
    places = []
    for folder in sorted(INNER_ORDERS, key=len):
        if relative_path.startswith(folder + '/'):
            rest = relative_path[len(folder) + 1:].split('/')
            places.append((folder, rest[0] if len(rest) > 1 else ROOT_FILES))
    return places


def inner_rank(folder, inner):
    """0 for the files lying directly in `folder`, then its inner folders
    from the highest down; None for an inner folder not in the order."""
    if inner == ROOT_FILES:
        return 0
    order = INNER_ORDERS[folder]
    return order.index(inner) + 1 if inner in order else None


def check_inner_include(relative, target):
    """A problem with `relative` including `target` against the inner order
    of each divided folder both lie in, or None."""
    target_places = dict(inner_places(target))
    for folder, inner in inner_places(relative):
        if folder not in target_places:
            continue
        target_inner = target_places[folder]
        own, other = inner_rank(folder, inner), inner_rank(folder, target_inner)
        if own is None or other is None:
            return None  # named once, by folder_problems()
        if other < own:
            what = 'the files directly in it' if other == 0 else f'{folder}/{target_inner}'
            return f'includes {what}, which stands above {folder}/{inner}'
    return None


def folder_problems(relative):
    """An inner folder that the order does not know, or None."""
    for folder, inner in inner_places(relative):
        if inner_rank(folder, inner) is None:
            return (f'src/{relative}: lies in {folder}/{inner}, which the inner order of {folder} '
                    f'does not name')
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


def source_files(src):
    """(relative path, full path, layer, in_gui) of every C++ file of a layer, in a stable order."""
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src).replace(os.sep, '/')
            layer, in_gui = layer_of(relative)
            if layer in LAYERS:
                yield relative, path, layer, in_gui


def include_problems(relative, text, layer, in_gui):
    problems = []
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        quoted, target = match.group(1) == '"', match.group(2)
        if quoted:
            problem = check_project_include(layer, in_gui, target) or check_inner_include(relative, target)
        else:
            problem = check_system_include(layer, in_gui, target)
        if problem:
            problems.append(f'src/{relative}:{number}: {problem}')
    return problems


# --- Class names ---------------------------------------------------------------

RAW_STRING = re.compile(r'R"([^()\\ ]{0,16})\(')
TOKEN = re.compile(r'[A-Za-z_][A-Za-z0-9_]*|\[\[|\]\]|::|[{}();:<>,=*&\[\]]|\n')


def strip_code(text):
    """The text with comments, string and character literals and preprocessor
    lines blanked out; line breaks stay, so line numbers still hold."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if c == '\n':
            out.append(c)
            i += 1
            at_line_start = True
            continue
        if at_line_start and c == '#':
            # A directive, with its continuation lines.
            while i < n and text[i] != '\n':
                if text[i] == '\\' and i + 1 < n and text[i + 1] == '\n':
                    out.append('\n')
                    i += 2
                    continue
                i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith('//', i):
            while i < n and text[i] != '\n':
                i += 1
            continue
        if text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append('\n' * text.count('\n', i, end))
            i = end
            continue
        raw = RAW_STRING.match(text, i)
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            closing = ')' + raw.group(1) + '"'
            end = text.find(closing, raw.end())
            end = n if end < 0 else end + len(closing)
            out.append(' ' + '\n' * text.count('\n', i, end))
            i = end
            continue
        if c in '"\'':
            if c == "'" and i > 0 and text[i - 1].isdigit() and i + 1 < n and text[i + 1].isalnum():
                out.append(' ')  # a digit separator, as in 1'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            i = j + 1
            out.append(' ')
            continue
        out.append(c)
        i += 1
    return ''.join(out)


def tokens(code):
    """(token, line number) pairs of stripped code."""
    line = 1
    for match in TOKEN.finditer(code):
        token = match.group(0)
        if token == '\n':
            line += 1
        else:
            yield token, line


CLASS_KEYS = {'class', 'struct', 'union', 'enum'}


def skip_balanced(toks, j, opener, closer):
    """The index after the group that opens at toks[j]."""
    depth = 0
    while j < len(toks):
        if toks[j] == opener:
            depth += 1
        elif toks[j] == closer:
            depth -= 1
            if depth == 0:
                return j + 1
        j += 1
    return j


def defined_name(toks, i):
    """For a class key at toks[i]: (name, index of its opening brace) when
    it starts a definition, else None. Forward declarations, friends,
    template parameters and elaborated types start none."""
    if i > 0 and toks[i - 1] in ('friend', '<', ','):
        return None
    j = i + 1
    if toks[i] == 'enum' and j < len(toks) and toks[j] in ('class', 'struct'):
        j += 1
    while j < len(toks) and toks[j] in ('[[', 'alignas'):
        j = skip_balanced(toks, j, '[[', ']]') if toks[j] == '[[' else skip_balanced(toks, j + 1, '(', ')')
    if j >= len(toks) or not re.match(r'[A-Za-z_]', toks[j]):
        return None
    name, k = toks[j], j + 1
    if k < len(toks) and toks[k] == 'final':
        k += 1
    if k >= len(toks) or toks[k] not in ('{', ':'):
        return None
    while k < len(toks) and toks[k] not in ('{', ';'):
        k += 1
    return (name, k) if k < len(toks) and toks[k] == '{' else None


def defined_classes(code):
    """The names of the classes, structs, unions and enums `code` defines
    (not merely declares): (those at namespace scope, those at any scope)."""
    toks = [t for t, _ in tokens(code)]
    top, anywhere = set(), set()
    scopes = []  # 'ns', 'class' or 'other' for each open brace
    pending = None  # what the next brace opens
    i = 0
    while i < len(toks):
        t = toks[i]
        definition = defined_name(toks, i) if t in CLASS_KEYS else None
        if definition:
            name, i = definition
            anywhere.add(name)
            if all(scope == 'ns' for scope in scopes):
                top.add(name)
            pending = 'class'
            continue  # at the brace
        if t == 'namespace' or (t == 'extern' and i + 1 < len(toks) and toks[i + 1] == '{'):
            pending = 'ns'
        elif t == '{':
            scopes.append(pending or 'other')
            pending = None
        elif t == '}':
            if scopes:
                scopes.pop()
        elif t == ';':
            pending = None
        i += 1
    return top, anywhere


def class_realm(layer, in_gui):
    """Where a layer's class names live: the GUI half of the platform is a
    realm of its own, between the platform and the canvas."""
    return GUI_FOLDER if in_gui else layer


# Lowest first: the GUI platform stands just below the first layer that may use it.
REALMS = LAYERS[:LAYERS.index(FIRST_GUI_LAYER)] + [GUI_FOLDER] + LAYERS[LAYERS.index(FIRST_GUI_LAYER):]


def realm_rank(realm):
    return REALMS.index(realm)


def reaching_names(files):
    """Problems of files that name a class of a realm above their own."""
    owners = {}      # name -> realms whose headers define it at namespace scope
    defined_in = {}  # name -> realms that define it anywhere
    codes = []
    for relative, text, layer, in_gui in files:
        code = strip_code(text)
        realm = class_realm(layer, in_gui)
        codes.append((relative, code, realm))
        top, anywhere = defined_classes(code)
        if relative.endswith('.h'):
            for name in top:
                owners.setdefault(name, set()).add(realm)
        for name in anywhere:
            defined_in.setdefault(name, set()).add(realm)
    problems = []
    for relative, code, realm in codes:
        rank = realm_rank(realm)
        reported = set()
        for token, line in tokens(code):
            realms = owners.get(token)
            if not realms or (token, line) in reported:
                continue
            if any(realm_rank(r) <= rank for r in defined_in.get(token, ())):
                continue
            above = min(realms, key=realm_rank)
            if realm_rank(above) > rank:
                reported.add((token, line))
                problems.append(f'src/{relative}:{line}: names {token}, a class of {above}, which stands above {realm}')
    return problems


# The model layers draw into the context they are handed; reaching for the
# process's current context would let one drawing disturb another running
# beside it.
MODEL_LAYERS = {'geometry', 'graphics', 'model'}
CURRENT_CONTEXT = re.compile(r'\bGraphicsContext\s*::\s*current\s*\(')


def context_problems(relative, text, layer):
    if layer not in MODEL_LAYERS:
        return []
    code = strip_code(text)
    return [f'src/{relative}:{code.count(chr(10), 0, m.start()) + 1}: reaches for the current graphics context; '
            f'the model draws into the context it is given' for m in CURRENT_CONTEXT.finditer(code)]


def check_tree(source_root):
    src = os.path.join(source_root, 'src')
    problems = []
    files = []
    for relative, path, layer, in_gui in source_files(src):
        with open(path, encoding='utf-8', errors='replace') as source:
            text = source.read()
        problems += include_problems(relative, text, layer, in_gui)
        if folder_problems(relative):
            problems.append(folder_problems(relative))
        problems += context_problems(relative, text, layer)
        files.append((relative, text, layer, in_gui))
    problems += reaching_names(files)
    return problems


def self_test():
    """Plants one fault of each kind in a small tree and expects each to be named."""
    cases = {
        'src/graphics/kinds/Upward.h': ('#include "model/PVDesign.h"\n', 'above graphics'),
        'src/model/UsesQt.cpp': ('#include <QString>\n', 'Qt'),
        'src/canvas/UsesCairo.cpp': ('#include <cairo.h>\n', 'cairo'),
        'src/model/UsesGui.h': ('#include "platform/gui/View.h"\n', 'GUI platform'),
        # Names of upper classes, even only declared, reach up as includes do.
        'src/graphics/kinds/DeclaresUpper.h': ('class PVUpper;\n', 'names PVUpper'),
        'src/graphics/kinds/UsesUpper.cpp': ('void keep(PVUpper* upper);\n', 'names PVUpper'),
        'src/model/UsesGuiClass.h': ('class Window;\nWindow* window();\n', 'names Window'),
        'src/graphics/kinds/DrawsIntoCurrent.cpp': ('void draw() {\n  auto* c = platform::GraphicsContext::current();\n}\n',
                                                    'current graphics context'),
        # Inner folders: against the order, up to the files that gather a
        # layer's folders, and a folder the order does not know.
        'src/canvas/view/ReachesEngine.cpp': ('#include "canvas/engine/PVTool.h"\n', 'canvas/engine, which stands above'),
        'src/platform/gui/events/ReachesWindows.h': ('#include "platform/gui/windows/Window.h"\n',
                                                     'platform/gui/windows, which stands above'),
        # The controls' folders: the control protocol reaching a control, a
        # cell reaching the interface files above it, a control reaching a
        # folder of the windowing platform above the controls, and a folder
        # the order does not name.
        'src/platform/gui/controls/common/ReachesWidgets.h': ('#include "platform/gui/controls/widgets/Matrix.h"\n',
                                                             'platform/gui/controls/widgets, which stands above'),
        'src/platform/gui/controls/cells/ReachesInterface.cpp': (
            '#include "platform/gui/controls/interface/InterfaceOwner.h"\n',
            'platform/gui/controls/interface, which stands above'),
        'src/platform/gui/controls/widgets/ReachesPanels.cpp': ('#include "platform/gui/panels/ColorPanel.h"\n',
                                                               'platform/gui/panels, which stands above'),
        'src/platform/gui/controls/unplaced/Stray.h': ('// nothing\n', 'does not name'),
        'src/tools/pen/ReachesTable.cpp': ('#include "tools/ToolTable.h"\n', 'the files directly in it'),
        'src/app/unplaced/Stray.h': ('// nothing\n', 'does not name'),
        # A folder divided again keeps both orders.
        'src/options/views/common/ReachesEffects.h': ('#include "options/views/effects/PVOpacityControlsView.h"\n',
                                                      'options/views/effects, which stands above'),
        'src/options/views/text/ReachesSets.cpp': ('#include "options/sets/PVTextToolControlSet.h"\n',
                                                   'options/sets, which stands above'),
        'src/options/views/unplaced/Stray.h': ('// nothing\n', 'does not name'),
        # The palettes' folders: one palette's folder reaching another above
        # it, the framework reaching a palette, and a folder reaching up to
        # the files that gather every palette.
        'src/app/palettes/color/ReachesBrushes.cpp': ('#include "app/palettes/brushes/PVBrushButton.h"\n',
                                                      'app/palettes/brushes, which stands above'),
        'src/app/palettes/framework/ReachesArrange.h': ('#include "app/palettes/arrange/PVLayerController.h"\n',
                                                        'app/palettes/arrange, which stands above'),
        'src/app/palettes/bars/ReachesList.cpp': ('#include "app/palettes/PVPalettes.h"\n',
                                                  'the files directly in it'),
        'src/app/palettes/unplaced/Stray.h': ('// nothing\n', 'does not name'),
    }
    allowed = {
        'src/graphics/kinds/Fine.h': '#include "platform/values/Geometry.h"\n#include <vector>\n',
        'src/canvas/FineQt.cpp': '#include <QWidget>\n#include "platform/gui/View.h"\n',
        'src/platform/drawing/Fine.cpp': '#include <cairo.h>\n#include <QImage>\n',
        'src/platform/gui/Window.h': 'namespace platform {\nclass Window {};\n}\n',
        'src/model/PVUpper.h': '#include "graphics/kinds/PVLower.h"\nclass PVUpper : public PVLower {\n'
                               'public:\n  struct Hidden {};\n};\nstruct Entry {};\n',
        'src/graphics/kinds/PVLower.h': 'class PVLower {\npublic:\n  virtual ~PVLower() = default;\n};\n',
        # Comments and text may name anything; a name the lower layer
        # defines itself (here nested) is its own; an upper layer may name
        # what it likes of the lower ones.
        'src/graphics/kinds/Mentions.h': '// Implemented by the model\'s PVUpper.\nconst char* kName = "PVUpper";\n'
                                         'class Holder {\n  struct Entry {};\n  Entry entry;\n};\n',
        'src/canvas/UsesCurrent.cpp': 'void draw() { platform::GraphicsContext::current(); }\n',
        'src/model/MentionsCurrent.cpp': '// Never GraphicsContext::current() here.\n',
        'src/canvas/UsesModel.h': 'class PVUpper;\nclass PVLower;\nPVUpper* upper(PVLower& lower);\n',
        # Down the inner order, within one folder, from the files that gather
        # the folders, and into another layer's inner folders.
        'src/canvas/tools/UsesEngine.cpp': '#include "canvas/engine/PVTool.h"\n#include "canvas/view/PVGraphicView.h"\n'
                                           '#include "canvas/tools/PVCopyTool.h"\n',
        'src/platform/gui/controls/interface/UsesEveryFolder.cpp': (
            '#include "platform/gui/controls/cells/PVCellButton.h"\n'
            '#include "platform/gui/controls/widgets/Matrix.h"\n'
            '#include "platform/gui/controls/images/KeptPictures.h"\n'
            '#include "platform/gui/controls/common/Control.h"\n'
            '#include "platform/gui/windows/View.h"\n'),
        'src/tools/ToolTable.cpp': '#include "tools/pen/PVBezierPathTool.h"\n#include "tools/ToolTable.h"\n',
        'src/tools/creation/UsesCanvas.cpp': '#include "canvas/window/PVDocumentWindow.h"\n',
        'src/options/views/brushes/UsesEffects.cpp': '#include "options/views/effects/PVOpacityControlsView.h"\n'
                                                     '#include "options/views/common/PVTypedNumber.h"\n'
                                                     '#include "options/framework/PVControlsView.h"\n',
        'src/options/sets/UsesViews.cpp': '#include "options/views/brushes/PVBrushControlsView.h"\n',
        'src/app/palettes/bars/UsesFramework.cpp': '#include "app/palettes/framework/PVPaletteController.h"\n'
                                                   '#include "app/palettes/color/PVSwatchView.h"\n',
        'src/app/palettes/UsesEveryFolder.cpp': '#include "app/palettes/bars/PVViewPalette.h"\n'
                                                '#include "app/palettes/framework/PVPaletteList.h"\n',
        'src/app/menus/UsesPalettes.cpp': '#include "app/palettes/brushes/PVBrushManager.h"\n',
    }
    return tree_check.self_test(check_tree, cases, allowed)


def main(argv):
    return tree_check.main(argv, check_tree, self_test, 'include(s) or class name(s) out of their layer',
                           'every include and class name stays within its layer')


if __name__ == '__main__':
    sys.exit(main(sys.argv))
