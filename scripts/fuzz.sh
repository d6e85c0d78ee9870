#!/usr/bin/env bash
# make fuzz: runs each fuzz target in BIN for SECONDS seconds with libFuzzer.
#
#   scripts/fuzz.sh BIN SECONDS
#
# Each target starts from its seed corpus (tests/fuzz/corpus/<target>) and grows a working
# corpus of its own in BIN/../fuzz-corpus/<target>, kept between runs. An input that
# crashes a target is written to BIN/../fuzz-findings/<target>/; the script then ends
# with exit code 1 after the other targets ran. Add what a finding shows, once mended, to
# the seed corpus, so that make test replays it.
set -euo pipefail

bin="$1"
seconds="${2:-60}"
top="$(cd "$(dirname "$0")/.." && pwd)"
work="$bin/../fuzz-corpus"
findings="$bin/../fuzz-findings"
status=0
for target in expression csv position declaration; do
  mkdir -p "$work/$target" "$findings/$target"
  echo "fuzz.sh: $target for $seconds s"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -artifact_prefix="$findings/$target/" -print_final_stats=1 \
      "$work/$target" "$top/tests/fuzz/corpus/$target" 2>"$work/$target.log"; then
    echo "fuzz.sh: $target found a fault: see $findings/$target/ and $work/$target.log" >&2
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/$target.log" | tail -2 || true
done
exit $status
