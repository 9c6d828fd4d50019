# The purge alone (no marking pass): callers 2 and 5 of 6 carry the deleted
# bit; both files lose those records in step, and the partial record at the
# end of USERS.BBS stays behind the last kept caller.
source "$SCENARIO_LIB/users.sh"

put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
OUTPUTFILE FILES.TXT
PURGEUSER
T
put_text FLSEARCH.CTL < /dev/null
put_config 1
tail_hex="4a 6f 68 6e 20"  # a record the BBS did not finish writing
put_hex USERS.BBS < <(
  users_record "User One" 11-30-89 10 0 1
  users_record "User Two" 11-30-89 10 1 2
  users_record "User Three" 11-30-89 10 32 3
  users_record "User Four" 11-30-89 10 16 4
  users_record "User Five" 11-30-89 10 33 5
  users_record "User Six" 11-30-89 10 0 6
  echo "$tail_hex"
)
put_hex LASTREAD.BBS < <(for k in 1 2 3 4 5 6; do lastread_record $k; done)

run_quorvane '1989-12-04 01:12:00'

expect_hex USERS.BBS < <(
  users_record "User One" 11-30-89 10 0 1
  users_record "User Three" 11-30-89 10 32 3
  users_record "User Four" 11-30-89 10 16 4
  users_record "User Six" 11-30-89 10 0 6
  echo "$tail_hex"
)
expect_hex LASTREAD.BBS < <(for k in 1 3 4 6; do lastread_record $k; done)
expect_lines_from - 'Purging User List' <<'T'
Purging User List
T
