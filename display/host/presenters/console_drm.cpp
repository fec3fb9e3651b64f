// The console's screen through DRM/KMS: the connected screen's preferred mode on a display
// controller of its own, two dumb buffers, each picture put by a page flip. Where the device
// waits for the vertical blank, the flip's event says when the next may go; a virtual device
// completes it at once, and then the stand-in's retrace clock alone sets the pace.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xf86drm.h>
#include <xf86drmMode.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "display/host/presenters/console_access.h"
#include "display/host/presenters/console_layout.h"
#include "display/host/presenters/console_screen.h"
#include "display/standin/quoted_value.h"

namespace host {
namespace {

constexpr int MostCards = 16;
constexpr int PixelBits = 32;
constexpr int DepthBits = 24;

// What giving back needs, for a signal handler too: the device and the controller as they were
// before, so that the text console's own picture comes back.
struct Taken {
  std::atomic<int> fd{-1};
  drmModeCrtc* saved = nullptr;
  uint32_t connector = 0;
};
Taken taken;

void RestoreSaved() {
  const int fd = taken.fd.load();
  if (fd < 0 || taken.saved == nullptr) {
    return;
  }
  drmModeCrtc* saved = taken.saved;
  uint32_t connector = taken.connector;
  drmModeSetCrtc(fd, saved->crtc_id, saved->buffer_id, saved->x, saved->y, &connector, 1,
                 &saved->mode);
}

struct Buffer {
  uint32_t handle = 0;
  uint32_t framebuffer = 0;
  uint32_t pitch = 0;
  uint64_t bytes = 0;
  uint32_t* pixels = nullptr;
  // Rows changed since this buffer was last drawn, which it must be given again.
  int staleFirst = 0;
  int staleEnd = 0;
};

class DrmScreen final : public ConsoleScreen {
 public:
  explicit DrmScreen(std::string path) : path_(std::move(path)) {}
  ~DrmScreen() override { Close(); }

  // Fills whyNot when the device is not one to show on (no connector, no mode, busy).
  bool Open(int fd, std::string& whyNot) {
    fd_ = fd;
    if (drmSetMaster(fd_) != 0 && !drmIsMaster(fd_)) {
      whyNot = standin::QuoteValue(path_) +
               " is in use by another program that drives the screen (a display server)";
      return false;
    }
    drmModeRes* resources = drmModeGetResources(fd_);
    if (resources == nullptr) {
      whyNot = standin::QuoteValue(path_) + " has no display controllers";
      return false;
    }
    const bool found = FindScreen(resources, whyNot);
    drmModeFreeResources(resources);
    if (!found || !MakeBuffers(whyNot)) {
      return false;
    }
    taken.saved = drmModeGetCrtc(fd_, crtc_);
    taken.connector = connector_;
    taken.fd.store(fd_);
    if (!Show(buffers_[0], whyNot)) {
      return false;
    }
    return true;
  }

  Size Mode() const override { return Size{mode_.hdisplay, mode_.vdisplay}; }
  bool Ready() const override { return !flipPending_ && !released_; }
  int EventDescriptor() const override { return fd_; }

  void Put(const uint32_t* picture, int firstRow, int endRow) override {
    if (!Ready()) {
      return;
    }
    for (Buffer& buffer : buffers_) {
      buffer.staleFirst = std::min(buffer.staleFirst, firstRow);
      buffer.staleEnd = std::max(buffer.staleEnd, endRow);
    }
    // Flipping, the buffer not on the screen; without flips, the one on it.
    Buffer& target = flips_ ? buffers_[1 - front_] : buffers_[front_];
    const Size mode = Mode();
    for (int y = target.staleFirst; y < target.staleEnd; ++y) {
      std::memcpy(reinterpret_cast<uint8_t*>(target.pixels) + static_cast<size_t>(y) * target.pitch,
                  picture + static_cast<size_t>(y) * static_cast<size_t>(mode.width),
                  static_cast<size_t>(mode.width) * sizeof(uint32_t));
    }
    // A device that scans out a copy of the buffer (a virtual one) is told what changed.
    drmModeClip clip{0, static_cast<uint16_t>(target.staleFirst), static_cast<uint16_t>(mode.width),
                     static_cast<uint16_t>(target.staleEnd)};
    if (target.staleEnd > target.staleFirst) {
      drmModeDirtyFB(fd_, target.framebuffer, &clip, 1);
    }
    target.staleFirst = mode.height;
    target.staleEnd = 0;
    if (!flips_) {
      ++puts_;
      return;
    }
    if (drmModePageFlip(fd_, crtc_, target.framebuffer, DRM_MODE_PAGE_FLIP_EVENT, this) == 0) {
      flipPending_ = true;
      front_ = 1 - front_;
      ++puts_;
    } else if (errno != EBUSY) {
      // A device that cannot flip is drawn on where it shows: put what the back buffer holds
      // on the screen once, and draw there from now on.
      flips_ = false;
      std::string ignored;
      front_ = 1 - front_;
      Show(buffers_[front_], ignored);
      ++puts_;
    }
  }

