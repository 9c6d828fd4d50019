# A full run on a Monday: the received file is moved, adopted into FILES.BBS
# and forwarded with the file that is newer than the last run; each node's
# SysOp gets a notice; the day's request and send are queued.
source "$SCENARIO_LIB/robot.sh"
source "$SCENARIO_LIB/console.sh"
put_robot_system <<'T'
REPORT REPORT.TXT
OUTBOUND C:\OUT\
INBOUND C:\IN
FORWARDDIR C:\FWD
FORWARDMSG FWD.MSG
MATRIX C:\MAIL
FORWARDADOPT From the net
FORWARD *.ZIP 2/5 2/6C
GETFILE FILES 2/7 MONDAY
GETFILE NODELIST 2/7 TUESDAY
SENDFILE C:\FILES\NEWS.TXT 2/7 4/12
T
put_text FWD.MSG <<'T'
Hello,
$fl is waiting for you ($fl).
T
# The last run ended on 3 December 1989 at 18:00:00.
put_hex QUORVANE.DAT <<'T'
0f 30 31 2d 4a 41 4e 2d 38 30 20 30 30 3a 30 30
c5 07 0c 00 03 00 12 00 00 00 00 00
T
mkdir -p "$BBS/IN" "$BBS/FWD" "$BBS/OUT" "$BBS/MAIL"
printf 'received' > "$BBS/IN/NEW.ZIP"; touch -d '1989-11-01 10:00:00 UTC' "$BBS/IN/NEW.ZIP"
printf 'kept' > "$BBS/IN/README.TXT"
printf 'fresh' > "$BBS/FWD/FRESH.ZIP"; touch -d '1989-12-03 18:00:02 UTC' "$BBS/FWD/FRESH.ZIP"
printf 'old' > "$BBS/FWD/OLD.ZIP"; touch -d '1989-12-03 18:00:00 UTC' "$BBS/FWD/OLD.ZIP"
printf '\x01\x02' > "$BBS/MAIL/7.MSG"

run_quorvane '1989-12-04 12:00:00' ROBOT
expect_console < <(start_banner; cat <<'T'
Scanning "C:\IN" for files to move to "C:\FWD"
NEW.ZIP moved from C:\IN to C:\FWD
Looking for files to forward in "C:\FWD"
FORWARDING "C:\FWD\FRESH.ZIP" TO "2/5"
FORWARDING "C:\FWD\FRESH.ZIP" TO "2/6C"
FORWARDING "C:\FWD\NEW.ZIP" TO "2/5"
FORWARDING "C:\FWD\NEW.ZIP" TO "2/6C"
Making File Request
Requesting "FILES" from node 2/7
Forwarding Time Specified File
Sending "C:\FILES\NEWS.TXT" to node 2/7
T
)
expect_text REPORT.TXT <<'T'
Report for 04/12-1989

NEW.ZIP moved from C:\IN to C:\FWD
I've forwarded the following:
C:\FWD\FRESH.ZIP               TO 2/5.
C:\FWD\FRESH.ZIP               TO 2/6C.
C:\FWD\NEW.ZIP                 TO 2/5.
C:\FWD\NEW.ZIP                 TO 2/6C.
Requested FILES from 2/7
Sent C:\FILES\NEWS.TXT to 2/7
T
expect_text OUT/00020005.HLO <<'T'
C:\FWD\FRESH.ZIP
C:\FWD\NEW.ZIP
T
expect_text OUT/00020006.CLO <<'T'
C:\FWD\FRESH.ZIP
C:\FWD\NEW.ZIP
T
expect_text OUT/00020007.FLO <<'T'
C:\FILES\NEWS.TXT
T
expect_text OUT/00020007.REQ <<'T'
FILES
T
expect_text FWD/FILES.BBS <<'T'
NEW.ZIP      FROM THE NET
T
expect_absent IN/NEW.ZIP
[ "$(cat "$BBS/FWD/NEW.ZIP")" = received ] || fail "FWD/NEW.ZIP lost its bytes"
# Stamped one 2-second step before the run: below the cut-off it leaves
# (11:59:59), so the next run does not queue it again.
[ "$(TZ=UTC stat -c %y "$BBS/FWD/NEW.ZIP" | cut -c1-19)" = '1989-12-04 11:59:58' ] ||
  fail "FWD/NEW.ZIP is dated $(TZ=UTC stat -c %y "$BBS/FWD/NEW.ZIP")"
[ -f "$BBS/IN/README.TXT" ] || fail "IN/README.TXT was moved"
D=' 4 Dec 89 12:00:00'
expect_notice MAIL/8.MSG "$D" 2 9 2 5 384 "Sam Sysop" Hello, \
  'FRESH.ZIP is waiting for you (FRESH.ZIP).' '' '--- Quorvane 1.0'
expect_notice MAIL/9.MSG "$D" 2 9 2 6 386 "Sam Sysop" Hello, \
  'FRESH.ZIP is waiting for you (FRESH.ZIP).' '' '--- Quorvane 1.0'
expect_notice MAIL/10.MSG "$D" 2 9 2 5 384 "Sam Sysop" Hello, \
  'NEW.ZIP is waiting for you (NEW.ZIP).' '' '--- Quorvane 1.0'
expect_notice MAIL/11.MSG "$D" 2 9 2 6 386 "Sam Sysop" Hello, \
  'NEW.ZIP is waiting for you (NEW.ZIP).' '' '--- Quorvane 1.0'
expect_absent MAIL/12.MSG
expect_hex QUORVANE.DAT <<'T'
0f 30 31 2d 4a 41 4e 2d 38 30 20 30 30 3a 30 30
c5 07 0c 00 04 00 0b 00 3b 00 3b 00
T
