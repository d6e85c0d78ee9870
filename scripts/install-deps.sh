#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Uses sudo when not run as root. Safe to run again: it does nothing when all are present.
#
#   scripts/install-deps.sh              the packages of make run and make test
#   scripts/install-deps.sh --bench      the extra ones of make bench
#   scripts/install-deps.sh --fuzz       the extra ones of make fuzz
#   scripts/install-deps.sh PACKAGE...   these packages instead
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsqlite3-dev sqlite3
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libcsv-dev
  xvfb xdotool xclip x11-apps imagemagick fonts-liberation
)
# make bench: the plot (gnuplot), the real program on a virtual display watched through
# the DAMAGE extension (bench/browse/first_page.cpp), the Python script held against kvd.
bench_packages=(gnuplot-nox xvfb xdotool libx11-dev libxdamage-dev libxfixes-dev python3)
# make fuzz: clang and its libFuzzer runtime (make test replays the corpora without them).
fuzz_packages=(clang-14 libclang-rt-14-dev)
if [ "${1:-}" = "--bench" ]; then
  packages=("${bench_packages[@]}")
elif [ "${1:-}" = "--fuzz" ]; then
  packages=("${fuzz_packages[@]}")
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
