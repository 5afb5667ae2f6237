#!/usr/bin/env python3
"""Checks that the short keys of the stored formats ("k014", "b011", ...) are
written in one place each: as the value of a named key constant
(`constexpr char kSomethingKey[] = "k014";`). Everywhere else, readers and
writers alike, the key is reached through its constant, so that a typo on
one side cannot read back a silent default. A key shared by several classes
is defined once, in the table they all include.

  check_stored_keys.py [SOURCE_ROOT]   check SOURCE_ROOT/src (default: the checkout)
  check_stored_keys.py --self-test     show that planted faults are caught

Exits 1 and names each offending line when something is out of place.
"""
import os
import re
import sys
import tree_check

# The stored keys: a letter for the format (k: documents and graphics,
# b: brushes) and three digits.
KEY_LITERAL = re.compile(r'"([kb]\d{3})"')
# The one form a key literal may take: a key constant's definition.
KEY_DEFINITION = re.compile(
    r'^\s*(?:inline\s+)?(?:static\s+)?constexpr\s+(?:const\s+)?char\s*(?:\*\s*(?:const\s+)?)?'
    r'(k\w*Key)(?:\[\])?\s*=\s*"([kb]\d{3})"\s*;\s*(?://.*)?$')


def source_files(src):
    for folder, folders, files in os.walk(src):
        folders.sort()
        for name in sorted(files):
            if name.endswith(('.h', '.cpp')):
                yield os.path.join(folder, name)


def check_tree(source_root):
    src = os.path.join(source_root, 'src')
    problems = []
    defined = {}  # key -> first place it was defined
    for path in source_files(src):
        relative = 'src/' + os.path.relpath(path, src).replace(os.sep, '/')
        with open(path, encoding='utf-8', errors='replace') as source:
            for number, line in enumerate(source, 1):
                keys = KEY_LITERAL.findall(line)
                if not keys:
                    continue
                place = f'{relative}:{number}'
                definition = KEY_DEFINITION.match(line)
                if not definition or len(keys) != 1:
                    problems.append(f'{place}: stored key {", ".join(keys)} written inline; use its key constant')
                    continue
                key = definition.group(2)
                if key in defined:
                    problems.append(f'{place}: stored key {key} defined again (first at {defined[key]}); '
                                    'a key shared by several classes belongs in one table')
                else:
                    defined[key] = place
    return problems


def self_test():
    """Plants one fault of each kind in a small tree and expects each to be named."""
    cases = {
        'src/graphics/kinds/Inline.cpp': ('void f(Dict& d) { d["k014"] = 1; }\n', 'written inline'),
        'src/model/InComment.h': ('// The layers live under "k123".\n', 'written inline'),
        'src/graphics/brushes/Accessor.h': ('int hairs() const { return value("b006"); }\n', 'written inline'),
        'src/model/Twice.cpp': ('constexpr char kWidthKey[] = "k002";\n\nconstexpr char kBreadthKey[] = "k002";\n',
                                'defined again'),
    }
    allowed = {
        'src/graphics/kinds/Table.h': 'inline constexpr char kNameKey[] = "k001";  // the name\n'
                                      'constexpr const char* kHairsKey = "b006";\n',
        'src/model/Words.cpp': 'constexpr char kTitleKey[] = "File Title";\nconst char* s = "k12";\n',
    }
    return tree_check.self_test(check_tree, cases, allowed)


def main(argv):
    return tree_check.main(argv, check_tree, self_test, 'stored key(s) outside the key tables',
                           'every stored key is named in one key table')


if __name__ == '__main__':
    sys.exit(main(sys.argv))
