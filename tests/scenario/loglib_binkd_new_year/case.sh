# binkd writes its log across the turn of a year (31 December, 1 and 2
# January, each under a faked clock); a daily cut on 2 January puts last
# December's lines into the old year's library file instead of waiting a
# year for them. Skipped when binkd is not installed.
if ! command -v binkd > /dev/null 2>&1; then
  echo "binkd not installed: new-year log check skipped"
  return 0
fi
source "$SCENARIO_LIB/loglib.sh"
source "$SCENARIO_LIB/binkd.sh"
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
LOGLIB daily binkley bt\binkd.log
T
put_text FLSEARCH.CTL < /dev/null
PEER="$BBS/.peer"
mkdir -p "$PEER"/{out,in,tmp} "$BBS/bt"
# Nobody answers on the port: each poll logs its call and the refusal.
PORT=$(( 20000 + RANDOM % 20000 ))
binkd_config "$PEER/binkd.cfg" 2/9 local "$PEER/out" "$PEER/in" "$PEER/tmp" "$BBS/bt/binkd.log" \
  "$PEER/binkd.pid" - "node 2:2/5@fidonet 127.0.0.1:$PORT SECRET"
# The clock starts at each moment and runs on; libfaketime is preloaded for
# the same reason as for the runs (run_case.sh): no wrapper semaphores.
for when in '2026-12-31 23:58:00' '2027-01-01 00:02:00' '2027-01-02 09:00:00'; do
  (TZ=UTC LD_PRELOAD="$FAKETIME_LIB" FAKETIME="@$when" timeout 20 binkd -p -P 2:2/5 \
     "$PEER/binkd.cfg" > /dev/null 2>&1)
done
log="$BBS/bt/binkd.log"
grep -q '^. 31 Dec 23:58' "$log" && grep -q '^. 01 Jan 00:02' "$log" &&
  grep -q '^. 02 Jan 09:00' "$log" || fail "binkd wrote no log across the year: $(head -3 "$log")"
# binkd ends its lines in LF; the library files and the kept log in CR LF.
# Undated (blank) lines stay with the day before them.
first_jan=$(grep -n '^. 01 Jan' "$log" | head -1 | cut -d: -f1)
second_jan=$(grep -n '^. 02 Jan' "$log" | head -1 | cut -d: -f1)
head -n $((first_jan - 1)) "$log" > "$BBS/.want-dec"
sed -n "${first_jan},$((second_jan - 1))p" "$log" > "$BBS/.want-jan1"
tail -n +"$second_jan" "$log" > "$BBS/.want-jan2"
run_quorvane '2027-01-02 10:00:00'
expect_console_from 'Looking at your LOG-FILES' <<'T'
Looking at your LOG-FILES
SYSTEM.LOG not found --- Nothing to do for LOGLIB
Cutting out part of BT\BINKD.LOG
from 20261231 to 20270101 (not included)
Cutting out part of BT\BINKD.LOG
from 20270101 to 20270102 (not included)
T
expect_text 20261231.BT < "$BBS/.want-dec"
expect_text 20270101.BT < "$BBS/.want-jan1"
expect_text bt/binkd.log < "$BBS/.want-jan2"
expect_files bt binkd.log
# The next day's run cuts 2 January; last December stays where it is.
run_quorvane '2027-01-03 10:00:00'
expect_text 20270102.BT < "$BBS/.want-jan2"
expect_text 20261231.BT < "$BBS/.want-dec"
expect_absent bt/binkd.log
