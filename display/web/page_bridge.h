// What the program asks of the page that runs it (page.js). The waits hand control back to the
// browser: asyncify unwinds the program there and rewinds it when the wait is over.
#pragma once

#include <cstdint>
#include <span>

#include "display/display.h"
#include "display/standin/picture_fit.h"

namespace web {

int CountPageParameters();
// Part 0 is the name, 1 the value; returns its length in UTF-8 bytes, which may exceed what
// fits (nothing is copied with no capacity).
int CopyPageParameter(int index, int part, char* text, int capacity);

enum class PageInputKind { None, Key, Click, CtrlBreak };
// What the page has taken from the keyboard, the mouse or a touch: for a key, its character
// (0 where it has none that fits a byte).
struct PageInput {
  PageInputKind kind = PageInputKind::None;
  uint8_t character = 0;
};

// The next input the page has taken, in the order taken.
PageInput TakePageInput();
// Input typed ahead of a Ctrl-Break is dropped with the keyboard buffer.
void DiscardPageInput();

// The program is ready to place its picture (FitPagePicture, page_picture.h), before any frame.
void OpenPagePicture();
// The picture's place in the viewport, in device pixels, and the size of its canvas.
void PlacePagePicture(standin::Rect place, standin::Size canvas);
// Puts the parts of the canvas's pixels given, width by height of them, into the canvas.
void PutPagePicture(const uint32_t* pixels, int width, int height,
                    std::span<const standin::Rect> parts);
// A finished frame, for the page's test hook: the frame memory and the palette as 8-bit red,
// green and blue.
void ShowPageFrame(const uint8_t* frame, const uint8_t* palette);
// The picture in mode 13h, the text screen in any other mode.
void ShowPageScreen(bool graphics);
void WritePageConsole(const char* text);
// For a test hook: when a retrace was due and when the wait for it returned, in milliseconds
// of the page's clock.
void ReportPageRetrace(double dueMillis, double returnedMillis);
// How names the ending for the page's last line: key, ctrl-break or no-coprocessor.
void ReportPageEnd(int exitCode, const char* how);
void ReportPageRefusal(const char* line);

// The local time of day by the page's clock.
TimeOfDay ReadPageTimeOfDay();

// Returns at the given moment of the page's clock, or at once for one already past.
void SleepUntilPageTime(double millis);
// Lets the browser run what is waiting (input, painting) and returns as soon as it has.
void YieldToPage();
// Never returns.
[[noreturn]] void SuspendForever();

}  // namespace web
