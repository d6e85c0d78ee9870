#!/usr/bin/env bash
# report.sh RESULTS DOCS: writes DOCS/performance.md and DOCS/performance.png from one
# benchmark run, and prints the ratios held against the goals.
#
# RESULTS holds what scripts/bench.sh gathered, for each size N: program-N-R.tsv and
# keyset-N-R.tsv for each round R, offset-N.tsv (browse_bench), first-N.tsv
# (first_page.sh); and storage.txt (the driver's benchmark), machine.txt, run.txt
# (samples, rounds, start and end), findings.md (where the time goes, from profiling;
# included as it stands).
set -euo pipefail
results="$1"
docs="$2"
mkdir -p "$docs"
here="$(cd "$(dirname "$0")" && pwd)"

# One table of every median: size step approach micros samples. The window and the
# keyset query ran in rounds: each step's best round counts (the other rounds met a
# busier machine); peak memory is the highest of the rounds.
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
  cat "$results/program-$size-"*.tsv | awk -F'\t' -v size="$size" \
    '$1 == "memory" { if ($2 > rss) rss = $2; if ($3 > own) own = $3 } END { print size "\t" rss "\t" own }'
done >"$memory"
IFS=$'\n' sizes=($(printf '%s\n' "${sizes[@]}" | sort -n))
unset IFS
smallest="${sizes[0]}"
largest="${sizes[${#sizes[@]} - 1]}"
page="$(awk -F'\t' '$1 == "fact" && $2 == "page" { print $3 }' "$results/program-$smallest-1.tsv")"

