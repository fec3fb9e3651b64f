#!/usr/bin/env bash
# The terminal presenter as a person at a terminal meets it: the programs run in a tmux pane of
# a fixed size, keys are typed with send-keys and the screen is read with capture-pane.
#   terminal_checks.sh CHECK BIN_DIR [ARGS...]
# Exits 77 when tmux is not installed.
set -euo pipefail
export LC_ALL=C.UTF-8
unset TMUX

check=$1
bin=$2
shift 2
command -v tmux >/dev/null || {
  echo "tmux is not installed"
  exit 77
}

work=$(mktemp -d)
socket="dotcloud-test-$$-$RANDOM"
tm() { tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
printf 'set -g status off\n' >"$work/tmux.conf"

pane() { tm capture-pane -p -t t "$@"; }
format() { tm display -p -t t "$1"; }

fail() {
  {
    echo "FAIL: $*"
    echo "--- the pane (alternate screen $(format '#{alternate_on}' 2>/dev/null)):"
    pane 2>/dev/null | grep -v '^$' | cut -c1-200 | tail -25
  } >&2
  exit 1
}

# Polls, since a loaded machine may take its time; only a failure waits the whole limit.
wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + 20))
  until "$@"; do
    ((SECONDS < deadline)) ||
      fail "timed out waiting for $what${outside:+; last seen a dot at $outside}"
    sleep 0.05
  done
}

# Starts a pane of the given size running a script with bash, which is not interactive. The
# pane then stays as the script left it: tmux may clear the screen of a pane that has died.
# The pane says it takes 24-bit colour unless colours is set to 256.
start() {
  local columns=$1 rows=$2 script=$3 colourterm=COLORTERM=truecolor
  [ "${colours:-}" = 256 ] && colourterm="-u COLORTERM"
  printf '%s\n' "cd '$bin'" "$script" "exec sleep 120" >"$work/pane.sh"
  tm new-session -d -s t -x "$columns" -y "$rows" \
    "env -u DISPLAY -u WAYLAND_DISPLAY $colourterm TERM=tmux-256color LANG=C.UTF-8 \
      bash --norc --noprofile '$work/pane.sh'"
}

shows() { pane -J | grep -qF -- "$1"; }
on_alternate_screen() { [ "$(format '#{alternate_on}')" = 1 ]; }
# Normal screen, cursor shown.
screen_given_back() { [ "$(format '#{alternate_on} #{cursor_flag}')" = "0 1" ]; }

# The box the picture takes at a scale on this pane, as "left top columns rows".
picture_box() {
  local scale=$1 width height
  read -r width height < <(format '#{pane_width} #{pane_height}')
  local columns=$(((320 + scale - 1) / scale)) rows=$(((100 + scale - 1) / scale))
  echo "$(((width - columns) / 2)) $(((height - rows) / 2)) $columns $rows"
}

