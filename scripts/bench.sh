#!/usr/bin/env bash
# make bench: runs every benchmark on the release build in BIN and writes
# docs/performance.md and docs/performance.png from the run.
#
#   scripts/bench.sh BIN
#
# Data files of 10^3, 10^5, 10^6 and 10^7 records are made once with `kvd generate` and
# kept in bench-data/ (each with a stamp written only after it was made completely), so
# later runs reuse them. BENCH_SIZES (e.g. "1000 100000"), BENCH_SAMPLES, BENCH_SCAN_SAMPLES
# (the query that reads through its filter), BENCH_ROUNDS, BENCH_XVFB_RUNS,
# BENCH_ADDING_ROWS (the records added by kvd import and generate and the Python script, 0:
# not measured), BENCH_SERVER_RECORDS (the records of the file on the PostgreSQL server
# the run starts, 0: not measured) and BENCH_LOAD_SECONDS (each run of many stations on one
# server and on a primary with a standby, default 60, 0: not measured) change what is
# measured, for a quick look; the document is written from whatever ran.
set -euo pipefail
bin="$(cd "$1" && pwd)"
top="$(cd "$(dirname "$0")/.." && pwd)"
data="$top/bench-data"
results="$bin/../bench-results"
sizes="${BENCH_SIZES:-1000 100000 1000000 10000000}"
samples="${BENCH_SAMPLES:-30}"
scan_samples="${BENCH_SCAN_SAMPLES:-3}"
xvfb_runs="${BENCH_XVFB_RUNS:-5}"
rounds="${BENCH_ROUNDS:-3}"
adding_rows="${BENCH_ADDING_ROWS:-1000000}"
seed=1

bash "$top/scripts/install-deps.sh" --bench

for program in kvd bare_import quillet browse_bench storage_bench first_page load_bench search_bench; do
  if [ ! -x "$bin/$program" ]; then
    echo "bench.sh: $bin/$program is missing (build with -DQUILLET_BENCH=ON)" >&2
    exit 1
  fi
done

rm -rf "$results"
mkdir -p "$results" "$data"
echo "started $(date -u '+%Y-%m-%d %H:%M UTC')" >"$results/run.txt"
# The machine's 1-minute load average, noted between benchmarks: other work on the
# machine slows a run down, and the document says how busy it was.
note_load() { echo "load $(cut -d' ' -f1 /proc/loadavg)" >>"$results/run.txt"; }
note_load
echo "samples $samples" >>"$results/run.txt"
echo "scan_samples $scan_samples" >>"$results/run.txt"
echo "xvfb_runs $xvfb_runs" >>"$results/run.txt"
echo "rounds $rounds" >>"$results/run.txt"
echo "adding_rows $adding_rows" >>"$results/run.txt"
{
  echo "CPU:      $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores for the run ($(nproc --all) in the machine)"
  echo "Memory:   $(awk '/MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo)"
  echo "System:   $(uname -sr), $(. /etc/os-release && echo "$PRETTY_NAME")"
  echo "SQLite:   $(sqlite3 --version 2>/dev/null | cut -d' ' -f1 || echo unknown)"
  echo "Compiler: $(c++ --version | head -1)"
  echo "Build:    Release (-O3), $(basename "$(dirname "$bin")")"
} >"$results/machine.txt"

# ---- Data files ---------------------------------------------------------------------
# The stamp names the file format too (the schema kvd makes now), so that files made by
# an older kvd are made again rather than measured as they are (or upgraded on the way).
probe="$(mktemp -d)"
"$bin/kvd" create "$probe/format.kvd" </dev/null >/dev/null
format="$(sqlite3 "$probe/format.kvd" "PRAGMA user_version; SELECT sql FROM sqlite_schema ORDER BY name" | md5sum | cut -c1-12)"
rm -rf "$probe"
for size in $sizes; do
  dir="$data/$size"
  stamp="$dir/made"
  want="kvd generate $size --seed $seed (format $format)"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -f "$dir/Data.kvd" ]; then
    continue
  fi
  echo "Making $dir/Data.kvd ($size records, made once and kept)..."
  rm -rf "$dir"
  mkdir -p "$dir"
  "$bin/kvd" generate "$dir/Data.kvd" "$size" --seed "$seed" </dev/null
  echo "$want" >"$stamp"
done

