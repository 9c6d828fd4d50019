# --help and --version answer on the console and do nothing else: no banner,
# no control file read, no file written, wherever they stand among the words.
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
T
put_text FLSEARCH.CTL < /dev/null
source "$SCENARIO_LIB/tree.sh"
tree_sum > "$BBS/.sums/before"
for args in --version 'ROBOT --version -ALT.CTL' '--what-if --version'; do
  run_quorvane '1989-12-04 01:12:00' $args
  expect_console <<<'quorvane 1.0'
done
for args in --help 'MAINT --help --version'; do
  run_quorvane '1989-12-04 01:12:00' $args
  [ "$(head -n 1 "$CONSOLE")" = 'Usage: quorvane [--what-if] [ROBOT] [MAINT] [-NAME.CTL]' ] ||
    fail "$args: usage line is $(head -n 1 "$CONSOLE")"
  grep -q 'Quorvane ver' "$CONSOLE" && fail "$args: the run started"
done
expect_tree_unchanged
expect_absent REPORT.TXT
expect_absent QUORVANE.DAT
# Any other word with two dashes is still a DOS word: "--HELP" is the control file "-HELP".
run_quorvane '1989-12-04 01:12:00' --HELP
expect_console_part <<<'Quorvane ver 1.0'
