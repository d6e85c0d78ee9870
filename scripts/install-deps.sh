#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Uses sudo when not run as root. Safe to run again: it does nothing when all are present.
#
#   scripts/install-deps.sh              the packages of make run and make test
#   scripts/install-deps.sh PACKAGE...   these packages instead (make bench's extra ones)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsqlite3-dev sqlite3
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libcsv-dev
  xvfb xdotool x11-apps imagemagick fonts-liberation
)
[ $# -eq 0 ] || packages=("$@")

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
