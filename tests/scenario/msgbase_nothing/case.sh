# Nothing to delete: the report says so and MSGINFO.BBS is written anew with
# the same counters (the stray byte behind its record is gone).
source "$SCENARIO_LIB/msgbase.sh"
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
FOLDER 2
KILLBYNUM 4 5
T
put_text FLSEARCH.CTL < /dev/null
new_base "$BBS"
add_message "$BBS" 1 2 8 12-04-89 'Ann' 'Welcome\r\n--- Quorvane 1.0\r\n'   # not yet received
add_message "$BBS" 2 4 0 12-04-89 'All' 'hello\r\n'
write_info "$BBS" 1 2 2 2=1 4=1
want="$BBS/.want"
mkdir -p "$want" && cp "$BBS"/MSG*.BBS "$want/"
printf 'x' >> "$BBS/MSGINFO.BBS"
run_quorvane '1990-03-15 10:00:00'
expect_base "$want"
expect_console_tail 'Deleting RECEIVED' < <(printf '%s\n' 'Deleting RECEIVED Thanks/Welcome messages in message board 2.' \
  'And performing killing by date/number, if needed.' \
  'Analysing contents of message-base')
[ "$(tail -n 1 "$BBS/REPORT.TXT")" = $'No messages deleted\r' ] ||
  fail "report ends with $(tail -n 1 "$BBS/REPORT.TXT" | cat -A)"
