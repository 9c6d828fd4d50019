# Writers for the file robot scenarios: a CONFIG.BBS with this system's
# address and SysOp, and the bytes a netmail notice must have, built from
# readable field values. Sourced by the robot_* cases.
source "$SCENARIO_LIB/netmail.sh"  # netmail_bytes

# put_bbs_config NET NODE SYSOPNAME: a CONFIG.BBS record of 9711 bytes.
put_bbs_config() {
  put_fixture config CONFIG.BBS <<< "config net=$1 node=$2 sysop=$(fx "$3")"
}

# put_robot_system: this system at 2/9 with SysOp "Sam Sysop", and a control
# file of MAXLEVEL 10 followed by the lines on stdin.
put_robot_system() {
  put_bbs_config 2 9 "Sam Sysop"
  { echo 'MAXLEVEL 10'; cat; } | put_text QUORVANE.CTL
}

# notice_bytes DATE ORIGNET ORIGNODE DESTNET DESTNODE ATTRIBUTES FROM [LINE...]:
# the netmail file of a forwarding notice to the SysOp: the header, the lines
# joined by CR LF, and the closing zero byte.
notice_bytes() {
  netmail_bytes '\r\n' "$7" SysOp "Net file" "$1" "$2" "$3" "$4" "$5" "$6" "${@:8}"
}

# expect_notice FILE ARGS...: FILE holds exactly the bytes notice_bytes ARGS gives.
expect_notice() {
  local file=$1; shift
  if [ ! -f "$BBS/$file" ]; then fail "$file missing"; return; fi
  cmp -s <(notice_bytes "$@") "$BBS/$file" ||
    { fail "$file differs:"; cmp -l <(notice_bytes "$@") "$BBS/$file" | head -5; }
}
