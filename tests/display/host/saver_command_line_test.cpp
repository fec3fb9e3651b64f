#include "display/host/saver_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// The hack's command line after its name, with XSCREENSAVER_WINDOW set to handed (or unset).
bool ReadWords(const char* handed, const std::vector<const char*>& words, HostSettings& settings,
               std::string& error) {
  std::vector<const char*> argv{"dotcloud"};
  argv.insert(argv.end(), words.begin(), words.end());
  return ReadSaverCommandLine(
      static_cast<int>(argv.size()), argv.data(),
      [handed](const char* name) {
        return std::string(name) == "XSCREENSAVER_WINDOW" ? handed : nullptr;
      },
      settings, error);
}

TEST(ReadSaverCommandLine, TakesTheWindowFromTheScreensaverTheOptionsOrItsOwn) {
  const struct {
    const char* handed;  // XSCREENSAVER_WINDOW, or null when unset
    std::vector<const char*> words;
    std::string presenter;
    unsigned long window;
    bool statistics;
  } cases[] = {
      {nullptr, {}, "window", 0, false},
      {"0x2a00007", {}, "saver", 0x2a00007, false},
      {"0x2a00007", {"--root"}, "saver", 0x2a00007, false},
      {nullptr, {"-root"}, "saver", 0, false},
      {nullptr, {"--root", "--fps"}, "saver", 0, true},
      {nullptr, {"-window-id", "1234"}, "saver", 1234, false},
      {"0x2a00007", {"--window-id", "0x51"}, "saver", 0x51, false},
      {"0x2a00007", {"-window"}, "window", 0x2a00007, false},
      {"44", {"-root", "-window"}, "window", 44, false},
      {"0x1fffffff", {}, "saver", 0x1fffffff, false},
      {nullptr, {"-window-id", "536870911"}, "saver", 0x1fffffff, false},
  };
  for (const auto& c : cases) {
    HostSettings settings;
    std::string error;
    ASSERT_TRUE(ReadWords(c.handed, c.words, settings, error)) << error;
    EXPECT_EQ(settings.presenter, c.presenter) << c.words.size();
    if (c.presenter == "saver") {
      EXPECT_EQ(settings.saverWindow, c.window);
    }
    EXPECT_EQ(settings.statistics, c.statistics);
  }
}

TEST(ReadSaverCommandLine, RefusesWhatIsNoWindowOrNoOption) {
  const struct {
    const char* handed;
    std::vector<const char*> words;
    const char* said;
  } cases[] = {
      {"nowhere", {}, "XSCREENSAVER_WINDOW must be a window id, not \"nowhere\""},
      {"0", {}, "XSCREENSAVER_WINDOW must be a window id"},
      {nullptr, {"-window-id"}, "-window-id must be followed by a window id"},
      {nullptr, {"-window-id", "-root"}, "not \"-root\""},
      {nullptr, {"-window-id", "12x"}, "not \"12x\""},
      {nullptr, {"-window-id", "99999999999999999999999"}, "-window-id must be"},
      // Past the protocol's 29 bits, where a cut would name another window.
      {"0x10000050d", {}, "XSCREENSAVER_WINDOW must be a window id, not \"0x10000050d\""},
      {"0x20000000", {}, "XSCREENSAVER_WINDOW must be a window id"},
      {nullptr, {"-window-id", "536870912"}, "not \"536870912\""},
      // Anything around the number.
      {" 0x50d", {}, "XSCREENSAVER_WINDOW must be a window id, not \" 0x50d\""},
      {"0x50d ", {}, "XSCREENSAVER_WINDOW must be a window id"},
      {"\t1234", {}, "XSCREENSAVER_WINDOW must be a window id"},
      {nullptr, {"-window-id", "+1234"}, "not \"+1234\""},
      {nullptr, {"-window-id", "0x"}, "-window-id must be"},
      {nullptr, {"-delay", "5"}, "a screensaver hack takes -root, -window, -window-id ID and -fps"},
  };
  for (const auto& c : cases) {
    HostSettings settings;
    std::string error;
    EXPECT_FALSE(ReadWords(c.handed, c.words, settings, error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace host
