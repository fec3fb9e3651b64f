#include "display/standin/control_values.h"

#include "display/standin/quoted_value.h"

namespace standin {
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

}  // namespace

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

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

std::optional<uint64_t> ParseCount(const std::string& text, uint64_t largest) {
  if (!AllDigits(text)) {
    return std::nullopt;
  }
  uint64_t value = 0;
  for (char c : text) {
    const auto digit = static_cast<uint64_t>(c - '0');
    if (digit > largest || value > (largest - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  return value;
}

bool ReadClock(const std::string& name, const std::string& text, std::optional<TimeOfDay>& clock,
               std::string& error) {
  clock = ParseClock(text);
  if (!clock) {
    error =
        name + " must be HH:MM:SS.hh, a time of day such as 12:34:56.78, not " + QuoteValue(text);
  }
  return clock.has_value();
}

}  // namespace standin
