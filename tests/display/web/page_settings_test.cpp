#include "display/web/page_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace web {
namespace {

TEST(PageSettingsTest, NoParametersMeanThePacedDemoOnTheLocalClock) {
  PageSettings settings;
  settings.unpaced = true;
  std::string error;
  ASSERT_TRUE(ReadPageSettings({}, settings, error));
  EXPECT_FALSE(settings.clock);
  EXPECT_FALSE(settings.keyAfter);
  EXPECT_FALSE(settings.breakAfter);
  EXPECT_FALSE(settings.unpaced);
  EXPECT_EQ(settings.build, PageBuild::Float48);
  EXPECT_TRUE(CoprocessorCounts(settings));
}

TEST(PageSettingsTest, ReadsEveryParameter) {
  PageSettings settings;
  std::string error;
  ASSERT_TRUE(ReadPageSettings({{"clock", "23:59:59.99"},
                                {"build", "dotcloud87"},
                                {"87", "n"},
                                {"key-after", "720"},
                                {"break-after", "0"},
                                {"unpaced", "1"}},
                               settings, error))
      << error;
  ASSERT_TRUE(settings.clock);
  EXPECT_EQ(settings.clock->hours, 23);
  EXPECT_EQ(settings.clock->minutes, 59);
  EXPECT_EQ(settings.clock->seconds, 59);
  EXPECT_EQ(settings.clock->hundredths, 99);
  EXPECT_EQ(settings.build, PageBuild::Coprocessor);
  EXPECT_EQ(settings.variable87, "n");
  EXPECT_EQ(settings.keyAfter, 720u);
  EXPECT_EQ(settings.breakAfter, 0u);
  EXPECT_TRUE(settings.unpaced);
}

TEST(PageSettingsTest, BuildNamesEitherProgram) {
  for (const auto& [value, build] : {std::pair{"dotcloud", PageBuild::Float48},
                                     std::pair{"dotcloud87", PageBuild::Coprocessor}}) {
    PageSettings settings;
    std::string error;
    ASSERT_TRUE(ReadPageSettings({{"build", value}}, settings, error)) << error;
    EXPECT_EQ(settings.build, build) << value;
  }
}

// As the variable: by its first character alone, Y or y for present, anything else, an empty
// value too, for absent; without it the page's coprocessor is there.
TEST(PageSettingsTest, The87ParameterDecidesByItsFirstCharacter) {
  const struct {
    const char* value;
    bool counts;
  } cases[] = {{"Y", true},  {"y", true}, {"yes", true}, {"Yx!", true}, {"N", false},
               {"n", false}, {"", false}, {" Y", false}, {"1", false},  {"ja", false}};
  for (const auto& c : cases) {
    PageSettings settings;
    std::string error;
    ASSERT_TRUE(ReadPageSettings({{"87", c.value}}, settings, error)) << error;
    EXPECT_EQ(CoprocessorCounts(settings), c.counts) << '"' << c.value << '"';
  }
}

TEST(PageSettingsTest, CountsGoUpToTheLargestTheyHold) {
  PageSettings settings;
  std::string error;
  ASSERT_TRUE(ReadPageSettings({{"key-after", "18446744073709551615"}}, settings, error)) << error;
  EXPECT_EQ(settings.keyAfter, 18446744073709551615u);
}

TEST(PageSettingsTest, UnpacedZeroKeepsThePace) {
  PageSettings settings;
  std::string error;
  ASSERT_TRUE(ReadPageSettings({{"unpaced", "0"}}, settings, error));
  EXPECT_FALSE(settings.unpaced);
}

// Links passed around carry parameters of the sites they went through; the page ignores what it
// does not know, repeated or not, and still reads its own.
TEST(PageSettingsTest, UnknownParametersArePassedOver) {
  const struct {
    std::vector<PageParameter> parameters;
    std::optional<uint64_t> keyAfter;
  } cases[] = {
      {{{"utm_source", "newsletter"}}, {}},
      {{{"fbclid", "IwAR0abc"}, {"fbclid", "again"}}, {}},
      {{{"utm_source", "x"}, {"key-after", "720"}, {"utm_medium", "social"}}, 720},
      {{{"clok", "12:34:56.78"}, {"key-after", "3"}}, 3},
      {{{"", ""}, {"Key-After", "5"}, {"key-after", "4"}}, 4},
  };
  for (const auto& c : cases) {
    PageSettings settings;
    std::string error;
    EXPECT_TRUE(ReadPageSettings(c.parameters, settings, error)) << error;
    EXPECT_EQ(settings.keyAfter, c.keyAfter);
    EXPECT_FALSE(settings.clock);
  }
}

// An address as the bridge hands it over, parameter by parameter, copying as much as fits.
std::vector<PageParameter> address;

int CountAddressParameters() {
  return static_cast<int>(address.size());
}

int CopyAddressParameter(int index, int part, char* text, int capacity) {
  const std::string& whole = part == 0 ? address[index].name : address[index].value;
  if (capacity > 0) {
    const size_t copied = std::min(whole.size(), static_cast<size_t>(capacity - 1));
    whole.copy(text, copied);
    text[copied] = '\0';
  }
  return static_cast<int>(whole.size());
}

// The page reads its address whole, NUL bytes included, up to its limits, and refuses more
// than it reads without reading it.
TEST(PageSettingsTest, ReadsTheAddressWholeWithinItsLimits) {
  const std::string withNul("5\0junk", 6);
  const struct {
    std::vector<PageParameter> parameters;
    std::string error;
  } cases[] = {
      {{{"key-after", withNul}, {std::string("a\0b", 3), ""}}, ""},
      {std::vector<PageParameter>(32, {"p", "1"}), ""},
      {std::vector<PageParameter>(33, {"p", "1"}),
       "the address has 33 parameters, more than the 32 the page reads"},
      {{{std::string(4096, 'n'), std::string(4096, 'v')}}, ""},
      {{{"x", ""}, {std::string(4097, 'n'), "1"}},
       "a parameter's name of 4097 bytes is more than the 4096 the page reads"},
      {{{"key-after", std::string(4097, '0')}},
       "the value of \"key-after\" is 4097 bytes, more than the 4096 the page reads"},
  };
  for (const auto& c : cases) {
    address = c.parameters;
    std::vector<PageParameter> read;
    std::string error;
    EXPECT_EQ(ReadPageParameters({CountAddressParameters, CopyAddressParameter}, read, error),
              c.error.empty());
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      ASSERT_EQ(read.size(), c.parameters.size());
      for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, c.parameters[i].name);
        EXPECT_EQ(read[i].value, c.parameters[i].value);
      }
    }
  }
}

