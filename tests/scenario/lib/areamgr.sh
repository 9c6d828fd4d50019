# Writers of netmail message files and CONFIG.BBS for the areamgr_* cases,
# from readable field values, little-endian as the mailers lay them out.
source "$SCENARIO_LIB/msgbase.sh"  # _byte and _le16

# _zero_text TEXT WIDTH: the characters, then zero bytes up to the width.
_zero_text() { local LC_ALL=C; printf '%s' "$1"; head -c $(( $2 - ${#1} )) /dev/zero; }

# netmail_bytes SEP FROM TO SUBJECT DATE ONET ONODE DNET DNODE ATTR [LINE...]:
# a message file on stdout; its lines joined by SEP (printf escapes), then a
# zero byte. Lines may hold printf escapes (\001 for a kludge).
netmail_bytes() {
  local LC_ALL=C sep=$1 from=$2 to=$3 subject=$4 date=$5 onet=$6 onode=$7 dnet=$8 dnode=$9
  local attr=${10} first=1 line
  shift 10
  _zero_text "$from" 36; _zero_text "$to" 36; _zero_text "$subject" 72; _zero_text "$date" 20
  _le16 0; _le16 "$dnode"; _le16 "$onode"; _le16 0; _le16 "$onet"; _le16 "$dnet"
  head -c 8 /dev/zero; _le16 0; _le16 "$attr"; _le16 0
  for line in "$@"; do
    [ "$first" = 1 ] || printf "$sep"
    printf -- "$line"
    first=0
  done
  _byte 0
}

# put_request FILE FROM ONET/ONODE SUBJECT [LINE...]: a request of a caller's
# mailer (CR line ends) to Quorvane at 2/1, received bit clear.
put_request() {
  local file=$1 from=$2 origin=$3 subject=$4
  shift 4
  mkdir -p "$(dirname "$BBS/$file")"
  netmail_bytes '\r' "$from" Quorvane "$subject" " 3 Dec 89  22:10:00" \
    "${origin%/*}" "${origin#*/}" 2 1 0 "$@" > "$BBS/$file"
}

# expect_netmail FILE FROM TO SUBJECT DATE ONET ONODE DNET DNODE ATTR [LINE...]:
# FILE holds exactly the message that the area manager writes (CR LF lines).
expect_netmail() {
  local file=$1; shift
  if [ ! -f "$BBS/$file" ]; then fail "$file missing"; return; fi
  netmail_bytes '\r\n' "$@" > "$BBS/.want"
  if ! cmp -s "$BBS/.want" "$BBS/$file"; then
    fail "$file differs:"; diff <(od -c "$BBS/.want") <(od -c "$BBS/$file") | head -20
  fi
}

# expect_received FILE: the request is written back with only its received bit added.
expect_received() {
  local snap="$BBS/.snap.$(basename "$1")"
  printf '\x04' | dd of="$snap" bs=1 seek=186 conv=notrunc status=none
  cmp -s "$snap" "$BBS/$1" || fail "$1 is not the request with its received bit"
}

# put_own_address NET NODE: a CONFIG.BBS record of 9711 bytes for this system's address.
put_own_address() {
  head -c 9711 /dev/zero > "$BBS/CONFIG.BBS"
  { _le16 "$1"; _le16 "$2"; } | dd of="$BBS/CONFIG.BBS" bs=1 seek=600 conv=notrunc status=none
}
