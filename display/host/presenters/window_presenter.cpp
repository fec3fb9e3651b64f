// The frame in an SDL2 window: shown through the DAC at 4:3, paced at the VGA's 70.086 Hz
// whatever the monitor's rate.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "display/host/presenters/presenter.h"
#include "display/host/presenters/retrace_schedule.h"
#include "display/host/presenters/sharp_scaler.h"
#include "display/host/presenters/vsync_timing.h"
#include "display/host/presenters/wayland_seat.h"
#include "display/host/presenters/window_icon.h"
#include "display/host/presenters/window_layout.h"
#include "display/host/program_exit.h"
#include "display/host/screenshot.h"

namespace host {
namespace {

// The mouse cursor goes after this long without moving over the window.
constexpr int64_t CursorIdleNanos = 2'000'000'000;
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
  // The desktop finds the entry, and so the icon and the name, by the window's class (X11) or
  // app_id (Wayland); SDL takes both from these at start. Set by hand, they are left alone.
  setenv("SDL_VIDEO_X11_WMCLASS", DOTCLOUD_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", DOTCLOUD_APP_ID, 0);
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
    // Asked first: SDL's own attempt would crash without a seat.
    const std::string wayland =
        std::string(system.driver) == "wayland" ? AskWaylandForSeat(name) : "";
    if (wayland.empty()) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, system.driver);
      if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        return true;
      }
    }
    unreachable += (unreachable.empty() ? "cannot open " : " nor ") + std::string(system.what) +
                   (*name != '\0' ? name : "\"\"") +
                   (wayland == "no seat" ? " (it has no seat)" : "");
  }
  whyNot = unreachable.empty() ? "cannot open a window (DISPLAY and WAYLAND_DISPLAY are unset)"
                               : unreachable;
  return false;
}

// Mesa's rasterisers and other OpenGL done on the processor: scaling each frame through them
// costs far more than scaling it ourselves.
bool IsSoftwareOpenGl() {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int GlRenderer = 0x1F01;
  if (SDL_GL_GetCurrentContext() == nullptr) {
    return false;
  }
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(GlRenderer) : nullptr;
  if (name == nullptr) {
    return false;
  }
  const std::string renderer(reinterpret_cast<const char*>(name));
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (renderer.find(software) != std::string::npos) {
      return true;
    }
  }
  return false;
}

