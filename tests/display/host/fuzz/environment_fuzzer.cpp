// The environment as a hostile parent may hand it over, read by the settings and by the 87
// check. The input is the environment itself: entries separated by NUL bytes, empty ones and
// ones without '=' included. Beyond crashes and undefined behaviour, it checks what each
// reader promises:
// - an error is one line of printable ASCII, short whatever the values' or names' length;
// - the 87 check on a host sees the same variable as the settings' lookup does;
// - a count that was accepted is the number its digits spell;
// - the DOS walk never reads past its limit, even with no end marker in reach.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/host/settings.h"
#include "numeric/coprocessor.h"

namespace {

void Require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// getenv's reading: the first entry that is the name followed by '='.
const char* Lookup(const std::vector<std::string>& entries, const char* name) {
  const size_t length = std::strlen(name);
  for (const std::string& entry : entries) {
    if (entry.size() > length && entry.compare(0, length, name) == 0 && entry[length] == '=') {
      return entry.c_str() + length + 1;
    }
  }
  return nullptr;
}

std::string WithoutLeadingZeros(const std::string& digits) {
  const size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t end; (end = input.find('\0', start)) != std::string::npos; start = end + 1) {
    entries.push_back(input.substr(start, end - start));
  }
  entries.push_back(input.substr(start));

  std::vector<const char*> list;
  for (const std::string& entry : entries) {
    list.push_back(entry.c_str());
  }
  list.push_back(nullptr);
  const Variable87 seen = ScanEntriesFor87(list.data());
  const char* value = Lookup(entries, "87");
  Require(seen == (value == nullptr ? Variable87::Missing : Variable87FromValue(value[0])),
          "the 87 check and the lookup disagree");

  // The same bytes as a DOS block, in a buffer just as long as the walk may look: any read
  // past the limit is caught by the address sanitizer.
  std::vector<char> block(EnvironmentScanLimit, 'x');
  std::memcpy(block.data(), input.data(), std::min<size_t>(input.size(), block.size()));
  ScanFor87(block.data());

  std::string misnamed;
  if (!host::CheckSettingNames(list.data(), misnamed)) {
    Require(misnamed.size() < 400, "a mistyped name's line too long for one line");
    for (const char c : misnamed) {
      Require(c >= 0x20 && c < 0x7f, "a control or non-ASCII byte in a mistyped name's line");
    }
  }

  host::HostSettings settings;
  std::string error;
  const bool read = host::ReadHostSettings(
      [&entries](const char* name) { return Lookup(entries, name); }, settings, error);
  if (!read) {
    Require(!error.empty(), "a refusal without a reason");
    Require(error.size() < 400, "an error too long for one line");
    for (const char c : error) {
      Require(c >= 0x20 && c < 0x7f, "a control or non-ASCII byte in an error");
    }
  }
  const struct {
    const char* name;
    const std::optional<uint64_t>& value;
  } counts[] = {{"DOTCLOUD_KEY_AFTER", settings.keyAfter},
                {"DOTCLOUD_BREAK_AFTER", settings.breakAfter}};
  for (const auto& count : counts) {
    if (read && count.value) {
      Require(std::to_string(*count.value) == WithoutLeadingZeros(Lookup(entries, count.name)),
              "an accepted count is not the number its digits spell");
    }
  }
  return 0;
}
