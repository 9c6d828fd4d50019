# The download top list: counts from the catalogues of every listed area,
# ties kept in scan order, [70000] read as 4464 and [-1] as 65535, names cut
# to 12, counts of 0 and lines without a readable count left out, and areas
# above MAXLEVEL not scanned. The time of day of the run closes the list.
source "$SCENARIO_LIB/filelists.sh"

put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
OUTPUTFILE FILES.LST
DOWNLOADTOP TOPLIST.TXT 6
REPORT REPORT.TXT
T
put_text FLSEARCH.CTL <<'T'
C:\AREA1 1 FIRST
C:\HIDDEN 90 HIDDEN
C:\AREA2 1 SECOND
T
put_text AREA1/FILES.BBS <<'T'
ALPHA.ZIP   [5] five
BRAVO.ZIP   [9] nine, met first
CHARLIE.ZIP [5] five again
ZERO.ZIP    [0] never downloaded
NOCOUNT.ZIP no brackets
BADCOUNT.ZIP [x] not a number
  [50] a continuation line has no name
T
put_text HIDDEN/FILES.BBS <<'T'
SECRET.ZIP  [999] not listed, so not counted
T
put_text AREA2/FILES.BBS <<'T'
DELTA.ZIP   [7] seven
ECHO.ZIP    [9] nine, met second
FOXTROT.ZIP [70000] wraps around
GOLF.ZIP    [-1] wraps the other way
VERYLONGFILENAME.ZIP [8] longer than twelve
T

run_quorvane '1989-12-04 09:05:07'

expect_text TOPLIST.TXT < <(
printf '\f\n\n'
cat <<'T'
TOP   6 DOWNLOADED FILES      TIMES
-------------------------------------------------------------------------------
GOLF.ZIP                      65535
FOXTROT.ZIP                    4464
BRAVO.ZIP                         9
ECHO.ZIP                          9
VERYLONGFILE                      8
DELTA.ZIP                         7
-------------------------------------------------------------------------------
This top 6 was created by Quorvane ver 1.0
Last updated on 04/12-89 at 09:05:07
T
)
expect_text REPORT.TXT <<'T'
Report for 04/12-1989

I've found 0 Kilobytes in 10 files..

The top list of most downloaded files has been created.
T
expect_console_part <<'T'
Scanning file areas :
\e[s???\e[u!!!
Writing top 6 for downloaded files
T
