# Netmail message files and CONFIG.BBS for the areamgr_* cases, from readable
# field values through the fixture writer.
source "$SCENARIO_LIB/msgbase.sh"
source "$SCENARIO_LIB/netmail.sh"  # netmail_bytes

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
  fixture netmail "$snap" <<< received
  cmp -s "$snap" "$BBS/$1" || fail "$1 is not the request with its received bit"
}

# put_own_address NET NODE: a CONFIG.BBS record of 9711 bytes for this system's address.
put_own_address() { put_fixture config CONFIG.BBS <<< "config net=$1 node=$2"; }
