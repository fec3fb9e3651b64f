#!/usr/bin/env bash
# A small Linux machine for qemu to run a program on its console: Debian 12's own kernel, taken
# from Debian's archive with apt-get download and unpacked with dpkg -x (nothing is installed),
# and an initramfs of busybox, the program, what it links and the kernel's display modules.
#   console_machine.sh CACHE_DIR PROGRAM OUT_DIR
# Writes OUT_DIR/vmlinuz and OUT_DIR/initramfs. The kernel is kept in CACHE_DIR across runs; runs
# side by side take it in turn.
set -euo pipefail
cache=$1 program=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$cache" "$out"

# The display drivers of both devices, in the order their dependencies need.
modules=(drivers/gpu/drm/drm drivers/gpu/drm/drm_kms_helper drivers/gpu/drm/ttm/ttm
  drivers/gpu/drm/drm_ttm_helper drivers/gpu/drm/drm_vram_helper drivers/gpu/drm/tiny/bochs
  drivers/virtio/virtio_ring drivers/virtio/virtio drivers/virtio/virtio_pci_modern_dev
  drivers/virtio/virtio_pci_legacy_dev drivers/virtio/virtio_pci drivers/gpu/drm/drm_shmem_helper
  drivers/virtio/virtio_dma_buf drivers/gpu/drm/virtio/virtio-gpu)

# The kernel Debian's meta-package names now, fetched once; of it only the kernel itself and
# those modules are kept.
fetch_kernel() {
  local package unpacked
  package=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
  [ -n "$package" ] || { echo "apt knows no linux-image-amd64 (run apt-get update)" >&2; exit 1; }
  kernel=$cache/$package
  [ -e "$kernel/done" ] && return
  rm -rf "$kernel" "$cache"/*.deb "$cache/unpacked"
  (cd "$cache" && apt-get download -q "$package" 2>/dev/null >/dev/null)
  unpacked=$cache/unpacked
  dpkg -x "$cache/$package"_*.deb "$unpacked"
  mkdir -p "$kernel/modules"
  cp "$unpacked"/boot/vmlinuz-* "$kernel/vmlinuz"
  for module in "${modules[@]}"; do
    cp "$unpacked"/lib/modules/*/kernel/"$module.ko" "$kernel/modules/"
  done
  rm -rf "$unpacked" "$cache/$package"_*.deb
  touch "$kernel/done"
}
exec 9>"$cache/lock"
flock 9
fetch_kernel
flock -u 9
cp "$kernel/vmlinuz" "$out/vmlinuz"

root=$out/root
rm -rf "$root"
mkdir -p "$root"/{bin,dev,proc,sys,tmp,modules,etc}
cp /bin/busybox "$root/bin/busybox"
install -m 755 "$here/console_init.sh" "$root/init"
cp "$program" "$root/bin/program"
# What the program links, where the loader looks for it.
ldd "$program" | awk '/=> \// {print $3} /^\t\/.*ld-linux/ {print $1}' | while read -r library; do
  mkdir -p "$root$(dirname "$library")"
  cp -L "$library" "$root$library"
done
for module in "${modules[@]}"; do
  cp "$kernel/modules/$(basename "$module").ko" "$root/modules/"
  basename "$module" >>"$root/modules/order"
done
echo 'root:x:0:0::/:/bin/sh' >"$root/etc/passwd"
echo 'player:x:1000:1000::/tmp:/bin/sh' >>"$root/etc/passwd"
printf 'root:x:0:\nvideo:x:44:\nplayer:x:1000:\n' >"$root/etc/group"
(cd "$root" && find . | /bin/busybox cpio -o -H newc 2>/dev/null) >"$out/initramfs"
rm -rf "$root"
