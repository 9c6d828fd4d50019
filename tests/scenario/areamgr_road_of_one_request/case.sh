# The SysOp of 2/9 asks for FILES_ECHO; a MAINT run links him, answers him
# and marks his request received. A second run finds nothing to do.
source "$SCENARIO_LIB/areamgr.sh"
source "$SCENARIO_LIB/console.sh"
put_own_address 2 1
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
MATRIX C:\net
AREAMAINT
PASSWORD 2/9 SECRET
T
put_text AREAS.BBS <<'T'
My BBS 2/1
1 FILES_ECHO 2/5 7   
2 CHAT 2/9 3/1

P PASSED 2/1 9
T
put_request NET/7.MSG "Joe Sysop" 2/9 secret "+files_echo"
snapshot NET/7.MSG
run_quorvane '1989-12-04 01:12:00' MAINT
expect_console < <(start_banner; cat <<'T'
Scanning "C:\NET" for messages to Quorvane
Found a message : Reading AREAS.BBS
2/9 has joined FILES_ECHO
Writing maintained AREAS.BBS
T
)
expect_text AREAS.BBS <<'T'
My BBS 2/1
1 FILES_ECHO 2/5 7 9
2 CHAT 2/9 3/1

P PASSED 2/1 9
T
expect_netmail NET/8.MSG "Quorvane 1.0" "Joe Sysop" "Changes in the echo-mail" \
  " 4 Dec 89  1:12:00" 2 1 2 9 384 \
  'Conference "FILES_ECHO" added.' \
  'Here follows a list of the conferences to which you are currently linked:' '' \
  FILES_ECHO CHAT PASSED \
  '' 'Hope to hear from you again some time.' '' 'Quorvane   (at your service)' ''
expect_received NET/7.MSG
expect_text REPORT.TXT <<'T'
Report for 04/12-1989

T
expect_absent QUORVANE.DAT
[ "$(ls "$BBS/NET")" = "$(printf '7.MSG\n8.MSG')" ] || fail "netmail folder holds $(ls "$BBS/NET")"

snapshot AREAS.BBS
snapshot NET/8.MSG
run_quorvane '1989-12-05 01:12:00' MAINT
expect_console_part <<'T'
Scanning "C:\NET" for messages to Quorvane
T
expect_unchanged AREAS.BBS
expect_unchanged NET/8.MSG
[ "$(ls "$BBS/NET")" = "$(printf '7.MSG\n8.MSG')" ] || fail "second run wrote $(ls "$BBS/NET")"
