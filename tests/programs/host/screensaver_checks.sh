#!/usr/bin/env bash
# The screensaver hack under Xvfb.
#   screensaver_checks.sh handed HACK HOST_WINDOW
# It draws into a window it is handed, by -window-id and by XSCREENSAVER_WINDOW, filling it in
# 4:3 at every size the window takes; keys do not end it, SIGTERM ends it by that signal with
# nothing said, as every hack ends; -root draws on the root window; the X server going away ends
# it in one line.
#   screensaver_checks.sh xscreensaver HACK
# XScreenSaver itself runs it when told to blank the screen, and the cloud fills the screen.
#   screensaver_checks.sh new-user HACK
# For a user with no ~/.xscreensaver, the hack's --add-to-xscreensaver puts it in XScreenSaver's
# list, which then runs it.
set -euo pipefail

check=$1
hack=$2
host_window=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/programs/host/window_check_start.sh
source "$here/window_check_start.sh"
require_tools Xvfb xdotool import

# Starts the hack: start_hack [NAME=VALUE...] -- [ARGUMENT...]; sets demo to it.
start_hack() {
  local settings=()
  while [ "$1" != -- ]; do
    settings+=("$1")
    shift
  done
  shift
  env "${settings[@]}" "$hack" "$@" >"$work/stdout" 2>"$work/stderr" &
  demo=$!
}

# The hack draws into the window: a screenshot of it is the cloud at 4:3, black around.
check_picture() {
  local window=$1 name=$2 shot
  shot=$work/$name.ppm
  sleep 1.5
  kill -0 "$demo" 2>/dev/null || fail "the hack ended: $(cat "$work/stderr")"
  import -window "$window" -depth 8 "ppm:$shot"
  cp "$shot" "${SCREENSHOTS:-$work}/screensaver-$name.ppm" 2>/dev/null || true
  /usr/bin/python3 "$here/window_picture_check.py" sharp "$shot" || fail "the picture in $name"
}

# SIGTERM, as XScreenSaver stops a hack: ended by the signal, and nothing on standard error.
stop_hack() {
  local rc=0
  kill -TERM "$demo"
  wait "$demo" || rc=$?
  demo=
  [ "$rc" -eq 143 ] || fail "SIGTERM: exit code $rc"
  [ ! -s "$work/stderr" ] || fail "SIGTERM: something was said"
}

