#!/bin/sh
# End to end: the game window ($1) on the desktop, on X servers of its own.
# - Under openbox and under fluxbox (whose toolbar takes a strip of the screen,
#   and which tells its frame only once the window is shown) on a 1024 x 600
#   screen: the whole window, frame and title bar included, is inside the work
#   area, at the scene's 4 : 3 shape and as large as fits; xprop shows the
#   window class the desktop entry names and the icon in its three sizes; F11
#   makes it cover the screen and F11 again gives back its size and place, and
#   so does Alt+Return.
# - Under openbox on a 1280 x 1024 screen the 1024 x 768 window fits and keeps
#   its size.
# - With no window manager, on a 1024 x 600 screen whose work area leaves a
#   40-pixel panel at the top and bottom (_NET_WORKAREA set on the root): the
#   window is inside that work area at 4 : 3, and F11 covers the screen and
#   goes back all the same.
# Each ends with Escape and status 0. Waits are bounded.
set -eu

game=$1
images=${ZENTROVA_BUILD_DIR:-$(pwd)}/Images
e2e_name=desktop
. "$(dirname "$0")/lib/harness.sh"
. "$(dirname "$0")/lib/window_shots.sh"
desktop_entry=$(cd "$(dirname "$0")/../../cmake" && pwd)/zentrova.desktop

wm=""
# Stops the game, the manager and the server, waiting for each: a server still
# closing could remove the socket of the next one on the same display number.
stop_all() {
  for process in $pid $wm $server; do
    kill "$process" 2>/dev/null || true
    wait "$process" 2>/dev/null || true
  done
  pid=""
  wm=""
  server=""
}
trap 'stop_all; finish' EXIT

# Sets gx gy gw gh to the window's place and size on the screen.
geometry() {
  info=$(xwininfo -id "$window")
  gx=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *\(-\{0,1\}[0-9]*\).*/\1/p')
  gy=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *\(-\{0,1\}[0-9]*\).*/\1/p')
  gw=$(echo "$info" | sed -n 's/.*Width: *\([0-9]*\).*/\1/p')
  gh=$(echo "$info" | sed -n 's/.*Height: *\([0-9]*\).*/\1/p')
}

# at_geometry X Y W H: the window is there at that size now; wait_geometry waits
# up to 5 s for it.
at_geometry() {
  geometry
  [ "$gx $gy $gw $gh" = "$1 $2 $3 $4" ]
}
wait_geometry() { wait_until 5 at_geometry "$@"; }

# Numbers of a CARDINAL property, comma-free: "l r t b" and the like.
cardinals() { xprop "$@" | sed -n 's/.*= *//p' | tr -d ','; }

# start_manager NAME: starts the window manager NAME and waits until it has
# said so on the root window and its work area has settled (panels placed).
# A manager that could not connect (the server busy at that moment) is started
# once more.
launch_manager() {
  case $1 in
  openbox) HOME=$work openbox --sm-disable >"$work/$1.log" 2>&1 & ;;
  *) HOME=$work "$1" >"$work/$1.log" 2>&1 & ;;
  esac
  wm=$!
}
start_manager() {
  launch_manager "$1"
  tries=0
  area=""
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
    [ -n "$area" ] && [ "$area" = "$(xprop -root _NET_WORKAREA 2>/dev/null)" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 50 ]; then
      fail "$1 did not start: $(cat "$work/$1.log")"
      exit 1
    fi
    if [ "$tries" -lt 25 ] && ! kill -0 "$wm" 2>/dev/null; then
      sleep 0.2
      launch_manager "$1"
    fi
    area=$(xprop -root _NET_WORKAREA 2>/dev/null) || area=""
    sleep 0.2
  done
}

# Waits for the game's window to be shown (and, under a manager, framed), then
# up to 10 s for it to be placed inside the work area at 4 : 3 (and, when
# FILLING is given, as large as fits: a manager that tells its frame only once
# the window is shown makes the game fit the window again); check_inside and the
# checks after it say what is wrong if it never was.
shown_and_framed() {
  xwininfo -id "$window" | grep -q IsViewable &&
    { [ -z "$wm" ] || xprop -id "$window" _NET_FRAME_EXTENTS | grep -q '='; }
}
wait_shown() {
  find_game_window
  if ! wait_until 10 shown_and_framed; then
    fail "the window was not shown"
    exit 1
  fi
  wait_until 10 placed_well "${1:-}" || true
}

