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

# window_shot FILE: a screenshot of $window into FILE, bounded in time, with xwd
# as a second way; its status says whether it got one. Each kind of check wraps
# it as grab (its own place for the files), which shoot and shows use: shoot
# fails the check without a screenshot; shows FILE CHECK [ARGUMENT...] grabs
# FILE and runs the check on it, for waiting (wait_until) until the window shows
# what the check looks for.
window_shot() {
  timeout 20 import -silent -window "$window" "$1" 2>/dev/null ||
    timeout 20 sh -c 'xwd -silent -id "$1" | convert xwd:- "$2"' sh "$window" "$1" 2>/dev/null
}
shoot() { grab "$1" || fail "no screenshot $1"; }
shows() {
  shows_file=$1
  shift
  grab "$shows_file" && "$@"
}

# wait_for_window NAME: sets window to the id of a window titled NAME once it is
# shown (mapped, so that screenshots of it can be taken); fails after 15
# seconds. Searched afresh each time: a program may make and drop a window of
# that name before the one it shows.
wait_for_window() {
  tries=0
  while :; do
    for window in $(xdotool search --name "^$1\$" 2>/dev/null || true); do
      xwininfo -id "$window" 2>/dev/null | grep -q IsViewable && return 0
    done
    window=""
    tries=$((tries + 1))
    [ "$tries" -le 150 ] || return 1
    sleep 0.1
  done
}

# wait_until SECONDS COMMAND [ARGUMENT...]: runs the command every 0.1 s until it
# succeeds; status 1 (and a line on standard error naming it) once SECONDS have
# passed without. The scripts wait so for what they check next (pixels on
# screen, a window's place, the pointer in a window) instead of sleeping a fixed
# time; the check that follows a wait in vain then fails with its own message.
wait_until() {
  until_seconds=$1
  until_deadline=$(($(date +%s) + $1))
  shift
  until "$@"; do
    if [ "$(date +%s)" -ge "$until_deadline" ]; then
      echo "not seen within $until_seconds s: $*" >&2
      return 1
    fi
    sleep 0.1
  done
}

# pointer_in_window: true when the pointer is over $window. With no window
# manager the keyboard follows the pointer: keys then go to that window.
pointer_in_window() {
  [ "$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')" = "$window" ]
}

# point_into_window X Y: moves the pointer to (X, Y) of $window and waits up to
# 10 s until the server has it there.
point_into_window() {
  xdotool mousemove --window "$window" "$1" "$2"
  wait_until 10 pointer_in_window
}

# press_until SECONDS KEY COMMAND [ARGUMENT...]: holds KEY down until the command
# succeeds (the program has acted on the key), then lets it go; status 1 when
# SECONDS pass first.
press_until() {
  press_seconds=$1
  press_key_name=$2
  shift 2
  xdotool keydown "$press_key_name"
  press_status=0
  wait_until "$press_seconds" "$@" || press_status=1
  xdotool keyup "$press_key_name" 2>/dev/null || true
  return "$press_status"
}

# end_by_key KEY PID SECONDS: holds KEY down until the program PID ends (killed
# after SECONDS), then lets it go; sets status as wait_bounded does.
end_by_key() {
  xdotool keydown "$1"
  wait_bounded "$2" "$3"
  xdotool keyup "$1" 2>/dev/null || true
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
