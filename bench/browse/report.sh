#!/usr/bin/env bash
# report.sh RESULTS DOCS: writes DOCS/performance.md and DOCS/performance.png from one
# benchmark run, and prints the ratios held against the goals.
#
# RESULTS holds what scripts/bench.sh gathered, for each size N: program-N-R.tsv and
# keyset-N-R.tsv for each round R, offset-N.tsv (browse_bench), first-N.tsv
# (first_page); and adding.tsv (bench/kvd/adding.sh), storage.txt (the driver's
# benchmark), server.txt and server-program-R.tsv (the driver and the browse window on a
# PostgreSQL server), machine.txt, run.txt (samples, rounds, start and end, the load noted
# between benchmarks), findings.md (where the time goes, from profiling; included as it
# stands).
set -euo pipefail
results="$1"
docs="$2"
mkdir -p "$docs"
here="$(cd "$(dirname "$0")" && pwd)"

# One table of every median: size step approach micros samples. The window and the
# keyset query ran in rounds: each step's best round counts (the other rounds met a
# busier machine); peak memory is the highest of the rounds. memory.tsv: size, the
# window process's peak resident set and private part (headless), the real program's.
all="$results/all.tsv"
memory="$results/memory.tsv"
sizes=()
for file in "$results"/program-*-1.tsv; do
  size="${file##*/program-}"
  sizes+=("${size%-1.tsv}")
done
for size in "${sizes[@]}"; do
  for file in "$results/program-$size-"*.tsv "$results/keyset-$size-"*.tsv "$results/offset-$size.tsv" "$results/first-$size.tsv"; do
    [ -f "$file" ] || continue
    awk -F'\t' -v size="$size" '$1 == "time" { print size "\t" $2 "\t" $3 "\t" $4 "\t" $5 }' "$file"
  done
done | awk -F'\t' '{ k = $1 "\t" $2 "\t" $3; if (!(k in best) || $4 + 0 < best[k] + 0) { best[k] = $4; n[k] = $5 } }
                   END { for (k in best) print k "\t" best[k] "\t" n[k] }' | sort -n >"$all"
for size in "${sizes[@]}"; do
  cat "$results/program-$size-"*.tsv "$results/first-$size.tsv" 2>/dev/null | awk -F'\t' -v size="$size" \
    '$1 == "memory" { if ($2 > rss) rss = $2; if ($3 > own) own = $3 }
     $1 == "program_memory" { real = $2; realOwn = $3 }
     END { print size "\t" rss "\t" own "\t" real "\t" realOwn }'
done >"$memory"
IFS=$'\n' sizes=($(printf '%s\n' "${sizes[@]}" | sort -n))
unset IFS
smallest="${sizes[0]}"
largest="${sizes[${#sizes[@]} - 1]}"
page="$(awk -F'\t' '$1 == "fact" && $2 == "page" { print $3 }' "$results/program-$smallest-1.tsv")"

# Every step measured; those held against the bare keyset query (at most 2×) and against
# their own cost at the smallest size (growth at most 2×); the openings (cold and warm).
steps="open open_cold row page end start locator thumb autofit query query_all query_contains first_window first_window_cold"
step_goals="open row page end start locator thumb autofit query query_all"
# Steps that read the matches of a text anywhere in a field (the search index's, sorted by
# the key): their cost grows with the matches, and the growth goal does not hold them; the
# first page at the largest size has its own goal (at most 100 ms).
scans="query_contains"
label() {
  case "$1" in
    open) echo "start of the window to its first page" ;;
    open_cold) echo "start of the window to its first page, cold" ;;
    row) echo "one row down at the page's bottom edge" ;;
    page) echo "one page down" ;;
    end) echo "End: to the last record" ;;
    start) echo "Home: to the first record" ;;
    locator) echo "a locator letter" ;;
    thumb) echo "a thumb drag (10 positions)" ;;
    autofit) echo "\"Autofit all\"" ;;
    query) echo "query ^smi*: its first page (the key's index range)" ;;
    query_all) echo "empty query: the first page again, in key order" ;;
    query_contains) echo "query *ann: its first page (through the search index)" ;;
    first_window) echo "real \`quillet\` under Xvfb: start to first page shown" ;;
    first_window_cold) echo "real \`quillet\` under Xvfb: start to first page shown, cold" ;;
    idle) echo "the script's own steps (no input)" ;;
  esac
}
value() {  # size step approach -> median micros, empty when not measured
  awk -F'\t' -v s="$1" -v t="$2" -v a="$3" '$1 == s && $2 == t && $3 == a { print $4 }' "$all"
}
ratio() {  # a b -> a / b with 2 decimals, "-" when either is missing
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'
}
fmt() {  # micros -> readable
  awk -v v="$1" 'BEGIN { if (v == "") print "-"; else if (v >= 100000) printf "%.0f ms", v / 1000;
                         else if (v >= 10000) printf "%.1f ms", v / 1000; else if (v >= 1000) printf "%.2f ms", v / 1000;
                         else printf "%.0f µs", v }'
}
verdict() {  # value limit -> "met" / "**missed**" (at most the limit)
  awk -v v="$1" -v l="$2" 'BEGIN { if (v == "-" || v == "") print "not measured"; else if (v + 0 <= l + 0) print "met"; else print "**missed**" }'
}
at_least() {  # value limit -> "met" / "**missed**" (at least the limit)
  awk -v v="$1" -v l="$2" 'BEGIN { if (v == "-" || v == "") print "not measured"; else if (v + 0 >= l + 0) print "met"; else print "**missed**" }'
}
sum() {  # a b [factor] -> a + factor * b, empty when either is missing
  awk -v a="$1" -v b="$2" -v f="${3:-1}" 'BEGIN { if (a == "" || b == "") print ""; else printf "%.0f", a + f * b }'
}
difference() {  # a b -> a - b (at least 0), empty when either is missing
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "") print ""; else printf "%.0f", (a > b ? a - b : 0) }'
}
human() {
  case "$1" in
    1000) echo "10^3" ;; 10000) echo "10^4" ;; 100000) echo "10^5" ;; 1000000) echo "10^6" ;; 10000000) echo "10^7" ;;
    *) echo "$1" ;;
  esac
}

