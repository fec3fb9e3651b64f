#!/usr/bin/env bash
# The DOS release zip: exactly the two programs for an 80186, the same two for a 386, README.TXT,
# FILE_ID.DIZ and the two boot floppies, which hold the other files unchanged; the texts as DOS
# shows them (code page 437, CR LF, 80 columns; a FILE_ID.DIZ of at most 10 lines of 45); and
# the programs taken from the zip run in DOSBox, and README.TXT's DOSBox line, run as printed,
# opens a 4:3 window that closes when a key ends the demo.
#   dos_release_checks.sh ZIP COM_DIR DOSBOX_RUN
set -euo pipefail
zip=$1 com_dir=$2 dosbox_run=$3
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v unzip >/dev/null || fail "needs unzip (scripts/install-deps.sh test)"
work=$(mktemp -d)
server= dosbox=
cleanup() {
  [ -n "$dosbox" ] && kill "$dosbox" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
[ -f "$zip" ] || fail "no $zip"

names=$(unzip -Z1 "$zip" | sort | paste -sd' ')
[ "$names" = "DOT87386.COM DOTCL144.IMG DOTCL360.IMG DOTCL386.COM DOTCLD87.COM DOTCLOUD.COM FILE_ID.DIZ README.TXT" ] ||
  fail "the zip holds '$names'"
unzip -q "$zip" -d "$work"

# A DOS text: every line ends in CR LF, and no line is wider than its limit (code page 437 has
# one byte a character). Text with any byte above 127 must not be UTF-8, which DOS would show
# as two or three wrong characters.
check_dos_text() {
  local file=$1 columns=$2 lines=$3
  LC_ALL=C grep -qv $'\r$' "$file" && fail "$(basename "$file") has a line not ending in CR LF"
  [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] ||
    fail "$(basename "$file") does not end with CR LF"
  local widest
  widest=$(LC_ALL=C tr -d '\r' <"$file" | LC_ALL=C awk '{ if (length($0) > w) w = length($0) } END { print w + 0 }')
  [ "$widest" -le "$columns" ] || fail "$(basename "$file") has a line of $widest columns"
  [ "$(wc -l <"$file")" -le "$lines" ] || fail "$(basename "$file") has more than $lines lines"
  if LC_ALL=C grep -q '[^ -~'$'\r'']' "$file"; then
    iconv -f UTF-8 -t UTF-8 "$file" >/dev/null 2>&1 && fail "$(basename "$file") is UTF-8, not code page 437"
    iconv -f CP437 -t UTF-8 "$file" >/dev/null || fail "$(basename "$file") is not code page 437"
  fi
  return 0
}
check_dos_text "$work/README.TXT" 80 1000
check_dos_text "$work/FILE_ID.DIZ" 45 10

# What the readme must tell: both programs, how to start them, the variable, the exit codes.
for topic in DOTCLOUD DOTCLD87 DOTCL386 DOT87386 80186 'SET 87=Y' 'SET 87=N' dosbox 'Exit codes' '  0 ' '  255 ' \
  DOTCL144.IMG DOTCL360.IMG 'dd if=' RAWRITE qemu-system-i386; do
  grep -qF "$topic" "$work/README.TXT" || fail "README.TXT does not mention '$topic'"
done

# Each floppy, read as a FAT12 disk, lists the release's files and holds them byte for byte.
command -v mdir >/dev/null || fail "needs mtools (scripts/install-deps.sh test)"
release_names="DOT87386.COM DOTCL386.COM DOTCLD87.COM DOTCLOUD.COM FILE_ID.DIZ README.TXT"
for image in DOTCL144.IMG DOTCL360.IMG; do
  listed=$(MTOOLS_SKIP_CHECK=1 mdir -b -i "$work/$image" :: | sed 's|^::/||' | sort | paste -sd' ')
  [ "$listed" = "$release_names" ] || fail "$image lists '$listed'"
  for name in $release_names; do
    MTOOLS_SKIP_CHECK=1 mtype -i "$work/$image" "::$name" | cmp -s - "$work/$name" ||
      fail "$image holds a $name other than the zip's"
  done
done

# Each run: a key waiting before the program, so it ends after its first pass; then REPORT,
# one of the DOS tests' helpers, says how the program left the machine.
cp "$com_dir/KEYIN.COM" "$com_dir/REPORT.COM" "$work/"
printf '%s\r\n' '@ECHO OFF' KEYIN DOTCLOUD 'REPORT > FLOAT48.TXT' KEYIN DOTCLD87 'REPORT > X87.TXT' \
  KEYIN DOTCL386 'REPORT > F386.TXT' KEYIN DOT87386 'REPORT > X386.TXT' \
  'SET 87=N' 'DOTCLD87 > NOX87.OUT' 'REPORT > NOX87.TXT' >"$work/TEST.BAT"
bash "$dosbox_run" --timeout 60 "$work" || fail "DOSBox did not run the batch to its end"

# report | exit code | video mode afterwards
runs=("FLOAT48|0000|03" "X87|0000|03" "F386|0000|03" "X386|0000|03" "NOX87|00FF|03")
for run in "${runs[@]}"; do
  IFS='|' read -r report exit_code mode <<<"$run"
  [ -f "$work/$report.TXT" ] || fail "$report: the program did not come back to the batch"
  tr -d '\r' <"$work/$report.TXT" >"$work/report"
  got=$(sed -n 's/^exit=//p' "$work/report")
  [ "$got" = "$exit_code" ] || fail "$report: exit $got, expected $exit_code"
  got=$(sed -n 's/^mode=//p' "$work/report")
  [ "$got" = "$mode" ] || fail "$report: video mode $got afterwards, expected $mode"
done
[ "$(tr -d '\r' <"$work/NOX87.OUT")" = "Numeric co-processor required" ] ||
  fail "DOTCLD87 with 87=N wrote '$(cat -A "$work/NOX87.OUT")'"

# The line README.TXT gives, in the folder the zip was unpacked into, on a screen of its own. It
# names a 386 build, the one that keeps every retrace at DOSBox's default speed.
line=$(tr -d '\r' <"$work/README.TXT" | sed -n 's/^ *\(dosbox .*\.COM.*\)$/\1/p')
[ "$(wc -l <<<"$line")" -eq 1 ] && [ -n "$line" ] || fail "README.TXT gives no one DOSBox line: $line"
shown=$(sed -n 's/.* \([A-Z0-9]*\)\.COM.*/\1/p' <<<"$line")
[[ $shown == *386 ]] || fail "README.TXT's DOSBox line runs $shown, not a 386 build"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  # shellcheck source=tests/programs/host/virtual_x.sh
  . "$(dirname "$0")/../programs/host/virtual_x.sh"
  start_virtual_x 1280x1024 "$work" || fail "Xvfb did not start"
  (cd "$work" && HOME=$work SDL_AUDIODRIVER=dummy exec bash -c "exec $line") >"$work/dosbox.log" 2>&1 &
  dosbox=$!
  window=$(await_window --pid "$dosbox") ||
    fail "'$line' opened no window: $(cat "$work/dosbox.log")"
  # DOSBox opens its window before the program runs; the program's mode 13h sets its size.
  for _ in $(seq 50); do
    xdotool getwindowname "$window" | grep -q "Program: *$shown" && break
    sleep 0.1
  done
  # The text screen shows while the program computes its table and cloud, longer on an 80186
  # build at DOSBox's default speed; mode 13h follows.
  for _ in $(seq 150); do
    read -r width height < <(xdotool getwindowgeometry "$window" |
      sed -n 's/^ *Geometry: \([0-9]*\)x\([0-9]*\)$/\1 \2/p')
    [ "$height" -ne 400 ] && break
    sleep 0.1
  done
  sleep 0.5
  read -r width height < <(xdotool getwindowgeometry "$window" |
    sed -n 's/^ *Geometry: \([0-9]*\)x\([0-9]*\)$/\1 \2/p')
  [ $((width * 3)) -eq $((height * 4)) ] || fail "'$line' shows the demo at ${width}x$height, not 4:3"
  xdotool windowfocus --sync "$window" key space
  timeout 10 tail --pid="$dosbox" -f /dev/null || fail "'$line': DOSBox stayed open after the key"
  dosbox=
fi
echo "ok: $(basename "$zip") holds a DOS release whose programs run in DOSBox, as README.TXT says"
