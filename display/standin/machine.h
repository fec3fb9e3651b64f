// The parts of a PC that the demo relies on, as plain state: the mode 13h frame, the VGA DAC,
// the video mode, the BIOS keyboard buffer and the Ctrl-Break interrupt.
#pragma once

#include <array>
#include <cstdint>

#include "display/display.h"
#include "display/keystrokes.h"

namespace standin {

// 320x200 shown on a 4:3 monitor: each pixel 1.2 times as tall as wide. Every picture of the
// frame is fitted to this shape.
constexpr int AspectWidth = 320;
constexpr int AspectHeight = 240;

// The adapter's whole 64 KiB window at A000h; a 16-bit offset cannot leave it.
constexpr int FrameMemoryBytes = 65536;

// The DAC's write side: an index register and a data port that takes red, green and blue in
// turn and then moves to the next entry. Only the low 6 bits of a component are kept.
class Dac {
 public:
  void WriteIndex(uint8_t index);
  void WriteData(uint8_t value);
  void Load(int entry, uint8_t red, uint8_t green, uint8_t blue);
  const std::array<uint8_t, 3>& Entry(int index) const { return entries_[index]; }

 private:
  std::array<std::array<uint8_t, 3>, DacEntries> entries_{};
  uint8_t index_ = 0;
  uint8_t component_ = 0;
};

// A colour as 8-bit components, 0xRRGGBB.
using Rgb = uint32_t;
using Colours = std::array<Rgb, DacEntries>;

constexpr uint8_t RedOf(Rgb colour) {
  return static_cast<uint8_t>(colour >> 16);
}
constexpr uint8_t GreenOf(Rgb colour) {
  return static_cast<uint8_t>(colour >> 8);
}
constexpr uint8_t BlueOf(Rgb colour) {
  return static_cast<uint8_t>(colour);
}

// A 6-bit DAC component widened to 8 bits by repeating its top bits, so that 63 becomes 255.
constexpr uint8_t WidenComponent(uint8_t value) {
  return static_cast<uint8_t>((value << 2) | (value >> 4));
}

// What each colour index looks like through the DAC, each component widened.
Colours ColoursOf(const Dac& dac);

// The BIOS buffer holds up to 15 keystrokes; a keystroke typed into a full buffer is lost.
class KeyboardBuffer {
 public:
  static constexpr int Capacity = 15;
  void Store(uint16_t keystroke);
  bool Waiting() const { return count_ > 0; }
  uint16_t Take();
  int Count() const { return count_; }

 private:
  std::array<uint16_t, Capacity> keys_{};
  int head_ = 0;
  int count_ = 0;
};

struct Machine {
  std::array<uint8_t, FrameMemoryBytes> frame{};  // the first FrameBytes are shown
  Dac dac;
  uint8_t videoMode = VideoModeText;
  KeyboardBuffer keys;
  bool breakHooked = false;
  bool breakNoted = false;

  // Sets a video mode as the BIOS does: mode 13h clears the frame and loads the default palette.
  void SetMode(uint8_t mode);
  // What a PC BIOS does on Ctrl+Break: empty the buffer, raise the Ctrl-Break interrupt, store a
  // zero keystroke. The program's own handler only notes it.
  void PressCtrlBreak();
  // SetGreyPalette's port writes: for each entry in turn, its index to the index register and
  // then the same value three times, as red, green and blue.
  void WriteGreyPalette();
};

}  // namespace standin
