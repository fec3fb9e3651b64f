#include "display/web/page_bridge.h"

#include <emscripten.h>

// The JavaScript inside is laid out as JavaScript.
// clang-format off
// The page passes its callbacks in the object it creates the program with (Module here).

EM_JS(int, BridgeCountPageParameters, (), { return Module.parameters.length; });

EM_JS(int, BridgeCopyPageParameter, (int index, int part, char* text, int capacity), {
  const value = Module.parameters[index][part];
  stringToUTF8(value, text, capacity);
  return lengthBytesUTF8(value);
});

// An input is 'break', 'click' or the character of a key.
EM_JS(int, BridgeTakePageInput, (int none, int ctrlBreak, int click), {
  const input = Module.takeInput();
  return input === undefined ? none : input === 'break' ? ctrlBreak : input === 'click' ? click :
                                                                                 input & 0xFF;
});
EM_JS(void, BridgeDiscardPageInput, (), { Module.discardInput(); });

EM_JS(void, BridgeShowPageFrame,
      (const uint8_t* frame, int frameBytes, const uint8_t* palette, int paletteBytes), {
  Module.showFrame(HEAPU8.subarray(frame, frame + frameBytes),
                   HEAPU8.subarray(palette, palette + paletteBytes));
});
EM_JS(void, BridgeOpenPagePicture, (), { Module.openPicture(); });
EM_JS(void, BridgePlacePagePicture,
      (int x, int y, int width, int height, int canvasWidth, int canvasHeight),
      { Module.placePicture(x, y, width, height, canvasWidth, canvasHeight); });
// A view of the program's memory, made anew each time: memory that grows is a new buffer. Each
// part is four ints: x, y, width and height.
EM_JS(void, BridgePutPagePicture,
      (const uint32_t* pixels, int width, int height, const int* parts, int count), {
  const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4),
                              width, height);
  for (let at = parts >> 2; at < (parts >> 2) + count * 4; at += 4) {
    Module.putPicture(image, HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
  }
});
EM_JS(void, BridgeShowPageScreen, (bool graphics), { Module.showScreen(graphics); });
EM_JS(void, BridgeWritePageConsole, (const char* text), { Module.write(UTF8ToString(text)); });
EM_JS(void, BridgeReportPageRetrace, (double due, double returned),
      { Module.retrace(due, returned); });
EM_JS(void, BridgeReportPageEnd, (int exitCode, const char* how),
      { Module.ended(exitCode, UTF8ToString(how)); });
EM_JS(void, BridgeReportPageRefusal, (const char* line), { Module.refused(UTF8ToString(line)); });

// Hours, minutes, seconds and hundredths in one number, a byte each.
EM_JS(int, BridgePageTimeOfDay, (), {
  const now = new Date();
  return now.getHours() << 24 | now.getMinutes() << 16 | now.getSeconds() << 8 |
         Math.floor(now.getMilliseconds() / 10);
});

// A timeout counts whole milliseconds and drops the fraction, so the wait is rounded up: cut
// short, it would end before its moment and be waited for again, several times a retrace. A
// chain of timeouts, each set by the one before, is held to at least 4 ms apiece: a shorter one
// is set from a message task (one channel serves them all). While the page is hidden the
// program sleeps on until it is shown again.
EM_ASYNC_JS(void, BridgeSleepUntilPageTime, (double millis), {
  await Module.whenShown();
  await new Promise(wake => {
    const timeout = () => setTimeout(wake, Math.ceil(millis - performance.now()));
    if (millis - performance.now() > 4) {
      timeout();
      return;
    }
    const channel = Module.sleepChannel || (Module.sleepChannel = new MessageChannel());
    channel.port1.onmessage = timeout;
    channel.port2.postMessage(0);
  });
});
// A message to itself comes back without the 4 ms floor of nested zero timeouts.
EM_ASYNC_JS(void, BridgeYieldToPage, (), {
  await new Promise(wake => {
    const channel = new MessageChannel();
    channel.port1.onmessage = wake;
    channel.port2.postMessage(0);
  });
});
EM_ASYNC_JS(void, BridgeSuspendForever, (), { await new Promise(() => {}); });
// clang-format on

namespace web {

int CountPageParameters() {
  return BridgeCountPageParameters();
}
int CopyPageParameter(int index, int part, char* text, int capacity) {
  return BridgeCopyPageParameter(index, part, text, capacity);
}
PageInput TakePageInput() {
  constexpr int None = -1;
  constexpr int CtrlBreak = -2;
  constexpr int Click = -3;
  switch (const int input = BridgeTakePageInput(None, CtrlBreak, Click)) {
    case None:
      return {};
    case CtrlBreak:
      return {PageInputKind::CtrlBreak};
    case Click:
      return {PageInputKind::Click};
    default:
      return {PageInputKind::Key, static_cast<uint8_t>(input)};
  }
}
void DiscardPageInput() {
  BridgeDiscardPageInput();
}
void ShowPageFrame(const uint8_t* frame, const uint8_t* palette) {
  BridgeShowPageFrame(frame, FrameBytes, palette, DacEntries * 3);
}
void OpenPagePicture() {
  BridgeOpenPagePicture();
}
void PlacePagePicture(standin::Rect place, standin::Size canvas) {
  BridgePlacePagePicture(place.x, place.y, place.width, place.height, canvas.width, canvas.height);
}
void PutPagePicture(const uint32_t* pixels, int width, int height,
                    std::span<const standin::Rect> parts) {
  static_assert(sizeof(standin::Rect) == 4 * sizeof(int));
  BridgePutPagePicture(pixels, width, height, &parts.data()->x, static_cast<int>(parts.size()));
}
void ShowPageScreen(bool graphics) {
  BridgeShowPageScreen(graphics);
}
void WritePageConsole(const char* text) {
  BridgeWritePageConsole(text);
}
void ReportPageRetrace(double dueMillis, double returnedMillis) {
  BridgeReportPageRetrace(dueMillis, returnedMillis);
}
void ReportPageEnd(int exitCode, const char* how) {
  BridgeReportPageEnd(exitCode, how);
}
void ReportPageRefusal(const char* line) {
  BridgeReportPageRefusal(line);
}
TimeOfDay ReadPageTimeOfDay() {
  const auto packed = static_cast<uint32_t>(BridgePageTimeOfDay());
  return TimeOfDay{static_cast<uint8_t>(packed >> 24), static_cast<uint8_t>(packed >> 16),
                   static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed)};
}
void SleepUntilPageTime(double millis) {
  BridgeSleepUntilPageTime(millis);
}
void YieldToPage() {
  BridgeYieldToPage();
}
void SuspendForever() {
  BridgeSuspendForever();
  __builtin_unreachable();
}

}  // namespace web
