#!/bin/sh
# Shared virtual X server for the tests.
#   xvfb.sh start STATE   start Xvfb on a free display, record it in STATE
#   xvfb.sh run STATE CMD run CMD with DISPLAY set from STATE
#   xvfb.sh stop STATE    stop the server recorded in STATE
# The server runs without -noreset, as a kiosk session does: it resets whenever
# its last client leaves and refuses connections while it does. So that one
# test's end cannot refuse the next test's window, `run` first connects a
# placeholder client of its own (trying again through a reset) and keeps it
# while CMD runs; between tests the server still resets. Programs whose own
# start-up must survive a resetting server alone are run on servers of their own
# (tests/e2e).
set -eu
action=$1
state=$2
shift 2

# Starts a client that stays connected (it prints the root window's properties
# and then waits for changes); sets $holder to its pid once it is connected.
hold_connection() {
  log=$(mktemp /tmp/zentrova-xvfb-holder-XXXXXX)
  tries=0
  while [ $tries -lt 50 ]; do
    tries=$((tries + 1))
    xprop -root -spy >"$log" 2>/dev/null &
    holder=$!
    waited=0
    while [ ! -s "$log" ] && kill -0 "$holder" 2>/dev/null && [ $waited -lt 100 ]; do
      waited=$((waited + 1))
      sleep 0.02
    done
    if [ -s "$log" ] && kill -0 "$holder" 2>/dev/null; then
      rm -f "$log"
      return 0
    fi
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
    sleep 0.02
  done
  rm -f "$log"
  holder=""
}

case "$action" in
start)
  if [ -f "$state" ]; then
    "$0" stop "$state" || true
  fi
  # The server picks a free display itself and writes its number to fd 3, so
  # test runs started side by side never race for the same display.
  numberfile=$(mktemp /tmp/zentrova-xvfb-display-XXXXXX)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
  pid=$!
  i=0
  while [ ! -s "$numberfile" ]; do
    i=$((i + 1))
    if [ $i -gt 200 ] || ! kill -0 $pid 2>/dev/null; then
      echo "Xvfb did not start" >&2
      rm -f "$numberfile"
      exit 1
    fi
    sleep 0.05
  done
  n=$(cat "$numberfile")
  rm -f "$numberfile"
  echo ":$n $pid" >"$state"
  echo "Xvfb on :$n (pid $pid), resetting when its last client leaves"
  ;;
run)
  read -r display pid <"$state"
  DISPLAY=$display
  export DISPLAY
  holder=""
  hold_connection
  status=0
  "$@" || status=$?
  if [ -n "$holder" ]; then
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
  fi
  exit "$status"
  ;;
stop)
  if [ -f "$state" ]; then
    read -r display pid <"$state"
    kill "$pid" 2>/dev/null || true
    rm -f "$state"
  fi
  ;;
esac