# ---- Adding records: kvd import and kvd generate against a Python script --------------
if [ "$adding_rows" -gt 0 ]; then
  bash "$top/bench/kvd/adding.sh" "$bin/kvd" "$data" "$adding_rows" "$rounds" >"$results/adding.tsv"
  note_load
fi

# ---- The driver's benchmark -----------------------------------------------------------
largest=0
for size in $sizes; do [ "$size" -gt "$largest" ] && largest="$size"; done
echo "Keyed-file driver (bench/storage), up to $largest records..."
"$bin/storage_bench" "$largest" | tee "$results/storage.txt"
note_load

# ---- Search and counts through indexes (bench/search), at 10^6 and more ----------------
: >"$results/search.md"
for size in $sizes; do
  [ "$size" -ge 1000000 ] || continue
  echo "Search and counts through indexes (bench/search) on $size records..."
  added=0
  [ "$size" -eq "$largest" ] && added="$adding_rows"
  "$bin/search_bench" "$data/$size/Data.kvd" "$added" | tee -a "$results/search.md"
  echo >>"$results/search.md"
  note_load
done

# ---- The driver on a PostgreSQL server of this run (loopback) -------------------------
server_file="$results/pg-server"
server_records="${BENCH_SERVER_RECORDS:-1000000}"
if [ "$server_records" -gt 0 ]; then
  "$bin/pg_test_server" start "$server_file"
  trap '"$bin/pg_test_server" stop "$server_file"' EXIT
  echo "The driver on a PostgreSQL server (bench/server), $server_records records..."
  "$bin/server_bench" "$(cat "$server_file")" "$server_records" | tee "$results/server.txt"
  uri="$(sed -n 's/^uri //p' "$results/server.txt")"
  # The browse window reads the records the files on this machine hold (kvd generate, the
  # same seed), so that its steps and queries meet the same names there as here.
  "$bin/kvd" create --force "$uri" </dev/null >/dev/null
  "$bin/kvd" generate "$uri" "$server_records" --seed "$seed" </dev/null
  for round in $(seq 1 "$rounds"); do
    echo "Browse window on the server's file, round $round of $rounds..."
    "$bin/browse_bench" program "$uri" "$results/server-program-$round.tsv" "$samples"
    note_load
  done
  # Last, as it declares an order by city in the file (a tab) for its last query.
  echo "Search and counts on the server's file (bench/search) on $server_records records..."
  "$bin/search_bench" "$uri" | tee "$results/search-server.md"
  note_load
  "$bin/pg_test_server" stop "$server_file"
  trap - EXIT
fi

# ---- Many stations on servers of the benchmark's own (bench/load) ----------------------
load_seconds="${BENCH_LOAD_SECONDS:-60}"
if [ "$load_seconds" -gt 0 ]; then
  echo "Many stations on one server and on a primary with a standby (bench/load), $load_seconds s a run..."
  "$bin/load_bench" "$load_seconds" | tee "$results/load.txt"
  note_load
fi

# ---- The browse window, the references, the real program under Xvfb -------------------
# A private virtual display (scripts/xvfb.sh: Xvfb picks a free display number itself, so
# that no other virtual display that starts meanwhile can take the same one).
. "$top/scripts/xvfb.sh"
start_xvfb

for round in $(seq 1 "$rounds"); do
  for size in $sizes; do
    dir="$data/$size"
    echo "Browse window on $size records, round $round of $rounds..."
    "$bin/browse_bench" program "$dir" "$results/program-$size-$round.tsv" "$samples" "$scan_samples"
    "$bin/browse_bench" reference "$dir" "$results/program-$size-1.tsv" "$results/keyset-$size-$round.tsv" keyset "$samples"
    note_load
  done
done
for size in $sizes; do
  dir="$data/$size"
  echo "Offset paging and the real program under Xvfb on $size records..."
  "$bin/browse_bench" reference "$dir" "$results/program-$size-1.tsv" "$results/offset-$size.tsv" offset "$samples"
  "$bin/first_page" "$bin/quillet" "$dir" "$xvfb_runs" >"$results/first-$size.tsv"
  note_load
done
echo "finished $(date -u '+%Y-%m-%d %H:%M UTC')" >>"$results/run.txt"

[ -f "$top/bench/browse/findings.md" ] && cp "$top/bench/browse/findings.md" "$results/findings.md"
bash "$top/bench/browse/report.sh" "$results" "$top/docs"