  void TakeEvents() override {
    drmEventContext context{};
    context.version = 2;
    context.page_flip_handler = [](int, unsigned, unsigned, unsigned, void* data) {
      static_cast<DrmScreen*>(data)->flipPending_ = false;
    };
    drmHandleEvent(fd_, &context);
  }

  void Release() override {
    released_ = true;
    // A flip still pending completes on its own; its event is read when the display is back.
    RestoreSaved();
    drmDropMaster(fd_);
  }

  bool TakeBack(std::string& whyNot) override {
    if (drmSetMaster(fd_) != 0 && !drmIsMaster(fd_)) {
      whyNot = standin::QuoteValue(path_) + " was taken by another program meanwhile";
      return false;
    }
    released_ = false;
    flipPending_ = false;
    return Show(buffers_[front_], whyNot);
  }

  std::string Describe() const override {
    const Size mode = Mode();
    return "console: " + std::to_string(mode.width) + "x" + std::to_string(mode.height) + " on " +
           driver_ + " through DRM" + (flips_ ? ", page flips" : ", drawn in place") +
           ", pictures put " + std::to_string(puts_);
  }

 private:
  bool FindScreen(drmModeRes* resources, std::string& whyNot) {
    bool connected = false;
    for (int i = 0; i < resources->count_connectors; ++i) {
      drmModeConnector* connector = drmModeGetConnector(fd_, resources->connectors[i]);
      if (connector == nullptr) {
        continue;
      }
      if (connector->connection == DRM_MODE_CONNECTED) {
        connected = true;
        if (TakeConnector(resources, connector)) {
          drmModeFreeConnector(connector);
          return true;
        }
      }
      drmModeFreeConnector(connector);
    }
    whyNot = connected ? "the screen connected to " + standin::QuoteValue(path_) +
                             " offers no mode, or no display controller can drive it"
                       : "no screen is connected to " + standin::QuoteValue(path_);
    return false;
  }

  bool TakeConnector(drmModeRes* resources, drmModeConnector* connector) {
    std::vector<ConsoleMode> modes;
    for (int i = 0; i < connector->count_modes; ++i) {
      const drmModeModeInfo& mode = connector->modes[i];
      modes.push_back(
          {Size{mode.hdisplay, mode.vdisplay}, (mode.type & DRM_MODE_TYPE_PREFERRED) != 0});
    }
    const int chosen = ChooseConsoleMode(modes);
    if (chosen < 0) {
      return false;
    }
    const uint32_t crtc = FindController(resources, connector);
    if (crtc == 0) {
      return false;
    }
    mode_ = connector->modes[chosen];
    connector_ = connector->connector_id;
    crtc_ = crtc;
    return true;
  }

  // The controller the connector's encoder drives now, or any one an encoder of it can use.
  uint32_t FindController(drmModeRes* resources, drmModeConnector* connector) {
    for (int i = 0; i < connector->count_encoders; ++i) {
      drmModeEncoder* encoder = drmModeGetEncoder(fd_, connector->encoders[i]);
      if (encoder == nullptr) {
        continue;
      }
      uint32_t crtc = connector->encoder_id == encoder->encoder_id ? encoder->crtc_id : 0;
      for (int c = 0; crtc == 0 && c < resources->count_crtcs; ++c) {
        if ((encoder->possible_crtcs & (1u << c)) != 0) {
          crtc = resources->crtcs[c];
        }
      }
      drmModeFreeEncoder(encoder);
      if (crtc != 0) {
        return crtc;
      }
    }
    return 0;
  }

