# Both words: both robots and the run state; the stored log stamp is kept.
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
T
put_hex QUORVANE.DAT <<'T'
0f 32 31 2d 4e 4f 56 2d 38 39 20 32 33 3a 31 30
c5 07 0b 00 15 00 17 00 0a 00 00 00
T
run_quorvane '1989-12-04 01:12:00' ROBOT MAINT
expect_hex QUORVANE.DAT <<'T'
0f 32 31 2d 4e 4f 56 2d 38 39 20 32 33 3a 31 30
c5 07 0c 00 04 00 01 00 0c 00 00 00
T
expect_absent REPORT.TXT
