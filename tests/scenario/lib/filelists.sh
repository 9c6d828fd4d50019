# Fixture helpers shared by the filelists scenarios (sourced by their case.sh).

# mkfile PATH SIZE 'YYYY-MM-DD hh:mm:ss': a file of SIZE zero bytes with that time.
mkfile() {
  mkdir -p "$(dirname "$BBS/$1")"
  head -c "$2" /dev/zero > "$BBS/$1"
  TZ=UTC touch -d "$3" "$BBS/$1"
}

# frame TL TR BL BR LEFT RIGHT TOP BOTTOM TEXT (bytes in hex): three LF-ended lines.
frame() {
  local b=() i
  for i in 1 2 3 4 5 6 7 8; do b+=("$(printf "\\x${!i}")"); done
  printf '%s' "${b[0]}"; for i in $(seq 77); do printf '%s' "${b[6]}"; done; printf '%s\n' "${b[1]}"
  printf '%s %s%s\n' "${b[4]}" "$9" "${b[5]}"
  printf '%s' "${b[2]}"; for i in $(seq 77); do printf '%s' "${b[7]}"; done; printf '%s\n' "${b[3]}"
}

# The double-framed header of an area: three blanks and the title in 76 columns.
double_box() { frame c9 bb c8 bc ba ba cd cd "$(printf '   %-73s' "$1")"; }

# The header with single sides and double edges (BOXTYPE SSDD).
ssdd_box() { frame d5 b8 d4 be b3 b3 cd cd "$(printf '   %-73s' "$1")"; }

