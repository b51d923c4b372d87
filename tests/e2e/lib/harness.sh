# Sourced first by the end-to-end scripts, after setting e2e_name: a scratch
# folder $work, fail (reports a check and marks the run failed, so the script
# goes on to its other checks), and a clean-up at exit that stops the game
# ($pid) and the private X server ($server) and removes $work, keeping it with
# its screenshots (its path printed) when a check failed or KEEP_SHOTS=1. Also
# brings in start_own_server, and start_game / wait_for_end for the game itself.
work=$(mktemp -d "/tmp/zentrova-e2e-$e2e_name-XXXXXX")
failed=0
pid=""
server=""

finish() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  if [ "$failed" -ne 0 ] || [ "${KEEP_SHOTS:-0}" = 1 ]; then
    echo "screenshots kept in $work"
  else
    rm -rf "$work"
  fi
}
trap finish EXIT

fail() {
  echo "FAIL: $*" >&2
  failed=1
}

. "$(dirname "$0")/lib/own_x_server.sh"
. "$(dirname "$0")/lib/x_checks.sh"

# Starts $game in $work with a copy of $images, on a server of its own when Xvfb
# is there; the game's process id goes into $pid. Extra arguments are the file its
# output goes to (default: inherited).
start_game() {
  if command -v Xvfb >/dev/null 2>&1 && [ -z "$server" ]; then start_own_server; fi
  [ -d "$work/Images" ] || cp -r "$images" "$work/Images"
  cd "$work"
  if [ $# -gt 0 ]; then "$game" >"$1" 2>&1 & else "$game" & fi
  pid=$!
}

# Waits for the game to end, killing it after 10 s; its exit status goes into
# $status and $pid is cleared.
wait_for_end() {
  wait_bounded "$pid" 10
  pid=""
}
