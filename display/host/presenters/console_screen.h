// A console's screen as the console presenter draws on it: through DRM/KMS, or the framebuffer
// device where there is no DRM. The picture is kept whole in memory and put from there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/host/presenters/window_layout.h"

namespace host {

class ConsoleScreen {
 public:
  virtual ~ConsoleScreen() = default;

  virtual Size Mode() const = 0;
  // Whether a picture can be put now: not while the last one waits for its page flip.
  virtual bool Ready() const { return true; }
  // Puts the picture, Mode()'s size with its width for pitch, whose rows from firstRow to
  // endRow changed since the last put.
  virtual void Put(const uint32_t* picture, int firstRow, int endRow) = 0;
  // A descriptor that becomes readable when the screen has news (a flip done), or -1.
  virtual int EventDescriptor() const { return -1; }
  // Reads that news without waiting.
  virtual void TakeEvents() {}
  // The virtual terminal is switched away: the display goes to whoever takes it next.
  virtual void Release() = 0;
  // It is back: the display is ours again, false with why not when it cannot be taken.
  virtual bool TakeBack(std::string& whyNot) = 0;
  // What the statistics line says of it.
  virtual std::string Describe() const = 0;
};

// The screen of the first DRM device with a screen connected: its preferred mode, two dumb
// buffers put by page flips. Null with why not in one clause; noDevice set when there is no DRM
// device at all, for the framebuffer to be tried instead.
std::unique_ptr<ConsoleScreen> OpenDrmScreen(std::string& whyNot, bool& noDevice);

// The framebuffer device /dev/fb0, drawn on directly. Null with why not in one clause.
std::unique_ptr<ConsoleScreen> OpenFramebufferScreen(std::string& whyNot);

// Puts back the display controller a DRM screen took as it was, and lets another program take
// the device, for an end from a signal handler: async-signal-safe. The framebuffer needs none.
void GiveBackDrmScreen();

}  // namespace host
