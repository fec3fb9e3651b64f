#include "display/host/presenters/terminal_modes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "display/host/presenters/terminal_writes.h"

namespace host {

constexpr char EnterScreen[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
// Starts with ESC, which ends any sequence a dropped frame may have left half sent. The clear
// only touches the alternate screen where there is one; the Linux console has none, and would
// otherwise keep the picture under the shell's prompt.
constexpr char LeaveScreen[] = "\x1b[0m\x1b[H\x1b[2J\x1b[?1049l\x1b[?25h";
const char ClearScreen[] = "\x1b[0m\x1b[H\x1b[2J";

namespace {

// What giving back needs. Everything is in place before a signal handler is installed, and
// the flags say what is currently taken.
struct Taken {
  int outputFd = -1;
  termios original{};
  volatile std::sig_atomic_t modes = 0;
  volatile std::sig_atomic_t screen = 0;
  const char* erase = nullptr;
  size_t eraseSize = 0;
};
Taken taken;

void SetModes(const termios& modes) {
  while (tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool OpenTerminal(termios& original, int& outputFd, std::string& whyNot) {
  if (isatty(STDOUT_FILENO) == 0) {
    whyNot = "standard output is not a terminal";
    return false;
  }
  if (isatty(STDIN_FILENO) == 0) {
    whyNot = "standard input is not a terminal";
    return false;
  }
  if (const char* term = std::getenv("TERM"); term != nullptr && std::strcmp(term, "dumb") == 0) {
    whyNot = "TERM=dumb: it moves no cursor and shows no colours";
    return false;
  }
  struct stat input {};
  struct stat output {};
  if (fstat(STDIN_FILENO, &input) != 0 || fstat(STDOUT_FILENO, &output) != 0 ||
      input.st_rdev != output.st_rdev) {
    whyNot = "standard input and standard output are not the same terminal";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &original) != 0) {
    whyNot = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  // A descriptor of our own that does not block, so a slow terminal holds up frames, never
  // the retraces; the shell's descriptor keeps its flags.
  const char* name = ttyname(STDOUT_FILENO);
  outputFd = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (outputFd < 0) {
    outputFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  }
  if (outputFd < 0) {
    whyNot = std::string("cannot write to the terminal: ") + std::strerror(errno);
    return false;
  }
  return true;
}

termios RawModes(const termios& original) {
  // ISIG stays, so Ctrl-C is SIGINT, a Ctrl-Break, and Ctrl-Z stops. Without IXON, Ctrl-S is
  // a key as on the PC rather than a pause of the output.
  termios raw = original;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void RecordTerminal(int outputFd, const termios& original) {
  taken.original = original;
  taken.outputFd = outputFd;
}

void ForgetTerminal() {
  taken.outputFd = -1;
  taken.erase = nullptr;
  taken.eraseSize = 0;
}

void RecordGraphicsErase(const char* erase, size_t size) {
  taken.erase = erase;
  taken.eraseSize = size;
}

void TakeModes(const termios& modes) {
  taken.modes = 1;
  SetModes(modes);
}

void TakeScreen() {
  taken.screen = 1;
  WriteBounded(taken.outputFd, EnterScreen, sizeof EnterScreen - 1);
}

// Frames still queued for a slow terminal are dropped first: nobody will see them, and the
// way back should not wait behind them.
void GiveBackScreen() {
  if (taken.screen != 0) {
    tcflush(taken.outputFd, TCOFLUSH);
    if (taken.erase != nullptr) {
      WriteBounded(taken.outputFd, taken.erase, taken.eraseSize);
    }
    WriteBounded(taken.outputFd, LeaveScreen, sizeof LeaveScreen - 1);
    taken.screen = 0;
  }
}

// TCSANOW, so keys typed ahead stay for whoever reads next. SIGTTOU is held off meanwhile: a
// process in the background that ends must still give the terminal back rather than be
// stopped for touching it.
void GiveBackTerminal() {
  sigset_t ttou;
  sigset_t previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  GiveBackScreen();
  if (taken.modes != 0) {
    SetModes(taken.original);
    taken.modes = 0;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace host
