#include "display/host/presenters/x_picture.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace host {
namespace {

constexpr unsigned long RedMask = 0xff0000;
constexpr unsigned long GreenMask = 0x00ff00;
constexpr unsigned long BlueMask = 0x0000ff;
constexpr int PixelBits = 32;
constexpr int PixelBytes = PixelBits / 8;
// A PutImage request's own fields, before its pixels.
constexpr uint32_t PutImageHeaderBytes = 24;

bool ServerTakesNativeWords(Display* display, int depth) {
  const int nativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (ImageByteOrder(display) != nativeOrder) {
    return false;
  }
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool found = false;
  for (int i = 0; i < count; ++i) {
    found = found || (formats[i].depth == depth && formats[i].bits_per_pixel == PixelBits);
  }
  XFree(formats);
  return found;
}

}  // namespace

bool XPicture::Suits(Display* display, const XWindowAttributes& attributes,
                     bool identityDirectColour) {
  const Visual* visual = attributes.visual;
  return visual != nullptr &&
         (visual->c_class == TrueColor ||
          (identityDirectColour && visual->c_class == DirectColor)) &&
         visual->red_mask == RedMask && visual->green_mask == GreenMask &&
         visual->blue_mask == BlueMask && attributes.depth >= 24 &&
         ServerTakesNativeWords(display, attributes.depth);
}

void XPicture::Open(Display* display, Window window, const XWindowAttributes& attributes,
                    Scaling scaling) {
  connection_ = XGetXCBConnection(display);
  window_ = static_cast<xcb_window_t>(window);
  depth_ = static_cast<uint8_t>(attributes.depth);
  scaling_ = scaling;
  // The length is counted in 4-byte units, the request's own fields included.
  const uint64_t most = uint64_t{xcb_get_maximum_request_length(connection_)} * 4;
  mostRequestPixelBytes_ = static_cast<uint32_t>(
      std::min<uint64_t>(most > PutImageHeaderBytes ? most - PutImageHeaderBytes : 0, UINT32_MAX));
  gc_ = xcb_generate_id(connection_);
  xcb_create_gc(connection_, gc_, window_, 0, nullptr);
  size_ = Size{};
  Resize(Size{attributes.width, attributes.height});
}

void XPicture::Close() {
  if (connection_ == nullptr) {
    return;
  }
  xcb_free_gc(connection_, gc_);
  xcb_flush(connection_);
  connection_ = nullptr;
}

void XPicture::Resize(Size window) {
  if (connection_ == nullptr || window == size_) {
    return;
  }
  size_ = window;
  picture_ = PictureRect(size_, scaling_);
  scaler_.Layout(Size{picture_.width, picture_.height}, scaling_ == Scaling::Whole);
  pixels_.assign(static_cast<size_t>(std::max(0, size_.width)) *
                     static_cast<size_t>(std::max(0, size_.height)),
                 0);
  whole_ = true;
}

void XPicture::Draw(const standin::Machine& machine) {
  if (connection_ == nullptr) {
    return;
  }
  if (picture_.width <= 0 || picture_.height <= 0) {
    xcb_flush(connection_);
    return;
  }
  if (whole_) {
    scaler_.ForgetShown();
  }
  const std::span<const Rect> parts = scaler_.FindChanges(
      machine.frame.data(), standin::ColoursOf(machine.dac), standin::FrameWrites());
  if (scaler_.ChangedWhole()) {
    scaler_.WritePart(
        0, pixels_.data() + static_cast<std::ptrdiff_t>(picture_.y) * size_.width + picture_.x,
        size_.width);
    // Beside the picture the window is black, drawn only when the whole is; otherwise the
    // picture's rows, whole rows of the window so that they follow one another in memory.
    const Rect put = whole_ ? Rect{0, 0, size_.width, size_.height}
                            : Rect{0, picture_.y, size_.width, picture_.height};
    Put(pixels_.data() + static_cast<std::ptrdiff_t>(put.y) * size_.width, put);
    whole_ = false;
  } else {
    PutParts(parts);
  }
  xcb_flush(connection_);
}

void XPicture::PutParts(std::span<const Rect> parts) {
  for (size_t i = 0; i < parts.size(); ++i) {
    const Rect& part = parts[i];
    const size_t pixels = static_cast<size_t>(part.width) * static_cast<size_t>(part.height);
    if (partPixels_.size() < pixels) {
      partPixels_.resize(pixels);
    }
    scaler_.WritePart(i, partPixels_.data(), part.width);
    Put(partPixels_.data(),
        Rect{picture_.x + part.x, picture_.y + part.y, part.width, part.height});
  }
}

void XPicture::Put(const uint32_t* pixels, const Rect& at) {
  const auto rowBytes = static_cast<uint32_t>(at.width) * PixelBytes;
  if (rowBytes == 0 || at.height <= 0) {
    return;
  }
  const int mostRows = static_cast<int>(std::max<uint32_t>(1, mostRequestPixelBytes_ / rowBytes));
  for (int row = 0; row < at.height; row += mostRows) {
    const int rows = std::min(mostRows, at.height - row);
    xcb_put_image(
        connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<uint16_t>(at.width),
        static_cast<uint16_t>(rows), static_cast<int16_t>(at.x), static_cast<int16_t>(at.y + row),
        0, depth_, rowBytes * static_cast<uint32_t>(rows),
        reinterpret_cast<const uint8_t*>(pixels + static_cast<std::ptrdiff_t>(row) * at.width));
  }
}

}  // namespace host
