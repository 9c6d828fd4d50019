# The BBSes the kill and full-disk tests run on, and how they run a job: at
# a frozen clock, in the BBS's own directory. Sourced with top set.
bin="$top/build/quorvane"
fixture="$top/build/quorvane_fixture"
check="$top/tests/kill/check.pl"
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
# libfaketime names its shared memory after the run's pid and removes it at
# exit, which a killed run never reaches: a later run given the same pid
# would fail to start ("shm_open failed: File exists").
forget_clock_of() { rm -f "/dev/shm/faketime_shm_$1" "/dev/shm/sem.faketime_sem_$1"; }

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

# prepare_job JOB: $pristine holds the job's BBS, $reference the same after
# one run that nothing stopped (both under $work).
prepare_job() {
  pristine="$work/$1-pristine" reference="$work/$1-reference"
  mkdir -p "$pristine"
  "make_$1" "$pristine"
  cp -a "$pristine" "$reference"
  run_in "$reference" $(action_of "$1")
}

action_of() { [ "$1" = areamgr ] && echo MAINT || true; }
# A run that only recovers: one whose action takes in none of the job's work.
recovery_action_of() { [ "$1" = greetrobot ] && echo MAINT || echo ROBOT; }

make_loglib() {  # twelve days of SYSTEM.LOG and of a binkd log, cut by day into LIB
  local dir=$1
  mkdir -p "$dir/LIB"
  perl "$top/bench/log_bench_data.pl" system "$dir/SYSTEM.LOG" 2 12 "$today"
  perl "$top/bench/log_bench_data.pl" binkd "$dir/BINKD.LOG" 2 12 "$today"
  printf 'MAXLEVEL 10\r\nOUTPUTFILE FILES.TXT\r\nLOGLIB daily binkley BINKD.LOG\r\nLOGLIBDIR LIB\r\n' \
    > "$dir/QUORVANE.CTL"
  : > "$dir/FLSEARCH.CTL"
}
