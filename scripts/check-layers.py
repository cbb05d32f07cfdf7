#!/usr/bin/env python3
"""Keeps the layers of src/ honest: which layer includes which, where Qt and SQL may appear, and
that every layer's CMake link list names exactly the layers it includes.

usage: scripts/check-layers.py [ROOT]     checks ROOT/src (default: the repository)
       scripts/check-layers.py --self-test

Prints one line per finding (file:line: what is wrong) and exits with 1 when there is one.
CTest runs it as the test `layer_includes`.
"""
import os
import re
import sys
import tempfile

# The layers from the top down. A layer includes only layers below itself, and of those only the
# ones USES names. When a layer stops needing another, take that one out of its list here (and
# out of its link list): the check then keeps it out.
ORDER = ["app", "gui", "printing", "vorschlag", "workstation", "planfile", "jet", "database",
         "supplementary", "checker", "regulations", "sql", "settings", "util"]
USES = {
    "app": {"gui", "printing", "vorschlag", "workstation", "planfile", "database", "regulations",
            "settings", "util"},
    "gui": {"printing", "vorschlag", "workstation", "planfile", "database", "settings", "util"},
    "printing": {"database"},
    "vorschlag": {"workstation", "database", "regulations"},
    "workstation": {"planfile", "database", "supplementary", "checker", "regulations", "util"},
    "planfile": {"jet", "database", "regulations", "settings", "util"},
    "jet": set(),
    "database": {"supplementary", "checker", "regulations", "sql", "settings", "util"},
    "supplementary": {"regulations"},
    "checker": {"regulations"},
    "regulations": set(),
    "sql": set(),
    "settings": set(),
    "util": set(),
}
# Qt (widgets, painting, printing) stays in the window and the choice form.
QT_LAYERS = {"gui", "printing"}
# The SQLite connection, its transactions and the SQL statements belong to the working database:
# the layers above hold it by the working database's names and hand it to its functions.
SQL_LAYERS = {"database", "sql"}
# Layers whose CMakeLists.txt is not one library of the layer (the programs).
NO_LINK_LIST = {"app"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^Qt?[A-Z]\w*(/|$)|^Q[A-Z]\w*$")
SQLITE_HEADER = re.compile(r"^(SQLiteCpp/|sqlite3\.h$)")
SQL_TEXT = re.compile(
    r'"\s*(select\s|insert\s+into\s|update\s+\w+\s+set\s|delete\s+from\s|create\s+(table|index|'
    r"unique\s+index|view)\s|alter\s+table\s|drop\s+table\s|pragma\s|vacuum\b|attach\s)",
    re.IGNORECASE)
# A name of the connection layer (sql::Connection, sql::Transaction, sql::Error): the layers
# above the working database reach it through the working database's own functions and types.
SQL_NAME = re.compile(r"\bsql::\w+")
# A statement run on a connection held by the working database's name (db.query(…),
# Verbindung->execute(…)): only the working database's own functions run statements.
SQL_RUN = re.compile(r"(\.|->)\s*(execute|query|scalar)\s*\(")
SOURCE_SUFFIXES = (".cpp", ".h")


def table_findings(table):
    """Faults of the table itself: a layer it does not order, one using a layer above it, or one
    outside the working database that may use the connection layer."""
    found = []
    for layer, uses in table.items():
        if layer not in ORDER:
            found.append(f"check-layers.py: {layer} is missing from ORDER")
            continue
        for used in sorted(uses):
            if used not in ORDER or ORDER.index(used) <= ORDER.index(layer):
                found.append(f"check-layers.py: {layer} may not use {used}, which is not below it")
            if used == "sql" and layer not in SQL_LAYERS:
                found.append(f"check-layers.py: {layer} holds no SQL but may use sql")
    return found


def source_files(folder):
    for name in sorted(os.listdir(folder)):
        if name.endswith(SOURCE_SUFFIXES):
            yield os.path.join(folder, name)


def file_findings(root, path, layer, uses, included):
    """Checks one source file of `layer`, which may include the layers `uses`; adds the layers it
    includes to `included`."""
    found = []
    name = os.path.relpath(path, root)
    may_sql = layer in SQL_LAYERS
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, line in enumerate(lines, 1):
        where = f"{name}:{number}"
        if line.lstrip().startswith("//"):
            continue
        m = INCLUDE.match(line)
        if not m:
            if not may_sql and SQL_TEXT.search(line):
                found.append(f"{where}: SQL statement outside the working database: {line.strip()}")
            elif not may_sql and SQL_NAME.search(line):
                found.append(f"{where}: {SQL_NAME.search(line).group(0)} outside the working "
                             "database")
            elif not may_sql and SQL_RUN.search(line):
                found.append(f"{where}: a statement run outside the working database: "
                             f"{line.strip()}")
            continue
        quote, header = m.groups()
        top = header.split("/")[0]
        if quote == '"' and top in ORDER:
            included.add(top)
            if top != layer and top not in uses:
                found.append(f"{where}: {layer} may not include {header} "
                             f"({layer} uses: {', '.join(sorted(uses)) or 'no other layer'})")
        elif quote == "<" and QT_HEADER.match(header) and layer not in QT_LAYERS:
            found.append(f"{where}: Qt header <{header}> outside {' and '.join(sorted(QT_LAYERS))}")
        elif quote == "<" and SQLITE_HEADER.match(header) and layer not in SQL_LAYERS:
            found.append(f"{where}: SQLite header <{header}> outside the working database")
    return found


def linked_layers(cmake_file):
    """The project layers a layer's CMakeLists.txt links its library to."""
    with open(cmake_file, encoding="utf-8") as f:
        text = f.read()
    linked = set()
    for call in re.finditer(r"(wevo_add_layer|target_link_libraries)\s*\(([^)]*)\)", text):
        words = call.group(2).split()
        if call.group(1) == "target_link_libraries":
            words = words[1:]  # the target itself
        linked |= {w[len("wevo_"):] for w in words if w.startswith("wevo_")}
    return linked


def link_findings(root, cmake_file, layer, included):
    found = []
    linked = linked_layers(cmake_file)
    cmake_file = os.path.relpath(cmake_file, root)
    needed = included - {layer}
    for missing in sorted(needed - linked):
        found.append(f"{cmake_file}: {layer} includes {missing}/ but does not link wevo_{missing}")
    for unused in sorted(linked - needed - {layer}):
        found.append(f"{cmake_file}: {layer} links wevo_{unused} but includes nothing of it")
    return found


def check(root, table=USES):
    found = table_findings(table)
    src = os.path.join(root, "src")
    for layer in sorted(os.listdir(src)):
        folder = os.path.join(src, layer)
        if not os.path.isdir(folder):
            continue
        if layer not in table:
            found.append(f"src/{layer}: a layer the table of scripts/check-layers.py does not know")
            continue
        included = set()
        for path in source_files(folder):
            found += file_findings(root, path, layer, table[layer], included)
        cmake_file = os.path.join(folder, "CMakeLists.txt")
        if layer not in NO_LINK_LIST and os.path.exists(cmake_file):
            found += link_findings(root, cmake_file, layer, included)
    return found


def self_test():
    """The check on a small tree and a table with one fault of each kind, and on the same tree
    made right with the real table."""
    # jet may name sql here, but that lets it hold no SQL: the faults of Reader.cpp stay.
    table = dict(USES, jet={"sql"}, regulations={"checker"}, vorlage=set())
    files = {
        "src/extra/Extra.h": "#include <string>\n",
        "src/sql/Connection.h": "#include <SQLiteCpp/Database.h>\n",
        "src/sql/CMakeLists.txt": "wevo_add_layer(sql DEPS SQLiteCpp)\n",
        "src/regulations/Key.h": "#include <string>\n",
        "src/regulations/CMakeLists.txt": "wevo_add_layer(regulations)\n",
        "src/checker/Pruefer.cpp": '#include "checker/Pruefer.h"\n#include "database/Plan.h"\n'
                                   "#include <QString>\n",
        "src/checker/CMakeLists.txt": "wevo_add_layer(checker DEPS wevo_regulations)\n",
        "src/jet/Reader.cpp": 'auto q = "SELECT * FROM MSysObjects";\n'
                              "// select nothing in a comment\n#include <sqlite3.h>\n"
                              "void Lies(sql::Connection& db);\n"
                              "auto n = Verbindung->scalar(zaehle);\n",
        "src/jet/CMakeLists.txt": "wevo_add_layer(jet DEPS)\n",
    }
    expected = [
        "check-layers.py: jet holds no SQL but may use sql",
        "check-layers.py: regulations may not use checker, which is not below it",
        "check-layers.py: vorlage is missing from ORDER",
        "src/extra: a layer the table of scripts/check-layers.py does not know",
        "src/checker/CMakeLists.txt: checker includes database/ but does not link wevo_database",
        "src/checker/CMakeLists.txt: checker links wevo_regulations but includes nothing of it",
        "src/checker/Pruefer.cpp:2: checker may not include database/Plan.h (checker uses: "
        "regulations)",
        "src/checker/Pruefer.cpp:3: Qt header <QString> outside gui and printing",
        "src/jet/Reader.cpp:1: SQL statement outside the working database: "
        'auto q = "SELECT * FROM MSysObjects";',
        "src/jet/Reader.cpp:3: SQLite header <sqlite3.h> outside the working database",
        "src/jet/Reader.cpp:4: sql::Connection outside the working database",
        "src/jet/Reader.cpp:5: a statement run outside the working database: "
        "auto n = Verbindung->scalar(zaehle);",
    ]
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                f.write(text)
        got = check(root, table)
        if sorted(got) != sorted(expected):
            print("self-test: the faults found differ from the faults planted")
            print("found:\n  " + "\n  ".join(got))
            print("planted:\n  " + "\n  ".join(expected))
            return 1
        os.remove(os.path.join(root, "src/jet/Reader.cpp"))
        os.remove(os.path.join(root, "src/extra/Extra.h"))
        os.rmdir(os.path.join(root, "src/extra"))
        with open(os.path.join(root, "src/checker/Pruefer.cpp"), "w", encoding="utf-8") as f:
            f.write('#include "regulations/Key.h"\n')
        if check(root):
            print("self-test: faults found in a tree without any:\n  " + "\n  ".join(check(root)))
            return 1
    print("self-test: every planted fault found, none in the right tree")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) > 2 or (len(argv) == 2 and argv[1].startswith("-")):
        print("usage: scripts/check-layers.py [ROOT | --self-test]", file=sys.stderr)
        return 2
    root = argv[1] if len(argv) == 2 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = check(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} layer faults; the table is at the top of scripts/check-layers.py")
        return 1
    print("layers: every include points downwards, the link lists match")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
