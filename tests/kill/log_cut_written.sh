#!/usr/bin/env bash
# Cuts a binkd log while lines are added to it, as a cron run of the log
# library meets a mailer that is up. binkd (1.1a, under strace) opens its log
# to append, creating it if missing, writes one line in one write and closes
# it again. Two writers do that here: a shell loop, fast, whose lines are
# numbered; and binkd itself, polling a port where nobody listens, whose
# console repeats every line it logs. Every added line must come out exactly
# once, in the log; the library files, and the log without the added lines,
# exactly as after a cut with nobody writing. Each writer meets a log of
# today's lines and older (the log is replaced) and one of past days only,
# which it starts on while the run reads it (the log is then kept with just
# the added lines, where it would be erased).
#   usage: tests/kill/log_cut_written.sh QUORVANE_BINARY [ROUNDS] [MEGABYTES]
# With KEEP set, the first failure ends the test and its files are kept.
set -eu
export LC_ALL=C
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tests/kill/fixtures.sh"      # libfaketime
source "$top/tests/scenario/lib/binkd.sh"  # binkd_config
bin=$(realpath "$1")
rounds=${2:-12}
megabytes=${3:-24}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-written.XXXXXX")
writer_pid=
trap '[ -n "$writer_pid" ] && kill "$writer_pid" 2> /dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

# binkd dates its lines by the host's clock, so the run's clock is the host's
# at the start (a minute or two either way changes nothing but at midnight).
today=$(date +%F)
yesterday=$(date -d '-1 day' +%F)
now=$(date '+%F %T')
export TZ=UTC FAKETIME="@$now" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1
run() {  # DIR: one run at the fixed moment
  (cd "$1" && QUORVANE_DRIVES="C=$1" LD_PRELOAD="$libfaketime" "$bin" > "$1/.console" 2>&1 < /dev/null)
}
find_added="$top/tests/kill/added_lines.pl"  # lost, doubled, in the library, digest

shell_writer() {  # BBS: numbered lines as fast as a shell writes them
  local n=0 stamp
  stamp=$(date '+%d %b %H:%M:%S')
  while [ ! -e "$work/stop" ]; do
    n=$((n + 1))
    printf '+ %s [999] line %d\n' "$stamp" "$n" >> "$1/BINKD.LOG"
    echo "[999] line $n" >> "$work/written"
  done
}
binkd_writer() {  # BBS: binkd polls, one after the other, each refused
  # Its console repeats each line after a CR that ends its status line.
  binkd_config "$work/binkd.conf" 2/5 Test "$work/out" "$work/in" "$work/tmp" "$1/BINKD.LOG" \
    "$work/binkd.pid" - "node 2:2/9@fidonet 127.0.0.1:$((20000 + RANDOM % 20000)) -" \
    'conlog 4'
  while [ ! -e "$work/stop" ]; do
    timeout 10 binkd -p -P 2:2/9 "$work/binkd.conf" 2>&1 > /dev/null |
      sed -n 's/.*\r//; s/^ *[!?+-]\{0,1\} *[0-9][0-9]:[0-9][0-9] \(\[[0-9]*\] .*\)$/\1/p' \
        >> "$work/written"
  done
}

failures=0
mkdir -p "$work/out" "$work/in" "$work/tmp"
for last_day in "$today" "$yesterday"; do
  pristine="$work/pristine-$last_day"
  mkdir -p "$pristine/LIB"
  perl "$top/bench/log_bench_data.pl" binkd "$pristine/BINKD.LOG" "$megabytes" 12 "$last_day"
  printf 'MAXLEVEL 10\r\nOUTPUTFILE FILES.TXT\r\nLOGLIB daily binkley BINKD.LOG\r\nLOGLIBDIR LIB\r\n' \
    > "$pristine/QUORVANE.CTL"
  : > "$pristine/FLSEARCH.CTL"
  reference="$work/reference"
  rm -rf "$reference" && cp -r "$pristine" "$reference"
  run "$reference"
  : > "$work/written"
  want=$(perl "$find_added" "$work/written" "$reference" | cut -d' ' -f4)
  [ "$(ls "$reference/LIB" | wc -l)" -ge 11 ] || { echo "FAIL: the clean run cut nothing"; exit 1; }

  for ((i = 1; i <= rounds / 2; i++)); do
    writer=shell_writer
    [ $((i % 2)) -eq 0 ] && writer=binkd_writer
    bbs="$work/bbs"
    rm -rf "$bbs" && cp -r "$pristine" "$bbs"
    rm -f "$work/stop" && : > "$work/written"
    # Into a log of today's lines the writer has written before the run
    # starts; into one of past days only it comes in while the run reads.
    lead=0.3 lag=0
    [ "$last_day" = "$yesterday" ] && lead=0 lag=0.0$((RANDOM % 8))
    (sleep "$lag" && "$writer" "$bbs") &
    writer_pid=$!
    sleep "$lead"
    run "$bbs"
    sleep 0.3
    touch "$work/stop"
    wait "$writer_pid"
    writer_pid=
    count=$(wc -l < "$work/written")
    read -r lost extra in_library got < <(perl "$find_added" "$work/written" "$bbs")
    if [ "$count" -eq 0 ] || [ "$lost" -ne 0 ] || [ "$extra" -ne 0 ] || [ "$in_library" -ne 0 ] ||
      [ "$got" != "$want" ]; then
      failures=$((failures + 1))
      echo "FAIL: ${writer%_writer}, log to $last_day, round $i: $count lines added, $lost lost," \
        "$extra doubled or changed, $in_library in the library, rest $got (want $want)"
      [ -n "${KEEP:-}" ] && { echo "kept in $work"; exit 1; }
    fi
    echo "${writer%_writer}, log to $last_day, round $i: $count lines added around the run, $lost lost"
  done
done
echo "log cut while written: $rounds rounds, $failures failure(s)"
[ "$failures" -eq 0 ]
