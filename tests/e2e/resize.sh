#!/bin/sh
# End to end: the game window ($1) resized through the X server, as a window
# manager fitting it onto a smaller screen does. At each size the window must
# look like the 1024 x 768 scene stretched to it: around every button and panel
# it matches the first screenshot scaled to that size, so every label sits on
# its button. The pointer must act where the buttons are drawn: just inside the
# top edge of the drawn "Niveau NORMAL" button tints it; at the last size a
# click there starts play (the aliens appear), and a click just inside the
# drawn RESTART button brings the title screen back. Escape then ends the game
# with status 0. Real X input through xdotool on an X server of its own,
# screenshots with ImageMagick. Screenshots stay in the temporary folder when a
# check fails (its path is printed), or always with KEEP_SHOTS=1.
set -eu

game=$1
images=${ZENTROVA_BUILD_DIR:-$(pwd)}/Images
e2e_name=resize
. "$(dirname "$0")/lib/harness.sh"
. "$(dirname "$0")/lib/window_shots.sh"

start_game
find_game_window

# The window's size now: $w x $h.
w=1024
h=768
# Window column and row of scene point (x, y) at that size (y up, rows down).
column() { echo $(($1 * w / 1024)); }
row() { echo $((h - $1 * h / 768)); }
point() { xdotool mousemove --window "$window" "$(column "$1")" "$(row "$2")"; }
# The window region covering the scene rectangle x, y, width, height, as
# "width height left top" in window pixels.
region() {
  left=$(($1 * w / 1024))
  top=$((h - ($2 + $4) * h / 768))
  echo "$((($1 + $3) * w / 1024 - left)) $((($2 + $4) * h / 768 - $2 * h / 768)) $left $top"
}

# Thousandths of the pixels of region "width height left top" that differ by
# more than a quarter of the range between two pictures, both softened a little
# first: the resampling of the stretched scene stays far below the limit, a
# label off its place goes far above it.
difference() {
  set -- "$1" "$2" $3
  convert "$1" -crop "${3}x$4+$5+$6" +repage -blur 0x1 "$work/a.png"
  convert "$2" -crop "${3}x$4+$5+$6" +repage -blur 0x1 "$work/b.png"
  differing=$(compare -metric AE -fuzz 25% "$work/a.png" "$work/b.png" null: 2>&1 | sed 's/[^0-9].*//')
  echo $((${differing:-999999} * 1000 / ($3 * $4)))
}

# The screen at size "width height left top" matches the full-size one stretched
# (expected-WxH.png) in every labelled rectangle; for waiting until it does.
all_labels_in_place() {
  while read -r x y rw rh; do
    [ "$(difference "$1" "expected-${w}x$h.png" "$(region "$x" "$y" "$rw" "$rh")")" -le 55 ] || return 1
  done <<EOF_RECTANGLES
$labelled
EOF_RECTANGLES
}
# The spot right of the NORMAL label is tinted cyan (red taken out).
normal_tinted() { set -- $(pixel "$1" "$(column 500)" "$(row 365)"); [ "$1" -le 8 ]; }
# The title screen drawn with no button under the pointer: the FACILE button's
# spot below its label differs from the background picture there, and that spot
# of each button keeps its red (none is tinted).
title_untinted() {
  [ "$(pixel "$1" 300 "$(row 515)")" != "$(pixel Images/background1.jpg 300 "$(row 515)")" ] || return 1
  for spot_y in 515 365 215; do
    set -- "$1" $(pixel "$1" 300 "$(row "$spot_y")")
    [ "$2" -gt 20 ] || return 1
  done
}

# The pointer where no button is (scene (800, 50)) while the screens are compared.
point 800 50
wait_until 20 shows full.png title_untinted full.png || true
shoot full.png

# Scene rectangles of the three level buttons and the score and lives panels,
# labels included.
labelled="100 500 440 85
100 350 440 85
100 200 440 85
670 550 352 85
670 400 352 85"

