# ROBOT runs over a BBS on which every job is configured: only the file
# robot and the run state. The report of the night's full run gets a new
# header and the robot's lines; the robot sees the stamp of the run before
# it; the run state keeps the log stamp it read. A second ROBOT run of the
# day forwards only the newer file and makes no request again.
source "$SCENARIO_LIB/run.sh"
put_whole_bbs
printf 'Report for 03/12-1989\r\n\r\nlines of the full run\r\n' > "$BBS/REPORT.TXT"
put_last_nights_state
snapshot_bbs
run_quorvane '1989-12-04 12:00:00' robot
expect_console < <(start_banner; whole_bbs_robot_console)
expect_text REPORT.TXT <<'T'
Report for 03/12-1989

lines of the full run
Report for 04/12-1989

I've forwarded the following:
C:\FWD\SEND.ZIP                TO 2/5.
Requested FILES from 2/7
T
expect_notice NET/2.MSG ' 4 Dec 89 12:00:00' 2 1 2 5 384 'Erik Hansen' 'SEND.ZIP is on its way.' \
  '' '--- Quorvane 1.0'
expect_robot_outbound
expect_hex QUORVANE.DAT <<'T'
0f 30 33 2d 44 65 63 2d 38 39 20 32 30 3a 30 35
c5 07 0c 00 04 00 0b 00 3b 00 3b 00
T
# No list, no user, log, message base, area or log library file is touched;
# OUTPUTFILE is not even created.
expect_changed_only REPORT.TXT QUORVANE.DAT NET/2.MSG OUT/00020005.HLO OUT/00020007.FLO \
  OUT/00020007.REQ

mkfile FWD/LATE.ZIP 4 '1989-12-04 12:30:00'
snapshot_bbs
run_quorvane '1989-12-04 13:00:00' ROBOT
expect_lines_from - 'Memory left : N bytes' <<'T'
Memory left : N bytes
Looking for files to forward in "C:\FWD"
FORWARDING "C:\FWD\LATE.ZIP" TO "2/5"
T
[ "$(normalised_console | wc -l)" = 7 ] || fail "the second run wrote more: $(normalised_console)"
expect_lines_from REPORT.TXT 'Requested FILES from 2/7' <<'T'
Requested FILES from 2/7
Report for 04/12-1989

I've forwarded the following:
C:\FWD\LATE.ZIP                TO 2/5.
T
[ "$(tail -n 1 "$BBS/REPORT.TXT")" = $'C:\\FWD\\LATE.ZIP                TO 2/5.\r' ] ||
  fail "report goes on after the second run's lines"
expect_text OUT/00020005.HLO <<'T'
C:\FWD\SEND.ZIP
C:\FWD\LATE.ZIP
T
expect_notice NET/3.MSG ' 4 Dec 89 13:00:00' 2 1 2 5 384 'Erik Hansen' 'LATE.ZIP is on its way.' \
  '' '--- Quorvane 1.0'
expect_hex QUORVANE.DAT <<'T'
0f 30 33 2d 44 65 63 2d 38 39 20 32 30 3a 30 35
c5 07 0c 00 04 00 0c 00 3b 00 3b 00
T
expect_changed_only REPORT.TXT QUORVANE.DAT NET/3.MSG OUT/00020005.HLO
