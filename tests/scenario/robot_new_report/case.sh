# A robot run whose report file does not exist yet creates it.
put_text QUORVANE.CTL <<'T'
REPORT LOGS\ROBOT.LOG
MAXLEVEL 10
T
mkdir -p "$BBS/logs"
run_quorvane '2026-12-22 10:00:00' ROBOT
expect_text logs/ROBOT.LOG <<'T'
Report for 22/12-2026

T
expect_hex QUORVANE.DAT <<'T'
0f 30 31 2d 4a 41 4e 2d 38 30 20 30 30 3a 30 30
ea 07 0c 00 16 00 0a 00 00 00 00 00
T
