// How Linux shows the stand-in PC: a window, a terminal or nothing at all. The stand-in keeps
// the pace; a presenter shows, waits and reads input when asked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/host/scaling.h"
#include "display/host/terminal_choice.h"
#include "display/standin/machine.h"

namespace host {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // The video mode has changed: mode 13h shows the frame, mode 03h returns to the console.
  virtual void ChangeMode(const standin::Machine& machine) = 0;
  // Shows the frame as it stands; the retrace waited for next begins at dueNanos.
  virtual void ShowFrame(const standin::Machine& machine, int64_t dueNanos) = 0;
  // Whether input can arrive while a retrace is awaited.
  virtual bool InputWhileWaiting() const { return true; }
  // Whether WaitUntil returns early by itself once input has come.
  virtual bool WaitEndsOnInput() const { return false; }
  // Returns by that CLOCK_MONOTONIC moment, at once for one already past.
  virtual void WaitUntil(int64_t nanos) = 0;
  // Reads pending input without waiting.
  virtual void PollInput(standin::Machine& machine) = 0;
  // The keyboard buffer is being emptied after a Ctrl-Break: drop what was typed ahead too.
  virtual void DiscardInput() {}
  // Gives back whatever was taken over (window, terminal state). Safe to call more than once.
  virtual void Shut() = 0;
  // What the statistics line says after the pacing; empty when nothing more is kept.
  virtual std::string Statistics() const { return {}; }
};

// No device: paced, its waits sleep.
std::unique_ptr<Presenter> MakeHeadlessPresenter();
// How the settings ask the window to show the frame.
struct WindowChoice {
  Scaling scaling = Scaling::Sharp;
  bool fullscreen = false;  // from the start; Alt+Enter still toggles it
};

// Null with the reason filled in when no window can be opened.
std::unique_ptr<Presenter> MakeWindowPresenter(const std::string& title, const WindowChoice& choice,
                                               std::string& whyNot);
// Draws into the X window of that id, or the root window for 0, reading no input. Null with the
// reason filled in when the display or the window cannot be drawn on.
std::unique_ptr<Presenter> MakeSaverPresenter(unsigned long window, std::string& whyNot);
// Null with the reason filled in when standard input and output are not one terminal. What the
// choice leaves open is decided from the environment.
std::unique_ptr<Presenter> MakeTerminalPresenter(const TerminalChoice& choice, std::string& whyNot);

}  // namespace host
