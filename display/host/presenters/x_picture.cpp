#include "display/host/presenters/x_picture.h"

#include <X11/Xutil.h>

#include <bit>
#include <cstddef>

namespace host {
namespace {

constexpr unsigned long RedMask = 0xff0000;
constexpr unsigned long GreenMask = 0x00ff00;
constexpr unsigned long BlueMask = 0x0000ff;
constexpr int PixelBits = 32;

}  // namespace

bool XPicture::Suits(const XWindowAttributes& attributes, bool identityDirectColour) {
  const Visual* visual = attributes.visual;
  return visual != nullptr &&
         (visual->c_class == TrueColor ||
          (identityDirectColour && visual->c_class == DirectColor)) &&
         visual->red_mask == RedMask && visual->green_mask == GreenMask &&
         visual->blue_mask == BlueMask && attributes.depth >= 24;
}

void XPicture::Open(Display* display, Window window, const XWindowAttributes& attributes,
                    Scaling scaling) {
  display_ = display;
  window_ = window;
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  scaling_ = scaling;
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  Resize(Size{attributes.width, attributes.height});
}

void XPicture::Close() {
  FreeImage();
  if (gc_ != nullptr) {
    XFreeGC(display_, gc_);
    gc_ = nullptr;
  }
  display_ = nullptr;
}

void XPicture::FreeImage() {
  if (image_ != nullptr) {
    image_->data = nullptr;  // the pixels are ours, not Xlib's to free
    XDestroyImage(image_);
    image_ = nullptr;
  }
}

void XPicture::Resize(Size window) {
  if (display_ == nullptr || (window == size_ && image_ != nullptr)) {
    return;
  }
  size_ = window;
  picture_ = PictureRect(size_, scaling_);
  scaler_.Layout(Size{picture_.width, picture_.height}, scaling_);
  pixels_.assign(static_cast<size_t>(size_.width) * static_cast<size_t>(size_.height), 0);
  FreeImage();
  image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                        reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(size_.width),
                        static_cast<unsigned>(size_.height), PixelBits, size_.width * 4);
  if (image_ != nullptr) {
    // The pixels are written as this machine's words; Xlib reorders them for a server that
    // reads its bytes the other way round.
    image_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    part_ = *image_;
  }
  whole_ = true;
}

void XPicture::Draw(const standin::Machine& machine) {
  if (display_ == nullptr) {
    return;
  }
  if (image_ == nullptr || picture_.width <= 0 || picture_.height <= 0) {
    XFlush(display_);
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
    // Beside the picture the window is black, drawn only when the whole is.
    const Rect put = whole_ ? Rect{0, 0, size_.width, size_.height} : picture_;
    XPutImage(display_, window_, gc_, image_, put.x, put.y, put.x, put.y,
              static_cast<unsigned>(put.width), static_cast<unsigned>(put.height));
    whole_ = false;
  } else {
    PutParts(parts);
  }
  XFlush(display_);
}

void XPicture::PutParts(std::span<const Rect> parts) {
  for (size_t i = 0; i < parts.size(); ++i) {
    const Rect& part = parts[i];
    const size_t pixels = static_cast<size_t>(part.width) * static_cast<size_t>(part.height);
    if (partPixels_.size() < pixels) {
      partPixels_.resize(pixels);
    }
    scaler_.WritePart(i, partPixels_.data(), part.width);
    part_.data = reinterpret_cast<char*>(partPixels_.data());
    part_.width = part.width;
    part_.height = part.height;
    part_.bytes_per_line = part.width * 4;
    XPutImage(display_, window_, gc_, &part_, 0, 0, picture_.x + part.x, picture_.y + part.y,
              static_cast<unsigned>(part.width), static_cast<unsigned>(part.height));
  }
}

}  // namespace host
