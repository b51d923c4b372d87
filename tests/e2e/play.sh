#!/bin/sh
# End to end, as a player would: starts the game ($1) in a copy of the build's
# Images folder, waits for its window, checks the title screen (background,
# the level button under the pointer tinted cyan), clicks "Niveau NORMAL",
# checks that play shows the aliens, fires and checks that a shot flies above
# the ship, moves the ship right and checks that it moved, then presses Escape:
# the game must end with status 0 and leave no ERROR.txt. Real X input through
# xdotool, screenshots of the window with ImageMagick's import. Needs xdotool,
# ImageMagick and Xvfb (or DISPLAY).
# The game gets an X server of its own when Xvfb is there (tests running at the
# same time open windows on the shared display, and a window on top of the game
# would take its pointer, keys and pixels); that server resets whenever its last
# client leaves.
# Screenshots stay in the temporary folder when a check fails (its path is
# printed), or always with KEEP_SHOTS=1.
set -eu

game=$1
images=${ZENTROVA_BUILD_DIR:-$(pwd)}/Images
e2e_name=play
. "$(dirname "$0")/lib/harness.sh"
. "$(dirname "$0")/lib/window_shots.sh"

start_game

find_game_window
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 1024 ] && [ "$HEIGHT" -eq 768 ] || fail "window is ${WIDTH}x$HEIGHT, not 1024x768"

# --- title screen: background and the hovered level button ---------------------------
# Pointer over "Niveau NORMAL" (corner (100, 350), half size), to the right of
# the spots sampled below.
# Waits (up to 20 s) for the title screen with that button tinted; the checks
# below then say what is wrong if it never came.
hovered() { set -- $(pixel title.png 300 "$(row 365)"); [ "$1" -le 6 ]; }
xdotool mousemove --window "$window" 450 "$(row 400)"
wait_until 20 shows title.png hovered || true
shoot title.png

# A spot no picture covers shows the window background 1:1.
expected=$(pixel Images/background1.jpg 50 "$(row 100)")
seen=$(pixel title.png 50 "$(row 100)")
set -- $expected $seen
near "$1" "$4" 8 && near "$2" "$5" 8 && near "$3" "$6" 8 ||
  fail "background at (50, 100) is $seen, the picture has $expected"

# The same spot of two buttons, below their labels: FACILE plain, NORMAL tinted
# cyan (red taken out, green and blue kept).
plain=$(pixel title.png 300 "$(row 515)")
tinted=$(pixel title.png 300 "$(row 365)")
set -- $plain $tinted
[ "$1" -gt 20 ] || fail "the plain button has no red to take out: $plain"
[ "$4" -le 6 ] || fail "the hovered button is not tinted cyan: $tinted (plain $plain)"
near "$2" "$5" 6 && near "$3" "$6" 6 || fail "the tint changed green or blue: $tinted (plain $plain)"

# --- play: click the level, see the aliens ---------------------------------------------
# Row 0 of the formation (y 595) is a band the title screen leaves empty. The
# button is held until the aliens are there (up to 20 s).
alien=$(main_colour Images/A1.bmp)
band_y=$(row 605)
aliens_in_play() { [ "$(count_colour play.png "$alien" 640 20 0 "$band_y")" -gt 100 ]; }
xdotool mousedown --window "$window" 1
wait_until 20 shows play.png aliens_in_play || true
xdotool mouseup --window "$window" 1
# Park the pointer over the playing field, where there is no button; with no
# window manager the keyboard follows the pointer.
point_into_window 300 "$(row 300)" || fail "the pointer did not reach the window"
shoot play.png
on_title=$(count_colour title.png "$alien" 640 20 0 "$band_y")
in_play=$(count_colour play.png "$alien" 640 20 0 "$band_y")
[ "$on_title" -lt 10 ] || fail "alien colour $alien already on the title screen ($on_title pixels)"
[ "$in_play" -gt 100 ] || fail "no aliens in play: $in_play pixels of $alien in row 0's band"

# --- fire from the start, between two shields ------------------------------------------
# The ship starts at x 200, in the gap between the first two shields, so its
# shot flies clear up to the formation: 300 units a second from y 68. The strip
# above the ship, below the formation's lowest row, holds none of the shot's
# colour before Space and some of it right after.
ship=$(main_colour Images/V.png)
ship_y=$(row 58)
at_start=$(count_colour play.png "$ship" 60 40 170 "$ship_y")
[ "$at_start" -gt 20 ] || fail "no ship at its starting place: $at_start pixels of $ship"
shot=$(main_colour Images/missile2.bmp)
strip_y=$(row 330)
before_space=$(count_colour play.png "$shot" 24 250 188 "$strip_y")
# Space held until the shot shows (up to 10 s; the game fires once per press).
shot_flies() { [ "$(count_colour fired.png "$shot" 24 250 188 "$strip_y")" -ge 6 ]; }
press_until 10 space shows fired.png shot_flies || true
after_space=$(count_colour fired.png "$shot" 24 250 188 "$strip_y")
[ "$before_space" -lt 3 ] || fail "shot colour $shot above the ship before Space ($before_space pixels)"
[ "$after_space" -ge 6 ] || fail "no shot above the ship after Space: $after_space pixels of $shot"

# --- move right ---------------------------------------------------------------------------
# Right held until the ship has left its start and is seen further right (up to 20 s).
# The band reaches past the ship's right limit (634), where a slow poll may find it.
moved_right() {
  [ "$(count_colour moved.png "$ship" 60 40 170 "$ship_y")" -lt 5 ] &&
    [ "$(count_colour moved.png "$ship" 360 40 320 "$ship_y")" -gt 20 ]
}
press_until 20 Right shows moved.png moved_right || true
left_behind=$(count_colour moved.png "$ship" 60 40 170 "$ship_y")
further_right=$(count_colour moved.png "$ship" 360 40 320 "$ship_y")
[ "$left_behind" -lt 5 ] || fail "the ship is still at its start: $left_behind pixels"
[ "$further_right" -gt 20 ] || fail "the ship is not further right: $further_right pixels"

# --- Escape ends the game with status 0 and no report -------------------------------------
end_by_key Escape "$pid" 10
pid=""
[ "$status" -eq 0 ] || fail "the game ended with status $status"
[ ! -e ERROR.txt ] || fail "the game left ERROR.txt: $(cat ERROR.txt)"

[ "$failed" -eq 0 ] && echo "play: title, level click, aliens, shot fired, ship moved, Escape: all as expected"
exit "$failed"
