// The page's picture of the frame: fitted to the viewport by the stand-in's rule and scaled
// sharp by the stand-in's scaler into the program's memory, from where the page's worker puts
// what changed into its canvas.
#pragma once

namespace web {

// The largest picture of the frame in whole steps of the monitor's shape that a viewport of
// this many device pixels holds, centred, as every picture of the frame is fitted. The page
// calls it whenever its viewport changes once the picture is open (OpenPagePicture,
// page_bridge.h), and is told where the picture goes and how large its canvas is.
extern "C" void FitPagePicture(int viewportWidth, int viewportHeight);

// A finished frame is in the frame memory: the next PaintPagePicture paints it.
void NoteFinishedFrame();

// At each browser frame: the newest finished frame, where it changed, into the canvas. The
// program is suspended then, and between its draw passes the frame memory holds a finished
// frame.
extern "C" void PaintPagePicture();

}  // namespace web
