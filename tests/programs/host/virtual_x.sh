# Sourced by the window checks (through window_check_start.sh) and the window's benchmark.
#   start_virtual_x WIDTHxHEIGHT FOLDER
# Starts an Xvfb screen of that size on a display number the server picks itself (so that runs
# side by side never collide), and returns once it answers; sets server to its process and
# exports DISPLAY. Returns 1 when it does not start.
start_virtual_x() {
  local numbers=$2/display-number
  exec 3>"$numbers"
  # -noreset: by default the server resets as its last client leaves, and a program started in
  # that moment cannot open the display.
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  server=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$numbers" ] && break
    sleep 0.1
  done
  [ -s "$numbers" ] || return 1
  DISPLAY=":$(head -1 "$numbers")"
  export DISPLAY
}

#   await_window SEARCH...
# Prints the first visible window that `xdotool search SEARCH...` finds, waiting up to 20 s for
# one; returns 1 when none appears. Each look is a fresh search, not one `--sync` search: a
# window destroyed while xdotool walks the tree (the last demo's, a window manager's frame)
# ends that search with an X error, and the next look goes on without it.
await_window() {
  local found deadline=$((SECONDS + 20))
  while [ "$SECONDS" -lt "$deadline" ]; do
    found=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1) || true
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
