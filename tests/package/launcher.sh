#!/bin/sh
# The installed game, started through bin/zentrova from a folder that holds no
# Images/, as a user starts it from a menu or a terminal:
#   - with XDG_DATA_HOME set, it runs in $XDG_DATA_HOME/zentrova, whose Images
#     links to the installed pictures; with XDG_DATA_HOME unset or relative, in
#     ~/.local/share/zentrova. It reaches the title screen drawn with the
#     installed pictures, and Escape ends it with status 0 and nothing on
#     standard error, even when an earlier run left an ERROR.txt there;
#   - a copy of the tree moved elsewhere works as well, and the link left by the
#     first place is pointed at the new one;
#   - the folder prepared by an earlier run and then made read-only: the game
#     still starts; an ERROR.txt there that cannot be removed is named in one
#     line and not taken for this run's report;
#   - a picture missing from the tree: the game stops (status 0), the launcher
#     prints the report's path and its text on standard error and ends with
#     status 1 (a dangling Images link, left by a removed installation, is
#     pointed again);
#   - no pictures folder at all, or no folder to run in: the launcher says so
#     and fails;
#   - no display (DISPLAY unset, or naming a server that is not there): the
#     launcher says so in one line, before anything else, and fails.
# Needs the tree installed by install.sh.
set -eu
. "$(dirname "$0")/common.sh"

[ -x "$prefix/bin/zentrova" ] || die "no installed tree under $prefix (install.sh sets it up)"
work=$scratch/launcher
rm -rf "$work"
mkdir -p "$work/elsewhere"
start_own_server

# Folders made read-only by the check; root ignores permissions, so for root the
# folder is made immutable instead. Undone at the end.
read_only=""
make_writable() {
  if [ "$(id -u)" -eq 0 ]; then chattr -i "$1"; else chmod u+w "$1"; fi
}
make_read_only() {
  if [ "$(id -u)" -eq 0 ]; then chattr +i "$1"; else chmod a-w "$1"; fi
  read_only="$read_only
$1"
}
end_check() {
  printf '%s\n' "$read_only" | while IFS= read -r folder; do
    [ -z "$folder" ] && continue
    chattr -i "$folder" 2>/dev/null || true
    chmod u+w "$folder" 2>/dev/null || true
  done
  stop_own_server
}
trap end_check EXIT

installed_images=$prefix/share/zentrova/Images

# expect_images_link CASE FOLDER TARGET: FOLDER/Images is a link to TARGET.
expect_images_link() {
  if [ ! -L "$2/Images" ]; then
    fail "$1: no link $2/Images"
  elif [ "$(readlink -f "$2/Images")" != "$(readlink -f "$3")" ]; then
    fail "$1: $2/Images leads to $(readlink "$2/Images"), not $3"
  fi
}

home=$work/home
xdg="$work/data \$HOME"
mkdir -p "$home" "$xdg/zentrova"
printf 'left by an earlier run' >"$xdg/zentrova/ERROR.txt"
HOME=$home
export HOME

