#include "display/host/presenters/console_keys.h"

#include "display/standin/keystroke_makers.h"

namespace host {
namespace {

constexpr uint8_t ReleaseBit = 0x80;
constexpr uint8_t ExtendedPrefix = 0xE0;
// The Pause key's six bytes begin with it; with Ctrl held the keyboard sends Break instead.
constexpr uint8_t PausePrefix = 0xE1;
constexpr int PauseFollowingBytes = 5;

constexpr uint8_t CtrlCode = 0x1D;
constexpr uint8_t AltCode = 0x38;
constexpr uint8_t LeftShiftCode = 0x2A;
constexpr uint8_t RightShiftCode = 0x36;
constexpr uint8_t CapsLockCode = 0x3A;
constexpr uint8_t NumLockCode = 0x45;
// Scroll Lock; after E0 it is Break, which the keyboard sends for Ctrl+Pause.
constexpr uint8_t ScrollLockCode = 0x46;
constexpr uint8_t CCode = 0x2E;
constexpr uint8_t F1Code = 0x3B;
constexpr uint8_t F10Code = 0x44;
constexpr uint8_t F11Code = 0x57;
constexpr uint8_t F12Code = 0x58;
// E0 2A and E0 36: the shifts a keyboard sends around a grey key, no key of their own.
constexpr uint8_t FakeShiftCodes[] = {LeftShiftCode, RightShiftCode};

// The US layout's characters for the codes from 02h (1) to 35h (/), as the BIOS stores them.
constexpr char Plain[] = "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./";
constexpr char Shifted[] = "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?";
constexpr uint8_t FirstCharacterCode = 0x02;
constexpr uint8_t LastCharacterCode = 0x35;
constexpr uint8_t EscCode = 0x01;
constexpr uint8_t SpaceCode = 0x39;

int FunctionKeyNumber(uint8_t code) {
  if (code >= F1Code && code <= F10Code) {
    return code - F1Code + 1;
  }
  if (code == F11Code || code == F12Code) {
    return code - F11Code + 11;
  }
  return 0;
}

uint8_t CharacterOf(uint8_t code, bool shift, bool ctrl) {
  if (code == EscCode) {
    return 0x1B;
  }
  if (code == SpaceCode) {
    return ' ';
  }
  if (code < FirstCharacterCode || code > LastCharacterCode) {
    return 0;
  }
  const auto character = static_cast<uint8_t>((shift ? Shifted : Plain)[code - FirstCharacterCode]);
  // Ctrl with a letter is its control character, as the BIOS gives it.
  if (ctrl && character >= 'a' && character <= 'z') {
    return static_cast<uint8_t>(character - 'a' + 1);
  }
  return character;
}

}  // namespace

ConsoleKey ConsoleKeyReader::Read(uint8_t byte) {
  if (pauseBytes_ > 0) {
    --pauseBytes_;
    return {};
  }
  if (byte == PausePrefix) {
    pauseBytes_ = PauseFollowingBytes;
    // Pause with Ctrl held is Break, whichever way the keyboard says it.
    return ctrl_ ? ConsoleKey{ConsoleKeyKind::CtrlBreak} : ConsoleKey{};
  }
  if (byte == ExtendedPrefix) {
    extended_ = true;
    return {};
  }
  const bool extended = extended_;
  extended_ = false;
  const bool released = (byte & ReleaseBit) != 0;
  const auto code = static_cast<uint8_t>(byte & ~ReleaseBit);
  if (code == CtrlCode) {
    ctrl_ = !released;
    return {};
  }
  if (code == AltCode) {
    alt_ = !released;
    return {};
  }
  if (extended && (code == FakeShiftCodes[0] || code == FakeShiftCodes[1])) {
    return {};
  }
  if (code == LeftShiftCode || code == RightShiftCode) {
    shift_ = !released;
    return {};
  }
  if (released || code == CapsLockCode || code == NumLockCode ||
      (code == ScrollLockCode && !extended)) {
    return {};
  }
  if (code == ScrollLockCode && extended) {
    return ConsoleKey{ConsoleKeyKind::CtrlBreak};
  }
  if (ctrl_ && alt_ && !extended) {
    if (const int number = FunctionKeyNumber(code); number > 0) {
      return ConsoleKey{ConsoleKeyKind::SwitchTerminal, 0, number};
    }
  }
  if (ctrl_ && !extended && code == CCode) {
    return ConsoleKey{ConsoleKeyKind::CtrlBreak};
  }
  const uint8_t character = extended ? 0 : CharacterOf(code, shift_, ctrl_);
  return ConsoleKey{ConsoleKeyKind::Keystroke, standin::KeystrokeOf(code, character)};
}

}  // namespace host
