# A short QUORVANE.DAT counts as missing: the full run writes a fresh record.
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
T
put_hex QUORVANE.DAT <<'T'
0f 32 31 2d 4e 4f 56 2d 38 39
T
run_quorvane '1989-12-04 01:12:00'
expect_hex QUORVANE.DAT <<'T'
0f 30 31 2d 4a 41 4e 2d 38 30 20 30 30 3a 30 30
c5 07 0c 00 04 00 01 00 0c 00 00 00
T