# Half blocks on the alternate screen, a good number of them, and every one inside the box the
# picture takes at the scale.
dots_inside() {
  local scale=$1 left top columns rows
  read -r left top columns rows < <(picture_box "$scale")
  on_alternate_screen || return 1
  local count=0 row=0 line rest prefix column
  while IFS= read -r line; do
    rest=$line
    column=0
    while [[ $rest == *[▀▄]* ]]; do
      prefix=${rest%%[▀▄]*}
      column=$((column + ${#prefix}))
      if ((row < top || row >= top + rows || column < left || column >= left + columns)); then
        outside="row $row, column $column, outside the picture at $left,$top ${columns}x$rows"
        return 1
      fi
      count=$((count + 1))
      rest=${rest:${#prefix}+1}
      column=$((column + 1))
    done
    row=$((row + 1))
  done < <(pane)
  ((count >= 10))
}

# The background of a cell as the pane has it: "default", the 24-bit colour set for it, or
# "none" for a cell past the last one written on its line.
background_at() {
  local row=$1 column=$2 line background=default at=0 length i
  local -a numbers
  line=$(pane -e -N -S "$row" -E "$row")
  while [ -n "$line" ]; do
    if [[ $line =~ ^$'\e'\[([0-9\;]*)m ]]; then
      length=${#BASH_REMATCH[0]}
      IFS=';' read -r -a numbers <<<"${BASH_REMATCH[1]:-0}"
      for ((i = 0; i < ${#numbers[@]}; i++)); do
        case ${numbers[i]} in
          0 | 49) background=default ;;
          38) i=$((i + 4)) ;;
          48)
            background="${numbers[i + 2]};${numbers[i + 3]};${numbers[i + 4]}"
            i=$((i + 4))
            ;;
        esac
      done
      line=${line:length}
      continue
    fi
    if ((at == column)); then
      echo "$background"
      return
    fi
    at=$((at + 1))
    line=${line:1}
  done
  echo none
}

# Every cell of the picture was sent, not just those that changed: the corners, where no dot
# goes, have their black set explicitly, unlike cells the terminal merely cleared.
picture_painted() {
  local left top columns rows
  read -r left top columns rows < <(picture_box "$1")
  local row column
  for row in "$top" "$((top + rows - 1))"; do
    for column in "$left" "$((left + columns - 1))"; do
      [ "$(background_at "$row" "$column")" = "0;0;0" ] || return 1
    done
  done
}

# Every colour on the screen is one of the greys of xterm's 256 colours, and there are several.
colours_are_xterm_greys() {
  local colour seen=0 ansi
  ! pane -e | grep -qE '[34]8;2;' || fail "24-bit colours sent to a 256-colour terminal"
  while read -r colour; do
    ansi=${colour##*;}
    [[ " 16 59 102 145 188 231 " == *" $ansi "* ]] || ((ansi >= 232 && ansi <= 255)) ||
      fail "colour $ansi is not one of xterm's greys"
    [ "$ansi" = 16 ] || seen=$((seen + 1))
  done < <(pane -e | grep -oE '[34]8;5;[0-9]+' | sort -u)
  ((seen >= 5)) || fail "only $seen shades of grey on the screen"
}

# Every colour on the screen is a grey of the demo's palette: a 6-bit DAC level widened to 8
# bits as (v << 2) | (v >> 4).
colours_are_dac_greys() {
  local -A greys=()
  local v colour
  for ((v = 0; v < 64; v++)); do
    greys[$(((v << 2) | (v >> 4)))]=1
  done
  local seen=0
  while read -r colour; do
    IFS=';' read -r _ _ red green blue <<<"$colour"
    [[ $red == "$green" && $green == "$blue" && -n ${greys[$red]:-} ]] ||
      fail "colour $red,$green,$blue is not a widened DAC grey"
    [ "$red" = 0 ] || seen=$((seen + 1))
  done < <(pane -e | grep -oE '[34]8;2;[0-9]+;[0-9]+;[0-9]+' | sort -u)
  ((seen >= 5)) || fail "only $seen shades of grey on the screen"
}

# Cooked again, as the terminal was before: stty -a's lines list the modes without a '-'.
modes_cooked() {
  local modes
  modes=" $(pane | tr '\n;' '  ') "
  for mode in icanon echo isig ixon; do
    [[ $modes == *" $mode "* ]] || fail "stty -a does not show '$mode' after the program"
  done
}

outside=""
export DOTCLOUD_DISPLAY=terminal
# A pane script: the program, then one key read as a shell would, and what came of both.
# shellcheck disable=SC2016 # expanded in the pane
run_then_read_key() { echo "./$1"'; rc=$?; read -t 2 -n 1 k; echo "got:[$k] rc:$rc"'; }

case $check in
  shows-dots)
    # The picture at the finest scale the pane allows, in greys through the DAC, and a key
    # ends it with exit code 0 and stays in the input for the shell.
    program=$1 columns=$2 rows=$3 scale=$4 colours=${5:-24bit}
    start "$columns" "$rows" "$(run_then_read_key "$program")"
    wait_until "dots inside the picture at scale $scale" dots_inside "$scale"
    if [ "$colours" = 256 ]; then
      colours_are_xterm_greys
    else
      wait_until "the whole picture painted" picture_painted "$scale"
      colours_are_dac_greys
    fi
    tm send-keys -t t x
    wait_until "the program to end" shows "got:"
    shows "got:[x] rc:0" || fail "expected the key kept and exit code 0"
    screen_given_back || fail "the screen is not given back"
    ;;

  follows-resize)
    # A smaller terminal gets a coarser picture, drawn afresh with nothing left outside it.
    start 330 110 "$(run_then_read_key dotcloud87)"
    wait_until "dots at scale 1" dots_inside 1
    tm resize-window -t t -x 100 -y 30
    wait_until "dots at scale 4" dots_inside 4
    wait_until "the whole picture painted" picture_painted 4
    tm send-keys -t t x
    wait_until "the program to end" shows "got:[x] rc:0"
    ;;

  too-small)
    # Below 40x13 nothing is drawn; the screen says why and so does one line on the way out.
    start 30 10 "$(run_then_read_key dotcloud87)"
    wait_until "the size note" shows "The dots need a terminal of"
    on_alternate_screen || fail "the note is not on the alternate screen"
    # Wrapped at spaces to the pane's 30 columns, every word of it there.
    note=$(pane | sed '/^$/d' | tr '\n' ' ')
    [[ $note == "The dots need a terminal of at least 40x13, and 320x100 to show every pixel; this one is 30x10. " ]] ||
      fail "the note is cut or wrapped badly: $note"
    ! pane | grep -q '[▀▄]' || fail "half blocks drawn in a terminal too small for them"
    tm send-keys -t t x
    wait_until "the program to end" shows "got:"
    shows "got:[x] rc:0" || fail "expected the key kept and exit code 0"
    shows "dotcloud87: the terminal was 30x10, too small for the dots: they need at least 40x13" ||
      fail "no line saying what size is needed"
    screen_given_back || fail "the screen is not given back"
    ;;

  ctrl-c)
    # Ctrl-C is a Ctrl-Break: "^C" on the normal screen, exit code 255, and what was typed
    # after it is gone. The 'y' reaches the terminal together with the Ctrl-C, before the
    # program can have reacted, so only emptying the input removes it.
    start 200 60 "$(run_then_read_key dotcloud87)"
    wait_until "dots" dots_inside 2
    tm send-keys -t t C-c y
    wait_until "the program to end" shows "got:"
    shows "got:[] rc:255" || fail "expected the input emptied and exit code 255"
    pane | grep -qx '\^C' || fail "no ^C line on the normal screen"
    screen_given_back || fail "the screen is not given back"
    ;;

  signal)
    # Ended by a signal under a parent shell that is not interactive and so restores nothing
    # itself: the screen and the modes are given back all the same.
    signal=$1 code=$2 program=${3:-dotcloud87}
    start 200 60 "ulimit -c 0
sh -c 'echo \$\$ >\"$work/pid\"; exec ./$program'; echo \"rc:\$?\"; stty -a"
    wait_until "dots" dots_inside 2
    kill -s "$signal" "$(cat "$work/pid")"
    wait_until "the program to end" shows "rc:"
    shows "rc:$code" || fail "expected exit code $code"
    screen_given_back || fail "the screen is not given back"
    modes_cooked
    ;;

  two-signals)
    # Two ending signals that arrive together, as they do when a stopped program is continued:
    # the first one's code, and the terminal given back.
    start 200 60 "sh -c 'echo \$\$ >\"$work/pid\"; exec ./dotcloud87'; echo \"rc:\$?\"; stty -a"
    wait_until "dots" dots_inside 2
    pid=$(cat "$work/pid")
    kill -STOP "$pid"
    kill -TERM "$pid"
    kill -USR1 "$pid"
    kill -CONT "$pid"
    wait_until "the program to end" shows "rc:"
    shows "rc:143" || shows "rc:138" || fail "expected the code of one of the two signals"
    screen_given_back || fail "the screen is not given back"
    modes_cooked
    ;;

  two-crash-signals)
    # A crash signal and a second one some 30 us behind it, while the first is giving the
    # terminal back: the terminal is given back whole all the same, run after run, and the
    # process ends with one of the two. The gap changes from run to run, from 2 to 58 us, since
    # how long the giving back takes depends on the machine.
    first=$1 second=$2 pair=$3 runs=20
    codes=" $((128 + $(kill -l "$first"))) $((128 + $(kill -l "$second"))) "
    start 200 60 "ulimit -c 0
for run in \$(seq $runs); do
  sh -c 'echo \$\$ >\"$work/pid\"; exec ./dotcloud87'; echo \"rc:\$?\" >\"$work/code\"
  stty -a >\"$work/modes\"
  until [ -e '$work/go' ]; do sleep 0.02; done; rm -f '$work/go'
done"
    for ((run = 1; run <= runs; run++)); do
      wait_until "run $run to show dots" dots_inside 2
      "$pair" "$(cat "$work/pid")" "$(kill -l "$first")" "$(kill -l "$second")" $((2 + run * 29 % 57))
      wait_until "run $run to end" test -s "$work/code"
      code=$(sed -n 's/^rc://p' "$work/code")
      [[ $codes == *" $code "* ]] || fail "run $run: exit code $code, not one of$codes"
      screen_given_back || fail "run $run: the screen is not given back"
      modes=" $(tr '\n;' '  ' <"$work/modes") "
      for mode in icanon echo isig ixon; do
        [[ $modes == *" $mode "* ]] || fail "run $run: the modes are not given back: no '$mode'"
      done
      rm -f "$work/code" "$work/modes" "$work/pid"
      touch "$work/go"
    done
    ;;

  early-signal)
    # A signal in the first moments, while the terminal is being taken: whenever it comes, the
    # program ends with 128 + the signal and leaves the terminal as it found it. Each run is a
    # little later than the one before, from at once to 40 ms in, both programs each time.
    start 200 60 "for delay in \$(seq 0 2 40); do for program in dotcloud87 dotcloud; do
  ./\$program <&1 & pid=\$!
  sleep \$(printf '0.%03d' \$delay); kill -USR1 \$pid; wait \$pid; echo \"rc:\$?\" >>'$work/codes'
