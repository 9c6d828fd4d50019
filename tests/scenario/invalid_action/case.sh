# An unknown action word ends the run before anything is written.
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
T
run_quorvane '1989-12-04 01:12:00' robot foo
# Fed by redirection, not a pipe, so that a failure counts in this shell.
expect_console < <(printf '\\e[2J\nQuorvane ver 1.0\nSetting up\nAvailiable memory : N bytes\nTHE ACTION "FOO" IS INVALID. VALID COMMANDS ARE :\n\rROBOT         FOR FORWARDING FILES\n\rMAINT         FOR MAINTAINING AREAS\n')
expect_absent REPORT.TXT
expect_absent QUORVANE.DAT
