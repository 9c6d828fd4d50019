# On 4 April 1988 the netmail unit greets with its dated banner and waits a second.
source "$SCENARIO_LIB/console.sh"
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
T
put_text FLSEARCH.CTL < /dev/null
run_quorvane '1988-04-04 09:05:07'
expect_console < <(cat <<'T'

Harbec Version 1.02 For OPUS V1.0x (CTL-Version 14)

Netmail unit for Quorvane, OPUS interface

T
start_banner
empty_file_list_console 04/04-1988
)
