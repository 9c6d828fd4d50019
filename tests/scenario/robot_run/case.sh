# ROBOT in lower case: the report gets a new header at its end, over a Ctrl-Z.
source "$SCENARIO_LIB/console.sh"
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
T
printf 'Report for 03/12-1989\r\n\r\nearlier line\r\n\x1a' > "$BBS/REPORT.TXT"
run_quorvane '1989-12-04 23:59:58' robot
expect_console < <(start_banner)
expect_text REPORT.TXT <<'T'
Report for 03/12-1989

earlier line
Report for 04/12-1989

T
expect_hex QUORVANE.DAT <<'T'
0f 30 31 2d 4a 41 4e 2d 38 30 20 30 30 3a 30 30
c5 07 0c 00 04 00 17 00 3b 00 3a 00
T
