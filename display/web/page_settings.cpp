#include "display/web/page_settings.h"

#include <limits>
#include <utility>

#include "display/standin/control_values.h"
#include "display/standin/quoted_value.h"
#include "numeric/coprocessor.h"

namespace web {
namespace {

// What the page reads of its address: more than a person or a test would write, and little
// enough that the program's fixed memory holds it all.
constexpr int MostPageParameters = 32;
constexpr size_t LongestPagePartBytes = 4096;

// The largest count, as the host programs name it.
constexpr const char* LargestCount = "18446744073709551615";
static_assert(std::numeric_limits<uint64_t>::max() == 18446744073709551615u);

const char* const ParameterNames[] = {"clock",     "build",       "87",
                                      "key-after", "break-after", "unpaced"};

bool ReadParameter(const PageParameter& parameter, PageSettings& settings, std::string& error) {
  const std::string& name = parameter.name;
  const std::string& value = parameter.value;
  if (name == "clock") {
    return standin::ReadClock(name, value, settings.clock, error);
  }
  if (name == "build") {
    if (value != Float48BuildName && value != CoprocessorBuildName) {
      error = std::string("build must be ") + Float48BuildName + " or " + CoprocessorBuildName +
              ", not " + standin::QuoteValue(value);
      return false;
    }
    settings.build = value == CoprocessorBuildName ? PageBuild::Coprocessor : PageBuild::Float48;
    return true;
  }
  if (name == "87") {
    // An environment variable cannot hold a NUL; what the variable says would be cut there.
    if (value.find('\0') != std::string::npos) {
      error = "87 must not hold a NUL byte, as " + standin::QuoteValue(value) + " does";
      return false;
    }
    settings.variable87 = value;
    return true;
  }
  if (name == "key-after" || name == "break-after") {
    auto& target = name == "key-after" ? settings.keyAfter : settings.breakAfter;
    target = standin::ParseCount(value);
    if (!target) {
      // Digits past the largest count say where the counts end, as the host programs do.
      const std::string range =
          standin::AllDigits(value) ? std::string(" from 0 to ") + LargestCount : ", 0 or more";
      error =
          name + " must be a number of retraces" + range + ", not " + standin::QuoteValue(value);
    }
    return target.has_value();
  }
  if (value != "0" && value != "1") {
    error = name + " must be 0 or 1, not " + standin::QuoteValue(value);
    return false;
  }
  settings.unpaced = value == "1";
  return true;
}

// Part 0 of a parameter is its name, 1 its value.
size_t PagePartBytes(const PageAddress& address, int index, int part) {
  return static_cast<size_t>(address.copyParameter(index, part, nullptr, 0));
}

// The part whole, NUL bytes and all.
std::string ReadPagePart(const PageAddress& address, int index, int part, size_t bytes) {
  std::string text(bytes + 1, '\0');
  address.copyParameter(index, part, text.data(), static_cast<int>(text.size()));
  text.resize(bytes);
  return text;
}

}  // namespace

bool ReadPageParameters(const PageAddress& address, std::vector<PageParameter>& parameters,
                        std::string& error) {
  parameters.clear();
  const int count = address.countParameters();
  if (count > MostPageParameters) {
    error = "the address has " + std::to_string(count) + " parameters, more than the " +
            std::to_string(MostPageParameters) + " the page reads";
    return false;
  }
  for (int i = 0; i < count; ++i) {
    // Measured before they are read: a parameter a browser allows may be larger than the
    // program's memory.
    const size_t nameBytes = PagePartBytes(address, i, 0);
    if (nameBytes > LongestPagePartBytes) {
      error = "a parameter's name of " + std::to_string(nameBytes) + " bytes is more than the " +
              std::to_string(LongestPagePartBytes) + " the page reads";
      return false;
    }
    std::string name = ReadPagePart(address, i, 0, nameBytes);
    const size_t valueBytes = PagePartBytes(address, i, 1);
    if (valueBytes > LongestPagePartBytes) {
      error = "the value of " + standin::QuoteValue(name) + " is " + std::to_string(valueBytes) +
              " bytes, more than the " + std::to_string(LongestPagePartBytes) + " the page reads";
      return false;
    }
    parameters.push_back({std::move(name), ReadPagePart(address, i, 1, valueBytes)});
  }
  return true;
}

bool ReadPageSettings(const std::vector<PageParameter>& parameters, PageSettings& settings,
                      std::string& error) {
  settings = PageSettings{};
  std::vector<std::string> seen;
  for (const PageParameter& parameter : parameters) {
    // A name with a NUL in it would read as another cut short there (key-after%00evil as
    // key-after), by whatever reads the address next.
    if (parameter.name.find('\0') != std::string::npos) {
      error = "a parameter's name must not hold a NUL byte, as " +
              standin::QuoteValue(parameter.name) + " does";
      return false;
    }
    bool known = false;
    for (const char* name : ParameterNames) {
      known = known || parameter.name == name;
    }
    // Sites that pass a link on add their own (utm_source, fbclid); a web page ignores what
    // it does not know.
    if (!known) {
      continue;
    }
    for (const std::string& earlier : seen) {
      if (earlier == parameter.name) {
        error = parameter.name + " is given more than once";
        return false;
      }
    }
    seen.push_back(parameter.name);
    if (!ReadParameter(parameter, settings, error)) {
      return false;
    }
  }
  return true;
}

bool CoprocessorCounts(const PageSettings& settings) {
  if (!settings.variable87) {
    return true;
  }
  const char first = settings.variable87->empty() ? '\0' : settings.variable87->front();
  return Variable87FromValue(first) == Variable87::SaysPresent;
}

}  // namespace web
