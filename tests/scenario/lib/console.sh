# Console texts that many runs print the same, for building expected consoles:
#   expect_console < <(start_banner; cat <<'T' ... T)
# (fed by redirection, not a pipe, so that a failure counts in this shell).
# After a here-document inside <( ), give each command a line of its own:
# bash 5.2 loses a ';' there and runs the next command as an argument.

# The screen clear and greeting every run prints once its configuration is read.
start_banner() {
  cat <<'T'
\e[2J
Quorvane ver 1.0
Setting up
Availiable memory : N bytes
Memory left : N bytes
T
}

# empty_file_list_console DD/MM-YYYY: the file list job over no file areas,
# its list on standard output.
empty_file_list_console() {
  printf '%s\n' 'Creating list of download files' '' "Created $1" 'Scanning file areas :' '\e[s\e[u' \
    '                Grand Total : 0 KB in 0 files.' \
    '                This list was Created using Quorvane v1.0' ''
}
