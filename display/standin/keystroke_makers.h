// Keystrokes for the keys a front end reads, as a PC BIOS would have stored them.
#pragma once

#include <cstdint>

#include "display/keystrokes.h"

namespace standin {

// The scan code of a key the front end cannot name: the Esc key's. The demo only asks whether
// a key is waiting.
constexpr uint8_t UnnamedScanCode = 0x01;

// Scan code over character. Never the Ctrl-Break keystroke: a key with neither is stored with
// the unnamed scan code.
constexpr uint16_t KeystrokeOf(uint8_t scanCode, uint8_t character) {
  const auto keystroke = static_cast<uint16_t>(scanCode << 8 | character);
  return keystroke != CtrlBreakKeystroke ? keystroke : static_cast<uint16_t>(UnnamedScanCode << 8);
}

}  // namespace standin
