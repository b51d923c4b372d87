#!/bin/sh
# Shared virtual X server for the tests.
#   xvfb.sh start STATE   start Xvfb on a free display, record it in STATE
#   xvfb.sh run STATE CMD run CMD with DISPLAY set from STATE
#   xvfb.sh stop STATE    stop the server recorded in STATE
set -eu
action=$1
state=$2
shift 2
case "$action" in
start)
  if [ -f "$state" ]; then
    "$0" stop "$state" || true
  fi
  n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do
    n=$((n + 1))
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  pid=$!
  i=0
  while [ ! -e "/tmp/.X11-unix/X$n" ]; do
    i=$((i + 1))
    if [ $i -gt 200 ] || ! kill -0 $pid 2>/dev/null; then
      echo "Xvfb did not start on :$n" >&2
      exit 1
    fi
    sleep 0.05
  done
  echo ":$n $pid" >"$state"
  echo "Xvfb on :$n (pid $pid)"
  ;;
run)
  read -r display pid <"$state"
  DISPLAY=$display
  export DISPLAY
  exec "$@"
  ;;
stop)
  if [ -f "$state" ]; then
    read -r display pid <"$state"
    kill "$pid" 2>/dev/null || true
    rm -f "$state"
  fi
  ;;
esac
