#!/usr/bin/env bash
# End-to-end checks of the host programs, run headless.
#   program_checks.sh CHECK BIN_DIR [ARGS...]
set -euo pipefail

check=$1
bin=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a program headless with a time limit; sets rc, and leaves stdout and stderr in files.
run() {
  local program=$1
  shift
  rc=0
  env DOTCLOUD_DISPLAY=headless "$@" timeout 60 "$bin/$program" >"$work/stdout" 2>"$work/stderr" || rc=$?
}

frames_in() { find "$1" -maxdepth 1 -name 'frame-*.png' 2>/dev/null | wc -l; }

# A turn as frames and as one animation, from the same clock.
capture_turn() {
  local program=$1 clock=$2
  run "$program" DOTCLOUD_CLOCK="$clock" DOTCLOUD_KEY_AFTER=720 DOTCLOUD_CAPTURE="$work/frames"
  [ "$rc" -eq 0 ] || fail "the frames: exit code $rc: $(cat "$work/stderr")"
  run "$program" DOTCLOUD_CLOCK="$clock" DOTCLOUD_KEY_AFTER=720 DOTCLOUD_CAPTURE="$work/turn.apng"
  [ "$rc" -eq 0 ] || fail "the animation: exit code $rc: $(cat "$work/stderr")"
  [ ! -s "$work/stderr" ] || fail "the animation: $(cat "$work/stderr")"
  [ "$(ls -A "$work" | grep -c '^\.')" -eq 0 ] || fail "a temporary was left: $(ls -A "$work")"
}

