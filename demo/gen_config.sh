#!/usr/bin/env bash
# Writes the demo CONFIG.BBS: this system is 2/5, its SysOp Sven Sysop, and
# LASTREAD.BBS is in use.
#   usage: gen_config.sh TARGET_DIR     (QUORVANE_FIXTURE: the fixture writer)
set -eu
"$QUORVANE_FIXTURE" config "$1/CONFIG.BBS" <<< 'config net=2 node=5 sysop="Sven Sysop" lastread=1'
