#include "display/host/capture.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "display/standin/quoted_value.h"

namespace host {

std::string FrameFileName(uint32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06u.png", static_cast<unsigned>(n));
  return name;
}

std::string TemporaryFrameName(const std::string& name, long process, int attempt) {
  return "." + name + "." + std::to_string(process) + "-" + std::to_string(attempt);
}

namespace {

// The settings measured fastest on these frames (bench/capture_bench.cpp) without larger files:
// long runs of one colour on black compress best as runs, and row filters only cost time.
constexpr int PngFilters = PNG_FILTER_NONE;
constexpr int ZlibStrategy = Z_RLE;
constexpr int ZlibLevel = 1;
// More than a frame stored without any compression, with its palette and chunk headers.
constexpr size_t BufferBytes = 96 * 1024;

struct PngFailure {
  std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
  static_cast<PngFailure*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// libpng reports errors by longjmp, so nothing with a destructor may live in this frame.
bool EncodeInto(std::vector<uint8_t>* bytes, const standin::Machine& machine, bool fourByThree,
                bool captured, PngFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    failure.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  png_color palette[DacEntries];
  png_bytep rows[FrameHeight];
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, bytes, AppendBytes, FlushNothing);
  if (captured) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PngFilters);
    png_set_compression_strategy(png, ZlibStrategy);
    png_set_compression_level(png, ZlibLevel);
  }
  png_set_IHDR(png, info, FrameWidth, FrameHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const standin::Colours colours = standin::ColoursOf(machine.dac);
  for (int i = 0; i < DacEntries; ++i) {
    palette[i] = png_color{standin::RedOf(colours[i]), standin::GreenOf(colours[i]),
                           standin::BlueOf(colours[i])};
  }
  png_set_PLTE(png, info, palette, DacEntries);
  if (fourByThree) {
    png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
  }
  for (int y = 0; y < FrameHeight; ++y) {
    rows[y] = const_cast<png_bytep>(machine.frame.data() + y * FrameWidth);
  }
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WriteAll(int file, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

bool DiskFull(int error) {
  return error == ENOSPC || error == EDQUOT;
}

}  // namespace

bool PngEncoder::Encode(const standin::Machine& machine, std::string& error, PixelShape shape,
                        Compression compression) {
  bytes_.clear();
  // Room for any frame, so that the callback of the encoder never has to grow the buffer.
  bytes_.reserve(BufferBytes);
  PngFailure failure;
  if (!EncodeInto(&bytes_, machine, shape == PixelShape::FourByThree,
                  compression == Compression::Captured, failure)) {
    error = "cannot encode a frame as PNG: " + failure.message;
    return false;
  }
  return true;
}

bool WriteNewFile(const std::string& folder, const std::string& name,
                  const std::vector<uint8_t>& bytes, bool& exists, std::string& error) {
  const std::string path = folder + "/" + name;
  exists = false;
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (file < 0) {
    exists = errno == EEXIST;
    error = "cannot write " + standin::QuoteValue(path) + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(file, bytes);
  int failure = ok ? 0 : errno;
  if (close(file) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    unlink(path.c_str());
    error = "cannot write " + standin::QuoteValue(path) + ": " + std::strerror(failure);
  }
  return ok;
}

FrameCapture::FrameCapture(std::string directory, uint32_t limit)
    : directory_(std::move(directory)), limit_(limit < MostFrames ? limit : MostFrames) {}

FrameCapture::~FrameCapture() {
  if (folder_ >= 0) {
    close(folder_);
  }
}

bool FrameCapture::OpenFolder(std::string& error) {
  if (folder_ >= 0) {
    return true;
  }
  // Held open for the whole capture, so every name below is looked up in this one folder even
  // if its path is changed meanwhile.
  folder_ = open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) {
    error = "cannot open the capture folder " + standin::QuoteValue(directory_) + ": " +
            std::strerror(errno);
    return false;
  }
  return true;
}

bool FrameCapture::WriteFile(const std::string& name, std::string& error) {
  std::string temporary;
  int file = -1;
  for (int attempt = 0; attempt < TemporaryAttempts && file < 0; ++attempt) {
    temporary = TemporaryFrameName(name, static_cast<long>(getpid()), attempt);
    // O_EXCL never opens what is there already, a link included; O_NOFOLLOW says so twice.
    file = openat(folder_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0666);
    if (file < 0 && errno != EEXIST) {
      break;
    }
  }
  const std::string where = name + " in " + standin::QuoteValue(directory_);
  if (file < 0) {
    error = errno == EEXIST ? "cannot write " + where + ": every temporary name for it is taken"
                            : "cannot write " + where + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(file, encoder_.Bytes());
  int failure = ok ? 0 : errno;
  if (close(file) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  // rename replaces whatever has the final name, a link too, and never writes through it. No
  // fsync: a frame lost to a power cut is made again by running the same clock, while one
  // fsync a frame would take longer than the frame itself.
  if (ok && renameat(folder_, temporary.c_str(), folder_, name.c_str()) != 0) {
    error = "cannot rename " + temporary + " to " + where + ": " + std::strerror(errno);
    unlinkat(folder_, temporary.c_str(), 0);
    return false;
  }
  if (!ok) {
    unlinkat(folder_, temporary.c_str(), 0);
    if (DiskFull(failure)) {
      error = "cannot write " + where + ": the disk is full after " + std::to_string(Written()) +
              " frames (DOTCLOUD_CAPTURE_FRAMES bounds a capture)";
    } else {
      error = "cannot write " + where + ": " + std::strerror(failure);
    }
    return false;
  }
  return true;
}

bool FrameCapture::Write(const standin::Machine& machine, std::string& error) {
  if (Full()) {
    error = "the capture in " + standin::QuoteValue(directory_) + " already holds its " +
            std::to_string(limit_) + " frames";
    return false;
  }
  if (!OpenFolder(error) || !encoder_.Encode(machine, error) ||
      !WriteFile(FrameFileName(next_), error)) {
    return false;
  }
  ++next_;
  return true;
}

}  // namespace host
