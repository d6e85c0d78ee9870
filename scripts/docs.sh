#!/usr/bin/env bash
# make docs: the picture of the layers in docs/architecture.md, made from the build itself.
#
#   scripts/docs.sh           remakes docs/architecture.dot and docs/architecture.png
#   scripts/docs.sh --check   fails when docs/architecture.dot is not what make docs makes now,
#                             when README.md, CONTRIBUTING.md or docs/architecture.md
#                             names a path that does not exist (scripts/doc_paths.py), or
#                             when an include of the storage library runs up a floor
#                             (scripts/storage_floors.py)
#
# CMake writes the graph of its targets (cmake --graphviz, in a throw-away configuration
# without the tests); scripts/architecture_graph.py keeps the tree's libraries and programs
# and the outside libraries they link, grouped by layer; Graphviz's dot draws it. The check
# needs no Graphviz: the .dot file is the picture's source, and the picture is drawn from it.
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/build"
cat >"$work/build/CMakeGraphVizOptions.cmake" <<'EOF'
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
EOF
cmake -S "$top" -B "$work/build" -G Ninja -DQUILLET_TESTS=OFF --graphviz="$work/targets.dot" >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log" >&2; exit 1; }
python3 "$top/scripts/architecture_graph.py" "$work/targets.dot" "$work/architecture.dot"

if [ "${1:-}" = "--check" ]; then
  python3 "$top/scripts/doc_paths.py" "$top" README.md CONTRIBUTING.md docs/architecture.md ||
    { echo "Mend the names above in the documents." >&2; exit 1; }
  python3 "$top/scripts/storage_floors.py" "$top" ||
    { echo "Mend the includes above, or the floors in docs/architecture.md." >&2; exit 1; }
  if ! cmp -s "$work/architecture.dot" "$top/docs/architecture.dot"; then
    diff -u "$top/docs/architecture.dot" "$work/architecture.dot" >&2 || true
    echo "docs/architecture.dot is not what the build's targets give now (above)." >&2
    echo "Run 'make docs' to remake it and docs/architecture.png, and commit both." >&2
    exit 1
  fi
  exit 0
fi

command -v dot >/dev/null || { echo "docs.sh: dot is missing (scripts/install-deps.sh --docs)" >&2; exit 2; }
cp "$work/architecture.dot" "$top/docs/architecture.dot"
dot -Tpng -Gdpi=96 "$top/docs/architecture.dot" -o "$top/docs/architecture.png"
echo "docs.sh: made docs/architecture.dot and docs/architecture.png"
