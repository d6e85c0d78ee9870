#!/usr/bin/env bash
# make run: starts the browse window on demo/Data.kvd, making that file first when it is
# missing. Without a display it starts a virtual one (Xvfb) and writes a screenshot of
# the window to demo/screenshot.png.
set -euo pipefail
bin="$(cd "${1:-build/bin}" && pwd)"
top="$(cd "$(dirname "$0")/.." && pwd)"
demo="$top/demo"
mkdir -p "$demo"

if [ ! -f "$demo/Data.kvd" ]; then
  echo "Making $demo/Data.kvd (50,000 sample records)..."
  "$bin/kvd" generate "$demo/Data.kvd" 50000 --seed 1
fi

cd "$demo"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/quillet"
fi

# No display: run under Xvfb and show how to look at it.
. "$top/scripts/xvfb.sh"
start_xvfb
"$bin/quillet" &
app=$!
trap 'kill "$app" 2>/dev/null || true; kill "$XVFB_PID" 2>/dev/null || true' EXIT
shot="$demo/screenshot.png"
if window="$(wait_for_window "Browse the Data File")"; then
  sleep 1
  import -window "$window" "$shot"
  echo "No display here: quillet runs under Xvfb on $DISPLAY."
  echo "A screenshot of its window is in $shot."
  echo "Take another one with: DISPLAY=$DISPLAY import -window root shot.png"
else
  echo "The window did not appear under Xvfb." >&2
fi
echo "Press Ctrl+C to stop."
wait "$app" || true
