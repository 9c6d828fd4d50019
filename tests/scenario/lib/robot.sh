# Writers for the file robot scenarios: a CONFIG.BBS with this system's
# address and SysOp, and the bytes a netmail notice must have, built from
# readable field values. Sourced by the robot_* cases.

_rb_byte() { local x; printf -v x '%02x' $(( $1 & 255 )); printf "\\x$x"; }
_rb_le16() { _rb_byte $(( $1 & 255 )); _rb_byte $(( ($1 >> 8) & 255 )); }
# TEXT WIDTH: the characters, zero-filled to the width.
_rb_zero_text() { local LC_ALL=C; printf '%s' "$1"; head -c $(( $2 - ${#1} )) /dev/zero; }

# put_bbs_config NET NODE SYSOPNAME: a CONFIG.BBS record of 9711 bytes.
put_bbs_config() {
  local LC_ALL=C
  head -c 9711 /dev/zero > "$BBS/CONFIG.BBS"
  { _rb_le16 "$1"; _rb_le16 "$2"; } | dd of="$BBS/CONFIG.BBS" bs=1 seek=600 conv=notrunc status=none
  { _rb_byte ${#3}; printf '%s' "$3"; } | dd of="$BBS/CONFIG.BBS" bs=1 seek=766 conv=notrunc status=none
}

# notice_bytes DATE ORIGNET ORIGNODE DESTNET DESTNODE ATTRIBUTES FROM [LINE...]:
# the netmail file of a forwarding notice: the 190-byte header, the lines
# joined by CR LF, and the closing zero byte.
notice_bytes() {
  local date=$1 orig_net=$2 orig_node=$3 dest_net=$4 dest_node=$5 attributes=$6 from=$7
  shift 7
  _rb_zero_text "$from" 36; _rb_zero_text SysOp 36; _rb_zero_text "Net file" 72
  _rb_zero_text "$date" 20
  _rb_le16 0; _rb_le16 "$dest_node"; _rb_le16 "$orig_node"; _rb_le16 0
  _rb_le16 "$orig_net"; _rb_le16 "$dest_net"; head -c 8 /dev/zero
  _rb_le16 0; _rb_le16 "$attributes"; _rb_le16 0
  local first=1 line
  for line in "$@"; do
    [ "$first" = 1 ] || printf '\r\n'
    printf '%s' "$line"; first=0
  done
  printf '\0'
}

# expect_notice FILE ARGS...: FILE holds exactly the bytes notice_bytes ARGS gives.
expect_notice() {
  local file=$1; shift
  if [ ! -f "$BBS/$file" ]; then fail "$file missing"; return; fi
  cmp -s <(notice_bytes "$@") "$BBS/$file" ||
    { fail "$file differs:"; cmp -l <(notice_bytes "$@") "$BBS/$file" | head -5; }
}
