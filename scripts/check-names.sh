#!/usr/bin/env bash
# Checks every C++ name against the house's spelling (.clang-tidy, described in HACKING.md), in
# each tree the build folder holds: the host's, and the DOS and web trees built inside it.
#   check-names.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1

trees=()
for tree in "$build" "$build/dos" "$build/web-tree"; do
  [ -f "$tree/compile_commands.json" ] && trees+=("$tree")
done
[ ${#trees[@]} -gt 0 ] || {
  echo "no compile_commands.json in $build" >&2
  exit 1
}

# Each source once, checked with the flags of the first tree that compiles it. Headers are
# checked through the sources that include them.
python3 - "$root" "${trees[@]}" >"$build/names-check-list" <<'PY'
import json, os, sys
root, trees = sys.argv[1], sys.argv[2:]
seen = set()
for tree in trees:
    for entry in json.load(open(os.path.join(tree, "compile_commands.json"))):
        path = os.path.relpath(entry["file"], root)
        if path.endswith(".cpp") and not path.startswith("..") and path not in seen:
            seen.add(path)
            print(tree, path)
PY

header_filter="^$root/(bench|demo|display|numeric|platform|programs|tests/(demo|display|numeric|programs))/"
status=0
# em++ brings its own target and headers; clang-tidy is told them.
web_sysroot=
if [ -d "$build/web-tree" ] && command -v em-config >/dev/null; then
  web_sysroot=$(em-config CACHE)/sysroot
fi
export header_filter root web_sysroot
xargs -P "$(nproc)" -L 1 sh -c '
  case $0 in
    *web-tree) set -- "$1" --extra-arg-before=--target=wasm32-unknown-emscripten \
      --extra-arg-before=--sysroot="$web_sysroot" ;;
    *) set -- "$1" ;;
  esac
  source=$1
  shift
  clang-tidy --quiet -p "$0" --header-filter="$header_filter" "$@" "$root/$source" 2>/dev/null' \
  <"$build/names-check-list" >"$build/names-check-output" || status=$?
sed 's/\x1b\[[0-9;]*m//g' "$build/names-check-output" | grep -E '(warning|error):' | sort -u || true
if [ "$status" -ne 0 ]; then
  echo "FAIL: names the house does not spell so (see above)" >&2
  exit 1
fi
echo "$(wc -l <"$build/names-check-list") sources named as the house spells names"
