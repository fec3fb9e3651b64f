// Why a console device would not open, in the words a user can act on.
#pragma once

#include <string>

namespace host {

// The clause for a device that open() refused with that errno: for no permission, the group
// that owns it, or the seat that would give it.
std::string DescribeDeviceRefusal(const std::string& path, int error);

}  // namespace host
