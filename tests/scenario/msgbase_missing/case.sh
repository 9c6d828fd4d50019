# Without MSGIDX.BBS the cleanup ends silently after its two opening lines
# and changes nothing.
source "$SCENARIO_LIB/msgbase.sh"
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
FOLDER 2
KILLBYNUM 4 0
T
put_text FLSEARCH.CTL < /dev/null
new_base "$BBS"
add_message "$BBS" 1 2 24 12-04-89 'Ann' 'Welcome\r\n--- Quorvane 1.0\r\n'
add_message "$BBS" 2 4 0 12-04-89 'All' 'hello\r\n'
write_info "$BBS" 1 2 2 2=1 4=1
rm "$BBS/MSGIDX.BBS"
for f in MSGHDR.BBS MSGTXT.BBS MSGTOIDX.BBS MSGINFO.BBS; do snapshot "$f"; done
run_quorvane '1990-03-15 10:00:00'
for f in MSGHDR.BBS MSGTXT.BBS MSGTOIDX.BBS MSGINFO.BBS; do expect_unchanged "$f"; done
expect_absent MSGIDX.BBS
expect_console_tail 'Deleting RECEIVED' < <(printf '%s\n' 'Deleting RECEIVED Thanks/Welcome messages in message board 2.' \
  'And performing killing by date/number, if needed.')
grep -aq 'deleted' "$BBS/REPORT.TXT" && fail "the report names deletions"
true
