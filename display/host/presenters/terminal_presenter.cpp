// The frame in the terminal the program runs in, for hosts without a window system: half block
// cells in 24-bit colour on the alternate screen, only changed cells sent, paced at the VGA's
// 70.086 Hz. The keyboard is the terminal's input, which is looked at but never read, so the
// key that ends the demo stays there for the shell as it would stay in the BIOS buffer.
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/host/presenters/presenter_table.h"
#include "display/host/presenters/terminal_capabilities.h"
#include "display/host/presenters/terminal_cells.h"
#include "display/host/presenters/terminal_graphics.h"
#include "display/host/presenters/terminal_layout.h"
#include "display/host/presenters/terminal_modes.h"
#include "display/host/presenters/terminal_signals.h"
#include "display/host/presenters/terminal_writes.h"
#include "display/host/process_signals.h"
#include "display/host/program_exit.h"
#include "display/standin/retrace_schedule.h"

namespace host {
namespace {

// Which key is waiting cannot be told without reading it, and the demo only asks whether one
// is: any will do.
constexpr uint16_t PendingKeystroke = SpaceBarKeystroke;

class TerminalPresenter final : public Presenter {
 public:
  bool Open(const TerminalChoice& choice, std::string& whyNot) {
    termios original{};
    if (!OpenTerminal(original, outputFd_, whyNot)) {
      return false;
    }
    const EnvironmentLookup lookup = [](const char* variable) { return std::getenv(variable); };
    const TmuxFacts tmux = AskTmux(lookup);
    const TerminfoFacts terminfo = ReadTerminfo(std::getenv("TERM"));
    capabilities_ =
        DetectCapabilities(lookup, terminfo, choice, tmux, ReadTerminfo(tmux.outerTerm.c_str()));
    style_ = {capabilities_.depth, capabilities_.charset};
    graphics_.emplace(capabilities_.graphics, capabilities_.throughTmux);
    graphics_->PlacePane(tmux.paneTop, tmux.paneLeft);
    RecordTerminal(outputFd_, original);
    GiveBackAtOnce(GiveBackTerminal);
    const std::string& erase = GraphicsErase(capabilities_.graphics, capabilities_.throughTmux);
    RecordGraphicsErase(erase.data(), erase.size());
    output_.Attach(outputFd_);
    signals_.Install();
    raw_ = RawModes(original);
    TakeModes(raw_);
    open_ = true;
    return true;
  }

  ~TerminalPresenter() override { Shut(); }

  void ChangeShownMode(const standin::Machine& machine) override {
    if (!open_) {
      return;
    }
    if (machine.videoMode == VideoModeGraphics) {
      if (!showing_) {
        showing_ = true;
        ShowScreen();
      }
    } else if (showing_) {
      showing_ = false;
      output_.Drop();
      GiveBackScreen();
    }
  }

  void ShowFrame(const standin::Machine& machine, int64_t) override {
    if (!open_) {
      return;
    }
    TakeSignals();
    Present(machine);
  }

  // Input and Ctrl-Z are seen between the waits; output the terminal has not yet taken goes out
  // as it becomes writable.
  void WaitUntil(int64_t nanos) override {
    if (!open_) {
      standin::SleepUntil(nanos);
      return;
    }
    output_.Send();
    if (output_.Empty()) {
      standin::SleepUntil(nanos);
    } else {
      output_.WaitWritable(std::max<int64_t>(0, nanos - standin::MonotonicNanos()));
    }
  }

  void PollInput(standin::Machine& machine) override {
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
    output_.Drop();
    GiveBackTerminal();
    signals_.Restore();
    ForgetTerminal();
    close(outputFd_);
    outputFd_ = -1;
    if (tooSmall_) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "the terminal was %dx%d, too small for the dots: they need at least %dx%d, "
                    "and %dx%d to show every pixel",
                    small_.columns, small_.rows, PictureColumns(CoarsestScale),
                    PictureRows(CoarsestScale), PictureColumns(1), PictureRows(1));
      SayOnStandardError(line);
    }
  }

  void DiscardInput() override {
    if (open_) {
      tcflush(STDIN_FILENO, TCIFLUSH);
    }
  }

  std::string Statistics() const override {
    return "; terminal: " + DescribeCapabilities(capabilities_) + ", frames sent " +
           std::to_string(sent_) + ", skipped while the terminal was busy " +
           std::to_string(skipped_);
  }

