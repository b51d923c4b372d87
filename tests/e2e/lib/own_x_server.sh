# Sourced by the end-to-end scripts: start_own_server starts a private Xvfb on a
# display number it picks itself, WITHOUT -noreset (it resets whenever its last
# client leaves, as a kiosk session does), sets DISPLAY, and records its pid in
# $server for the caller's clean-up. Needs $work (a scratch folder) and a fail
# function; exits when the server does not come up within 5 s. x_screen (else
# 1280x1024x24) is the screen's size and depth; x_options more server options.
start_own_server() {
  rm -f "$work/display"
  # shellcheck disable=SC2086
  Xvfb -displayfd 3 -screen 0 "${x_screen:-1280x1024x24}" -nolisten tcp ${x_options:-} 3>"$work/display" >/dev/null 2>&1 &
  server=$!
  tries=0
  while [ ! -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$server" 2>/dev/null; then
      fail "Xvfb did not start"
      exit 1
    fi
    sleep 0.05
  done
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
}
