# Sourced by the end-to-end scripts that break one of the game's files.
# expect_fatal_report LABEL FOLDER MESSAGE: runs $game in FOLDER (bounded to
# 30 s) and expects it to end through its fatal report: exit status 0 and
# FOLDER/ERROR.txt holding exactly MESSAGE. Otherwise prints why, tagged with
# LABEL, and sets failed to 1. Sets status to the game's exit status.
expect_fatal_report() {
  status=0
  (cd "$2" && timeout 30 "$game") || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL ($1): exit status $status" >&2
    failed=1
  elif ! printf '%s' "$3" | cmp -s - "$2/ERROR.txt"; then
    echo "FAIL ($1): ERROR.txt holds '$(cat "$2/ERROR.txt" 2>/dev/null)'" >&2
    failed=1
  fi
}
