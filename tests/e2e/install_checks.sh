#!/usr/bin/env bash
# cmake --install puts both programs and the manual page in place, and CPack makes a Debian
# package holding the same files.
#   install_checks.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/dotcloud bin/dotcloud87 share/man/man6/dotcloud.6 share/man/man6/dotcloud87.6; do
  [ -e "$work/prefix/$file" ] || fail "cmake --install did not install $file"
done
rc=0
env DOTCLOUD_DISPLAY=headless DOTCLOUD_KEY_AFTER=0 "$work/prefix/bin/dotcloud87" || rc=$?
[ "$rc" -eq 0 ] || fail "the installed dotcloud87 exits with $rc"
if command -v man >/dev/null; then
  MANPATH="$work/prefix/share/man" man -P cat dotcloud87 2>/dev/null | grep -q 'Numeric co-processor required' ||
    fail "man dotcloud87 does not show the manual page"
fi

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null) ||
  fail "cpack failed"
deb=$(find "$work/package" -maxdepth 1 -name 'dotcloud_*.deb' | head -1)
[ -n "$deb" ] || fail "no .deb made"
contents=$(dpkg-deb -c "$deb")
for file in usr/bin/dotcloud usr/bin/dotcloud87 usr/share/man/man6/dotcloud.6; do
  grep -q "\./$file" <<<"$contents" || fail "$file missing from $(basename "$deb")"
done
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL2"
echo "ok: installed and packaged as $(basename "$deb")"
