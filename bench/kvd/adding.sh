#!/usr/bin/env bash
# adding.sh KVD DATA ROWS ROUNDS: how fast records are added to a new data file, by
# `kvd import` of a CSV of ROWS records, by `kvd generate ROWS`, and by the Python script
# python_import.py on the same CSV, side by side; and the bare C import of the rows kvd
# import stored, without the search index (bare_import, beside KVD), with the bytes of
# that index.
#
# The CSV is made once (`kvd generate` then `kvd export`) and kept in DATA/import-ROWS/.
# Each round runs the three in turn, each into a new file in DATA/adding/ (removed after
# it), timed from the start of the process to its end (bare_import times its own import,
# the rows read into memory before). The figure of each is its best round (the machine
# may be shared). Prints results lines (bench/browse/measure.h):
#   time import kvd MICROS ROUNDS,  time generate kvd ...,  time import python ...,
#   time import bare ...
#   fact adding_rows ROWS, fact search_index_bytes B, fact import_file_bytes B,
#   fact bare_file_bytes B
set -euo pipefail
kvd="$1"
data="$2"
rows="$3"
rounds="${4:-3}"
here="$(cd "$(dirname "$0")" && pwd)"

source_dir="$data/import-$rows"
csv="$source_dir/records.csv"
want="kvd generate $rows --seed 2 | kvd export"
if [ ! -f "$source_dir/made" ] || [ "$(cat "$source_dir/made")" != "$want" ] || [ ! -f "$csv" ]; then
  echo "Making $csv ($rows records, made once and kept)..." >&2
  rm -rf "$source_dir"
  mkdir -p "$source_dir"
  "$kvd" generate "$source_dir/source.kvd" "$rows" --seed 2 </dev/null >/dev/null
  "$kvd" export "$source_dir/source.kvd" "$csv" </dev/null >/dev/null
  rm -f "$source_dir"/source.kvd*
  echo "$want" >"$source_dir/made"
fi

work="$data/adding"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
bare="$(dirname "$kvd")/bare_import"
best_import="" best_generate="" best_python="" best_bare="" sizes=""
keep_best() {  # name micros
  local current="${!1}"
  if [ -z "$current" ] || [ "$2" -lt "$current" ]; then printf -v "$1" '%s' "$2"; fi
}
# Runs the command; prints the microseconds it took.
timed() {
  local started
  started=$(now)
  "$@" </dev/null >/dev/null
  echo $((($(now) - started) / 1000))
}
for round in $(seq 1 "$rounds"); do
  echo "Adding $rows records, round $round of $rounds..." >&2
  keep_best best_import "$(timed "$kvd" import "$work/import.kvd" "$csv")"
  read -r micros sizes <<<"$("$bare" "$work/import.kvd" "$work/bare.db" </dev/null)"
  keep_best best_bare "$micros"
  rm -f "$work"/import.kvd* "$work"/bare.db*
  keep_best best_generate "$(timed "$kvd" generate "$work/generate.kvd" "$rows" --seed 2)"
  rm -f "$work"/generate.kvd*
  keep_best best_python "$(timed python3 "$here/python_import.py" "$csv" "$work/python.db")"
  rm -f "$work"/python.db*
done
printf 'time\timport\tkvd\t%s\t%s\n' "$best_import" "$rounds"
printf 'time\tgenerate\tkvd\t%s\t%s\n' "$best_generate" "$rounds"
printf 'time\timport\tpython\t%s\t%s\n' "$best_python" "$rounds"
printf 'time\timport\tbare\t%s\t%s\n' "$best_bare" "$rounds"
printf 'fact\tadding_rows\t%s\n' "$rows"
read -r search_bytes import_bytes bare_bytes <<<"$sizes"
printf 'fact\tsearch_index_bytes\t%s\n' "$search_bytes"
printf 'fact\timport_file_bytes\t%s\n' "$import_bytes"
printf 'fact\tbare_file_bytes\t%s\n' "$bare_bytes"
