"""Builds the planning file of every case of the acceptance sample into a folder and prints, as
JSON, what the proposal benchmark needs to know of each: the file, the student and the phase.

    python3 bench/acceptance_plaene.py ACCEPTANCE_DIR OUT_DIR

The benchmark keeps those plans whose check lists no message of group B or S and breaks them.
"""
import json
import os
import sys


def main(argv):
    acceptance, ziel = argv[1], argv[2]
    sys.path.insert(0, acceptance)
    import planfile  # the acceptance harness's own builder of planning files

    plaene = []
    for i, case in enumerate(planfile.load_cases(os.path.join(acceptance, "cases"))):
        pfad = os.path.join(ziel, "%03d-%s.wvo" % (i, case["name"]))
        planfile.build(case, pfad)
        plaene.append({"name": case["name"], "file": pfad,
                       "student": case.get("check_student", 1),
                       "phase": case.get("phase", "auto")})
    json.dump(plaene, sys.stdout)


if __name__ == "__main__":
    main(sys.argv)