class WindowPresenter final : public Presenter {
 public:
  WindowPresenter(std::string title, Scaling scaling)
      : title_(std::move(title)), scaling_(scaling) {}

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
    const Rect place = FirstPlace();
    window_ = SDL_CreateWindow(title_.c_str(), place.x, place.y, place.width, place.height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr || !ChooseWayToDraw()) {
      whyNot = std::string("cannot open a window (") + SDL_GetError() + ")";
      Shut();
      return false;
    }
    pacer_.Start();
    lastMotion_ = MonotonicNanos();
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
      laidOut_ = false;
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
    char presents[160];
    std::snprintf(
        presents, sizeof presents, "; presented %llu, %.3f ms each, vsync %s; %s driver, %s",
        static_cast<unsigned long long>(presented_),
        presented_ > 0 ? static_cast<double>(presentNanos_) / 1e6 / static_cast<double>(presented_)
                       : 0.0,
        timing_.Vsync() ? "on" : "off", driver_.c_str(), way_.c_str());
    return pacer_.Statistics().Summary() + presents;
  }

  void PollInput(Machine& machine) override {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      Handle(event, machine);
    }
    ShowCursorWhileMoving();
  }

  void Shut() override {
    DestroyTextures();
    if (renderer_ != nullptr) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    surface_ = nullptr;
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
  // Sized from the desktop the pointer is on, centred in its usable area.
  Rect FirstPlace() const {
    int display = 0;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect bounds{};
      const SDL_Point pointer{x, y};
      if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&pointer, &bounds)) {
        display = i;
        break;
      }
    }
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
      const Size size = FirstWindowSize(Size{AspectWidth * 4, AspectHeight * 4});
      return Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height};
    }
    const Size size = FirstWindowSize(Size{usable.w, usable.h});
    return Rect{usable.x + (usable.w - size.width) / 2, usable.y + (usable.h - size.height) / 2,
                size.width, size.height};
  }

  // A renderer that the graphics hardware runs, else the window's own pixels scaled by us. A
  // renderer asked for by name (SDL_RENDER_DRIVER) is taken as it is.
  bool ChooseWayToDraw() {
    const bool named = std::getenv("SDL_RENDER_DRIVER") != nullptr;
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ != nullptr && !named && IsSoftwareOpenGl()) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    if (renderer_ == nullptr && !named && UseWindowSurface()) {
      return true;
    }
    if (renderer_ == nullptr) {
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer_ == nullptr) {
      return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      timing_ = VsyncTiming((info.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
      targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
      way_ = std::string(info.name) + " renderer";
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 FrameWidth, FrameHeight);
    if (texture_ == nullptr) {
      return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return true;
  }

  // The X server's shared-memory image of the window, written straight, where there is one:
  // left to itself SDL would put the window's pixels through OpenGL too.
  bool UseWindowSurface() {
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11") {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // Elsewhere SDL puts the pixels through a renderer of its own; our pacer keeps the time.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
      return false;
    }
    surface_ = surface;
    way_ = "window surface";
    return true;
  }

  void Handle(const SDL_Event& event, Machine& machine) {
    switch (event.type) {
      case SDL_QUIT:
        // Closing the window ends the demo as a key would.
        machine.keys.Store(0x011B);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          laidOut_ = false;
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED && surface_ != nullptr) {
          SDL_UpdateWindowSurface(window_);
        }
        break;
      case SDL_MOUSEMOTION:
        lastMotion_ = MonotonicNanos();
        break;
      case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        const bool ctrl = (key.mod & KMOD_CTRL) != 0;
        const bool alt = (key.mod & KMOD_ALT) != 0;
        if (ctrl && (key.sym == SDLK_c || key.sym == SDLK_PAUSE || key.sym == SDLK_CANCEL)) {
          machine.PressCtrlBreak();
        } else if (alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)) {
          ToggleFullscreen();
        } else if (ctrl && key.sym == SDLK_F5) {
          TakeScreenshot(machine);
        } else if (!IsModifierOnly(key.sym)) {
          machine.keys.Store(KeystrokeOf(key));
        }
        break;
      }
      default:
        break;
    }
  }

  // Kept by the host, as DOSBox keeps the same key: the demo goes on.
  void TakeScreenshot(const Machine& machine) {
    std::string path, error;
    SayOnStandardError(WriteScreenshot(machine, title_, path, error)
                           ? "screenshot written to " + path
                           : "no screenshot: " + error);
  }

  bool Fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }

  void ToggleFullscreen() {
    SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    RefreshRate();
    laidOut_ = false;
  }

  // Hidden in fullscreen, and in a window once the mouse has rested a while.
  void ShowCursorWhileMoving() {
    const bool wanted = !Fullscreen() && MonotonicNanos() - lastMotion_ < CursorIdleNanos;
    if (wanted != cursorShown_) {
      SDL_ShowCursor(wanted ? SDL_ENABLE : SDL_DISABLE);
      cursorShown_ = wanted;
    }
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

  void DestroyTextures() {
    if (steps_ != nullptr) {
      SDL_DestroyTexture(steps_);
      steps_ = nullptr;
    }
    if (texture_ != nullptr) {
      SDL_DestroyTexture(texture_);
      texture_ = nullptr;
    }
  }

  // Places the picture in the window's present size.
  void LayOut() {
    laidOut_ = true;
    if (surface_ != nullptr) {
      surface_ = SDL_GetWindowSurface(window_);
      if (surface_ == nullptr) {
        return;
      }
      picture_ = PictureRect(Size{surface_->w, surface_->h}, scaling_);
      scaler_.Layout(Size{picture_.width, picture_.height}, scaling_);
      SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
      wholeSurface_ = true;
      return;
    }
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    picture_ = PictureRect(Size{width, height}, scaling_);
    if (steps_ != nullptr) {
      SDL_DestroyTexture(steps_);
      steps_ = nullptr;
    }
    // Whole blocks, or a picture no larger than the frame, need no step between.
    const Size steps = SharpSteps(Size{picture_.width, picture_.height});
    if (scaling_ == Scaling::Sharp && targets_ &&
        (picture_.width % FrameWidth != 0 || picture_.height % FrameHeight != 0) &&
        (steps.width > 1 || steps.height > 1)) {
      steps_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 FrameWidth * steps.width, FrameHeight * steps.height);
      if (steps_ != nullptr) {
        SDL_SetTextureScaleMode(steps_, SDL_ScaleModeLinear);
      }
    }
  }

  // Once the cloud is on the screen, it becomes the window's icon.
  void SetIconOnce(const Machine& machine) {
    if (iconSet_) {
      return;
    }
    const auto icon = DrawIcon(machine.frame.data(), ColoursOf(machine.dac));
    if (!icon) {
      return;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon->data()), IconSize, IconSize,
                                           32, IconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface != nullptr) {
      SDL_SetWindowIcon(window_, surface);
      SDL_FreeSurface(surface);
    }
    iconSet_ = true;
  }

  void Present(const Machine& machine, int64_t due) {
    const int64_t started = MonotonicNanos();
    SetIconOnce(machine);
    if (!laidOut_) {
      LayOut();
    }
    if (surface_ != nullptr) {
      PresentSurface(machine);
    } else {
      PresentRendered(machine);
    }
    const int64_t returned = MonotonicNanos();
    if (timing_.NotePresent(started, returned, due) && SDL_RenderSetVSync(renderer_, 0) == 0) {
      timing_.StopVsync();
    }
    presentNanos_ += returned - started;
    ++presented_;
  }

  void PresentSurface(const Machine& machine) {
    if (surface_ == nullptr) {
      return;
    }
    Colours colours = ColoursOf(machine.dac);
    for (Rgb& colour : colours) {
      colour = SDL_MapRGB(surface_->format, RedOf(colour), GreenOf(colour), BlueOf(colour));
    }
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) {
      return;
    }
    const int pitch = surface_->pitch / 4;
    uint32_t* target = static_cast<uint32_t*>(surface_->pixels) +
                       static_cast<std::ptrdiff_t>(picture_.y) * pitch + picture_.x;
    const std::vector<Rect>& written = scaler_.Scale(machine.frame.data(), colours, target, pitch);
    if (SDL_MUSTLOCK(surface_)) {
      SDL_UnlockSurface(surface_);
    }
    if (wholeSurface_) {
      SDL_UpdateWindowSurface(window_);
      wholeSurface_ = false;
      return;
    }
    rects_.clear();
    for (const Rect& part : written) {
      rects_.push_back(SDL_Rect{picture_.x + part.x, picture_.y + part.y, part.width, part.height});
    }
    if (!rects_.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }
  }

  void PresentRendered(const Machine& machine) {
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
    SDL_Texture* shown = texture_;
    if (steps_ != nullptr && SDL_SetRenderTarget(renderer_, steps_) == 0) {
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      shown = steps_;
    }
    const SDL_Rect picture{picture_.x, picture_.y, picture_.width, picture_.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &picture);
    SDL_RenderPresent(renderer_);
  }

  std::string title_;
  Scaling scaling_;
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* steps_ = nullptr;  // the frame blown up by whole steps
  bool targets_ = false;
  SDL_Surface* surface_ = nullptr;
  SharpScaler scaler_;
  bool wholeSurface_ = true;
  std::vector<SDL_Rect> rects_;
  std::string driver_;
  std::string way_;
  bool laidOut_ = false;
  bool iconSet_ = false;
  Rect picture_;
  int64_t lastMotion_ = 0;
  bool cursorShown_ = true;
  VsyncTiming timing_{false};
  RetracePacer pacer_;
  uint64_t presented_ = 0;
  int64_t presentNanos_ = 0;
};

}  // namespace

std::unique_ptr<Presenter> MakeWindowPresenter(const std::string& title, Scaling scaling,
                                               std::string& whyNot) {
  auto presenter = std::make_unique<WindowPresenter>(title, scaling);
  if (!presenter->Open(whyNot)) {
    return nullptr;
  }
  return presenter;
}

}  // namespace host
