# The new-files list: its head file and heading, then per area a box and the
# catalogue lines of files dated on or after the run date less NEWFILES days
# (the day itself counts), and an empty line for every area, listed or not.
# Missing files never show; an area above MAXLEVEL gets only its empty line.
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
NEWFILES NEWFILES.TXT 7
NEWFILEHEAD NEWHEAD.TXT
FILEDATE DD.MM.AAAA
T
put_text NEWHEAD.TXT <<'T'
*** New on the Demo BBS ***
T
put_text FLSEARCH.CTL <<'T'
C:\UPLOADS 5 UPLOADS
C:\OLDIES 5 OLDIES
C:\SYSOP 50 SYSOP
C:\RECENT 5 RECENT
T
put_text UPLOADS/FILES.BBS <<'T'
EDGE.ZIP    on the first new day
BEFORE.ZIP  one day too old
GHOST.ZIP   new but missing
  a continuation line
TODAY.ZIP   uploaded today
T
mkfile UPLOADS/EDGE.ZIP 10 '1989-11-27 00:00:00'
mkfile UPLOADS/BEFORE.ZIP 10 '1989-11-26 23:59:58'
mkfile UPLOADS/TODAY.ZIP 10 '1989-12-04 01:00:00'
put_text OLDIES/FILES.BBS <<'T'
OLD.ZIP     from last year
T
mkfile OLDIES/OLD.ZIP 10 '1988-12-04 00:00:00'
put_text SYSOP/FILES.BBS <<'T'
SECRET.ZIP  new but above MAXLEVEL
T
mkfile SYSOP/SECRET.ZIP 10 '1989-12-04 00:00:00'
put_text RECENT/FILES.BBS <<'T'
RECENT.ZIP  this week
T
mkfile RECENT/RECENT.ZIP 10 '1989-12-01 00:00:00'

run_quorvane '1989-12-04 01:12:00'

expect_text NEWFILES.TXT < <(
cat <<'T'
*** New on the Demo BBS ***

This list contains the new files, since 27/11-1989.
Created 04/12-1989

T
double_box "UPLOADS"
cat <<'T'

EDGE.ZIP          10 27.11.1989on the first new day
TODAY.ZIP         10 04.12.1989uploaded today



T
double_box "RECENT"
cat <<'T'

RECENT.ZIP        10 01.12.1989this week

T
)
expect_console_part <<'T'
Creating list of download files, and list of new files
Scanning file areas :
\e[s????\e[u!!!!
T
