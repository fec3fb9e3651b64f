// Where the 320x200 frame goes in a window: the window's first size and the picture's
// rectangle. Plain arithmetic on sizes in pixels.
#pragma once

#include "display/host/scaling.h"
#include "display/standin/machine.h"
#include "display/standin/picture_fit.h"

namespace host {

using standin::Rect;
using standin::Size;

// A window's first size on a desktop whose usable area is given: the largest whole multiple of
// 320x240 that leaves a margin for the window's frame, or the largest 4:3 size that does where
// not even 320x240 fits.
Size FirstWindowSize(Size usable);

// Where the picture goes in an output of the given size, centred.
Rect PictureRect(Size output, Scaling scaling);

}  // namespace host
