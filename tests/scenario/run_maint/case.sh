# A MAINT run over a BBS on which every job is configured: only the area
# manager, which answers the request from this system's address in
# CONFIG.BBS. The report gets a header of its own and nothing else; the run
# state, the lists, users, log, message base and robot files stay as they are.
source "$SCENARIO_LIB/run.sh"
put_whole_bbs
printf 'lines of the full run\r\n' > "$BBS/REPORT.TXT"
put_last_nights_state
snapshot_bbs
run_quorvane '1989-12-04 12:00:00' MAINT
expect_console < <(start_banner; whole_bbs_areamgr_console)
expect_text REPORT.TXT <<'T'
lines of the full run
Report for 04/12-1989

T
expect_request_answered NET/2.MSG ' 4 Dec 89 12:00:00'
expect_changed_only REPORT.TXT AREAS.BBS NET/1.MSG NET/2.MSG