# XScreenSaver launches no hack as root, so a root test runs it, and the hack's own commands, as
# nobody, in a home of its own; sets as to the words that run a command as that user.
make_home() {
  as=()
  if [ "$(id -u)" -eq 0 ]; then
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod 755 "$work"
  fi
  mkdir "$work/home"
  [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$work/home"
}

# Starts XScreenSaver in that home, then asks it with xscreensaver-command ARGUMENT... until it
# runs the hack: an early request can reach it before it has started the part of itself that
# blanks the screen.
start_xscreensaver_with() {
  env HOME="$work/home" "${as[@]}" xscreensaver -no-splash -verbose >"$work/xscreensaver.log" 2>&1 &
  end_at_exit $!
  for _ in $(seq 60); do
    env HOME="$work/home" "${as[@]}" xscreensaver-command "$@" >/dev/null 2>&1 || true
    sleep 0.5
    pgrep -f "^$hack --root" >/dev/null && break
  done
  pgrep -f "^$hack --root" >/dev/null ||
    fail "XScreenSaver did not start the hack: $(grep -v "^[[:space:]]*#" "$work/xscreensaver.log" | tail -5)"
}

case $check in
  handed)
    start_screen 1024x768
    # A window of its own, as XScreenSaver makes one.
    "$host_window" 640 480 >"$work/window-id" &
    end_at_exit $!
    for _ in $(seq 100); do
      [ -s "$work/window-id" ] && break
      sleep 0.1
    done
    window=$(head -1 "$work/window-id")
    [ -n "$window" ] || fail "no window to hand over"

    fail_context="-window-id"
    start_hack -- -window-id "$window"
    check_picture "$window" window-id-640x480
    # Keys go to the window, and to the screensaver: never to the hack, which goes on.
    xdotool key --window "$window" space Escape q Return 2>/dev/null
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key space Escape 2>/dev/null
    check_picture "$window" after-keys
    # The window grows wider than 4:3, then taller: the picture follows, black around it.
    xdotool windowsize --sync "$window" 900 420
    check_picture "$window" window-id-900x420
    xdotool windowsize --sync "$window" 700 700
    check_picture "$window" window-id-700x700
    stop_hack

    fail_context="XSCREENSAVER_WINDOW"
    xdotool windowsize --sync "$window" 800 600
    start_hack XSCREENSAVER_WINDOW="$window" -- -root
    check_picture "$window" xscreensaver-window-800x600
    stop_hack

    # --fps: the pacing statistics, on standard error when SIGTERM stops it.
    fail_context="--fps"
    start_hack -- --window-id "$window" --fps
    sleep 1
    rc=0
    kill -TERM "$demo"
    wait "$demo" || rc=$?
    demo=
    [ "$rc" -eq 143 ] || fail "exit code $rc"
    grep -q '^frames shown [0-9]' "$work/stderr" || fail "no statistics"

    # The window goes away: nothing left to draw in, so the hack ends, with 0.
    fail_context="a window that goes away"
    "$host_window" 320 240 >"$work/gone-id" &
    gone=$!
    end_at_exit $gone
    for _ in $(seq 100); do
      [ -s "$work/gone-id" ] && break
      sleep 0.1
    done
    start_hack -- -window-id "$(head -1 "$work/gone-id")"
    sleep 1
    kill "$gone"
    ended_already "$gone"
    rc=0
    for _ in $(seq 50); do
      kill -0 "$demo" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$demo" 2>/dev/null && fail "the hack outlived its window"
    wait "$demo" || rc=$?
    demo=
    [ "$rc" -eq 0 ] || fail "exit code $rc"

    fail_context="-root"
    xdotool windowunmap --sync "$window"
    start_hack -- -root
    check_picture root root-1024x768
    stop_hack

    fail_context="bad command lines"
    for words in "-window-id" "-window-id 0" "-window-id nowhere" "-colours 7"; do
      rc=0
      # shellcheck disable=SC2086
      "$hack" $words >"$work/stdout" 2>"$work/stderr" || rc=$?
      [ "$rc" -eq 1 ] || fail "$words: exit code $rc"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$words: not one line"
      grep -q '^dotcloud: ' "$work/stderr" || fail "$words: $(cat "$work/stderr")"
    done
    rc=0
    XSCREENSAVER_WINDOW=0x7fffff0 "$hack" >"$work/stdout" 2>"$work/stderr" || rc=$?
    [ "$rc" -eq 1 ] && grep -q '^dotcloud: cannot draw as a screensaver' "$work/stderr" ||
      fail "a window that is not there: exit code $rc: $(cat "$work/stderr")"

    # The X server goes away: one line of the hack's own that names the display, exit code 1.
    fail_context="the X server gone"
    start_hack -- -root
    sleep 1
    kill "$server"
    wait "$server" 2>/dev/null || true
    ended_already "$server"
    for _ in $(seq 50); do
      kill -0 "$demo" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$demo" 2>/dev/null && fail "the hack outlived the X server"
    rc=0
    wait "$demo" || rc=$?
    demo=
    [ "$rc" -eq 1 ] || fail "exit code $rc"
    [ "$(cat "$work/stderr")" = "dotcloud: lost the connection to display \"$DISPLAY\"" ] ||
      fail "the line said"
    ;;

  xscreensaver)
    require_tools xscreensaver xscreensaver-command
    start_screen 800x600
    # A home that says which hack to run and nothing else.
    make_home
    cat >"$work/home/.xscreensaver" <<SETTINGS