case $check in
  matches-model)
    # The captured frames equal, pixel for pixel, what an independent exact model predicts.
    program=$1 build=$2 clock=$3 frames=$4
    run "$program" DOTCLOUD_CLOCK="$clock" DOTCLOUD_KEY_AFTER="$frames" DOTCLOUD_CAPTURE="$work/out"
    [ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$work/stderr")"
    [ ! -s "$work/stdout" ] || fail "unexpected output: $(cat "$work/stdout")"
    python3 "$here/reference_model.py" --build "$build" --clock "$clock" --frames "$frames" "$work/out"
    ;;

  builds-differ-only-near-halves)
    clock=$1 frames=$2
    run dotcloud87 DOTCLOUD_CLOCK="$clock" DOTCLOUD_KEY_AFTER="$frames" DOTCLOUD_CAPTURE="$work/x87"
    [ "$rc" -eq 0 ] || fail "dotcloud87 exit code $rc"
    run dotcloud DOTCLOUD_CLOCK="$clock" DOTCLOUD_KEY_AFTER="$frames" DOTCLOUD_CAPTURE="$work/float48"
    [ "$rc" -eq 0 ] || fail "dotcloud exit code $rc"
    python3 "$here/reference_model.py" --compare-builds --clock "$clock" --frames "$frames" \
      "$work/x87" "$work/float48"
    ;;

  key-before-start)
    # A key waiting before start-up: exactly one pass of two frames, then exit 0.
    for program in dotcloud87 dotcloud; do
      run "$program" DOTCLOUD_KEY_AFTER=0 DOTCLOUD_CAPTURE="$work/$program"
      [ "$rc" -eq 0 ] || fail "$program: exit code $rc"
      [ "$(frames_in "$work/$program")" -eq 2 ] || fail "$program: $(frames_in "$work/$program") frames"
    done
    ;;

  ctrl-break)
    # A break after the 10th retrace ends the pass under way: 10 frames, "^C" CR LF, exit 255.
    for program in dotcloud87 dotcloud; do
      run "$program" DOTCLOUD_BREAK_AFTER=10 DOTCLOUD_CAPTURE="$work/$program"
      [ "$rc" -eq 255 ] || fail "$program: exit code $rc"
      [ "$(od -An -c "$work/stdout" | tr -d ' \n')" = '^C\r\n' ] ||
        fail "$program printed: $(od -An -c "$work/stdout")"
      [ "$(frames_in "$work/$program")" -eq 10 ] || fail "$program: $(frames_in "$work/$program") frames"
    done
    ;;

  sigint-is-ctrl-break)
    # SIGINT from the terminal counts as Ctrl-Break; the headless loop keeps running until then.
    # A script's background command starts with SIGINT ignored, as one typed at a terminal
    # does not: env gives it back its default.
    DOTCLOUD_DISPLAY=headless env --default-signal=INT "$bin/dotcloud87" >"$work/stdout" \
      2>"$work/stderr" &
    pid=$!
    sleep 0.5
    kill -INT "$pid"
    rc=0
    wait "$pid" || rc=$?
    [ "$rc" -eq 255 ] || fail "exit code $rc"
    [ "$(od -An -c "$work/stdout" | tr -d ' \n')" = '^C\r\n' ] || fail "printed: $(cat "$work/stdout")"
    ;;

  broken-pipe-break)
    # The reader of standard output gone before "^C" is written: the break still ends with
    # 255, whether SIGPIPE was left to us or ignored by the parent.
    for run in dotcloud87:caught dotcloud87:ignored dotcloud:caught dotcloud:ignored; do
      program=${run%:*} pipe=${run#*:}
      rc=$(DOTCLOUD_DISPLAY=headless DOTCLOUD_BREAK_AFTER=10 python3 -c '
import os, signal, subprocess, sys
reader, writer = os.pipe()
os.close(reader)
ignored = sys.argv[1] == "ignored"
run = subprocess.run(sys.argv[2:], stdout=writer, restore_signals=not ignored,
                     preexec_fn=(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignored else None)
print(run.returncode)' "$pipe" "$bin/$program")
      [ "$rc" -eq 255 ] || fail "$program, SIGPIPE $pipe: exit code $rc"
    done
    ;;

  ignored-signals)
    # What the parent ignores stays ignored: under nohup a hangup passes the program by, and
    # after trap '' INT so does SIGINT; what is not ignored still ends it, with 128 + n.
    # As for a command typed at a terminal: a script's background command would start with
    # SIGINT ignored.
    start_headless() {
      env --default-signal=INT "$@" >"$work/stdout" 2>"$work/stderr" &
      pid=$!
      sleep 0.3
    }
    ended_with() {
      rc=0
      wait "$pid" || rc=$?
      [ "$rc" -eq "$1" ] || fail "$2: exit code $rc, not $1"
    }
    for program in dotcloud87 dotcloud; do
      start_headless env DOTCLOUD_DISPLAY=headless nohup "$bin/$program"
      kill -HUP "$pid"
      sleep 0.3
      kill -0 "$pid" 2>/dev/null || fail "$program under nohup: a hangup ended the program"
      kill -INT "$pid"
      ended_with 255 "$program under nohup, then SIGINT"
      start_headless env DOTCLOUD_DISPLAY=headless bash -c "trap '' INT; exec '$bin/$program'"
      kill -INT "$pid"
      sleep 0.3
      kill -0 "$pid" 2>/dev/null || fail "$program after trap '' INT: SIGINT ended the program"
      kill -TERM "$pid"
      ended_with 143 "$program after trap '' INT, then SIGTERM"
      # Signals nobody handles by name end it like SIGTERM, with their own number.
      for signal in USR1:138 ALRM:142 PIPE:141; do
        start_headless env DOTCLOUD_DISPLAY=headless "$bin/$program"
        kill -s "${signal%:*}" "$pid"
        ended_with "${signal#*:}" "$program, SIG${signal%:*}"
      done
    done
    ;;

  bad-settings)
    # Each malformed value: one line on standard error, exit 1, and no capture left behind.
    touch "$work/a-file"
    mkdir "$work/read-only" && chmod 555 "$work/read-only"
    # A folder an earlier run left frames in: refused, so that two runs never mix.
    mkdir "$work/old-frames"
    printf 'earlier run' >"$work/old-frames/frame-000003.png"
    while IFS='|' read -r name value; do
      [ -n "$name" ] || continue
      for program in dotcloud87 dotcloud; do
        run "$program" "$name=$value" DOTCLOUD_CAPTURE="${capture:-$work/capture}"
        [ "$rc" -eq 1 ] || fail "$program $name=$value: exit code $rc"
        [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$program $name=$value: $(cat "$work/stderr")"
        grep -q "^$program: .*$name" "$work/stderr" || fail "$program $name=$value: $(cat "$work/stderr")"
        [ ! -e "$work/capture" ] || fail "$program $name=$value left a capture folder"
      done
    done <<CASES
DOTCLOUD_CLOCK|25:00:00.00
DOTCLOUD_CLOCK|12:60:00.00
DOTCLOUD_CLOCK|12:34:56
DOTCLOUD_CLOCK|1:02:03.04
DOTCLOUD_KEY_AFTER|-3
DOTCLOUD_KEY_AFTER|abc
DOTCLOUD_KEY_AFTER|
DOTCLOUD_BREAK_AFTER|1e3
DOTCLOUD_DISPLAY|vga
CASES
    if [ "$(id -u)" -ne 0 ]; then
      unwritable=("$work/read-only" "$work/read-only/sub")
    else
      unwritable=()
    fi
    for capture in "$work/a-file" "$work/missing/sub" "$work/old-frames" "${unwritable[@]}"; do
      run dotcloud87 DOTCLOUD_KEY_AFTER=2 DOTCLOUD_CAPTURE="$capture"
      [ "$rc" -eq 1 ] || fail "DOTCLOUD_CAPTURE=$capture: exit code $rc"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "DOTCLOUD_CAPTURE=$capture: $(cat "$work/stderr")"
      grep -q "^dotcloud87: " "$work/stderr" || fail "DOTCLOUD_CAPTURE=$capture: $(cat "$work/stderr")"
      [ "$capture" != "$work/old-frames" ] ||
        grep -q 'already holds frames ("frame-000003.png")' "$work/stderr" ||
        fail "the folder of old frames: $(cat "$work/stderr")"
    done
    [ ! -e "$work/missing" ] || fail "a capture folder's parents were created"
    [ "$(ls -A "$work/old-frames")" = frame-000003.png ] &&
      [ "$(cat "$work/old-frames/frame-000003.png")" = 'earlier run' ] ||
      fail "the folder of old frames was written to: $(ls -A "$work/old-frames")"
    ;;

  command-line)
    # --help and --version answer on standard output with exit code 0 and start nothing, even
    # with a setting that would be refused; any other argument is ignored, as on DOS.
    version=$1
    variables=$(grep -ohr '"DOTCLOUD_[A-Z][A-Z_]*' "$here/../../../display" "$here/../../../programs" |
      tr -d '"' | sort -u)
    for program in dotcloud87 dotcloud; do
      while IFS='|' read -r arguments answer; do
        [ -n "$arguments" ] || continue
        rc=0
        # shellcheck disable=SC2086 # the arguments are words
        env DOTCLOUD_DISPLAY=vga DOTCLOUD_DOTS=5 87=N timeout 10 "$bin/$program" $arguments \
          >"$work/stdout" 2>"$work/stderr" || rc=$?
        [ "$rc" -eq 0 ] || fail "$program $arguments: exit code $rc: $(cat "$work/stderr")"
        [ ! -s "$work/stderr" ] || fail "$program $arguments: $(cat "$work/stderr")"
        case $answer in
          help)
            [ "$(head -1 "$work/stdout")" = "Usage: $program [--help | --version]" ] ||
              fail "$program $arguments: $(head -1 "$work/stdout")"
            grep -q "man $program\$" "$work/stdout" || fail "$program $arguments: no manual named"
            grep -qi "any key ends" "$work/stdout" || fail "$program $arguments: no keys"
            for variable in $variables; do
              grep -q "^  $variable " "$work/stdout" || fail "$program $arguments: no $variable"
            done
            grep -q "^  DOTCLOUD_CAPTURE .*\.apng" "$work/stdout" ||
              fail "$program $arguments: no animated capture"
            # Only the x87 program reads 87.
            [ "$(grep -c "^  87 " "$work/stdout")" -eq "$([ "$program" = dotcloud87 ] && echo 1 || echo 0)" ] ||
              fail "$program $arguments: the 87 variable: $(grep "^  87 " "$work/stdout")"
            too_wide=$(awk 'length($0) > 79' "$work/stdout")
            [ -z "$too_wide" ] || fail "$program $arguments: lines too wide: $too_wide"
            ;;
          version)
            [ "$(cat "$work/stdout")" = "$program $version" ] ||
              fail "$program $arguments: $(cat "$work/stdout")"
            ;;
        esac
      done <<CASES
