#!/usr/bin/env bash
# The clean room's own checks.
#   clean_room_checks.sh store [CLEAN_ROOM_SCRIPT]
# As root, with a store folder of its own: a store that another user could have put a root into
# stops the run in one line, and a tarball the script did not make is made again, never unpacked;
# a log planted as a link writes nothing through it. mmdebstrap is a stand-in that fails, so
# nothing is bootstrapped.
#   clean_room_checks.sh provided-need
# In a clean room: a need met by an installed package that provides it (a stand-in made with
# equivs that provides and conflicts with npm, as NodeSource's nodejs does) is not installed again.
set -euo pipefail

check=$1
here=$(cd "$(dirname "$0")" && pwd)
script=${2:-$here/../../scripts/clean-room.sh}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"' EXIT

case "$check" in
  store)
    [ "$(id -u)" -eq 0 ] || fail "the store checks run as root"
    mkdir "$work/bin"
    printf '#!/bin/sh\ntouch "%s/bootstrapped"\necho "E: no bootstrap in this check"\nexit 1\n' \
      "$work" >"$work/bin/mmdebstrap"
    chmod +x "$work/bin/mmdebstrap"
    # run_store STORE: runs the script with the store, the stand-in mmdebstrap first on PATH.
    run_store() {
      rm -f "$work/bootstrapped"
      rc=0
      DOTCLOUD_CLEAN_ROOM_DIR=$1 PATH=$work/bin:$PATH bash "$script" true >"$work/out" 2>"$work/all" ||
        rc=$?
      # A checkout with changes says so first; that line is not the store's.
      grep -v '^clean-room: uncommitted changes are left out' "$work/all" >"$work/err" || true
    }

    # A store another user could have filled: refused in one line, and nothing made in it.
    while IFS='|' read -r name why; do
      store=$work/$name
      mkdir -m 755 "$work/real-$name"
      case "$name" in
        link) ln -s "real-$name" "$store" ;;
        other-users) mv "$work/real-$name" "$store" && chown nobody "$store" ;;
        group-writable) mv "$work/real-$name" "$store" && chmod 775 "$store" ;;
        in-an-open-folder)
          mkdir -m 777 "$work/open"
          store=$work/open/store
          mv "$work/real-$name" "$store"
          ;;
      esac
      run_store "$store"
      [ "$rc" -eq 1 ] || fail "a store that $why: exit code $rc: $(cat "$work/err")"
      [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^clean-room: .*'$store' $why" "$work/err" ||
        fail "a store that $why: $(cat "$work/err")"
      [ ! -e "$work/bootstrapped" ] || fail "a store that $why was bootstrapped into"
      [ -z "$(ls -A "$store/")" ] || fail "a store that $why was written to: $(ls -A "$store/")"
    done <<CASES
link|is a link
other-users|belongs to user $(id -u nobody)
group-writable|can be written by others than root
in-an-open-folder|lies in '$work/open', which others than root can change
CASES

    # A tarball of the expected name that this script did not make, fresh: made again, never
    # unpacked, whatever lies beside it.
    store=$work/store
    mkdir -m 700 "$store"
    run_store "$store"
    base=$(sed -n "s/^clean-room: making a minimal Debian 12 root (kept as \(.*\))$/\1/p" "$work/err")
    [ -n "$base" ] || fail "no tarball named: $(cat "$work/err")"
    mkdir "$work/planted"
    echo 'echo planted' >"$work/planted/planted"
    tar -C "$work/planted" -cf "$work/planted.tar" .
    sha256sum <"$work/planted.tar" >"$work/planted.sha256"
    echo 'before' >"$work/victim"
    while IFS='|' read -r name beside; do
      rm -rf "${store:?}"/*
      cp "$work/planted.tar" "$base"
      case "$beside" in
        none) ;;
        wrong) echo "0000  -" >"$base.sha256" ;;
        link) ln -s "$work/planted.sha256" "$base.sha256" ;;
      esac
      ln -s "$work/victim" "$store/mmdebstrap.log"
      run_store "$store"
      [ "$rc" -eq 1 ] && [ -e "$work/bootstrapped" ] &&
        grep -q '^clean-room: cannot make the root: E: no bootstrap in this check' "$work/err" ||
        fail "a tarball $name was trusted: exit code $rc: $(cat "$work/err")"
      ! grep -q 'running' "$work/err" || fail "a tarball $name: $(cat "$work/err")"
      [ "$(cat "$work/victim")" = before ] || fail "the log was written through a link ($name)"
      [ -f "$store/mmdebstrap.log" ] && [ ! -L "$store/mmdebstrap.log" ] ||
        fail "the log is no file of its own ($name)"
    done <<CASES
of an older script, without a checksum|none
with a checksum that is not its own|wrong
with its checksum through a link|link
CASES
    ;;

  provided-need)
    [ "$(id -u)" -eq 0 ] || fail "the provided-need check installs a package"
    project=$here/../..
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends equivs >/dev/null
    cat >"$work/standin" <<'CONTROL'
Package: nodejs-standin
Version: 1.0
Provides: npm
Conflicts: npm
Description: a nodejs that provides and conflicts with npm
CONTROL
    (cd "$work" && equivs-build standin >"$work/equivs.log" 2>&1) ||
      fail "equivs-build: $(tail -n 3 "$work/equivs.log")"
    dpkg -i "$work"/nodejs-standin_1.0_all.deb >/dev/null
    # apt itself left out: asked for npm, it would refuse, and the rest is not this check's.
    mkdir "$work/bin"
    printf '#!/bin/sh\necho "$*" >>"%s/apt-get"\n' "$work" >"$work/bin/apt-get"
    chmod +x "$work/bin/apt-get"
    PATH=$work/bin:$PATH bash "$project/scripts/install-deps.sh" test >"$work/out"
    grep -q '^Installing: .*\bxvfb\b' "$work/out" || fail "nothing asked for: $(cat "$work/out")"
    ! grep -qw npm "$work/out" "$work/apt-get" || fail "npm asked for: $(cat "$work/out")"
    dpkg -r nodejs-standin >/dev/null
    ;;

  *) fail "no check $check" ;;
esac
echo "PASS: $check"
