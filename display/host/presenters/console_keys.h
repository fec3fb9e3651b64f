// The virtual terminal's keyboard in raw mode: the PC's own scan codes (set 1), as the BIOS
// reads them, with nothing done by the kernel. So the program itself sees Ctrl-C and Ctrl-Break,
// and itself switches virtual terminals on Ctrl+Alt+Fn.
#pragma once

#include <cstdint>

namespace host {

enum class ConsoleKeyKind { None, Keystroke, CtrlBreak, SwitchTerminal };

struct ConsoleKey {
  ConsoleKeyKind kind = ConsoleKeyKind::None;
  uint16_t keystroke = 0;  // for a Keystroke: scan code over character
  int terminal = 0;        // for SwitchTerminal: the virtual terminal's number, from 1
  bool operator==(const ConsoleKey&) const = default;
};

// Reads scan codes one byte at a time, keeping what the modifiers and a prefix left.
class ConsoleKeyReader {
 public:
  // What the byte completes, if anything. A modifier alone and every release is nothing.
  ConsoleKey Read(uint8_t byte);

 private:
  bool ctrl_ = false;
  bool alt_ = false;
  bool shift_ = false;
  int pauseBytes_ = 0;     // of the Pause key's six, still to come
  bool extended_ = false;  // the last byte was E0
};

}  // namespace host
