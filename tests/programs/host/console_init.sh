#!/bin/busybox sh
# The console machine's init: loads the display drivers, runs the program on the first virtual
# terminal as a login there would, and answers the test on the serial line, one line a command:
#   stop, go        stop the program where it is, or let it go on
#   wait            wait for it to end: "exit N", then its standard error, then "end"
#   second          run another on the second terminal, asking for the console: the same
#   kill SIGNAL     send it the signal
#   write           write lines on the first terminal: "written"
#   off             power off
# The kernel's command line sets screen=framebuffer to take DRM away, and the program's
# environment (DOTCLOUD_CLOCK and such), which init hands on.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
exec </dev/ttyS0 >/dev/ttyS0 2>&1
stty raw -echo
for module in $(cat /modules/order); do
  insmod "/modules/$module.ko" 2>/dev/null
done
for _ in $(seq 200); do
  [ -e /dev/fb0 ] && break
  sleep 0.1
done
[ "$screen" = framebuffer ] && rm -rf /dev/dri
[ -n "$user" ] && chmod 660 /dev/dri/card0 /dev/fb0 && chgrp video /dev/dri/card0 /dev/fb0

# Something for the second terminal to show when switched to.
echo "the second terminal" >/dev/tty2

# Its output on the terminal, standard error kept for the test.
report() {
  echo "exit $1"
  sed 's/^/stderr /' "$2"
  echo end
}
if [ -n "$user" ]; then
  setsid su "$user" -s /bin/sh -c 'exec /bin/program' </dev/tty1 >/dev/tty1 2>/tmp/stderr &
else
  setsid sh -c 'exec /bin/program </dev/tty1 >/dev/tty1 2>/tmp/stderr' &
fi
program=$!
echo started
while read -r command; do
  case $command in
    stop)
      kill -STOP "$program"
      # Long enough for a flip asked for and a framebuffer's copy to reach the screen.
      sleep 0.5
      echo stopped
      ;;
    go)
      kill -CONT "$program"
      echo going
      ;;
    wait)
      rc=0
      wait "$program" || rc=$?
      # The text console draws itself again.
      sleep 0.5
      report "$rc" /tmp/stderr
      ;;
    second)
      rc=0
      DOTCLOUD_DISPLAY=console /bin/program </dev/tty2 >/dev/tty2 2>/tmp/second || rc=$?
      report "$rc" /tmp/second
      ;;
    kill\ *)
      kill -"${command#kill }" "$program"
      ;;
    write)
      seq 1 40 >/dev/tty1
      sleep 0.5
      echo written
      ;;
    off)
      poweroff -f
      ;;
  esac
done
