# A wrong password, a message for another node, one already received and one
# to another name: only the refused request changes (its received bit);
# AREAS.BBS is not even rewritten, trailing blanks and all.
source "$SCENARIO_LIB/areamgr.sh"
source "$SCENARIO_LIB/console.sh"
put_own_address 2 1
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
MATRIX C:\NET
AREAMAINT
PASSWORD 2/9 SECRET
T
put_text AREAS.BBS <<'T'
1 ECHO 2/5   
T
snapshot AREAS.BBS
put_request NET/1.MSG "Joe Sysop" 2/9 "SECRET PLEASE" "+ECHO"
snapshot NET/1.MSG
mkdir -p "$BBS/NET"
netmail_bytes '\r' "Joe Sysop" Quorvane SECRET "x" 2 9 2 2 0 "+ECHO" > "$BBS/NET/2.MSG"
netmail_bytes '\r' "Joe Sysop" Quorvane SECRET "x" 2 9 2 1 4 "+ECHO" > "$BBS/NET/3.MSG"
netmail_bytes '\r' "Joe Sysop" "Sysop" SECRET "x" 2 9 2 1 0 "+ECHO" > "$BBS/NET/4.MSG"
for m in 2 3 4; do snapshot NET/$m.MSG; done
run_quorvane '1989-12-04 01:12:00' MAINT
expect_console < <(start_banner; cat <<'T'
Scanning "C:\NET" for messages to Quorvane
T
)
expect_received NET/1.MSG
for m in 2 3 4; do expect_unchanged NET/$m.MSG; done
expect_unchanged AREAS.BBS
[ "$(ls "$BBS/NET" | tr '\n' ' ')" = "1.MSG 2.MSG 3.MSG 4.MSG " ] || fail "folder holds $(ls "$BBS/NET")"
