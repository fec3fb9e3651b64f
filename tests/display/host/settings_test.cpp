#include "display/host/settings.h"
#include "display/standin/control_values.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace host {
namespace {

struct Environment {
  std::map<std::string, std::string> variables;
  EnvironmentLookup Lookup() const {
    return [this](const char* name) -> const char* {
      const auto found = variables.find(name);
      return found == variables.end() ? nullptr : found->second.c_str();
    };
  }
};

TEST(SettingsTest, NothingSetMeansAutomaticWithTheLocalClock) {
  HostSettings settings;
  std::string error;
  ASSERT_TRUE(ReadHostSettings(Environment{}.Lookup(), settings, error));
  EXPECT_EQ(settings.presenter, "");
  EXPECT_FALSE(settings.clock);
  EXPECT_FALSE(settings.keyAfter);
  EXPECT_FALSE(settings.breakAfter);
  EXPECT_TRUE(settings.captureDirectory.empty());
  EXPECT_EQ(settings.scaling, Scaling::Sharp);
  EXPECT_FALSE(settings.fullscreen);
}

TEST(SettingsTest, ReadsEveryVariable) {
  const Environment environment{{{"DOTCLOUD_DISPLAY", "headless"},
                                 {"DOTCLOUD_CLOCK", "23:59:59.99"},
                                 {"DOTCLOUD_KEY_AFTER", "720"},
                                 {"DOTCLOUD_BREAK_AFTER", "0"},
                                 {"DOTCLOUD_CAPTURE", "."},
                                 {"DOTCLOUD_STATS", "1"},
                                 {"DOTCLOUD_SCALING", "whole"},
                                 {"DOTCLOUD_TERMINAL", "256,ascii"},
                                 {"DOTCLOUD_FULLSCREEN", "1"}}};
  HostSettings settings;
  std::string error;
  ASSERT_TRUE(ReadHostSettings(environment.Lookup(), settings, error)) << error;
  EXPECT_EQ(settings.presenter, "headless");
  ASSERT_TRUE(settings.clock);
  EXPECT_EQ(settings.clock->hours, 23);
  EXPECT_EQ(settings.clock->minutes, 59);
  EXPECT_EQ(settings.clock->seconds, 59);
  EXPECT_EQ(settings.clock->hundredths, 99);
  EXPECT_EQ(settings.keyAfter, 720u);
  EXPECT_EQ(settings.breakAfter, 0u);
  EXPECT_EQ(settings.captureDirectory, ".");
  EXPECT_TRUE(settings.statistics);
  EXPECT_EQ(settings.scaling, Scaling::Whole);
  EXPECT_TRUE(settings.fullscreen);
  EXPECT_EQ(settings.terminal,
            (TerminalChoice{Graphics::None, ColourDepth::Colours256, Charset::Ascii}));
}

TEST(SettingsTest, TerminalChoiceTakesOnePictureAndOneCharacterSet) {
  const struct {
    const char* text;
    std::optional<TerminalChoice> choice;
  } cases[] = {
      {"kitty", TerminalChoice{Graphics::Kitty, {}, {}}},
      {"sixel", TerminalChoice{Graphics::Sixel, {}, {}}},
      {"24bit", TerminalChoice{Graphics::None, ColourDepth::Direct, {}}},
      {"256", TerminalChoice{Graphics::None, ColourDepth::Colours256, {}}},
      {"16", TerminalChoice{Graphics::None, ColourDepth::Colours16, {}}},
      {"8", TerminalChoice{Graphics::None, ColourDepth::Colours8, {}}},
      {"mono", TerminalChoice{Graphics::None, ColourDepth::Monochrome, {}}},
      {"ascii", TerminalChoice{{}, {}, Charset::Ascii}},
      {"utf8", TerminalChoice{{}, {}, Charset::Utf8}},
      {"ascii,16", TerminalChoice{Graphics::None, ColourDepth::Colours16, Charset::Ascii}},
      {"mono,utf8", TerminalChoice{Graphics::None, ColourDepth::Monochrome, Charset::Utf8}},
      {"", {}},
      {",", {}},
      {"256,", {}},
      {",256", {}},
      {"256,16", {}},
      {"kitty,sixel", {}},
      {"ascii,utf8", {}},
      {"256 ", {}},
      {"KITTY", {}},
      {"24-bit", {}},
      {"2", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseTerminalChoice(c.text), c.choice) << '"' << c.text << '"';
  }
}

TEST(SettingsTest, ClockFieldsAreCheckedOneByOne) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"00:00:00.00", true},
      {"23:59:59.99", true},
      {"24:00:00.00", false},
      {"25:00:00.00", false},
      {"12:60:00.00", false},
      {"12:00:60.00", false},
      {"12:34:56", false},
      {"12:34:56.7", false},
      {"12:34:56.789", false},
      {"1:02:03.04", false},
      {"12-34-56.78", false},
      {"ab:cd:ef.gh", false},
      {"", false},
      {" 12:34:56.78", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(standin::ParseClock(c.text).has_value(), c.valid) << '"' << c.text << '"';
  }
}

