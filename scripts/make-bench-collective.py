#!/usr/bin/env python3
"""Writes the description of a collective planning file with 200 students for benchmarks.

usage: scripts/make-bench-collective.py OUT.json [--students N] [--seed S]

School, subjects and rules come from data/demo/gymnasium.json; every student gets a plan
assembled from realistic choices (two advanced courses, a second language or a second
science, art or music, religion or philosophy), some only planned up to EF.1 or EF.2.
Build the planning file with: wevo-cli new OUT.json OUT.wvo
"""
import argparse
import json
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIRST = ["Anna", "Ben", "Clara", "David", "Elif", "Finn", "Greta", "Hannes", "Ida", "Jonas", "Kira",
         "Leon", "Mila", "Noah", "Ole", "Paula", "Quentin", "Rania", "Samuel", "Tessa", "Umut", "Vera",
         "Wim", "Yara", "Zoe"]
LAST = ["Bauer", "Çelik", "Fischer", "Hoffmann", "Jansen", "Krüger", "Lange", "Meyer", "Nowak",
        "Özdemir", "Peters", "Richter", "Schmidt", "Schulz", "Wagner", "Weber", "Wolf", "Zimmermann"]
# Pairs of advanced courses with the two further Abitur subjects that complete the task fields.
ABITUR = [("E", "BI", "D", "GE"), ("M", "PH", "D", "GE"), ("D", "GE", "M", "E"), ("M", "BI", "E", "SW"),
          ("E", "GE", "M", "BI"), ("D", "SW", "M", "CH"), ("F", "M", "D", "PH"), ("BI", "CH", "D", "SW")]


def course(ef, q, lk=False, until=6):
    """Six course types: EF written/oral, then Q-phase; lk: advanced from Q1.1 on."""
    kinds = [ef, ef] + (["LK"] * 4 if lk else [q] * 4)
    return " ".join(k if i < until else "-" for i, k in enumerate(kinds))


def plan_for(rnd):
    lk1, lk2, abi3, abi4 = rnd.choice(ABITUR)
    second = "F" if "F" in (lk1, lk2, abi3, abi4) else rnd.choice(["F", "L", "S0"])
    religion = rnd.choice(["KR", "ER", "PL"])
    arts = rnd.choice(["KU", "MU"])
    sciences = {lk1, lk2, abi3, abi4} & {"BI", "PH", "CH"} or {rnd.choice(["BI", "PH", "CH"])}
    plan = {}

    def add(krz, ef="S", q="S", **extra):
        entry = {"k": course(ef, q, lk=krz in (lk1, lk2))}
        entry.update(extra)
        for n, k in enumerate((lk1, lk2, abi3, abi4), 1):
            if krz == k:
                entry["abi"] = n
        plan[krz] = entry

    add("D")
    add("M")
    add("E", jg="5")
    add(second, q="M", **({"jg": "10"} if second == "S0" else {"jg": "6" if second == "F" else "7"}))
    for fach in sorted({"GE", "SW"} & {lk1, lk2, abi3, abi4}) or ["GE"]:
        add(fach)
    if "SW" not in plan:
        plan["SW"] = "- - - - ZK ZK"
    for fach in sorted(sciences):
        add(fach)
    plan[arts] = "M M M M - -"
    plan[religion] = "M M M M M M"
    plan["SP"] = "M M M M M M"
    if len([p for p in plan if p not in ("SW",)]) < 11:
        plan["IF"] = "M M - - - -"
    if rnd.random() < 0.3:
        plan["VM"] = "V V - - - -"
    return plan


def cut(plan, until):
    """The plan as far as it is decided: only the first `until` half-years."""
    out = {}
    for krz, entry in plan.items():
        entry = dict(entry) if isinstance(entry, dict) else {"k": entry}
        kinds = entry["k"].split()
        entry["k"] = " ".join(k if i < until else "-" for i, k in enumerate(kinds))
        entry.pop("abi", None)
        out[krz] = entry
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out")
    ap.add_argument("--students", type=int, default=200)
    ap.add_argument("--seed", type=int, default=2019)
    args = ap.parse_args()
    rnd = random.Random(args.seed)
    with open(os.path.join(ROOT, "data", "demo", "gymnasium.json"), encoding="utf-8") as f:
        base = json.load(f)
    school = dict(base["school"], Schulnr="WeVO2")
    students = []
    taken = set()  # a year group has no two students of the same name in one class
    for i in range(args.students):
        plan = plan_for(rnd)
        state = rnd.random()
        if state < 0.1:
            plan = {}
        elif state < 0.25:
            plan = cut(plan, 1)
        elif state < 0.4:
            plan = cut(plan, 2)
        klasse = "EF " + "abcd"[i % 4]
        name, vorname = rnd.choice(LAST), rnd.choice(FIRST)
        while (name, vorname, klasse) in taken:
            name, vorname = rnd.choice(LAST), rnd.choice(FIRST)
        taken.add((name, vorname, klasse))
        students.append({
            "Name": name, "Vorname": vorname, "Klasse": klasse,
            "Geburtsdatum": "2010-%02d-%02d" % (rnd.randint(1, 12), rnd.randint(1, 28)),
            "Geschlecht": rnd.choice([3, 4]), "Matrik_ID": 1000 + i, "plan": plan,
        })
    desc = {"description": "Benchmark: a collective file of %d students" % args.students,
            "school": school, "subjects": base["subjects"], "rules": base.get("rules", []),
            "students": students}
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(desc, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
