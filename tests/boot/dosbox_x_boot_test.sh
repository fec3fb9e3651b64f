#!/usr/bin/env bash
# A boot floppy on another emulated PC, DOSBox-X's 80186 without a coprocessor, booted with
# DOSBox-X's BOOT: the cloud on the screen, a key gives the exit screen, the next key starts
# DOTCLD87.COM, which says it needs a coprocessor and ends with exit code 255, and the line
# after it offers DOTCLOUD.COM again.
#
#   dosbox_x_boot_test.sh IMAGE
#
# DOS_EMULATOR_FOLDER and DOS_TRAP6_COM as run_machine.sh takes them; the screenshots stay in
# SCREENSHOT_DIR when that is set.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 IMAGE" >&2; exit 2; }
image=$1
here=$(cd "$(dirname "$0")" && pwd)
# The emulator's clock is the machine's: a busy machine gets a second more for each step.
cloud_millis=5000 key_millis=5500 first_millis=7000 next_key_millis=7500 second_millis=10000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$image" "$work/FLOPPY.IMG"
printf 'BOOT FLOPPY.IMG\r\n' >"$work/TEST.BAT"
bash "$here/../dos/run_machine.sh" emulated-80186 --no-fpu --until $((second_millis + 500)) \
  --screenshot "$work/cloud.png@$cloud_millis" --key-at "$key_millis" \
  --screenshot "$work/first.png@$first_millis" --key-at "$next_key_millis" \
  --screenshot "$work/second.png@$second_millis" "$work"
[ -z "${SCREENSHOT_DIR:-}" ] || cp "$work"/*.png "$SCREENSHOT_DIR/"

first="DOTCLOUD.COM ended by a key (exit code 0). A key starts DOTCLD87.COM."
python3 "$here/../dos/emulated/screen_check.py" "$work/cloud.png"
python3 "$here/text_screen_check.py" "$work/first.png" "$first"
python3 "$here/text_screen_check.py" "$work/second.png" "$first" "Starting DOTCLD87.COM" \
  "Numeric co-processor required" \
  "DOTCLD87.COM ended with exit code 255. A key starts DOTCLOUD.COM."
echo "ok: $(basename "$image") boots an emulated 80186 into the cloud, and DOTCLD87.COM without a coprocessor ends with 255"
