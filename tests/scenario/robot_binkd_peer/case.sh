# Peer check: binkd, polling 2/5 for this system (2/9), sends the files that a
# robot run queued in the crash and hold flow files, and removes the flow files
# once every line is done. Skipped when binkd is not installed.
if ! command -v binkd > /dev/null 2>&1; then
  echo "binkd not installed: peer check skipped"
  return 0
fi
source "$SCENARIO_LIB/robot.sh"
source "$SCENARIO_LIB/binkd.sh"
put_robot_system <<'T'
OUTBOUND C:\OUT
FORWARDDIR C:\FWD
FORWARD *.ZIP 2/5C
FORWARD NEW.* 2/5
T
mkdir -p "$BBS/FWD" "$BBS/OUT"
printf 'forwarded bytes' > "$BBS/FWD/NEW.ZIP"
printf 'second file' > "$BBS/FWD/MixedCase.ZIP"
run_quorvane '1989-12-04 12:00:00' ROBOT
expect_text OUT/00020005.CLO <<'T'
C:\FWD\MixedCase.ZIP
C:\FWD\NEW.ZIP
T
expect_text OUT/00020005.HLO <<'T'
C:\FWD\NEW.ZIP
T

PEER="$BBS/.peer"
mkdir -p "$PEER"/{in,tmp,out,ourtmp,ourin}
PORT=$(( 20000 + RANDOM % 20000 ))
# The remote 2/5: a server that only answers.
binkd_config "$PEER/remote.cfg" 2/5 remote "$PEER/out" "$PEER/in" "$PEER/tmp" "$PEER/remote.log" \
  "$PEER/remote.pid" "$PORT" "node 2:2/9@fidonet - SECRET"
# This system 2/9: the outbound quorvane wrote, with DOS paths mapped to the host.
binkd_config "$PEER/local.cfg" 2/9 local "$BBS/OUT" "$PEER/ourin" "$PEER/ourtmp" "$PEER/local.log" \
  "$PEER/local.pid" - "$(binkd_ftrans)" "node 2:2/5@fidonet 127.0.0.1:$PORT SECRET"
binkd_serve 20 "$PEER/remote.cfg" "$PEER/remote.log" "$PEER/remote.out"
timeout 20 binkd -p -P 2:2/5 "$PEER/local.cfg" > "$PEER/local.out" 2>&1
kill "$SERVER" 2> /dev/null; wait "$SERVER" 2> /dev/null

[ "$(cat "$PEER/in/NEW.ZIP" 2> /dev/null)" = 'forwarded bytes' ] || fail "binkd did not deliver NEW.ZIP"
[ "$(cat "$PEER/in/MixedCase.ZIP" 2> /dev/null)" = 'second file' ] ||
  fail "binkd did not deliver MixedCase.ZIP"
expect_absent OUT/00020005.CLO
expect_absent OUT/00020005.HLO
[ -f "$BBS/FWD/NEW.ZIP" ] || fail "a plain flow line must leave the file in place"
if [ "$FAILURES" -ne 0 ]; then
  echo "--- local binkd log"; cat "$PEER/local.log"; echo "--- remote binkd log"; cat "$PEER/remote.log"
fi
