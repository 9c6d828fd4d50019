# A run without action words on a first run: report created, run state written.
source "$SCENARIO_LIB/console.sh"
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
T
put_text FLSEARCH.CTL < /dev/null
echo "old report that a full run replaces" > "$BBS/REPORT.TXT"
run_quorvane '1989-12-04 01:12:00'
expect_console < <(start_banner; empty_file_list_console 04/12-1989)
expect_text REPORT.TXT <<'T'
Report for 04/12-1989

I've found 0 Kilobytes in 0 files..

T
# Default log stamp, then 1989-12-04 01:12:00 as six 16-bit words.
expect_hex QUORVANE.DAT <<'T'
0f 30 31 2d 4a 41 4e 2d 38 30 20 30 30 3a 30 30
c5 07 0c 00 04 00 01 00 0c 00 00 00
T
