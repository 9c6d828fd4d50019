# QUORVANE_CASE=lower: the names Quorvane makes (flow, request, netmail and
# run-state files) are lower case; the files it moves keep the names they had,
# so the mailer sends HOLD1.ZIP under that name.
source "$SCENARIO_LIB/robot.sh"
put_robot_system <<'T'
OUTBOUND C:\OUT
INBOUND C:\IN
FORWARDDIR C:\FWD
FORWARDMSG FWD.MSG
MATRIX C:\MAIL
FORWARD *.ZIP 2/5
GETFILE FILES 2/7 MONDAY
T
put_text FWD.MSG <<'T'
$fl
T
mkdir -p "$BBS/IN" "$BBS/FWD" "$BBS/OUT" "$BBS/MAIL"
printf 'one' > "$BBS/IN/HOLD1.ZIP"
printf 'two' > "$BBS/IN/Mixed.Zip"
export QUORVANE_CASE=lower
run_quorvane '1989-12-04 12:00:00' ROBOT
unset QUORVANE_CASE
[ "$(cd "$BBS/FWD" && ls | tr '\n' ' ')" = 'HOLD1.ZIP Mixed.Zip ' ] ||
  fail "moved files renamed: $(ls "$BBS/FWD")"
[ -z "$(ls "$BBS/IN")" ] || fail "inbound not emptied: $(ls "$BBS/IN")"
[ "$(cd "$BBS/OUT" && ls | tr '\n' ' ')" = '00020005.hlo 00020007.flo 00020007.req ' ] ||
  fail "outbound names: $(ls "$BBS/OUT")"
[ "$(cd "$BBS/MAIL" && ls | tr '\n' ' ')" = '2.msg 3.msg ' ] || fail "netmail names: $(ls "$BBS/MAIL")"
[ -f "$BBS/quorvane.dat" ] || fail "run state not named in lower case: $(ls "$BBS")"
expect_text OUT/00020005.hlo <<'T'
C:\FWD\HOLD1.ZIP
C:\FWD\Mixed.Zip
T