TEST(SettingsTest, CountsAreDecimalDigitsOnly) {
  const struct {
    const char* text;
    std::optional<uint64_t> value;
  } cases[] = {
      {"0", 0},
      {"720", 720},
      {"007", 7},
      {"-3", {}},
      {"abc", {}},
      {"", {}},
      {"+5", {}},
      {"1e3", {}},
      {"12 ", {}},
      {"0x10", {}},
      {"999999999999999999", 999999999999999999u},
      {"9999999999999999999", 9999999999999999999u},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", {}},
      {"99999999999999999999", {}},
      {"000000000000000000000000000000000000000042", 42},
      {"0000000000000000000018446744073709551615", 18446744073709551615u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(standin::ParseCount(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(SettingsTest, CountsStopAtTheLargestGiven) {
  const struct {
    const char* text;
    uint64_t largest;
    std::optional<uint64_t> value;
  } cases[] = {
      {"999999", 999999, 999999},
      {"1000000", 999999, {}},
      {"0999999", 999999, 999999},
      {"9", 9, 9},
      {"10", 9, {}},
      {"0", 0, 0},
      {"1", 0, {}},
      {"00000000001", 1, 1},
      {"255", 255, 255},
      {"256", 255, {}},
      {"260", 255, {}},
      {"1844674407370955161", 999999, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(standin::ParseCount(c.text, c.largest), c.value)
        << '"' << c.text << "\" up to " << c.largest;
  }
}

TEST(SettingsTest, ACountTooLargeSaysTheLargest) {
  const struct {
    const char* name;
    const char* value;
    const char* said;
  } cases[] = {
      {"DOTCLOUD_KEY_AFTER", "18446744073709551616", "to 18446744073709551615, not"},
      {"DOTCLOUD_BREAK_AFTER", "99999999999999999999999", "to 18446744073709551615, not"},
      {"DOTCLOUD_CAPTURE_FRAMES", "1000000", "from 1 to 999999, not"},
      {"DOTCLOUD_CAPTURE_FRAMES", "0", "from 1 to 999999, not"},
      {"DOTCLOUD_KEY_AFTER", "12x", "digits only, from 0 to 18446744073709551615"},
  };
  for (const auto& c : cases) {
    const Environment environment{{{c.name, c.value}, {"DOTCLOUD_CAPTURE", "."}}};
    HostSettings settings;
    std::string error;
    EXPECT_FALSE(ReadHostSettings(environment.Lookup(), settings, error)) << c.name << c.value;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_NE(error.find(std::string(c.name) + " must be"), std::string::npos) << error;
  }
}

TEST(SettingsTest, AHeadlessRunIsPacedUnlessBoundedOrCaptured) {
  const struct {
    std::map<std::string, std::string> variables;
    bool paced;
  } cases[] = {
      {{}, true},
      {{{"DOTCLOUD_KEY_AFTER", "720"}}, false},
      {{{"DOTCLOUD_BREAK_AFTER", "10"}}, false},
      {{{"DOTCLOUD_CAPTURE", "."}}, false},
      {{{"DOTCLOUD_CAPTURE", "."}, {"DOTCLOUD_CAPTURE_FRAMES", "5"}}, false},
      {{{"DOTCLOUD_HEADLESS_PACED", "0"}}, false},
      {{{"DOTCLOUD_HEADLESS_PACED", "1"}, {"DOTCLOUD_KEY_AFTER", "720"}}, true},
  };
  for (const auto& c : cases) {
    Environment environment{c.variables};
    environment.variables["DOTCLOUD_DISPLAY"] = "headless";
    HostSettings settings;
    std::string error;
    ASSERT_TRUE(ReadHostSettings(environment.Lookup(), settings, error)) << error;
    EXPECT_EQ(settings.pacedHeadless, c.paced) << ::testing::PrintToString(c.variables);
  }
}

TEST(SettingsTest, ACaptureBoundNeedsACapture) {
  const Environment environment{{{"DOTCLOUD_CAPTURE_FRAMES", "10"}}};
  HostSettings settings;
  std::string error;
  EXPECT_FALSE(ReadHostSettings(environment.Lookup(), settings, error));
  EXPECT_NE(error.find("needs DOTCLOUD_CAPTURE"), std::string::npos) << error;
}

TEST(SettingsTest, ACaptureSizeIsWidthByHeightFromTheFramesOwnUp) {
  const struct {
    const char* value;
    std::optional<standin::Size> size;
  } cases[] = {
      {"640x480", standin::Size{640, 480}},
      {"960x720", standin::Size{960, 720}},
      {"320x200", standin::Size{320, 200}},
      {"5120x3840", standin::Size{5120, 3840}},
      {"0640x0480", standin::Size{640, 480}},
      {"319x480", std::nullopt},
      {"640x199", std::nullopt},
      {"5121x480", std::nullopt},
      {"640x3841", std::nullopt},
      {"640", std::nullopt},
      {"640x", std::nullopt},
      {"x480", std::nullopt},
      {"640X480", std::nullopt},
      {"640x480x3", std::nullopt},
      {" 640x480", std::nullopt},
      {"-640x480", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const Environment environment{{{"DOTCLOUD_CAPTURE_SIZE", c.value}, {"DOTCLOUD_CAPTURE", "."}}};
    HostSettings settings;
    std::string error;
    EXPECT_EQ(ReadHostSettings(environment.Lookup(), settings, error), c.size.has_value())
        << '"' << c.value << "\" " << error;
    if (c.size) {
      EXPECT_EQ(settings.captureSize, c.size) << c.value;
    } else {
      EXPECT_NE(error.find("DOTCLOUD_CAPTURE_SIZE must be WIDTHxHEIGHT from 320x200 to 5120x3840"),
                std::string::npos)
          << error;
    }
  }
  const Environment alone{{{"DOTCLOUD_CAPTURE_SIZE", "640x480"}}};
  HostSettings settings;
  std::string error;
  EXPECT_FALSE(ReadHostSettings(alone.Lookup(), settings, error));
  EXPECT_NE(error.find("needs DOTCLOUD_CAPTURE"), std::string::npos) << error;
}

// What reaches standard error must not act on the terminal, nor run over several lines.
TEST(SettingsTest, ErrorsQuoteTheValueSafely) {
  const std::string huge(100'000, 'a');
  const std::pair<const char*, std::string> cases[] = {
      {"DOTCLOUD_DISPLAY", "vga\nsecond line"},
      {"DOTCLOUD_TERMINAL", "kitty\x1b[2J"},
      {"DOTCLOUD_DISPLAY", "\x1b]2;owned\x07\x1b[2J"},
      {"DOTCLOUD_CLOCK", "12:00:00.00\r"},
      {"DOTCLOUD_KEY_AFTER", "1\n2"},
      {"DOTCLOUD_BREAK_AFTER", huge},
      {"DOTCLOUD_STATS",
       "\x9b"
       "31m"},
      {"DOTCLOUD_CAPTURE", "/nonexistent/\x1b[31m\n"},
      {"DOTCLOUD_CAPTURE", "/nonexistent/" + huge},
  };
  for (const auto& [name, value] : cases) {
    const Environment environment{{{name, value}}};
    HostSettings settings;
    std::string error;
    EXPECT_FALSE(ReadHostSettings(environment.Lookup(), settings, error)) << name;
    EXPECT_NE(error.find(name), std::string::npos) << error;
    for (const char c : error) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << name << ": byte " << int{byte} << " in " << error;
    }
    EXPECT_LT(error.size(), 250u) << error;
  }
}

TEST(SettingsTest, MalformedValuesAreNamedInTheError) {
  const std::pair<const char*, const char*> cases[] = {
      {"DOTCLOUD_DISPLAY", "vga"},
      {"DOTCLOUD_DISPLAY", ""},
      {"DOTCLOUD_CLOCK", "25:00:00.00"},
      {"DOTCLOUD_KEY_AFTER", "-3"},
      {"DOTCLOUD_BREAK_AFTER", "abc"},
      {"DOTCLOUD_CAPTURE", ""},
      {"DOTCLOUD_CAPTURE", "/proc/version"},
      {"DOTCLOUD_CAPTURE", "/nonexistent/frames"},
      {"DOTCLOUD_STATS", "yes"},
      {"DOTCLOUD_FULLSCREEN", "true"},
      {"DOTCLOUD_FULLSCREEN", ""},
      {"DOTCLOUD_SCALING", "nearest"},
      {"DOTCLOUD_SCALING", ""},
      {"DOTCLOUD_TERMINAL", "truecolour"},
      {"DOTCLOUD_TERMINAL", ""},
  };
  for (const auto& [name, value] : cases) {
    const Environment environment{{{name, value}}};
    HostSettings settings;
    std::string error;
    EXPECT_FALSE(ReadHostSettings(environment.Lookup(), settings, error)) << name << "=" << value;
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  }
}

// The list a mistyped name is checked against is the list the settings read: a setting missing
// from it would be refused as mistyped, one read nowhere would be accepted and then ignored.
TEST(SettingsTest, TheKnownNamesAreExactlyTheOnesRead) {
  std::vector<std::string> asked;
  const EnvironmentLookup recorder = [&asked](const char* name) -> const char* {
    asked.emplace_back(name);
    return nullptr;
  };
  HostSettings settings;
  std::string error;
  ASSERT_TRUE(ReadHostSettings(recorder, settings, error)) << error;
  std::vector<std::string> known;
  for (const SettingName& setting : SettingNames()) {
    known.emplace_back(setting.name);
    EXPECT_TRUE(std::string_view(setting.name).starts_with(SettingPrefix)) << setting.name;
  }
  std::sort(asked.begin(), asked.end());
  asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
  std::sort(known.begin(), known.end());
  EXPECT_EQ(asked, known);
}

TEST(SettingsTest, AMistypedNameIsRefusedWithTheNearestSetting) {
  const struct {
    std::vector<const char*> entries;
    const char* line;  // empty: the environment is accepted
  } cases[] = {
      {{"DOTCLOUD_DISPALY=terminal"},
       "DOTCLOUD_DISPALY is not a setting; did you mean DOTCLOUD_DISPLAY? --help lists them all"},
      {{"DOTCLOUD_DOTS=500"},
       "DOTCLOUD_DOTS is not a setting; did you mean DOTCLOUD_STATS? --help lists them all"},
      {{"DOTCLOUD_KEYAFTER=3"},
       "DOTCLOUD_KEYAFTER is not a setting; did you mean DOTCLOUD_KEY_AFTER? --help lists "
       "them all"},
      {{"DOTCLOUD_CAPTURE_FRAME=3"},
       "DOTCLOUD_CAPTURE_FRAME is not a setting; did you mean DOTCLOUD_CAPTURE_FRAMES? --help "
       "lists them all"},
      {{"DOTCLOUD_FULSCREEN=1"},
       "DOTCLOUD_FULSCREEN is not a setting; did you mean DOTCLOUD_FULLSCREEN? --help lists "
       "them all"},
      {{"DOTCLOUD_=1"},
       "DOTCLOUD_ is not a setting; did you mean DOTCLOUD_STATS? --help lists them all"},
      // A name a terminal would act on is quoted safely.
      {{"DOTCLOUD_\x1b[2J=x"},
       "\"DOTCLOUD_\\x1b[2J\" is not a setting; did you mean DOTCLOUD_STATS? --help lists them "
       "all"},
      // The first mistyped one is named, wherever it stands.
      {{"HOME=/root", "DOTCLOUD_STATS=1", "DOTCLOUD_SCALE=whole", "DOTCLOUD_DISPALY=x"},
       "DOTCLOUD_SCALE is not a setting; did you mean DOTCLOUD_SCALING? --help lists them all"},
      {{"DOTCLOUD_DISPLAY=terminal", "DOTCLOUD_HEADLESS_PACED=1", "PATH=/bin"}, ""},
      // Not ours: another prefix, another case, no '=' (getenv sees no variable there), empty.
      {{"DOTCLOUDX=1", "dotcloud_display=terminal", "MY_DOTCLOUD_DOTS=5", "DOTCLOUD_DOTS", ""}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    std::vector<const char*> entries = c.entries;
    entries.push_back(nullptr);
    std::string error;
    const bool accepted = CheckSettingNames(entries.data(), error);
    EXPECT_EQ(accepted, *c.line == '\0') << c.line;
    EXPECT_EQ(error, c.line);
  }
}

// A hostile environment's name can be long; the line stays short.
TEST(SettingsTest, AHugeMistypedNameIsCut) {
  const std::string entry = "DOTCLOUD_" + std::string(100'000, 'X') + "=1";
  const char* const entries[] = {entry.c_str(), nullptr};
  std::string error;
  EXPECT_FALSE(CheckSettingNames(entries, error));
  EXPECT_LT(error.size(), 250u) << error;
  EXPECT_NE(error.find("did you mean DOTCLOUD_"), std::string::npos) << error;
}

TEST(SettingsTest, ACaptureFolderHoldingFramesIsRefusedAndLeftAlone) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("dotcloud-settings-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto frame = folder / "frame-000045.png";
  std::ofstream(folder / "notes.txt") << "mine";
  const Environment environment{{{"DOTCLOUD_CAPTURE", folder.string()}}};
  HostSettings settings;
  std::string error;
  EXPECT_TRUE(ReadHostSettings(environment.Lookup(), settings, error)) << error;
  std::ofstream(frame) << "an earlier run";
  EXPECT_FALSE(ReadHostSettings(environment.Lookup(), settings, error));
  EXPECT_NE(error.find("DOTCLOUD_CAPTURE"), std::string::npos) << error;
  EXPECT_NE(error.find("frame-000045.png"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::exists(frame));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace host
