# Marking and purge in one run: a caller marked for inactivity is removed by
# the purge of the same run. LastReadInUse is 0, so LASTREAD.BBS stays as it is.
source "$SCENARIO_LIB/users.sh"

put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
OUTPUTFILE FILES.TXT
REPORT REPORT.TXT
MARKUSER 90
PURGEUSER
T
put_text FLSEARCH.CTL < /dev/null
put_config 0
put_hex USERS.BBS < <(
  users_record "Recent Caller" 11-30-89 10 0 1
  users_record "Silent Caller" 09-05-89 10 0 2
  users_record "Protected Caller" 01-01-89 10 16 3
  users_record "Deleted Caller" 11-30-89 10 1 4
)
printf 'not in step with USERS.BBS' > "$BBS/LASTREAD.BBS"
snapshot LASTREAD.BBS

run_quorvane '1989-12-04 01:12:00'

expect_hex USERS.BBS < <(
  users_record "Recent Caller" 11-30-89 10 0 1
  users_record "Protected Caller" 01-01-89 10 16 3
)
expect_unchanged LASTREAD.BBS
expect_lines_from - 'Flagging old users for deletion' <<'T'
Flagging old users for deletion
Marking user : Silent Caller
Purging User List
T
expect_lines_from REPORT.TXT 'The following user(s) has been marked due to inactivity:' <<'T'
The following user(s) has been marked due to inactivity:
Silent Caller
Your userlist has been purged.
T
