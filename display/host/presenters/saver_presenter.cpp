// The frame drawn into a window someone else owns, as a screensaver hack draws: XScreenSaver's
// window, one handed over by its id, or the root window. The window is never ours to change, so
// it is drawn with Xlib alone, at whatever size it has, with the same sharp 4:3 scaling as our
// own window on the processor. No keyboard is read: the screensaver owns the input.
#include <cstdint>
#include <string>
#include <vector>

#include "display/host/presenters/presenter.h"
#include "display/host/presenters/sharp_scaler.h"
#include "display/host/presenters/window_layout.h"
#include "display/host/program_exit.h"
#include "display/standin/retrace_schedule.h"

// Last: Xlib defines None, Bool and Status as macros, which would rename words of our headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace host {
namespace {

// The masks of the only visuals drawn on: 8 bits a channel at byte boundaries, which the
// scaler's blending takes for granted.
constexpr unsigned long RedMask = 0xff0000;
constexpr unsigned long GreenMask = 0x00ff00;
constexpr unsigned long BlueMask = 0x0000ff;
constexpr int PixelBits = 32;

// A request that reaches the window after it went away is answered with an error, which is no
// reason to end: its DestroyNotify follows.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

class SaverPresenter final : public Presenter {
 public:
  explicit SaverPresenter(unsigned long window) : window_(window) {}
  ~SaverPresenter() override { Shut(); }

  bool Open(std::string& whyNot) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
      whyNot = "cannot open the X display " + std::string(XDisplayName(nullptr));
      return false;
    }
    if (window_ == 0) {
      window_ = DefaultRootWindow(display_);
    }
    XSetErrorHandler(IgnoreXError);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window_, &attributes) == 0) {
      whyNot = "there is no window " + std::to_string(window_) + " on the X display";
      Shut();
      return false;
    }
    if (attributes.visual->c_class != TrueColor || attributes.visual->red_mask != RedMask ||
        attributes.visual->green_mask != GreenMask || attributes.visual->blue_mask != BlueMask ||
        attributes.depth < 24) {
      whyNot = "the window's visual is not 24-bit true colour";
      Shut();
      return false;
    }
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    // Only what the window's own events tell about its size; its input is not ours.
    XSelectInput(display_, window_, StructureNotifyMask | ExposureMask);
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    Resize(Size{attributes.width, attributes.height});
    return true;
  }

  void ChangeMode(const standin::Machine& machine) override {
    if (machine.videoMode == VideoModeGraphics) {
      whole_ = true;
      Draw(machine);
    }
  }

  void ShowFrame(const standin::Machine& machine, int64_t) override {
    if (machine.videoMode == VideoModeGraphics) {
      Draw(machine);
    }
  }

  bool InputWhileWaiting() const override { return false; }
  void WaitUntil(int64_t nanos) override { standin::SleepUntil(nanos); }

  void PollInput(standin::Machine&) override {
    while (display_ != nullptr && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ConfigureNotify) {
        Resize(Size{event.xconfigure.width, event.xconfigure.height});
      } else if (event.type == Expose) {
        whole_ = true;
      } else if (event.type == DestroyNotify && event.xdestroywindow.window == window_) {
        // Nothing left to draw in: the screensaver is done with us, so no failure either.
        EndProgram(0);
      }
    }
  }

  void Shut() override {
    if (display_ == nullptr) {
      return;
    }
    if (image_ != nullptr) {
      image_->data = nullptr;  // the pixels are ours, not Xlib's to free
      XDestroyImage(image_);
      image_ = nullptr;
    }
    if (gc_ != nullptr) {
      XFreeGC(display_, gc_);
      gc_ = nullptr;
    }
    XCloseDisplay(display_);
    display_ = nullptr;
  }

 private:
  void Resize(Size size) {
    if (size == size_ && image_ != nullptr) {
      return;
    }
    size_ = size;
    picture_ = PictureRect(size_, Scaling::Sharp);
    scaler_.Layout(Size{picture_.width, picture_.height}, Scaling::Sharp);
    pixels_.assign(static_cast<size_t>(size_.width) * static_cast<size_t>(size_.height), 0);
    if (image_ != nullptr) {
      image_->data = nullptr;
      XDestroyImage(image_);
    }
    image_ =
        XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                     reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(size_.width),
                     static_cast<unsigned>(size_.height), PixelBits, size_.width * 4);
    whole_ = true;
  }

  void Draw(const standin::Machine& machine) {
    if (image_ == nullptr || picture_.width <= 0 || picture_.height <= 0) {
      return;
    }
    const standin::Colours colours = standin::ColoursOf(machine.dac);
    uint32_t* target =
        pixels_.data() + static_cast<std::ptrdiff_t>(picture_.y) * size_.width + picture_.x;
    const auto written = scaler_.Scale(machine.frame.data(), colours, target, size_.width);
    if (whole_) {
      XPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(size_.width),
                static_cast<unsigned>(size_.height));
      whole_ = false;
    } else {
      for (const auto& part : written) {
        XPutImage(display_, window_, gc_, image_, picture_.x + part.x, picture_.y + part.y,
                  picture_.x + part.x, picture_.y + part.y, static_cast<unsigned>(part.width),
                  static_cast<unsigned>(part.height));
      }
    }
    XFlush(display_);
  }

  unsigned long window_;
  Display* display_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  Size size_;
  Rect picture_;
  SharpScaler scaler_;
  std::vector<uint32_t> pixels_;
  bool whole_ = true;
};

}  // namespace

std::unique_ptr<Presenter> MakeSaverPresenter(unsigned long window, std::string& whyNot) {
  auto presenter = std::make_unique<SaverPresenter>(window);
  if (!presenter->Open(whyNot)) {
    return nullptr;
  }
  return presenter;
}

}  // namespace host
