#!/usr/bin/env bash
# cmake --install puts the programs, the DOS programs, the manual pages, the desktop entry, the
# icons, the AppStream metadata and the documentation in place under any prefix, and they work
# from there.
#   install_checks.sh BUILD_DIR COM_DIR APP_ID
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 com_dir=$2 app_id=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
source "$here/installed_tree.sh"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_installed_tree "$work/prefix" "$com_dir" "$app_id"
echo "ok: cmake --install made a working installation"
