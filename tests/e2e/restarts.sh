#!/bin/sh
# End to end: starts and quits the real game ($1) 100 times in a row on an X
# server of its own that resets whenever its last client leaves (no -noreset),
# with no other client kept on it between starts. Every start must open its
# window, show the title screen (the "Niveau FACILE" button drawn over the
# background) and end with status 0 and no ERROR.txt when Escape is pressed.
# Each start is bounded (30 s to show the title, 10 s to end), so a hang fails.
# Set STARTS to change the count.
set -eu

game=$1
starts=${STARTS:-100}
images=${ZENTROVA_BUILD_DIR:-$(pwd)}/Images
e2e_name=restarts
. "$(dirname "$0")/lib/harness.sh"
start_own_server
cp -r "$images" "$work/Images"
cd "$work"

# "r g" of the one pixel of a txt: picture on standard input.
txt_red_green() {
  sed -n 's/^0,0: (\([0-9]*\),\([0-9]*\),.*/\1 \2/p'
}

# "r g" of the pixel at window (x, y), empty when the window cannot be read.
red_green() {
  timeout 10 import -window "$1" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null | txt_red_green
}

# The background picture under the FACILE button, below its label (scene (300, 515)).
set -- $(convert Images/background1.jpg -crop 1x1+300+253 -depth 8 txt:- | txt_red_green)
background_red=$1
background_green=$2

# Waits until the game (pid $pid) shows its title screen; prints the window id.
wait_for_title() {
  deadline=$(($(date +%s) + 30))
  window=""
  while [ "$(date +%s)" -lt "$deadline" ]; do
    kill -0 "$pid" 2>/dev/null || return 1
    [ -n "$window" ] || window=$(xdotool search --name '^03-Zentrova$' 2>/dev/null | head -n 1) || true
    if [ -n "$window" ]; then
      set -- $(red_green "$window" 300 253) 0 0
      if [ $(($1 - background_red)) -gt 30 ] && [ $(($2 - background_green)) -gt 30 ]; then
        echo "$window"
        return 0
      fi
    fi
    sleep 0.05
  done
  return 1
}

run=0
while [ "$run" -lt "$starts" ] && [ "$failed" -eq 0 ]; do
  run=$((run + 1))
  rm -f ERROR.txt
  start_game "$work/output"
  if ! window=$(wait_for_title); then
    status=0
    if kill -0 "$pid" 2>/dev/null; then
      fail "start $run: no title screen within 30 s"
    else
      wait "$pid" || status=$?
      fail "start $run: the game ended with status $status before its title screen: $(cat "$work/output")"
    fi
    break
  fi
  # With no window manager the keyboard follows the pointer.
  xdotool mousemove --window "$window" 500 700 key Escape
  wait_for_end
  [ "$status" -eq 0 ] || fail "start $run: Escape ended the game with status $status: $(cat "$work/output")"
  [ ! -e ERROR.txt ] || fail "start $run: the game left ERROR.txt: $(cat ERROR.txt)"
done

[ "$failed" -eq 0 ] && echo "restarts: $starts starts on a resetting server, each to the title screen and out with status 0"
exit "$failed"
