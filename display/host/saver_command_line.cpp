#include "display/host/saver_command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "display/standin/quoted_value.h"

namespace host {
namespace {

bool ParseWindowId(const char* text, unsigned long& window) {
  if (text == nullptr || *text == '\0' || *text == '-' || *text == '+') {
    return false;
  }
  char* end = nullptr;
  errno = 0;
  window = std::strtoul(text, &end, 0);
  return errno == 0 && *end == '\0' && window != 0;
}

}  // namespace

bool ReadSaverCommandLine(int argc, const char* const* argv, const EnvironmentLookup& lookup,
                          HostSettings& settings, std::string& error) {
  const char* handed = lookup("XSCREENSAVER_WINDOW");
  unsigned long window = 0;
  if (handed != nullptr && !ParseWindowId(handed, window)) {
    error = "XSCREENSAVER_WINDOW must be a window id, not " + standin::QuoteValue(handed);
    return false;
  }
  settings.presenter = handed != nullptr ? "saver" : "window";
  settings.saverWindow = window;
  for (int i = 1; i < argc; ++i) {
    // Both spellings, as the X toolkit's options take them.
    const std::string option = std::strncmp(argv[i], "--", 2) == 0 ? argv[i] + 1 : argv[i];
    if (option == "-root") {
      settings.presenter = "saver";
      settings.saverWindow = window;
    } else if (option == "-window") {
      settings.presenter = "window";
    } else if (option == "-window-id") {
      const char* value = i + 1 < argc ? argv[++i] : nullptr;
      if (!ParseWindowId(value, settings.saverWindow)) {
        error = "-window-id must be followed by a window id, such as 0x2a00007, not " +
                (value != nullptr ? standin::QuoteValue(value) : std::string("nothing"));
        return false;
      }
      settings.presenter = "saver";
    } else if (option == "-fps") {
      settings.statistics = true;
    } else {
      error = "a screensaver hack takes " + std::string(SaverOptions) + ", not " +
              standin::QuoteValue(argv[i]);
      return false;
    }
  }
  return true;
}

}  // namespace host
