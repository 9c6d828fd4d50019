# Fixture helpers shared by the users scenarios (sourced by their case.sh).
# Records come as hex from the fixture writer, so that a case can put them
# together with put_hex (a partial record included) or compare with expect_hex.

# _record_hex FORMAT LINE: the record of one fixture line, as hex.
_record_hex() { fixture "$1" - <<< "$2" | od -An -v -tx1; }

# users_record NAME MM-DD-YY LEVEL FLAGS SEED: one USERS.BBS record of a
# caller from Oslo, its unnamed bytes filled with a pattern of SEED and the offset.
users_record() {
  _record_hex users "user name=$(fx "$1") city=Oslo last=$2 level=$3 flags=$4 fill=$5"
}

# lastread_record K: one LASTREAD.BBS record, byte i being 31K + i (mod 256).
lastread_record() { _record_hex lastread "lastread fill=$1"; }

# put_config LASTREADINUSE: a CONFIG.BBS record of 9711 bytes.
put_config() { put_fixture config CONFIG.BBS <<< "config lastread=$1"; }
