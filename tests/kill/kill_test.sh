#!/usr/bin/env bash
# Kills real runs of the rewriting jobs at random moments and checks what is
# left: the user purge with its marking, the message base cleanup, the area
# manager, and the greetings with the robot's forwarding in one full run.
# For each kill the BBS is checked twice: after a run that only recovers (a
# ROBOT run, which none of these jobs takes part in) the files must hold their
# invariants; after a full rerun they must equal those of a run never killed.
#   usage: tests/kill/kill_test.sh [KILLS [JOB...]]   (KILLS per job, default 50;
#          jobs users, msgbase, areamgr, greetrobot; the build in build/ is used)
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
kills=${1:-50}
shift || true
jobs=("$@")
[ "${#jobs[@]}" -gt 0 ] || jobs=(users msgbase areamgr greetrobot)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$top/tests/kill/fixtures.sh"

failures=0
for job in "${jobs[@]}"; do
  prepare_job "$job"
  # How long a run takes: the shortest of three, so that kills land inside it.
  took_us=
  for k in 1 2 3; do
    rm -rf "$work/timing" && cp -a "$pristine" "$work/timing"
    start=$(date +%s%N)
    run_in "$work/timing" $(action_of "$job")
    t=$((($(date +%s%N) - start) / 1000))
    [ -z "$took_us" ] || [ "$t" -lt "$took_us" ] && took_us=$t
  done
  if ! perl "$check" "$job" "$reference" "$requests"; then
    echo "FAIL $job: the run without a kill breaks the invariants"
    failures=$((failures + 1))
    continue
  fi
  killed=0 tries=0 bad=0 recovered=0
  while [ "$killed" -lt "$kills" ] && [ "$tries" -lt $((kills * 8)) ]; do
    tries=$((tries + 1))
    bbs="$work/$job-run"
    rm -rf "$bbs" && cp -a "$pristine" "$bbs"
    # A moment in the run's first 110 %; every other kill comes in its last
    # 40 %, where the commits are.
    delay=$(awk -v t="$took_us" -v r="$RANDOM$RANDOM" -v late=$((tries % 2)) \
      'BEGIN { srand(r); f = late ? 0.7 + rand() * 0.4 : rand() * 1.1; printf "%.6f", f * t / 1e6 }')
    (become_run "$bbs" $(action_of "$job")) &
    pid=$!
    sleep "$delay"
    kill -KILL "$pid" 2> /dev/null || true
    status=0
    wait "$pid" 2> /dev/null || status=$?  # the shell's "Killed" notice is expected
    forget_clock_of "$pid"
    [ "$status" -eq 137 ] || continue  # it ended before the kill: not counted
    killed=$((killed + 1))
    # A killed run's busy flags would hold its nodes back for an hour on
    # purpose; the mailer clears a dead run's flags (binkd's kill-old-bsy).
    rm -f "$bbs"/OUT/*.bsy
    console="$work/recovery.console" run_in "$bbs" "$(recovery_action_of "$job")"  # recovery only
    grep -q "Interrupted run found" "$work/recovery.console" && recovered=$((recovered + 1))
    if ! perl "$check" "$job" "$bbs" "$requests"; then
      echo "FAIL $job: kill $killed after ${delay}s leaves a broken state once recovered"
      bad=$((bad + 1))
      continue
    fi
    run_in "$bbs" $(action_of "$job")
    for f in $(cd "$reference" && find . -type f ! -name QUORVANE.DAT ! -name FILES.TXT); do
      if ! cmp -s "$reference/$f" "$bbs/$f"; then
        echo "FAIL $job: kill $killed after ${delay}s: $f differs from the run never killed"
        bad=$((bad + 1))
        break
      fi
    done
    leftover=$(cd "$bbs" && find . -name 'QV*.BAK' -o -name QUORVANE.JNL -o -name '.quorvane-*' | head -1)
    if [ -n "$leftover" ]; then
      echo "FAIL $job: kill $killed left $leftover"
      bad=$((bad + 1))
    fi
  done
  echo "$job: $killed kills (of $tries runs) in a run of $((took_us / 1000)) ms," \
    "$recovered of them inside a unit (rolled back or finished); $bad broken"
  [ "$killed" -ge "$kills" ] || { echo "FAIL $job: too few runs were killed"; bad=$((bad + 1)); }
  failures=$((failures + bad))
done
[ "$failures" -eq 0 ] && echo "kill test passed" || { echo "kill test FAILED"; exit 1; }
