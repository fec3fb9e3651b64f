// The frame on the machine's own console where no window system runs: through DRM/KMS at the
// screen's preferred mode, or the framebuffer device where there is no DRM, at 4:3 with the
// window's sharp scaling and black around it. The keyboard is the virtual terminal's, read raw,
// so that any key ends the demo and Ctrl-C or Ctrl-Break breaks it; switching terminals gives
// the display up and takes it back.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "display/host/presenters/console_keys.h"
#include "display/host/presenters/console_layout.h"
#include "display/host/presenters/console_screen.h"
#include "display/host/presenters/console_terminal.h"
#include "display/host/presenters/presenter_table.h"
#include "display/host/process_signals.h"
#include "display/host/program_exit.h"
#include "display/standin/retrace_schedule.h"
#include "display/standin/sharp_scaler.h"

namespace host {
namespace {

// Enough for every key a person can press between two looks.
constexpr size_t KeyBytesRead = 64;

void GiveBackConsole() {
  GiveBackDrmScreen();
  GiveBackVirtualTerminal();
}

class ConsolePresenter final : public Presenter {
 public:
  ~ConsolePresenter() override { Shut(); }

  bool Open(std::string& whyNot) {
    if (!OnVirtualTerminal()) {
      whyNot = "standard input is not a virtual terminal of this machine's console";
      return false;
    }
    bool noDevice = false;
    screen_ = OpenDrmScreen(whyNot, noDevice);
    if (!screen_ && noDevice) {
      screen_ = OpenFramebufferScreen(whyNot);
    }
    if (!screen_) {
      return false;
    }
    GiveBackAtOnce(GiveBackConsole);
    if (!TakeVirtualTerminal(whyNot)) {
      screen_.reset();
      return false;
    }
    open_ = true;
    const Size mode = screen_->Mode();
    picture_.assign(static_cast<size_t>(mode.width) * static_cast<size_t>(mode.height), 0);
    place_ = ConsolePictureRect(mode);
    scaler_.Layout(Size{place_.width, place_.height});
    return true;
  }

  void ChangeShownMode(const standin::Machine& machine) override {
    graphics_ = machine.videoMode == VideoModeGraphics;
    if (graphics_) {
      scaler_.ForgetShown();
    }
  }

  void ShowFrame(const standin::Machine& machine, int64_t) override {
    if (!open_ || !graphics_) {
      return;
    }
    AnswerSwitches();
    uint32_t* origin =
        picture_.data() + static_cast<size_t>(place_.y) * Width() + static_cast<size_t>(place_.x);
    for (const Rect& part :
         scaler_.Scale(machine.frame.data(), standin::ColoursOf(machine.dac), origin,
                       static_cast<int>(Width()), standin::FrameWrites())) {
      MarkChanged(place_.y + part.y, place_.y + part.y + part.height);
    }
    PutChanged();
  }

  bool WaitEndsOnInput() const override { return true; }

  // Until the moment, or until a key comes; a flip done meanwhile lets a picture held back go.
  void WaitUntil(int64_t nanos) override {
    if (!open_) {
      standin::SleepUntil(nanos);
      return;
    }
    for (int64_t now = standin::MonotonicNanos(); now < nanos; now = standin::MonotonicNanos()) {
      pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {screen_->EventDescriptor(), POLLIN, 0}};
      const int64_t left = nanos - now;
      const timespec timeout{static_cast<time_t>(left / 1'000'000'000),
                             static_cast<long>(left % 1'000'000'000)};
      const int ready = ppoll(watched, watched[1].fd >= 0 ? 2 : 1, &timeout, nullptr);
      AnswerSwitches();
      if (ready < 0 && errno != EINTR) {
        standin::SleepUntil(nanos);
        return;
      }
      if (ready > 0 && (watched[1].revents & POLLIN) != 0) {
        screen_->TakeEvents();
        PutChanged();
      }
      if (ready > 0 && (watched[0].revents & POLLIN) != 0) {
        return;
      }
    }
  }

  void PollInput(standin::Machine& machine) override {
    if (!open_) {
      return;
    }
    AnswerSwitches();
    uint8_t bytes[KeyBytesRead];
    for (ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes); got > 0;
         got = read(STDIN_FILENO, bytes, sizeof bytes)) {
      for (ssize_t i = 0; i < got; ++i) {
        TakeKey(keys_.Read(bytes[i]), machine);
      }
    }
  }

  void DiscardInput() override {
    if (open_) {
      tcflush(STDIN_FILENO, TCIFLUSH);
    }
  }

  void Shut() override {
    if (!open_) {
      return;
    }
    open_ = false;
    // The statistics line is asked for after the screen is given back.
    description_ = screen_->Describe();
    screen_.reset();
    GiveBackVirtualTerminal();
  }

  std::string Statistics() const override {
    return "; " + (screen_ ? screen_->Describe() : description_);
  }

 private:
  size_t Width() const { return static_cast<size_t>(screen_->Mode().width); }

  void MarkChanged(int first, int end) {
    changedFirst_ = std::min(changedFirst_, first);
    changedEnd_ = std::max(changedEnd_, end);
  }

  void PutChanged() {
    if (changedEnd_ <= changedFirst_ || !screen_->Ready()) {
      return;
    }
    screen_->Put(picture_.data(), changedFirst_, changedEnd_);
    changedFirst_ = screen_->Mode().height;
    changedEnd_ = 0;
  }

  void TakeKey(const ConsoleKey& key, standin::Machine& machine) {
    switch (key.kind) {
      case ConsoleKeyKind::Keystroke:
        machine.keys.Store(key.keystroke);
        break;
      case ConsoleKeyKind::CtrlBreak:
        machine.PressCtrlBreak();
        break;
      case ConsoleKeyKind::SwitchTerminal:
        SwitchToTerminal(key.terminal);
        break;
      case ConsoleKeyKind::None:
        break;
    }
  }

  // The kernel waits for the answer to a switch: the display is given up before the other
  // terminal shows, and taken back, drawn whole, once ours shows again.
  void AnswerSwitches() {
    const TerminalSwitches switches = TakeTerminalSwitches();
    if (switches.away) {
      screen_->Release();
      AllowSwitchAway();
    }
    if (switches.back) {
      AcknowledgeSwitchBack();
      std::string whyNot;
      if (!screen_->TakeBack(whyNot)) {
        FailProgram("cannot show the dots on the console again: " + whyNot);
      }
      MarkChanged(0, screen_->Mode().height);
    }
  }

  std::unique_ptr<ConsoleScreen> screen_;
  std::string description_;  // the screen's, once given back
  bool open_ = false;
  bool graphics_ = false;
  std::vector<uint32_t> picture_;  // the whole screen, black around the picture
  Rect place_;
  standin::SharpScaler scaler_;
  // Rows of picture_ not yet put on the screen.
  int changedFirst_ = 0;
  int changedEnd_ = 0;
  ConsoleKeyReader keys_;
};

}  // namespace

std::unique_ptr<Presenter> MakeConsolePresenter(const HostSettings&, std::string& whyNot) {
  auto presenter = std::make_unique<ConsolePresenter>();
  if (!presenter->Open(whyNot)) {
    return nullptr;
  }
  return presenter;
}

// A virtual terminal with no window system on it: the console is the screen there is.
bool SuitsConsole(const HostSettings&) {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x == nullptr || *x == '\0') && (wayland == nullptr || *wayland == '\0') &&
         OnVirtualTerminal();
}

}  // namespace host
