# Kilobytes divide the byte sums: two files of 600 bytes make 1 Kb. A footer
# of one file has no "s" and no empty line after it; the grand total of one
# file ends "file.". The report line. Without OUTPUTFILE the list goes to
# standard output, among the console lines.
source "$SCENARIO_LIB/filelists.sh"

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