for size in "1024 690" "800 600" "1200 900"; do
  set -- $size
  xdotool windowsize "$window" "$1" "$2"
  tries=0
  while :; do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ] && break
    tries=$((tries + 1))
    if [ "$tries" -gt 50 ]; then
      fail "the window did not take the size $1x$2 (it is ${WIDTH}x$HEIGHT)"
      exit 1
    fi
    sleep 0.1
  done
  w=$1
  h=$2
  point 800 50
  convert full.png -resize "${w}x$h!" "expected-${w}x$h.png"
  # Up to 20 s for the game to draw the scene stretched to the new size.
  wait_until 20 shows "stretched-${w}x$h.png" all_labels_in_place "stretched-${w}x$h.png" || true
  shoot "stretched-${w}x$h.png"
  while read -r x y rw rh; do
    seen=$(difference "stretched-${w}x$h.png" "expected-${w}x$h.png" "$(region "$x" "$y" "$rw" "$rh")")
    [ "$seen" -le 55 ] ||
      fail "at ${w}x$h, $seen/1000 of the scene rectangle ($x, $y) ${rw}x$rh differ from the stretched scene"
  done <<EOF_RECTANGLES
$labelled
EOF_RECTANGLES

  # Just inside the top right corner of the drawn NORMAL button (corner (100,
  # 350), 440 x 85): the button is tinted cyan (red taken out) at a spot right of
  # its label.
  point 530 430
  wait_until 20 shows "hover-${w}x$h.png" normal_tinted "hover-${w}x$h.png" || true
  shoot "hover-${w}x$h.png"
  set -- $(pixel "stretched-${w}x$h.png" "$(column 500)" "$(row 365)") \
    $(pixel "hover-${w}x$h.png" "$(column 500)" "$(row 365)")
  [ "$1" -gt 20 ] || fail "at ${w}x$h the plain button has no red to take out: $1 $2 $3"
  [ "$4" -le 8 ] || fail "at ${w}x$h the pointer inside the drawn NORMAL button does not tint it: $4 $5 $6"
done

# --- at the last size: click NORMAL where it is drawn, then RESTART ---------------------
alien=$(main_colour Images/A1.bmp)
band=$(region 0 595 640 20)  # row 0 of the formation, empty on the title screen
aliens_in() { [ "$(count_colour "$1" "$alien" $band)" -gt 100 ]; }
no_aliens_in() { [ "$(count_colour "$1" "$alien" $band)" -lt 10 ]; }
# The button held until play shows (up to 20 s).
xdotool mousedown --window "$window" 1
wait_until 20 shows play.png aliens_in play.png || true
xdotool mouseup --window "$window" 1
point 300 300
shoot play.png
in_play=$(count_colour play.png "$alien" $band)
[ "$in_play" -gt 100 ] || fail "a click inside the drawn NORMAL button did not start play: $in_play pixels of $alien"

# Just inside the lower left corner of the drawn RESTART button (corner (670, 150)).
# The button held until the aliens are gone (up to 20 s).
point 675 155
xdotool mousedown --window "$window" 1
wait_until 20 shows restarted.png no_aliens_in restarted.png || true
xdotool mouseup --window "$window" 1
point 800 50
shoot restarted.png
back=$(count_colour restarted.png "$alien" $band)
[ "$back" -lt 10 ] || fail "a click inside the drawn RESTART button did not end play: $back pixels of $alien"

# --- Escape ends the game with status 0 and no report -------------------------------------
xdotool key Escape
wait_for_end
[ "$status" -eq 0 ] || fail "the game ended with status $status"
[ ! -e ERROR.txt ] || fail "the game left ERROR.txt: $(cat ERROR.txt)"

[ "$failed" -eq 0 ] && echo "resize: at 1024x690, 800x600 and 1200x900 the scene stretched, labels on their buttons, buttons acting where drawn"
exit "$failed"
