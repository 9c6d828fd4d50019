# binkd is in a session with 2/5 when the robot starts; a second later it
# has sent the flow file's file, erases the flow file and drops the node's
# busy flag: the robot waits for the flag, takes it, queues the new file in
# a new flow file and removes the flag again. The outbound was read before
# binkd erased them, so neither may be taken as still standing.
source "$SCENARIO_LIB/robot.sh"
put_robot_system <<'T'
OUTBOUND C:\OUT
FORWARDDIR C:\FWD
FORWARD *.ZIP 2/5
T
mkdir -p "$BBS/FWD" "$BBS/OUT"
printf 'one' > "$BBS/FWD/NEW.ZIP"
printf '12345\n' > "$BBS/OUT/00020005.bsy"
printf 'C:\\FWD\\SENT.ZIP\r\n' > "$BBS/OUT/00020005.HLO"
(sleep 1; rm -f "$BBS/OUT/00020005.HLO" "$BBS/OUT/00020005.bsy") &
mailer=$!
run_quorvane '1989-12-04 12:00:00' ROBOT
wait "$mailer"
grep -q 'FORWARDING "C:\\FWD\\NEW.ZIP" TO "2/5"' "$CONSOLE" || fail "not forwarded: $(tr -d '\r' < "$CONSOLE")"
grep -qi 'busy\|COULD NOT\|LEFT FOR' "$CONSOLE" && fail "refused: $(grep -ai 'busy\|could not\|left for' "$CONSOLE")"
[ "$(cd "$BBS/OUT" && ls | tr '\n' ' ')" = '00020005.HLO ' ] ||
  fail "outbound: $(ls "$BBS/OUT")"
expect_text OUT/00020005.HLO <<'T'
C:\FWD\NEW.ZIP
T