struct Refusal {
  const char* name;
  std::vector<PageParameter> parameters;
  std::string line;
};

class PageSettingsRefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(PageSettingsRefusalTest, SaysWhatIsWrongInOneLine) {
  PageSettings settings;
  std::string error;
  EXPECT_FALSE(ReadPageSettings(GetParam().parameters, settings, error));
  EXPECT_EQ(error, GetParam().line);
}

const char* const ClockFormat = "clock must be HH:MM:SS.hh, a time of day such as 12:34:56.78, ";

INSTANTIATE_TEST_SUITE_P(
    Malformed, PageSettingsRefusalTest,
    testing::Values(
        Refusal{"ClockHour24",
                {{"clock", "24:00:00.00"}},
                std::string(ClockFormat) + "not \"24:00:00.00\""},
        Refusal{"ClockWithoutHundredths",
                {{"clock", "12:34:56"}},
                std::string(ClockFormat) + "not \"12:34:56\""},
        Refusal{"ClockEmpty", {{"clock", ""}}, std::string(ClockFormat) + "not \"\""},
        Refusal{"KeyAfterNegative",
                {{"key-after", "-1"}},
                "key-after must be a number of retraces, 0 or more, not \"-1\""},
        Refusal{"KeyAfterTrailingSpace",
                {{"key-after", "7 "}},
                "key-after must be a number of retraces, 0 or more, not \"7 \""},
        Refusal{"KeyAfterPastTheLargest",
                {{"key-after", "18446744073709551616"}},
                "key-after must be a number of retraces from 0 to 18446744073709551615, not "
                "\"18446744073709551616\""},
        Refusal{"BreakAfterPastTheLargestWithLeadingZeros",
                {{"break-after", "0099999999999999999999"}},
                "break-after must be a number of retraces from 0 to 18446744073709551615, not "
                "\"0099999999999999999999\""},
        Refusal{"BreakAfterExponent",
                {{"break-after", "1e3"}},
                "break-after must be a number of retraces, 0 or more, not \"1e3\""},
        Refusal{"UnpacedWord", {{"unpaced", "yes"}}, "unpaced must be 0 or 1, not \"yes\""},
        Refusal{"UnpacedEmpty", {{"unpaced", ""}}, "unpaced must be 0 or 1, not \"\""},
        Refusal{"BuildUpperCase",
                {{"build", "DOTCLOUD87"}},
                "build must be dotcloud or dotcloud87, not \"DOTCLOUD87\""},
        Refusal{"BuildOfTheDosNames",
                {{"build", "DOTCLD87"}},
                "build must be dotcloud or dotcloud87, not \"DOTCLD87\""},
        // A NUL in a name would make it read as the name cut short there.
        Refusal{"NameWithNul",
                {{std::string("key-after\0evil", 14), "5"}},
                "a parameter's name must not hold a NUL byte, as \"key-after\\x00evil\" does"},
        Refusal{"UnknownNameWithNul",
                {{"key-after", "5"}, {std::string("utm\0", 4), ""}},
                "a parameter's name must not hold a NUL byte, as \"utm\\x00\" does"},
        Refusal{"VariableWithNul",
                {{"87", std::string("Y\0", 2)}},
                "87 must not hold a NUL byte, as \"Y\\x00\" does"},
        Refusal{"ClockTwice",
                {{"clock", "12:34:56.78"}, {"clock", "01:02:03.04"}},
                "clock is given more than once"},
        Refusal{"VariableTwice", {{"87", "Y"}, {"87", "N"}}, "87 is given more than once"},
        Refusal{"KeyAfterTwiceAlike",
                {{"key-after", "7"}, {"utm_source", "x"}, {"key-after", "7"}},
                "key-after is given more than once"},
        Refusal{"MalformedAmongUnknown",
                {{"fbclid", "IwAR0abc"}, {"unpaced", "yes"}, {"utm_medium", "social"}},
                "unpaced must be 0 or 1, not \"yes\""},
        // The first fault is the one reported, in the order of the address.
        Refusal{"FirstFaultInOrder",
                {{"unpaced", "2"}, {"clock", "x"}},
                "unpaced must be 0 or 1, not \"2\""}),
    [](const testing::TestParamInfo<Refusal>& refusal) { return std::string(refusal.param.name); });

}  // namespace
}  // namespace web
