#include "display/host/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "display/host/capture.h"
#include "display/host/capture_target.h"
#include "display/host/presenters/presenter_table.h"
#include "display/standin/control_values.h"
#include "display/standin/quoted_value.h"

namespace host {

namespace {

// The capture folder must be one we can create files in, or one we can create; an animated
// PNG, a file in a folder we can create files in.
bool CheckCaptureDirectory(const std::string& path, std::string& error) {
  const std::string named = "DOTCLOUD_CAPTURE=" + standin::QuoteValue(path);
  struct stat info {};
  const bool animated = NamesAnimatedPng(path);
  if (animated && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = named + " is a folder, not an animated PNG file to write";
    return false;
  }
  if (!animated && stat(path.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) {
      error = named + " is not a folder";
      return false;
    }
    if (access(path.c_str(), W_OK | X_OK) != 0) {
      error = named + " cannot be written: " + std::strerror(errno);
      return false;
    }
    // Frames of an earlier run would sit among this one's under the same names, the later
    // ones of a longer run left over where a shorter one stops.
    if (const std::string frame = FindFrameFile(path); !frame.empty()) {
      error = named + " already holds frames (" + standin::QuoteValue(frame) +
              "): empty it or name another folder";
      return false;
    }
    return true;
  }
  if (!animated && errno != ENOENT) {
    error = named + " cannot be used: " + std::strerror(errno);
    return false;
  }
  const std::string parent = ParentOf(path);
  if (stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      access(parent.c_str(), W_OK | X_OK) != 0) {
    error = named + " cannot be created: its parent is not a writable folder";
    return false;
  }
  return true;
}

// The largest captured picture: past it one frame in 24-bit colour would pass 56 MiB.
constexpr standin::Size LargestCapture{5120, 3840};

std::optional<standin::Size> ParseCaptureSize(const std::string& text) {
  const size_t by = text.find('x');
  if (by == std::string::npos) {
    return std::nullopt;
  }
  const auto width = standin::ParseCount(text.substr(0, by), LargestCapture.width);
  const auto height = standin::ParseCount(text.substr(by + 1), LargestCapture.height);
  if (!width || !height || *width < FrameWidth || *height < FrameHeight) {
    return std::nullopt;
  }
  return standin::Size{static_cast<int>(*width), static_cast<int>(*height)};
}

constexpr auto Presenters = PresenterNames();

// The presenters DOTCLOUD_DISPLAY may name, as a sentence lists them: "a, b or c".
std::string ListNamedPresenters() {
  std::string words;
  const char* last = nullptr;
  for (const PresenterName& presenter : Presenters) {
    if (!presenter.named) {
      continue;
    }
    if (last != nullptr) {
      words += (words.empty() ? "" : ", ") + std::string(last);
    }
    last = presenter.name;
  }
  return last == nullptr ? words : words + " or " + last;
}

const std::string NamedPresenterWords = ListNamedPresenters();

bool NamesPresenter(std::string_view value) {
  return std::any_of(Presenters.begin(), Presenters.end(), [value](const PresenterName& presenter) {
    return presenter.named && value == presenter.name;
  });
}

// The line for a presenter this build left out: which packages would have built it.
bool ExplainLeftOut(std::string_view value, std::string& error) {
  for (const LeftOutPresenter& presenter : LeftOutPresenters) {
    if (value == presenter.name) {
      error = "DOTCLOUD_DISPLAY=" + std::string(value) + ": this build has no " + presenter.name +
              " presenter; to have it, build with " + presenter.packages + " installed";
      return true;
    }
  }
  return false;
}

const SettingName Settings[] = {
    {"DOTCLOUD_DISPLAY", NamedPresenterWords.c_str()},
    {"DOTCLOUD_FULLSCREEN", "1 to start the window fullscreen"},
    {"DOTCLOUD_SCALING", "sharp or whole"},
    {"DOTCLOUD_TERMINAL", "kitty, sixel, 24bit, 256, 16, 8, mono; utf8, ascii"},
    {"DOTCLOUD_STATS", "1 for the frame timing at the end"},
    {"DOTCLOUD_CLOCK", "HH:MM:SS.hh, the time of day that seeds the cloud"},
    {"DOTCLOUD_KEY_AFTER", "N, a key after N retraces"},
    {"DOTCLOUD_BREAK_AFTER", "N, a Ctrl-Break after N retraces"},
    {"DOTCLOUD_CAPTURE", "a folder for PNG frames, or FILE.apng for one file"},
    {"DOTCLOUD_CAPTURE_FRAMES", "N, at most N frames captured"},
    {"DOTCLOUD_CAPTURE_SIZE", "WxH, the capture scaled sharply, such as 640x480"},
    {"DOTCLOUD_HEADLESS_PACED", "0 or 1, headless at the VGA's pace"},
};

// Optimal string alignment: insertions, deletions, substitutions and swaps of neighbours.
size_t EditDistance(std::string_view from, std::string_view to) {
  const size_t columns = to.size() + 1;
  std::vector<size_t> rows(3 * columns);
  size_t* beforeLast = rows.data();
  size_t* last = beforeLast + columns;
  size_t* current = last + columns;
  for (size_t j = 0; j < columns; ++j) {
    last[j] = j;
  }
  for (size_t i = 1; i <= from.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j < columns; ++j) {
      const size_t substitution = last[j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1);
      current[j] = std::min({last[j] + 1, current[j - 1] + 1, substitution});
      if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
        current[j] = std::min(current[j], beforeLast[j - 2] + 1);
      }
    }
    std::swap(beforeLast, last);
    std::swap(last, current);
  }
  return last[to.size()];
}

}  // namespace

std::span<const SettingName> SettingNames() {
  return Settings;
}

