#!/usr/bin/env bash
# make format and its check: the C++ of the tree laid out by clang-format 14 (.clang-format).
#
#   scripts/format.sh           formats every .cpp and .h of the tree in place
#   scripts/format.sh --check   names each file that is not formatted and fails when there is one
#
# The files are those git knows, and new ones not yet added (what .gitignore leaves out, such
# as the build folders, is not looked at). The version is fixed: another clang-format lays
# out some lines differently, and the check must give the same answer on every machine.
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
format=clang-format-14
command -v "$format" >/dev/null || { echo "format.sh: $format is missing (scripts/install-deps.sh --format)" >&2; exit 2; }

files() { git ls-files --cached --others --exclude-standard -z -- '*.cpp' '*.h' | xargs -0 -r ls -d 2>/dev/null; }

if [ "${1:-}" != "--check" ]; then
  files | tr '\n' '\0' | xargs -0 -r -n 32 -P "$(nproc)" "$format" -i
  exit 0
fi

# Each file that clang-format would change, one name a line.
unformatted="$(files | tr '\n' '\0' | xargs -0 -r -n 1 -P "$(nproc)" sh -c \
  '"$0" --style=file "$1" | cmp -s - "$1" || echo "$1"' "$format" | sort)"
if [ -n "$unformatted" ]; then
  echo "These files are not formatted as .clang-format lays them out:" >&2
  printf '  %s\n' $unformatted >&2
  echo "Run 'make format' to format them (or clang-format-14 -i FILE...)." >&2
  exit 1
fi
