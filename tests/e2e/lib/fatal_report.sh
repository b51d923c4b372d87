# Sourced by the end-to-end scripts that break one of the game's files.
# expect_fatal_report LABEL FOLDER MESSAGE: runs $game in FOLDER (bounded to
# 30 s) and expects it to end through its fatal report: exit status 0 and
# FOLDER/ERROR.txt holding exactly MESSAGE. Otherwise prints why, tagged with
# LABEL, and sets failed to 1. Sets status to the game's exit status.
expect_fatal_report() {
  run_to_fatal_end "$2"
  if [ "$status" -ne 0 ]; then
    echo "FAIL ($1): exit status $status" >&2
    failed=1
  elif ! printf '%s' "$3" | cmp -s - "$2/ERROR.txt"; then
    echo "FAIL ($1): ERROR.txt holds '$(cat "$2/ERROR.txt" 2>/dev/null)'" >&2
    failed=1
  fi
}

# expect_fatal_report_holding LABEL FOLDER PREFIX PART: the same for a message
# that quotes the system's own words: ERROR.txt is one line (no line end) that
# starts with PREFIX and holds PART somewhere after it.
expect_fatal_report_holding() {
  run_to_fatal_end "$2"
  report=$(cat "$2/ERROR.txt" 2>/dev/null || true)
  lines=$(wc -l 2>/dev/null <"$2/ERROR.txt" || echo 0)
  case "$report" in
  "$3"*"$4"*) holds=yes ;;
  *) holds=no ;;
  esac
  if [ "$status" -ne 0 ] || [ "$holds" = no ] || [ "$lines" -ne 0 ]; then
    echo "FAIL ($1): status $status, ERROR.txt holds '$report'" >&2
    failed=1
  fi
}

# run_to_fatal_end FOLDER: runs $game in FOLDER, bounded to 30 s; sets status.
run_to_fatal_end() {
  status=0
  (cd "$1" && timeout 30 "$game") || status=$?
}
