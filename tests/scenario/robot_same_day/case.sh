# The second robot run of a day: only files newer than the first run are
# forwarded, and the day's request is not made again.
source "$SCENARIO_LIB/robot.sh"
source "$SCENARIO_LIB/console.sh"
put_robot_system <<'T'
REPORT REPORT.TXT
OUTBOUND C:\OUT
FORWARDDIR C:\FWD
FORWARD NODE*.* 2/5N
GETFILE FILES 2/7 4
T
# The first run of the day ended at 08:00:00.
put_hex QUORVANE.DAT <<'T'
0f 30 31 2d 4a 41 4e 2d 38 30 20 30 30 3a 30 30
c5 07 0c 00 04 00 08 00 00 00 00 00
T
printf 'Report for 04/12-1989\r\n\r\n' > "$BBS/REPORT.TXT"
mkdir -p "$BBS/FWD" "$BBS/OUT"
printf 'C:\\FWD\\NODEDIFF.A48\r\n' > "$BBS/OUT/00020005.FLO"
printf 'x' > "$BBS/FWD/NODEDIFF.A48"; touch -d '1989-12-04 07:59:58 UTC' "$BBS/FWD/NODEDIFF.A48"
printf 'y' > "$BBS/FWD/NODELIST.338"; touch -d '1989-12-04 08:00:02 UTC' "$BBS/FWD/NODELIST.338"
printf 'z' > "$BBS/FWD/OTHER.338"; touch -d '1989-12-04 09:00:00 UTC' "$BBS/FWD/OTHER.338"

run_quorvane '1989-12-04 10:30:00' ROBOT
expect_console < <(start_banner; cat <<'T'
Looking for files to forward in "C:\FWD"
FORWARDING "C:\FWD\NODELIST.338" TO "2/5N"
T
)
expect_text REPORT.TXT <<'T'
Report for 04/12-1989

Report for 04/12-1989

I've forwarded the following:
C:\FWD\NODELIST.338            TO 2/5N.
T
expect_text OUT/00020005.FLO <<'T'
C:\FWD\NODEDIFF.A48
C:\FWD\NODELIST.338
T
expect_absent OUT/00020007.FLO
expect_absent OUT/00020007.REQ
expect_hex QUORVANE.DAT <<'T'
0f 30 31 2d 4a 41 4e 2d 38 30 20 30 30 3a 30 30
c5 07 0c 00 04 00 0a 00 1d 00 3b 00
T