header_row() {
  local line="| step |" rule="|---|"
  for size in "${sizes[@]}"; do
    line+=" $(human "$size") |"
    rule+="---:|"
  done
  echo "$line"
  echo "$rule"
}

# The programs' own start, apart from reading the data file: what their warm opening of
# the smallest file costs beyond the bare SQLite open and first page of it. A cold opening
# may take that plus 1.5× the bare cold opening of the same file.
own_window="$(difference "$(value "$smallest" open quillet)" "$(value "$smallest" open keyset)")"
own_real="$(difference "$(value "$smallest" first_window quillet)" "$(value "$smallest" open keyset)")"
cold_limit() {  # size own -> the limit of a cold opening, micros
  sum "$2" "$(value "$1" open_cold keyset)" 1.5
}

# Adding records: rows a second of each, and kvd's against the Python script's.
adding_rows="$(awk -F'\t' '$1 == "fact" && $2 == "adding_rows" { print $3 }' "$results/adding.tsv" 2>/dev/null || true)"
adding_time() {  # step approach -> micros
  awk -F'\t' -v t="$1" -v a="$2" '$1 == "time" && $2 == t && $3 == a { print $4 }' "$results/adding.tsv" 2>/dev/null || true
}
rate() {  # micros -> rows a second
  awk -v m="$1" -v n="$adding_rows" 'BEGIN { if (m == "" || n == "" || m + 0 == 0) print ""; else printf "%.0f", n / (m / 1e6) }'
}
thousands() {  # rows a second -> "172k"
  awk -v v="$1" 'BEGIN { if (v == "") print "-"; else printf "%.0fk", v / 1000 }'
}
python_rate="$(rate "$(adding_time import python)")"
import_rate="$(rate "$(adding_time import kvd)")"
generate_rate="$(rate "$(adding_time generate kvd)")"
# kvd import with the default search index against the bare C import of the same rows
# without it (bare_import), and the bytes the index takes.
adding_fact() {  # name -> value
  awk -F'\t' -v n="$1" '$1 == "fact" && $2 == n { print $3 }' "$results/adding.tsv" 2>/dev/null || true
}
megabytes() {  # bytes -> "12.3 MB"
  awk -v v="$1" 'BEGIN { if (v == "") print "-"; else printf "%.1f MB", v / 1e6 }'
}
import_bare="$(ratio "$(adding_time import kvd)" "$(adding_time import bare)")"
search_bytes="$(adding_fact search_index_bytes)"
import_sizes="the search index over LNAME and FNAME $(megabytes "$search_bytes") of the file's $(megabytes "$(adding_fact import_file_bytes)"), the bare import's file $(megabytes "$(adding_fact bare_file_bytes)")"

# The browse window on a PostgreSQL server: each step's best round; the driver's figures
# there (server_bench's "result" lines).
server_all="$results/server-all.tsv"
cat "$results"/server-program-*.tsv 2>/dev/null | awk -F'\t' '$1 == "time" { if (!($2 in best) || $4 + 0 < best[$2] + 0) best[$2] = $4 }
                                                            END { for (k in best) print k "\t" best[k] }' >"$server_all" || true
server_value() { awk -F'\t' -v s="$1" '$1 == s { print $2 }' "$server_all"; }
server_result() { sed -n "s/^result $1 //p" "$results/server.txt" 2>/dev/null || true; }
server_steps="open row page end start locator thumb"
server_worst=""
server_worst_step=""
server_missed=""
for step in $server_steps; do
  v="$(server_value "$step")"
  [ -n "$v" ] || continue
  if [ -z "$server_worst" ] || awk -v a="$v" -v b="$server_worst" 'BEGIN { exit !(a > b) }'; then server_worst="$v"; server_worst_step="$step"; fi
  if awk -v a="$v" 'BEGIN { exit !(a > 2000) }'; then server_missed+=" $step"; fi
done

