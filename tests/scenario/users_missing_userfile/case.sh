# No USERS.BBS: the marking pass erases the old special list, says so and
# ends; the purge that follows touches nothing, LASTREAD.BBS included.

# put_config LASTREADINUSE: a CONFIG.BBS record of 9711 bytes.
put_config() {
  head -c 9711 /dev/zero > "$BBS/CONFIG.BBS"
  printf "\\x$(printf '%02x' "$1")" |
    dd of="$BBS/CONFIG.BBS" bs=1 seek=805 conv=notrunc 2> /dev/null
}

# expect_lines_from FILE FIRST: stdin holds the lines of FILE (console when
# FILE is -) from the first line equal to FIRST on, as many as stdin has.
expect_lines_from() {
  local want got n
  want=$(cat)
  n=$(printf '%s\n' "$want" | wc -l)
  if [ "$1" = - ]; then got=$(normalised_console); else got=$(tr -d '\r' < "$BBS/$1"); fi
  local first
  first=$(printf '%s' "$2" | sed 's/[][\/.*^$]/\\&/g')
  got=$(printf '%s\n' "$got" | sed -n "/^$first\$/,\$p" | head -n "$n")
  if [ "$got" != "$want" ]; then
    fail "$1 from \"$2\" differs:"
    diff <(echo "$want") <(echo "$got") | head -20
  fi
}

put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
OUTPUTFILE FILES.TXT
REPORT REPORT.TXT
MARKUSER 30 10 5
SPECLIST LIST10.TXT 10
PURGEUSER
T
put_text FLSEARCH.CTL < /dev/null
put_config 1
put_text LIST10.TXT <<'T'
last run's list
T
printf 'last-read pointers' > "$BBS/LASTREAD.BBS"
snapshot LASTREAD.BBS

run_quorvane '1989-12-04 01:12:00'

expect_absent USERS.BBS
expect_absent LIST10.TXT
expect_unchanged LASTREAD.BBS
expect_lines_from - 'Flagging old users for deletion' <<'T'
Flagging old users for deletion
Creating special user list
THE USERFILE COULD NOT BE FUOND
Purging User List
T
# After the heading the pass writes nothing more to the report.
expect_lines_from REPORT.TXT 'The following user(s) has been marked due to inactivity:' <<'T'
The following user(s) has been marked due to inactivity:
T
if grep -q -e 'NONE' -e 'has been created' -e 'has been purged' "$BBS/REPORT.TXT"; then
  fail "REPORT.TXT names lists or a purge"
fi
