#include "display/host/quoted_value.h"

namespace host {

std::string QuoteValue(std::string_view value) {
  static constexpr char Hex[] = "0123456789abcdef";
  const bool cut = value.size() > QuotedBytes;
  const std::string_view shown = cut ? value.substr(0, QuotedBytes) : value;
  std::string quoted = "\"";
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        quoted += "\\\\";
        break;
      case '"':
        quoted += "\\\"";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        // Bytes from 80h up are escaped too: some terminals take 9Bh as the start of a command.
        if (byte < 0x20 || byte >= 0x7f) {
          quoted += "\\x";
          quoted += Hex[byte >> 4];
          quoted += Hex[byte & 0x0f];
        } else {
          quoted += c;
        }
    }
  }
  if (cut) {
    quoted += "...\" (" + std::to_string(value.size()) + " bytes)";
  } else {
    quoted += '"';
  }
  return quoted;
}

}  // namespace host
