"""What the source-tree checks beside this file share: running a check over the
checkout and showing, on a small planted tree, that it catches its faults."""
import os
import tempfile


def self_test(check_tree, cases, allowed):
    """Writes `cases` (path -> (text, words the problem must contain)) and
    `allowed` (path -> text) into a scratch tree and expects `check_tree` to
    name every case and none of the allowed files. Returns the exit status."""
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


def main(argv, check_tree, run_self_test, what_failed, all_well):
    """`check [SOURCE_ROOT]` checks the tree (default: this checkout);
    `check --self-test` runs the planted faults."""
    if argv[1:] == ['--self-test']:
        return run_self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
    problems = check_tree(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} {what_failed}')
        return 1
    print(all_well)
    return 0
