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
  " 4 Dec 89  1:12:00" 2 1 2 9 384 \
  'Sorry, AUTOMATIC ReScan of "LOCAL" is NOT possible' \
  'Here follows a list of the conferences to which you are currently linked:' '' \
  ECHO LOCAL \
  'You are getting a RESCAN of the following:' ECHO \
  '' 'Hope to hear from you again some time.' '' 'Quorvane   (at your service)' ''
# The packet, byte for byte: a header from 2/1 to 2/9 stamped with the run's
# clock, then messages 2 and 4 addressed from and to 2/9, then the end mark.
fixture packet "$BBS/.want-packet" <<'T'
packet orig=2/1 dest=2/9 time="1989-12-04 01:12:00"
message orig=2/9 dest=2/9 date="02 Dec 89 12:00:00 " to=All from=Sysop subject="Subject 2" text="AREA:ECHO\rsecond\r"
message orig=2/9 dest=2/9 date="03 Dec 89 12:00:00 " to=All from=Sysop subject="Subject 4" text="AREA:ECHO\rthird\r"
T
cmp -s "$BBS/.want-packet" "$BBS/OUT/00020009.OUT" ||
  fail "packet differs: $(diff <(od -c "$BBS/.want-packet") <(od -c "$BBS/OUT/00020009.OUT" 2>&1) | head -20)"
expect_console_part <<<$'ReScanning message 2\rReScanning message 4\r'