done; done; clear; echo done; stty -a"
    wait_until "the runs to end" shows "done"
    codes=$(sort "$work/codes" | uniq -c | tr -s ' ')
    [ "$codes" = " 42 rc:138" ] || fail "exit codes: $codes"
    screen_given_back || fail "the screen is not given back"
    modes_cooked
    ;;

  stop-and-resume)
    # Ctrl-Z gives the terminal back and stops; fg takes it again and redraws everything.
    start 200 60 "set -m
./dotcloud87
echo \"stopped:\$?\"; stty -a; read -r go; fg; echo \"rc:\$?\""
    wait_until "dots" dots_inside 2
    tm send-keys -t t C-z
    wait_until "the stop" shows "stopped:"
    shows "stopped:148" || fail "not stopped by SIGTSTP"
    screen_given_back || fail "the screen is not given back while stopped"
    modes_cooked
    tm send-keys -t t go Enter
    wait_until "dots again" dots_inside 2
    wait_until "the whole picture painted again" picture_painted 2
    tm send-keys -t t x
    wait_until "the program to end" shows "rc:"
    shows "rc:0" || fail "expected exit code 0 after resuming"
    screen_given_back || fail "the screen is not given back"
    ;;

  automatic)
    # With no window to be had, a terminal on standard output is where the dots go.
    unset DOTCLOUD_DISPLAY
    start 200 60 "SDL_VIDEODRIVER=x11 $(run_then_read_key dotcloud87)"
    wait_until "dots" dots_inside 2
    tm send-keys -t t x
    wait_until "the program to end" shows "got:[x] rc:0"
    ;;

  refusals)
    # Asked for the terminal without one, or given no window and no terminal: one line saying
    # so, exit code 1, and the terminal in the pane untouched.
    tm new-session -d -s other "sleep 120"
    other=$(tm display -p -t other '#{pane_tty}')
    start 200 20 "./dotcloud87 </dev/null; echo \"stdin:\$?\"
