// A value from outside (an environment variable, a path) as an error message may show it: on
// one line, with nothing in it a terminal would act on, and short.
#pragma once

#include <limits.h>

#include <string>
#include <string_view>

namespace standin {

// How many characters of a value, escapes included, a message shows; the rest is counted, not
// shown.
constexpr size_t QuotedCharacters = 48;
// Enough for every byte of the longest path there can be, escaped: a path the user must find,
// such as where a screenshot went, is shown whole.
constexpr size_t QuotedPathCharacters = 4 * PATH_MAX;

// The value in double quotes. Backslash, double quote and every byte outside printable ASCII
// are escaped C-style (\\, \", \n, \t, \r, \x1b, \xc3); past the characters given the value is
// cut with "..." and its length in bytes follows the closing quote.
std::string QuoteValue(std::string_view value, size_t characters = QuotedCharacters);

}  // namespace standin