--help|help
-h|help
--version|version
ignored --help|help
--version --help|version
CASES
      # Every other argument is passed over and the demo runs.
      for arguments in "--helpme" "-v" "/?" "--" "help" "-version"; do
        rm -rf "$work/out"
        rc=0
        env DOTCLOUD_DISPLAY=headless DOTCLOUD_KEY_AFTER=0 DOTCLOUD_CAPTURE="$work/out" 87=y \
          timeout 60 "$bin/$program" "$arguments" >"$work/stdout" 2>"$work/stderr" || rc=$?
        [ "$rc" -eq 0 ] && [ "$(frames_in "$work/out")" -eq 2 ] && [ ! -s "$work/stdout" ] ||
          fail "$program $arguments: exit code $rc, $(frames_in "$work/out") frames: $(cat "$work/stderr")"
      done
    done
    ;;

  mistyped-settings)
    # A name that is almost one of ours: one line naming the nearest, exit 1, nothing captured.
    for program in dotcloud87 dotcloud; do
      while IFS='|' read -r entry nearest; do
        [ -n "$entry" ] || continue
        rm -rf "$work/out"
        run "$program" "$entry" DOTCLOUD_KEY_AFTER=2 DOTCLOUD_CAPTURE="$work/out"
        [ "$rc" -eq 1 ] || fail "$program $entry: exit code $rc"
        [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$program $entry: $(cat "$work/stderr")"
        grep -q "^$program: ${entry%%=*} is not a setting; did you mean $nearest?" "$work/stderr" ||
          fail "$program $entry: $(cat "$work/stderr")"
        [ ! -e "$work/out" ] || fail "$program $entry: a capture was made"
      done <<CASES
DOTCLOUD_DISPALY=terminal|DOTCLOUD_DISPLAY
DOTCLOUD_DOTS=500|DOTCLOUD_STATS
DOTCLOUD_FULL_SCREEN=1|DOTCLOUD_FULLSCREEN
DOTCLOUD_CAPTUR=frames|DOTCLOUD_CAPTURE
DOTCLOUD_KEY_AFTER_=3|DOTCLOUD_KEY_AFTER
CASES
    done
    ;;

  coprocessor-variable)
    # 87 decides for dotcloud87 by its first character; dotcloud ignores it.
    while IFS='|' read -r program value expected; do
      [ -n "$program" ] || continue
      rm -rf "$work/out"
      run "$program" 87="$value" DOTCLOUD_KEY_AFTER=0 DOTCLOUD_CAPTURE="$work/out"
      [ "$rc" -eq "$expected" ] || fail "$program with 87=$value: exit code $rc, not $expected"
      if [ "$expected" -eq 255 ]; then
        [ "$(od -An -c "$work/stdout" | tr -d ' \n')" = 'Numericco-processorrequired\r\n' ] ||
          fail "$program with 87=$value printed: $(cat "$work/stdout")"
        [ ! -e "$work/out" ] || fail "$program with 87=$value wrote a capture"
        [ ! -s "$work/stderr" ] || fail "$program with 87=$value: $(cat "$work/stderr")"
      else
        [ "$(frames_in "$work/out")" -eq 2 ] || fail "$program with 87=$value did not run"
      fi
    done <<CASES
