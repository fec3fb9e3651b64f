// The window's icon, drawn from the cloud itself: the frame's lit pixels as small dots on
// black, the 4:3 picture in a square.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "display/standin/machine.h"

namespace host {

constexpr int IconSize = 64;
using IconPixels = std::array<uint32_t, IconSize * IconSize>;  // 0xAARRGGBB, row after row

// Fewer lit pixels than this is no cloud yet: the frame just cleared, the first dots drawn.
constexpr int IconLeastDots = 20;

// The icon of a frame shown through the given colours; none when the frame holds no cloud.
std::optional<IconPixels> DrawIcon(const uint8_t* frame, const standin::Colours& colours);

}  // namespace host