# --- XDG_DATA_HOME, then HOME when it is unset or relative ---------------------
for case in "xdg:$xdg:$xdg/zentrova" "unset::$home/.local/share/zentrova" \
  "relative:relative/data:$home/.local/share/zentrova"; do
  name=${case%%:*}
  rest=${case#*:}
  folder=${rest#*:}
  if [ "$name" = unset ]; then
    unset XDG_DATA_HOME
  else
    XDG_DATA_HOME=${rest%%:*}
    export XDG_DATA_HOME
  fi
  rm -rf "$home/.local"
  title_then_escape "$name" "$prefix/bin/zentrova"
  expect_images_link "$name" "$folder" "$installed_images"
  [ ! -e "$work/elsewhere/Images" ] || fail "$name: Images made in the starting folder"
done
[ ! -e "$xdg/zentrova/ERROR.txt" ] || fail "the earlier run's ERROR.txt is still there"
[ ! -e "$work/elsewhere/relative" ] || fail "a relative XDG_DATA_HOME was used"
export XDG_DATA_HOME="$xdg"

# --- the prepared folder, read-only: the game starts all the same ----------------
make_read_only "$xdg/zentrova"
title_then_escape "read-only folder" "$prefix/bin/zentrova"
make_writable "$xdg/zentrova"
printf 'left by an earlier run' >"$xdg/zentrova/ERROR.txt"
make_read_only "$xdg/zentrova"
title_then_escape "read-only folder with a report" "$prefix/bin/zentrova" \
  "zentrova: cannot remove the report an earlier run left in $xdg/zentrova/ERROR.txt; it is not this run's"
make_writable "$xdg/zentrova"
rm -f "$xdg/zentrova/ERROR.txt"

# --- no display: one clear line before anything else -------------------------------
for case in "unset:" "absent:nowhere:4711"; do
  name=${case%%:*}
  (
    if [ "$name" = unset ]; then unset DISPLAY; else DISPLAY=${case#*:}; export DISPLAY; fi
    cd "$work/elsewhere" && exec "$prefix/bin/zentrova"
  ) 2>"$work/stderr" &
  game=$!
  wait_bounded "$game" 30
  [ "$status" -eq 1 ] || fail "no display ($name): launcher ended with status $status, not 1"
  said=$(cat "$work/stderr")
  case "$said" in
  "zentrova: no display to show the game on: "*) ;;
  *) fail "no display ($name): the launcher said '$said'" ;;
  esac
  [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "no display ($name): more than one line: '$said'"
done

# --- the tree moved: runs from its new place, the old link follows ---------------
moved="$work/moved 'tree'"
cp -a "$prefix" "$moved"
title_then_escape moved "$moved/bin/zentrova"
expect_images_link moved "$xdg/zentrova" "$moved/share/zentrova/Images"

# --- a picture missing: the report's path and text on standard error -------------
# The link is left dangling first, as by an installation since removed: it is
# pointed at the tree again, where the game stops at the missing picture.
rm "$moved/share/zentrova/Images/titre.png"
ln -sfn "$work/removed installation/Images" "$xdg/zentrova/Images"
run_launcher "$moved/bin/zentrova"
wait_bounded "$game" 30
[ "$status" -eq 1 ] || fail "missing picture: launcher ended with status $status, not 1"
expected="zentrova: the game stopped with a report in $xdg/zentrova/ERROR.txt:
Images/titre.png"
[ "$(cat "$work/stderr")" = "$expected" ] ||
  fail "missing picture: the launcher said '$(cat "$work/stderr")', not '$expected'"

# --- no pictures folder: the launcher fails before starting the game -------------
rm -rf "$moved/share/zentrova/Images"
run_launcher "$moved/bin/zentrova"
wait_bounded "$game" 30
[ "$status" -eq 1 ] || fail "no pictures folder: launcher ended with status $status, not 1"
grep -q "the game's pictures are missing" "$work/stderr" ||
  fail "no pictures folder: the launcher said '$(cat "$work/stderr")'"

# --- no folder to run in: the launcher says so and fails -------------------------
# (A data folder under a plain file: it cannot be made, even by root.)
printf 'a file' >"$work/plain file"
export XDG_DATA_HOME="$work/plain file/data"
run_launcher "$prefix/bin/zentrova"
wait_bounded "$game" 30
[ "$status" -eq 1 ] || fail "no folder to run in: launcher ended with status $status, not 1"
grep -q "cannot make or enter the folder to run the game in: $XDG_DATA_HOME/zentrova" "$work/stderr" ||
  fail "no folder to run in: the launcher said '$(cat "$work/stderr")'"

[ "$failed" -eq 0 ] && echo "launcher: XDG_DATA_HOME, HOME, read-only folder, no display, moved tree, missing picture, no pictures, no folder: all as expected"
exit "$failed"