  bool MakeBuffers(std::string& whyNot) {
    const Size mode = Mode();
    for (Buffer& buffer : buffers_) {
      drm_mode_create_dumb create{};
      create.width = static_cast<uint32_t>(mode.width);
      create.height = static_cast<uint32_t>(mode.height);
      create.bpp = PixelBits;
      drm_mode_map_dumb map{};
      if (drmIoctl(fd_, DRM_IOCTL_MODE_CREATE_DUMB, &create) != 0) {
        whyNot = standin::QuoteValue(path_) + " cannot make a picture buffer of " +
                 std::to_string(mode.width) + "x" + std::to_string(mode.height) + " (" +
                 std::strerror(errno) + ")";
        return false;
      }
      buffer.handle = create.handle;
      buffer.pitch = create.pitch;
      buffer.bytes = create.size;
      map.handle = create.handle;
      if (drmModeAddFB(fd_, create.width, create.height, DepthBits, PixelBits, create.pitch,
                       create.handle, &buffer.framebuffer) != 0 ||
          drmIoctl(fd_, DRM_IOCTL_MODE_MAP_DUMB, &map) != 0) {
        whyNot = standin::QuoteValue(path_) + " cannot show a picture buffer (" +
                 std::strerror(errno) + ")";
        return false;
      }
      void* pixels = mmap(nullptr, buffer.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_,
                          static_cast<off_t>(map.offset));
      if (pixels == MAP_FAILED) {
        whyNot = "cannot map a picture buffer of " + standin::QuoteValue(path_) + " (" +
                 std::strerror(errno) + ")";
        return false;
      }
      buffer.pixels = static_cast<uint32_t*>(pixels);
      // Black all over: the picture is put on it row by row as it changes.
      std::memset(pixels, 0, buffer.bytes);
      buffer.staleFirst = 0;
      buffer.staleEnd = mode.height;
    }
    drmVersion* version = drmGetVersion(fd_);
    driver_ = version != nullptr ? version->name : "?";
    drmFreeVersion(version);
    return true;
  }

  bool Show(const Buffer& buffer, std::string& whyNot) {
    uint32_t connector = connector_;
    if (drmModeSetCrtc(fd_, crtc_, buffer.framebuffer, 0, 0, &connector, 1, &mode_) != 0) {
      whyNot = standin::QuoteValue(path_) + " cannot show the mode " +
               std::to_string(mode_.hdisplay) + "x" + std::to_string(mode_.vdisplay) + " (" +
               std::strerror(errno) + ")";
      return false;
    }
    return true;
  }

  void Close() {
    if (fd_ < 0) {
      return;
    }
    RestoreSaved();
    taken.fd.store(-1);
    drmModeFreeCrtc(taken.saved);
    taken.saved = nullptr;
    for (Buffer& buffer : buffers_) {
      if (buffer.pixels != nullptr) {
        munmap(buffer.pixels, buffer.bytes);
      }
      if (buffer.framebuffer != 0) {
        drmModeRmFB(fd_, buffer.framebuffer);
      }
      if (buffer.handle != 0) {
        drm_mode_destroy_dumb destroy{};
        destroy.handle = buffer.handle;
        drmIoctl(fd_, DRM_IOCTL_MODE_DESTROY_DUMB, &destroy);
      }
    }
    drmDropMaster(fd_);
    close(fd_);
    fd_ = -1;
  }

  std::string path_;
  int fd_ = -1;
  std::string driver_;
  drmModeModeInfo mode_{};
  uint32_t connector_ = 0;
  uint32_t crtc_ = 0;
  Buffer buffers_[2];
  int front_ = 0;
  bool flips_ = true;
  bool flipPending_ = false;
  bool released_ = false;
  uint64_t puts_ = 0;
};

}  // namespace

std::unique_ptr<ConsoleScreen> OpenDrmScreen(std::string& whyNot, bool& noDevice) {
  noDevice = true;
  std::string firstRefusal;
  for (int card = 0; card < MostCards; ++card) {
    const std::string path = "/dev/dri/card" + std::to_string(card);
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT && firstRefusal.empty()) {
        firstRefusal = DescribeDeviceRefusal(path, errno);
      }
      continue;
    }
    // A device with no display controllers (one that only renders) is not a screen.
    drmModeRes* resources = drmModeGetResources(fd);
    if (resources == nullptr) {
      close(fd);
      continue;
    }
    drmModeFreeResources(resources);
    noDevice = false;
    auto screen = std::make_unique<DrmScreen>(path);
    if (screen->Open(fd, whyNot)) {
      return screen;
    }
    return nullptr;
  }
  if (!firstRefusal.empty()) {
    noDevice = false;
    whyNot = firstRefusal;
  }
  return nullptr;
}

void GiveBackDrmScreen() {
  RestoreSaved();
  const int fd = taken.fd.load();
  if (fd >= 0) {
    drmDropMaster(fd);
  }
}

}  // namespace host