dotcloud87|N|255
dotcloud87||255
dotcloud87|no|255
dotcloud87| Y|255
dotcloud87|y|0
dotcloud87|Yes|0
dotcloud87|yikes|0
dotcloud|N|0
CASES
    # Only a string that begins with "87=" is the variable.
    for decoy in X87=N 870=N; do
      rc=0
      env -i "$decoy" 87=y DOTCLOUD_DISPLAY=headless DOTCLOUD_KEY_AFTER=0 "$bin/dotcloud87" \
        >"$work/stdout" || rc=$?
      [ "$rc" -eq 0 ] || fail "$decoy was taken for 87 (exit code $rc)"
    done
    ;;

  environment-entries)
    # The environment exactly as given, empty entries and entries without '=' included, which
    # no shell can make: the 87 check and the settings must both see every entry.
    exec_with() {
      python3 - "$@" <<'PY'
import ctypes, os, sys
program, entries = sys.argv[1], sys.argv[2:]
strings = lambda items: (ctypes.c_char_p * (len(items) + 1))(*[i.encode() for i in items], None)
libc = ctypes.CDLL(None, use_errno=True)
libc.execve(program.encode(), strings([program]), strings(entries))
sys.exit("execve: " + os.strerror(ctypes.get_errno()))
PY
    }
    big=BIG=$(head -c 40000 /dev/zero | tr '\0' x)
    while IFS='|' read -r expected entries; do
      [ -n "$expected" ] || continue
      eval "set -- $entries"
      rm -rf "$work/out"
      rc=0
      exec_with "$bin/dotcloud87" DOTCLOUD_DISPLAY=headless DOTCLOUD_KEY_AFTER=0 "$@" \
        >"$work/stdout" 2>"$work/stderr" || rc=$?
      [ "$rc" -eq "$expected" ] || fail "entries $entries: exit code $rc, not $expected"
      if [ "$expected" -eq 255 ]; then
        grep -q '^Numeric co-processor required' "$work/stdout" || fail "entries $entries: no notice"
      fi
    done <<CASES
