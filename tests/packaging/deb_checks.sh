#!/usr/bin/env bash
# The Debian package: CPack makes it from the build, lintian finds nothing wrong with it, and
# dpkg installs it into a throw-away root (so the check needs no root and leaves the machine
# alone), where it works, and removes it leaving nothing behind.
#   deb_checks.sh BUILD_DIR COM_DIR APP_ID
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
for tool in cpack dpkg dpkg-deb lintian; do
  command -v "$tool" >/dev/null || fail "needs $tool (scripts/install-deps.sh test)"
done

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(find "$work/package" -maxdepth 1 -name 'dotcloud_*.deb' | head -1)
[ -n "$deb" ] || fail "cpack made no .deb"
grep -qF "build/$(basename "$deb")" "$here/../../README.md" ||
  fail "the README does not name the package cpack makes, $(basename "$deb")"

# Every tag lintian knows, down to the pedantic ones; any not explained in lintian-explained
# is a fault.
explained=$(grep -v '^#' "$here/lintian-explained" | sed '/^$/d' || true)
lintian --pedantic --display-info --display-experimental "$deb" >"$work/lintian.log" 2>&1 || true
tags=$(grep -E '^[EWIPXO]: ' "$work/lintian.log" || true)
unexplained=$(grep -vxF -f <(printf '%s\n' "${explained:-no tag explained}") <<<"$tags" || true)
if [ -n "$unexplained" ]; then
  cat "$work/lintian.log" >&2
  fail "lintian: $unexplained"
fi
grep -q '^lintian: ' "$work/lintian.log" && { cat "$work/lintian.log" >&2; fail "lintian did not run"; }

# Both programs as the package has them carry every protection hardening-check knows. Two it
# cannot always see for itself. It knows GCC's stack probes only in the loop made for a frame of
# changing size, not in the one for a large fixed frame, so those probes are looked for here. And
# the linker marks a program safe for control flow protection only when every object in it is,
# the C library's start files too, which on Debian 12 are not: there the check asks that GCC
# recorded the protection for every unit of ours, in the debug information of the build.
for tool in hardening-check objdump readelf; do
  command -v "$tool" >/dev/null || fail "needs $tool (scripts/install-deps.sh test)"
done
dpkg-deb -x "$deb" "$work/unpacked"
start_files=$(${CXX:-c++} -print-file-name=Scrt1.o)
cf_marked=yes
readelf -n "$start_files" | grep -q 'x86 feature: IBT, SHSTK' || cf_marked=no
for program in dotcloud dotcloud87; do
  packaged=$work/unpacked/usr/games/$program
  options=()
  [ "$cf_marked" = yes ] || options+=(--nocfprotection)
  hardening-check "${options[@]}" "$packaged" >"$work/hardening.log" 2>&1 ||
    { cat "$work/hardening.log" >&2; fail "hardening-check: $program lacks a protection"; }
  for protection in 'Position Independent Executable' 'Stack protected' \
    'Fortify Source functions' 'Read-only relocations' 'Immediate binding'; do
    grep -q "^ $protection: yes" "$work/hardening.log" ||
      { cat "$work/hardening.log" >&2; fail "hardening-check: $program: no $protection"; }
  done
  grep -q '^ Stack clash protection: yes' "$work/hardening.log" ||
    objdump -d --no-show-raw-insn "$packaged" | grep -A1 'sub  *$0x1000,%rsp' |
    grep -q 'orq  *$0x0,(%rsp)' || fail "$program: no stack clash probes"
  if [ "$cf_marked" = yes ]; then
    grep -q '^ Control flow integrity: yes' "$work/hardening.log" ||
      fail "$program: not marked for control flow protection"
  else
    built=$build/programs/host/$program
    units=$(readelf --debug-dump=info "$built" 2>/dev/null | grep 'DW_AT_producer.*GNU C++' || true)
    if [ -z "$units" ]; then
      echo "cannot tell whether $program has control flow protection: no debug information"
    else
      ! grep -v -e '-fcf-protection' <<<"$units" ||
        fail "$program: a unit compiled without -fcf-protection"
    fi
  fi
done

depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libpng libdrm libc6; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
# Without a plugin of libdecor's, a window on GNOME's Wayland has no title bar to move it by.
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q 'libdecor-0-plugin-1-cairo' <<<"$recommends" ||
  fail "the package does not recommend libdecor's plugin: ${recommends:-nothing}"

# The throw-away root knows exactly the packages named in Depends, as this machine has them, so
# dpkg refuses the package if this machine could not satisfy what it asks for.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
for dependency in $(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/ //g' | sed '/^$/d'); do
  dpkg-query -s "$dependency" >>"$root/var/lib/dpkg/status" 2>/dev/null || continue
  echo >>"$root/var/lib/dpkg/status"
  : >"$root/var/lib/dpkg/info/$dependency.list"
  : >"$root/var/lib/dpkg/info/$dependency:$(dpkg --print-architecture).list"
done
dpkg --root="$root" --force-not-root --install "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg --install failed"; }
[ "$(dpkg --root="$root" --force-not-root -s dotcloud | sed -n 's/^Status: //p')" = \
  "install ok installed" ] || fail "dpkg does not list dotcloud as installed"
check_installed_tree "$root/usr" "$com_dir" "$app_id" /usr

dpkg --root="$root" --force-not-root --remove dotcloud >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg --remove failed"; }
left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' \
  -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*')
[ -z "$left" ] || fail "dpkg --remove left behind: $left"
echo "ok: $(basename "$deb") passes lintian, installs, works and removes cleanly"
