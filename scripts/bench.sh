#!/usr/bin/env bash
# make bench: runs every benchmark on the release build in BIN and writes
# docs/performance.md and docs/performance.png from the run.
#
#   scripts/bench.sh BIN
#
# Data files of 10^3, 10^5, 10^6 and 10^7 records are made once with `kvd generate` and
# kept in bench-data/ (each with a stamp written only after it was made completely), so
# later runs reuse them. BENCH_SIZES (e.g. "1000 100000"), BENCH_SAMPLES, BENCH_ROUNDS and
# BENCH_XVFB_RUNS change what is measured, for a quick look; the document is written from
# whatever ran.
set -euo pipefail
bin="$(cd "$1" && pwd)"
top="$(cd "$(dirname "$0")/.." && pwd)"
data="$top/bench-data"
results="$bin/../bench-results"
sizes="${BENCH_SIZES:-1000 100000 1000000 10000000}"
samples="${BENCH_SAMPLES:-30}"
xvfb_runs="${BENCH_XVFB_RUNS:-5}"
rounds="${BENCH_ROUNDS:-3}"
seed=1

# gnuplot draws the plot; the packages of make test do not need it.
packages=(gnuplot-nox xvfb xdotool x11-apps)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for program in kvd quillet browse_bench storage_bench; do
  if [ ! -x "$bin/$program" ]; then
    echo "bench.sh: $bin/$program is missing (build with -DQUILLET_BENCH=ON)" >&2
    exit 1
  fi
done

rm -rf "$results"
mkdir -p "$results" "$data"
echo "started $(date -u '+%Y-%m-%d %H:%M UTC')" >"$results/run.txt"
echo "samples $samples" >>"$results/run.txt"
echo "xvfb_runs $xvfb_runs" >>"$results/run.txt"
echo "rounds $rounds" >>"$results/run.txt"
{
  echo "CPU:      $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores for the run ($(nproc --all) in the machine)"
  echo "Memory:   $(awk '/MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo)"
  echo "System:   $(uname -sr), $(. /etc/os-release && echo "$PRETTY_NAME")"
  echo "SQLite:   $(sqlite3 --version 2>/dev/null | cut -d' ' -f1 || echo unknown)"
  echo "Compiler: $(c++ --version | head -1)"
  echo "Build:    Release (-O3), $(basename "$(dirname "$bin")")"
} >"$results/machine.txt"

# ---- Data files ---------------------------------------------------------------------
for size in $sizes; do
  dir="$data/$size"
  stamp="$dir/made"
  want="kvd generate $size --seed $seed"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -f "$dir/Data.kvd" ]; then
    continue
  fi
  echo "Making $dir/Data.kvd ($size records, made once and kept)..."
  rm -rf "$dir"
  mkdir -p "$dir"
  "$bin/kvd" generate "$dir/Data.kvd" "$size" --seed "$seed" </dev/null
  echo "$want" >"$stamp"
done

# ---- The driver's benchmark -----------------------------------------------------------
largest=0
for size in $sizes; do [ "$size" -gt "$largest" ] && largest="$size"; done
echo "Keyed-file driver (bench/storage), up to $largest records..."
"$bin/storage_bench" "$largest" | tee "$results/storage.txt"

# ---- The browse window, the references, the real program under Xvfb -------------------
# Xvfb picks a free display itself (-displayfd), so that no other virtual display that
# starts meanwhile can take the same number.
displayfile="$results/xvfb-display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -s "$displayfile" ] && break
  sleep 0.1
done
if [ ! -s "$displayfile" ]; then
  echo "bench.sh: Xvfb did not start" >&2
  exit 1
fi
display=":$(head -1 "$displayfile")"

for size in $sizes; do
  cat "$data/$size/Data.kvd" >/dev/null  # warm: the figures are for files in the page cache
done
for round in $(seq 1 "$rounds"); do
  for size in $sizes; do
    dir="$data/$size"
    echo "Browse window on $size records, round $round of $rounds..."
    "$bin/browse_bench" program "$dir" "$results/program-$size-$round.tsv" "$samples"
    "$bin/browse_bench" reference "$dir" "$results/program-$size-1.tsv" "$results/keyset-$size-$round.tsv" keyset "$samples"
  done
done
for size in $sizes; do
  dir="$data/$size"
  echo "Offset paging and the real program under Xvfb on $size records..."
  "$bin/browse_bench" reference "$dir" "$results/program-$size-1.tsv" "$results/offset-$size.tsv" offset "$samples"
  DISPLAY="$display" bash "$top/bench/browse/first_page.sh" "$bin/quillet" "$dir" "$xvfb_runs" >"$results/first-$size.tsv"
done
echo "finished $(date -u '+%Y-%m-%d %H:%M UTC')" >>"$results/run.txt"

[ -f "$top/bench/browse/findings.md" ] && cp "$top/bench/browse/findings.md" "$results/findings.md"
bash "$top/bench/browse/report.sh" "$results" "$top/docs"
