#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture of the browse window: the real quillet
# on a virtual display (Xvfb) over a generated Data.kvd, after "Autofit all".
# Usage: scripts/screenshot.sh [BIN_DIR]   (default build/bin)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$top/build/bin}" && pwd)"
out="$top/docs/screenshot.png"
mkdir -p "$top/docs"

work="$(mktemp -d)"
. "$top/scripts/xvfb.sh"
start_xvfb
trap 'kill "${app:-}" 2>/dev/null || true; kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$work"' EXIT

"$bin/kvd" generate "$work/Data.kvd" 20000 --seed 1 >/dev/null
# A configuration folder of its own: the window as designed, whatever a person's runs kept.
(cd "$work" && XDG_CONFIG_HOME="$work/config" exec "$bin/quillet") &
app=$!
window="$(wait_for_window "Browse the Data File")" || { echo "the browse window did not appear" >&2; exit 1; }
sleep 1
# "Autofit all" by its access key: the window opens as wide as its columns need, so its
# buttons are not at the designed places.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --window "$window" alt+a
sleep 1
import -window "$window" "$out"
echo "Wrote $out"
