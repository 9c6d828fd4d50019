#!/usr/bin/env bash
# Writes a full Hudson message base into DIR for the cleanup benchmark:
# 32,767 messages (the most that 16-bit numbers allow) of about 2 KB on 200
# boards, dated evenly over the last 120 days, oldest first. FirstBlock is
# 16 bits wide, so MSGTXT.BBS holds at most 65,536 blocks: the messages share
# 8191 texts of 8 blocks, each ending in the greetings' tear line. Board 1
# holds greetings, every other one received; the rest is echomail.
#   usage: gen_msgbase_bench.sh DIR [BOARDS [LINES]]   (BOARDS: how many the
#   messages take turns on, 200 unless given; LINES: the lines of a text, 28
#   unless given; QUORVANE_FIXTURE: the fixture writer)
# With 7 lines a text fits 2 blocks and every message has its own, as in a
# full base that a real system keeps: 65,534 blocks of 32,767 messages.
# The fixture lines are made a column or a text at a time by seq, sed and
# paste: a shell loop over 32,767 messages would take a second or more.
set -eu -o pipefail
export LC_ALL=C
dir=$1
messages=32767
boards=${2:-200}
span_days=120
lines=${3:-28}
# A text is its lines of 68 characters and the tear line, in blocks of 255.
blocks_per_text=$(((lines * 68 + 20 + 254) / 255))
texts=$((65535 / blocks_per_text < messages ? 65535 / blocks_per_text : messages))

# Text t: 28 lines of 68 characters (1904, the first length of at least
# 1900) and the tear line, 1924 characters in 8 blocks. sed puts t for each &.
texts_lines() {
  local text
  local line='Line %2d of text &: the quick brown fox jumps over the lazy dog.\\\\r\\\\n'
  printf -v text "$line" $(seq 1 "$lines")
  seq -f '%4g' 0 $((texts - 1)) |
    sed "s/.*/text text=\"$text\\\\r\\\\n--- Quorvane 1.0\\\\r\\\\n\"/"
}

# Message i (from 0) is on board i mod 200 + 1, aged 120 - 120i/32767 days
# (its date in the local time of today less that many days) and points at
# text i mod the number of texts.
boards_column() {  # subject's end, board, attributes and addressee
  local b round first rest pairs=()
  for ((b = 2; b <= boards; b++)); do pairs+=("$b" "$b"); done
  for ((first = 0, round = 0; first < messages; first += boards, round++)); do
    printf 'on board 1" board=1 attributes=%d to="New Caller %d"\n' \
      $((round % 2 == 0 ? 8 | 16 : 8)) "$first"
    rest=$((messages - first < boards ? messages - first - 1 : boards - 1))
    ((rest == 0)) || printf 'on board %d" board=%d attributes=0 to=All\n' "${pairs[@]:0:2 * rest}"
  done
}
dates_column() {
  local now k start end dates blank=()
  now=$(date +%s)
  mapfile -t dates < <(for ((k = 0; k < span_days; k++)); do
    echo "@$((now - (span_days - k) * 86400))"; done | date -f - +%m-%d-%y)
  # printf repeats its format once per argument: one line per message of the day.
  for ((k = 0; k < 300; k++)); do blank+=(''); done  # a day has at most 274
  for ((k = 0; k < span_days; k++)); do
    start=$(((k * messages + span_days - 1) / span_days))
    end=$((((k + 1) * messages + span_days - 1) / span_days))
    printf "date=${dates[k]}\n%.0s" "${blank[@]:0:end - start}"
  done
}
first_column() {
  local k cycle
  cycle=($(seq 0 $blocks_per_text $(((texts - 1) * blocks_per_text))))
  for ((k = 0; k + texts <= messages; k += texts)); do printf 'first=%d\n' "${cycle[@]}"; done
  ((messages % texts == 0)) || printf 'first=%d\n' "${cycle[@]:0:messages % texts}"
}

{
  echo empty
  texts_lines
  paste -d ' ' <(seq -f 'message number=%g time=12:00 from=Sysop' 1 $messages) \
    <(seq -f 'subject="Message %g' 1 $messages) <(boards_column) <(dates_column) \
    <(first_column) | sed "s/\$/ blocks=$blocks_per_text/"
  counts=
  for ((b = 1; b <= boards; b++)); do
    counts+=" $b=$((messages / boards + (b <= messages % boards ? 1 : 0)))"
  done
  echo "info lowest=1 highest=$messages total=$messages active=\"${counts# }\""
} | "$QUORVANE_FIXTURE" msgbase "$dir"
