# A daily cut of SYSTEM.LOG and a BinkleyTerm log on 5 April 1989, into the
# library directory: each finished day gets its file, a file of the same name
# keeps its lines, and both logs keep only today's lines (LF line ends of the
# mailer's log come out as CR LF).
source "$SCENARIO_LIB/loglib.sh"
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
LOGLIB daily binkley bt\binkley.log
LOGLIBDIR logs\
T
put_text FLSEARCH.CTL < /dev/null
mkdir -p "$BBS/logs"
put_text logs/19890403.DAY <<'T'
03-Apr-89 08:00  cut by an earlier run
T
put_text SYSTEM.LOG <<'T'
----------  Mon 03 Apr 1989, BBS 1.0
03-Apr-89 09:15  Ann Smith on-line at 2400 baud
03-Apr-89 09:40  Ann Smith off-line
04-Apr-89 18:02  Bob Jones on-line at 9600 baud
04-Apr-89 18:03  Uploaded C:\FILES\NEW.ZIP
   a continuation line

05-Apr-89 07:30  Cid Brown on-line at 1200 baud
T
mkdir -p "$BBS/bt"
printf '%s\n' '+ 03 Apr 23:10:00 BINK Begin, BinkleyTerm 2.40' \
  '= 03 Apr 23:10:05 BINK Connect 2400' \
  '+ 04 Apr 02:00:00 BINK Begin, BinkleyTerm 2.40' \
  ': 05 Apr 03:00:00 BINK Calling 2/9' > "$BBS/bt/binkley.log"
run_quorvane '1989-04-05 10:00:00'
expect_console_from 'Looking at your LOG-FILES' <<'T'
Looking at your LOG-FILES
Cutting out part of SYSTEM.LOG
from 19890403 to 19890404 (not included)
Cutting out part of SYSTEM.LOG
from 19890404 to 19890405 (not included)
Cutting out part of BT\BINKLEY.LOG
from 19890403 to 19890404 (not included)
Cutting out part of BT\BINKLEY.LOG
from 19890404 to 19890405 (not included)
T
expect_text logs/19890403.DAY <<'T'
03-Apr-89 08:00  cut by an earlier run
----------  Mon 03 Apr 1989, BBS 1.0
03-Apr-89 09:15  Ann Smith on-line at 2400 baud
03-Apr-89 09:40  Ann Smith off-line
T
expect_text logs/19890404.DAY <<'T'
04-Apr-89 18:02  Bob Jones on-line at 9600 baud
04-Apr-89 18:03  Uploaded C:\FILES\NEW.ZIP
   a continuation line

T
expect_text SYSTEM.LOG <<'T'
05-Apr-89 07:30  Cid Brown on-line at 1200 baud
T
expect_text logs/19890403.BT <<'T'
+ 03 Apr 23:10:00 BINK Begin, BinkleyTerm 2.40
= 03 Apr 23:10:05 BINK Connect 2400
T
expect_text logs/19890404.BT <<'T'
+ 04 Apr 02:00:00 BINK Begin, BinkleyTerm 2.40
T
expect_text bt/binkley.log <<'T'
: 05 Apr 03:00:00 BINK Calling 2/9
T
expect_files logs 19890403.DAY 19890404.DAY 19890403.BT 19890404.BT
expect_files bt binkley.log
expect_absent QUORVANE.\$\$\$
