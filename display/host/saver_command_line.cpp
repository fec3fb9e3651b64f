#include "display/host/saver_command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "display/standin/quoted_value.h"

namespace host {
namespace {

// The X protocol keeps the top three bits of a resource id clear.
constexpr unsigned long long LargestWindowId = 0x1FFFFFFF;

// A window id and nothing around it: strtoull alone would take a leading space or sign, and a
// number past the protocol's ids would be cut to one that may name another window.
bool ParseWindowId(const char* text, unsigned long& window) {
  if (text == nullptr || std::isdigit(static_cast<unsigned char>(*text)) == 0) {
    return false;
  }
  char* end = nullptr;
  errno = 0;
  const unsigned long long id = std::strtoull(text, &end, 0);
  if (errno != 0 || *end != '\0' || id == 0 || id > LargestWindowId) {
    return false;
  }
  window = static_cast<unsigned long>(id);
  return true;
}

}  // namespace

bool IsAddToListOption(const char* word) {
  return std::strcmp(word, "-add-to-xscreensaver") == 0 ||
         std::strcmp(word, "--add-to-xscreensaver") == 0;
}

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
