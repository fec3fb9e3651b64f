#include "display/host/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace {

std::optional<int> TwoDigits(const std::string& text, size_t at, int limit) {
  const char high = text[at];
  const char low = text[at + 1];
  if (high < '0' || high > '9' || low < '0' || low > '9') {
    return std::nullopt;
  }
  const int value = (high - '0') * 10 + (low - '0');
  return value <= limit ? std::optional<int>(value) : std::nullopt;
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The capture folder must be one we can create files in, or one we can create.
bool CheckCaptureDirectory(const std::string& path, std::string& error) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) {
      error = "DOTCLOUD_CAPTURE=" + path + " is not a folder";
      return false;
    }
    if (access(path.c_str(), W_OK | X_OK) != 0) {
      error = "DOTCLOUD_CAPTURE=" + path + " cannot be written: " + std::strerror(errno);
      return false;
    }
    return true;
  }
  if (errno != ENOENT) {
    error = "DOTCLOUD_CAPTURE=" + path + " cannot be used: " + std::strerror(errno);
    return false;
  }
  const std::string parent = ParentOf(path);
  if (stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      access(parent.c_str(), W_OK | X_OK) != 0) {
    error =
        "DOTCLOUD_CAPTURE=" + path + " cannot be created: " + parent + " is not a writable folder";
    return false;
  }
  return true;
}

}  // namespace

std::optional<TimeOfDay> ParseClock(const std::string& text) {
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') {
    return std::nullopt;
  }
  const auto hours = TwoDigits(text, 0, 23);
  const auto minutes = TwoDigits(text, 3, 59);
  const auto seconds = TwoDigits(text, 6, 59);
  const auto hundredths = TwoDigits(text, 9, 99);
  if (!hours || !minutes || !seconds || !hundredths) {
    return std::nullopt;
  }
  return TimeOfDay{static_cast<uint8_t>(*hours), static_cast<uint8_t>(*minutes),
                   static_cast<uint8_t>(*seconds), static_cast<uint8_t>(*hundredths)};
}

std::optional<uint64_t> ParseCount(const std::string& text) {
  // At most 18 digits, so the count always fits.
  if (text.empty() || text.size() > 18) {
    return std::nullopt;
  }
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

bool ReadHostSettings(const EnvironmentLookup& lookup, HostSettings& settings, std::string& error) {
  settings = HostSettings{};
  if (const char* display = lookup("DOTCLOUD_DISPLAY")) {
    const std::string value = display;
    if (value == "window") {
      settings.presenter = PresenterKind::Window;
    } else if (value == "terminal") {
      settings.presenter = PresenterKind::Terminal;
    } else if (value == "headless") {
      settings.presenter = PresenterKind::Headless;
    } else {
      error = "DOTCLOUD_DISPLAY must be window, terminal or headless, not \"" + value + "\"";
      return false;
    }
  }
  if (const char* scaling = lookup("DOTCLOUD_SCALING")) {
    const std::string value = scaling;
    if (value == "sharp") {
      settings.scaling = Scaling::Sharp;
    } else if (value == "whole") {
      settings.scaling = Scaling::Whole;
    } else {
      error = "DOTCLOUD_SCALING must be sharp or whole, not \"" + value + "\"";
      return false;
    }
  }
  if (const char* clock = lookup("DOTCLOUD_CLOCK")) {
    settings.clock = ParseClock(clock);
    if (!settings.clock) {
      error = std::string(
                  "DOTCLOUD_CLOCK must be HH:MM:SS.hh, a time of day such as 12:34:56.78, not \"") +
              clock + "\"";
      return false;
    }
  }
  const struct {
    const char* name;
    std::optional<uint64_t>* target;
  } counts[] = {{"DOTCLOUD_KEY_AFTER", &settings.keyAfter},
                {"DOTCLOUD_BREAK_AFTER", &settings.breakAfter}};
  for (const auto& count : counts) {
    if (const char* text = lookup(count.name)) {
      *count.target = ParseCount(text);
      if (!*count.target) {
        error = std::string(count.name) + " must be a number of retraces, 0 or more, not \"" +
                text + "\"";
        return false;
      }
    }
  }
  if (const char* directory = lookup("DOTCLOUD_CAPTURE")) {
    settings.captureDirectory = directory;
    if (settings.captureDirectory.empty()) {
      error = "DOTCLOUD_CAPTURE must name a folder to write the frames into";
      return false;
    }
    if (!CheckCaptureDirectory(settings.captureDirectory, error)) {
      return false;
    }
  }
  const struct {
    const char* name;
    bool* target;
  } switches[] = {{"DOTCLOUD_STATS", &settings.statistics},
                  {"DOTCLOUD_HEADLESS_PACED", &settings.pacedHeadless}};
  for (const auto& option : switches) {
    if (const char* text = lookup(option.name)) {
      const std::string value = text;
      if (value != "0" && value != "1") {
        error = std::string(option.name) + " must be 0 or 1, not \"" + value + "\"";
        return false;
      }
      *option.target = value == "1";
    }
  }
  return true;
}

}  // namespace host
