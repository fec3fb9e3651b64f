// The values the test controls take, as text from outside (an environment variable, a page's
// address): a time of day and a count of retraces.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "display/display.h"

namespace standin {

// "HH:MM:SS.hh" with hours 00-23, minutes and seconds 00-59, hundredths 00-99.
std::optional<TimeOfDay> ParseClock(const std::string& text);
// The clock a control named name sets from the text; false with one line in error when the text
// is not a time of day.
bool ReadClock(const std::string& name, const std::string& text, std::optional<TimeOfDay>& clock,
               std::string& error);
// Whether the text is one or more decimal digits and nothing else.
bool AllDigits(const std::string& text);
// A decimal count, digits only (leading zeros too), of at most the largest given.
std::optional<uint64_t> ParseCount(const std::string& text,
                                   uint64_t largest = std::numeric_limits<uint64_t>::max());

}  // namespace standin