steps="open row page end start locator thumb autofit query query_all query_contains first_window"
# Steps that read through a filter, without an index range: their cost grows with the
# file by nature, and no goal of the table holds them.
scans="query_contains"
is_scan() { case " $scans " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
label() {
  case "$1" in
    open) echo "start of the window to its first page" ;;
    row) echo "one row down at the page's bottom edge" ;;
    page) echo "one page down" ;;
    end) echo "End: to the last record" ;;
    start) echo "Home: to the first record" ;;
    locator) echo "a locator letter" ;;
    thumb) echo "a thumb drag (10 positions)" ;;
    autofit) echo "\"Autofit all\"" ;;
    query) echo "query ^smi*: its first page (the key's index range)" ;;
    query_all) echo "empty query: the first page again, in key order" ;;
    query_contains) echo "query *ann: its first page (read through the filter)" ;;
    first_window) echo "real \`quillet\` under Xvfb: start to first page shown" ;;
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
verdict() {  # value limit -> "yes" / "no"
  awk -v v="$1" -v l="$2" 'BEGIN { if (v == "-" || v == "") print "not measured"; else if (v + 0 <= l + 0) print "met"; else print "**missed**" }'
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

summary="$results/summary.txt"
{
  echo "Browse benchmark (BrowseDataFile, page of $page rows): ratios to the bare keyset query, growth to the largest size"
  printf '  %-40s' "step / ratio at"
  for size in "${sizes[@]}"; do printf ' %9s' "$(human "$size")"; done
  printf ' %12s\n' "growth"
  for step in $steps; do
    [ "$step" = first_window ] && continue
    [ -n "$(value "$smallest" "$step" keyset)" ] || continue
    printf '  %-40s' "$step: quillet / keyset"
    for size in "${sizes[@]}"; do printf ' %9s' "$(ratio "$(value "$size" "$step" quillet)" "$(value "$size" "$step" keyset)")"; done
    printf ' %12s\n' "$(ratio "$(value "$largest" "$step" quillet)" "$(value "$smallest" "$step" quillet)")"
  done
  printf '  %-40s' "first page under Xvfb (ms)"
  for size in "${sizes[@]}"; do printf ' %9s' "$(awk -v v="$(value "$size" first_window quillet)" 'BEGIN { if (v == "") print "-"; else printf "%.0f", v / 1000 }')"; done
  printf ' %12s\n' "$(ratio "$(value "$largest" first_window quillet)" "$(value "$smallest" first_window quillet)")"
  printf '  %-40s' "peak RSS (MB)"
  for size in "${sizes[@]}"; do printf ' %9s' "$(awk -F'\t' -v s="$size" '$1 == s { printf "%.1f", $2 / 1024 }' "$memory")"; done
  printf ' %12s\n' "$(ratio "$(awk -F'\t' -v s="$largest" '$1 == s { print $2 }' "$memory")" "$(awk -F'\t' -v s="$smallest" '$1 == s { print $2 }' "$memory")")"
  printf '  %-40s' "query ^smi* / empty query"
  for size in "${sizes[@]}"; do printf ' %9s' "$(ratio "$(value "$size" query quillet)" "$(value "$size" query_all quillet)")"; done
  printf '\n'
  echo "  goals: quillet / keyset <= 2.00; growth <= 2.00; memory growth <= 1.25; first page growth <= 2.00;"
  echo "         query ^smi* at $(human "$largest") <= 2.00 x a key-order page (the empty query)"
} >"$summary"

doc="$docs/performance.md"
{
  echo "# Performance of the browse window at scale"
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
  echo "- Everything is measured warm: each file is read once before its size is measured, and each reference query reads its page once untimed first"
  echo "  (as the program's untimed move to a place read it). A cold page cache costs disk reads that no program avoids; it is not measured."
  echo "- Medians of $(sed -n 's/^samples //p' "$results/run.txt") samples per step and size (offset paging: 10; thumb: 3 passes over positions 5, 15, ..., 95)."
  echo "  The window and the keyset query run in $(sed -n 's/^rounds //p' "$results/run.txt") rounds, each going through every size in turn; a step's figure is its best round's median,"
  echo "  because this machine is shared and a busy moment slows one round of every size down (seen: the same step 2× apart between rounds)."
  echo "  Peak memory is the high-water mark of the resident set of the process that ran the window at that size (nothing else runs in it)."
  echo "- The queries (the session's window has its Query button, as \`quillet --query\` shows it): from the first record, the example typed"
  echo "  for the last name in the \"Example values\" window, timed from its OK until the window waits again with the result's first page shown"
  echo "  (filter set, page read, the thumb's bounds read for the result). ^smi* reads through the key's index range; *ann, a text anywhere"
  echo "  in the last name, reads through the filter from the first record until a page of matches is found (and once more for the thumb's"
  echo "  first bound), so its cost grows with the file; it is measured $(sed -n 's/^scan_samples //p' "$results/run.txt" | head -1) times a round. After each query an empty query"
  echo "  shows every record again, timed as the empty query: the same way to a page, in plain key order. The keyset reference of ^smi* is the"
  echo "  page from the first name with that prefix."
  echo "- The real \`quillet\` binary under Xvfb, measured from outside (bench/browse/first_page.sh): the time from starting the process"
  echo "  until the window's picture (xwd) is the picture of its settled first page; median of $(sed -n 's/^xvfb_runs //p' "$results/run.txt") runs."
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
  for step in $steps; do
    [ -n "$(value "$smallest" "$step" keyset)" ] || continue
    for approach in quillet offset; do
      line="| $(label "$step") — $approach |"
      for size in "${sizes[@]}"; do line+=" $(ratio "$(value "$size" "$step" "$approach")" "$(value "$size" "$step" keyset)") |"; done
      echo "$line"
    done
  done
  echo
  echo "## Growth from $(human "$smallest") to $(human "$largest") records (goal for quillet: each step at most 2×)"
  echo
  echo "| step | quillet | keyset | offset | goal |"
  echo "|---|---:|---:|---:|---|"
  for step in $steps; do
    q="$(ratio "$(value "$largest" "$step" quillet)" "$(value "$smallest" "$step" quillet)")"
    k="$(ratio "$(value "$largest" "$step" keyset)" "$(value "$smallest" "$step" keyset)")"
    o="$(ratio "$(value "$largest" "$step" offset)" "$(value "$smallest" "$step" offset)")"
    if is_scan "$step"; then
      echo "| $(label "$step") | $q | $k | $o | none: reads through the filter |"
    else
      echo "| $(label "$step") | $q | $k | $o | $(verdict "$q" 2) |"
    fi
  done
  echo
  echo "## Peak memory (goal: at $(human "$largest") at most 1.25× that at $(human "$smallest"))"
  echo
  echo "| records | peak resident set | of it private (heap) |"
  echo "|---:|---:|---:|"
  for size in "${sizes[@]}"; do
    awk -F'\t' -v s="$size" -v h="$(human "$size")" '$1 == s { printf "| %s | %.1f MB | %.1f MB |\n", h, $2 / 1024, $3 / 1024 }' "$memory"
  done
  m="$(ratio "$(awk -F'\t' -v s="$largest" '$1 == s { print $2 }' "$memory")" "$(awk -F'\t' -v s="$smallest" '$1 == s { print $2 }' "$memory")")"
  echo
  echo "Peak resident set at $(human "$largest") / at $(human "$smallest"): **$m** ($(verdict "$m" 1.25))."
  echo
  echo "## Goals"
  echo
  echo "| goal | result | |"
  echo "|---|---|---|"
  worst=""
  worst_step=""
  missed_steps=""
  for step in $steps; do
    [ "$step" = first_window ] && continue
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
  for step in $steps; do
    [ "$step" = first_window ] && continue
    is_scan "$step" && continue
    g="$(ratio "$(value "$largest" "$step" quillet)" "$(value "$smallest" "$step" quillet)")"
    [ "$g" = "-" ] && continue
    if [ -z "$growth_worst" ] || awk -v a="$g" -v b="$growth_worst" 'BEGIN { exit !(a > b) }'; then growth_worst="$g"; growth_step="$step"; fi
  done
  echo "| each step at $(human "$largest") at most 2× its cost at $(human "$smallest") | worst: $growth_worst ($growth_step) | $(verdict "$growth_worst" 2) |"
  echo "| peak memory at $(human "$largest") at most 1.25× that at $(human "$smallest") | $m | $(verdict "$m" 1.25) |"
  f="$(ratio "$(value "$largest" first_window quillet)" "$(value "$smallest" first_window quillet)")"
  echo "| first page of the real program on $(human "$largest") within 2× of that on $(human "$smallest") | $f | $(verdict "$f" 2) |"
  qa="$(ratio "$(value "$largest" query quillet)" "$(value "$largest" query_all quillet)")"
  qh="$(ratio "$(value "$largest" query quillet)" "$(value "$largest" start quillet)")"
  echo "| first page of ^smi* on $(human "$largest") within 2× of a key-order page (the empty query, the same way to a page) | $qa (to Home: $qh) | $(verdict "$qa" 2) |"
  echo
  echo "![Cost against file size](performance.png)"
  echo
  if [ -f "$results/findings.md" ]; then
    cat "$results/findings.md"
    echo
  fi
  echo "## The driver's own benchmark (bench/storage, same run)"
  echo
  echo '```'
  cat "$results/storage.txt" 2>/dev/null || echo "(not run)"
  echo '```'
} >"$doc"

# The plot: one panel per step, cost against file size, one line per approach.
plotdata="$results/plot"
mkdir -p "$plotdata"
for step in $steps; do
  for approach in quillet keyset offset; do
    awk -F'\t' -v t="$step" -v a="$approach" '$2 == t && $3 == a { print $1 "\t" $4 }' "$all" | sort -n >"$plotdata/$step-$approach.dat"
  done
done
awk -F'\t' '{ print $1 "\t" $2 / 1024 "\t" $3 / 1024 }' "$memory" | sort -n >"$plotdata/memory.dat"
{
  echo "set terminal pngcairo size 1500,1500 font 'Sans,9'"
  echo "set output '$docs/performance.png'"
  echo "set multiplot layout 4,4 title 'Quillet: cost against file size (medians, warm; log scales)'"
  echo "set logscale xy"
  echo "set format x '10^{%L}'"
  echo "set xrange [500:20000000]"
  echo "set grid"
  echo "set key top left"
  echo "set xlabel 'records'"
  echo "set ylabel 'µs'"
  for step in $steps; do
    plots=""
    for approach in quillet keyset offset; do
      [ -s "$plotdata/$step-$approach.dat" ] || continue
      plots+="${plots:+, }'$plotdata/$step-$approach.dat' using 1:2 with linespoints lw 2 title '$approach'"
    done
    [ -n "$plots" ] || continue
    echo "set title \"$(label "$step" | sed 's/`//g; s/"//g')\""
    echo "plot $plots"
  done
  echo "set title 'peak memory of the window process'"
  echo "set ylabel 'MB'"
  echo "set yrange [0.1:*]"
  echo "plot '$plotdata/memory.dat' using 1:2 with linespoints lw 2 title 'resident set', '' using 1:3 with linespoints lw 2 title 'private'"
  echo "unset multiplot"
} >"$plotdata/plot.gp"
gnuplot "$plotdata/plot.gp"

cat "$summary"
echo "Wrote $doc and $docs/performance.png"
