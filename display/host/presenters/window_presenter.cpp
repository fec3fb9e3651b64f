// The frame in an SDL2 window: shown through the DAC at 4:3, at the stand-in's 70.086 Hz
// whatever the monitor's rate, presenting only when a present can return before the retrace.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "display/host/presenters/presenter_table.h"
#include "display/host/presenters/vsync_timing.h"
#include "display/host/presenters/window_canvas.h"
#include "display/host/presenters/window_chrome.h"
#include "display/host/presenters/window_connection.h"
#include "display/host/presenters/window_keys.h"
#include "display/host/presenters/window_layout.h"
#include "display/host/presenters/window_system.h"
#include "display/host/presenters/x_server_loss.h"
#include "display/host/program_exit.h"
#include "display/host/scaling.h"
#include "display/standin/retrace_schedule.h"

namespace host {
namespace {

// How the settings ask the window to show the frame.
struct WindowChoice {
  Scaling scaling = Scaling::Sharp;
  bool fullscreen = false;  // from the start; Alt+Enter and F11 still toggle it
};

class WindowPresenter final : public Presenter {
 public:
  WindowPresenter(std::string title, const WindowChoice& choice)
      : title_(std::move(title)), choice_(choice) {}

  bool Open(std::string& whyNot) {
    // What the libraries say on their way (a missing XDG_RUNTIME_DIR, GL drivers probed) is not
    // for the user; the one line that matters is ours.
    const QuietStandardError quiet;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT is a Ctrl-Break, ours to handle
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!StartVideo(whyNot)) {
      return false;
    }
    sdlStarted_ = true;
    driver_ = SDL_GetCurrentVideoDriver();
    EndWhenXServerGoes();
    // The place is the window's too when it starts fullscreen: leaving fullscreen goes back to it.
    const Rect place = FirstPlace();
    const Uint32 fullscreen = choice_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    window_ = SDL_CreateWindow(
        title_.c_str(), place.x, place.y, place.width, place.height,
        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | fullscreen);
    if (window_ == nullptr || !canvas_.Open(window_, choice_.scaling)) {
      whyNot = SdlFailure();
      Shut();
      return false;
    }
    // Below one whole multiple the dots would no longer be whole pixels; a desktop too small
    // for even that keeps the smaller first size.
    SDL_SetWindowMinimumSize(window_, std::min(standin::AspectWidth, place.width),
                             std::min(standin::AspectHeight, place.height));
    timing_ = VsyncTiming(canvas_.Vsync());
    connection_ = ConnectionOf(window_);
    cursor_.Moved(standin::MonotonicNanos());
    return true;
  }

  ~WindowPresenter() override { Shut(); }

  void ChangeShownMode(const standin::Machine& machine) override {
    if (window_ == nullptr) {
      return;
    }
    inputMayWait_ = InputMayWait::Anywhere;
    if (machine.videoMode == VideoModeGraphics) {
      SDL_ShowWindow(window_);
      RefreshRate();
      canvas_.Relayout();
      Present(machine, INT64_MAX);
    } else {
      // Back to the text console: the console is the terminal the program was started from.
      SDL_HideWindow(window_);
    }
  }

  void ShowFrame(const standin::Machine& machine, int64_t dueNanos) override {
    if (window_ != nullptr && timing_.ShouldPresent(standin::MonotonicNanos(), dueNanos)) {
      Present(machine, dueNanos);
    }
  }

  // On X11 the wait sleeps on the X connection, which becomes readable when input comes; SDL
  // has read everything the server sent, and sent everything it wrote, in the input poll just
  // before.
  bool WaitEndsOnInput() const override { return connection_ >= 0; }
  void WaitUntil(int64_t nanos) override {
    if (connection_ >= 0) {
      connectionQuiet_ = !AwaitConnection(connection_, nanos);
    } else {
      standin::SleepUntil(nanos);
    }
  }

  std::string Statistics() const override {
    char presents[160];
    std::snprintf(
        presents, sizeof presents, "; presented %llu, %.3f ms each, vsync %s; %s driver, %s",
        static_cast<unsigned long long>(presented_),
        presented_ > 0 ? static_cast<double>(presentNanos_) / 1e6 / static_cast<double>(presented_)
                       : 0.0,
        timing_.Vsync() ? "on" : "off", driver_.c_str(), canvas_.Way().c_str());
    return presents;
  }

  void PollInput(standin::Machine& machine) override {
    const int64_t now = standin::MonotonicNanos();
    if (LookForInput(now)) {
      SDL_Event event;
      bool handled = false;
      while (SDL_PollEvent(&event) != 0) {
        Handle(event, machine);
        handled = true;
      }
      // What the handlers asked of SDL may have read more from the connection.
      inputMayWait_ = handled ? InputMayWait::Anywhere : InputMayWait::OnConnection;
      lastPump_ = now;
    }
    if (cursor_.Update(window_, now)) {
      inputMayWait_ = InputMayWait::Anywhere;
    }
    if (noticeUntil_ != 0 && now >= noticeUntil_) {
      SDL_SetWindowTitle(window_, title_.c_str());
      noticeUntil_ = 0;
      inputMayWait_ = InputMayWait::Anywhere;
    }
  }

