# The first robot run ever, with requests and no FORWARD line: the requests
# of the day are made, and the report says nothing was forwarded.
source "$SCENARIO_LIB/console.sh"
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
REPORT REPORT.TXT
OUTBOUND C:\OUT
GETFILE FILES 2/5 MONDAY
GETFILE NODELIST.ZIP 2/5 4/12-89
GETFILE NEVER 2/5 5/12
T
mkdir -p "$BBS/OUT"

run_quorvane '1989-12-04 12:00:00' robot
expect_console < <(start_banner; cat <<'T'
Looking for files to forward in ""
Making File Requests
Requesting "FILES" from node 2/5
Requesting "NODELIST.ZIP" from node 2/5
T
)
expect_text REPORT.TXT <<'T'
Report for 04/12-1989

I've forwarded the following:
  <<<  NOTHING  >>>
Requested FILES from 2/5
Requested NODELIST.ZIP from 2/5
T
expect_text OUT/00020005.REQ <<'T'
FILES
NODELIST.ZIP
T
# The mailer sends the request list by itself: the flow file only makes it call.
[ -f "$BBS/OUT/00020005.FLO" ] && [ ! -s "$BBS/OUT/00020005.FLO" ] ||
  fail "OUT/00020005.FLO should exist and be empty"
expect_hex QUORVANE.DAT <<'T'
0f 30 31 2d 4a 41 4e 2d 38 30 20 30 30 3a 30 30
c5 07 0c 00 04 00 0b 00 3b 00 3b 00
T