mode: one
selected: 0
programs: "Dot cloud" $hack --root \\n
lock: False
splash: False
fade: False
unfade: False
SETTINGS
    [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$work/home/.xscreensaver"
    start_xscreensaver_with -activate
    sleep 1.5
    import -window root -depth 8 "ppm:$work/screen.ppm"
    cp "$work/screen.ppm" "${SCREENSHOTS:-$work}/screensaver-xscreensaver.ppm" 2>/dev/null || true
    /usr/bin/python3 "$here/window_picture_check.py" sharp "$work/screen.ppm" ||
      fail "the screen under XScreenSaver: $(tail -5 "$work/xscreensaver.log")"
    # Told to go on to the next hack, XScreenSaver stops this one and logs how it ended: by the
    # SIGTERM it was sent, as every hack ends.
    first=$(pgrep -f "^$hack --root")
    env HOME="$work/home" "${as[@]}" xscreensaver-command -next >/dev/null
    for _ in $(seq 50); do
      grep -qF "child pid $first ($hack)" "$work/xscreensaver.log" && break
      sleep 0.2
    done
    grep -qF "child pid $first ($hack) exited normally with SIGTERM" "$work/xscreensaver.log" ||
      fail "the hack's end: $(grep "child pid" "$work/xscreensaver.log")"
    env HOME="$work/home" "${as[@]}" xscreensaver-command -deactivate >/dev/null
    for _ in $(seq 50); do
      pgrep -f "^$hack --root" >/dev/null || break
      sleep 0.2
    done
    ! pgrep -f "^$hack --root" >/dev/null || fail "the hack outlived the screensaver"
    ! grep -q "exited abnormally\|crashed" "$work/xscreensaver.log" &&
      ! grep -qF "($hack) unexpectedly" "$work/xscreensaver.log" ||
      fail "$(grep "exited abnormally\|crashed\|unexpectedly" "$work/xscreensaver.log")"
    ;;

  new-user)
    # A user who has never set XScreenSaver up has no ~/.xscreensaver, and XScreenSaver lists
    # only its own hacks. The hack's command makes the file as XScreenSaver would, the hack
    # first in the list and the defaults after it; XScreenSaver then runs it as the first.
    require_tools xscreensaver xscreensaver-command
    start_screen 800x600
    make_home
    add_to_list() {
      rc=0
      env HOME="$work/home" "${as[@]}" "$hack" --add-to-xscreensaver >"$work/stdout" \
        2>"$work/stderr" || rc=$?
    }
    add_to_list
    [ "$rc" -eq 0 ] && grep -q '^added "Dot cloud" to ' "$work/stdout" ||
      fail "adding to a new list: exit code $rc: $(cat "$work/stdout")"
    file=$work/home/.xscreensaver
    [ -f "$file" ] || fail "no ~/.xscreensaver made"
    grep -q '^# XScreenSaver Preferences File' "$file" || fail "not as XScreenSaver writes it"
    [ "$(sed -n '/^programs:/{n;p}' "$file")" = "  \"Dot cloud\"  $hack --root  \\n\\" ] ||
      fail "not first in the list: $(grep -A1 '^programs:' "$file")"
    grep -q 'maze --root' "$file" || fail "the defaults' hacks left out"
    cp "$file" "$work/made"
    # Asked again, it is already there: the file as it was.
    add_to_list
    [ "$rc" -eq 0 ] && grep -q '^"Dot cloud" is already in ' "$work/stdout" && cmp -s "$file" "$work/made" ||
      fail "adding again: exit code $rc: $(cat "$work/stdout")"
    start_xscreensaver_with -select 1
    env HOME="$work/home" "${as[@]}" xscreensaver-command -deactivate >/dev/null

    # A home it cannot write in: one line, exit code 1, the file whole and nothing beside it.
    printf 'mode: random\nprograms: maze --root \\n\n' >"$file"
    cp "$file" "$work/before"
    chmod 555 "$work/home"
    add_to_list
    chmod 755 "$work/home"
    [ "$rc" -eq 1 ] && [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
      grep -q '^dotcloud: cannot write ".*/home/.xscreensaver": Permission denied; nothing was changed$' \
        "$work/stderr" || fail "an unwritable home: exit code $rc: $(cat "$work/stderr")"
    cmp -s "$file" "$work/before" || fail "the file changed"
    [ "$(ls -A "$work/home")" = .xscreensaver ] || fail "left behind: $(ls -A "$work/home")"
    ;;
esac
echo "ok: screensaver"
