# 2/5 leaves CHAT, where it stands in full, and changes its password: the
# reply, the notice to the NOTIFY node, the report line, the rewritten
# PASSWORD line; a second request of 2/5 in the same run needs the new password.
source "$SCENARIO_LIB/areamgr.sh"
put_own_address 2 1
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
MATRIX C:\NET
AREAMAINT
NOTIFY 2/100
PASSWORD 2/5 old ; the old one
PASSWORD 12/50 OTHER
T
put_text AREAS.BBS <<'T'
1 CHAT 2/5 7 12/50
2 FILES_ECHO 2/7 5
T
put_request NET/1.MSG "Ann Node" 2/5 OLD "-CHAT" "Password   newpw" "bogus line"
put_request NET/2.MSG "Ann Node" 2/5 NEWPW "AREAS"
put_request NET/3.MSG "Ann Node" 2/5 OLD "+CHAT"
snapshot NET/3.MSG
printf 'Report for 03/12-1989\r\n\r\n' > "$BBS/REPORT.TXT"
run_quorvane '1989-12-04 01:12:00' maint
expect_console_part <<'T'
Scanning "C:\NET" for messages to Quorvane
Found a message : Reading AREAS.BBS
Writing maintained AREAS.BBS
Updating QUORVANE.CTL PASSWORD ENTRYS
T
expect_text AREAS.BBS <<'T'
1 CHAT 2/ 7 12/50
2 FILES_ECHO 2/7 5
T
expect_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
MATRIX C:\NET
AREAMAINT
NOTIFY 2/100
PASSWORD 2/5 NEWPW
PASSWORD 12/50 OTHER
T
expect_text REPORT.TXT <<'T'
Report for 03/12-1989

Report for 04/12-1989

2/5 has left CHAT
T
expect_netmail NET/4.MSG "Quorvane 1.0" "Ann Node" "Changes in the echo-mail" \
  " 4 Dec 89  1:12:00" 2 1 2 5 384 \
  'Conference "CHAT" dropped.' \
  'Sorry, but I don'"'"'t know how to BOGUS LINE ' \
  'Instructions of use:' \
  '+netname            Join a conference.' \
  '-netname            Leave a conference.' \
  'PASSWORD password   Change your password.' \
  'AREAS               List of the areas I know' \
  'RESCAN netname n    Re-scan the n last msgs. in area netname' '' \
  'Your password has been changed to "NEWPW"' '' \
  'Here follows a list of the conferences to which you are currently linked:' '' \
  FILES_ECHO \
  '' 'Hope to hear from you again some time.' '' 'Quorvane   (at your service)' ''
expect_netmail NET/5.MSG "Quorvane 1.0" "SysOp" "Changes in the echo-mail" \
  " 4 Dec 89  1:12:00" 2 1 2 100 384 \
  'Conference "CHAT" dropped.' \
  'Here follows a list of the conferences to which 2/5 is currently linked:' '' \
  FILES_ECHO \
  '' 'This message was created by Quorvane 1.0' ''
expect_netmail NET/6.MSG "Quorvane 1.0" "Ann Node" "Changes in the echo-mail" \
  " 4 Dec 89  1:12:00" 2 1 2 5 384 \
  'Here follows a list of the conferences to which you are currently linked:' '' \
  FILES_ECHO CHAT FILES_ECHO \
  '' 'Hope to hear from you again some time.' '' 'Quorvane   (at your service)' ''
# The old password no longer opens anything: marked received, no answer.
expect_received NET/3.MSG
[ "$(ls "$BBS/NET" | tr '\n' ' ')" = "1.MSG 2.MSG 3.MSG 4.MSG 5.MSG 6.MSG " ] ||
  fail "netmail folder holds $(ls "$BBS/NET")"
