// Where the 320x200 frame goes in a window: the window's first size, the picture's rectangle
// and the whole-multiple steps of sharp scaling. Plain arithmetic on sizes in pixels.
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

// The whole-multiple steps of each axis before the linear step down to the picture: the frame
// blown up by these by nearest sampling is the smallest at least as large as the picture.
Size SharpSteps(Size picture);

}  // namespace host
