#include "display/web/page_settings.h"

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
    settings.variable87 = value;
    return true;
  }
  if (name == "key-after" || name == "break-after") {
    auto& target = name == "key-after" ? settings.keyAfter : settings.breakAfter;
    target = standin::ParseCount(value);
    if (!target) {
      error = name + " must be a number of retraces, 0 or more, not " + standin::QuoteValue(value);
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
