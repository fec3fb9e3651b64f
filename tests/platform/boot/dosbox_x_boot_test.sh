#!/usr/bin/env bash
# A boot floppy on another emulated PC, DOSBox-X booted from it with its BOOT command.
#
#   dosbox_x_boot_test.sh IMAGE 80186|8086
#
# On an 80186 without a coprocessor: the cloud on the screen, a key gives the exit screen, the
# next key starts DOTCLD87.COM, which says it needs a coprocessor and ends with exit code 255,
# and the line after it offers DOTCLOUD.COM again. On an 8086: the boot sector's one line
# saying that the processor is too old.
#
# DOS_EMULATOR_FOLDER and DOS_TRAP6_COM as run_machine.sh takes them; the screenshots stay in
# SCREENSHOT_DIR when that is set.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 IMAGE 80186|8086" >&2; exit 2; }
image=$1 cpu=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$image" "$work/FLOPPY.IMG"
printf 'BOOT FLOPPY.IMG\r\n' >"$work/TEST.BAT"
boot() {
  bash "$here/../../programs/dos/run_machine.sh" "emulated-$cpu" "$@" "$work"
  [ -z "${SCREENSHOT_DIR:-}" ] || for shot in "$work"/*.png; do
    cp "$shot" "$SCREENSHOT_DIR/boot-$cpu-$(basename "$shot")"
  done
}

# The emulator's clock is the machine's: a busy machine gets a second more for each step.
case "$cpu" in
  80186)
    boot --no-fpu --until 10500 --screenshot "$work/cloud.png@5000" --key-at 5500 \
      --screenshot "$work/first.png@7000" --key-at 7500 --screenshot "$work/second.png@10000"
    first="DOTCLOUD.COM ended by a key (exit code 0). A key starts DOTCLD87.COM."
    python3 "$here/../../programs/dos/emulated/screen_check.py" "$work/cloud.png"
    python3 "$here/text_screen_check.py" "$work/first.png" "$first"
    python3 "$here/text_screen_check.py" "$work/second.png" "$first" "Starting DOTCLD87.COM" \
      "Numeric co-processor required" \
      "DOTCLD87.COM ended with exit code 255. A key starts DOTCLOUD.COM."
    echo "ok: $(basename "$image") boots an emulated 80186 into the cloud, and DOTCLD87.COM without a coprocessor ends with 255"
    ;;
  8086)
    boot --until 4000 --screenshot "$work/too-old.png@3500"
    python3 "$here/text_screen_check.py" --bottom "$work/too-old.png" \
      "dotcloud needs an 80186 or later; a key restarts"
    echo "ok: $(basename "$image") on an emulated 8086 says it needs an 80186"
    ;;
  *) echo "usage: $0 IMAGE 80186|8086" >&2; exit 2 ;;
esac
