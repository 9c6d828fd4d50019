# Fixture helpers of the logscan scenarios: user records with the fields the
# template macros read, CONFIG.BBS with a SysOp name, and the bytes a posted
# greeting adds to the Hudson message base. Needs lib/msgbase.sh and
# lib/users.sh sourced first.

# caller_record NAME CITY LEVEL UPLOADS UPLOADKB SEED: a USERS.BBS record as
# hex; the phones are 22-111111 (home) and 22-222222 (data), 7 downloads of 450 Kb.
caller_record() {
  local -a b
  read -ra b <<< "$(users_record "$1" 12-01-89 "$3" 0 "$6")"
  put_text_at() {
    local off=$1 s=$2 j
    printf -v "b[$off]" '%02x' "${#s}"
    for ((j = 0; j < ${#s}; j++)); do printf -v "b[$((off + 1 + j))]" '%02x' "'${s:j:1}"; done
  }
  put_word_at() {
    printf -v "b[$1]" '%02x' $(($2 & 255)); printf -v "b[$(($1 + 1))]" '%02x' $((($2 >> 8) & 255))
  }
  put_text_at 36 "$2"; put_text_at 78 22-222222; put_text_at 91 22-111111
  put_word_at 136 "$4"; put_word_at 138 7; put_word_at 140 "$5"; put_word_at 142 450
  echo "${b[*]}"
}

# put_sysop_config NAME: a CONFIG.BBS record of 9711 bytes naming the SysOp.
put_sysop_config() {
  head -c 9711 /dev/zero > "$BBS/CONFIG.BBS"
  { _byte ${#1}; printf '%s' "$1"; } | dd of="$BBS/CONFIG.BBS" bs=1 seek=766 conv=notrunc status=none
}

# add_greeting DIR NUMBER BOARD TIME DATE TO FROM SUBJECT TEXT: the records a
# post of TEXT (printf escapes allowed, CR LF line ends) appends, in blocks of 255.
add_greeting() {
  local LC_ALL=C dir=$1 number=$2 board=$3 time=$4 date=$5 to=$6 from=$7 subject=$8 text
  text=$(printf -- "$9"; echo x); text=${text%x}
  local first=$(( $(stat -c %s "$dir/MSGTXT.BBS") / 256 )) count=0 block
  while [ -n "$text" ]; do
    block=${text:0:255}; text=${text:255}
    { _byte ${#block}; printf '%s' "$block"; head -c $(( 255 - ${#block} )) /dev/zero; } >> "$dir/MSGTXT.BBS"
    count=$((count + 1))
  done
  { _le16 "$number"; _le16 0; _le16 0; _le16 0; _le16 "$first"; _le16 "$count"
    _le16 0; _le16 0; _le16 0; _le16 0; _byte 0; _byte 0; _le16 0
    _byte 8; _byte 0; _byte "$board"
    _pascal "$time" 5; _pascal "$date" 8; _pascal "$to" 35; _pascal "$from" 35
    _pascal "$subject" 72; } >> "$dir/MSGHDR.BBS"
  { _le16 "$number"; _byte "$board"; } >> "$dir/MSGIDX.BBS"
  _pascal "$to" 35 >> "$dir/MSGTOIDX.BBS"
}
