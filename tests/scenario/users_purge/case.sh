# The purge alone (no marking pass): callers 2 and 5 of 6 carry the deleted
# bit; both files lose those records in step, and the partial record at the
# end of USERS.BBS stays behind the last kept caller.

# users_record NAME MM-DD-YY LEVEL FLAGS SEED: one USERS.BBS record as hex,
# its unnamed bytes filled with a pattern of SEED and the offset.
users_record() {
  local name=$1 date=$2 level=$3 flags=$4 seed=$5 i
  local -a b
  for ((i = 0; i < 158; i++)); do
    printf -v "b[$i]" '%02x' $((0x41 + (seed * 7 + i * 13) % 53))
  done
  text_at() {
    local off=$1 s=$2 j
    printf -v "b[$off]" '%02x' "${#s}"
    for ((j = 0; j < ${#s}; j++)); do
      printf -v "b[$((off + 1 + j))]" '%02x' "'${s:j:1}"
    done
  }
  text_at 0 "$name"; text_at 36 "Oslo"; text_at 110 "$date"
  printf -v 'b[119]' '%02x' "$flags"
  printf -v 'b[132]' '%02x' $((level & 255))
  printf -v 'b[133]' '%02x' $(((level >> 8) & 255))
  echo "${b[*]}"
}

# lastread_record K: one LASTREAD.BBS record of 400 bytes as hex, K in every byte.
lastread_record() {
  local i
  local -a b
  for ((i = 0; i < 400; i++)); do
    printf -v "b[$i]" '%02x' $((($1 * 31 + i) & 255))
  done
  echo "${b[*]}"
}

# put_config LASTREADINUSE: a CONFIG.BBS record of 9711 bytes.
put_config() {
  head -c 9711 /dev/zero > "$BBS/CONFIG.BBS"
  printf "\\x$(printf '%02x' "$1")" |
    dd of="$BBS/CONFIG.BBS" bs=1 seek=805 conv=notrunc 2> /dev/null
}

# expect_lines_from FILE FIRST: stdin holds the lines of FILE (console when
# FILE is -) from the first line equal to FIRST on, as many as stdin has.
expect_lines_from() {
  local want got n
  want=$(cat)
  n=$(printf '%s\n' "$want" | wc -l)
  if [ "$1" = - ]; then got=$(normalised_console); else got=$(tr -d '\r' < "$BBS/$1"); fi
  local first
  first=$(printf '%s' "$2" | sed 's/[][\/.*^$]/\\&/g')
  got=$(printf '%s\n' "$got" | sed -n "/^$first\$/,\$p" | head -n "$n")
  if [ "$got" != "$want" ]; then
    fail "$1 from \"$2\" differs:"
    diff <(echo "$want") <(echo "$got") | head -20
  fi
}

put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
OUTPUTFILE FILES.TXT
PURGEUSER
T
put_text FLSEARCH.CTL < /dev/null
put_config 1
tail_hex="4a 6f 68 6e 20"  # a record the BBS did not finish writing
put_hex USERS.BBS < <(
  users_record "User One" 11-30-89 10 0 1
  users_record "User Two" 11-30-89 10 1 2
  users_record "User Three" 11-30-89 10 32 3
  users_record "User Four" 11-30-89 10 16 4
  users_record "User Five" 11-30-89 10 33 5
  users_record "User Six" 11-30-89 10 0 6
  echo "$tail_hex"
)
put_hex LASTREAD.BBS < <(for k in 1 2 3 4 5 6; do lastread_record $k; done)

run_quorvane '1989-12-04 01:12:00'

expect_hex USERS.BBS < <(
  users_record "User One" 11-30-89 10 0 1
  users_record "User Three" 11-30-89 10 32 3
  users_record "User Four" 11-30-89 10 16 4
  users_record "User Six" 11-30-89 10 0 6
  echo "$tail_hex"
)
expect_hex LASTREAD.BBS < <(for k in 1 3 4 6; do lastread_record $k; done)
expect_lines_from - 'Purging User List' <<'T'
Purging User List
T
