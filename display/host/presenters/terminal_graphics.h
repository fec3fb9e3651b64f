// The frame in exact pixels through a terminal's graphics protocol, each pixel a square of
// scale x scale screen pixels: the kitty graphics protocol, or sixel. Written here rather than
// through libsixel or libchafa: those take a whole image every time and choose their own
// palette, where the frame's colours are known, few and must come out exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/host/presenters/terminal_cells.h"
#include "display/host/presenters/terminal_layout.h"
#include "display/host/terminal_choice.h"

namespace host {

// The largest whole scale at which the picture fits, centred on cells, with a row to spare
// below it: a sixel image reaching the last row would scroll the screen. Scale 1 at the top
// left, its cells not known, when the terminal does not say its size in pixels; none when it
// says it is too small.
std::optional<TerminalPicture> FitPixels(const TerminalSize& terminal);

// A graphics protocol's pictures on one terminal: what was sent, so that only changes go.
class GraphicsScreen {
 public:
  // Through tmux, every picture goes wrapped for tmux to pass it on (AppendPassthrough), with
  // the move of the outer terminal's cursor to it, whose cells the pane's start at.
  explicit GraphicsScreen(Graphics protocol, bool throughTmux = false)
      : protocol_(protocol), throughTmux_(throughTmux) {}
  void PlacePane(int top, int left) {
    paneTop_ = top;
    paneLeft_ = left;
  }
  // Nothing shown can be relied on: the next update sends the whole picture.
  void Forget(const TerminalPicture& layout);
  // Appends what takes away a picture shown apart from the cells, which clearing the screen
  // would leave.
  void Withdraw(std::string& out);
  // Appends what turns the picture shown into the frame.
  void Update(const uint8_t* frame, const standin::Colours& colours, std::string& out);

 private:
  void UpdateKitty(const uint8_t* frame, const standin::Colours& colours, std::string& out);
  void UpdateSixel(const uint8_t* frame, const standin::Colours& colours, std::string& out);
  bool DeflatePicture(int scale);
  // Moves the cursor to the picture, and under tmux the outer terminal's too in what is
  // passed on, which starts at the place returned.
  size_t PlaceCursor(std::string& out) const;
  // Wraps what was appended to out from start on, through tmux.
  void PassOn(size_t start, std::string& out);

  Graphics protocol_;
  bool throughTmux_;
  int paneTop_ = 0;
  int paneLeft_ = 0;
  std::string wrapped_;
  TerminalPicture layout_;
  bool known_ = false;
  std::vector<standin::Rgb> shown_;  // FrameWidth x FrameHeight, as last sent
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> packed_;
};

// What erases the picture wherever the terminal was in the middle of one: the string
// terminator first, which ends a sequence a dropped frame left half sent. Built on first use,
// so a signal handler may write it once it has been asked for outside one.
const std::string& GraphicsErase(Graphics protocol, bool throughTmux = false);

}  // namespace host
