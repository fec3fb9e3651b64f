#!/usr/bin/env bash
# Makes a bootable FAT12 floppy image that holds the DOS release.
#
#   make_floppy.sh KILOBYTES BOOT_SECTOR STANDIN DATE OUTPUT FILE...
#
# KILOBYTES is 1440 or 360 (mformat's -f); BOOT_SECTOR the assembled boot sector, whose BIOS
# parameter block mformat fills in; STANDIN the assembled DOS stand-in, written first as
# DOTBOOT.SYS (hidden, system, read-only) so that its clusters are the first of the fresh disk
# and follow each other, as the boot sector reads them; DATE ("YYYY-MM-DD HH:MM:SS") the date of
# the stand-in's file and of the volume label, so that the same files make the same image; the
# FILEs are copied with their own dates. OUTPUT is written whole or not at all.
set -euo pipefail
[ $# -ge 6 ] || { echo "usage: $0 1440|360 BOOT_SECTOR STANDIN DATE OUTPUT FILE..." >&2; exit 2; }
kilobytes=$1 boot_sector=$2 standin=$3 date=$4 output=$5
shift 5
fail() { echo "make_floppy.sh: $*" >&2; exit 1; }
case "$kilobytes" in 1440 | 360) ;; *) fail "no floppy format of '$kilobytes' KB" ;; esac
[ "$(stat -c %s "$boot_sector")" -eq 512 ] || fail "'$boot_sector' is not one sector"

work=$(mktemp -d "${output}.XXXXXX")
trap 'rm -rf "$work"' EXIT
image=$work/image
export MTOOLS_SKIP_CHECK=1 SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(date -d "$date" +%s)
# The volume serial number: the date's digits, read as hexadecimal.
serial=$(date -d "$date" +%Y%m%d)
mformat -C -f "$kilobytes" -B "$boot_sector" -N "$serial" -v DOTCLOUD -i "$image" ::
cp "$standin" "$work/DOTBOOT.SYS"
touch -d "$date" "$work/DOTBOOT.SYS"
mcopy -m -i "$image" "$work/DOTBOOT.SYS" ::
mattrib -i "$image" +h +s +r ::DOTBOOT.SYS
mcopy -m -i "$image" "$@" ::

# mformat writes the disk's format into bytes 3-61 and leaves the code alone; the stand-in
# must lie in one run of clusters.
if ! cmp -s <(head -c 3 "$boot_sector") <(head -c 3 "$image") ||
  ! cmp -s <(tail -c +63 "$boot_sector") <(head -c 512 "$image" | tail -c +63); then
  fail "mformat changed the boot sector's code"
fi
runs=$(mshowfat -i "$image" ::DOTBOOT.SYS)
[[ "$runs" =~ ^::/DOTBOOT.SYS\ \<[0-9]+(-[0-9]+)?\>$ ]] ||
  fail "DOTBOOT.SYS does not lie in one run of clusters ($runs)"
mv "$image" "$output"
