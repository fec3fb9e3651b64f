// The picture the page's canvas shows: the stand-in PC's frame through its DAC, scaled sharply
// to the canvas's size in device pixels by the window's own scaler, in the canvas's byte order.
// The page asks for it at each browser frame in which the program has finished a frame, and puts
// only the parts that changed into the canvas: one step for the browser, where scaling the
// frame through two canvases took two full-size draws.
#pragma once

#include <cstdint>

// Called by page.js. Scales the newest frame into a picture of width x height device pixels,
// laid out afresh when the size differs from the last, and returns where the picture's RGBA
// pixels start in the program's memory, how many rectangles follow, and each rectangle written
// as left, top, width and height.
extern "C" const int32_t* PaintPagePicture(int32_t width, int32_t height);
