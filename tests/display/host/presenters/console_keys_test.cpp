#include "display/host/presenters/console_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/keystrokes.h"

namespace host {
namespace {

// What a run of scan codes comes to: every key that is not None, in order.
std::vector<ConsoleKey> KeysOf(const std::vector<uint8_t>& bytes) {
  ConsoleKeyReader reader;
  std::vector<ConsoleKey> keys;
  for (const uint8_t byte : bytes) {
    if (const ConsoleKey key = reader.Read(byte); key.kind != ConsoleKeyKind::None) {
      keys.push_back(key);
    }
  }
  return keys;
}

constexpr ConsoleKey Break{ConsoleKeyKind::CtrlBreak};

constexpr ConsoleKey Keystroke(uint16_t keystroke) {
  return ConsoleKey{ConsoleKeyKind::Keystroke, keystroke};
}

constexpr ConsoleKey Switch(int terminal) {
  return ConsoleKey{ConsoleKeyKind::SwitchTerminal, 0, terminal};
}

TEST(ConsoleKeyReader, GivesKeysBreaksAndSwitchesAsTheBiosAndTheConsoleWould) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<ConsoleKey> keys;
  };
  const Case cases[] = {
      {"space, pressed and released", {0x39, 0xB9}, {Keystroke(SpaceBarKeystroke)}},
      {"Esc", {0x01, 0x81}, {Keystroke(EscKeystroke)}},
      {"Enter", {0x1C, 0x9C}, {Keystroke(EnterKeystroke)}},
      {"a, then A with Shift",
       {0x1E, 0x9E, 0x2A, 0x1E, 0x9E, 0xAA},
       {Keystroke(0x1E61), Keystroke(0x1E41)}},
      {"modifiers and locks alone",
       {0x2A, 0xAA, 0x1D, 0x9D, 0x38, 0xB8, 0x3A, 0xBA, 0x45, 0xC5},
       {}},
      {"Ctrl-C", {0x1D, 0x2E, 0xAE, 0x9D}, {Break}},
      {"C after Ctrl was let go", {0x1D, 0x9D, 0x2E, 0xAE}, {Keystroke(0x2E63)}},
      {"right Ctrl-C", {0xE0, 0x1D, 0x2E, 0xAE, 0xE0, 0x9D}, {Break}},
      {"Ctrl-Break, as the keyboard sends it", {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}, {Break}},
      {"Ctrl and the Pause key's own six bytes",
       {0x1D, 0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x9D},
       {Break}},
      {"Pause alone, then a key",
       {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x39},
       {Keystroke(SpaceBarKeystroke)}},
      {"Scroll Lock is no Break", {0x46, 0xC6}, {}},
      {"an arrow key, with its fake shift",
       {0xE0, 0x2A, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0xAA},
       {Keystroke(0x4800)}},
      {"Ctrl+Alt+F2", {0x1D, 0x38, 0x3C, 0xBC, 0xB8, 0x9D}, {Switch(2)}},
      {"Ctrl+Alt+F12", {0x1D, 0x38, 0x58}, {Switch(12)}},
      {"Alt+F2 is a key", {0x38, 0x3C}, {Keystroke(0x3C00)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeysOf(c.bytes), c.keys) << c.what;
  }
}

}  // namespace
}  // namespace host
