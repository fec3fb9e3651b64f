// The frame in the terminal the program runs in, for hosts without a window system: half block
// cells in 24-bit colour on the alternate screen, only changed cells sent, paced at the VGA's
// 70.086 Hz. The keyboard is the terminal's input, which is looked at but never read, so the
// key that ends the demo stays there for the shell as it would stay in the BIOS buffer.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "display/host/presenter.h"
#include "display/host/retrace_schedule.h"
#include "display/host/terminal_capabilities.h"
#include "display/host/terminal_cells.h"
#include "display/host/terminal_note.h"

namespace host {
namespace {

// Which key is waiting cannot be told without reading it, and the demo only asks whether one is.
constexpr uint16_t PendingKeystroke = 0x3920;

constexpr char EnterScreen[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
// Starts with ESC, which ends any sequence a dropped frame may have left half sent. The clear
// only touches the alternate screen where there is one; the Linux console has none, and would
// otherwise keep the picture under the shell's prompt.
constexpr char LeaveScreen[] = "\x1b[0m\x1b[H\x1b[2J\x1b[?1049l\x1b[?25h";
constexpr char ClearScreen[] = "\x1b[0m\x1b[H\x1b[2J";

// Giving the terminal back must not hang on one that no longer reads.
constexpr int64_t GiveBackNanos = 2'000'000'000;

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

// What the signal handlers need to give the terminal back. Everything is in place before a
// handler is installed, and the flags say what is currently taken.
struct Taken {
  int outputFd = -1;
  termios original{};
  volatile std::sig_atomic_t modes = 0;
  volatile std::sig_atomic_t screen = 0;
};
Taken taken;

volatile std::sig_atomic_t stopAsked = 0;
volatile std::sig_atomic_t continued = 0;

int64_t Now() {
  return MonotonicNanos();  // clock_gettime, which signal handlers may call
}

// Async-signal-safe.
void WriteBounded(int fd, const char* data, size_t size) {
  const int64_t limit = Now() + GiveBackNanos;
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) {
      continue;
    }
    const int64_t left = limit - Now();
    if (written < 0 && errno == EAGAIN && left > 0) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, static_cast<int>(left / 1'000'000) + 1);
      continue;
    }
    return;
  }
}

// Async-signal-safe. Frames still queued for a slow terminal are dropped first: nobody will
// see them, and the way back should not wait behind them.
void LeaveScreenNow(int fd) {
  tcflush(fd, TCOFLUSH);
  WriteBounded(fd, LeaveScreen, sizeof LeaveScreen - 1);
}