summary="$results/summary.txt"
{
  echo "Browse benchmark (BrowseDataFile, page of $page rows): ratios to the bare keyset query, growth to the largest size"
  printf '  %-40s' "step / ratio at"
  for size in "${sizes[@]}"; do printf ' %9s' "$(human "$size")"; done
  printf ' %12s\n' "growth"
  for step in $step_goals; do
    printf '  %-40s' "$step: quillet / keyset"
    for size in "${sizes[@]}"; do printf ' %9s' "$(ratio "$(value "$size" "$step" quillet)" "$(value "$size" "$step" keyset)")"; done
    printf ' %12s\n' "$(ratio "$(value "$largest" "$step" quillet)" "$(value "$smallest" "$step" quillet)")"
  done
  printf '  %-40s' "cold open / its limit"
  for size in "${sizes[@]}"; do printf ' %9s' "$(ratio "$(value "$size" open_cold quillet)" "$(cold_limit "$size" "$own_window")")"; done
  echo
  printf '  %-40s' "real program cold / its limit"
  for size in "${sizes[@]}"; do printf ' %9s' "$(ratio "$(value "$size" first_window_cold quillet)" "$(cold_limit "$size" "$own_real")")"; done
  echo
  printf '  %-40s' "first page under Xvfb (ms)"
  for size in "${sizes[@]}"; do printf ' %9s' "$(awk -v v="$(value "$size" first_window quillet)" 'BEGIN { if (v == "") print "-"; else printf "%.0f", v / 1000 }')"; done
  printf ' %12s\n' "$(ratio "$(value "$largest" first_window quillet)" "$(value "$smallest" first_window quillet)")"
  printf '  %-40s' "query ^smi* / empty query"
  for size in "${sizes[@]}"; do printf ' %9s' "$(ratio "$(value "$size" query quillet)" "$(value "$size" query_all quillet)")"; done
  echo
  printf '  %-40s' "peak RSS (MB), headless / real"
  for size in "${sizes[@]}"; do printf ' %9s' "$(awk -F'\t' -v s="$size" '$1 == s { printf "%.1f/%.1f", $2 / 1024, $4 / 1024 }' "$memory")"; done
  printf ' %12s\n' "$(ratio "$(awk -F'\t' -v s="$largest" '$1 == s { print $2 }' "$memory")" "$(awk -F'\t' -v s="$smallest" '$1 == s { print $2 }' "$memory")")"
  echo "  adding $adding_rows records (rows/s): kvd import $(thousands "$import_rate"), kvd generate $(thousands "$generate_rate"), python $(thousands "$python_rate")"
  echo "  goals: quillet / keyset <= 2.00; growth <= 2.00; cold open / limit <= 1.00; memory growth <= 1.25; first page growth <= 2.00; kvd >= 2x python;"
  echo "         query ^smi* at $(human "$largest") <= 2.00 x a key-order page (the empty query)"
  if [ -s "$server_all" ]; then
    printf '  on a PostgreSQL server (ms):'
    for step in $server_steps; do printf ' %s %s' "$step" "$(awk -v v="$(server_value "$step")" 'BEGIN { if (v == "") print "-"; else printf "%.2f", v / 1000 }')"; done
    echo
    echo "  on a PostgreSQL server: page / bare libpq $(server_result page_ratio_forward) forwards, $(server_result page_ratio_backward) backwards; adding through COPY $(server_result add_ratio)x row by row"
    echo "  goals on a server: every step < 2 ms; page / bare <= 1.50; adding >= 3x"
  fi
} >"$summary"

