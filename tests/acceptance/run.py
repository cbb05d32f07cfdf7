#!/usr/bin/env python3
"""Runs this repository's enrollment-check cases (tests/acceptance/cases/*.json) through
`wevo-cli check` with the shared acceptance harness (../shared/acceptance, beside the repository).

Usage:  python3 tests/acceptance/run.py PROJECT_DIR [--only NAME|GLOB|GROUP] [--verbose]

The CLI is taken from $WEVO_CLI or PROJECT_DIR/build/wevo-cli. The cases use the harness's
notation and name its fixtures. Prints one FAIL line per failing case and "N passed, M failed"; cases marked "ambiguous" are
reported on their own lines and never count as failed. Exit status 0 when every counted case passes.
"""
import fnmatch
import os
import shutil
import sys
import tempfile
import types

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "acceptance"))


def load_harness():
    sys.path.insert(0, SHARED)
    path = os.path.join(SHARED, "run.py")
    harness = types.ModuleType("shared_acceptance_run")
    harness.__file__ = path
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), harness.__dict__)
    return harness


def main(argv):
    args = list(argv[1:])
    verbose = "--verbose" in args
    args = [a for a in args if a != "--verbose"]
    only = None
    if "--only" in args:
        i = args.index("--only")
        only = args[i + 1]
        del args[i:i + 2]
    if len(args) != 1:
        print(__doc__)
        return 2
    if not os.path.isdir(SHARED):
        print("shared acceptance harness not found: %s" % SHARED)
        return 2
    harness = load_harness()
    cases = harness.planfile.load_cases(os.path.join(HERE, "cases"))
    if only:
        cases = [c for c in cases
                 if fnmatch.fnmatch(c["name"], only) or c.get("group") == only]
    cli, why = harness.find_cli(args[0])
    if cli is None:
        print("reason: %s" % why)
        print("0 passed, %d failed" % len(cases))
        return 1
    passed = failed = 0
    ambiguous = []
    for case in cases:
        workdir = tempfile.mkdtemp(prefix="wevo_cases_")
        try:
            probs = harness.run_case(cli, case, workdir)
        except Exception as e:  # a broken case must not stop the run
            probs = ["harness error: %s" % e]
        finally:
            shutil.rmtree(workdir, ignore_errors=True)
        if case.get("ambiguous"):
            ambiguous.append((case["name"], probs))
        elif probs:
            failed += 1
            print("FAIL %s: %s" % (case["name"], "; ".join(probs)))
        else:
            passed += 1
            if verbose:
                print("ok   %s" % case["name"])
    for name, probs in ambiguous:
        print("AMBIGUOUS %s: %s" % (name, "; ".join(probs) if probs else "matches this reading"))
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
