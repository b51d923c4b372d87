# Sourced first by the end-to-end scripts, after setting e2e_name: a scratch
# folder $work, fail (reports a check and marks the run failed, so the script
# goes on to its other checks), and a clean-up at exit that stops the game
# ($pid) and the private X server ($server) and removes $work, keeping it with
# its screenshots (its path printed) when a check failed or KEEP_SHOTS=1. Also
# brings in start_own_server.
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
