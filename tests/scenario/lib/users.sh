# Fixture helpers shared by the users scenarios (sourced by their case.sh).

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

