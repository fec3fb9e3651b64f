#include "display/web/page_settings.h"

#include <limits>

#include "display/standin/control_values.h"
#include "display/standin/quoted_value.h"
#include "numeric/coprocessor.h"

namespace web {
namespace {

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
          standin::AllDigits(value)
              ? " from 0 to " + std::to_string(std::numeric_limits<uint64_t>::max())
              : ", 0 or more";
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

}  // namespace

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
