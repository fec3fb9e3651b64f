#include "display/host/presenters/console_terminal.h"

#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>

namespace host {
namespace {

// The kernel tells a terminal in VT_PROCESS mode of a switch by these.
constexpr int SwitchAwaySignal = SIGUSR1;
constexpr int SwitchBackSignal = SIGUSR2;
// The device number's major of /dev/tty0 to /dev/tty63.
constexpr unsigned VirtualTerminalMajor = 4;

struct Original {
  std::atomic<bool> taken{false};
  termios modes{};
  long keyboardMode = K_XLATE;
  long displayMode = KD_TEXT;
  vt_mode switching{};
  struct sigaction away {};
  struct sigaction back {};
};
Original original;

std::atomic<bool> awayAsked{false};
std::atomic<bool> backAsked{false};

void NoteSwitchAway(int) {
  awayAsked.store(true);
}
void NoteSwitchBack(int) {
  backAsked.store(true);
}

}  // namespace

bool OnVirtualTerminal() {
  long mode = 0;
  return ioctl(STDIN_FILENO, KDGETMODE, &mode) == 0;
}

bool TakeVirtualTerminal(std::string& whyNot) {
  if (!OnVirtualTerminal()) {
    whyNot = "standard input is not a virtual terminal of this machine's console";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &original.modes) != 0 ||
      ioctl(STDIN_FILENO, KDGKBMODE, &original.keyboardMode) != 0 ||
      ioctl(STDIN_FILENO, KDGETMODE, &original.displayMode) != 0 ||
      ioctl(STDIN_FILENO, VT_GETMODE, &original.switching) != 0) {
    whyNot = std::string("cannot read the virtual terminal's modes (") + std::strerror(errno) + ")";
    return false;
  }
  // A terminal in the background would have us draw over the one shown.
  vt_stat state{};
  struct stat device {};
  // /dev/tty0 and /dev/console stand for whichever is shown.
  if (ioctl(STDIN_FILENO, VT_GETSTATE, &state) == 0 && fstat(STDIN_FILENO, &device) == 0 &&
      major(device.st_rdev) == VirtualTerminalMajor && minor(device.st_rdev) != 0 &&
      minor(device.st_rdev) != state.v_active) {
    whyNot = "its virtual terminal, tty" + std::to_string(minor(device.st_rdev)) +
             ", is not the one shown (tty" + std::to_string(state.v_active) +
             " is): switch to it first";
    return false;
  }
  // Another program in graphics mode there would draw with us.
  if (original.displayMode != KD_TEXT) {
    whyNot = "the virtual terminal is already in graphics mode, another program's";
    return false;
  }
  struct sigaction note {};
  note.sa_handler = NoteSwitchAway;
  sigemptyset(&note.sa_mask);
  // No SA_RESTART: a wait in poll returns at once to answer the switch.
  sigaction(SwitchAwaySignal, &note, &original.away);
  note.sa_handler = NoteSwitchBack;
  sigaction(SwitchBackSignal, &note, &original.back);
  original.taken.store(true);

  termios raw = original.modes;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  vt_mode switching = original.switching;
  switching.mode = VT_PROCESS;
  switching.relsig = SwitchAwaySignal;
  switching.acqsig = SwitchBackSignal;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0 || ioctl(STDIN_FILENO, KDSKBMODE, K_RAW) != 0 ||
      ioctl(STDIN_FILENO, VT_SETMODE, &switching) != 0 ||
      ioctl(STDIN_FILENO, KDSETMODE, KD_GRAPHICS) != 0) {
    whyNot = std::string("cannot take the virtual terminal over (") + std::strerror(errno) + ")";
    GiveBackVirtualTerminal();
    return false;
  }
  return true;
}

void GiveBackVirtualTerminal() {
  if (!original.taken.exchange(false)) {
    return;
  }
  ioctl(STDIN_FILENO, KDSETMODE, original.displayMode);
  ioctl(STDIN_FILENO, VT_SETMODE, &original.switching);
  ioctl(STDIN_FILENO, KDSKBMODE, original.keyboardMode);
  // The scan codes of the ending key are no one's input.
  tcflush(STDIN_FILENO, TCIFLUSH);
  tcsetattr(STDIN_FILENO, TCSANOW, &original.modes);
  sigaction(SwitchAwaySignal, &original.away, nullptr);
  sigaction(SwitchBackSignal, &original.back, nullptr);
}

TerminalSwitches TakeTerminalSwitches() {
  return TerminalSwitches{awayAsked.exchange(false), backAsked.exchange(false)};
}

void AllowSwitchAway() {
  ioctl(STDIN_FILENO, VT_RELDISP, 1);
}

void AcknowledgeSwitchBack() {
  ioctl(STDIN_FILENO, VT_RELDISP, VT_ACKACQ);
}

void SwitchToTerminal(int number) {
  ioctl(STDIN_FILENO, VT_ACTIVATE, number);
}

}  // namespace host
