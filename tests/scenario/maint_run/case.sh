# A MAINT run leaves the run state alone and appends to the report.
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
T
put_hex QUORVANE.DAT <<'T'
0f 32 31 2d 4e 4f 56 2d 38 39 20 32 33 3a 31 30
c5 07 0b 00 15 00 17 00 0a 00 00 00
T
snapshot QUORVANE.DAT
printf 'kept\r\n' > "$BBS/REPORT.TXT"
run_quorvane '1989-12-04 01:12:00' Maint
expect_unchanged QUORVANE.DAT
expect_text REPORT.TXT <<'T'
kept
Report for 04/12-1989

T
