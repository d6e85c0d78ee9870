#!/usr/bin/env bash
# make lint: clang-tidy 14 (.clang-tidy, tests/.clang-tidy) over every C++ source of the tree.
#
#   scripts/lint.sh BUILD JOBS [PATTERN]
#
# BUILD is a configured build folder: its compile_commands.json names the sources and how
# each is compiled, and the sources Qt's moc generates must be there (the make target
# generates them). PATTERN (an extended regular expression) lints only the sources whose
# path matches, e.g. 'browse/|views/'. The headers of the tree are checked through the
# sources that include them. Each finding is printed as the compiler prints an error; the
# script fails when there is one.
set -euo pipefail

build="$1"
jobs="${2:-$(nproc)}"
pattern="${3:-}"
[ -n "$pattern" ] || pattern=.
top="$(cd "$(dirname "$0")/.." && pwd)"
tidy=clang-tidy-14
command -v "$tidy" >/dev/null || { echo "lint.sh: $tidy is missing (scripts/install-deps.sh --lint)" >&2; exit 2; }
database="$build/compile_commands.json"
[ -f "$database" ] || { echo "lint.sh: no $database: configure $build with CMake first" >&2; exit 2; }

# The tree's own sources (not what the build generates), each once.
sources="$(python3 - "$database" "$top" "$pattern" <<'EOF'
import json, os, re, sys
database, top, pattern = sys.argv[1], os.path.realpath(sys.argv[2]), re.compile(sys.argv[3])
seen = set()
for entry in json.load(open(database)):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    relative = os.path.relpath(path, top)
    if relative.startswith("..") or relative.startswith("build") or path in seen:
        continue
    if pattern.search(relative):
        seen.add(path)
        print(path)
EOF
)"
[ -n "$sources" ] || { echo "lint.sh: no source matches '$pattern'" >&2; exit 2; }

folders='app|bench|browse|errors|files|platform|query|resources|tests|tools|views|windows'
echo "lint.sh: clang-tidy over $(wc -l <<<"$sources") sources, $jobs at a time"
status=0
printf '%s\n' "$sources" | xargs -r -P "$jobs" -n 4 "$tidy" -p "$build" --quiet \
  --header-filter="^$top/($folders)/" 2> >(grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' >&2) ||
  status=1
if [ "$status" -ne 0 ]; then
  echo "lint.sh: clang-tidy found the faults above: fix each, or see .clang-tidy for when a check is wrong" >&2
fi
exit "$status"
