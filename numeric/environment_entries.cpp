#include "numeric/coprocessor.h"

Variable87 ScanEntriesFor87(const char* const* entries) {
  static const char Name[] = "87=";
  const int nameLength = sizeof Name - 1;
  for (; entries != nullptr && *entries != nullptr; ++entries) {
    const char* entry = *entries;
    // An empty entry, or one without '=', differs from the name before its end and is passed
    // over like any other variable: it neither ends the walk nor hides what follows.
    int matched = 0;
    while (matched < nameLength && entry[matched] == Name[matched]) {
      ++matched;
    }
    if (matched == nameLength) {
      return Variable87FromValue(entry[nameLength]);
    }
  }
  return Variable87::Missing;
}
