#!/usr/bin/env bash
# Kills real runs of the rewriting jobs at random moments and checks what is
# left: the user purge with its marking, the message base cleanup, the area
# manager, and the greetings with the robot's forwarding in one full run. For each kill the BBS is checked twice: after a run that only
# recovers (a ROBOT run, which none of these jobs takes part in) the files
# must hold their invariants; after a full rerun they must equal those of a
# run that was never killed.
#   usage: tests/kill/kill_test.sh [KILLS [JOB...]]   (KILLS per job, default 50;
#          jobs users, msgbase, areamgr, greetrobot; the build in build/ is used)
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
kills=${1:-50}
shift || true
jobs=("$@")
[ "${#jobs[@]}" -gt 0 ] || jobs=(users msgbase areamgr greetrobot)
bin="$top/build/quorvane"
fixture="$top/build/quorvane_fixture"
check="$top/tests/kill/check.pl"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
today=$(date +%F)
requests=20
# The clock is frozen so that a rerun writes the same dates as a clean run.
# libfaketime is preloaded rather than run through faketime(1), which would
# fork: a kill must reach the run itself.
libfaketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 2> /dev/null | head -1)
[ -n "$libfaketime" ] || { echo "libfaketime is missing (tools/setup.sh installs it)"; exit 1; }

become_run() {  # become_run DIR ARGS...: this process becomes a run at the frozen clock
  local dir=$1; shift
  cd "$dir"
  exec env TZ=UTC QUORVANE_DRIVES="C=$dir" LD_PRELOAD="$libfaketime" \
    FAKETIME="$today 10:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
    "$bin" "$@" < /dev/null > "${console:-/dev/null}" 2>&1
}
run_in() { (become_run "$@"); }  # one run to its end, console dropped

make_users() {  # 20,000 callers, every tenth silent for 400 days; last-read records in step
  local dir=$1 old recent
  old=$(date -d '-400 days' +%m-%d-%y)
  recent=$(date -d '-1 day' +%m-%d-%y)
  seq 1 20000 | awk -v o="$old" -v r="$recent" \
    '{ printf "user name=\"Caller %d\" last=%s level=10\n", $1, ($1 % 10 == 0 ? o : r) }' |
    "$fixture" users "$dir/USERS.BBS"
  seq 1 20000 | sed 's/.*/lastread each=&/' | "$fixture" lastread "$dir/LASTREAD.BBS"
  echo "config net=2 node=1 lastread=1" | "$fixture" config "$dir/CONFIG.BBS"
  printf 'MAXLEVEL 10\r\nOUTPUTFILE FILES.TXT\r\nMARKUSER 90\r\nPURGEUSER\r\n' > "$dir/QUORVANE.CTL"
  : > "$dir/FLSEARCH.CTL"
}

make_msgbase() {  # 4,000 messages on 200 boards; about half of them go
  local dir=$1 first b
  QUORVANE_FIXTURE="$fixture" bash <(sed 's/^messages=32767/messages=4000/; s/^texts=.*/texts=999/' \
    "$top/bench/gen_msgbase_bench.sh") "$dir"
  {
    printf 'MAXLEVEL 10\r\nFOLDER 1\r\n'
    for first in $(seq 1 10 91); do
      printf 'KILLBYAGE'; for b in $(seq "$first" $((first + 9))); do printf ' %d 60' "$b"; done
      printf '\r\n'
    done
    for first in $(seq 101 10 191); do
      printf 'KILLBYNUM'; for b in $(seq "$first" $((first + 9))); do printf ' %d 8' "$b"; done
      printf '\r\n'
    done
  } > "$dir/QUORVANE.CTL"
  : > "$dir/FLSEARCH.CTL"
}

make_areamgr() {  # 20 requests, each from its own node joining its own conference
  local dir=$1 i
  mkdir -p "$dir/NET"
  echo "config net=2 node=1" | "$fixture" config "$dir/CONFIG.BBS"
  {
    printf 'MAXLEVEL 10\r\nMATRIX C:\\NET\r\nAREAMAINT\r\nNOTIFY 2/100\r\n'
    for i in $(seq 1 $requests); do printf 'PASSWORD 2/%d PW%d\r\n' $((100 + i)) "$i"; done
  } > "$dir/QUORVANE.CTL"
  for i in $(seq 1 $requests); do printf '%d ECHO_%d 3/1\r\n' "$i" "$i"; done > "$dir/AREAS.BBS"
  for i in $(seq 1 $requests); do
    printf 'netmail from="Node %d" to="Quorvane" subject="PW%d" date=" 3 Dec 89  22:10:00" orig=2/%d dest=2/1 attributes=0 text="+ECHO_%d\\rPASSWORD NEW%d\\r"\n' \
      "$i" "$i" $((100 + i)) "$i" "$i" | "$fixture" netmail "$dir/NET/$i.MSG"
  done
}

make_greetrobot() {  # 150 greetings, then 40 files forwarded to 3 nodes with notices
  local dir=$1 i
  perl "$top/bench/greetings_data.pl" "$dir" 2000 150
  mkdir -p "$dir/FWD" "$dir/NET" "$dir/OUT"
  for i in $(seq 1 40); do
    printf 'file %d\r\n' "$i" > "$dir/FWD/F$i.ZIP"
    touch -d "$today 09:00" "$dir/FWD/F$i.ZIP"
  done
  printf '$fl is on its way.\r\n' > "$dir/FWD.MSG"
  printf 'FORWARDDIR C:\\FWD\r\nFORWARDMSG FWD.MSG\r\nFORWARD *.ZIP 2/5 2/6C 2/7H\r\n' >> "$dir/QUORVANE.CTL"
  printf 'MATRIX C:\\NET\r\nOUTBOUND C:\\OUT\r\n' >> "$dir/QUORVANE.CTL"
}

action_of() { [ "$1" = areamgr ] && echo MAINT || true; }
# A run that only recovers: one whose action takes in none of the job's work.
recovery_action_of() { [ "$1" = greetrobot ] && echo MAINT || echo ROBOT; }

failures=0
for job in "${jobs[@]}"; do
  pristine="$work/$job-pristine" reference="$work/$job-reference"
  mkdir -p "$pristine"
  "make_$job" "$pristine"
  cp -a "$pristine" "$reference"
  run_in "$reference" $(action_of "$job")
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
