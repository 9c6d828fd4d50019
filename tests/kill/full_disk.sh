#!/usr/bin/env bash
# Runs the rewriting jobs on a disk that fills up under them: the BBS on a
# small tmpfs, with a file taking all but FREE bytes of it, for a range of
# FREE from nothing to more than the job needs. After each such run the files
# must hold their invariants, and a run that did not do all its work must say
# so ("COULD NOT WRITE ..." or another error line) on the console. Then the
# filler goes, and a rerun must leave every file as a run that never met a
# full disk does, with nothing of the program's own left behind. The same
# again with each folder a job writes into, and a file it changes in place,
# made read-only.
#   usage: tests/kill/full_disk.sh [STEPS [JOB...]]   (default 24 levels up to
#          what the job may need, besides the fixed ones; jobs users, msgbase,
#          areamgr, greetrobot, loglib). Needs root for the mount; the build in
#          build/ is used.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
steps=${1:-24}
shift || true
jobs=("$@")
[ "${#jobs[@]}" -gt 0 ] || jobs=(users msgbase areamgr greetrobot loglib)
work=$(mktemp -d)
disk="$work/disk"
mkdir -p "$disk"
trap 'umount "$disk" "$work"/ro-*/* 2> /dev/null || true; rm -rf "$work"' EXIT
source "$top/tests/kill/fixtures.sh"
if ! mount -t tmpfs -o size=48m quorvane-full "$disk" 2> "$work/mount.err"; then
  echo "full-disk test skipped: a tmpfs cannot be mounted here ($(cat "$work/mount.err"))"
  exit 0
fi

fill_to() {  # fill_to FREE: a filler leaves FREE bytes of the disk (in whole pages)
  local avail
  rm -f "$disk/filler"
  avail=$(df --output=avail -B1 "$disk" | tail -1)
  [ "$avail" -gt "$1" ] && fallocate -l $((avail - $1)) "$disk/filler"
  return 0
}

holds_invariants() {  # holds_invariants JOB DIR: what the checker holds the job's files to
  if [ "$1" != loglib ]; then
    perl "$check" "$1" "$2" "$requests"
  elif [ ! -e "$2/QUORVANE.CUT" ]; then
    perl "$check" loglib "$2" "$pristine"
  fi
  # else a cut's journal left behind says which lines its log still holds
  # that lie in library files too: the next run goes on from it.
}

differs_from() {  # differs_from REFERENCE DIR: some file of the reference is not the same
  local f
  for f in $(cd "$1" && find . -type f ! -name QUORVANE.DAT ! -name FILES.TXT); do
    cmp -s "$1/$f" "$2/$f" || { echo "$f"; return 0; }
  done
  return 1
}

read_only_paths_of() {  # the folders a job writes into, and files it changes
  case $1 in
    users) echo LASTREAD.BBS ;;
    msgbase) echo MSGHDR.BBS ;;
    areamgr) echo NET AREAS.BBS ;;
    greetrobot) echo OUT NET MSGHDR.BBS ;;
    loglib) echo LIB ;;
  esac
}

failures=0
for job in "${jobs[@]}"; do
  prepare_job "$job"
  # Free space in KiB: none, then doubling past anything these jobs need,
  # then STEPS levels evenly up to twice the BBS (a job writes no more than
  # that), each moved by a random part of a step, so that runs over time
  # meet every window in which the disk fills between two writes.
  levels=(0 4 8 16 32 64 128 256 512 1024 2048 4096 8192 16384)
  need=$(( 2 * $(du -sk "$pristine" | cut -f1) + 64 ))
  for i in $(seq 0 $((steps - 1))); do
    levels+=($(( (i * need + RANDOM % need) / steps )))
  done
  short=0 bad=0
  for kib in "${levels[@]}"; do
    bbs="$disk/bbs"
    rm -rf "$bbs" "$disk/filler" && cp -a "$pristine" "$bbs"
    fill_to $((kib * 1024))
    console="$work/full.console" run_in "$bbs" $(action_of "$job")
    if ! holds_invariants "$job" "$bbs"; then
      echo "FAIL $job: with $kib KiB free the files break their invariants"
      bad=$((bad + 1))
      continue
    fi
    if left=$(differs_from "$reference" "$bbs"); then
      short=$((short + 1))
      if ! grep -aqE "COULD NOT|ERROR|could not" "$work/full.console"; then
        echo "FAIL $job: with $kib KiB free $left was not written, and the console says nothing"
        bad=$((bad + 1))
      fi
    fi
    rm -f "$disk/filler"
    run_in "$bbs" $(action_of "$job")
    if left=$(differs_from "$reference" "$bbs"); then
      echo "FAIL $job: after a run with $kib KiB free, the rerun leaves $left unlike a clean run"
      bad=$((bad + 1))
    fi
    leftover=$(cd "$bbs" && find . -name 'QV*.BAK' -o -name QUORVANE.JNL -o -name '.quorvane-*' | head -1)
    if [ -n "$leftover" ]; then
      echo "FAIL $job: after a run with $kib KiB free and its rerun, $leftover is left"
      bad=$((bad + 1))
    fi
  done
  echo "$job: ${#levels[@]} runs on a full disk, $short of them stopped short; $bad broken"
  failures=$((failures + bad))
  # A folder or file made read-only (a read-only bind mount, which holds for
  # root too): the same checks, and no waiting for a busy flag none holds.
  bad=0
  for folder in $(read_only_paths_of "$job"); do
    bbs="$work/ro-$job"
    rm -rf "$bbs" && cp -a "$pristine" "$bbs"
    mount --bind "$bbs/$folder" "$bbs/$folder"
    mount -o remount,bind,ro "$bbs/$folder"
    start=$(date +%s)
    console="$work/ro.console" run_in "$bbs" $(action_of "$job")
    took=$(($(date +%s) - start))
    umount "$bbs/$folder"
    if ! holds_invariants "$job" "$bbs"; then
      echo "FAIL $job: with $folder read-only the files break their invariants"
      bad=$((bad + 1))
    fi
    if left=$(differs_from "$reference" "$bbs") &&
      ! grep -aqE "COULD NOT|ERROR|could not" "$work/ro.console"; then
      echo "FAIL $job: with $folder read-only $left was not written, and the console says nothing"
      bad=$((bad + 1))
    fi
    [ "$took" -lt 10 ] || { echo "FAIL $job: with $folder read-only the run took $took s"; bad=$((bad + 1)); }
    run_in "$bbs" $(action_of "$job")
    if left=$(differs_from "$reference" "$bbs"); then
      echo "FAIL $job: after a run with $folder read-only, the rerun leaves $left unlike a clean run"
      bad=$((bad + 1))
    fi
    echo "$job: a run with $folder read-only; $bad broken"
  done
  failures=$((failures + bad))
done
[ "$failures" -eq 0 ] && echo "full-disk test passed" || { echo "full-disk test FAILED"; exit 1; }
