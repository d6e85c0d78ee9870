#!/usr/bin/env bash
# The section "Many stations on a server" of docs/performance.md from load_bench's output,
# and its plot docs/performance-load.png; the section goes to standard output.
#
#   bench/load/report.sh LOAD.TXT DOCS
set -euo pipefail
load="$1"
docs="$2"
plotdata="$(mktemp -d)"
trap 'rm -rf "$plotdata"' EXIT

# "result TOPOLOGY BROWSERS PAGES/S P50 P99 INCREMENTS 43S 89S WRONG89S LOST CPU CORES"
rows() { awk -v t="$1" '$1 == "result" && $2 == t && NF == 13 { print $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13 }' "$load"; }
for topology in one-server primary+standby; do rows "$topology" >"$plotdata/$topology.dat"; done
value() { sed -n "s/^result $1 //p" "$load" | head -1; }
p99() { awk -v n="$2" '$1 == n { print $4 }' "$plotdata/$1.dat"; }

cat <<TEXT
## Many stations on a server (bench/load; goal: with read=standby, p99 at 128 browsing stations at most 2x that at 8)

\`load_bench\` starts PostgreSQL servers of its own on this machine (as the tests do) and
runs browsing and writing stations on one data file at once, each station a thread with
its own file and connection. A browsing station pages through a view in last-name order,
ten records a page, down and up at random and now and then elsewhere (the thumb, the
locator), pausing between pages as a person holding Page Down does; each page is timed,
from its first read to its tenth. Four writing stations add 1 to a counter under a hold
(43 when another holds it, tried again 2 ms later), rewrite a record of their own read
watched by its key (an 89 there would be wrong: no one else writes it), and rewrite one of
20 shared records read watched (89 when another writer was quicker). Lost updates are the
counter's and the own records' stored values against the writes that succeeded. The
servers' processor time is that of every process of each server. First on one server,
then on a primary with a hot standby made by \`pg_basebackup -R\`, every station naming
both hosts with \`read=standby\`.

$(sed -n 's/^One server, \(.*\)$/Run: \1./p' "$load")

| servers | browsing stations | pages/s | p50 page (ms) | p99 page (ms) | increments | 43s | 89s | wrong 89s | lost updates | server CPU (s) | cores |
|---|---|---|---|---|---|---|---|---|---|---|---|
TEXT
for topology in one-server primary+standby; do
  while read -r n pages p50 p99v inc held changed wrong lost cpu cores; do
    echo "| $topology | $n | $pages | $p50 | $p99v | $inc | $held | $changed | $wrong | $lost | $cpu | $cores |"
  done <"$plotdata/$topology.dat"
done
eight="$(p99 primary+standby 8)"
many="$(p99 primary+standby 128)"
ratio="$(awk -v a="$many" -v b="$eight" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
cat <<TEXT

With read=standby the p99 page at 128 browsing stations is $ratio x that at 8 (goal: at
most 2). ![Pages and their p99 latency by browsing stations](performance-load.png)

Opening a file: a bare libpq connection and its first query take $(value connect_ms) ms;
FILE_OPEN on one server $(value "open_ms one server") ms (a new server process for the
connection, then the checks of the table, its declaration, columns, triggers and indexes
in a few round trips); with read=standby $(value "open_ms read=standby (two connections)") ms,
since the station opens two connections, and libpq, looking for the host that takes
writes, may first reach the standby and go on to the next host (naming the primary first
saves that connection while it is the primary).

Each connection is a new server process. A connection pooler in session mode (PgBouncer's
\`pool_mode = session\`) in front of each server would keep those processes between opens:
a station that opens often (the status line's record counter opens a second handle of the
file, \`kvd count\` and \`kvd export\` open once a run) would pay only the pooler's
connection, and each server would run as many processes as the pool holds instead of one
or two per station. Transaction pooling would not do: the holds and the file-wide lock are
advisory locks of the session, the change notifications are the session's LISTEN, and
prepared statements live in the session.

TEXT
[ -f "$(dirname "$0")/findings.md" ] && { cat "$(dirname "$0")/findings.md"; echo; }
cat >"$plotdata/plot.gp" <<GP
set terminal pngcairo size 1000,420 font ',10'
set output '$docs/performance-load.png'
set multiplot layout 1,2
set logscale x 2
set xrange [6:160]
set xtics (8, 32, 128)
set xlabel 'browsing stations (and 4 writing)'
set key left top
set grid
set title 'p99 page latency'
set ylabel 'ms'
set yrange [0:*]
plot '$plotdata/one-server.dat' using 1:4 with linespoints lw 2 title 'one server', \
     '$plotdata/primary+standby.dat' using 1:4 with linespoints lw 2 title 'primary + standby, read=standby'
set title 'pages a second, all browsing stations'
set ylabel 'pages/s'
plot '$plotdata/one-server.dat' using 1:2 with linespoints lw 2 title 'one server', \
     '$plotdata/primary+standby.dat' using 1:2 with linespoints lw 2 title 'primary + standby, read=standby'
unset multiplot
GP
gnuplot "$plotdata/plot.gp"
