// The frame in an SDL2 window: shown through the DAC at 4:3, paced at the VGA's 70.086 Hz
// whatever the monitor's rate.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/host/presenters/presenter.h"
#include "display/host/presenters/retrace_schedule.h"
#include "display/host/presenters/vsync_timing.h"

namespace host {
namespace {

// 320x200 shown on a 4:3 monitor: each pixel 1.2 times as tall as wide.
constexpr int AspectWidth = 320;
constexpr int AspectHeight = 240;
constexpr int InitialScale = 3;
// The texture's pixels are ARGB: every one fully opaque.
constexpr uint32_t OpaqueAlpha = 0xFF000000u;

bool IsModifierOnly(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
      // The BIOS keeps shift states in its flags, not in the keystroke buffer.
      return true;
    default:
      return false;
  }
}

// A BIOS-style keystroke, scan code over character; never zero, which means Ctrl-Break.
uint16_t KeystrokeOf(const SDL_Keysym& key) {
  const uint8_t character = key.sym > 0 && key.sym < 128 ? static_cast<uint8_t>(key.sym) : 0;
  const uint16_t keystroke = static_cast<uint16_t>((key.scancode & 0xFF) << 8 | character);
  return keystroke != 0 ? keystroke : 0x0100;
}

// The largest picture of 4:3 shape that fits: a whole multiple of 320x240 where one fits.
SDL_Rect FitPictureInWindow(int width, int height) {
  const int wholeScale = std::min(width / AspectWidth, height / AspectHeight);
  int w = 0, h = 0;
  if (wholeScale >= 1) {
    w = AspectWidth * wholeScale;
    h = AspectHeight * wholeScale;
  } else if (width * AspectHeight > height * AspectWidth) {
    h = height;
    w = height * AspectWidth / AspectHeight;
  } else {
    w = width;
    h = width * AspectHeight / AspectWidth;
  }
  return SDL_Rect{(width - w) / 2, (height - h) / 2, w, h};
}

// Standard error sent nowhere for as long as this lives.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) {
      std::fflush(stderr);
      dup2(nowhere, STDERR_FILENO);
    }
    if (nowhere >= 0) {
      close(nowhere);
    }
  }
  ~QuietStandardError() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

// Starts SDL's video on the window system the environment names: Wayland's own driver where
// there is a Wayland display, else X11 (XWayland on a Wayland desktop). Without a window system
// SDL would fall back to drivers that draw nowhere; only a driver asked for by name may do that.
bool StartVideo(std::string& whyNot) {
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      whyNot = std::string("cannot open a window (") + SDL_GetError() + ")";
      return false;
    }
    return true;
  }
  const struct {
    const char* variable;
    const char* driver;
    const char* what;
  } systems[] = {{"WAYLAND_DISPLAY", "wayland", "the Wayland display "},
                 {"DISPLAY", "x11", "display "}};
  std::string unreachable;
  for (const auto& system : systems) {
    const char* name = std::getenv(system.variable);
    if (name == nullptr) {
      continue;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, system.driver);
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
      return true;
    }
    unreachable += (unreachable.empty() ? "cannot open " : " nor ") + std::string(system.what) +
                   (*name != '\0' ? name : "\"\"");
  }
  whyNot = unreachable.empty() ? "cannot open a window (DISPLAY and WAYLAND_DISPLAY are unset)"
                               : unreachable;
  return false;
}

