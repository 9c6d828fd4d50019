# A MAINT run over a BBS on which every job is configured: only the area
# manager, which answers the request from this system's address in
# CONFIG.BBS. The report gets a header of its own and nothing else; the run
# state, the lists, users, log, message base and robot files stay as they are.
source "$SCENARIO_LIB/run.sh"
put_whole_bbs
printf 'lines of the full run\r\n' > "$BBS/REPORT.TXT"
put_hex QUORVANE.DAT <<'T'
0f 30 33 2d 44 65 63 2d 38 39 20 32 30 3a 30 35
c5 07 0c 00 03 00 17 00 00 00 00 00
T
snapshot_bbs
run_quorvane '1989-12-04 12:00:00' MAINT
expect_console <<'T'
\e[2J
Quorvane ver 1.0
Setting up
Availiable memory : N bytes
Memory left : N bytes
Scanning "C:\NET" for messages to Quorvane
Found a message : Reading AREAS.BBS
2/9 has joined FILES_ECHO
Writing maintained AREAS.BBS
T
expect_text REPORT.TXT <<'T'
lines of the full run
Report for 04/12-1989

T
expect_request_answered NET/2.MSG ' 4 Dec 89 12:00:00'
expect_changed_only REPORT.TXT AREAS.BBS NET/1.MSG NET/2.MSG
