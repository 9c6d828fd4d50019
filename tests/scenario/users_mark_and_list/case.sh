# Inactivity marking with two chained rules and two special lists, one of
# them detailed from a user-info file; the user file changes only where
# the rules changed a level or set the deleted bit.
source "$SCENARIO_LIB/users.sh"

put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
OUTPUTFILE FILES.TXT
REPORT REPORT.TXT
MARKUSER 90 10 5
MARKUSER 60 5
SPECLIST LIST5.TXT 5 INFO.TXT
SPECLIST LIST10.TXT 10
T
put_text FLSEARCH.CTL < /dev/null
put_config 0
put_text INFO.TXT <<'T'
** Old Timer answered the new-user questions
I run a BBS too.
** EVA LUND answered in capitals
Not Eva's section: the name differs in case.
T
put_text LIST10.TXT <<'T'
last run's list
T
{
  users_record "John Doe" 11-30-89 10 0 1
  users_record "Ann Berg" 08-01-89 10 0 2
  users_record "Per Hansen" 10-01-89 5 0 3
  users_record "Kari Nordmann" 01-01-89 10 16 4
  users_record "Old Timer" 06-30-88 5 0 5
  users_record "Gone Already" 01-01-89 10 1 6
  users_record "Eva Lund" 11-01-89 5 0 7
} | put_hex USERS.BBS

run_quorvane '1989-12-04 01:12:00'

# Ann Berg: 90 days silent at level 10 gives 5, then 60 days at 5 deletes.
# Per Hansen: only the 60-day rule applies. Old Timer's 88 is 2088.
# (Fed by redirection, not a pipe, so that a failure counts in this shell.)
expect_hex USERS.BBS < <(
  users_record "John Doe" 11-30-89 10 0 1
  users_record "Ann Berg" 08-01-89 5 1 2
  users_record "Per Hansen" 10-01-89 5 1 3
  users_record "Kari Nordmann" 01-01-89 10 16 4
  users_record "Old Timer" 06-30-88 5 0 5
  users_record "Gone Already" 01-01-89 10 1 6
  users_record "Eva Lund" 11-01-89 5 0 7
)
expect_lines_from - 'Flagging old users for deletion' <<'T'
Flagging old users for deletion
Creating special user lists
Marking user : Ann Berg
Marking user : Ann Berg
Marking user : Per Hansen
T
expect_lines_from REPORT.TXT 'The following user(s) has been marked due to inactivity:' <<'T'
The following user(s) has been marked due to inactivity:
Ann Berg
Ann Berg
Per Hansen
Your special user lists has been created.
T
expect_text LIST5.TXT <<'T'

Special list of users with security-level     5

NUMBER   NAME
     5   Old Timer

I run a BBS too.

     7   Eva Lund

***** NO INFO ABOUT THIS USER *****

T
expect_text LIST10.TXT <<'T'

Special list of users with security-level    10

NUMBER   NAME
     1   John Doe
     4   Kari Nordmann
T