class WindowPresenter final : public Presenter {
 public:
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
    window_ = SDL_CreateWindow("dotcloud", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               AspectWidth * InitialScale, AspectHeight * InitialScale,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
      whyNot = std::string("cannot open a window (") + SDL_GetError() + ")";
      Shut();
      return false;
    }
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) {
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer_ == nullptr) {
      whyNot = std::string("cannot open a window (") + SDL_GetError() + ")";
      Shut();
      return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      timing_ = VsyncTiming((info.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 FrameWidth, FrameHeight);
    if (texture_ == nullptr) {
      whyNot = std::string("cannot open a window (") + SDL_GetError() + ")";
      Shut();
      return false;
    }
    pacer_.Start();
    return true;
  }

  ~WindowPresenter() override { Shut(); }

  void ChangeMode(const Machine& machine) override {
    if (window_ == nullptr) {
      return;
    }
    if (machine.videoMode == VideoModeGraphics) {
      SDL_ShowWindow(window_);
      RefreshRate();
      Present(machine, INT64_MAX);
    } else {
      // Back to the text console: the console is the terminal the program was started from.
      SDL_HideWindow(window_);
    }
  }

  void AwaitRetrace(Machine& machine) override {
    if (window_ == nullptr) {
      return;
    }
    const int64_t due = pacer_.Next();
    if (timing_.ShouldPresent(MonotonicNanos(), due)) {
      Present(machine, due);
    }
    pacer_.Await([&](int64_t wakeBy) {
      PollInput(machine);
      SleepUntil(wakeBy);
    });
  }

  std::string Statistics() const override {
    char presents[80];
    std::snprintf(presents, sizeof presents, "; presented %llu, %.3f ms each, vsync %s",
                  static_cast<unsigned long long>(presented_),
                  presented_ > 0
                      ? static_cast<double>(presentNanos_) / 1e6 / static_cast<double>(presented_)
                      : 0.0,
                  timing_.Vsync() ? "on" : "off");
    return pacer_.Statistics().Summary() + presents;
  }

  void PollInput(Machine& machine) override {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      Handle(event, machine);
    }
  }

  void Shut() override {
    if (texture_ != nullptr) {
      SDL_DestroyTexture(texture_);
      texture_ = nullptr;
    }
    if (renderer_ != nullptr) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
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
  void Handle(const SDL_Event& event, Machine& machine) {
    switch (event.type) {
      case SDL_QUIT:
        // Closing the window ends the demo as a key would.
        machine.keys.Store(0x011B);
        break;
      case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        const bool ctrl = (key.mod & KMOD_CTRL) != 0;
        const bool alt = (key.mod & KMOD_ALT) != 0;
        if (ctrl && (key.sym == SDLK_c || key.sym == SDLK_PAUSE || key.sym == SDLK_CANCEL)) {
          machine.PressCtrlBreak();
        } else if (alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)) {
          ToggleFullscreen();
        } else if (!IsModifierOnly(key.sym)) {
          machine.keys.Store(KeystrokeOf(key));
        }
        break;
      }
      default:
        break;
    }
  }

  void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    RefreshRate();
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

  void Present(const Machine& machine, int64_t due) {
    const int64_t started = MonotonicNanos();
    Colours colours = ColoursOf(machine.dac);
    for (Rgb& colour : colours) {
      colour |= OpaqueAlpha;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < FrameHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        const uint8_t* source = machine.frame.data() + y * FrameWidth;
        for (int x = 0; x < FrameWidth; ++x) {
          row[x] = colours[source[x]];
        }
      }
      SDL_UnlockTexture(texture_);
    }
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect picture = FitPictureInWindow(width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    SDL_RenderPresent(renderer_);
    const int64_t returned = MonotonicNanos();
    if (timing_.NotePresent(started, returned, due) && SDL_RenderSetVSync(renderer_, 0) == 0) {
      timing_.StopVsync();
    }
    presentNanos_ += returned - started;
    ++presented_;
  }

  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  VsyncTiming timing_{false};
  RetracePacer pacer_;
  uint64_t presented_ = 0;
  int64_t presentNanos_ = 0;
};

}  // namespace

std::unique_ptr<Presenter> MakeWindowPresenter(std::string& whyNot) {
  auto presenter = std::make_unique<WindowPresenter>();
  if (!presenter->Open(whyNot)) {
    return nullptr;
  }
  return presenter;
}

}  // namespace host
