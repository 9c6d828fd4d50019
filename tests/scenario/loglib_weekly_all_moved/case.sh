# A weekly cut on Tuesday 11 April 1989 of a D'Bridge log whose lines all
# lie in finished weeks (Monday to Sunday): it is moved whole into files named
# after each week's first line and erased. SYSTEM.LOG is missing, which is
# named and passed over; a second run finds nothing to do.
source "$SCENARIO_LIB/loglib.sh"
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
LOGLIB W DBRIDGE DB.LOG
T
put_text FLSEARCH.CTL < /dev/null
put_text DB.LOG <<'T'
D'Bridge 1.30 log
03/30/89 21:00 Thursday
04/02/89 23:59 Sunday
04/04/89 00:01 Tuesday
04/09/89 12:00 Sunday again
T
run_quorvane '1989-04-11 10:00:00'
expect_console_from 'Looking at your LOG-FILES' <<'T'
Looking at your LOG-FILES
SYSTEM.LOG not found --- Nothing to do for LOGLIB
Cutting out part of DB.LOG
from 19890330 to 19890403 (not included)
Cutting out part of DB.LOG
from 19890404 to 19890410 (not included)
T
expect_text 19890330.DB <<'T'
D'Bridge 1.30 log
03/30/89 21:00 Thursday
04/02/89 23:59 Sunday
T
expect_text 19890404.DB <<'T'
04/04/89 00:01 Tuesday
04/09/89 12:00 Sunday again
T
expect_absent DB.LOG
# The mailer starts a new log: this week's, nothing to cut yet.
put_text DB.LOG <<'T'
04/10/89 08:00 Monday
04/11/89 09:00 Tuesday
T
snapshot DB.LOG
run_quorvane '1989-04-11 11:00:00'
expect_console_from 'Looking at your LOG-FILES' <<'T'
Looking at your LOG-FILES
SYSTEM.LOG not found --- Nothing to do for LOGLIB
Nothing to do for LOGLIB
T
expect_unchanged DB.LOG
expect_files . QUORVANE.CTL FLSEARCH.CTL QUORVANE.DAT DB.LOG 19890330.DB 19890404.DB .console .stderr .snap.DB.LOG