# Sets gx gy gw gh (the window), fl fr ft fb (its frame) and ax ay aw ah (the
# work area).
placement() {
  geometry
  if [ -n "$wm" ]; then
    set -- $(cardinals -id "$window" _NET_FRAME_EXTENTS)
    fl=$1 fr=$2 ft=$3 fb=$4
  else
    fl=0 fr=0 ft=0 fb=0
  fi
  set -- $(cardinals -root _NET_WORKAREA)
  ax=$1 ay=$2 aw=$3 ah=$4
}
is_inside() {
  [ $((gx - fl)) -ge "$ax" ] && [ $((gy - ft)) -ge "$ay" ] &&
    [ $((gx + gw + fr)) -le $((ax + aw)) ] && [ $((gy + gh + fb)) -le $((ay + ah)) ]
}
is_four_three() { near $((gw * 3)) $((gh * 4)) 4; }
fills_height() { [ $((gh + ft + fb)) -eq "$ah" ]; }
# placed_well [FILLING]: inside the work area at 4 : 3 (and filling its height).
placed_well() {
  placement
  is_inside && is_four_three && { [ -z "$1" ] || fills_height; }
}

# check_inside: the window with its frame inside the work area, at 4 : 3.
check_inside() {
  placement
  echo "window ${gw}x$gh at $gx,$gy, frame $fl $fr $ft $fb, work area ${aw}x$ah at $ax,$ay"
  is_inside || fail "$label: the window ${gw}x$gh at $gx,$gy with its frame is not inside the work area"
  is_four_three || fail "$label: ${gw}x$gh is not 4 : 3"
}

# window_active: the manager has made the game's window the active one.
window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }

# give_keyboard: the keys that follow go to the game's window, waited for up to
# 10 s: under a manager it is activated; with none the keyboard follows the
# pointer, which is put into the window.
give_keyboard() {
  if [ -n "$wm" ]; then
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    wait_until 10 window_active || fail "$label: the window did not become active"
  else
    point_into_window 20 20 || fail "$label: the pointer did not reach the window"
  fi
}

# check_toggle KEYS: KEYS make the window cover the screen, and again give it
# back its size and place.
check_toggle() {
  geometry
  before="$gx $gy $gw $gh"
  # shellcheck disable=SC2086
  set -- $before
  give_keyboard
  xdotool key "$keys"
  wait_geometry 0 0 "$screen_w" "$screen_h" ||
    fail "$label: $keys did not make the window cover the screen (${gw}x$gh at $gx,$gy)"
  [ -z "$wm" ] || xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
    fail "$label: $keys did not ask the manager for full screen"
  give_keyboard
  xdotool key "$keys"
  wait_geometry "$@" || fail "$label: $keys again gave ${gw}x$gh at $gx,$gy, not $before back"
}

end_with_escape() {
  give_keyboard
  xdotool key Escape
  wait_for_end
  [ "$status" -eq 0 ] || fail "$label: exit status $status after Escape"
}

# --- openbox and fluxbox, 1024 x 600 ----------------------------------------------
for manager in openbox fluxbox; do
  label="$manager 1024x600"
  if ! command -v "$manager" >/dev/null 2>&1; then
    fail "no $manager (./scripts/setup.sh installs it)"
    continue
  fi
  x_screen=1024x600x24 screen_w=1024 screen_h=600 x_options=-noreset
  start_own_server
  start_manager "$manager"
  start_game
  wait_shown filling
  check_inside
  # As large as fits: the frame's height fills the work area's.
  fills_height || fail "$label: ${gw}x$gh is not as large as fits"
  class=$(xprop -id "$window" WM_CLASS | sed 's/.*= //')
  [ "$class" = '"zentrova", "Zentrova"' ] || fail "$label: WM_CLASS is $class"
  icons=$(xprop -len 1000000 -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
  [ "$icons" = "Icon (48 x 48) Icon (128 x 128) Icon (256 x 256) " ] ||
    fail "$label: _NET_WM_ICON holds '$icons'"
  for keys in F11 alt+Return; do check_toggle; done
  end_with_escape
  stop_all
done
grep -qx "StartupWMClass=Zentrova" "$desktop_entry" || fail "the desktop entry names another class"

# --- openbox, 1280 x 1024: a size that fits is kept ----------------------------------
label="openbox 1280x1024"
x_screen=1280x1024x24 screen_w=1280 screen_h=1024 x_options=-noreset
start_own_server
start_manager openbox
start_game
wait_shown
check_inside
[ "${gw}x$gh" = 1024x768 ] || fail "$label: the window is ${gw}x$gh, not 1024x768 as asked"
end_with_escape
stop_all

# --- no window manager, a work area with panels --------------------------------------
label="no manager, panels"
x_screen=1024x600x24 screen_w=1024 screen_h=600 x_options=-noreset
start_own_server
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 40, 1024, 520"
start_game
wait_shown
check_inside
[ "${gw}x$gh" = 693x520 ] || fail "$label: the window is ${gw}x$gh, not 693x520"
keys=F11
check_toggle
end_with_escape
stop_all

[ "$failed" -eq 0 ] && echo "desktop: fits the work area, class and icon, full screen and back"
exit "$failed"
