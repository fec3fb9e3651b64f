#include "display/host/presenters/window_canvas.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "display/host/presenters/window_system.h"

// Last: they bring in Xlib.
#include <SDL_syswm.h>

#include "display/host/presenters/x_picture.h"

namespace host {
namespace {

// The texture's pixels are ARGB: every one fully opaque.
constexpr uint32_t OpaqueAlpha = 0xFF000000u;

}  // namespace

WindowCanvas::WindowCanvas() = default;
WindowCanvas::~WindowCanvas() = default;

// A renderer that the graphics hardware runs, else the window's own pixels scaled by us.
bool WindowCanvas::Open(SDL_Window* window, Scaling scaling) {
  window_ = window;
  scaling_ = scaling;
  const bool named = std::getenv("SDL_RENDER_DRIVER") != nullptr;
  if (named || MayHaveGraphicsHardware()) {
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  }
  if (renderer_ != nullptr && !named && IsSoftwareOpenGl()) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (renderer_ == nullptr && !named && (UseXPicture() || UseWindowSurface())) {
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
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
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

// On X11 the window's pixels go with Xlib: SDL's shared image would have every frame wait for
// the server to answer that it has read it.
bool WindowCanvas::UseXPicture() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0 ||
      !XPicture::Suits(info.info.x11.display, attributes, true)) {
    return false;
  }
  xPicture_ = std::make_unique<XPicture>();
  xPicture_->Open(info.info.x11.display, info.info.x11.window, attributes, scaling_);
  way_ = "X image";
  return true;
}

// The window surface SDL offers elsewhere, written straight: left to itself SDL would put the
// window's pixels through OpenGL too.
bool WindowCanvas::UseWindowSurface() {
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

void WindowCanvas::Close() {
  DestroyTextures();
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  xPicture_.reset();
  surface_ = nullptr;
  window_ = nullptr;
}

bool WindowCanvas::StopVsync() {
  if (SDL_RenderSetVSync(renderer_, 0) != 0) {
    return false;
  }
  vsync_ = false;
  return true;
}

void WindowCanvas::Redraw() {
  if (xPicture_) {
    xPicture_->DrawWholeNext();
  } else if (surface_ != nullptr) {
    SDL_UpdateWindowSurface(window_);
  }
}

void WindowCanvas::Draw(const standin::Machine& machine) {
  if (!laidOut_) {
    LayOut();
  }
  if (xPicture_) {
    xPicture_->Draw(machine);
  } else if (surface_ != nullptr) {
    DrawSurface(machine);
  } else {
    DrawRendered(machine);
  }
}

void WindowCanvas::DestroyTextures() {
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
void WindowCanvas::LayOut() {
  laidOut_ = true;
  if (xPicture_) {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    xPicture_->Resize(Size{width, height});
    xPicture_->DrawWholeNext();
    return;
  }
  if (surface_ != nullptr) {
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) {
      return;
    }
    picture_ = PictureRect(Size{surface_->w, surface_->h}, scaling_);
    scaler_.Layout(Size{picture_.width, picture_.height}, scaling_ == Scaling::Whole);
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
  const Size steps = standin::SharpSteps(Size{picture_.width, picture_.height});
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

void WindowCanvas::DrawSurface(const standin::Machine& machine) {
  if (surface_ == nullptr) {
    return;
  }
  standin::Colours colours = standin::ColoursOf(machine.dac);
  for (standin::Rgb& colour : colours) {
    colour = SDL_MapRGB(surface_->format, standin::RedOf(colour), standin::GreenOf(colour),
                        standin::BlueOf(colour));
  }
  if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) {
    return;
  }
  const int pitch = surface_->pitch / 4;
  uint32_t* target = static_cast<uint32_t*>(surface_->pixels) +
                     static_cast<std::ptrdiff_t>(picture_.y) * pitch + picture_.x;
  const std::span<const Rect> written =
      scaler_.Scale(machine.frame.data(), colours, target, pitch, standin::FrameWrites());
  if (SDL_MUSTLOCK(surface_)) {
    SDL_UnlockSurface(surface_);
  }
  if (wholeSurface_) {
    SDL_UpdateWindowSurface(window_);
    wholeSurface_ = false;
    return;
  }
  // Each as it is: the X server copies only those pixels, where bands would have it copy many
  // times more for fewer requests.
  rects_.clear();
  for (const Rect& part : written) {
    rects_.push_back(SDL_Rect{picture_.x + part.x, picture_.y + part.y, part.width, part.height});
  }
  if (!rects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }
}

void WindowCanvas::DrawRendered(const standin::Machine& machine) {
  standin::Colours colours = standin::ColoursOf(machine.dac);
  for (standin::Rgb& colour : colours) {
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

}  // namespace host
