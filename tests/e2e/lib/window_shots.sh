# Sourced by the end-to-end scripts: reading the game window's pixels.
# Needs $work (a scratch folder), $window (the game window, for shoot) and a
# fail function. ImageMagick for the pictures, xdotool for the window. Brings
# in pixel, near and row as well.
. "$(dirname "$0")/lib/x_checks.sh"

# Number of pixels within 12% of colour $2 in the w x h region at (x, y).
count_colour() {
  convert "$1" -crop "${3}x$4+$5+$6" +repage -fuzz 12% -fill "#FF0000" -opaque "$2" \
    -fill black +opaque "#FF0000" -format "%[fx:int(mean.r*w*h+0.5)]" info:
}

# The most frequent opaque, non-black colour of a picture, as #RRGGBB.
main_colour() {
  convert "$1" -format %c histogram:info:- | sort -rn |
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^#/) { c = substr($i, 1, 7); a = substr($i, 8, 2) } }
         c != "#000000" && (a == "" || a == "FF") { print c; exit }'
}

# grab NAME: a screenshot of the game window into $work/NAME (window_shot); shoot
# and shows take the same NAME.
grab() { window_shot "$work/$1"; }

# Sets $window to the game's window, waiting up to 15 s for it; exits if none.
find_game_window() {
  if ! wait_for_window 03-Zentrova; then
    fail "no window named 03-Zentrova"
    exit 1
  fi
}
