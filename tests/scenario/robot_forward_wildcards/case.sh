# FORWARD masks match as on DOS: name and extension apart, a ? also takes
# nothing at the end of its part, "*." names files without an extension,
# and a long host name matches with its parts as long as they are.
source "$SCENARIO_LIB/robot.sh"
source "$SCENARIO_LIB/console.sh"
put_robot_system <<'T'
OUTBOUND C:\OUT
FORWARDDIR C:\FWD
FORWARD NEW?.ZIP 2/5
FORWARD NEWS????.TXT 2/6
FORWARD NODEDIFF.A?? 2/7
FORWARD *. 2/8
FORWARD NEWSLETTER.* 2/9
T
mkdir -p "$BBS/FWD" "$BBS/OUT"
for name in NEW.ZIP NEW1.ZIP NEW12.ZIP NABC.ZIP NEWS.TXT NEWS1.TXT NEWS1234.TXT \
  NODEDIFF.A NODEDIFF.A1 NODEDIFF.A12 README newsletter.txt; do
  printf '%s' "$name" > "$BBS/FWD/$name"
done

run_quorvane '1989-12-04 12:00:00' ROBOT
expect_console < <(start_banner; cat <<'T'
Looking for files to forward in "C:\FWD"
FORWARDING "C:\FWD\NEW.ZIP" TO "2/5"
FORWARDING "C:\FWD\NEW1.ZIP" TO "2/5"
FORWARDING "C:\FWD\NEWS.TXT" TO "2/6"
FORWARDING "C:\FWD\NEWS1.TXT" TO "2/6"
FORWARDING "C:\FWD\NEWS1234.TXT" TO "2/6"
FORWARDING "C:\FWD\NODEDIFF.A" TO "2/7"
FORWARDING "C:\FWD\NODEDIFF.A1" TO "2/7"
FORWARDING "C:\FWD\NODEDIFF.A12" TO "2/7"
FORWARDING "C:\FWD\README" TO "2/8"
FORWARDING "C:\FWD\newsletter.txt" TO "2/9"
T
)
expect_text OUT/00020005.HLO <<'T'
C:\FWD\NEW.ZIP
C:\FWD\NEW1.ZIP
T
expect_text OUT/00020006.HLO <<'T'
C:\FWD\NEWS.TXT
C:\FWD\NEWS1.TXT
C:\FWD\NEWS1234.TXT
T
expect_text OUT/00020007.HLO <<'T'
C:\FWD\NODEDIFF.A
C:\FWD\NODEDIFF.A1
C:\FWD\NODEDIFF.A12
T
expect_text OUT/00020008.HLO <<'T'
C:\FWD\README
T
expect_text OUT/00020009.HLO <<'T'
C:\FWD\newsletter.txt
T
