#include "display/standin/quoted_value.h"

namespace standin {
namespace {

std::string Escaped(char c) {
  static constexpr char Hex[] = "0123456789abcdef";
  const auto byte = static_cast<unsigned char>(c);
  switch (c) {
    case '\\':
      return "\\\\";
    case '"':
      return "\\\"";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      // Bytes from 80h up are escaped too: some terminals take 9Bh as the start of a command.
      if (byte < 0x20 || byte >= 0x7f) {
        return {'\\', 'x', Hex[byte >> 4], Hex[byte & 0x0f]};
      }
      return {c};
  }
}

}  // namespace

std::string QuoteValue(std::string_view value, size_t characters) {
  std::string shown;
  for (const char c : value) {
    const std::string escaped = Escaped(c);
    if (shown.size() + escaped.size() > characters) {
      return "\"" + shown + "...\" (" + std::to_string(value.size()) + " bytes)";
    }
    shown += escaped;
  }
  return "\"" + shown + "\"";
}

}  // namespace standin
