#!/usr/bin/env bash
# Runs a command in a clean room: a fresh, minimal Debian 12 root made with mmdebstrap from this
# machine's own apt sources, holding nothing but a clone of this repository's committed HEAD. A
# package that scripts/install-deps.sh forgets, and that a developer's machine happens to have,
# fails here. Needs root.
#   scripts/clean-room.sh                 bash scripts/test.sh, the test command
#   scripts/clean-room.sh COMMAND [ARG...]  any other command, run in the clone
# DOTCLOUD_CLEAN_ROOM_DIR (default /var/tmp/dotcloud-clean-room) keeps the bootstrapped root as a
# tarball, remade after a week, and the downloaded packages; each run unpacks a new root from it
# and removes that root on every way out.
set -euo pipefail

fail() {
  echo "clean-room: $*" >&2
  exit 1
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
  local enter=(chroot .)
  # Already inside a chroot (a clean room run in a clean room) the root cannot be pivoted; then
  # a plain chroot, where only user namespaces are missing.
  if pivot_root . . 2>/dev/null; then
    umount -l .
    enter=()
  fi
  # setsid: no controlling terminal, so /dev/tty inside cannot reach the host's.
  exec "${enter[@]}" setsid /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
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
mkdir -p "$debs" || fail "cannot make $debs"

# The machine's own apt sources, and the tarball named for them and for how it is made, so that
# a change to either makes a new one.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$file" ] && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || fail "cannot make the root: this machine has no apt sources"
# git made the clone a new user starts from; mount (in every Debian, priority required) unmounts
# the host's root once the clean one stands in its place.
bootstrap=(mmdebstrap --variant=apt --include=git,mount --aptopt='Acquire::Retries "3"'
  bookworm)
key=$({
  printf '%s\n' "${bootstrap[@]}"
  cat "${sources[@]}"
} | sha256sum | cut -c1-16)
base=$store/bookworm-$key.tar
if [ -z "$(find "$base" -mtime -7 2>/dev/null)" ]; then
  echo "clean-room: making a minimal Debian 12 root (kept as $base)" >&2
  log=$store/mmdebstrap.log
  # Written beside, then renamed: a run stopped half-way leaves no half a tarball.
  "${bootstrap[@]}" "$base.$$.tar" "${sources[@]}" >"$log" 2>&1 </dev/null || {
    rm -f "$base.$$.tar"
    # apt's first error says why (an archive out of reach, a package gone); the last, only that
    # mmdebstrap stopped.
    fail "cannot make the root: $(grep -m 1 '^E: ' "$log" || tail -n 1 "$log") (all of it in $log)"
  }
  mv "$base.$$.tar" "$base"
  # Older roots, and what a bootstrap stopped half-way left, unless another run may be making it.
  find "$store" -maxdepth 1 -name 'bookworm-*.tar*' ! -name "${base##*/}" -mmin +60 -delete
fi

# The packages downloaded in earlier rooms, hard links in and out, so that a run downloads only
# what is new, and runs side by side share no apt lock.
keep_packages() {
  find "$1" -maxdepth 1 -type f -name '*.deb' -exec ln -t "$2" {} + 2>/dev/null || true
}

root=$(mktemp -d "$store/root.XXXXXX")
inside=
remove_root() {
  trap - EXIT INT TERM HUP
  if [ -n "$inside" ]; then
    # unshare ignores SIGTERM and SIGINT while it waits; killed, it takes the namespace with it.
    kill -KILL "$inside" 2>/dev/null || true
    wait "$inside" 2>/dev/null || true
  fi
  # The mounts live in the namespace, gone with it; this is for one that outlived it.
  umount -R -l "$root" 2>/dev/null || true
  keep_packages "$root/var/cache/apt/archives" "$debs"
  rm -rf --one-file-system "$root"
}
trap remove_root EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

tar -C "$root" --numeric-owner -xf "$base" || fail "cannot unpack the root from $base"
# The machine's network, as its resolver and the certificate authorities its admin added (a
# proxy's, say), which ca-certificates takes in when a script installs it.
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
if [ -d /usr/local/share/ca-certificates ]; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
keep_packages "$debs" "$root/var/cache/apt/archives"
mkdir -p "$root/ci"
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
