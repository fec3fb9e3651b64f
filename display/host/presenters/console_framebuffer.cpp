// The console's screen through the framebuffer device, where no DRM device is there: drawn on in
// place at the stand-in's pace, its mode as it is.
#include <fcntl.h>
#include <linux/fb.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "display/host/presenters/console_access.h"
#include "display/host/presenters/console_screen.h"
#include "display/standin/quoted_value.h"

namespace host {
namespace {

constexpr const char* FramebufferPath = "/dev/fb0";
constexpr uint32_t PixelBits = 32;

class FramebufferScreen final : public ConsoleScreen {
 public:
  ~FramebufferScreen() override {
    if (mapped_ != nullptr) {
      munmap(mapped_, mappedBytes_);
    }
    if (fd_ >= 0) {
      close(fd_);
    }
  }

  bool Open(std::string& whyNot) {
    fd_ = open(FramebufferPath, O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
      whyNot = errno == ENOENT ? "there is neither a DRM device nor a framebuffer device"
                               : DescribeDeviceRefusal(FramebufferPath, errno);
      return false;
    }
    fb_var_screeninfo variable{};
    fb_fix_screeninfo fixed{};
    if (ioctl(fd_, FBIOGET_VSCREENINFO, &variable) != 0 ||
        ioctl(fd_, FBIOGET_FSCREENINFO, &fixed) != 0) {
      whyNot = "cannot read the mode of " + standin::QuoteValue(FramebufferPath) + " (" +
               std::strerror(errno) + ")";
      return false;
    }
    // The picture's pixels as they are kept: 8 bits a colour, red highest.
    if (variable.bits_per_pixel != PixelBits || variable.red.offset != 16 ||
        variable.green.offset != 8 || variable.blue.offset != 0) {
      whyNot = standin::QuoteValue(FramebufferPath) + " has " +
               std::to_string(variable.bits_per_pixel) +
               " bits a pixel; the console draws on 32, red, green and blue 8 bits each";
      return false;
    }
    mode_ = Size{static_cast<int>(variable.xres), static_cast<int>(variable.yres)};
    pitch_ = fixed.line_length;
    mappedBytes_ = fixed.smem_len;
    void* mapped = mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapped == MAP_FAILED) {
      mapped_ = nullptr;
      whyNot =
          "cannot map " + standin::QuoteValue(FramebufferPath) + " (" + std::strerror(errno) + ")";
      return false;
    }
    mapped_ = static_cast<uint8_t*>(mapped);
    // The part shown, where the device pans.
    shown_ = mapped_ + static_cast<size_t>(variable.yoffset) * pitch_ +
             static_cast<size_t>(variable.xoffset) * (PixelBits / 8);
    const size_t shownEnd = static_cast<size_t>(shown_ - mapped_) + pitch_ * mode_.height;
    if (shownEnd > mappedBytes_) {
      whyNot = standin::QuoteValue(FramebufferPath) + " shows more than its memory holds";
      return false;
    }
    id_ = std::string(fixed.id, strnlen(fixed.id, sizeof fixed.id));
    return true;
  }

  Size Mode() const override { return mode_; }
  bool Ready() const override { return !released_; }

  void Put(const uint32_t* picture, int firstRow, int endRow) override {
    if (released_) {
      return;
    }
    for (int y = firstRow; y < endRow; ++y) {
      std::memcpy(shown_ + static_cast<size_t>(y) * pitch_,
                  picture + static_cast<size_t>(y) * static_cast<size_t>(mode_.width),
                  static_cast<size_t>(mode_.width) * sizeof(uint32_t));
    }
    ++puts_;
  }

  void Release() override { released_ = true; }
  bool TakeBack(std::string&) override {
    released_ = false;
    return true;
  }

  std::string Describe() const override {
    return "console: " + std::to_string(mode_.width) + "x" + std::to_string(mode_.height) +
           " on the framebuffer " + standin::QuoteValue(id_) + ", pictures put " +
           std::to_string(puts_);
  }

 private:
  int fd_ = -1;
  Size mode_;
  size_t pitch_ = 0;
  size_t mappedBytes_ = 0;
  uint8_t* mapped_ = nullptr;
  uint8_t* shown_ = nullptr;
  std::string id_;
  bool released_ = false;
  uint64_t puts_ = 0;
};

}  // namespace

std::unique_ptr<ConsoleScreen> OpenFramebufferScreen(std::string& whyNot) {
  auto screen = std::make_unique<FramebufferScreen>();
  if (!screen->Open(whyNot)) {
    return nullptr;
  }
  return screen;
}

}  // namespace host
