# A full run with FOLDER, KILLBYAGE and KILLBYNUM: received greetings of the
# greeting board go (also with the line end split over two blocks), board 3
# loses what is older than 30 days, board 4 keeps its 2 newest; deleting only
# marks headers and index entries and lowers the counters.
source "$SCENARIO_LIB/msgbase.sh"
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
FOLDER 2
KILLBYAGE 3 30
KILLBYNUM 4 2
T
put_text FLSEARCH.CTL < /dev/null
build() {  # DIR
  new_base "$1"
  add_message "$1" 1 2 24 12-04-89 'Ann' 'Welcome\r\n\r\n--- Quorvane 1.0\r\n'
  add_message "$1" 2 2 8 12-04-89 'Bob' 'Welcome\r\n\r\n--- Quorvane 1.0\r\n'   # not received
  add_message "$1" 3 1 24 12-04-89 'Cid' '--- Quorvane 1.0\r\n'                 # another board
  add_message "$1" 4 2 24 12-04-89 'Dan' 'Hi\r' '\n--- Quorvane 1.0\r\n'
  add_message "$1" 5 2 24 12-04-89 'Eve' 'Hi\r\n --- Quorvane 1.0\r\n'         # blank in front
  add_message "$1" 6 3 0 02-12-90 'All' 'one day too old\r\n'
  add_message "$1" 7 3 0 02-13-90 'All' 'the cut-off day stays\r\n'
  for n in 8 9 10 11; do add_message "$1" $n 4 0 03-01-90 'All'; done
  write_info "$1" 1 11 11 1=1 2=4 3=2 4=4
}
build "$BBS"
snapshot MSGTXT.BBS
snapshot MSGTOIDX.BBS
want="$BBS/.want"
build "$want"
mark_deleted "$want" 0 3 5 7 8
write_info "$want" 1 11 6 1=1 2=2 3=1 4=2
run_quorvane '1990-03-15 10:00:00'
expect_base "$want"
expect_unchanged MSGTXT.BBS
expect_unchanged MSGTOIDX.BBS
# The progress shows the number of the header read before: first the last one.
expect_console_tail 'Deleting RECEIVED' < <(printf '%s\n' 'Deleting RECEIVED Thanks/Welcome messages in message board 2.' \
  'And performing killing by date/number, if needed.' \
  'Analysing contents of message-base' 'Updating message base.' \
  "$(printf '      Deleted.\r   11\r    1\r    4\r    6\r    8\r')")
[ "$(tail -n 1 "$BBS/REPORT.TXT")" = $'5 messages deleted from message base\r' ] ||
  fail "report ends with $(tail -n 1 "$BBS/REPORT.TXT" | cat -A)"
