#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the demo and the tests need.
#   install-deps.sh run         what building and running the demo needs
#   install-deps.sh package     that plus what making the Debian package needs
#   install-deps.sh test        that plus everything the test suite drives
#   install-deps.sh clean-room  what scripts/clean-room.sh needs on the machine that runs it
set -euo pipefail
shopt -s extglob

# One line a need, so that a new need is a new line.
build=(build-essential cmake ninja-build pkg-config libsdl2-dev libpng-dev)
build+=(libncurses-dev zlib1g-dev) # terminfo, for what the terminal can do; zlib, for kitty pictures
build+=(zip)            # the DOS release, made by every build
build+=(libwayland-dev) # asking a Wayland display for a seat before SDL does
build+=(libx11-dev)     # drawing into the window a screensaver hands over
build+=(libx11-xcb-dev) # the window's pictures put through XCB, under SDL's Xlib
build+=(libdrm-dev)     # the console's screen through DRM/KMS where no window system runs
build+=(libdecor-0-plugin-1-cairo) # the window's title bar, where a Wayland compositor leaves it to the window
build+=(clang nasm python3) # the 80186 DOS programs: compiled for the MSP430, translated, assembled with cpu 186
build+=(mtools)         # the boot floppies of the DOS release, made by every build
package=(dpkg-dev file)  # cpack: the package's library dependencies, the files' kinds
test=(libgtest-dev libgmock-dev libbenchmark-dev python3 clang-format)
test+=(clang-tidy)                                  # the naming check
test+=(clang)                                       # the core compiled with a 16-bit int
test+=(xvfb xdotool x11-utils imagemagick gifsicle) # the window, screenshots, the preview
test+=(tmux)                                        # the terminal checks
test+=(xterm kitty mlterm rxvt-unicode screen x11-xserver-utils) # the terminal emulator checks
test+=(libsixel-dev)                                # the terminal benchmark's sixel comparison
test+=(dosbox)                                      # the DOS programs
test+=(nasm)                                        # the DOS checks' helpers in assembly
test+=(npm)                                         # the emulated PC of the DOS checks
test+=(qemu-system-x86)                             # the boot floppies started on an emulated PC
test+=(ca-certificates)                             # npm's registry over https; nodejs only recommends it
test+=(xterm)                                       # the terminal screenshot
test+=(lintian)                                     # the Debian package's checks
test+=(devscripts)                                  # hardening-check, on the packaged programs
test+=(man-db desktop-file-utils appstream)         # the manual page, desktop and AppStream checks
test+=(librsvg2-bin unzip)                          # the icons, the DOS release's checks
test+=(emscripten nodejs binaryen chromium)         # the web page and its browser checks
test+=(node-terser)                                 # the web page's scripts minified
test+=(python3-numpy)                               # measuring dots in window screenshots
test+=(openbox)                                     # a window manager to grant fullscreen
test+=(weston)                                      # the window on Wayland
test+=(libx11-dev libxfixes-dev)                    # reading the window's mouse cursor
test+=(xscreensaver xscreensaver-data procps)       # the hack run by XScreenSaver, found by pgrep
test+=(xfonts-base)                                 # xterm's default font, in the terminal checks
test+=(clang libclang-rt-14-dev)                    # the fuzzer: clang's libFuzzer and sanitizers
test+=(mount)                                       # the capture's full-disk check, on a tmpfs
test+=(busybox-static)                              # the console presenter on Debian's kernel in qemu (qemu above)
test+=(firefox-esr python3-websockets)              # the animated capture played in Firefox, over WebDriver BiDi
test+=(equivs)                                      # a stand-in nodejs that provides npm, for this script's check
test+=(python3-unicorn python3-capstone binutils)   # the clock-count benchmark's emulated PC and its check
clean_room=(mmdebstrap)                             # the clean room's Debian 12 root
clean_room+=(mount)                                 # the clean room's own /dev, /proc and /sys

case "${1:-run}" in
  run) packages=("${build[@]}") ;;
  package) packages=("${build[@]}" "${package[@]}") ;;
  test) packages=("${build[@]}" "${package[@]}" "${test[@]}") ;;
  clean-room) packages=("${clean_room[@]}") ;;
  *)
    echo "usage: $0 run|package|test|clean-room" >&2
    exit 2
    ;;
esac

# A need counts as met by an installed package of that name or by one that provides it: a
# nodejs from outside Debian provides (and conflicts with) npm, and asking apt for npm then fails.
declare -A installed=()
while read -r status name provides; do
  [ "$status" = "ii" ] || continue
  installed[$name]=1
  provides=${provides//\(*([^)])\)/}
  for provided in ${provides//,/ }; do
    installed[$provided]=1
  done
done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Provides}\n' 2>/dev/null)

missing=()
for package in "${packages[@]}"; do
  [ -n "${installed[$package]:-}" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
