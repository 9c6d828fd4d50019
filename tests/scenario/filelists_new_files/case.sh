# The new-files list: its head file and heading, then per area a box and the
# catalogue lines of files dated on or after the run date less NEWFILES days
# (the day itself counts), and an empty line for every area, listed or not.
# Missing files never show; an area above MAXLEVEL gets only its empty line.
source "$SCENARIO_LIB/filelists.sh"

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
