# Fixture helpers of the logscan scenarios: user records with the fields the
# template macros read, CONFIG.BBS with a SysOp name, and the records a posted
# greeting adds to the Hudson message base. Needs lib/msgbase.sh and
# lib/users.sh sourced first.

# caller_record NAME CITY LEVEL UPLOADS UPLOADKB SEED: a USERS.BBS record as
# hex; the phones are 22-111111 (home) and 22-222222 (data), 7 downloads of 450 Kb.
caller_record() {
  _record_hex users "user name=$(fx "$1") city=$(fx "$2") data=22-222222 home=22-111111 \
last=12-01-89 level=$3 flags=0 uploads=$4 downloads=7 upkb=$5 downkb=450 fill=$6"
}

# put_sysop_config NAME: a CONFIG.BBS record of 9711 bytes naming the SysOp.
put_sysop_config() { put_fixture config CONFIG.BBS <<< "config sysop=$(fx "$1")"; }

# add_greeting DIR NUMBER BOARD TIME DATE TO FROM SUBJECT TEXT: the records a
# private post of TEXT (backslash escapes allowed, CR LF line ends) appends,
# its text in blocks of 255.
add_greeting() {
  fixture msgbase "$1" <<< "message number=$2 board=$3 attributes=8 time=$4 date=$5 \
to=$(fx "$6") from=$(fx "$7") subject=$(fx "$8") text=$(fx_esc "$9")"
}
