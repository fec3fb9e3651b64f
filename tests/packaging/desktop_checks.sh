#!/usr/bin/env bash
# The desktop entry and the AppStream metadata as installed: both validate, the entry's icon
# is installed at every size, and each of its commands, started as a desktop menu starts it
# (no terminal, and a PATH without the games folder), opens the demo's window, whose class is
# the entry's StartupWMClass and the entry's own ID, so that a dock shows the entry's icon.
#   desktop_checks.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 app_id=$2
for tool in desktop-file-validate appstreamcli Xvfb xdotool; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is not installed"
    exit 77
  }
done
work=$(mktemp -d)
server=
demo=
cleanup() {
  [ -n "$demo" ] && kill -9 "$demo" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
# Any note at all fails, but one: the identifier is built from the project's .example mail
# domain, a top-level domain the validator does not know.
appstream=(appstreamcli validate --no-net --strict --explain --override=cid-maybe-not-rdns=pedantic)
"${appstream[@]}" "$metainfo" || fail "appstreamcli rejects $metainfo"
appstreamcli validate-tree --no-net --strict --explain --override=cid-maybe-not-rdns=pedantic \
  "$prefix" || fail "appstreamcli rejects the installed tree"
grep -qx "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" <(sed 's/^ *//' "$metainfo") ||
  fail "the metadata does not launch $app_id.desktop"

wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ "$wm_class" = "$app_id" ] || fail "the entry's StartupWMClass is '$wm_class', not $app_id"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon" = "$app_id" ] || fail "the entry's icon is '$icon', not $app_id"
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 512x512; do
  [ -f "$prefix/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon"

# shellcheck source=tests/programs/host/virtual_x.sh
. "$(dirname "$0")/../programs/host/virtual_x.sh"
start_virtual_x 1280x1024 "$work" || fail "Xvfb did not start"

# The entry's own command and its action's, each once.
sed -n 's/^Exec=//p' "$entry" >"$work/commands"
[ "$(wc -l <"$work/commands")" -eq 2 ] || fail "expected two commands in the entry"
while read -r command; do
  grep -q '%' <<<"$command" && fail "'$command' takes a field code, but the programs take no files"
  grep -qF "\"$prefix/games/" <<<"$command" || fail "'$command' does not name the installed program"
  # 210 retraces, three seconds in the window: time to see it, then the demo ends by itself.
  env DOTCLOUD_KEY_AFTER=210 sh -c "exec $command" \
    </dev/null >"$work/out" 2>&1 &
  demo=$!
  window=$(await_window --pid "$demo") ||
    fail "'$command' opened no window: $(cat "$work/out")"
  class=$(xprop -id "$window" WM_CLASS)
  [ "$class" = "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ] ||
    fail "'$command': the window's $class, not the entry's $wm_class"
  rc=0
  timeout 20 tail --pid="$demo" -f /dev/null || fail "'$command' did not end"
  wait "$demo" || rc=$?
  demo=
  [ "$rc" -eq 0 ] || fail "'$command' ended with $rc: $(cat "$work/out")"
done <"$work/commands"
echo "ok: the desktop entry and metadata validate, and the entry opens the window"
