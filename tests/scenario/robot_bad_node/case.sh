# A node text that is no address stops the run at the first file sent to it:
# no flow line is made (they are made once the run has found them all) and
# the run state is not written, so the next run queues each file once.
source "$SCENARIO_LIB/robot.sh"
put_robot_system <<'T'
REPORT REPORT.TXT
OUTBOUND C:\OUT
FORWARDDIR C:\FWD
FORWARD *.ZIP 2/5 2-6
T
put_hex QUORVANE.DAT <<'T'
0f 30 31 2d 4a 41 4e 2d 38 30 20 30 30 3a 30 30
c5 07 0c 00 03 00 12 00 00 00 00 00
T
snapshot QUORVANE.DAT
mkdir -p "$BBS/FWD" "$BBS/OUT"
printf 'x' > "$BBS/FWD/NEW.ZIP"; touch -d '1989-12-04 09:00:00 UTC' "$BBS/FWD/NEW.ZIP"

run_quorvane '1989-12-04 12:00:00'
expect_lines_from - 'Looking for files to forward in "C:\FWD"' <<'T'
Looking for files to forward in "C:\FWD"
FORWARDING "C:\FWD\NEW.ZIP" TO "2/5"
FORWARDING "C:\FWD\NEW.ZIP" TO "2-6"
THE SPECIFIED NET "" IS INVALID
T
expect_lines_from REPORT.TXT "I've forwarded the following:" <<'T'
I've forwarded the following:
C:\FWD\NEW.ZIP                 TO 2/5.
C:\FWD\NEW.ZIP                 TO 2-6.
T
expect_absent OUT/00020005.HLO
expect_unchanged QUORVANE.DAT