255|'' 87=N
255|'' '' 87=N
255|87 87=N
255|junk '' 87=n
0|'' 87=y
0|87N 87=Y
255|"\$big" 87=N
255|"\$big" "\$big" '' 87=N
0|"\$big" 87=y
CASES
    # The settings read the same entries: one after an empty entry still counts.
    rc=0
    exec_with "$bin/dotcloud" DOTCLOUD_DISPLAY=headless '' DOTCLOUD_KEY_AFTER=x \
      >"$work/stdout" 2>"$work/stderr" || rc=$?
    [ "$rc" -eq 1 ] && grep -q DOTCLOUD_KEY_AFTER "$work/stderr" ||
      fail "a setting after an empty entry was not seen: exit code $rc"
    ;;

  no-display)
    # Without a window system, and with output to a file rather than a terminal, there is
    # nowhere to show the demo: one line saying what to set, exit 1, nothing drawn nowhere.
    for presenter in "" window; do
      rc=0
      env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ${presenter:+DOTCLOUD_DISPLAY=$presenter} \
        timeout 20 "$bin/dotcloud87" >"$work/stdout" 2>"$work/stderr" </dev/null || rc=$?
      [ "$rc" -eq 1 ] || fail "DOTCLOUD_DISPLAY=$presenter: exit code $rc"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "DOTCLOUD_DISPLAY=$presenter: $(cat "$work/stderr")"
      [ -n "$presenter" ] || grep -q 'set DOTCLOUD_DISPLAY=headless DOTCLOUD_CAPTURE=' "$work/stderr" ||
        fail "the message does not say what to set: $(cat "$work/stderr")"
      [ -n "$presenter" ] || grep -q 'or run it in a terminal$' "$work/stderr" ||
        fail "the message does not name the terminal: $(cat "$work/stderr")"
    done
    ;;

  capture-bounds)
    # DOTCLOUD_CAPTURE_FRAMES ends the run as a key would once that many frames are written.
    for frames in dotcloud87:1 dotcloud87:5 dotcloud:3; do
      program=${frames%:*} frames=${frames#*:}
      rm -rf "$work/out"
      run "$program" DOTCLOUD_CAPTURE="$work/out" DOTCLOUD_CAPTURE_FRAMES=$frames
      [ "$rc" -eq 0 ] || fail "DOTCLOUD_CAPTURE_FRAMES=$frames: exit code $rc: $(cat "$work/stderr")"
      [ "$(frames_in "$work/out")" -eq "$frames" ] ||
        fail "DOTCLOUD_CAPTURE_FRAMES=$frames wrote $(frames_in "$work/out") frames"
      [ ! -s "$work/stderr" ] || fail "DOTCLOUD_CAPTURE_FRAMES=$frames: $(cat "$work/stderr")"
    done
    # A disk that fills: one line that says so, exit 1, every frame whole, no temporary left.
    # Needs a small file system of its own, mounted in a user namespace.
    if ! unshare -Urm true 2>/dev/null; then
      echo "skipped the full disk: no user namespaces here"
      exit 0
    fi
    mkdir "$work/small"
    # Full of data, and out of inodes with room to spare: a file system of 40 KiB, and one of
    # 4 MiB that holds only eight files and folders.
    for full in size=40k:data size=4m,nr_inodes=8:inodes; do
      # The files are looked at before the namespace, and the file system with it, goes away.
      rc=0
      DOTCLOUD_DISPLAY=headless DOTCLOUD_KEY_AFTER=1000 unshare -Urm sh -c '
        mount -t tmpfs -o "$3" tmpfs "$1" || exit 9
        rc=0
        env DOTCLOUD_CAPTURE="$1/out" "$2" || rc=$?
        ls -A "$1/out" >"$0.names"
        for f in "$1/out"/*; do
          tail -c 8 "$f" | od -An -tx1 | tr -d " \n"
          echo " $f"
        done >"$0.ends"
        exit $rc' "$work/check" "$work/small" "$bin/dotcloud87" "${full%:*}" >"$work/stdout" \
        2>"$work/stderr" || rc=$?
      full=${full#*:}
      [ "$rc" -eq 1 ] || fail "full of $full: exit code $rc: $(cat "$work/stderr")"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "full of $full: $(cat "$work/stderr")"
      ! grep -v '^frame-[0-9]*\.png$' "$work/check.names" ||
        fail "full of $full: a temporary was left behind"
      [ -s "$work/check.ends" ] || fail "full of $full: not one frame fitted"
      # Each file ends with the PNG end chunk, so none was cut short.
      ! grep -v '^49454e44ae426082 ' "$work/check.ends" || fail "full of $full: a frame was cut short"
      grep -q "the disk is full after [0-9]* frames" "$work/stderr" ||
        fail "full of $full: $(cat "$work/stderr")"
    done
    ;;

  capture-size)
    # DOTCLOUD_CAPTURE_SIZE: each frame as the window's sharp scaling shows it at that size, in
    # 24-bit colour, frame files and the animated capture alike.
    for size in 640x480 960x720; do
      rm -rf "$work/frames" "$work/turn.apng"
      for target in frames turn.apng; do
        run dotcloud87 DOTCLOUD_CLOCK=12:34:56.78 DOTCLOUD_KEY_AFTER=3 \
          DOTCLOUD_CAPTURE="$work/$target" DOTCLOUD_CAPTURE_SIZE=$size
        [ "$rc" -eq 0 ] && [ ! -s "$work/stderr" ] ||
          fail "$size into $target: exit code $rc: $(cat "$work/stderr")"
      done
      python3 "$here/animated_png_check.py" frames "$work/turn.apng" "$work/frames" ||
        fail "$size: the animation is not the frames"
      for frame in "$work"/frames/frame-00000[14].png; do
        python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
from reference_model import read_png
pixels, (width, height) = read_png(sys.argv[2], rgb=True)
if f"{width}x{height}" != sys.argv[3]:
    sys.exit(f"{sys.argv[2]} is {width}x{height}")
sys.stdout.buffer.write(b"P6 %d %d 255\n" % (width, height) + pixels)' "$here" "$frame" "$size" \
          >"$work/frame.ppm" || fail "$size: $frame"
        /usr/bin/python3 "$here/window_picture_check.py" sharp "$work/frame.ppm" ||
          fail "$size: $frame is not the frame scaled sharply"
      done
    done
    ;;

  closed-descriptors)
    # Standard descriptors the parent left closed are /dev/null from the start, so that no file
    # the program opens, the capture's folder or a frame, takes one's place and gets what is
    # meant for standard output or error.
    for closed in '0<&-' '1>&-' '2>&-' '1>&- 2>&-' '0<&- 1>&- 2>&-'; do
      rm -rf "$work/out"
      eval "DOTCLOUD_DISPLAY=headless DOTCLOUD_HEADLESS_PACED=1 DOTCLOUD_CAPTURE='$work/out' \
        '$bin/dotcloud87' $closed &"
      pid=$!
      until [ -e "$work/out/frame-000002.png" ]; do
        kill -0 "$pid" 2>/dev/null || fail "with $closed the program ended early"
        sleep 0.01
      done
      for descriptor in 0 1 2; do
        [ "$(readlink "/proc/$pid/fd/$descriptor")" = /dev/null ] ||
          [[ $closed != *"$descriptor"[\<\>]* ]] ||
          fail "with $closed, descriptor $descriptor is $(readlink "/proc/$pid/fd/$descriptor")"
      done
      kill -TERM "$pid"
      rc=0
      wait "$pid" || rc=$?
      [ "$rc" -eq 143 ] || fail "with $closed: exit code $rc"
    done
    ;;

  two-signals-mid-capture)
    # A second SIGTERM before the first was acted on ends the run at once, from the signal
    # handler, as a crash signal (SIGQUIT) does the first time; one that comes while a frame is
    # being written leaves no temporary behind, and every frame there is whole. The pair comes
    # 30 us apart at a moment that differs from run to run, so that some pairs land mid-write.
    pair=$1 signal=$2
    code=$((128 + signal))
    ulimit -c 0
    for ((attempt = 0; attempt < 40; attempt++)); do
      for program in dotcloud87 dotcloud; do
        out=$work/out
        rm -rf "$out"
        # A job put in the background from a script starts with SIGQUIT ignored.
        DOTCLOUD_DISPLAY=headless DOTCLOUD_CAPTURE="$out" env --default-signal=QUIT \
          "$bin/$program" >"$work/stdout" 2>"$work/stderr" &
        pid=$!
        until [ -e "$out/frame-000002.png" ]; do
          kill -0 "$pid" 2>/dev/null || fail "$program ended before its second frame"
          sleep 0.002
        done
        sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
        "$pair" "$pid" "$signal" "$signal" 30
        rc=0
        wait "$pid" || rc=$?
        [ "$rc" -eq "$code" ] || fail "$program: exit code $rc: $(cat "$work/stderr")"
        left=$(find "$out" -mindepth 1 ! -name 'frame-[0-9][0-9][0-9][0-9][0-9][0-9].png')
        [ -z "$left" ] || fail "$program, run $attempt: left behind: $left"
        # Every file ends with the PNG end chunk.
        ends=$(tail -q -c 8 "$out"/frame-*.png | od -An -v -tx1 -w8 | sort -u | tr -d ' ')
        [ "$ends" = 49454e44ae426082 ] || fail "$program, run $attempt: a frame is cut short"
      done
    done
    ;;

  escaped-message)
    # A hostile value reaches standard error as one short line with no control byte in it:
    # one of our settings, or what names the window system to the window or to the screensaver
    # hack, which the window system's library may repeat in its own words.
    long=$(head -c 100000 /dev/zero | tr '\0' x)
    for value in $'vga\nsecond line' $'\e]2;owned\a\e[2J' $'\x9b31m' "$long" \
      $'\e]2;owned\a\e[31m:9\nsecond line' "$(head -c 300 /dev/zero | tr '\0' 9)"; do
      for name in DOTCLOUD_DISPLAY DOTCLOUD_TERMINAL DOTCLOUD_KEY_AFTER DOTCLOUD_CAPTURE \
        DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER; do
        # A capture folder that could be made would be made, so it is given a missing parent.
        prefix=
        [ "$name" != DOTCLOUD_CAPTURE ] || prefix=$work/missing/
        programs=(dotcloud87 dotcloud)
        [ "$name" != DISPLAY ] || programs+=("xscreensaver/dotcloud -root")
        for program in "${programs[@]}"; do
          if [[ $name == DOTCLOUD_* ]]; then
            run "$program" "$name=$prefix$value"
          else
            rc=0
            # shellcheck disable=SC2086 # the hack's words after its name
            env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR \
              DOTCLOUD_DISPLAY=window "$name=$value" timeout 20 "$bin/"$program </dev/null \
              >"$work/stdout" 2>"$work/stderr" || rc=$?
          fi
          [ "$rc" -eq 1 ] || fail "$name: exit code $rc"
          [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$name: $(od -c "$work/stderr" | head)"
          [ "$(wc -c <"$work/stderr")" -lt 300 ] || fail "$name: $(wc -c <"$work/stderr") bytes"
          ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f-\xff]' "$work/stderr" ||
            fail "$name: a control byte got through: $(od -c "$work/stderr" | head)"
        done
      done
    done
    # The animated capture names its temporary when it cannot rename it into place: here a
    # folder takes the file's name while the capture runs.
    for value in $'turn\nsecond line' $'\e]2;owned\a\e[2J' $'\x9b31m' $'\e]2;owned\a\e[31m:9\nsecond line'; do
      rm -rf "$work/renamed"
      mkdir "$work/renamed"
      rc=0
      env DOTCLOUD_DISPLAY=headless DOTCLOUD_HEADLESS_PACED=1 DOTCLOUD_KEY_AFTER=50 \
        DOTCLOUD_CAPTURE="$work/renamed/$value.apng" "$bin/dotcloud87" >"$work/stdout" \
        2>"$work/stderr" &
      pid=$!
      sleep 0.3
      mkdir "$work/renamed/$value.apng"
      wait "$pid" || rc=$?
      [ "$rc" -eq 1 ] || fail "rename of $(printf %q "$value"): exit code $rc"
      grep -q "cannot rename" "$work/stderr" || fail "rename: $(od -c "$work/stderr" | head)"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "rename: $(od -c "$work/stderr" | head)"
      ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f-\xff]' "$work/stderr" ||
        fail "rename: a control byte got through: $(od -c "$work/stderr" | head)"
    done
    ;;

  unwatched-headless)
    # Headless with nothing to record and no end set keeps the VGA's pace instead of spinning:
    # in about a second some 70 frames, not thousands; SIGINT still ends it as a Ctrl-Break.
    DOTCLOUD_DISPLAY=headless DOTCLOUD_STATS=1 env --default-signal=INT "$bin/dotcloud87" \
      >"$work/stdout" 2>"$work/stderr" &
    pid=$!
    sleep 1
    kill -INT "$pid"
    rc=0
    wait "$pid" || rc=$?
    [ "$rc" -eq 255 ] || fail "exit code $rc"
    line=$(grep '^frames shown' "$work/stderr") || fail "not paced: $(cat "$work/stderr")"
    shown=$(sed -E 's/frames shown ([0-9]+),.*/\1/' <<<"$line")
    [ "$shown" -lt 400 ] || fail "spinning: $line"
    ;;

  unreachable-display)
    # A display that is not there is named in one line of our own, with no library's words
    # around it, whichever window system the environment points at.
    number=990
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
      number=$((number + 1))
    done
    runtime=$(mktemp -d)
    while IFS='|' read -r variables expected; do
      for presenter in "" window; do
        rc=0
        # shellcheck disable=SC2086 # the variables are words to hand to env
        env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR \
          ${presenter:+DOTCLOUD_DISPLAY=$presenter} $variables \
          timeout 20 "$bin/dotcloud" >"$work/stdout" 2>"$work/stderr" </dev/null || rc=$?
        [ "$rc" -eq 1 ] || fail "$variables: exit code $rc"
        # Left to choose, the program also says how to run without a display.
        advice="; set DOTCLOUD_DISPLAY=headless DOTCLOUD_CAPTURE=FOLDER DOTCLOUD_KEY_AFTER=720"
        advice+=" to record one turn as PNG frames, or run it in a terminal"
        [ "$presenter" = window ] && advice=
        [ "$(cat "$work/stderr")" = "dotcloud: $expected$advice" ] ||
          fail "$variables DOTCLOUD_DISPLAY=$presenter: $(cat "$work/stderr")"
      done
    done <<EOF
