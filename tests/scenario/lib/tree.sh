# tree_sum: every name of the BBS (the case's own dot files aside) with its
# type, size, mode, modification and change times, then every file's
# checksum. Access times are left out: reading a file is allowed. The
# harness's console files are made here, so that writing them later changes
# no directory; tree_sum's own output belongs in "$BBS/.sums".
mkdir -p "$BBS/.sums"
touch "$CONSOLE" "$BBS/.stderr"
tree_sum() {
  (cd "$BBS" && find . -path './.*' -prune -o -printf '%p %y %s %m %T@ %C@\n' | sort &&
     find . -path './.*' -prune -o -type f -print0 | sort -z | xargs -0 -r sha256sum)
}
# expect_tree_unchanged: the tree is as the sum in "$BBS/.sums/before" holds it.
expect_tree_unchanged() {
  tree_sum > "$BBS/.sums/after"
  cmp -s "$BBS/.sums/before" "$BBS/.sums/after" ||
    fail "the host tree changed: $(diff "$BBS/.sums/before" "$BBS/.sums/after" | head -10)"
}
