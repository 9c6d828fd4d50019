# No USERS.BBS: the marking pass erases the old special list, says so and
# ends; the purge that follows touches nothing, LASTREAD.BBS included.
source "$SCENARIO_LIB/users.sh"

put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
OUTPUTFILE FILES.TXT
REPORT REPORT.TXT
MARKUSER 30 10 5
SPECLIST LIST10.TXT 10
PURGEUSER
T
put_text FLSEARCH.CTL < /dev/null
put_config 1
put_text LIST10.TXT <<'T'
last run's list
T
printf 'last-read pointers' > "$BBS/LASTREAD.BBS"
snapshot LASTREAD.BBS

run_quorvane '1989-12-04 01:12:00'

expect_absent USERS.BBS
expect_absent LIST10.TXT
expect_unchanged LASTREAD.BBS
expect_lines_from - 'Flagging old users for deletion' <<'T'
Flagging old users for deletion
Creating special user list
THE USERFILE COULD NOT BE FUOND
Purging User List
T
# After the heading the pass writes nothing more to the report.
expect_lines_from REPORT.TXT 'The following user(s) has been marked due to inactivity:' <<'T'
The following user(s) has been marked due to inactivity:
T
if grep -q -e 'NONE' -e 'has been created' -e 'has been purged' "$BBS/REPORT.TXT"; then
  fail "REPORT.TXT names lists or a purge"
fi
