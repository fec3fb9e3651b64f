#!/usr/bin/env bash
# Runs a command in a clean room: a fresh, minimal Debian 12 root made with mmdebstrap from this
# machine's own apt sources, holding nothing but a clone of this repository's committed HEAD. A
# package that scripts/install-deps.sh forgets, and that a developer's machine happens to have,
# fails here. Needs root.
#   scripts/clean-room.sh                 bash scripts/test.sh, the test command
#   scripts/clean-room.sh COMMAND [ARG...]  any other command, run in the clone
# DOTCLOUD_CLEAN_ROOM_DIR (default /var/tmp/dotcloud-clean-room) keeps the bootstrapped root as a
# tarball, remade after a week, and the downloaded packages; each run unpacks a new root from it
# and removes that root on every way out. Everything there runs as root, so the store is trusted
# only as root's alone, and the tarball only as the one this script made.
set -euo pipefail

fail() {
  echo "clean-room: $*" >&2
  exit 1
}

# Whether each path below the root is a folder of its own at every step, no link: what the
# tarball holds decides the root, and a link there would carry a write or a mount out of it.
are_real_folders() {
  local root=$1 path part at
  shift
  for path; do
    at=$root
    IFS=/ read -ra parts <<<"$path"
    for part in "${parts[@]}"; do
      at=$at/$part
      [ -d "$at" ] && [ ! -L "$at" ] || return 1
    done
  done
}

need_real_folders() {
  local root=$1 path
  shift
  for path; do
    are_real_folders "$root" "$path" || fail "the root's /$path is not a folder of its own"
  done
}

# The root's own /dev, /proc and /sys, then the command, inside a mount and PID namespace of
# their own: the mounts are never seen by the host, and every process left over dies with the
# namespace.
#   clean-room.sh --inside ROOT COMMAND [ARG...]
enter_root() {
  local root=$1
  shift
  # Nothing mounted here may reach the host's namespace. Inside a chroot (a clean room run in a
  # clean room) the root is no mount point to change; then the mount it lies in must not be one
  # that passes mounts on.
  if ! mount --make-rprivate / 2>/dev/null &&
    grep -qE '^([^ ]+ ){4}/ [^ ]+ ([^ ]+ )*shared:[0-9]+ ([^ ]+ )*- ' /proc/self/mountinfo; then
    fail "cannot keep the root's mounts from the host: this chroot lies on a shared mount"
  fi
  need_real_folders "$root" proc sys dev
  # A mount point of its own first, so that the root can become the namespace's real root and
  # user namespaces (which refuse a chroot) work inside as on a machine.
  mount --bind "$root" "$root"
  mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
  mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"
  # Never the host's /dev bound in: a deletion inside would reach the host.
  mount -t tmpfs -o mode=755,size=16m,nosuid tmpfs "$root/dev"
  local node name major minor
  for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
    read -r name major minor <<<"$node"
    mknod -m 666 "$root/dev/$name" c "$major" "$minor"
  done
  mkdir "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5,nosuid,noexec devpts "$root/dev/pts"
  ln -s pts/ptmx "$root/dev/ptmx"
  mount -t tmpfs -o mode=1777,size=4g,nosuid,nodev tmpfs "$root/dev/shm"
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"

  cd "$root"
  # The root moved over the namespace's /, as switch_root does, and then entered: to the kernel
  # that is no chroot, so user namespaces work inside as on a machine. Nothing of the root runs
  # before it is the root: the host's own setsid and chroot do the rest, by their paths (setsid:
  # no controlling terminal, so /dev/tty inside cannot reach the host's). Already inside a chroot
  # (a clean room run in a clean room) the move may fail; then a plain chroot, where only user
  # namespaces are missing.
  mount --move . / 2>/dev/null || true
  exec /usr/bin/setsid /usr/sbin/chroot . /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM=dumb ${CI:+CI=$CI} \
    bash -c 'cd /ci/project && exec "$@"' clean-room "$@" </dev/null
}

if [ "${1:-}" = --inside ]; then
  shift
  enter_root "$@"
fi

