#!/usr/bin/env bash
# Runs one scenario: a case.sh in its own temporary BBS directory, mapped as
# drive C:, under a fixed clock. The case sets up files, runs quorvane and
# compares what it wrote byte for byte. The binary files of a case are made
# by the fixture writer (default: quorvane_fixture beside QUORVANE_BINARY).
#   usage: run_case.sh QUORVANE_BINARY CASE_DIR [FIXTURE_BINARY]
set -u
QUORVANE=$(realpath "$1")
CASE=$(realpath "$2")
FIXTURE=$(realpath "${3:-$(dirname "$QUORVANE")/quorvane_fixture}")
BBS=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-scenario.XXXXXX")
trap 'rm -rf "$BBS"' EXIT
FAILURES=0
CONSOLE="$BBS/.console"
SCENARIO_LIB="$(dirname "$(realpath "$0")")/lib"  # fixture helpers of one job's cases
export LC_ALL=C  # bytes are bytes: no locale in sed, printf or sort

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }

# Writes stdin to a BBS file with LF line ends turned into CR LF.
put_text() { mkdir -p "$(dirname "$BBS/$1")"; sed 's/$/\r/' > "$BBS/$1"; }
# Writes a BBS file from hex digits (blanks and newlines ignored).
put_hex() { mkdir -p "$(dirname "$BBS/$1")"; local hex; hex=$(tr -d ' \n'); printf "$(sed 's/../\\x&/g' <<<"$hex")" > "$BBS/$1"; }
hex_of() { od -An -v -tx1 "$BBS/$1" | tr -d ' \n'; }

# fixture FORMAT TARGET: the fixture writer, its lines on stdin; TARGET is a
# host path (- for stdout). put_fixture FORMAT FILE writes a BBS file.
fixture() { "$FIXTURE" "$@" || fail "fixture writer failed: $*"; }
put_fixture() { mkdir -p "$(dirname "$BBS/$2")"; fixture "$1" "$BBS/$2"; }
source "$(dirname "$(realpath "$0")")/../../tools/fixture/quote.sh"  # fx, fx_esc

FAKETIME_LIB=$(dpkg -L libfaketime 2> /dev/null | grep -m 1 '/libfaketime\.so\.1$') ||
  { echo "libfaketime is not installed (tools/setup.sh installs it)" >&2; exit 1; }
# run_quorvane 'YYYY-MM-DD hh:mm:ss' [args...]: runs in $BBS, console to $CONSOLE.
run_quorvane() {
  local when=$1; shift
  # The clock stands still at that moment, so every stamp a run writes is the
  # same however slow the machine; the monotonic clock (the timer ticks) and
  # file times stay real. The faked clock is preloaded, which AddressSanitizer
  # must be told to accept. The library is preloaded directly: the faketime
  # wrapper keeps a semaphore named by its PID in /dev/shm, which a killed
  # wrapper leaves behind and a later wrapper of the same PID fails on.
  (cd "$BBS" && TZ=UTC QUORVANE_DRIVES="C=$BBS" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
     ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
     LD_PRELOAD="$FAKETIME_LIB${LD_PRELOAD:+:$LD_PRELOAD}" FAKETIME="$when" \
     "$QUORVANE" "$@" < /dev/null > "$CONSOLE" 2> "$BBS/.stderr")
  local rc=$?
  [ "$rc" -eq 0 ] || fail "exit code $rc"
  [ -s "$BBS/.stderr" ] && fail "stderr: $(cat "$BBS/.stderr")"
  return 0
}

# The memory figures depend on the host, so they read N; the escape character
# reads \e; everything else is compared as is.
normalised_console() {
  sed -E -e 's/^(Availiable memory : |Memory left : )[0-9]+ bytes$/\1N bytes/' \
    -e 's/\x1b/\\e/g' "$CONSOLE"
}

# expect_console: stdin is the expected console text (LF line ends, N for memory).
expect_console() {
  local want; want=$(mktemp)
  cat > "$want"
  if ! cmp -s "$want" <(normalised_console); then
    fail "console differs:"; diff <(cat -A "$want") <(normalised_console | cat -A) | head -20
  fi
  rm -f "$want"
}

# expect_text FILE: stdin is the expected text, LF turned into CR LF.
expect_text() {
  if [ ! -f "$BBS/$1" ]; then fail "$1 missing"; return; fi
  if ! cmp -s <(sed 's/$/\r/') "$BBS/$1"; then
    fail "$1 differs:"; cat -A "$BBS/$1" | head -20
  fi
}
expect_hex() {
  local want; want=$(tr -d ' \n')
  if [ ! -f "$BBS/$1" ]; then fail "$1 missing"; return; fi
  [ "$(hex_of "$1")" = "$want" ] || fail "$1 is $(hex_of "$1"), want $want"
}
# expect_console_part: stdin (LF lines) occurs as one block in the console.
expect_console_part() {
  local want; want=$(cat)
  [[ "$(normalised_console)" == *"$want"* ]] || { fail "console lacks:"; echo "$want"; normalised_console; }
}

# expect_lines_from FILE FIRST: stdin holds the lines of FILE (console when
# FILE is -) from the first line equal to FIRST on, as many as stdin has.
expect_lines_from() {
  local want got n
  want=$(cat)
  n=$(printf '%s\n' "$want" | wc -l)
  if [ "$1" = - ]; then got=$(normalised_console); else got=$(tr -d '\r' < "$BBS/$1"); fi
  local first
  first=$(printf '%s' "$2" | sed 's/[][\/.*^$]/\\&/g')
  got=$(printf '%s\n' "$got" | sed -n "/^$first\$/,\$p" | head -n "$n")
  if [ "$got" != "$want" ]; then
    fail "$1 from \"$2\" differs:"
    diff <(echo "$want") <(echo "$got") | head -20
  fi
}

expect_absent() { [ ! -e "$BBS/$1" ] || fail "$1 should not exist"; }
# Every file the case did not expect to change keeps its bytes: compare to a snapshot.
snapshot() { cp -a "$BBS/$1" "$BBS/.snap.$(basename "$1")"; }
expect_unchanged() { cmp -s "$BBS/$1" "$BBS/.snap.$(basename "$1")" || fail "$1 changed"; }

source "$CASE/case.sh"

if [ "$FAILURES" -ne 0 ]; then
  echo "scenario $(basename "$CASE"): $FAILURES failure(s)"
  exit 1
fi
echo "scenario $(basename "$CASE"): ok"
