#!/usr/bin/env bash
# Times commands in turn, round after round, where hyperfine times all runs
# of one command before the next: on a host whose speed drifts (a shared
# machine), a slow stretch then falls on every command alike. Prints each
# command's median and best, in milliseconds.
#   usage: bench/alternate.sh ROUNDS DIR PREPARE COMMAND...
# DIR is the BBS directory (drive C: and the working directory); PREPARE is
# run through bash in DIR before each command, e.g. "rm -f QUORVANE.DAT".
# The commands run on one CPU (QUORVANE_BENCH_CPU, default 0). A time holds
# the start of the command as well (a millisecond or so).
set -eu
if [ $# -lt 4 ]; then
  echo "usage: $0 ROUNDS DIR PREPARE COMMAND..." >&2
  exit 2
fi
rounds=$1 dir=$(cd "$2" && pwd) prepare=$3
shift 3
cpu=${QUORVANE_BENCH_CPU:-0}
pin=()
command -v taskset > /dev/null && pin=(taskset -c "$cpu")
cd "$dir"
times=()
for _ in $(seq "$rounds"); do
  i=0
  for c in "$@"; do
    bash -c "$prepare"
    start=$(date +%s%N)
    # A command is words, as hyperfine -N takes it.
    # shellcheck disable=SC2086
    QUORVANE_DRIVES="C=$dir" "${pin[@]}" $c > /dev/null 2>&1 || { echo "failed: $c" >&2; exit 1; }
    stop=$(date +%s%N)
    times[i]="${times[i]:-} $(((stop - start) / 1000))"
    i=$((i + 1))
  done
done
i=0
for c in "$@"; do
  tr ' ' '\n' <<< "${times[i]}" | grep . | sort -n |
    awk -v c="$c" '{ t[NR] = $1 }
      END { printf "%-44s median %9.1f ms  best %9.1f ms  (%d runs)\n", c, t[int((NR + 1) / 2)] / 1000, t[1] / 1000, NR }'
  i=$((i + 1))
done