project=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || fail "needs root, for mmdebstrap, chroot and the root's mounts"
[ $# -gt 0 ] || set -- bash scripts/test.sh
commit=$(git -C "$project" rev-parse HEAD) || fail "$project is not a git checkout"
if [ -n "$(git -C "$project" status --porcelain --untracked-files=no)" ]; then
  echo "clean-room: uncommitted changes are left out; testing $commit" >&2
fi
bash "$project/scripts/install-deps.sh" clean-room >/dev/null ||
  fail "cannot install what the clean room needs (scripts/install-deps.sh clean-room)"

store=${DOTCLOUD_CLEAN_ROOM_DIR:-/var/tmp/dotcloud-clean-room}
debs=$store/packages

# A folder of the store: a real folder, root's, that no one else can write to, in folders that
# no one else can change but by the sticky rule (/var/tmp), or another user could put a root of
# their own in its place.
check_store_folder() {
  local folder=$1 uid mode at
  [ -e "$folder" ] || [ -L "$folder" ] || mkdir -m 755 -- "$folder" ||
    fail "cannot make the store's folder '$folder'"
  local why=
  if [ -L "$folder" ]; then
    why="is a link"
  elif [ ! -d "$folder" ]; then
    why="is not a folder"
  else
    read -r uid mode <<<"$(stat -c '%u %a' -- "$folder")"
    if [ "$uid" -ne 0 ]; then
      why="belongs to user $uid"
    elif (((8#$mode & 8#022) != 0)); then
      why="can be written by others than root (mode $mode)"
    fi
  fi
  [ -z "$why" ] || fail "the store's folder '$folder' $why: it must be a folder of root's that no one else can write to"
  at=$(cd -P -- "$folder/.." && pwd)
  while :; do
    read -r uid mode <<<"$(stat -c '%u %a' -- "$at")"
    if [ "$uid" -ne 0 ] || { (((8#$mode & 8#022) != 0)) && (((8#$mode & 8#1000) == 0)); }; then
      fail "the store's folder '$folder' lies in '$at', which others than root can change"
    fi
    [ "$at" != / ] || break
    at=$(dirname -- "$at")
  done
}
mkdir -p -- "$(dirname -- "$store")" || fail "cannot make the store's parent folder"
check_store_folder "$store"
check_store_folder "$debs"

# A file of the store, read never through a link.
read_stored() {
  dd if="$1" iflag=nofollow bs=1M status=none
}

# The machine's own apt sources, and the tarball named for them and for how it is made, so that
# a change to either makes a new one.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$file" ] && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || fail "cannot make the root: this machine has no apt sources"
# git makes the clone a new user starts from; mount, which the apt variant's essential packages
# leave out, is there for whatever mounts inside.
bootstrap=(mmdebstrap --variant=apt --include=git,mount --aptopt='Acquire::Retries "3"'
  bookworm)
key=$({
  printf '%s\n' "${bootstrap[@]}"
  cat "${sources[@]}"
} | sha256sum | cut -c1-16)
base=$store/bookworm-$key.tar
sum=$base.sha256

# The tarball is the one this script made: a regular file, less than a week old, whose checksum
# is the one written beside it when it was made. A store of an older script, without one, is
# made again.
is_made_here() {
  local kept
  [ -n "$(find "$base" -maxdepth 0 -type f -mtime -7 2>/dev/null)" ] &&
    kept=$(read_stored "$sum" 2>/dev/null) &&
    [ "$(read_stored "$base" | sha256sum)" = "$kept" ]
}

making=
root=
inside=
remove_root() {
  trap - EXIT INT TERM HUP
  [ -z "$making" ] || rm -rf --one-file-system -- "$making"
  [ -n "$root" ] || return 0
  if [ -n "$inside" ]; then
    # unshare ignores SIGTERM and SIGINT while it waits; killed, it takes the namespace with it.
    kill -KILL "$inside" 2>/dev/null || true
    wait "$inside" 2>/dev/null || true
  fi
  # The mounts live in the namespace, gone with it; this is for one that outlived it.
  umount -R -l "$root" 2>/dev/null || true
  if are_real_folders "$root" var/cache/apt/archives; then
    keep_packages "$root/var/cache/apt/archives" "$debs"
  fi
  rm -rf --one-file-system "$root"
}
trap remove_root EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
if ! is_made_here; then
  echo "clean-room: making a minimal Debian 12 root (kept as $base)" >&2
  # In a folder new to this run, then renamed into place: a run stopped half-way leaves no half
  # a tarball, and nothing there was put by another.
  making=$(mktemp -d "$store/making.XXXXXX") || fail "cannot make a folder in $store"
  log=$store/mmdebstrap.log
  "${bootstrap[@]}" "$making/root.tar" "${sources[@]}" >"$making/log" 2>&1 </dev/null || {
    mv -fT "$making/log" "$log"
    # apt's first error says why (an archive out of reach, a package gone); the last, only that
    # mmdebstrap stopped.
    fail "cannot make the root: $(grep -m 1 '^E: ' "$log" || tail -n 1 "$log") (all of it in $log)"
  }
  sha256sum <"$making/root.tar" >"$making/sum"
  mv -fT "$making/log" "$log" && mv -fT "$making/root.tar" "$base" && mv -fT "$making/sum" "$sum" ||
    fail "cannot keep the root in $store"
  rm -rf -- "$making"
  making=
  # Older roots, and what a bootstrap stopped half-way left, unless another run may be making it.
  find "$store" -mindepth 1 -maxdepth 1 -mmin +60 \( -name 'making.*' -o \( -name 'bookworm-*.tar*' \
    ! -name "${base##*/}" ! -name "${sum##*/}" \) \) -exec rm -rf --one-file-system -- {} +
fi

# The packages downloaded in earlier rooms, hard links in and out, so that a run downloads only
# what is new, and runs side by side share no apt lock.
keep_packages() {
  find "$1" -maxdepth 1 -type f -name '*.deb' -exec ln -t "$2" {} + 2>/dev/null || true
}

root=$(mktemp -d "$store/root.XXXXXX")

read_stored "$base" | tar -C "$root" --numeric-owner -xf - || fail "cannot unpack the root from $base"
# The machine's network, as its resolver and the certificate authorities its admin added (a
# proxy's, say), which ca-certificates takes in when a script installs it; each put in place of
# whatever the root had there.
need_real_folders "$root" etc var/cache/apt/archives
if [ -e /etc/resolv.conf ]; then
  rm -rf -- "$root/etc/resolv.conf"
  cp -T /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
fi
if [ -d /usr/local/share/ca-certificates ]; then
  need_real_folders "$root" usr/local/share
  rm -rf -- "$root/usr/local/share/ca-certificates"
  cp -rT /usr/local/share/ca-certificates "$root/usr/local/share/ca-certificates"
fi
keep_packages "$debs" "$root/var/cache/apt/archives"
mkdir "$root/ci" || fail "cannot make /ci in the root"
git clone -q "$project" "$root/ci/project" && git -C "$root/ci/project" checkout -q --detach "$commit" ||
  fail "cannot clone $project into the root"

# The command as one short line, however many lines a script given to bash -c has.
shown=$(printf '%s ' "$@" | tr -s ' \n' '  ')
[ ${#shown} -le 72 ] || shown="${shown:0:69}..."
echo "clean-room: running '${shown% }' on $(git -C "$project" rev-parse --short HEAD) in a fresh Debian 12 root" >&2
start=$(date +%s)
# A job of its own (set -m), so that it keeps SIGINT as the tests expect it and is stopped through
# the traps above. Should this script be killed outright, setpriv's signal kills unshare, and
# --kill-child the namespace with everything in it.
set -m
setpriv --pdeathsig KILL unshare --mount --propagation unchanged --pid --fork --kill-child \
  bash "$project/scripts/clean-room.sh" --inside "$root" "$@" &
inside=$!
set +m
rc=0
wait "$inside" || rc=$?
inside=
echo "clean-room: '${shown% }' ended with exit code $rc after $(($(date +%s) - start)) s" >&2
exit "$rc"
