#!/usr/bin/env bash
# Every path the README and the documents in docs/ name in the source tree or in the build
# folder exists there, so that a newcomer who follows them finds what they say.
#   readme_paths_check.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build=$2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
tops=$(cd "$source_dir" && git ls-files | sed -n 's|/.*||p' | sort -u | paste -sd'|' -)
[ -n "$tops" ] || fail "no folder in the source tree"
missing=()
checked=0
for document in "$source_dir/README.md" "$source_dir"/docs/*.md; do
  # A path starts at a word's beginning with a top folder of the source tree or build/.
  while read -r path; do
    path=${path%[.,:;]}
    # The package is made by cpack when asked; the package check holds its name to the README.
    [[ $path == *.deb ]] && continue
    checked=$((checked + 1))
    if [[ $path == build/* ]]; then
      [ -e "$build/${path#build/}" ] || missing+=("$(basename "$document"): $path (in $build)")
    else
      [ -e "$source_dir/$path" ] || missing+=("$(basename "$document"): $path")
    fi
  done < <(grep -oP "(?<![\\w./~-])(build|$tops)/[\\w./-]*" "$document" | sort -u)
done
[ "$checked" -gt 0 ] || fail "found no path in the documents"
[ ${#missing[@]} -eq 0 ] || fail "named but missing: $(printf '%s; ' "${missing[@]}")"
echo "ok: the $checked paths the documents name exist"
