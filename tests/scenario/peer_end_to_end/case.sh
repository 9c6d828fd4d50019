# End to end with the real peers, on loopback, packet passwords on: this BBS
# is 2:2/5 (binkd and crashmail beside Quorvane), the remote 2:2/9 runs its
# own binkd and crashmail.
#   1. crashmail at 2/9 packs an area manager request; binkd carries it;
#      crashmail at 2/5 tosses it into the netmail folder;
#   2. quorvane MAINT answers it (joins, a leave, AREAS, RESCAN, PASSWORD)
#      and packs the rescan; quorvane ROBOT forwards files with notices and
#      queues a GETFILE;
#   3. crashmail SCAN at 2/5 packs the reply and the notices; binkd carries
#      everything in one session, 2/9's request processor answers the
#      GETFILE; crashmail at 2/9 tosses both packets.
# Skipped when binkd or crashmail is missing. Every process is bounded by
# timeout; the server is stopped by its PID.
for program in binkd crashmail; do
  if ! command -v "$program" > /dev/null 2>&1; then
    echo "$program not installed: peer check skipped"
    return 0
  fi
done
source "$SCENARIO_LIB/areamgr.sh"
source "$SCENARIO_LIB/binkd.sh"
export QUORVANE_CASE=lower  # crashmail opens netmail as lower-case N.msg

P5="$BBS/.p5" R9="$BBS/.r9"
mkdir -p "$BBS"/{OUT,IN,NET,FWD} "$P5"/{tmp,bad} "$R9"/{out,in,tmp,net,echo,bad,files}

# --- crashmail on both sides; the packet password is set in lower case.
crashmail_prefs() {  # DIR AKA PEER INBOUND OUTBOUND NETMAIL [EXTRA...]
  local dir=$1 aka=$2 peer=$3 inbound=$4 outbound=$5 netmail=$6; shift 6
  {
    echo "SYSOP \"Sysop $aka\""
    echo "LOGFILE \"$dir/crashmail.log\""
    echo "LOGLEVEL 6"
    echo "STATSFILE \"$dir/stats\""
    echo "DUPEFILE \"$dir/dupes\" 200"
    echo "INBOUND \"$inbound\""
    echo "OUTBOUND \"$outbound\""
    echo "PACKETDIR \"$outbound\""
    echo "TEMPDIR \"$dir/tmp\""
    echo "CREATEPKTDIR \"$dir/tmp\""
    echo "DEFAULTZONE 2"
    echo "AKA 2:$aka"
    echo "NODE 2:$peer \"\" \"pktpw\""
    echo "ROUTE \"2:$peer\" \"2:$peer\" 2:$aka"
    echo "NETMAIL \"NETMAIL\" 2:$aka MSG \"$netmail\""
    echo "AREA \"BAD\" 2:$aka MSG \"$dir/bad\""
    printf '%s\n' "$@"
  } > "$dir/prefs"
}
crashmail_prefs "$P5" 2/5 2/9 "$BBS/IN" "$BBS/OUT" "$BBS/NET"
crashmail_prefs "$R9" 2/9 2/5 "$R9/in" "$R9/out" "$R9/net" \
  "AREA \"ECHO\" 2:2/9 MSG \"$R9/echo\"" "EXPORT %2:2/5"
crashmail_at() {  # DIR COMMAND...
  local dir=$1; shift
  timeout 20 crashmail SETTINGS "$dir/prefs" "$@" >> "$dir/crashmail.out" 2>&1 ||
    fail "crashmail $* at $dir failed: $(tail -5 "$dir/crashmail.out")"
}

