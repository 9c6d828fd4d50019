# On 4 April 1988 the netmail unit greets with its dated banner and waits a second.
put_text QUORVANE.CTL <<'T'
MAXLEVEL 10
T
put_text FLSEARCH.CTL < /dev/null
run_quorvane '1988-04-04 09:05:07'
expect_console <<'T'

Harbec Version 1.02 For OPUS V1.0x (CTL-Version 14)

Netmail unit for Quorvane, OPUS interface

\e[2J
Quorvane ver 1.0
Setting up
Availiable memory : N bytes
Memory left : N bytes
Creating list of download files

Created 04/04-1988
Scanning file areas :
\e[s\e[u
                Grand Total : 0 KB in 0 files.
                This list was Created using Quorvane v1.0

T
