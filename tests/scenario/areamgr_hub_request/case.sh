# 2/9 asks for a conference this system lacks: the reply says so, and the
# hub 3/10 gets an order with the return path; then the hub's linked answer
# adds the conference as passed through and goes on down to 2/9.
source "$SCENARIO_LIB/areamgr.sh"
put_own_address 2 1
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
MATRIX C:\NET
AREAMAINT 3/10 tohub
PASSWORD 2/9 SECRET
PASSWORD 3/10 FROMHUB
T
put_text AREAS.BBS <<'T'
1 ECHO 2/9
T
put_request NET/1.MSG "Joe Sysop" 2/9 SECRET "+NEWECHO"
run_quorvane '1989-12-04 01:12:00' MAINT
expect_netmail NET/2.MSG Quorvane Quorvane TOHUB " 4 Dec 89  1:12:00" 2 1 3 10 384 \
  'Dear SysOp.' '' \
  'Please ignore this message, it is a message created by Quorvane, to find' \
  'a conference named "NEWECHO".' \
  '------------------------------------------------------------------------------' \
  '\001QVREQ:NEWECHO' '\001QVPATH: 2/9 2/1' ''
expect_netmail NET/3.MSG "Quorvane 1.0" "Joe Sysop" "Changes in the echo-mail" \
  " 4 Dec 89  1:12:00" 2 1 2 9 384 \
  'Unknown netname "NEWECHO"' "But i'll try to find it for you" \
  'Here follows a list of the conferences to which you are currently linked:' '' \
  ECHO \
  '' 'Hope to hear from you again some time.' '' 'Quorvane   (at your service)' ''
expect_text AREAS.BBS <<'T'
1 ECHO 2/9
T

# The hub's answer, as its area manager writes it.
netmail_bytes '\r\n' Quorvane Quorvane FROMHUB " 4 Dec 89  3:00:00" 3 10 2 1 128 \
  'Dear SysOp.' '' \
  'Please ignore this message, it is a message created by Quorvane, to find' \
  'a conference named "NEWECHO".' \
  '------------------------------------------------------------------------------' \
  '\001QVLINK: NEWECHO' '\001QVPATH: 2/9' '' > "$BBS/NET/4.MSG"
run_quorvane '1989-12-04 04:00:00' MAINT
expect_text AREAS.BBS <<'T'
1 ECHO 2/9
P NEWECHO 3/10 2/9
T
expect_netmail NET/5.MSG Quorvane Quorvane TOHUB " 4 Dec 89  4:00:00" 2 1 2 9 384 \
  'Dear SysOp.' '' \
  'Please ignore this message, it is a message created by Quorvane, to find' \
  'a conference named "NEWECHO".' \
  '------------------------------------------------------------------------------' \
  '\001QVLINK: NEWECHO' '\001QVPATH:' ''
[ "$(ls "$BBS/NET" | tr '\n' ' ')" = "1.MSG 2.MSG 3.MSG 4.MSG 5.MSG " ] || fail "folder holds $(ls "$BBS/NET")"
