#include "display/host/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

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
  EXPECT_EQ(settings.presenter, PresenterKind::Automatic);
  EXPECT_FALSE(settings.clock);
  EXPECT_FALSE(settings.keyAfter);
  EXPECT_FALSE(settings.breakAfter);
  EXPECT_TRUE(settings.captureDirectory.empty());
  EXPECT_EQ(settings.scaling, Scaling::Sharp);
}

TEST(SettingsTest, ReadsEveryVariable) {
  const Environment environment{{{"DOTCLOUD_DISPLAY", "headless"},
                                 {"DOTCLOUD_CLOCK", "23:59:59.99"},
                                 {"DOTCLOUD_KEY_AFTER", "720"},
                                 {"DOTCLOUD_BREAK_AFTER", "0"},
                                 {"DOTCLOUD_CAPTURE", "."},
                                 {"DOTCLOUD_STATS", "1"},
                                 {"DOTCLOUD_SCALING", "whole"}}};
  HostSettings settings;
  std::string error;
  ASSERT_TRUE(ReadHostSettings(environment.Lookup(), settings, error)) << error;
  EXPECT_EQ(settings.presenter, PresenterKind::Headless);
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
    EXPECT_EQ(ParseClock(c.text).has_value(), c.valid) << '"' << c.text << '"';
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
      {"9999999999999999999", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCount(c.text), c.value) << '"' << c.text << '"';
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
      {"DOTCLOUD_SCALING", "nearest"},
      {"DOTCLOUD_SCALING", ""},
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

}  // namespace
}  // namespace host
