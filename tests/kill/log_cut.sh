#!/usr/bin/env bash
# Kills real runs of the log library with SIGKILL at random moments, then
# runs again without a kill: every time, the library files and both logs
# must come out exactly as after one clean run (no day copied twice, no line
# lost), with no journal and no temporary file left behind.
#   usage: tests/kill/log_cut.sh QUORVANE_BINARY [KILLS] [MEGABYTES]
set -eu
export LC_ALL=C
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tests/kill/fixtures.sh"  # libfaketime and forget_clock_of
bin=$(realpath "$1")
kills=${2:-60}
megabytes=${3:-24}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-kill.XXXXXX")
trap 'rm -rf "$work"' EXIT

when='2026-12-25 10:00:00'
pristine="$work/pristine"
mkdir -p "$pristine/LIB"
# Twelve days of each log up to today, whose lines stay in the logs.
perl "$top/bench/log_bench_data.pl" system "$pristine/SYSTEM.LOG" "$megabytes" 12 2026-12-25
perl "$top/bench/log_bench_data.pl" binkd "$pristine/BINKD.LOG" "$megabytes" 12 2026-12-25
printf 'MAXLEVEL 10\r\nOUTPUTFILE FILES.TXT\r\nLOGLIB daily binkley BINKD.LOG\r\nLOGLIBDIR LIB\r\n' \
  > "$pristine/QUORVANE.CTL"
: > "$pristine/FLSEARCH.CTL"

# The fixed clock is preloaded into the run itself, without the faketime
# command, whose child a kill of the command would leave running.
export TZ=UTC FAKETIME="@$when" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1
run() {  # DIR: one run at the fixed moment
  (cd "$1" && QUORVANE_DRIVES="C=$1" LD_PRELOAD="$libfaketime" "$bin" > "$1/.console" 2>&1 < /dev/null)
}
# What a run leaves that counts: the logs, the library and anything hidden.
state() {
  (cd "$1" && find . -path ./.console -prune -o -type f -print | grep -v -e '^./FILES.TXT$' \
     -e '^./QUORVANE.DAT$' | sort | xargs -r md5sum)
}

reference="$work/reference"
cp -r "$pristine" "$reference"
start=$(date +%s%N)
run "$reference"
clean_ms=$(( ($(date +%s%N) - start) / 1000000 ))
want=$(state "$reference")
grep -q '^[a-f0-9]*  ./LIB/20261224.BT$' <<<"$want" || { echo "FAIL: the clean run cut nothing"; exit 1; }

bbs="$work/bbs"
failures=0 resumed=0 cut=0
for ((i = 1; i <= kills; i++)); do
  rm -rf "$bbs" && cp -r "$pristine" "$bbs"
  # A moment anywhere in the clean run's time, a little past it now and then.
  delay_us=$(( (RANDOM * 32768 + RANDOM) % ((clean_ms + clean_ms / 5 + 1) * 1000) ))
  ( cd "$bbs" && QUORVANE_DRIVES="C=$bbs" LD_PRELOAD="$libfaketime" exec "$bin" > /dev/null 2>&1 < /dev/null ) &
  victim=$!
  sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
  kill -KILL "$victim" 2> /dev/null || true
  wait "$victim" 2> /dev/null || true
  forget_clock_of "$victim"
  [ -e "$bbs/QUORVANE.CUT" ] && cut=$((cut + 1))
  run "$bbs"
  grep -q '^Resuming an interrupted cut' "$bbs/.console" && resumed=$((resumed + 1))
  got=$(state "$bbs")
  if [ "$got" != "$want" ]; then
    failures=$((failures + 1))
    echo "FAIL: kill $i after ${delay_us} us differs from a clean run:"
    diff <(echo "$want") <(echo "$got") | head -10
  fi
done
echo "log cut kill test: $kills kills (clean run ${clean_ms} ms), $cut inside a cut," \
  "$resumed resumed, $failures failure(s)"
# Kills that all came before or after the cut would check nothing.
[ "$cut" -gt 0 ] || { echo "FAIL: no kill came inside a cut"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
