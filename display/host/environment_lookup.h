// The environment as the host reads it: a variable's value, or null when it is unset. Tests hand
// in a table of their own.
#pragma once

#include <functional>

namespace host {

using EnvironmentLookup = std::function<const char*(const char* name)>;

}  // namespace host
