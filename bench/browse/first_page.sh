#!/usr/bin/env bash
# first_page.sh QUILLET DIR RUNS: the time from starting the real program (QUILLET, run
# from DIR, which holds Data.kvd) to its first page shown, measured from outside on the
# X display in $DISPLAY (Xvfb), as a person sees it.
#
# The program's window with its first page is the same picture every time for one data
# file, so one run waits until the window has settled (3 s) and takes its picture; every
# further run then starts the program and takes pictures of its window (xwd) as fast as
# it can until one is that picture. The time to it is the time to the first page shown.
# The first run also warms the file up: the figure is for a file already in the page cache.
#
# Prints one results line (bench/browse/measure.h): time first_window quillet MEDIAN_US RUNS.
set -euo pipefail
quillet="$1"
dir="$2"
runs="${3:-5}"
title="Browse the Data File"
deadline_ns=$((30 * 1000000000))

log="$(mktemp)"
trap 'rm -f "$log"' EXIT

now() { date +%s%N; }

# Starts the program; sets started (the time of the start), pid and window (empty when
# the program ended, or showed no window within the deadline). A start that ends without a window is said on standard
# error with the program's last words, and tried once more.
start_program() {
  local attempt
  for attempt in 1 2; do
    started=$(now)
    (cd "$dir" && exec "$quillet") >"$log" 2>&1 &
    pid=$!
    window=""
    while [ -z "$window" ] && kill -0 "$pid" 2>/dev/null && [ $(($(now) - started)) -lt $deadline_ns ]; do
      window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1 || true)
    done
    [ -n "$window" ] && return
    stop_program
    echo "first_page.sh: $quillet in $dir showed no window \"$title\" (display $DISPLAY, start $attempt); it said:" >&2
    tail -5 "$log" >&2
  done
}

stop_program() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

picture() { xwd -id "$window" -silent 2>/dev/null | md5sum | cut -d' ' -f1; }

start_program
[ -n "$window" ] || exit 1
sleep 3
settled=$(picture)
stop_program

times=()
for ((run = 1; run <= runs; run++)); do
  start_program
  [ -n "$window" ] || exit 1
  shown=""
  while [ -n "$window" ] && [ $(($(now) - started)) -lt $deadline_ns ]; do
    if [ "$(picture)" = "$settled" ]; then
      shown=$(now)
      break
    fi
  done
  stop_program
  if [ -z "$shown" ]; then
    echo "first_page.sh: the first page did not show within 30 s (run $run)" >&2
    exit 1
  fi
  times+=($(((shown - started) / 1000)))
done

median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
printf 'time\tfirst_window\tquillet\t%s\t%s\n' "$median" "$runs"
