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

#include "display/host/process_signals.h"
#include "display/standin/quoted_value.h"

namespace host {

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

// What a file shows: the frame's own bytes with the DAC as palette, or a picture of 24-bit
// colour, red, green and blue a pixel.
struct PngPicture {
  int width = FrameWidth;
  int height = FrameHeight;
  const uint8_t* pixels = nullptr;
  const standin::Machine* frame = nullptr;  // for the palette, when the pixels are the frame's
  bool fourByThree = false;
};

// libpng reports errors by longjmp, so nothing with a destructor may live in this frame; rows
// has room for a pointer to each row.
bool EncodeInto(std::vector<uint8_t>* bytes, const PngPicture& picture, png_bytep* rows,
                bool captured, PngFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    failure.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  png_color palette[DacEntries];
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
  const bool indexed = picture.frame != nullptr;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    const standin::Colours colours = standin::ColoursOf(picture.frame->dac);
    for (int i = 0; i < DacEntries; ++i) {
      palette[i] = png_color{standin::RedOf(colours[i]), standin::GreenOf(colours[i]),
                             standin::BlueOf(colours[i])};
    }
    png_set_PLTE(png, info, palette, DacEntries);
  }
  if (picture.fourByThree) {
    png_set_pHYs(png, info, FourByThreePixelsAcross, FourByThreePixelsDown, PNG_RESOLUTION_UNKNOWN);
  }
  const size_t pitch = static_cast<size_t>(picture.width) * (indexed ? 1 : 3);
  for (int y = 0; y < picture.height; ++y) {
    rows[y] = const_cast<png_bytep>(picture.pixels + static_cast<size_t>(y) * pitch);
  }
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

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

bool PngEncoder::Encode(const standin::Machine& machine, std::string& error, PixelShape shape,
                        Compression compression) {
  bytes_.clear();
  // Room for any frame, so that the callback of the encoder never has to grow the buffer.
  bytes_.reserve(BufferBytes);
  PngPicture picture;
  picture.pixels = machine.frame.data();
  picture.frame = &machine;
  picture.fourByThree = shape == PixelShape::FourByThree;
  rows_.resize(FrameHeight);
  PngFailure failure;
  if (!EncodeInto(&bytes_, picture, rows_.data(), compression == Compression::Captured, failure)) {
    error = "cannot encode a frame as PNG: " + failure.message;
    return false;
  }
  return true;
}

bool PngEncoder::EncodeRgb(const uint8_t* pixels, standin::Size size, std::string& error) {
  bytes_.clear();
  PngPicture picture;
  picture.width = size.width;
  picture.height = size.height;
  picture.pixels = pixels;
  rows_.resize(static_cast<size_t>(size.height));
  PngFailure failure;
  if (!EncodeInto(&bytes_, picture, rows_.data(), true, failure)) {
    error = "cannot encode a frame as PNG: " + failure.message;
    return false;
  }
  return true;
}

bool WriteNewFile(const std::string& folder, const std::string& name,
                  const std::vector<uint8_t>& bytes, bool& exists, std::string& error) {
  const std::string path = folder + "/" + name;
  exists = false;
  int file = -1;
  int failure = 0;
  int note = NoUnfinishedFile;
  {
    // Until it is whole, the file is noted for an end from a signal handler to remove.
    const EndingSignalsHeld held;
    file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    failure = errno;
    if (file >= 0) {
      note = NoteUnfinishedFile(AT_FDCWD, path.c_str());
    }
  }
  if (file < 0) {
    exists = failure == EEXIST;
    error = "cannot write " + standin::QuoteValue(path) + ": " + std::strerror(failure);
    return false;
  }
  bool ok = WriteAll(file, bytes);
  failure = ok ? 0 : errno;
  if (close(file) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  const EndingSignalsHeld held;
  if (!ok) {
    unlink(path.c_str());
    error = "cannot write " + standin::QuoteValue(path) + ": " + std::strerror(failure);
  }
  ForgetUnfinishedFile(note);
  return ok;
}

FrameCapture::FrameCapture(std::string directory, uint32_t limit, std::optional<standin::Size> size)
    : directory_(std::move(directory)), limit_(limit < MostFrames ? limit : MostFrames) {
  if (size) {
    scaled_.emplace(*size);
  }
}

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

int CreateTemporary(int folder, const std::string& name, std::string& temporary, int& note,
                    int& failure) {
  failure = EEXIST;
  for (int attempt = 0; attempt < FrameCapture::TemporaryAttempts && failure == EEXIST; ++attempt) {
    temporary = TemporaryFrameName(name, static_cast<long>(getpid()), attempt);
    // Created and noted as one step, so that a signal that ends the program at once finds
    // every temporary there is noted.
    const EndingSignalsHeld held;
    // O_EXCL never opens what is there already, a link included; O_NOFOLLOW says so twice.
    const int file = openat(folder, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file >= 0) {
      note = NoteUnfinishedFile(folder, temporary.c_str());
      failure = 0;
      return file;
    }
    failure = errno;
  }
  return -1;
}

// Out of inodes is ENOSPC too: either way nothing more fits.
std::string FrameCapture::WriteFailure(const std::string& where, int failure) const {
  if (DiskFull(failure)) {
    return "cannot write " + where + ": the disk is full after " + std::to_string(Written()) +
           " frames (DOTCLOUD_CAPTURE_FRAMES bounds a capture)";
  }
  return "cannot write " + where + ": " + std::strerror(failure);
}

bool FrameCapture::WriteFile(const std::string& name, std::string& error) {
  std::string temporary;
  int note = NoUnfinishedFile;
  int failure = 0;
  const int file = CreateTemporary(folder_, name, temporary, note, failure);
  const std::string where = name + " in " + standin::QuoteValue(directory_);
  if (file < 0) {
    error = failure == EEXIST ? "cannot write " + where + ": every temporary name for it is taken"
                              : WriteFailure(where, failure);
    return false;
  }
  if (!WriteAll(file, encoder_.Bytes())) {
    failure = errno;
  }
  if (close(file) != 0 && failure == 0) {
    failure = errno;
  }
  // Renamed or removed, then forgotten, as one step. rename replaces whatever has the final
  // name, a link too, and never writes through it. No fsync: a frame lost to a power cut is
  // made again by running the same clock, while one fsync a frame would take longer than the
  // frame itself.
  const EndingSignalsHeld held;
  const bool renamed =
      failure == 0 && renameat(folder_, temporary.c_str(), folder_, name.c_str()) == 0;
  if (failure == 0 && !renamed) {
    error = "cannot rename " + temporary + " to " + where + ": " + std::strerror(errno);
  } else if (!renamed) {
    error = WriteFailure(where, failure);
  }
  if (!renamed) {
    unlinkat(folder_, temporary.c_str(), 0);
  }
  ForgetUnfinishedFile(note);
  return renamed;
}

bool FrameCapture::Write(const standin::Machine& machine, std::string& error) {
  if (Full()) {
    error = "the capture in " + standin::QuoteValue(directory_) + " already holds its " +
            std::to_string(limit_) + " frames";
    return false;
  }
  if (!OpenFolder(error)) {
    return false;
  }
  if (scaled_) {
    scaled_->Draw(machine);
  }
  const bool encoded = scaled_ ? encoder_.EncodeRgb(scaled_->Rows(), scaled_->Size(), error)
                               : encoder_.Encode(machine, error);
  if (!encoded || !WriteFile(FrameFileName(next_), error)) {
    return false;
  }
  ++next_;
  return true;
}

}  // namespace host
