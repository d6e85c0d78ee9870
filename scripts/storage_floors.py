#!/usr/bin/env python3
"""make docs-check: the storage library reads top-down, as its floors in docs/architecture.md say.

    storage_floors.py TOP

The table under "The storage library's floors" in docs/architecture.md gives each floor its
number and its files (patterns relative to platform/storage/, in backquotes; a file belongs
to the first floor, from the top of the table, whose pattern it matches). Checked are:
  - every file of platform/storage/ belongs to a floor;
  - a file includes only files of its own floor or a lower one, and a file of its own floor
    only in its own folder (so the two engines, one floor, never include each other);
  - the driver reaches an engine only through the seam: of the files outside the engines'
    folders only engine.cpp (which makes an engine) includes one of their headers;
  - SQLite's header is included only in platform/storage/sqlite/, libpq's only in
    platform/storage/postgres/, and outside platform/storage/ only the tests and the
    benchmarks include them or a header of the engines and the checks.
"""
import fnmatch
import os
import re
import subprocess
import sys

STORAGE = "platform/storage/"
HEADING = "### The storage library's floors"
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
ENGINE_HEADERS = {"sqlite3.h": STORAGE + "sqlite/", "libpq-fe.h": STORAGE + "postgres/"}
INTERNAL_FOLDERS = tuple(STORAGE + folder for folder in ("sqlite/", "postgres/", "check/"))
ENGINE_FOLDERS = INTERNAL_FOLDERS[:2]
ENGINE_CHOOSER = STORAGE + "engine.cpp"


def floors(top):
    """The floors' patterns in table order: [(number, pattern)]."""
    text = open(os.path.join(top, "docs/architecture.md"), encoding="utf-8").read()
    if HEADING not in text:
        sys.exit(f"storage_floors.py: docs/architecture.md has no section \"{HEADING[4:]}\"")
    table = []
    for line in text.split(HEADING, 1)[1].splitlines()[1:]:
        if line.startswith("#"):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 3 or not re.match(r"\d+", cells[0]):
            continue
        number = int(re.match(r"\d+", cells[0]).group())
        table += [(number, pattern) for pattern in re.findall(r"`([^`]+)`", cells[-1])]
    return table


def main(top):
    table = floors(top)
    files = subprocess.run(["git", "-C", top, "ls-files", "--cached", "--others", "--exclude-standard",
                            "*.cpp", "*.h"], capture_output=True, text=True, check=True).stdout.split()
    files = [path for path in files if os.path.exists(os.path.join(top, path))]
    floor = {}
    faults = []
    for path in files:
        if not path.startswith(STORAGE):
            continue
        name = path[len(STORAGE):]
        found = [number for number, pattern in table if fnmatch.fnmatchcase(name, pattern)]
        if not found:
            faults.append(f"{path} belongs to no floor of docs/architecture.md")
        else:
            floor[path] = found[0]
    for path in files:
        text = open(os.path.join(top, path), encoding="utf-8", errors="replace").read()
        for kind, included in INCLUDE.findall(text):
            if kind == "<":
                folder = ENGINE_HEADERS.get(included)
                if folder and not path.startswith((folder, "tests/", "bench/")):
                    faults.append(f"{path} includes <{included}>, which only {folder} may include")
                continue
            if not path.startswith(STORAGE):
                if included.startswith(INTERNAL_FOLDERS) and not path.startswith(("tests/", "bench/")):
                    faults.append(f"{path} includes {included}, a header inside the storage library")
                continue
            if (included.startswith(ENGINE_FOLDERS) and not path.startswith(ENGINE_FOLDERS) and
                    path != ENGINE_CHOOSER):
                faults.append(f"{path} includes {included}: only engine.cpp reaches an engine past the seam")
            if included not in floor:
                continue
            mine, theirs = floor.get(path), floor[included]
            if mine is None:
                continue
            if theirs > mine:
                faults.append(f"{path} (floor {mine}) includes {included} (floor {theirs}), a floor above it")
            elif theirs == mine and os.path.dirname(path) != os.path.dirname(included):
                faults.append(f"{path} includes {included}: one floor, another folder")
    for line in faults:
        print(f"storage_floors.py: {line}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
