#include "display/standin/machine.h"

namespace standin {

void Dac::WriteIndex(uint8_t index) {
  index_ = index;
  component_ = 0;
}

void Dac::WriteData(uint8_t value) {
  entries_[index_][component_] = static_cast<uint8_t>(value & 0x3F);
  if (++component_ == 3) {
    component_ = 0;
    index_ = static_cast<uint8_t>(index_ + 1);
  }
}

void Dac::Load(int entry, uint8_t red, uint8_t green, uint8_t blue) {
  entries_[entry] = {static_cast<uint8_t>(red & 0x3F), static_cast<uint8_t>(green & 0x3F),
                     static_cast<uint8_t>(blue & 0x3F)};
}

void KeyboardBuffer::Store(uint16_t keystroke) {
  if (count_ == Capacity) {
    return;
  }
  keys_[(head_ + count_) % Capacity] = keystroke;
  ++count_;
}

uint16_t KeyboardBuffer::Take() {
  if (count_ == 0) {
    return 0;
  }
  const uint16_t keystroke = keys_[head_];
  head_ = (head_ + 1) % Capacity;
  --count_;
  return keystroke;
}

namespace {

// The VGA BIOS palette of mode 13h: 16 CGA colours, a 16-step grey ramp, then a 24-hue wheel
// at three saturations for each of three intensities, and 8 black entries.
void LoadDefaultPalette(Dac& dac) {
  static constexpr uint8_t Cga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                         {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                         {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                         {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static constexpr uint8_t Greys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                        28, 32, 36, 40, 45, 50, 56, 63};
  // Component levels, low to high, for each intensity and saturation.
  static constexpr uint8_t Levels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // The wheel from blue through magenta, red, yellow, green and cyan, as level indices.
  static constexpr uint8_t Wheel[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  int entry = 0;
  for (const auto& colour : Cga) {
    dac.Load(entry++, colour[0], colour[1], colour[2]);
  }
  for (uint8_t grey : Greys) {
    dac.Load(entry++, grey, grey, grey);
  }
  for (const auto& level : Levels) {
    for (const auto& hue : Wheel) {
      dac.Load(entry++, level[hue[0]], level[hue[1]], level[hue[2]]);
    }
  }
  while (entry < DacEntries) {
    dac.Load(entry++, 0, 0, 0);
  }
}

}  // namespace

Colours ColoursOf(const Dac& dac) {
  Colours colours{};
  for (int i = 0; i < DacEntries; ++i) {
    const auto& entry = dac.Entry(i);
    colours[i] = Rgb{WidenComponent(entry[0])} << 16 | Rgb{WidenComponent(entry[1])} << 8 |
                 WidenComponent(entry[2]);
  }
  return colours;
}

void Machine::SetMode(uint8_t mode) {
  videoMode = mode;
  if (mode == VideoModeGraphics) {
    frame.fill(0);
    LoadDefaultPalette(dac);
  }
}

void Machine::PressCtrlBreak() {
  while (keys.Waiting()) {
    keys.Take();
  }
  if (breakHooked) {
    breakNoted = true;
  }
  keys.Store(CtrlBreakKeystroke);
}

void Machine::WriteGreyPalette() {
  for (int i = 0; i < DacEntries; ++i) {
    const auto level = static_cast<uint8_t>(i);
    dac.WriteIndex(level);
    dac.WriteData(level);
    dac.WriteData(level);
    dac.WriteData(level);
  }
}

}  // namespace standin
