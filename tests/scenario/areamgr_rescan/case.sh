# RESCAN ECHO 2 on a board of three messages: the last two go into the
# requester's packet in the outbound directory; the reply lists the rescan.
source "$SCENARIO_LIB/areamgr.sh"
put_own_address 2 1
mkdir -p "$BBS/OUT"
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
MATRIX C:\NET
OUTBOUND C:\OUT
AREAMAINT
NOENTER LOCAL
PASSWORD 2/9 SECRET
T
put_text AREAS.BBS <<'T'
1 ECHO 2/9
2 LOCAL 2/9
T
new_base "$BBS"
add_message "$BBS" 1 1 0 12-01-89 All 'first\r'
add_message "$BBS" 2 1 0 12-02-89 All 'second\r'
add_message "$BBS" 3 2 0 12-02-89 All 'local\r'
add_message "$BBS" 4 1 0 12-03-89 All 'third\r'
write_info "$BBS" 1 4 4 1=3 2=1
put_request NET/1.MSG "Joe Sysop" 2/9 SECRET "RESCAN ECHO 2" "RESCAN LOCAL 5"
run_quorvane '1989-12-04 01:12:00' MAINT
expect_netmail NET/2.MSG "Quorvane 1.0" "Joe Sysop" "Changes in the echo-mail" \
  " 4 Dec 89  1:12:00" 2 1 2 9 128 \
  'Sorry, AUTOMATIC ReScan of "LOCAL" is NOT possible' \
  'Here follows a list of the conferences to which you are currently linked:' '' \
  ECHO LOCAL \
  'You are getting a RESCAN of the following:' ECHO \
  '' 'Hope to hear from you again some time.' '' 'Quorvane   (at your service)' ''
packet="$BBS/OUT/00020009.OUT"
if [ -f "$packet" ]; then
  count=$(grep -a -o 'AREA:ECHO' "$packet" | wc -l)
  [ "$count" = 2 ] || fail "packet holds $count messages"
  grep -q -a 'second' "$packet" && grep -q -a 'third' "$packet" || fail "packet lacks the last two"
  ! grep -q -a 'first' "$packet" || fail "packet holds the skipped message"
else
  fail "no packet"
fi
