# ROBOT and MAINT together over a BBS on which every job is configured: the
# file robot, then the area manager, which passes over the robot's notice in
# the folder and answers the request under the next number, then the run
# state; nothing else runs. The report is appended to.
source "$SCENARIO_LIB/run.sh"
put_whole_bbs
printf 'lines of the full run\r\n' > "$BBS/REPORT.TXT"
put_last_nights_state
snapshot_bbs
run_quorvane '1989-12-04 12:00:00' MAINT ROBOT
expect_console < <(start_banner; whole_bbs_robot_console; whole_bbs_areamgr_console)
expect_text REPORT.TXT <<'T'
lines of the full run
Report for 04/12-1989

I've forwarded the following:
C:\FWD\SEND.ZIP                TO 2/5.
Requested FILES from 2/7
T
D=' 4 Dec 89 12:00:00'
expect_notice NET/2.MSG "$D" 2 1 2 5 384 'Erik Hansen' 'SEND.ZIP is on its way.' '' '--- Quorvane 1.0'
expect_request_answered NET/3.MSG "$D"
expect_text OUT/00020005.HLO <<'T'
C:\FWD\SEND.ZIP
T
expect_text OUT/00020007.REQ <<'T'
FILES
T
expect_hex QUORVANE.DAT <<'T'
0f 30 33 2d 44 65 63 2d 38 39 20 32 30 3a 30 35
c5 07 0c 00 04 00 0b 00 3b 00 3b 00
T
expect_changed_only REPORT.TXT QUORVANE.DAT AREAS.BBS NET/1.MSG NET/2.MSG NET/3.MSG \
  OUT/00020005.HLO OUT/00020007.FLO OUT/00020007.REQ
