# Sourced by run.sh, screenshot.sh and bench.sh: a private virtual display.
#
#   start_xvfb            starts Xvfb on a free display number it picks itself, exports
#                         DISPLAY and sets XVFB_PID; the server ends with the script (trap)
#   wait_for_window TITLE  prints the X id of the visible window named TITLE (10 s at most)

start_xvfb() {
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
  local number=""
  read -r -t 10 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

wait_for_window() {
  local id="" tries=0
  while [ -z "$id" ] && [ $tries -lt 100 ]; do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)"
    [ -n "$id" ] || sleep 0.1
    tries=$((tries + 1))
  done
  [ -n "$id" ] && echo "$id"
}
