#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Uses sudo when not run as root. Safe to run again: it does nothing when all are present.
#
#   scripts/install-deps.sh              the packages of make run and make test
#   scripts/install-deps.sh --bench      the extra ones of make bench
#   scripts/install-deps.sh --fuzz       the extra ones of make fuzz
#   scripts/install-deps.sh --format     the extra ones of make format and its check in make test
#   scripts/install-deps.sh --lint       the extra ones of make lint
#   scripts/install-deps.sh --docs       the extra ones of make docs
#   scripts/install-deps.sh PACKAGE...   these packages instead
set -euo pipefail

# qt6-base-private-dev: Qt's private GUI headers, with which a test turns Qt's accessibility
# on as a screen reader would (tests/app/accessibility_log.h).
packages=(
  cmake ninja-build g++ pkg-config
  libsqlite3-dev sqlite3
  libpq-dev postgresql postgresql-contrib
  qt6-base-dev qt6-base-private-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libcsv-dev
  xvfb xdotool xclip x11-apps imagemagick fonts-liberation
  librsvg2-bin dpkg-dev file binutils bash-completion
  desktop-file-utils appstream libxml2-utils shared-mime-info man-db
)
# make bench: the plot (gnuplot), the real program on a virtual display watched through
# the DAMAGE extension (bench/browse/first_page.cpp), the Python script held against kvd.
bench_packages=(gnuplot-nox xvfb xdotool libx11-dev libxdamage-dev libxfixes-dev python3)
# make fuzz: clang and its libFuzzer runtime (make test replays the corpora without them).
fuzz_packages=(clang-14 libclang-rt-14-dev)
# make format: the layout of .clang-format is clang-format 14's (another version lays out
# some lines differently).
format_packages=(clang-format-14 git)
# make lint: clang-tidy and the script that picks the sources; the benchmarks are linted too,
# and their X headers are needed to configure them.
lint_packages=(clang-tidy-14 python3 libx11-dev libxdamage-dev libxfixes-dev)
# make docs: the graph of the targets drawn by Graphviz.
docs_packages=(graphviz python3)
if [ "${1:-}" = "--bench" ]; then
  packages=("${bench_packages[@]}")
elif [ "${1:-}" = "--fuzz" ]; then
  packages=("${fuzz_packages[@]}")
elif [ "${1:-}" = "--format" ]; then
  packages=("${format_packages[@]}")
elif [ "${1:-}" = "--lint" ]; then
  packages=("${lint_packages[@]}")
elif [ "${1:-}" = "--docs" ]; then
  packages=("${docs_packages[@]}")
elif [ $# -gt 0 ]; then
  packages=("$@")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
