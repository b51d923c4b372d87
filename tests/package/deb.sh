#!/bin/sh
# The Debian package of the game, made by `cpack -G DEB` from the build into a
# folder of its own: its control fields (name, section, architecture, and a
# Depends naming the libraries the program links, as dpkg-shlibdeps found them,
# and those the toolkit opens itself when first used), its
# files (exactly the game's: the launcher in usr/games, program, pictures and
# fonts, desktop entry, icons, manual page, copyright and changelog, all under
# /usr and owned by root, nothing of the toolkit), lintian finding no error or
# warning in it, and, unpacked into a folder, the game it holds reaching its
# title screen and ending on Escape with status 0.
set -eu
. "$(dirname "$0")/common.sh"

work=$build_dir/package-deb-test
rm -rf "$work"
mkdir -p "$work/elsewhere"
timeout 300 cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  die "cpack failed: $(tail -n 20 "$work/cpack.log")"
set -- "$work"/out/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || die "cpack made no single .deb: $*"
deb=$1
echo "package: $(basename "$deb")"

# --- control fields ------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zentrova ] || fail "package name $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
depends=$(field Depends)
echo "Depends: $depends"
# One library package per library the program links or opens.
for library in libglut libsdl1.2debian libsdl-image1.2 libfreetype6 libvorbisfile3 libsndfile1 libsoxr0 libpulse0 libgl1 libglu1 \
  libx11-6 libstdc++6 libc6; do
  case ", $depends" in
  *", $library"* | *"| $library"*) ;;
  *) fail "Depends names no $library: $depends" ;;
  esac
done

# --- files -----------------------------------------------------------------------
dpkg-deb -c "$deb" >"$work/contents" || die "dpkg-deb cannot list $deb"
awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sort >"$work/files"
{
  echo ./usr/games/zentrova
  echo ./usr/libexec/zentrova/zentrova
  echo ./usr/share/doc/zentrova/changelog.gz
  echo ./usr/share/doc/zentrova/copyright
  echo ./usr/share/man/man6/zentrova.6.gz
  echo ./usr/share/applications/zentrova.desktop
  for size in 48 128 256; do echo "./usr/share/icons/hicolor/${size}x$size/apps/zentrova.png"; done
  for name in $(game_files); do echo "./usr/share/zentrova/Images/$name"; done
} | sort >"$work/expected"
diff "$work/expected" "$work/files" >"$work/files.diff" ||
  fail "the package's files are not the game's (- missing, + extra):
$(grep '^[<>]' "$work/files.diff" | sed 's/^</-/; s/^>/+/')"
awk '$2 != "root/root" { print }' "$work/contents" >"$work/not-root"
[ ! -s "$work/not-root" ] || fail "files not owned by root: $(cat "$work/not-root")"
grep -q '^-rwxr-xr-x .* \./usr/games/zentrova$' "$work/contents" || fail "the launcher is not rwxr-xr-x"
grep -q '^-rwxr-xr-x .* \./usr/libexec/zentrova/zentrova$' "$work/contents" ||
  fail "the program is not rwxr-xr-x"

# --- lintian ----------------------------------------------------------------------
# Errors and warnings fail; the informational tags are printed for the record.
command -v lintian >/dev/null 2>&1 || die "no lintian (./scripts/setup.sh installs it)"
lintian_status=0
lintian --tag-display-limit 0 -I "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
# Status 1 is "tags found", 2 and more a lintian that could not check the package.
[ "$lintian_status" -le 1 ] || die "lintian failed ($lintian_status): $(tail -n 5 "$work/lintian.log")"
grep -v '^running with root privileges' "$work/lintian.log" | sed 's/^/lintian: /'
if grep -q '^[EW]: ' "$work/lintian.log"; then
  fail "lintian reports errors or warnings: $(grep '^[EW]: ' "$work/lintian.log")"
fi
[ -n "$(dpkg-deb -f "$deb" Description | sed 1d)" ] || fail "the package has no extended description"

# --- the game it holds ------------------------------------------------------------
dpkg-deb -x "$deb" "$work/root" || die "dpkg-deb cannot unpack $deb"
start_own_server
trap stop_own_server EXIT
XDG_DATA_HOME=$work/data
export XDG_DATA_HOME
title_then_escape "unpacked package" "$work/root/usr/games/zentrova"

[ "$failed" -eq 0 ] && echo "deb: control fields, Depends, files, the unpacked game: all as expected"
exit "$failed"
