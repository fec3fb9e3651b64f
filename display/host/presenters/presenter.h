// How the host shows the emulated PC: a window, a terminal or nothing at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/standin/machine.h"
#include "display/host/presenters/window_layout.h"
#include "display/host/terminal_choice.h"

namespace host {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // The video mode has changed: mode 13h shows the frame, mode 03h returns to the console.
  virtual void ChangeMode(const Machine& machine) = 0;
  // Shows the frame as it stands, then returns when the next retrace begins; input that arrives
  // meanwhile reaches the machine's keyboard buffer.
  virtual void AwaitRetrace(Machine& machine) = 0;
  // Reads pending input without waiting.
  virtual void PollInput(Machine& machine) = 0;
  // The keyboard buffer is being emptied after a Ctrl-Break: drop what was typed ahead too.
  virtual void DiscardInput() {}
  // Gives back whatever was taken over (window, terminal state). Safe to call more than once.
  virtual void Shut() = 0;
  // Frames shown, late and their pacing, for the statistics line; empty when not kept.
  virtual std::string Statistics() const { return {}; }
};

// Paced: retraces at the VGA's rate instead of as soon as they are waited for.
std::unique_ptr<Presenter> MakeHeadlessPresenter(bool paced);
// Null with the reason filled in when no window can be opened.
std::unique_ptr<Presenter> MakeWindowPresenter(const std::string& title, Scaling scaling,
                                               std::string& whyNot);
// Null with the reason filled in when standard input and output are not one terminal. What the
// choice leaves open is decided from the environment.
std::unique_ptr<Presenter> MakeTerminalPresenter(const TerminalChoice& choice, std::string& whyNot);

}  // namespace host