# --- binkd: 2/5 serves on a free loopback port, 2/9 polls it.
start_server() {
  local try
  for try in 1 2 3 4 5; do
    PORT=$(( 20000 + RANDOM % 40000 ))
    binkd_config "$P5/binkd.cfg" 2/5 bbs "$BBS/OUT" "$BBS/IN" "$P5/tmp" "$P5/binkd.log" \
      "$P5/binkd.pid" "$PORT" "$(binkd_ftrans)" "node 2:2/9@fidonet - sesspw"
    : > "$P5/binkd.log"
    binkd_serve 50 "$P5/binkd.cfg" "$P5/binkd.log" "$P5/binkd.out" && return 0
    kill "$SERVER" 2> /dev/null; wait "$SERVER" 2> /dev/null
  done
  fail "binkd at 2/5 did not start listening"; cat "$P5/binkd.log"
  return 1
}
# 2/9 answers file requests from its files/ directory and counts the runs.
cat > "$R9/freq.sh" <<'S'
#!/bin/sh
srif=$1; dir=$(dirname "$0")
echo run >> "$dir/freq.runs"
requests=$(sed -n 's/^RequestList[ \t]*//p' "$srif" | tr -d '\r')
responses=$(sed -n 's/^ResponseList[ \t]*//p' "$srif" | tr -d '\r')
tr -d '\r' < "$requests" | while read -r name _; do
  [ -f "$dir/files/$name" ] && echo "+$dir/files/$name" >> "$responses"
done
exit 0
S
chmod +x "$R9/freq.sh"
poll_from_remote() {
  binkd_config "$R9/binkd.cfg" 2/9 remote "$R9/out" "$R9/in" "$R9/tmp" "$R9/binkd.log" \
    "$R9/binkd.pid" - "exec \"$R9/freq.sh *S\" *.req" "node 2:2/5@fidonet 127.0.0.1:$PORT sesspw"
  timeout 20 binkd -p -P 2:2/5 "$R9/binkd.cfg" >> "$R9/binkd.out" 2>&1 ||
    fail "binkd poll from 2/9 failed: $(tail -5 "$R9/binkd.log")"
}

# --- The BBS: areas, a message base with four messages in ECHO, robot files.
put_own_address 2 5
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
MATRIX C:\NET
OUTBOUND C:\OUT
INBOUND C:\IN
FORWARDDIR C:\FWD
FORWARDMSG FWD.MSG
FORWARD HOLD*.ZIP 2/9
FORWARD CRASH.ZIP 2/9C
GETFILE FILES.TXT 2/9 MONDAY
AREAMAINT
PASSWORD 2/9 secret
PKTPASSWORD 2/9 pktpw
T
put_text FWD.MSG <<'T'
$fl is on its way.
T
put_text AREAS.BBS <<'T'
1 ECHO 2/5
2 ECHO2 2/5
3 OLD 2/5 9
T
new_base "$BBS"
add_message "$BBS" 1 1 0 12-01-89 All 'first\r'
add_message "$BBS" 2 1 0 12-02-89 All 'second\r'
add_message "$BBS" 3 1 0 12-03-89 All 'third\r'
write_info "$BBS" 1 3 3 1=3
printf 'held file' > "$BBS/IN/HOLD1.ZIP"
printf 'crash file' > "$BBS/FWD/CRASH.ZIP"
printf 'the file list of 2/9' > "$R9/files/FILES.TXT"

# 1. The request, written at 2/9 as its editor would, Local set.
netmail_bytes '\r' "Joe Remote" Quorvane secret " 4 Dec 89  01:00:00" 2 9 2 5 256 \
  '+ECHO2' '-OLD' 'AREAS' 'RESCAN ECHO 2' 'PASSWORD NEWPW' '--- GoldED' > "$R9/net/2.msg"
