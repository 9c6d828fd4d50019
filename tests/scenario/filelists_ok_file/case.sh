# The OK file: areas up to OKLEVEL, also those above MAXLEVEL that the
# download list leaves out, then the MOREOK lines; an EXCLUDEd area is in
# neither; the request note above each requestable area; the one-file footer.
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
# The header with single sides and double edges (BOXTYPE SSDD).
ssdd_box() { frame d5 b8 d4 be b3 b3 cd cd "$(printf '   %-73s' "$1")"; }

put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
OKLEVEL 20
OUTPUTFILE FILES.LST
OKFILE OKFILE.TXT
MOREOK MORE.OK
REQUESTMSG request by mail
EXCLUDE C:\FILES\PRIVATE
BOXTYPE SSDD
T
put_text FLSEARCH.CTL <<'T'
C:\FILES\PUBLIC 10 PUBLIC_FILES
C:\FILES\MEMBERS 20 MEMBERS_ONLY
C:\FILES\PRIVATE 5 PRIVATE
C:\FILES\SYSOP 99 SYSOP
C:\FILES\LOW 0 LOW
T
put_text MORE.OK <<'T'
D:\CDROM\*.*
T
put_text FILES/PUBLIC/FILES.BBS <<'T'
README.TXT  Read this first
T
mkfile FILES/PUBLIC/README.TXT 1500 '1989-11-30 12:00:00'
put_text FILES/MEMBERS/FILES.BBS <<'T'
MEMBERS.ZIP Only for members
T
mkfile FILES/MEMBERS/MEMBERS.ZIP 100 '1989-11-30 12:00:00'
put_text FILES/PRIVATE/FILES.BBS <<'T'
PRIVATE.ZIP Private
T
mkdir -p "$BBS/FILES/SYSOP" "$BBS/FILES/LOW"

run_quorvane '1989-12-04 01:12:00'

expect_text OKFILE.TXT <<'T'
C:\FILES\PUBLIC\*.*
C:\FILES\MEMBERS\*.*
C:\FILES\LOW\*.*
D:\CDROM\*.*
T
# The note is centred: 38 blanks less half its 16 characters (with its blank).
expect_text FILES.LST < <(
cat <<'T'

Created 04/12-1989
T
ssdd_box "PUBLIC FILES"
cat <<'T'
                              Request By Mail 
README.TXT      1500 Read this first

                              1 Kb in 1 file
T
ssdd_box "LOW"
cat <<'T'
                              Request By Mail 

                              0 Kb in 0 files


                Grand Total : 1 KB in 1 file.
                This list was Created using Quorvane v1.0
T
)
expect_console_part <<'T'
Memory left : N bytes
Creating list of download files, and okfile
Scanning file areas :
\e[s????\e[u!!!!
T