const char* NearestSettingName(std::string_view name) {
  const char* nearest = Settings[0].name;
  size_t nearestDistance = std::numeric_limits<size_t>::max();
  for (const SettingName& setting : Settings) {
    const size_t distance = EditDistance(name, setting.name);
    if (distance < nearestDistance) {
      nearest = setting.name;
      nearestDistance = distance;
    }
  }
  return nearest;
}

bool CheckSettingNames(const char* const* entries, std::string& error) {
  for (; *entries != nullptr; ++entries) {
    const std::string_view entry = *entries;
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name.size() == entry.size() || !name.starts_with(SettingPrefix)) {
      continue;
    }
    const bool known =
        std::any_of(std::begin(Settings), std::end(Settings),
                    [name](const SettingName& setting) { return name == setting.name; });
    if (!known) {
      const bool plain =
          name.size() <= standin::QuotedCharacters &&
          name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string_view::npos;
      error = (plain ? std::string(name) : standin::QuoteValue(name)) +
              " is not a setting; did you mean " + NearestSettingName(name) +
              "? --help lists them all";
      return false;
    }
  }
  return true;
}

bool ReadHostSettings(const EnvironmentLookup& lookup, HostSettings& settings, std::string& error) {
  settings = HostSettings{};
  if (const char* display = lookup("DOTCLOUD_DISPLAY")) {
    const std::string value = display;
    if (!NamesPresenter(value)) {
      if (ExplainLeftOut(value, error)) {
        return false;
      }
      error =
          "DOTCLOUD_DISPLAY must be " + NamedPresenterWords + ", not " + standin::QuoteValue(value);
      return false;
    }
    settings.presenter = value;
  }
  if (const char* scaling = lookup("DOTCLOUD_SCALING")) {
    const std::string value = scaling;
    if (value == "sharp") {
      settings.scaling = Scaling::Sharp;
    } else if (value == "whole") {
      settings.scaling = Scaling::Whole;
    } else {
      error = "DOTCLOUD_SCALING must be sharp or whole, not " + standin::QuoteValue(value);
      return false;
    }
  }
  if (const char* terminal = lookup("DOTCLOUD_TERMINAL")) {
    const auto choice = ParseTerminalChoice(terminal);
    if (!choice) {
      error = std::string("DOTCLOUD_TERMINAL must be ") + TerminalChoiceWords + ", not " +
              standin::QuoteValue(terminal);
      return false;
    }
    settings.terminal = *choice;
  }
  if (const char* clock = lookup("DOTCLOUD_CLOCK");
      clock && !standin::ReadClock("DOTCLOUD_CLOCK", clock, settings.clock, error)) {
    return false;
  }
  const struct {
    const char* name;
    const char* what;
    uint64_t smallest;
    uint64_t largest;
    std::optional<uint64_t>* target;
  } counts[] = {
      {"DOTCLOUD_KEY_AFTER", "a number of retraces", 0, std::numeric_limits<uint64_t>::max(),
       &settings.keyAfter},
      {"DOTCLOUD_BREAK_AFTER", "a number of retraces", 0, std::numeric_limits<uint64_t>::max(),
       &settings.breakAfter},
      {"DOTCLOUD_CAPTURE_FRAMES", "a number of frames", 1, FrameCapture::MostFrames,
       &settings.captureFrames},
  };
  for (const auto& count : counts) {
    if (const char* text = lookup(count.name)) {
      *count.target = standin::ParseCount(text, count.largest);
      if (!*count.target || **count.target < count.smallest) {
        const std::string range = " from " + std::to_string(count.smallest) + " to " +
                                  std::to_string(count.largest) + ", not ";
        error = std::string(count.name) + " must be " + count.what +
                (standin::AllDigits(text) ? range : ", digits only," + range) +
                standin::QuoteValue(text);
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
  if (const char* size = lookup("DOTCLOUD_CAPTURE_SIZE")) {
    settings.captureSize = ParseCaptureSize(size);
    if (!settings.captureSize) {
      error = "DOTCLOUD_CAPTURE_SIZE must be WIDTHxHEIGHT from " + std::to_string(FrameWidth) +
              "x" + std::to_string(FrameHeight) + " to " + std::to_string(LargestCapture.width) +
              "x" + std::to_string(LargestCapture.height) + ", such as 640x480, not " +
              standin::QuoteValue(size);
      return false;
    }
    if (settings.captureDirectory.empty()) {
      error = "DOTCLOUD_CAPTURE_SIZE sizes a capture, so it needs DOTCLOUD_CAPTURE too";
      return false;
    }
  }
  if (settings.captureFrames && settings.captureDirectory.empty()) {
    error = "DOTCLOUD_CAPTURE_FRAMES bounds a capture, so it needs DOTCLOUD_CAPTURE too";
    return false;
  }
  const struct {
    const char* name;
    bool* target;
  } switches[] = {{"DOTCLOUD_STATS", &settings.statistics},
                  {"DOTCLOUD_HEADLESS_PACED", &settings.pacedHeadless},
                  {"DOTCLOUD_FULLSCREEN", &settings.fullscreen}};
  for (const auto& option : switches) {
    if (const char* text = lookup(option.name)) {
      const std::string value = text;
      if (value != "0" && value != "1") {
        error = std::string(option.name) + " must be 0 or 1, not " + standin::QuoteValue(value);
        return false;
      }
      *option.target = value == "1";
    }
  }
  // Unpaced, a headless run only makes sense as a bounded or recorded one; anything else would
  // turn a core into heat until someone stops it.
  if (lookup("DOTCLOUD_HEADLESS_PACED") == nullptr) {
    settings.pacedHeadless =
        settings.captureDirectory.empty() && !settings.keyAfter && !settings.breakAfter;
  }
  return true;
}

}  // namespace host