doc="$docs/performance.md"
{
  echo "# Performance where a person waits"
  echo
  echo "Written by \`make bench\` (scripts/bench.sh, bench/browse/report.sh) from the run of $(cat "$results/run.txt" | sed -n 's/^finished //p')."
  echo "Do not edit by hand: run \`make bench\` again."
  echo
  echo "## Method"
  echo
  echo "- Data files of $(for s in "${sizes[@]}"; do printf '%s, ' "$(human "$s")"; done | sed 's/, $//') records made by \`kvd generate FILE COUNT --seed 1\` (realistic names, many duplicates), kept in \`bench-data/\` and reused by later runs."
  echo "- **quillet**: the program's window procedure (\`BrowseDataFile\`, with the program's start-up around it) on the headless backend, driven by scripted input as a person uses it"
  echo "  (bench/browse/person_script.h). Each step is timed from the input to the moment the window waits for its next input,"
  echo "  that is until the input and every event it caused are handled and the list's rows are handed to the backend."
  echo "  Steps start at random places of the file, reached by untimed thumb drags; the one-row step first selects the page's last row."
  echo "  The list shows $page rows. Opening is timed from the call of the window procedure to its first wait for input, with the page shown."
  echo "- **keyset** (the limit): the same pages read at the same places by a bare SQLite keyset query on the same file:"
  echo "  \`SELECT * FROM records WHERE kvd_key_BY_LNAME >= ? ORDER BY kvd_key_BY_LNAME LIMIT n\` (one index seek; every column read),"
  echo "  opening = a new connection and its first page. \"Autofit all\" reads no records and has no counterpart."
  echo "- **offset** (how common table browsers page): \`COUNT(*)\` when the file is opened, then \`LIMIT n OFFSET row\` at the same places;"
  echo "  its locator also counts the rows before the name it goes to."
  echo "- **Warm and cold.** Steps are measured warm: each file is read whole before them, and each reference query reads its page once untimed first"
  echo "  (as the program's untimed move to a place read it). Openings are measured both warm and cold: for a cold opening the data file is"
  echo "  dropped from the system's page cache first (\`posix_fadvise(POSIX_FADV_DONTNEED)\`, checked with \`mincore\`: no page of it stays cached;"
  echo "  bench/browse/page_cache.h), so every page the opening reads comes from the disk. Only the data file is dropped, not the whole cache"
  echo "  (\`echo 3 > /proc/sys/vm/drop_caches\`, which this machine allows): the program's libraries stay cached as after any earlier start,"
  echo "  and the other work on this shared machine keeps its files. Goal of a cold opening: at most the program's own start plus 1.5× the bare"
  echo "  cold open and first page of the same file, where the program's own start is what its warm opening of the $(human "$smallest") file costs"
  echo "  beyond the bare warm one ($(fmt "$own_window") for the window procedure, $(fmt "$own_real") for the real program)."
  echo "- Medians of $(sed -n 's/^samples //p' "$results/run.txt") samples per step and size (openings: 15; offset paging: 10; thumb: 3 passes over positions 5, 15, ..., 95)."
  echo "  The window and the keyset query run in $(sed -n 's/^rounds //p' "$results/run.txt") rounds, each going through every size in turn; a step's figure is its best round's median,"
  echo "  because this machine is shared (other builds run meanwhile) and a busy moment slows one round of every size down (seen: the same step 2× apart between rounds)."
  echo "  Peak memory is the high-water mark of the resident set of the process that ran the window at that size (nothing else runs in it)."
  loads="$(sed -n 's/^load //p' "$results/run.txt")"
  if [ -n "$loads" ]; then
    echo "  The machine's load during this run (1-minute load average, noted $(echo "$loads" | wc -l) times between the benchmarks):"
    busiest="$(echo "$loads" | sort -g | tail -1)"
    echo "  $(echo "$loads" | sort -g | head -1) to $busiest on $(nproc --all) cores, median $(echo "$loads" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')$(awk -v l="$busiest" 'BEGIN { if (l > 2) print ": other work (builds) ran on the machine meanwhile"; else print ": nothing else of note ran" }')."
  fi
  echo "- **Queries** (the session's window has its Query button, as \`quillet --query\` shows it): from the first record, the example typed"
  echo "  for the last name in the \"Example values\" window, timed from its OK until the window waits again with the result's first page shown"
  echo "  (filter set, page read, the thumb's bounds read for the result). ^smi* reads through the key's index range; *ann, a text anywhere"
  echo "  in the last name, reads the matches the file's search index finds, sorted by the key, for the page and again for each of the thumb's"
  echo "  two bounds (the result's last and first record), so its cost grows with the matches; it is measured $(sed -n 's/^scan_samples //p' "$results/run.txt") times a round. After each query an empty query"
  echo "  shows every record again, timed as the empty query: the same way to a page, in plain key order. The keyset reference of ^smi* is the"
  echo "  page from the first name with that prefix."
  echo "- The real \`quillet\` binary under Xvfb, measured from outside (bench/browse/first_page.cpp): the time from starting the process"
  echo "  until the window shows the picture of its settled first page. The X server's DAMAGE extension reports every change of the window;"
  echo "  after each report the window's picture is taken and compared, so no picture is taken while nothing changes. The status line's"
  echo "  record count, which the program counts on a thread once the first page is shown, is left out of the comparison (the last rows to change"
  echo "  before the window settled: $(cat "$results"/first-*.tsv 2>/dev/null | awk -F'\t' '$1 == "fact" && $2 == "first_window_late_rows" { print $3 }' | sort -n | awk 'NR == 1 { low = $1 } { high = $1 } END { if (NR) print (low == high ? low : low " to " high) }') pixel rows)."
  echo "  Median of $(sed -n 's/^xvfb_runs //p' "$results/run.txt") warm and as many cold starts, in turns. Its memory: the peak resident set (VmHWM) after a session of"
  echo "  20 Page Downs, End, Home, locator letters and Page Ups sent with xdotool."
  echo "- **Adding records** ($adding_rows): \`kvd import\` of a CSV of that many records (made once by \`kvd generate\` and \`kvd export\`) into a new"
  echo "  file, \`kvd generate\` of as many into a new file, and the Python script bench/kvd/python_import.py on the same CSV (Python's \`csv\` and one"
  echo "  \`executemany\` into a new table with one index, in one transaction), each timed from the start of its process to its end; and the"
  echo "  bare C import (bench/kvd/bare_import.cpp): the rows kvd import stored, every column as stored, read into memory first, then"
  echo "  inserted through the sqlite3 C API with one prepared statement into a new file with the same records table and key index (made"
  echo "  after the rows, as kvd's bulk add does), in one transaction synced as kvd's, without the search index; best of"
  echo "  $(sed -n 's/^rounds //p' "$results/run.txt") rounds (bench/kvd/adding.sh)."
  echo
  echo "Machine:"
  echo
  echo '```'
  cat "$results/machine.txt"
  echo '```'
  echo
  echo "## Medians"
  echo
  header_row
  for step in $steps idle; do
    for approach in quillet keyset offset; do
      [ -n "$(value "$smallest" "$step" "$approach")$(value "$largest" "$step" "$approach")" ] || continue
      line="| $(label "$step") — $approach |"
      for size in "${sizes[@]}"; do line+=" $(fmt "$(value "$size" "$step" "$approach")") |"; done
      echo "$line"
    done
  done
  echo
  echo "## Ratios to the bare keyset query (goal: every step at most 2×)"
  echo
  header_row
  for step in $step_goals; do
    [ -n "$(value "$smallest" "$step" keyset)" ] || continue
    for approach in quillet offset; do
      line="| $(label "$step") — $approach |"
      for size in "${sizes[@]}"; do line+=" $(ratio "$(value "$size" "$step" "$approach")" "$(value "$size" "$step" keyset)") |"; done
      echo "$line"
    done
  done
  echo
  echo "## Opening, cold and warm (goal: cold at most the program's own start + 1.5× the bare cold opening)"
  echo
  header_row
  for row in "bare SQLite open and first page, cold|open_cold|keyset" "bare SQLite open and first page, warm|open|keyset" \
             "window procedure, cold|open_cold|quillet" "window procedure, warm|open|quillet" \
             "real program, cold|first_window_cold|quillet" "real program, warm|first_window|quillet"; do
    IFS='|' read -r name step approach <<<"$row"
    line="| $name |"
    for size in "${sizes[@]}"; do line+=" $(fmt "$(value "$size" "$step" "$approach")") |"; done
    echo "$line"
  done
  for row in "window procedure|open_cold|$own_window" "real program|first_window_cold|$own_real"; do
    IFS='|' read -r name step own <<<"$row"
    line="| $name, cold: its limit |"
    for size in "${sizes[@]}"; do line+=" $(fmt "$(cold_limit "$size" "$own")") |"; done
    echo "$line"
    line="| $name, cold / its limit |"
    for size in "${sizes[@]}"; do line+=" $(ratio "$(value "$size" "$step" quillet)" "$(cold_limit "$size" "$own")") |"; done
    echo "$line"
  done
  echo
  echo "## Growth from $(human "$smallest") to $(human "$largest") records (goal for quillet: each step at most 2×)"
  echo
  echo "| step | quillet | keyset | offset | goal |"
  echo "|---|---:|---:|---:|---|"
  for step in $step_goals first_window; do
    q="$(ratio "$(value "$largest" "$step" quillet)" "$(value "$smallest" "$step" quillet)")"
    k="$(ratio "$(value "$largest" "$step" keyset)" "$(value "$smallest" "$step" keyset)")"
    o="$(ratio "$(value "$largest" "$step" offset)" "$(value "$smallest" "$step" offset)")"
    echo "| $(label "$step") | $q | $k | $o | $(verdict "$q" 2) |"
  done
  for step in $scans; do
    echo "| $(label "$step") | $(ratio "$(value "$largest" "$step" quillet)" "$(value "$smallest" "$step" quillet)") | - | - | none: grows with the matches |"
  done
  echo
  echo "## Adding records (goal: kvd import and kvd generate at least 2× the Python script's rate)"
  echo
  echo "| $adding_rows records into a new file | time | rows a second | against the Python script |"
  echo "|---|---:|---:|---:|"
  for row in "\`kvd import\` of the CSV|import|kvd" "\`kvd generate\`|generate|kvd" "Python: \`csv\` + \`executemany\`, one index|import|python" \
    "bare C import of the rows kvd stored, no search index|import|bare"; do
    IFS='|' read -r name step approach <<<"$row"
    t="$(adding_time "$step" "$approach")"
    echo "| $name | $(fmt "$t") | $(thousands "$(rate "$t")") | $(ratio "$(rate "$t")" "$python_rate") |"
  done
  echo
  echo "\`kvd import\` with the default search index: ${import_bare}× the bare C import of the same rows without it (goal: at most 2.2×);"
  echo "$import_sizes."
  echo
  echo "## Peak memory (goal: at $(human "$largest") at most 1.25× that at $(human "$smallest"))"
  echo
  echo "| records | window procedure (headless): peak resident set | of it private (heap) | real program under Xvfb: peak resident set | its private part after the session |"
  echo "|---:|---:|---:|---:|---:|"
  for size in "${sizes[@]}"; do
    awk -F'\t' -v s="$size" -v h="$(human "$size")" '$1 == s { printf "| %s | %.1f MB | %.1f MB | %s | %s |\n", h, $2 / 1024, $3 / 1024,
        ($4 == "" ? "-" : sprintf("%.1f MB", $4 / 1024)), ($5 == "" ? "-" : sprintf("%.1f MB", $5 / 1024)) }' "$memory"
  done
  m="$(ratio "$(awk -F'\t' -v s="$largest" '$1 == s { print $2 }' "$memory")" "$(awk -F'\t' -v s="$smallest" '$1 == s { print $2 }' "$memory")")"
  mr="$(ratio "$(awk -F'\t' -v s="$largest" '$1 == s { print $4 }' "$memory")" "$(awk -F'\t' -v s="$smallest" '$1 == s { print $4 }' "$memory")")"
  echo
  echo "Peak resident set at $(human "$largest") / at $(human "$smallest"): window procedure **$m** ($(verdict "$m" 1.25)), real program **$mr** ($(verdict "$mr" 1.25))."
  echo
  if [ -s "$server_all" ]; then
    echo "## On a PostgreSQL server (goal: every step under 2 ms on loopback)"
    echo
    echo "The same window procedure on the headless backend, over a file of $(sed -n 's/^Adding \([0-9]*\) records.*/\1/p' "$results/server.txt" | head -1) records on a PostgreSQL server that the run"
    echo "starts on this machine (tests/support/pg_test_server: its own folder, a Unix socket; \`$(head -1 "$results/server.txt")\`), named by its URI as"
    echo "\`quillet URI\` does; the file made by \`kvd generate\` with the seed of the files on this machine, best of the same rounds. Openings are warm only:"
    echo "a server's cache is the server's. An opening makes a new connection, which costs a PostgreSQL server the start of a process of its own:"
    echo "a bare libpq connection and its first query took $(server_result connect_ms) ms in the same run, the driver's FILE_OPEN (that connection and its"
    echo "checks of the table, its declaration and its indexes) $(server_result open_ms) ms."
    echo
    echo "| step | median | goal |"
    echo "|---|---:|---|"
    for step in $server_steps; do
      v="$(server_value "$step")"
      echo "| $(label "$step") | $(fmt "$v") | $(verdict "$(awk -v v="$v" 'BEGIN { if (v == "") print ""; else printf "%.3f", v / 1000 }')" 2) |"
    done
    echo
    echo "The driver on the server against bare libpq in the same run (bench/server, text below): a page of 20 in key order"
    echo "$(server_result page_ratio_forward)× the bare keyset query forwards and $(server_result page_ratio_backward)× backwards (goal: at most 1.5×); adding"
    echo "records through COPY, as \`kvd import\` and \`kvd generate\` do, $(server_result add_ratio)× the rate of row-by-row inserts (goal: at least 3×)."
    echo
  fi
  echo "## Goals"
  echo
  echo "| goal | result | |"
  echo "|---|---|---|"
  worst=""
  worst_step=""
  missed_steps=""
  for step in $step_goals; do
    for size in "${sizes[@]}"; do
      r="$(ratio "$(value "$size" "$step" quillet)" "$(value "$size" "$step" keyset)")"
      [ "$r" = "-" ] && continue
      if [ -z "$worst" ] || awk -v a="$r" -v b="$worst" 'BEGIN { exit !(a > b) }'; then worst="$r"; worst_step="$step at $(human "$size")"; fi
      if awk -v a="$r" 'BEGIN { exit !(a > 2) }'; then
        case " $missed_steps " in *" $step "*) ;; *) missed_steps+=" $step" ;; esac
      fi
    done
  done
  echo "| every step at most 2× the bare keyset query, at every size | worst: $worst ($worst_step); over 2×:${missed_steps:- none} | $(verdict "$worst" 2) |"
  growth_worst=""
  growth_step=""
  for step in $step_goals; do
    g="$(ratio "$(value "$largest" "$step" quillet)" "$(value "$smallest" "$step" quillet)")"
    [ "$g" = "-" ] && continue
    if [ -z "$growth_worst" ] || awk -v a="$g" -v b="$growth_worst" 'BEGIN { exit !(a > b) }'; then growth_worst="$g"; growth_step="$step"; fi
  done
  echo "| each step at $(human "$largest") at most 2× its cost at $(human "$smallest") | worst: $growth_worst ($growth_step) | $(verdict "$growth_worst" 2) |"
  for row in "window procedure|open_cold|$own_window" "real program under Xvfb|first_window_cold|$own_real"; do
    IFS='|' read -r name step own <<<"$row"
    cold_worst=""
    cold_size=""
    for size in "${sizes[@]}"; do
      r="$(ratio "$(value "$size" "$step" quillet)" "$(cold_limit "$size" "$own")")"
      [ "$r" = "-" ] && continue
      if [ -z "$cold_worst" ] || awk -v a="$r" -v b="$cold_worst" 'BEGIN { exit !(a > b) }'; then cold_worst="$r"; cold_size="$(human "$size")"; fi
    done
    echo "| cold first page of the $name at most its own start + 1.5× the bare cold opening, at every size | worst: $cold_worst of the limit (at $cold_size) | $(verdict "$cold_worst" 1) |"
  done
  echo "| peak memory at $(human "$largest") at most 1.25× that at $(human "$smallest") | window procedure $m, real program $mr | $(verdict "$m" 1.25) |"
  f="$(ratio "$(value "$largest" first_window quillet)" "$(value "$smallest" first_window quillet)")"
  echo "| first page of the real program on $(human "$largest") within 2× of that on $(human "$smallest") | $f | $(verdict "$f" 2) |"
  qa="$(ratio "$(value "$largest" query quillet)" "$(value "$largest" query_all quillet)")"
  qh="$(ratio "$(value "$largest" query quillet)" "$(value "$largest" start quillet)")"
  echo "| first page of ^smi* on $(human "$largest") within 2× of a key-order page (the empty query, the same way to a page) | $qa (to Home: $qh) | $(verdict "$qa" 2) |"
  qc="$(value "$largest" query_contains quillet)"
  echo "| first page of *ann on $(human "$largest") shown at most 100 ms after the query's OK | $(fmt "$qc") | $(verdict "$(awk -v v="$qc" 'BEGIN { if (v != "") printf "%.3f", v / 1000 }')" 100) |"
  # A tab of a declared order (bench/storage, section "A tab of a declared order"): its
  # page from a selected record against the key's, worst over the sizes.
  tab_worst="$(awk '/^A tab of a declared order/ { on = 1; next } on && /goal/ { on = 0 }
                    on && NF == 5 && $1 ~ /^[0-9]+$/ { if ($5 + 0 > worst + 0) worst = $5 } END { print worst }' \
               "$results/storage.txt" 2>/dev/null)"
  if [ -n "$tab_worst" ]; then
    echo "| a tab of a declared order: its page from the selected record at most 2× the key's, at every size | worst: $tab_worst | $(verdict "$tab_worst" 2) |"
  fi
  ri="$(ratio "$import_rate" "$python_rate")"
  rg="$(ratio "$generate_rate" "$python_rate")"
  echo "| \`kvd import\` at least 2× the Python script's rate | $ri× ($(thousands "$import_rate") rows a second) | $(at_least "$ri" 2) |"
  echo "| \`kvd generate\` at least 2× the Python script's rate | $rg× ($(thousands "$generate_rate") rows a second) | $(at_least "$rg" 2) |"
  echo "| \`kvd import\` with the default search index at most 2.2× the bare C import without it | ${import_bare}× ($import_sizes) | $(verdict "$import_bare" 2.2) |"
  if [ -s "$server_all" ]; then
    worst_page="$(awk -v a="$(server_result page_ratio_forward)" -v b="$(server_result page_ratio_backward)" 'BEGIN { print (a + 0 > b + 0 ? a : b) }')"
    echo "| on a server: a page at most 1.5× the bare libpq keyset query | $(server_result page_ratio_forward) forwards, $(server_result page_ratio_backward) backwards | $(verdict "$worst_page" 1.5) |"
    echo "| on a server: adding through COPY at least 3× the rate of row-by-row inserts | $(server_result add_ratio)× | $(at_least "$(server_result add_ratio)" 3) |"
    echo "| on a server: every step of the window under 2 ms | worst: $(fmt "$server_worst") ($server_worst_step); over:${server_missed:- none} | $(verdict "$(awk -v v="$server_worst" 'BEGIN { printf "%.3f", v / 1000 }')" 2) |"
  fi
  echo
  echo "![Cost against file size](performance.png)"
  echo
  if [ -f "$results/findings.md" ]; then
    cat "$results/findings.md"
    echo
  fi
  if grep -q '^A tab of a declared order' "$results/storage.txt" 2>/dev/null; then
    echo "## A tab of a declared order (goal: its page at most 2× the key's)"
    echo
    echo "An order the file declares (\`kvd index FILE --sort CITYFROM\`) is read through its own sort column and index,"
    echo "as the key is. Choosing its tab sets the view's order and reads a page of 20 from the selected record (bench/storage,"
    echo "200 records spread over each file); beside it the same for the key's order from the same records. \"declare\" is"
    echo "\`FILE_ADD_ORDER\` on the closed file: one pass over the records, its index made in the same transaction."
    echo
    echo '```'
    sed -n '/^A tab of a declared order/,/goal:/p' "$results/storage.txt"
    echo '```'
    echo
  fi
  echo "## The driver's own benchmark (bench/storage, same run)"
  echo
  echo '```'
  cat "$results/storage.txt" 2>/dev/null || echo "(not run)"
  echo '```'
  if [ -s "$results/search.md" ]; then
    echo
    echo "## Search and counts through indexes (bench/search, same run)"
    echo
    cat "$results/search.md"
    findings="$(dirname "$0")/../search/findings.md"
    [ -f "$findings" ] && cat "$findings"
  fi
  if [ -s "$results/search-server.md" ]; then
    echo
    echo "## Search and counts on a server (bench/search, same run; goal: each at most 2× the bare SQL with pg_trgm)"
    echo
    cat "$results/search-server.md"
    findings="$(dirname "$0")/../search/findings-server.md"
    [ -f "$findings" ] && cat "$findings"
  fi
  if [ -f "$results/server.txt" ]; then
    echo
    echo "## The driver on a PostgreSQL server (bench/server, same run)"
    echo
    echo '```'
    grep -v '^result \|^uri ' "$results/server.txt"
    echo '```'
  fi
  if [ -s "$results/load.txt" ]; then
    echo
    bash "$(dirname "$0")/../load/report.sh" "$results/load.txt" "$docs"
  fi
} >"$doc"