crashmail_at "$R9" SCAN
[ -f "$R9/out/00020005.out" ] || fail "crashmail at 2/9 packed nothing: $(ls "$R9/out")"
start_server || return 0
poll_from_remote
ls "$BBS/IN"/*.pkt > /dev/null 2>&1 || fail "binkd did not carry the request packet"
crashmail_at "$P5" TOSS
[ -f "$BBS/NET/2.msg" ] || fail "crashmail at 2/5 tossed no request: $(ls "$BBS/NET")"

# 2. Quorvane answers and forwards.
run_quorvane '1989-12-04 02:00:00' MAINT
expect_console_part <<<$'Found a message : Reading AREAS.BBS\n'
expect_text AREAS.BBS <<'T'
1 ECHO 2/5
2 ECHO2 2/5 9
3 OLD 2/5
T
[ "$(od -An -c -j26 -N8 "$BBS/OUT/00020009.out" | tr -d ' ')" = 'PKTPW\0\0\0' ] ||
  fail "rescan packet without the packet password: $(od -An -c -N58 "$BBS/OUT/00020009.out")"
run_quorvane '1989-12-04 02:10:00' ROBOT
ls "$BBS/OUT"/*.bsy > /dev/null 2>&1 && fail "busy flag left behind: $(ls "$BBS/OUT")"

# 3. crashmail packs the reply and the notices into the rescan packet; one
# session carries all of it and answers the request.
crashmail_at "$P5" SCAN
poll_from_remote
kill "$SERVER" 2> /dev/null; wait "$SERVER" 2> /dev/null
crashmail_at "$R9" TOSS

# What reached 2/9, once each.
[ "$(cat "$R9/in/HOLD1.ZIP" 2> /dev/null)" = 'held file' ] || fail "HOLD1.ZIP did not arrive as HOLD1.ZIP"
[ "$(cat "$R9/in/CRASH.ZIP" 2> /dev/null)" = 'crash file' ] || fail "CRASH.ZIP did not arrive"
[ "$(ls "$R9/in" | grep -ci '\.zip')" = 2 ] || fail "files arrived more than once: $(ls "$R9/in")"
[ "$(wc -l < "$R9/freq.runs" 2> /dev/null)" = 1 ] ||
  fail "the request was made $(wc -l < "$R9/freq.runs" 2> /dev/null) times, not once"
[ "$(cat "$BBS/IN/FILES.TXT" 2> /dev/null)" = 'the file list of 2/9' ] ||
  fail "GETFILE not answered: $(ls "$BBS/IN")"
[ "$(ls "$BBS/IN" | grep -ci files)" = 1 ] || fail "GETFILE answered twice: $(ls "$BBS/IN")"
for flow in hlo clo flo req out; do
  [ -e "$BBS/OUT/00020009.$flow" ] && fail "OUT/00020009.$flow was not sent"
done
# The reply and the two notices in 2/9's netmail folder, the rescan in ECHO.
# (crashmail leaves garbage behind a text field's zero byte.)
subjects=$(for f in "$R9"/net/*.msg; do head -c 144 "$f" | tail -c 72 | tr '\0' '\n' | head -n 1; done)
[ "$(grep -c '^Changes in the echo-mail$' <<<"$subjects")" = 1 ] || fail "reply: $subjects"
[ "$(grep -c '^Net file$' <<<"$subjects")" = 2 ] || fail "notices: $subjects"
reply=$(grep -l 'Changes in the echo-mail' "$R9"/net/*.msg | head -1)
for want in 'Conference "ECHO2" added' 'Your password has been changed to "NEWPW"' \
            'You are getting a RESCAN of the following:'; do
  grep -qa "$want" "$reply" || fail "the reply lacks: $want"
done
grep -qa "Sorry, but I don't know" "$reply" && fail "the reply took a tear or kludge line as a command"
[ "$(ls "$R9/echo" | grep -c '\.msg$')" = 2 ] || fail "rescan in ECHO: $(ls "$R9/echo")"
for text in second third; do
  grep -lqa "$text" "$R9"/echo/*.msg || fail "rescanned message '$text' missing"
done
[ -z "$(ls "$R9/bad")" ] || fail "bad messages at 2/9: $(ls "$R9/bad")"
[ -z "$(ls "$P5/bad")" ] || fail "bad messages at 2/5: $(ls "$P5/bad")"
ls "$R9/in" "$BBS/IN" | grep -q '\.bad$' && fail "a packet was refused: $(ls "$R9/in" "$BBS/IN")"
grep -qi 'password' "$R9/crashmail.log" "$P5/crashmail.log" &&
  fail "password trouble: $(grep -hi password "$R9/crashmail.log" "$P5/crashmail.log")"
grep -q 'Bad messages: *0 *Duplicate messages: *0$' "$R9/crashmail.log" ||
  fail "bad or duplicate messages at 2/9: $(grep 'Duplicate messages' "$R9/crashmail.log")"
grep -q 'Area ECHO -- 2 messages' "$R9/crashmail.log" || fail "ECHO did not get the two rescanned messages"
if [ "$FAILURES" -ne 0 ]; then
  for log in "$P5/binkd.log" "$R9/binkd.log" "$P5/crashmail.log" "$R9/crashmail.log"; do
    echo "--- $log"; tail -30 "$log"
  done
  echo "--- quorvane"; cat "$CONSOLE"
fi