./dotcloud87 <'$other'; echo \"other:\$?\"
./dotcloud87 >'$work/out' 2>&1; echo \"stdout:\$?\"
TERM=dumb ./dotcloud87; echo \"dumb:\$?\"
env -u DOTCLOUD_DISPLAY SDL_VIDEODRIVER=x11 ./dotcloud87 </dev/null >'$work/auto' 2>&1
echo \"auto:\$?\"
stty -a"
    wait_until "the last refusal" shows "auto:"
    for outcome in stdin:1 other:1 stdout:1 dumb:1 auto:1; do
      shows "$outcome" || fail "expected $outcome"
    done
    refused="dotcloud87: cannot show the dots in the terminal"
    shows "$refused (standard input is not a terminal)" ||
      fail "no line saying standard input is not a terminal"
    shows "$refused (standard input and standard output are not the same terminal)" ||
      fail "no line saying input and output are different terminals"
    shows "$refused (TERM=dumb" || fail "no line saying the terminal is dumb"
    grep -qxF "$refused (standard output is not a terminal)" "$work/out" ||
      fail "unexpected: $(cat "$work/out")"
    grep -q "^dotcloud87: cannot open a window (.*); set DOTCLOUD_DISPLAY=headless" "$work/auto" ||
      fail "unexpected: $(cat "$work/auto")"
    [ "$(wc -l <"$work/auto")" -eq 1 ] || fail "more than one line: $(cat "$work/auto")"
    modes_cooked
    screen_given_back || fail "the screen was touched"
    ;;

  *)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac
