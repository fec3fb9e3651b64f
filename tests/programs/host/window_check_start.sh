# shellcheck shell=bash
# Sourced by the window checks, before their first check: the tools they need, a scratch folder,
# the processes to end on the way out, and how a check fails.
#   require_tools TOOL...      skips the check (exit 77) when one is not installed
#   end_at_exit PID            a helper (X server, window manager, compositor), ended at exit,
#                              the last one started first
#   ended_already PID          a helper the check has ended itself, not to be ended again
#   start_screen WIDTHxHEIGHT  a virtual X server of that size (virtual_x.sh), ended at exit
#   start_window_manager       openbox on it, as on a desktop, ended at exit
#   end_demo_with_key          a key into the demo's window ($window); exit code 0 expected
#   fail TEXT...               says why, with the demo's standard error, and exits 1
# It sets work (removed at exit) and demo (the demo being checked, killed at exit when set); a
# check sets fail_context to start each failure with it.
require_tools() {
  for tool; do
    command -v "$tool" >/dev/null || {
      echo "SKIP: $tool is not installed"
      exit 77
    }
  done
}

# Under LeakSanitizer: the X11, GL and D-Bus libraries behind SDL keep allocations for the life of
# the process, which are not ours to free; every other test still checks the program's own.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
demo=
fail_context=
helpers=()

end_at_exit() {
  helpers+=("$1")
}

ended_already() {
  local kept=() pid
  for pid in "${helpers[@]}"; do
    [ "$pid" = "$1" ] || kept+=("$pid")
  done
  helpers=("${kept[@]}")
}

end_window_check() {
  if [ -n "$demo" ]; then
    kill -9 "$demo" 2>/dev/null || true
  fi
  local i
  for ((i = ${#helpers[@]} - 1; i >= 0; i--)); do
    kill "${helpers[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap end_window_check EXIT

fail() {
  echo "FAIL: ${fail_context:+$fail_context: }$*" >&2
  [ -s "$work/stderr" ] && cat "$work/stderr" >&2
  exit 1
}

# shellcheck source=tests/programs/host/virtual_x.sh
source "$(dirname "${BASH_SOURCE[0]}")/virtual_x.sh"

start_screen() {
  server=
  local started=0
  start_virtual_x "$1" "$work" || started=$?
  [ -n "$server" ] && end_at_exit "$server"
  [ "$started" -eq 0 ] || fail "Xvfb did not start"
}

# Fullscreen and the window's smallest size are the window manager's to grant.
start_window_manager() {
  openbox --config-file /dev/null >/dev/null 2>&1 &
  end_at_exit $!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
}

end_demo_with_key() {
  xdotool windowfocus --sync "$window"
  xdotool key space
  for _ in $(seq 50); do
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.1
  done
  local rc=0
  wait "$demo" || rc=$?
  demo=
  [ "$rc" -eq 0 ] || fail "exit code $rc after a key"
}
