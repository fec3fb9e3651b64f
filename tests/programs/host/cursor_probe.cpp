// Says whether the X server shows a mouse cursor right now: "shown" when the cursor's image has
// a pixel that is not wholly transparent, else "hidden".
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("cursor_probe: cannot open the display\n", stderr);
    return 2;
  }
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (cursor == nullptr) {
    std::fputs("cursor_probe: no cursor image\n", stderr);
    XCloseDisplay(display);
    return 2;
  }
  bool visible = false;
  for (int i = 0; i < cursor->width * cursor->height; ++i) {
    visible = visible || (cursor->pixels[i] >> 24 & 0xFF) != 0;
  }
  std::puts(visible ? "shown" : "hidden");
  XFree(cursor);
  XCloseDisplay(display);
  return 0;
}
