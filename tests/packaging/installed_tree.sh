# What an installed dotcloud must hold and do, for a prefix made by cmake --install or a root
# the Debian package was unpacked into. Sourced; needs fail() and sets nothing.
#   check_installed_tree PREFIX COM_DIR APP_ID [INSTALLED_PREFIX]
# INSTALLED_PREFIX is the prefix as the installed files see it, when PREFIX is inside a root.

# relative path | what it must be (dos: the built program it must equal, from COM_DIR, the 386
# programs' folder)
installed_files=(
  "games/dotcloud|program"
  "games/dotcloud87|program"
  "share/games/dotcloud/DOTCLOUD.COM|dos:../com186/DOTCLOUD.COM"
  "share/games/dotcloud/DOTCLD87.COM|dos:../com186/DOTCLD87.COM"
  "share/games/dotcloud/DOTCL386.COM|dos:DOTCLOUD.COM"
  "share/games/dotcloud/DOT87386.COM|dos:DOTCLD87.COM"
  "share/games/dotcloud/dotcloud-1.44m.img|floppy:1474560"
  "share/games/dotcloud/dotcloud-360k.img|floppy:368640"
  "share/man/man6/dotcloud.6.gz|gzip"
  "share/man/man6/dotcloud87.6.gz|link-to:dotcloud.6.gz"
  "share/doc/dotcloud/copyright|text"
  "share/doc/dotcloud/changelog.gz|gzip"
  "share/doc/dotcloud/README|text"
  "share/applications/APP_ID.desktop|text"
  "share/metainfo/APP_ID.metainfo.xml|text"
  "share/icons/hicolor/scalable/apps/APP_ID.svg|svg"
)
for size in 16 22 24 32 48 64 128 256 512; do
  installed_files+=("share/icons/hicolor/${size}x${size}/apps/APP_ID.png|png:${size}x${size}")
done

check_installed_file() {
  local path=$1 kind=$2 com_dir=$3
  case "$kind" in
    program) [ -f "$path" ] && [ -x "$path" ] || fail "$path is not an executable file" ;;
    dos:*) cmp -s "$path" "$com_dir/${kind#dos:}" || fail "$path is not the built DOS program" ;;
    floppy:*)
      [ "$(stat -c %s "$path" 2>/dev/null)" = "${kind#floppy:}" ] &&
        [ "$(od -An -tx1 -j510 -N2 "$path" | tr -d ' ')" = 55aa ] ||
        fail "$path is not a boot floppy of ${kind#floppy:} bytes"
      ;;
    gzip) gzip -t "$path" 2>/dev/null || fail "$path is not a whole gzip file" ;;
    link-to:*)
      [ "$(readlink "$path")" = "${kind#link-to:}" ] || fail "$path is not a link to ${kind#link-to:}"
      [ -e "$path" ] || fail "$path is a dangling link"
      ;;
    text) [ -s "$path" ] || fail "$path is missing or empty" ;;
    svg) rsvg-convert "$path" >/dev/null 2>&1 || fail "$path is not an SVG picture" ;;
    png:*)
      [ "$(identify -format '%wx%h' "$path" 2>/dev/null)" = "${kind#png:}" ] ||
        fail "$path is not a ${kind#png:} picture"
      ;;
  esac
}

check_installed_tree() {
  local prefix=$1 com_dir=$2 app_id=$3 installed_prefix=${4:-$1} entry path kind rc
  for entry in "${installed_files[@]}"; do
    path=$prefix/${entry%%|*}
    kind=${entry#*|}
    check_installed_file "${path//APP_ID/$app_id}" "$kind" "$com_dir"
  done

  # The desktop entry starts the programs by the path they are installed at.
  local command
  while read -r command; do
    command=${command#\"}
    command=${command%\"}
    [ "${command%/*}" = "$installed_prefix/games" ] && [ -x "$prefix/games/${command##*/}" ] ||
      fail "the desktop entry starts $command, not a program installed in $installed_prefix/games"
  done < <(sed -n 's/^Exec=//p' "$prefix/share/applications/$app_id.desktop")

  # program | environment | exit status | what standard output must hold
  local runs=(
    "dotcloud||0|"
    "dotcloud87||0|"
    "dotcloud87|87=N|255|Numeric co-processor required"
    "dotcloud|87=N|0|"
  )
  local run program settings status text output
  for run in "${runs[@]}"; do
    IFS='|' read -r program settings status text <<<"$run"
    rc=0
    output=$(env $settings DOTCLOUD_DISPLAY=headless DOTCLOUD_KEY_AFTER=0 \
      "$prefix/games/$program" 2>&1) || rc=$?
    [ "$rc" -eq "$status" ] || fail "the installed $program with '$settings' exits $rc, not $status"
    [ -z "$text" ] || grep -qF "$text" <<<"$output" ||
      fail "the installed $program with '$settings' did not say '$text'"
  done

  # Both names find the page by the manual path, as man dotcloud87 does once installed.
  local name
  for name in dotcloud dotcloud87; do
    MANPATH=$prefix/share/man man -P cat "$name" 2>/dev/null | grep -q DOTCLOUD_HEADLESS_PACED ||
      fail "man $name does not show the whole page from $prefix/share/man"
  done
}
