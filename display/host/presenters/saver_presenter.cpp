// The frame drawn into a window someone else owns, as a screensaver hack draws: XScreenSaver's
// window, one handed over by its id, or the root window. The window is never ours to change, so
// it is drawn with Xlib alone, at whatever size it has, with the same sharp 4:3 scaling as our
// own window on the processor. No keyboard is read: the screensaver owns the input.
#include <csignal>
#include <cstdlib>
#include <string>

#include "display/host/presenters/presenter_table.h"
#include "display/host/presenters/x_server_loss.h"
#include "display/host/program_exit.h"
#include "display/standin/quoted_value.h"
#include "display/standin/retrace_schedule.h"

// Last: it brings in Xlib.
#include "display/host/presenters/x_picture.h"

namespace host {
namespace {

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
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr) {
      whyNot = "cannot open the X display: DISPLAY is not set";
      return false;
    }
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
      whyNot = "cannot open display " + standin::QuoteValue(name);
      return false;
    }
    EndWhenXServerGoes();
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
    if (!XPicture::Suits(display_, attributes, false)) {
      whyNot = "the window's visual is not 24-bit true colour in this machine's byte order";
      Shut();
      return false;
    }
    // Only what the window's own events tell about its size; its input is not ours.
    XSelectInput(display_, window_, StructureNotifyMask | ExposureMask);
    picture_.Open(display_, window_, attributes, Scaling::Sharp);
    return true;
  }

  void ChangeShownMode(const standin::Machine& machine) override {
    if (machine.videoMode == VideoModeGraphics) {
      picture_.DrawWholeNext();
      picture_.Draw(machine);
    }
  }

  void ShowFrame(const standin::Machine& machine, int64_t) override {
    if (machine.videoMode == VideoModeGraphics) {
      picture_.Draw(machine);
    }
  }

  bool InputWhileWaiting() const override { return false; }
  void WaitUntil(int64_t nanos) override { standin::SleepUntil(nanos); }

  void PollInput(standin::Machine&) override {
    while (display_ != nullptr && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ConfigureNotify) {
        picture_.Resize(Size{event.xconfigure.width, event.xconfigure.height});
      } else if (event.type == Expose) {
        picture_.DrawWholeNext();
      } else if (event.type == DestroyNotify && event.xdestroywindow.window == window_) {
        // Nothing left to draw in: the screensaver is done with us, so no failure either.
        EndProgram(0);
      }
    }
  }

  // The way a screensaver is stopped, and so no failure of the hack's.
  // The way a screensaver stops a hack, answered as every hack does, so that XScreenSaver logs
  // a hack that ended normally with SIGTERM.
  bool EndsBySignal(int signal) const override { return signal == SIGTERM; }

  void Shut() override {
    if (display_ == nullptr) {
      return;
    }
    if (XServerLost()) {
      // The connection is gone; the process ends now and takes what was left with it.
      display_ = nullptr;
      return;
    }
    picture_.Close();
    XCloseDisplay(display_);
    display_ = nullptr;
  }

 private:
  unsigned long window_;
  Display* display_ = nullptr;
  XPicture picture_;
};

}  // namespace

std::unique_ptr<Presenter> MakeSaverPresenter(const HostSettings& settings, std::string& whyNot) {
  auto presenter = std::make_unique<SaverPresenter>(settings.saverWindow);
  if (!presenter->Open(whyNot)) {
    return nullptr;
  }
  return presenter;
}

}  // namespace host
