#!/usr/bin/env bash
# Writes a USERS.BBS of COUNT records for the user tools benchmark: every
# tenth caller last called 400 days ago, the others yesterday; level 10,
# reserved bytes zero.
#   usage: gen_users_bench.sh FILE COUNT     (QUORVANE_FIXTURE: the fixture writer)
set -eu  # no pipefail: yes ends by SIGPIPE
file=$1
count=$2
recent=$(date -d '-1 day' +%m-%d-%y)
old=$(date -d '-400 days' +%m-%d-%y)

block=()
for n in 1 2 3 4 5 6 7 8 9; do block+=("user name=\"Bench Caller $n\" last=$recent level=10"); done
block+=("user name=\"Silent Caller\" last=$old level=10")
printf -v lines '%s\n' "${block[@]}"
yes "${lines%$'\n'}" | head -n "$count" | "$QUORVANE_FIXTURE" users "$file"
