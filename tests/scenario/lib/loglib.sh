# Helpers of the loglib_* cases: the log library is the run's last job.

source "$SCENARIO_LIB/msgbase.sh"  # expect_console_tail

# expect_console_from FIRST_LINE: stdin is the console from the line equal to
# FIRST_LINE to the end.
expect_console_from() { expect_console_tail "$1\$"; }

# expect_files DIR NAME...: DIR holds exactly these files (hidden ones too).
expect_files() {
  local dir=$1; shift
  local want got
  want=$(printf '%s\n' "$@" | sort)
  got=$(cd "$BBS/$dir" && find . -maxdepth 1 -type f -printf '%f\n' | sort)
  [ "$got" = "$want" ] || { fail "files in $dir differ:"; diff <(echo "$want") <(echo "$got"); }
}
