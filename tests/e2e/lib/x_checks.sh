# Sourced by the end-to-end libraries and by tests/package/common.sh: the
# helpers both kinds of check use on the game's window and processes.
# ImageMagick for the pictures, xdotool for the window.

# "r g b" of the pixel at (x, y) of a picture file.
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

near() {  # near A B tolerance: |A - B| <= tolerance
  d=$(($1 - $2))
  [ "${d#-}" -le "$3" ]
}

# The scene's y axis points up; window rows go down (the window is 768 high).
row() { echo $((768 - $1)); }

# wait_for_window NAME: sets window to the id of the window titled NAME; fails
# after 15 seconds.
wait_for_window() {
  window=""
  tries=0
  while [ -z "$window" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 150 ] || return 1
    sleep 0.1
    window=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1) || true
  done
}

# wait_bounded PID SECONDS: waits for the background job PID; kills it after
# SECONDS. Sets status to its exit status.
wait_bounded() {
  ( sleep "$2"; kill "$1" 2>/dev/null ) >/dev/null 2>&1 &
  watchdog=$!
  status=0
  wait "$1" || status=$?
  kill "$watchdog" 2>/dev/null || true
}