  void Shut() override {
    if (XServerLost()) {
      // Every call below would reach the dead connection; the process ends now instead.
      window_ = nullptr;
      sdlStarted_ = false;
      return;
    }
    canvas_.Close();
    if (window_ != nullptr) {
      SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
    if (sdlStarted_) {
      SDL_Quit();
      sdlStarted_ = false;
    }
  }

 private:
  void Handle(const SDL_Event& event, standin::Machine& machine) {
    switch (event.type) {
      case SDL_QUIT:
        // Closing the window ends the demo as a key would.
        machine.keys.Store(EscKeystroke);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          canvas_.Relayout();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          canvas_.Redraw();
        }
        break;
      case SDL_MOUSEMOTION:
        cursor_.Moved(standin::MonotonicNanos());
        break;
      case SDL_KEYDOWN:
        HandleKey(event.key, machine);
        break;
      default:
        break;
    }
  }

  void HandleKey(const SDL_KeyboardEvent& press, standin::Machine& machine) {
    switch (MeaningOf(press.keysym, press.repeat != 0)) {
      case WindowKey::CtrlBreak:
        machine.PressCtrlBreak();
        break;
      case WindowKey::ToggleFullscreen:
        ToggleFullscreen(window_);
        RefreshRate();
        canvas_.Relayout();
        break;
      case WindowKey::Screenshot:
        ShowNotice(TakeScreenshot(machine, title_));
        break;
      case WindowKey::Keystroke:
        machine.keys.Store(KeystrokeOf(press.keysym));
        break;
      case WindowKey::Ignored:
        break;
    }
  }

  // A line the user should see, started from a menu with no terminal to read it in, in the
  // title for a while.
  void ShowNotice(const std::string& line) {
    SDL_SetWindowTitle(window_, (title_ + ": " + line).c_str());
    noticeUntil_ = standin::MonotonicNanos() + NoticeNanos;
  }

  // Whether SDL should look for input, which costs it six reads of the X connection, and the
  // input is polled three times a frame: only when input may be waiting, asked as cheaply as
  // where it may wait allows. Any request can read input together with its answer, and a
  // write reads when the server's way back is full. SDL also does timed work of its own when
  // it looks, which the longest pause leaves time for, and which also bounds how long input
  // read by such a write can wait.
  bool LookForInput(int64_t now) {
    if (connection_ < 0 || now - lastPump_ >= LongestPumpPauseNanos) {
      return true;
    }
    if (inputMayWait_ == InputMayWait::OnConnection) {
      // After a wait that ran out with nothing to read, whatever comes since ends the next
      // wait at once, and is taken then.
      return !connectionQuiet_ && IsReadable(connection_);
    }
    const bool waits = InputWaits(window_);
    inputMayWait_ = waits ? InputMayWait::Anywhere : InputMayWait::OnConnection;
    return waits;
  }

  // The monitor's refresh period, when the display mode says.
  void RefreshRate() {
    SDL_DisplayMode mode{};
    int64_t period = 0;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
      period = 1'000'000'000 / mode.refresh_rate;
    }
    timing_.SetRefreshPeriod(period);
  }

  void Present(const standin::Machine& machine, int64_t due) {
    const int64_t started = standin::MonotonicNanos();
    // Once the cloud is on the screen, it becomes the window's icon.
    const bool iconWasSet = iconSet_;
    iconSet_ = iconSet_ || SetIconFrom(window_, machine);
    canvas_.Draw(machine);
    const int64_t returned = standin::MonotonicNanos();
    if (iconSet_ != iconWasSet || !canvas_.DrawLeavesInput()) {
      inputMayWait_ = InputMayWait::Anywhere;
    }
    if (timing_.NotePresent(started, returned, due) && canvas_.StopVsync()) {
      timing_.StopVsync();
    }
    presentNanos_ += returned - started;
    ++presented_;
  }

  // How long a notice stays in the title.
  static constexpr int64_t NoticeNanos = 4'000'000'000;
  // SDL's own timed work when it looks for input (keys it releases, a focus change it holds
  // back for a moment) waits no longer than this.
  static constexpr int64_t LongestPumpPauseNanos = 100'000'000;

  std::string title_;
  WindowChoice choice_;
  int64_t noticeUntil_ = 0;  // when the title goes back to the program's name; 0 when it is
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  int connection_ = -1;  // the X connection, or -1
  // Where input may wait that SDL has not taken: on the X connection only, after a look that
  // found none with nothing asked of the X server since but the picture's requests, which
  // have no answer; or anywhere, the libraries' own buffers too.
  enum class InputMayWait { OnConnection, Anywhere };
  InputMayWait inputMayWait_ = InputMayWait::Anywhere;
  bool connectionQuiet_ = false;  // the last wait ran out with nothing to read
  int64_t lastPump_ = 0;
  WindowCanvas canvas_;
  std::string driver_;
  bool iconSet_ = false;
  CursorWhileMoving cursor_;
  VsyncTiming timing_{false};
  uint64_t presented_ = 0;
  int64_t presentNanos_ = 0;
};

}  // namespace

std::unique_ptr<Presenter> MakeWindowPresenter(const HostSettings& settings, std::string& whyNot) {
  auto presenter = std::make_unique<WindowPresenter>(
      ProgramName(), WindowChoice{settings.scaling, settings.fullscreen});
  if (!presenter->Open(whyNot)) {
    return nullptr;
  }
  return presenter;
}

}  // namespace host