 private:
  void ShowScreen() {
    TakeScreen();
    size_ = {};
  }

  // Stopping and continuing touch the screen and the cell grid, so the signal handlers leave
  // them to here, which is looked at every few milliseconds.
  void TakeSignals() {
    if (signals_.TakeStopAsked()) {
      // Ctrl-Z: the shell gets its terminal back as it was, then the process stops as it
      // would have without a handler.
      output_.Drop();
      GiveBackTerminal();
      signals_.StopForReal();
      TakeBack();
    }
    if (signals_.TakeContinued()) {
      TakeBack();
    }
  }

  // After a stop the terminal was the shell's: its modes and screen are ours again, and
  // nothing shown before can be relied on. A stop from outside (SIGSTOP) may have come in the
  // middle of a frame, which still goes out whole before the screen is taken.
  void TakeBack() {
    output_.Finish();
    TakeModes(raw_);
    if (showing_) {
      ShowScreen();
    }
  }

  void Present(const standin::Machine& machine) {
    if (!showing_) {
      return;
    }
    if (!output_.Empty() || TerminalBehind()) {
      // The terminal has not taken the last frame yet. What is shown stays recorded as what
      // was sent, so the next frame sent carries this one's changes too.
      ++skipped_;
      return;
    }
    std::string& pending = output_.Queue();
    const TerminalSize size = CurrentSize(outputFd_);
    if (size != size_) {
      size_ = size;
      pending = ClearScreen;
      graphics_->Withdraw(pending);
      picture_.reset();
      if (capabilities_.graphics != Graphics::None) {
        picture_ = FitPixels(size);
      }
      if (capabilities_.throughTmux) {
        // A pane resized may have moved too, when another was split off or closed.
        const TmuxFacts tmux = AskTmux([](const char* variable) { return std::getenv(variable); });
        graphics_->PlacePane(tmux.paneTop, tmux.paneLeft);
      }
      layout_.reset();
      if (picture_) {
        graphics_->Forget(*picture_);
      } else {
        layout_ = FitCells(size.columns, size.rows);
      }
      // Said on the way out only if it was still so then.
      tooSmall_ = !picture_ && !layout_;
      if (layout_) {
        screen_.Forget(*layout_, style_);
      } else if (tooSmall_) {
        small_ = size;
        pending += TooSmallNote(size);
      }
    }
    if (picture_) {
      graphics_->Update(machine.frame.data(), standin::ColoursOf(machine.dac), pending);
    } else if (layout_) {
      MapFrame(machine.frame.data(), standin::ColoursOf(machine.dac), layout_->scale, style_,
               cells_);
      screen_.Update(cells_, pending);
    }
    if (!output_.Empty()) {
      ++sent_;
      output_.Send();
    }
  }

  // Whether the terminal has yet to read some of what was written. A terminal slower than the
  // frames (one drawing big pictures) then gets no more until it has caught up, rather than a
  // backlog of frames in the kernel's buffer to work through, keys waiting behind them.
  bool TerminalBehind() const {
    int unread = 0;
    return ioctl(outputFd_, TIOCOUTQ, &unread) == 0 && unread > 0;
  }

  bool open_ = false;
  bool showing_ = false;
  TerminalCapabilities capabilities_;
  CellStyle style_;
  int outputFd_ = -1;
  termios raw_{};
  TerminalSignals signals_;
  QueuedOutput output_;

  TerminalSize size_;
  std::optional<TerminalPicture> picture_;
  std::optional<GraphicsScreen> graphics_;
  std::optional<TerminalPicture> layout_;
  CellScreen screen_;
  std::vector<Cell> cells_;
  bool tooSmall_ = false;
  TerminalSize small_;

  uint64_t sent_ = 0;
  uint64_t skipped_ = 0;
};

}  // namespace

// What the choice leaves open is decided from the environment.
std::unique_ptr<Presenter> MakeTerminalPresenter(const HostSettings& settings,
                                                 std::string& whyNot) {
  auto presenter = std::make_unique<TerminalPresenter>();
  if (!presenter->Open(settings.terminal, whyNot)) {
    return nullptr;
  }
  return presenter;
}

// Over SSH or on a console the terminal is the screen there is.
bool SuitsTerminal(const HostSettings&) {
  return isatty(STDOUT_FILENO) != 0;
}

}  // namespace host
