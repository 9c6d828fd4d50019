# Without AREAS.BBS the area manager stops at the first accepted request and
# leaves it for the next run; a full run goes on with its other jobs.
source "$SCENARIO_LIB/areamgr.sh"
put_own_address 2 1
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
MATRIX C:\NET
AREAMAINT
PASSWORD 2/9 SECRET
T
put_text FLSEARCH.CTL < /dev/null
put_request NET/1.MSG "Joe Sysop" 2/9 SECRET "+ECHO"
snapshot NET/1.MSG
run_quorvane '1989-12-04 01:12:00'
expect_console_tail 'Scanning "C' <<'T'
Scanning "C:\NET" for messages to Quorvane
Found a message : Reading AREAS.BBS
THE FILE AREAS.BBS COULD NOT BE OPENED --- EXITING
T
expect_unchanged NET/1.MSG
expect_absent AREAS.BBS
[ "$(ls "$BBS/NET")" = "1.MSG" ] || fail "folder holds $(ls "$BBS/NET")"
# The run state is still written after the area manager.
[ -f "$BBS/QUORVANE.DAT" ] || fail "QUORVANE.DAT missing"