# The plot: one panel per step, cost against file size, one line per approach; the
# openings cold and warm with their limits; memory; adding records.
plotdata="$results/plot"
mkdir -p "$plotdata"
for step in $steps; do
  for approach in quillet keyset offset; do
    awk -F'\t' -v t="$step" -v a="$approach" '$2 == t && $3 == a { print $1 "\t" $4 }' "$all" | sort -n >"$plotdata/$step-$approach.dat"
  done
done
for size in "${sizes[@]}"; do
  printf '%s\t%s\t%s\n' "$size" "$(cold_limit "$size" "$own_window")" "$(cold_limit "$size" "$own_real")"
done | awk -F'\t' '$2 != "" { print }' >"$plotdata/cold-limit.dat"
awk -F'\t' '{ print $1 "\t" $2 / 1024 "\t" $3 / 1024 "\t" ($4 == "" ? "NaN" : $4 / 1024) }' "$memory" | sort -n >"$plotdata/memory.dat"
{
  printf '0\t"kvd import"\t%s\n' "${import_rate:-0}"
  printf '1\t"kvd generate"\t%s\n' "${generate_rate:-0}"
  printf '2\t"Python script"\t%s\n' "${python_rate:-0}"
} >"$plotdata/adding.dat"
line() {  # file title [dash] -> a gnuplot plot element, empty when the file is empty
  [ -s "$1" ] && echo "'$1' using 1:2 with linespoints lw 2 ${3:+dt $3 }title '$2'"
}
join_plots() {  # elements... -> one plot command's list
  local joined=""
  for element in "$@"; do [ -n "$element" ] && joined+="${joined:+, }$element"; done
  echo "$joined"
}
limit_line() {  # column title -> the cold limit as a plot element
  [ -s "$plotdata/cold-limit.dat" ] && echo "'$plotdata/cold-limit.dat' using 1:$1 with lines dt 3 lw 2 lc 'black' title '$2'"
}
{
  echo "set terminal pngcairo size 1500,1500 font 'Sans,9'"
  echo "set output '$docs/performance.png'"
  echo "set multiplot layout 4,4 title 'Quillet: cost against file size (medians; log scales)'"
  echo "set logscale xy"
  echo "set format x '10^{%L}'"
  echo "set xrange [500:20000000]"
  echo "set grid"
  echo "set key top left"
  echo "set xlabel 'records'"
  echo "set ylabel 'µs'"
  echo "set title 'start of the window to its first page'"
  echo "plot $(join_plots "$(line "$plotdata/open-quillet.dat" 'quillet, warm')" "$(line "$plotdata/open_cold-quillet.dat" 'quillet, cold' 2)" \
                         "$(line "$plotdata/open-keyset.dat" 'keyset, warm')" "$(line "$plotdata/open_cold-keyset.dat" 'keyset, cold' 2)" \
                         "$(line "$plotdata/open-offset.dat" 'offset, warm')" "$(limit_line 2 'limit, cold')")"
  echo "set title 'real quillet under Xvfb: start to first page shown'"
  echo "plot $(join_plots "$(line "$plotdata/first_window-quillet.dat" 'warm')" "$(line "$plotdata/first_window_cold-quillet.dat" 'cold' 2)" \
                         "$(limit_line 3 'limit, cold')")"
  for step in $step_goals $scans; do
    [ "$step" = open ] && continue
    plots="$(join_plots "$(line "$plotdata/$step-quillet.dat" quillet)" "$(line "$plotdata/$step-keyset.dat" keyset)" \
                        "$(line "$plotdata/$step-offset.dat" offset)")"
    [ -n "$plots" ] || continue
    echo "set title \"$(label "$step" | sed 's/`//g; s/"//g')\" noenhanced"
    echo "plot $plots"
  done
  echo "set title 'peak memory'"
  echo "set ylabel 'MB'"
  echo "set yrange [0.1:*]"
  echo "plot '$plotdata/memory.dat' using 1:2 with linespoints lw 2 title 'window (headless)', '' using 1:3 with linespoints lw 2 title 'its private part', '' using 1:4 with linespoints lw 2 title 'real program (Xvfb)'"
  echo "unset logscale"
  echo "set xrange [-0.5:2.5]"
  echo "set yrange [0:*]"
  echo "set format x '%g'"
  echo "unset xlabel"
  echo "set ylabel 'rows a second'"
  echo "set style fill solid 0.6"
  echo "set boxwidth 0.6"
  echo "set title 'adding $adding_rows records to a new file'"
  echo "plot '$plotdata/adding.dat' using 1:3:xtic(2) with boxes notitle"
  echo "unset multiplot"
} >"$plotdata/plot.gp"
gnuplot "$plotdata/plot.gp"

cat "$summary"
echo "Wrote $doc and $docs/performance.png"
