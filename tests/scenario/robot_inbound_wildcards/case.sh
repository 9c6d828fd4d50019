# The inbound is searched with the FORWARD masks as on DOS: only the names a
# mask matches move, whatever their case; the rest stay in the inbound.
source "$SCENARIO_LIB/robot.sh"
source "$SCENARIO_LIB/console.sh"
put_robot_system <<'T'
OUTBOUND C:\OUT
INBOUND C:\IN
FORWARDDIR C:\FWD
FORWARD N*W.ZIP 2/5
FORWARD NEWS????.TXT 2/6
FORWARD *. 2/7
T
mkdir -p "$BBS/IN" "$BBS/FWD" "$BBS/OUT"
moved="NABC.ZIP NEW.ZIP new1.zip NEW12.ZIP NEWS.TXT NEWS1.TXT news1234.txt README"
kept="NODEDIFF.A NODEDIFF.A12 NEWS12345.TXT newsletter.txt OTHER.ZIP"
for name in $moved $kept; do printf '%s' "$name" > "$BBS/IN/$name"; done

run_quorvane '1989-12-04 12:00:00' ROBOT
expect_console < <(start_banner; cat <<'T'
Scanning "C:\IN" for files to move to "C:\FWD"
NABC.ZIP moved from C:\IN to C:\FWD
NEW.ZIP moved from C:\IN to C:\FWD
NEW12.ZIP moved from C:\IN to C:\FWD
new1.zip moved from C:\IN to C:\FWD
NEWS.TXT moved from C:\IN to C:\FWD
NEWS1.TXT moved from C:\IN to C:\FWD
news1234.txt moved from C:\IN to C:\FWD
README moved from C:\IN to C:\FWD
Looking for files to forward in "C:\FWD"
FORWARDING "C:\FWD\NABC.ZIP" TO "2/5"
FORWARDING "C:\FWD\NEW.ZIP" TO "2/5"
FORWARDING "C:\FWD\NEW12.ZIP" TO "2/5"
FORWARDING "C:\FWD\new1.zip" TO "2/5"
FORWARDING "C:\FWD\NEWS.TXT" TO "2/6"
FORWARDING "C:\FWD\NEWS1.TXT" TO "2/6"
FORWARDING "C:\FWD\news1234.txt" TO "2/6"
FORWARDING "C:\FWD\README" TO "2/7"
T
)
for name in $moved; do
  expect_absent "IN/$name"
  [ "$(cat "$BBS/FWD/$name" 2> /dev/null)" = "$name" ] || fail "FWD/$name missing or changed"
done
for name in $kept; do
  [ -f "$BBS/IN/$name" ] || fail "IN/$name was moved"
  expect_absent "FWD/$name"
done
