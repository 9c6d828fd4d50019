#!/usr/bin/env bash
# Cuts a binkd log while a writer adds lines to it the way binkd does (the
# log opened to append, created if missing, one line written in one write,
# closed again: binkd 1.1a under strace), as a cron run of
# the log library meets a mailer that is up. Every added line must come out
# exactly once, in the log, and the library files and the rest of the log
# exactly as after a cut with nobody writing. Half the rounds cut a log of
# today's lines and older (the log is replaced), half a log of past days
# only, which the writer starts on while the run reads it (the log is then
# kept with just the added lines, where it would be erased).
#   usage: tests/kill/log_cut_written.sh QUORVANE_BINARY [ROUNDS] [MEGABYTES]
set -eu
export LC_ALL=C
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tests/kill/fixtures.sh"  # libfaketime
bin=$(realpath "$1")
rounds=${2:-10}
megabytes=${3:-24}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-written.XXXXXX")
writer_pid=
trap '[ -n "$writer_pid" ] && kill "$writer_pid" 2> /dev/null; rm -rf "$work"' EXIT

when='2026-12-25 10:00:00'
export TZ=UTC FAKETIME="@$when" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1
run() {  # DIR: one run at the fixed moment
  (cd "$1" && QUORVANE_DRIVES="C=$1" LD_PRELOAD="$libfaketime" "$bin" > "$1/.console" 2>&1 < /dev/null)
}
# The writer's lines, told from the log's own by their process number.
written_lines() { cat "$1"/LIB/* "$1"/BINKD.LOG 2> /dev/null | tr -d '\r' | grep -a ' \[999\] line ' || true; }
# The library files, and the log without the writer's lines and line ends.
state() {
  (cd "$1" && md5sum LIB/* && { tr -d '\r' 2> /dev/null < BINKD.LOG || true; } |
     grep -av ' \[999\] line ' | md5sum)
}

failures=0
for last_day in 2026-12-25 2026-12-24; do
  pristine="$work/pristine-$last_day"
  mkdir -p "$pristine/LIB"
  perl "$top/bench/log_bench_data.pl" binkd "$pristine/BINKD.LOG" "$megabytes" 12 "$last_day"
  printf 'MAXLEVEL 10\r\nOUTPUTFILE FILES.TXT\r\nLOGLIB daily binkley BINKD.LOG\r\nLOGLIBDIR LIB\r\n' \
    > "$pristine/QUORVANE.CTL"
  : > "$pristine/FLSEARCH.CTL"
  reference="$work/reference"
  rm -rf "$reference" && cp -r "$pristine" "$reference"
  run "$reference"
  want=$(state "$reference")
  grep -q ' LIB/20261223.BT$' <<<"$want" || { echo "FAIL: the clean run cut nothing"; exit 1; }

  for ((i = 1; i <= rounds / 2; i++)); do
    bbs="$work/bbs"
    rm -rf "$bbs" && cp -r "$pristine" "$bbs"
    rm -f "$work/stop" "$work/count"
    # Into a log of today's lines the writer has written before the run
    # starts; into one of past days only it comes in while the run reads.
    lead=0.2 lag=0
    [ "$last_day" = 2026-12-24 ] && lead=0 lag=0.0$((RANDOM % 8))
    (
      sleep "$lag"
      n=0
      while [ ! -e "$work/stop" ]; do
        n=$((n + 1))
        printf '+ 25 Dec 10:00:00 [999] line %d\n' "$n" >> "$bbs/BINKD.LOG"
      done
      echo "$n" > "$work/count"
    ) &
    writer_pid=$!
    sleep "$lead"
    run "$bbs"
    sleep 0.2
    touch "$work/stop"
    wait "$writer_pid"
    writer_pid=
    count=$(cat "$work/count")
    lost=$(written_lines "$bbs" | awk '{print $NF}' | sort -n | uniq |
      awk -v n="$count" 'BEGIN { for (i = 1; i <= n; i++) want[i] = 1 } { delete want[$1] }
                         END { print length(want) }')
    doubled=$(written_lines "$bbs" | awk '{print $NF}' | sort -n | uniq -d | wc -l)
    in_library=$(cat "$bbs"/LIB/* | grep -ac ' \[999\] line ' || true)
    got=$(state "$bbs")
    if [ "$lost" -ne 0 ] || [ "$doubled" -ne 0 ] || [ "$in_library" -ne 0 ] || [ "$got" != "$want" ]; then
      failures=$((failures + 1))
      echo "FAIL: log to $last_day, round $i: $count lines written, $lost lost, $doubled doubled," \
        "$in_library in the library"
      diff <(echo "$want") <(echo "$got") | head -6
    fi
    echo "log to $last_day, round $i: $count lines written around the run, $lost lost"
  done
done
echo "log cut while written: $rounds rounds, $failures failure(s)"
[ "$failures" -eq 0 ]
