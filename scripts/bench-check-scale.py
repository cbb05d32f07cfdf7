#!/usr/bin/env python3
"""Times `wevo-cli check` of collective files of growing size, read-only and with --write.

usage: scripts/bench-check-scale.py WEVO_CLI [--students 200,1000,5000,100000] [--runs 3]

Each file repeats the 200 students of data/bench/sammeldatei-200.json until it holds the number
asked for, is built with `wevo-cli new` in a temporary folder and removed at the end. Every run
checks a fresh copy of the file (the copy is not timed; with --write the copy is replaced). Prints
one line per size: the median wall time of the runs (process start included) and the time per
student in microseconds.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(cli, folder, students):
    with open(os.path.join(ROOT, "data", "bench", "sammeldatei-200.json"), encoding="utf-8") as f:
        description = json.load(f)
    template = description["students"]
    description["students"] = [template[i % len(template)] for i in range(students)]
    path = os.path.join(folder, f"sammeldatei-{students}.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(description, f, ensure_ascii=False)
    target = os.path.join(folder, f"sammeldatei-{students}.wvo")
    subprocess.run([cli, "new", path, target], check=True, stdout=subprocess.DEVNULL)
    return target


def timed(cli, source, folder, write):
    copy = os.path.join(folder, "kopie.wvo")
    shutil.copyfile(source, copy)
    args = [cli, "check", copy, "--json"] + (["--write"] if write else [])
    start = time.perf_counter()
    result = subprocess.run(args, stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if result.returncode not in (0, 1):
        raise SystemExit(f"check failed with {result.returncode}")
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--students", default="200,1000,5000,100000")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="wevo-scale-") as folder:
        print("students  mode       median wall  per student")
        for students in (int(n) for n in args.students.split(",")):
            source = build(args.cli, folder, students)
            for write in (False, True):
                times = [timed(args.cli, source, folder, write) for _ in range(args.runs)]
                median = statistics.median(times)
                mode = "--write" if write else "read-only"
                print(f"{students:>8}  {mode:<9}  {median * 1000:>9.0f} ms  "
                      f"{median / students * 1e6:>8.0f} µs", flush=True)


if __name__ == "__main__":
    main()
