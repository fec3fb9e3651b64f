// The names a capture gives its files, and the look-out for a folder that holds some already.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// The file name of the n-th frame, counting from 1.
std::string FrameFileName(uint32_t n);
// Whether the name is one FrameFileName gives.
bool IsFrameFileName(std::string_view name);
// The name of a frame file in the folder, or empty when it holds none or cannot be read.
std::string FindFrameFile(const std::string& folder);
// The name a frame is written under before it is renamed into place: hidden, and different for
// every process and attempt.
std::string TemporaryFrameName(const std::string& name, long process, int attempt);

}  // namespace host
