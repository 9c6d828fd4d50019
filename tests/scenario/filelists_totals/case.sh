# Kilobytes divide the byte sums: two files of 600 bytes make 1 Kb. A footer
# of one file has no "s" and no empty line after it; the grand total of one
# file ends "file.". The report line. Without OUTPUTFILE the list goes to
# standard output, among the console lines.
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
REPORT REPORT.TXT
T
put_text FLSEARCH.CTL <<'T'
C:\PAIR 1 TWO_HALVES
C:\SINGLE 1 JUST_ONE
T
put_text PAIR/FILES.BBS <<'T'
HALF1.BIN   first half
HALF2.BIN   second half
T
mkfile PAIR/HALF1.BIN 600 '1989-12-01 00:00:00'
mkfile PAIR/HALF2.BIN 600 '1989-12-01 00:00:00'
put_text SINGLE/FILES.BBS <<'T'
ONE.BIN     the only one
T
mkfile SINGLE/ONE.BIN 1023 '1989-12-01 00:00:00'

run_quorvane '1989-12-04 01:12:00'

expect_text FILES.LST < <(
cat <<'T'

Created 04/12-1989
T
double_box "TWO HALVES"
cat <<'T'
HALF1.BIN        600 first half
HALF2.BIN        600 second half

                              1 Kb in 2 files

T
double_box "JUST ONE"
cat <<'T'
ONE.BIN         1023 the only one

                              0 Kb in 1 file

                Grand Total : 2 KB in 3 files.
                This list was Created using Quorvane v1.0
T
)
expect_text REPORT.TXT <<'T'
Report for 04/12-1989

I've found 2 Kilobytes in 3 files..

T

# Second run: only the single area, the list on standard output.
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
T
put_text FLSEARCH.CTL <<'T'
C:\SINGLE 1 JUST_ONE
T
run_quorvane '1989-12-04 01:12:00'
expect_console_part < <(
cat <<'T'
Memory left : N bytes
Creating list of download files

Created 04/12-1989
Scanning file areas :
T
printf '\\e[s?\\e[u!'
double_box "JUST ONE"
cat <<'T'
ONE.BIN         1023 the only one

                              0 Kb in 1 file

                Grand Total : 0 KB in 1 file.
                This list was Created using Quorvane v1.0

T
)
