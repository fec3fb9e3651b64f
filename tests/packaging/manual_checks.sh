#!/usr/bin/env bash
# The manual page as a user reads it straight from the source tree (man -l) and as the README
# sends them to it: it renders under both names without a complaint from groff, it describes
# every variable the programs read, and its examples work as printed.
#   manual_checks.sh SOURCE_DIR BIN_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd) bin=$(cd "$2" && pwd)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v man >/dev/null || fail "needs man (apt-get install man-db)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for page in dotcloud.6 dotcloud87.6; do
  # From elsewhere, so that nothing resolves against the source tree by chance.
  (cd "$work" && MANWIDTH=80 man --warnings -l "$source_dir/docs/$page") >"$work/page" 2>"$work/warnings" ||
    fail "man -l docs/$page failed: $(cat "$work/warnings")"
  [ ! -s "$work/warnings" ] || fail "man -l docs/$page: $(cat "$work/warnings")"
  grep -q 'EXIT STATUS' "$work/page" || fail "man -l docs/$page does not show the whole page"
done

# Every variable the host programs read, in the page's ENVIRONMENT and the README's table.
variables=$(grep -ohr '"DOTCLOUD_[A-Z][A-Z_]*' "$source_dir/display" "$source_dir/programs" | tr -d '"' | sort -u)
[ -n "$variables" ] || fail "found no variable in the sources"
sed -n '/^ENVIRONMENT/,/^EXIT STATUS/p' "$work/page" >"$work/environment"
for variable in $variables; do
  grep -q "^ *$variable=" "$work/environment" || fail "the manual page does not describe $variable"
  grep -q "^| \`$variable\` |" "$source_dir/README.md" || fail "README.md does not describe $variable"
done

# 87=N before a command is no assignment to a shell, only a command that is not found.
if grep -nP '(?<!env )(?<!SET )\b87=\S+\s+\\?\S*dotcloud87' "$source_dir/README.md" "$source_dir"/docs/*.md \
  "$work/page"; then
  fail "a document shows 87=... dotcloud87 without env"
fi

# The examples, run as printed from the page, with the built programs on PATH.
sed -n '/^EXAMPLES/,/^[A-Z]/p' "$work/page" | sed 's/^ *//' >"$work/examples"
example() { grep -m1 -F "$1" "$work/examples" || true; }
command=$(example 'env 87=N dotcloud87')
[ -n "$command" ] || fail "the page has no env 87=N example"
output=$(cd "$work" && PATH="$bin:$PATH" bash -c "$command" 2>&1 | tr -d "\r") || true
[ "$output" = $'Numeric co-processor required\n255' ] || fail "'$command' printed '$output'"
command=$(example 'DOTCLOUD_CAPTURE=frames')
[ -n "$command" ] || fail "the page has no capture example"
(cd "$work" && PATH="$bin:$PATH" bash -c "$command") >"$work/example.log" 2>&1 ||
  fail "'$command' failed: $(cat "$work/example.log")"
gif=$(grep -o '[a-z]*\.gif' <<<"$command")
frames=$(identify -format '%wx%h\n' "$work/$gif" | sort | uniq -c)
[ "$(wc -l <<<"$frames")" -eq 1 ] && [ "$(awk '{ print $1 }' <<<"$frames")" -gt 100 ] ||
  fail "'$command' made no animation of equal frames: $frames"
# The VGA showed its 320x200 on a 4:3 screen; so must every picture the examples make.
read -r width height < <(awk '{ print $2 }' <<<"$frames" | tr x ' ')
[ $((width * 3)) -eq $((height * 4)) ] || fail "'$command' made a ${width}x$height GIF, not 4:3"
command=$(example 'ffmpeg ')
[ -n "$command" ] || fail "the page has no video example"
size=$(grep -o 'scale=[0-9]*:[0-9]*' <<<"$command" | tr -dc '0-9:')
[ $((${size%:*} * 3)) -eq $((${size#*:} * 4)) ] || fail "'$command' makes a $size video, not 4:3"
echo "ok: the manual page renders, describes every variable and its examples work"
