# Sourced by scripts that need a display: start_xvfb [SCREEN] starts one
# virtual X server (Xvfb) of the script's own on a free display (-displayfd
# picks it), exports DISPLAY, and ends the server when the script exits.
# Unlike xvfb-run around a command, nothing stands between a command and its
# exit code: a wrapper's clean-up can neither change it nor leave the server
# behind.
start_xvfb() {
  local screen=${1:-1280x1024x24} fifo number
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/skeinfly-xvfb.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  SKEINFLY_XVFB_PID=$!
  trap stop_xvfb EXIT
  trap 'stop_xvfb; exit 130' INT
  trap 'stop_xvfb; exit 143' TERM
  # The display number, once the server listens; nothing if it gave up.
  read -r number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

stop_xvfb() {
  if [ -n "${SKEINFLY_XVFB_PID:-}" ]; then
    kill "$SKEINFLY_XVFB_PID" 2>/dev/null || true
    wait "$SKEINFLY_XVFB_PID" 2>/dev/null || true
    SKEINFLY_XVFB_PID=
  fi
}