void SetModes(const termios& modes) {
  while (tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
}

// Async-signal-safe. TCSANOW, so keys typed ahead stay for whoever reads next. SIGTTOU is
// held off meanwhile: a process in the background that ends must still give the terminal
// back rather than be stopped for touching it.
void GiveBack() {
  sigset_t ttou;
  sigset_t previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  if (taken.screen != 0) {
    LeaveScreenNow(taken.outputFd);
    taken.screen = 0;
  }
  if (taken.modes != 0) {
    SetModes(taken.original);
    taken.modes = 0;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void OnCrash(int signal) {
  const int saved = errno;
  GiveBack();
  errno = saved;
  // The handler was reset on entry and the signal is not blocked: this ends the process as
  // the signal would have without us, core dump included.
  raise(signal);
}

// Stopping and continuing touch the screen and the cell grid, so they are left to the main
// loop, which looks every few milliseconds.
void OnStop(int) {
  stopAsked = 1;
}
void OnContinue(int) {
  continued = 1;
}

struct SavedAction {
  int signal;
  struct sigaction action;
};

class TerminalPresenter final : public Presenter {
 public:
  bool Open(const TerminalChoice& choice, std::string& whyNot) {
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
    if (tcgetattr(STDIN_FILENO, &taken.original) != 0) {
      whyNot = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
      return false;
    }
    // A descriptor of our own that does not block, so a slow terminal holds up frames, never
    // the retraces; the shell's descriptor keeps its flags.
    const char* name = ttyname(STDOUT_FILENO);
    outputFd_ = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (outputFd_ < 0) {
      outputFd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    }
    if (outputFd_ < 0) {
      whyNot = std::string("cannot write to the terminal: ") + std::strerror(errno);
      return false;
    }
    taken.outputFd = outputFd_;
    capabilities_ = DetectCapabilities([](const char* variable) { return std::getenv(variable); },
                                       ReadTerminfo(std::getenv("TERM")), choice);
    style_ = {capabilities_.depth, capabilities_.charset};
    InstallHandlers();
    // No line editing and no echo, so a key is there as soon as it is typed and leaves no mark.
    // ISIG stays, so Ctrl-C is SIGINT, a Ctrl-Break, and Ctrl-Z stops. Without IXON, Ctrl-S is
    // a key as on the PC rather than a pause of the output.
    raw_ = taken.original;
    raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw_.c_iflag &= ~static_cast<tcflag_t>(IXON);
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    taken.modes = 1;
    SetModes(raw_);
    pacer_.Start();
    open_ = true;
    return true;
  }

  ~TerminalPresenter() override { Shut(); }

  void ChangeMode(const Machine& machine) override {
    if (!open_) {
      return;
    }
    if (machine.videoMode == 0x13) {
      if (!showing_) {
        showing_ = true;
        TakeScreen();
      }
    } else if (showing_) {
      showing_ = false;
      DropPending();
      GiveBackScreen();
    }
  }

  void AwaitRetrace(Machine& machine) override {
    if (!open_) {
      return;
    }
    TakeSignals();
    pacer_.Next();
    Present(machine);
    // Input and Ctrl-Z are seen while waiting; output the terminal has not yet taken goes out
    // as it becomes writable.
    pacer_.Await([&](int64_t wakeBy) {
      PollInput(machine);
      SendPending();
      if (pending_.empty()) {
        SleepUntil(wakeBy);
      } else {
        WaitWritable(std::max<int64_t>(0, wakeBy - MonotonicNanos()));
      }
    });
  }

  void PollInput(Machine& machine) override {
    if (!open_) {
      return;
    }
    TakeSignals();
    int waiting = 0;
    if (!machine.keys.Waiting() && ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0) {
      machine.keys.Store(PendingKeystroke);
    }
  }

  void Shut() override {
    if (!open_) {
      return;
    }
    open_ = false;
    showing_ = false;
    DropPending();
    GiveBack();
    RestoreHandlers();
    taken.outputFd = -1;
    close(outputFd_);
    outputFd_ = -1;
    if (tooSmall_) {
      std::fprintf(stderr,
                   "%s: the terminal was %dx%d, too small for the dots: they need at least "
                   "%dx%d, and %dx%d to show every pixel\n",
                   program_invocation_short_name, smallColumns_, smallRows_,
                   PictureColumns(CoarsestScale), PictureRows(CoarsestScale), PictureColumns(1),
                   PictureRows(1));
    }
  }

  void DiscardInput() override {
    if (open_) {
      tcflush(STDIN_FILENO, TCIFLUSH);
    }
  }

  std::string Statistics() const override {
    return pacer_.Statistics().Summary() + "; terminal: " + DescribeCapabilities(capabilities_) +
           ", frames sent " + std::to_string(sent_) + ", skipped while the terminal was busy " +
           std::to_string(skipped_);
  }

 private:
  void TakeScreen() {
    taken.screen = 1;
    WriteBounded(outputFd_, EnterScreen, sizeof EnterScreen - 1);
    size_ = {};
  }

  void GiveBackScreen() {
    if (taken.screen != 0) {
      LeaveScreenNow(outputFd_);
      taken.screen = 0;
    }
  }

  void TakeSignals() {
    if (stopAsked != 0) {
      stopAsked = 0;
      StopForReal();
    }
    if (continued != 0) {
      continued = 0;
      TakeBack();
    }
  }

  // Ctrl-Z: the shell gets its terminal back as it was, then the process stops as it would
  // have without a handler.
  void StopForReal() {
    DropPending();
    GiveBack();
    struct sigaction standard {};
    sigemptyset(&standard.sa_mask);
    standard.sa_handler = SIG_DFL;
    struct sigaction ours {};
    sigaction(SIGTSTP, &standard, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    continued = 0;
    TakeBack();
  }

  // After a stop the terminal was the shell's: its modes and screen are ours again, and
  // nothing shown before can be relied on.
  void TakeBack() {
    DropPending();
    taken.modes = 1;
    SetModes(raw_);
    if (showing_) {
      TakeScreen();
    }
  }

  void Present(const Machine& machine) {
    if (!showing_) {
      return;
    }
    if (!pending_.empty()) {
      // The terminal has not taken the last frame yet. What is shown stays recorded as what
      // was sent, so the next frame sent carries this one's changes too.
      ++skipped_;
      return;
    }
    const TerminalSize size = CurrentSize();
    if (size != size_) {
      size_ = size;
      layout_ = FitPicture(size.columns, size.rows);
      pending_ = ClearScreen;
      // Said on the way out only if it was still so then.
      tooSmall_ = !layout_;
      if (layout_) {
        screen_.Forget(*layout_, style_);
      } else {
        smallColumns_ = size.columns;
        smallRows_ = size.rows;
        char note[160];
        std::snprintf(note, sizeof note,
                      "The dots need a terminal of at least %dx%d, and %dx%d to show every "
                      "pixel; this one is %dx%d.",
                      PictureColumns(CoarsestScale), PictureRows(CoarsestScale), PictureColumns(1),
                      PictureRows(1), size.columns, size.rows);
        pending_ += PlaceNote(note, size.columns, size.rows);
      }
    }
    if (layout_) {
      MapFrame(machine.frame.data(), ColoursOf(machine.dac), layout_->scale, style_, cells_);
      screen_.Update(cells_, pending_);
    }
    if (!pending_.empty()) {
      ++sent_;
      SendPending();
    }
  }

  // One write for the frame when the terminal takes it all, as it usually does.
  void SendPending() {
    while (sentBytes_ < pending_.size()) {
      const ssize_t written =
          write(outputFd_, pending_.data() + sentBytes_, pending_.size() - sentBytes_);
      if (written > 0) {
        sentBytes_ += static_cast<size_t>(written);
        continue;
      }
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written < 0 && errno == EAGAIN) {
        return;
      }
      // The terminal has gone (hung up): there is nobody to show anything to.
      break;
    }
    DropPending();
  }

  void DropPending() {
    pending_.clear();
    sentBytes_ = 0;
  }

  void WaitWritable(int64_t nanos) {
    pollfd out{outputFd_, POLLOUT, 0};
    const timespec timeout{static_cast<time_t>(nanos / 1'000'000'000),
                           static_cast<long>(nanos % 1'000'000'000)};
    ppoll(&out, 1, &timeout, nullptr);  // an interruption only wakes us early
  }

  struct TerminalSize {
    int columns = 0;
    int rows = 0;
    bool operator==(const TerminalSize&) const = default;
  };

  TerminalSize CurrentSize() const {
    winsize size{};
    if (ioctl(outputFd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
      return {80, 24};  // a terminal that does not say is taken to be the classic size
    }
    return {size.ws_col, size.ws_row};
  }

  void InstallHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnCrash;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int signal : CrashSignals) {
      Install(signal, action);
    }
    action.sa_flags = 0;
    action.sa_handler = OnStop;
    Install(SIGTSTP, action);
    action.sa_handler = OnContinue;
    Install(SIGCONT, action);
    stopAsked = 0;
    continued = 0;
  }

  void Install(int signal, const struct sigaction& action) {
    SavedAction saved{signal, {}};
    sigaction(signal, &action, &saved.action);
    savedActions_.push_back(saved);
  }

  void RestoreHandlers() {
    for (const SavedAction& saved : savedActions_) {
      sigaction(saved.signal, &saved.action, nullptr);
    }
    savedActions_.clear();
  }

  bool open_ = false;
  bool showing_ = false;
  TerminalCapabilities capabilities_;
  CellStyle style_;
  int outputFd_ = -1;
  termios raw_{};
  std::vector<SavedAction> savedActions_;

  TerminalSize size_;
  std::optional<CellLayout> layout_;
  CellScreen screen_;
  std::vector<Cell> cells_;
  std::string pending_;
  size_t sentBytes_ = 0;
  bool tooSmall_ = false;
  int smallColumns_ = 0;
  int smallRows_ = 0;

  RetracePacer pacer_;
  uint64_t sent_ = 0;
  uint64_t skipped_ = 0;
};

}  // namespace

std::unique_ptr<Presenter> MakeTerminalPresenter(const TerminalChoice& choice,
                                                 std::string& whyNot) {
  auto presenter = std::make_unique<TerminalPresenter>();
  if (!presenter->Open(choice, whyNot)) {
    return nullptr;
  }
  return presenter;
}

}  // namespace host