DISPLAY=:$number|cannot open display ":$number"
WAYLAND_DISPLAY=gone-$number|cannot open the Wayland display "gone-$number"
WAYLAND_DISPLAY=gone-$number XDG_RUNTIME_DIR=$runtime DISPLAY=:$number|cannot open the Wayland display "gone-$number" nor display ":$number"
SDL_VIDEODRIVER=gone-$number|cannot open a window (SDL: "gone-$number not available")
EOF
    rmdir "$runtime"
    # The screensaver hack names the display it was given, or says it was given none.
    while IFS='|' read -r variables expected; do
      rc=0
      # shellcheck disable=SC2086 # the variables are words to hand to env
      env -u DISPLAY $variables timeout 20 "$bin/xscreensaver/dotcloud" -root >"$work/stdout" \
        2>"$work/stderr" </dev/null || rc=$?
      [ "$rc" -eq 1 ] || fail "the hack with ${variables:-no DISPLAY}: exit code $rc"
      [ "$(cat "$work/stderr")" = "dotcloud: cannot draw as a screensaver: $expected" ] ||
        fail "the hack with ${variables:-no DISPLAY}: $(cat "$work/stderr")"
    done <<EOF
DISPLAY=:$number|cannot open display ":$number"
|cannot open the X display: DISPLAY is not set
EOF
    ;;

  paced-headless)
    # Paced like the window, 350 retraces keep the absolute schedule: the mean interval is the
    # VGA's 14.268 ms to within 0.1%, and the run takes 350 periods, not more.
    started=$(date +%s%N)
    run dotcloud87 DOTCLOUD_HEADLESS_PACED=1 DOTCLOUD_STATS=1 DOTCLOUD_KEY_AFTER=350
    elapsed=$(($(date +%s%N) - started))
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    line=$(grep '^frames shown' "$work/stderr") || fail "no statistics: $(cat "$work/stderr")"
    read -r shown late mean < <(sed -E 's/frames shown ([0-9]+), late ([0-9]+); interval mean ([0-9.]+) ms.*/\1 \2 \3/' <<<"$line")
    [ "$shown" -eq 350 ] || fail "$line"
    awk -v m="$mean" 'BEGIN { exit !(m > 14.254 && m < 14.282) }' || fail "drifted: $line"
    [ "$late" -le 35 ] || fail "too many late frames: $line"
    # 350 periods are 4.994 s; allow start-up and a loaded machine, but not a drifting schedule.
    [ "$elapsed" -lt 5400000000 ] || fail "took $((elapsed / 1000000)) ms: $line"
    [ "$elapsed" -gt 4900000000 ] || fail "too fast: $((elapsed / 1000000)) ms"
    # Nothing to do between retraces, so one sleep a frame: the times the program gives up the
    # processor of its own accord grow by about one a frame, where polling made four. Start-up
    # has its own, so two lengths of run are compared.
    sleeps() {
      DOTCLOUD_DISPLAY=headless DOTCLOUD_HEADLESS_PACED=1 DOTCLOUD_KEY_AFTER=$1 python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_nvcsw)' "$bin/dotcloud87"
    }
    extra=$(($(sleeps 280) - $(sleeps 0)))
    [ "$extra" -lt 420 ] || fail "$extra more sleeps for 280 frames"
    ;;

  animated-turn)
    # Every frame equal to the frame captures, at the retrace rate, a turn under a megabyte.
    for build in dotcloud87:12:34:56.78 dotcloud:23:59:59.99; do
      rm -rf "$work/frames" "$work/turn.apng"
      capture_turn "${build%%:*}" "${build#*:}"
      python3 "$here/animated_png_check.py" frames "$work/turn.apng" "$work/frames" 1000000
    done
    ;;

  animated-plays)
    capture_turn dotcloud87 12:34:56.78
    python3 "$here/animated_png_check.py" plays "$work/turn.apng"
    ;;

  animated-plays-in-firefox)
    # Debian's Firefox and its python3-websockets, whatever python3 comes first on the path.
    [ -x /usr/bin/firefox-esr ] && /usr/bin/python3 -c 'import websockets' 2>/dev/null ||
      fail "this check needs firefox-esr and python3-websockets: bash scripts/install-deps.sh test"
    capture_turn dotcloud87 12:34:56.78
    /usr/bin/python3 "$here/animated_png_check.py" plays-in-firefox "$work/turn.apng"
    ;;

  animated-bounds-and-signals)
    # A bounded capture holds its frames; one ended by SIGTERM holds what was drawn, whole.
    run dotcloud87 DOTCLOUD_CLOCK=01:02:03.04 DOTCLOUD_CAPTURE="$work/five.apng" \
      DOTCLOUD_CAPTURE_FRAMES=5
    [ "$rc" -eq 0 ] || fail "DOTCLOUD_CAPTURE_FRAMES=5: exit code $rc: $(cat "$work/stderr")"
    run dotcloud87 DOTCLOUD_CLOCK=01:02:03.04 DOTCLOUD_CAPTURE="$work/frames" \
      DOTCLOUD_CAPTURE_FRAMES=5
    python3 "$here/animated_png_check.py" frames "$work/five.apng" "$work/frames"
    rc=0
    env DOTCLOUD_DISPLAY=headless DOTCLOUD_HEADLESS_PACED=1 DOTCLOUD_CAPTURE="$work/ended.apng" \
      "$bin/dotcloud87" >"$work/stdout" 2>"$work/stderr" &
    pid=$!
    sleep 1
    kill -TERM "$pid"
    wait "$pid" || rc=$?
    [ "$rc" -eq 143 ] || fail "SIGTERM: exit code $rc: $(cat "$work/stderr")"
    [ -s "$work/ended.apng" ] || fail "SIGTERM: no animation of the frames drawn"
    python3 "$here/animated_png_check.py" whole "$work/ended.apng" ||
      fail "SIGTERM: the animation is not whole"
    # SIGKILL gives the program no say, yet leaves nothing: the file has no name until the end.
    mkdir "$work/killed"
    env DOTCLOUD_DISPLAY=headless DOTCLOUD_HEADLESS_PACED=1 DOTCLOUD_CAPTURE="$work/killed/turn.apng" \
      "$bin/dotcloud87" >"$work/stdout" 2>"$work/stderr" &
    pid=$!
    sleep 1
    kill -KILL "$pid"
    wait "$pid" || true
    [ -z "$(ls -A "$work/killed")" ] || fail "SIGKILL: left $(ls -A "$work/killed")"
    ;;

  animated-bad-target)
    # A folder where the file should go, or no folder to put it in: one line, exit 1, no file.
    mkdir "$work/taken.apng"
    for target in "$work/taken.apng" "$work/missing/turn.apng"; do
      run dotcloud87 DOTCLOUD_KEY_AFTER=2 DOTCLOUD_CAPTURE="$target"
      [ "$rc" -eq 1 ] || fail "DOTCLOUD_CAPTURE=$target: exit code $rc"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "DOTCLOUD_CAPTURE=$target: $(cat "$work/stderr")"
      grep -q "^dotcloud87: DOTCLOUD_CAPTURE=" "$work/stderr" ||
        fail "DOTCLOUD_CAPTURE=$target: $(cat "$work/stderr")"
    done
    [ -d "$work/taken.apng" ] && [ ! -e "$work/missing" ] || fail "a bad target was touched"
    ;;

  animated-full-disk)
    # A disk that fills, of data or of inodes (a file system of 40 KiB, and one of 4 MiB whose
    # one inode is its root): the line that says no frame was kept, exit 1, neither the file
    # nor a temporary left.
    if ! unshare -Urm true 2>/dev/null; then
      echo "skipped the full disk: no user namespaces here"
      exit 0
    fi
    mkdir "$work/small"
    for full in size=40k:data size=4m,nr_inodes=1:inodes; do
      rc=0
      DOTCLOUD_DISPLAY=headless DOTCLOUD_KEY_AFTER=3000 unshare -Urm sh -c '
        mount -t tmpfs -o "$3" tmpfs "$1" || exit 9
        rc=0
        env DOTCLOUD_CAPTURE="$1/turn.apng" "$2" || rc=$?
        ls -A "$1" >"$0.names"
        exit $rc' "$work/check" "$work/small" "$bin/dotcloud87" "${full%:*}" >"$work/stdout" \
        2>"$work/stderr" || rc=$?
      full=${full#*:}
      [ "$rc" -eq 1 ] || fail "full of $full: exit code $rc: $(cat "$work/stderr")"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "full of $full: $(cat "$work/stderr")"
      [ ! -s "$work/check.names" ] || fail "full of $full: left $(cat "$work/check.names")"
      grep -q "the disk filled after [0-9]* frames; nothing was written" "$work/stderr" ||
        fail "full of $full: $(cat "$work/stderr")"
    done
    ;;

  *)
    fail "unknown check $check"
    ;;
esac
echo "ok: $check $*"
