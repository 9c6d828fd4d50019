# The download list of an area with found and missing files, continuation and
# comment lines, a 13-character first word and "-" lines; names on disk in
# mixed case; a FILEDATE template written with YY; an area whose directory is
# missing and one without a catalogue.
export LC_ALL=C
# faketime would shift the files' own times along with the clock.
export NO_FAKE_STAT=1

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
# expect_console_part: stdin (LF lines) occurs as one block in the console.
expect_console_part() {
  local want; want=$(cat)
  [[ "$(normalised_console)" == *"$want"* ]] || { fail "console lacks:"; echo "$want"; normalised_console; }
}

put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
OUTPUTFILE FILES.LST
FILEDATE DD-MM-YY
HEADERFILE HEAD.TXT
T
put_text HEAD.TXT <<'T'
The Demo BBS - files
T
put_text FLSEARCH.CTL <<'T'
C:\FILES\GAMES 5 GAMES_AND_FUN
C:\FILES\GONE 5 MISSING_DIRECTORY
C:\FILES\EMPTY 5 NO_CATALOGUE
T
put_text files/Games/FILES.BBS <<'T'
-=-=-=-=-=- Games -=-=-=-=-=-
TETRIS.ZIP  [12] Falling blocks
            +Continued description
Doom.Zip    [3] Shareware episode
MISSING.ARJ [1] Long gone
LONGNAME.ZIP1 Thirteen characters
   An indented remark
T
mkfile files/Games/tetris.zip 2048 '1989-11-20 10:00:00'
mkfile files/Games/DOOM.ZIP 1000 '1989-12-01 23:59:58'
mkdir -p "$BBS/files/empty"

run_quorvane '1989-12-04 01:12:00'

expect_text FILES.LST < <(
cat <<'T'
The Demo BBS - files

Created 04/12-1989
T
double_box "GAMES AND FUN"
cat <<'T'
-=-=-=-=-=- Games -=-=-=-=-=-
TETRIS.ZIP      2048 20-11-89[12] Falling blocks
            +Continued description
Doom.Zip        1000 01-12-89[3] Shareware episode
MISSING.ARJ  MISSING         [1] Long gone
LONGNAME.ZIP1 Thirteen characters
   An indented remark

                              2 Kb in 3 files

T
double_box "NO CATALOGUE"
cat <<'T'

                              0 Kb in 0 files


                Grand Total : 2 KB in 3 files.
                This list was Created using Quorvane v1.0
T
)

expect_console_part <<'T'
Memory left : N bytes
Creating list of download files
THE PATH "C:\FILES\GONE" COULD NOT BE FOUND
Scanning file areas :
\e[s??\e[u!!
T
