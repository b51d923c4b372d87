# Shared part of the install and package checks, sourced by tests/package/*.sh.
# Needs ZENTROVA_SOURCE_DIR and ZENTROVA_BUILD_DIR (set by CTest).
#
# The installed tree lives under a prefix whose name has a space, a dollar sign
# and quotes, so that every path the launcher and the packages handle is unkind.

source_dir=$ZENTROVA_SOURCE_DIR
build_dir=$ZENTROVA_BUILD_DIR
scratch=$build_dir/package-test
prefix="$scratch/pre fix \$HOME 'q\""
failed=0

# pixel, near, row, wait_for_window and wait_bounded, shared with the
# end-to-end scripts.
. "$(dirname "$0")/../e2e/lib/x_checks.sh"

fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# Ends the check at once.
die() {
  echo "FAIL: $*" >&2
  exit 1
}

# The picture and font files the game loads, as named in its start-up table.
game_files() {
  grep -o '"Images/[^"]*"' "$source_dir/game/startup_assets.cpp" | tr -d '"' | sed 's|^Images/||'
}

# A private X server (the checks press keys and take screenshots, so no other
# window may get in the way). With -noreset: a server that resets when its last
# client leaves refuses the next program that starts at that moment. Sets
# DISPLAY and x_server; stop_own_server ends it.
x_server=""
start_own_server() {
  command -v Xvfb >/dev/null 2>&1 || { [ -n "${DISPLAY:-}" ] || die "no Xvfb and no DISPLAY"; return 0; }
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
  x_server=$!
  tries=0
  while [ ! -s "$display_file" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$x_server" 2>/dev/null; then die "Xvfb did not start"; fi
    sleep 0.05
  done
  DISPLAY=:$(cat "$display_file")
  export DISPLAY
  rm -f "$display_file"
}

stop_own_server() {
  if [ -n "$x_server" ]; then kill "$x_server" 2>/dev/null || true; fi
  x_server=""
}

# give_keyboard: with no window manager the keyboard follows the pointer, so the
# pointer goes into the window (at a spot with no button), waited for up to 10 s.
give_keyboard() {
  point_into_window 20 20 || fail "the pointer did not reach the window"
}

# tap_key KEY: KEY pressed in the window for a tenth of a second, long enough
# for a few frames to see it down. Only for keys whose effect nothing on screen
# shows (a sound played); keys with a visible effect are held until it shows
# (press_until), Escape until the program ends (end_by_key).
tap_key() {
  give_keyboard
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
}

# grab FILE: a screenshot of the window into FILE (window_shot); shoot and shows
# take the same FILE.
grab() { window_shot "$1"; }

# run_launcher LAUNCHER: starts LAUNCHER in the background from the folder
# $work/elsewhere, its standard error into $work/stderr; sets game.
run_launcher() {
  (cd "$work/elsewhere" && exec "$1") 2>"$work/stderr" &
  game=$!
}

# title_shown FILE: FILE shows the title screen drawn with the pictures in
# $images (the background 1:1 where no picture covers it, the FACILE button).
title_shown() {
  set -- "$1" $(pixel "$images/background1.jpg" 50 "$(row 100)") $(pixel "$1" 50 "$(row 100)")
  near "$2" "$5" 8 && near "$3" "$6" 8 && near "$4" "$7" 8 &&
    [ "$(pixel "$1" 300 "$(row 515)")" != "$(pixel "$images/background1.jpg" 300 "$(row 515)")" ]
}

# title_then_escape CASE LAUNCHER [SAID]: run_launcher, then the title screen
# appears drawn with the pictures of the launcher's tree, the window carries
# the class and the icon pictures of that tree, Escape ends the game
# with status 0 and the launcher says nothing (or exactly SAID). Needs an X
# server.
title_then_escape() {
  expected_said=${3:-}
  run_launcher "$2"
  if ! wait_for_window 03-Zentrova; then
    kill "$game" 2>/dev/null || true
    fail "$1: no game window; launcher said: $(cat "$work/stderr")"
    return 0
  fi
  # Away from the buttons, so that none is tinted; up to 20 s for the title
  # screen: a spot no picture covers shows the background picture 1:1, the spot
  # of the top level button (FACILE) does not.
  images=$(dirname "$2")/../share/zentrova/Images
  give_keyboard
  wait_until 20 shows "$work/title.png" title_shown "$work/title.png" || true
  shoot "$work/title.png"
  expected=$(pixel "$images/background1.jpg" 50 "$(row 100)")
  seen=$(pixel "$work/title.png" 50 "$(row 100)")
  button=$(pixel "$work/title.png" 300 "$(row 515)")
  under_button=$(pixel "$images/background1.jpg" 300 "$(row 515)")
  set -- "$1" $expected $seen
  near "$2" "$5" 8 && near "$3" "$6" 8 && near "$4" "$7" 8 ||
    fail "$1: background at (50, 100) is $seen, the picture has $expected"
  [ "$button" != "$under_button" ] || fail "$1: no level button on the title screen"
  # Known to the desktop: the class the desktop entry names, the installed icons.
  xprop -id "$window" WM_CLASS | grep -q '= "zentrova", "Zentrova"$' ||
    fail "$1: the window's class is $(xprop -id "$window" WM_CLASS)"
  icons=$(xprop -len 1000000 -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
  [ "$icons" = "Icon (48 x 48) Icon (128 x 128) Icon (256 x 256) " ] ||
    fail "$1: the window's icon holds '$icons', not the installed pictures"
  give_keyboard
  end_by_key Escape "$game" 15
  [ "$status" -eq 0 ] || fail "$1: ended with status $status"
  [ "$(cat "$work/stderr")" = "$expected_said" ] || fail "$1: the launcher said: $(cat "$work/stderr")"
}
