#include "display/host/animated_png.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "display/host/capture.h"
#include "display/host/capture_target.h"
#include "display/host/process_signals.h"
#include "display/standin/quoted_value.h"

namespace host {
namespace {

constexpr uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint8_t BitDepth = 8;
constexpr uint8_t PaletteColourType = 3;
constexpr uint8_t TrueColourType = 2;
constexpr uint8_t DisposeNone = 0;
constexpr uint8_t BlendSource = 0;
constexpr uint8_t RowFilterNone = 0;
constexpr uint16_t MillisPerSecond = 1000;
// Where the acTL chunk starts: after the signature and the 13 bytes of IHDR in their chunk.
constexpr off_t AnimationChunkAt = sizeof Signature + 4 + 4 + 13 + 4;

void AppendWord(std::vector<uint8_t>& bytes, uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<uint8_t>(word >> shift));
  }
}

void AppendHalf(std::vector<uint8_t>& bytes, uint16_t half) {
  bytes.push_back(static_cast<uint8_t>(half >> 8));
  bytes.push_back(static_cast<uint8_t>(half));
}

void AppendChunk(std::vector<uint8_t>& bytes, const char* type, const std::vector<uint8_t>& data) {
  AppendWord(bytes, static_cast<uint32_t>(data.size()));
  const size_t typeAt = bytes.size();
  bytes.insert(bytes.end(), type, type + 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  const uLong crc = crc32(0, bytes.data() + typeAt, static_cast<uInt>(bytes.size() - typeAt));
  AppendWord(bytes, static_cast<uint32_t>(crc));
}

std::vector<uint8_t> AnimationChunk(uint32_t frames) {
  std::vector<uint8_t> data;
  AppendWord(data, frames);
  AppendWord(data, 0);  // played over and over
  std::vector<uint8_t> chunk;
  AppendChunk(chunk, "acTL", data);
  return chunk;
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name by which an open file with none of its own can be linked into a folder: linkat with
// AT_EMPTY_PATH would need a capability that a user lacks.
std::string OpenFilePath(int file) {
  return "/proc/self/fd/" + std::to_string(file);
}

// Whether the open file can be reached by OpenFilePath, which needs /proc.
bool Linkable(int file) {
  struct stat opened {};
  struct stat reached {};
  return fstat(file, &opened) == 0 && stat(OpenFilePath(file).c_str(), &reached) == 0 &&
         opened.st_dev == reached.st_dev && opened.st_ino == reached.st_ino;
}

int64_t RetraceMillis(uint32_t retrace) {
  constexpr int64_t NanosPerMilli = 1'000'000;
  return (standin::RetraceSchedule().Due(retrace) + NanosPerMilli / 2) / NanosPerMilli;
}

}  // namespace

uint16_t FrameDelayMillis(uint32_t frame) {
  return static_cast<uint16_t>(RetraceMillis(frame + 1) - RetraceMillis(frame));
}

FrameRectangle ChangedRectangle(const standin::Machine& before, const standin::Machine& after) {
  int left = FrameWidth, right = -1, top = FrameHeight, bottom = -1;
  for (int y = 0; y < FrameHeight; ++y) {
    const uint8_t* was = before.frame.data() + y * FrameWidth;
    const uint8_t* is = after.frame.data() + y * FrameWidth;
    if (std::memcmp(was, is, FrameWidth) == 0) {
      continue;
    }
    top = top < y ? top : y;
    bottom = y;
    for (int x = 0; x < left; ++x) {
      if (was[x] != is[x]) {
        left = x;
        break;
      }
    }
    for (int x = FrameWidth - 1; x > right; --x) {
      if (was[x] != is[x]) {
        right = x;
        break;
      }
    }
  }
  if (bottom < 0) {
    return FrameRectangle{0, 0, 1, 1};
  }
  return FrameRectangle{left, top, right - left + 1, bottom - top + 1};
}

AnimatedPngCapture::AnimatedPngCapture(std::string path, uint32_t limit, Temporary temporary,
                                       std::optional<standin::Size> size)
    : path_(std::move(path)),
      folderPath_(ParentOf(path_)),
      name_(NameOf(path_)),
      limit_(limit < FrameCapture::MostFrames ? limit : FrameCapture::MostFrames),
      wanted_(temporary) {
  if (size) {
    scaled_.emplace(*size);
  }
}

AnimatedPngCapture::~AnimatedPngCapture() {
  Abandon();
}

std::string AnimatedPngCapture::Where() const {
  return standin::QuoteValue(path_);
}

// Out of inodes is ENOSPC too. No frame is kept until the end, so a full disk loses them all.
std::string AnimatedPngCapture::WriteFailure(int failure) const {
  if (DiskFull(failure)) {
    return "cannot write " + Where() + ": the disk filled after " + std::to_string(written_) +
           " frames; nothing was written (DOTCLOUD_CAPTURE_FRAMES bounds a capture)";
  }
  return "cannot write " + Where() + ": " + std::strerror(failure);
}

void AnimatedPngCapture::Abandon() {
  if (file_ >= 0) {
    // Removed and forgotten as one step, as the frame captures' temporaries are.
    const EndingSignalsHeld held;
    close(file_);
    file_ = -1;
    if (!unnamed_) {
      unlinkat(folder_, temporary_.c_str(), 0);
      ForgetUnfinishedFile(note_);
    }
  }
  if (folder_ >= 0) {
    close(folder_);
    folder_ = -1;
  }
}

void AnimatedPngCapture::AddChunk(const char* type, const std::vector<uint8_t>& data) {
  AppendChunk(pending_, type, data);
}

bool AnimatedPngCapture::OpenTemporary(std::string& error) {
  if (wanted_ == Temporary::UnnamedWhereOffered) {
    file_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (file_ >= 0 && Linkable(file_)) {
      unnamed_ = true;
      return true;
    }
    const int failure = errno;
    if (file_ >= 0) {
      close(file_);
      file_ = -1;
    } else if (DiskFull(failure)) {
      error = WriteFailure(failure);
      return false;
    }
  }
  int failure = 0;
  // Noted as unfinished for the whole run, so that an end at once from a signal handler
  // removes it.
  file_ = CreateTemporary(folder_, name_, temporary_, note_, failure);
  if (file_ < 0) {
    error = failure == EEXIST ? "cannot write " + Where() + ": every temporary name for it is taken"
                              : WriteFailure(failure);
    return false;
  }
  return true;
}

bool AnimatedPngCapture::Start(const standin::Machine& machine, std::string& error) {
  // Held open for the whole capture, so the temporary and the file are in the one folder even
  // if its path is changed meanwhile.
  folder_ = open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) {
    error = "cannot open the folder of " + Where() + ": " + std::strerror(errno);
    return false;
  }
  if (!OpenTemporary(error)) {
    return false;
  }
  palette_ = standin::ColoursOf(machine.dac);
  pending_.assign(std::begin(Signature), std::end(Signature));
  std::vector<uint8_t> header;
  const standin::Size size = scaled_ ? scaled_->Size() : standin::Size{FrameWidth, FrameHeight};
  AppendWord(header, static_cast<uint32_t>(size.width));
  AppendWord(header, static_cast<uint32_t>(size.height));
  header.insert(header.end(), {BitDepth, scaled_ ? TrueColourType : PaletteColourType, 0, 0, 0});
  AddChunk("IHDR", header);
  const std::vector<uint8_t> animation = AnimationChunk(0);
  pending_.insert(pending_.end(), animation.begin(), animation.end());
  if (scaled_) {
    // Square pixels, as the size was chosen to show, and colours of their own.
    return true;
  }
  std::vector<uint8_t> shape;
  AppendWord(shape, FourByThreePixelsAcross);
  AppendWord(shape, FourByThreePixelsDown);
  shape.push_back(0);  // a ratio, not a size
  AddChunk("pHYs", shape);
  std::vector<uint8_t> colours;
  for (const standin::Rgb colour : palette_) {
    colours.insert(colours.end(),
                   {standin::RedOf(colour), standin::GreenOf(colour), standin::BlueOf(colour)});
  }
  AddChunk("PLTE", colours);
  return true;
}

void AnimatedPngCapture::AddFrame(const standin::Machine& machine, const FrameRectangle& area) {
  std::vector<uint8_t> control;
  AppendWord(control, sequence_++);
  AppendWord(control, static_cast<uint32_t>(area.width));
  AppendWord(control, static_cast<uint32_t>(area.height));
  AppendWord(control, static_cast<uint32_t>(area.x));
  AppendWord(control, static_cast<uint32_t>(area.y));
  AppendHalf(control, FrameDelayMillis(written_));
  AppendHalf(control, MillisPerSecond);
  control.insert(control.end(), {DisposeNone, BlendSource});
  AddChunk("fcTL", control);

  rows_.clear();
  const int bytesPerPixel = scaled_ ? ScaledPicture::BytesPerPixel : 1;
  const uint8_t* pixels = scaled_ ? scaled_->Rows() : machine.frame.data();
  const size_t pitch = static_cast<size_t>(scaled_ ? scaled_->Size().width : FrameWidth) *
                       static_cast<size_t>(bytesPerPixel);
  for (int y = area.y; y < area.y + area.height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * pitch +
                         static_cast<size_t>(area.x) * static_cast<size_t>(bytesPerPixel);
    rows_.push_back(RowFilterNone);
    rows_.insert(rows_.end(), row, row + static_cast<size_t>(area.width) * bytesPerPixel);
  }
  // Rows unfiltered: on black, a dot's neighbours are black, and a filter would turn each dot
  // into two (bench/capture_bench.cpp).
  squeezed_.clear();
  deflater_.Squeeze(rows_.data(), rows_.size(), squeezed_);
  if (written_ == 0) {
    AddChunk("IDAT", squeezed_);
    return;
  }
  std::vector<uint8_t> data;
  AppendWord(data, sequence_++);
  data.insert(data.end(), squeezed_.begin(), squeezed_.end());
  AddChunk("fdAT", data);
}

bool AnimatedPngCapture::Flush(std::string& error) {
  if (WriteAll(file_, pending_)) {
    pending_.clear();
    return true;
  }
  const int failure = errno;
  Abandon();
  error = WriteFailure(failure);
  return false;
}

bool AnimatedPngCapture::Write(const standin::Machine& machine, std::string& error) {
  if (Full()) {
    error = "the capture " + Where() + " already holds its " + std::to_string(limit_) + " frames";
    return false;
  }
  if (scaled_) {
    if (written_ == 0 && !Start(machine, error)) {
      Abandon();
      return false;
    }
    const standin::Rect drawn = scaled_->Draw(machine);
    const standin::Size size = scaled_->Size();
    AddFrame(machine, written_ == 0 ? FrameRectangle{0, 0, size.width, size.height}
                                    : FrameRectangle{drawn.x, drawn.y, drawn.width, drawn.height});
  } else if (written_ == 0) {
    if (!Start(machine, error)) {
      Abandon();
      return false;
    }
    AddFrame(machine, FrameRectangle{0, 0, FrameWidth, FrameHeight});
  } else {
    if (standin::ColoursOf(machine.dac) != palette_) {
      Abandon();
      error = "cannot write " + Where() +
              ": the palette changed during the capture, and an animated PNG holds one";
      return false;
    }
    AddFrame(machine, ChangedRectangle(previous_, machine));
  }
  if (!Flush(error)) {
    return false;
  }
  previous_.frame = machine.frame;
  ++written_;
  return true;
}

bool AnimatedPngCapture::Finish(std::string& error) {
  if (file_ < 0) {
    Abandon();
    return true;
  }
  AddChunk("IEND", {});
  if (!Flush(error)) {
    return false;
  }
  const std::vector<uint8_t> animation = AnimationChunk(written_);
  if (pwrite(file_, animation.data(), animation.size(), AnimationChunkAt) !=
      static_cast<ssize_t>(animation.size())) {
    error = WriteFailure(errno);
    Abandon();
    return false;
  }
  return unnamed_ ? LinkIntoPlace(error) : RenameIntoPlace(error);
}

// The unnamed temporary is given a hidden name, then renamed over the file: linkat, unlike
// rename, never replaces a file already there. Between the two it is noted, as a named one is.
bool AnimatedPngCapture::LinkIntoPlace(std::string& error) {
  const std::string openPath = OpenFilePath(file_);
  int failure = EEXIST;
  {
    const EndingSignalsHeld held;
    for (int attempt = 0; attempt < FrameCapture::TemporaryAttempts && failure == EEXIST;
         ++attempt) {
      temporary_ = TemporaryFrameName(name_, static_cast<long>(getpid()), attempt);
      failure =
          linkat(AT_FDCWD, openPath.c_str(), folder_, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0
              ? 0
              : errno;
    }
    if (failure == 0) {
      unnamed_ = false;
      note_ = NoteUnfinishedFile(folder_, temporary_.c_str());
    }
  }
  if (failure != 0) {
    error = failure == EEXIST ? "cannot write " + Where() + ": every temporary name for it is taken"
                              : WriteFailure(failure);
    Abandon();
    return false;
  }
  return RenameIntoPlace(error);
}

bool AnimatedPngCapture::RenameIntoPlace(std::string& error) {
  if (close(file_) != 0) {
    error = WriteFailure(errno);
    file_ = -1;
    const EndingSignalsHeld held;
    unlinkat(folder_, temporary_.c_str(), 0);
    ForgetUnfinishedFile(note_);
    Abandon();
    return false;
  }
  file_ = -1;
  // Renamed or removed, then forgotten, as one step. rename replaces whatever has the name, a
  // link too, and never writes through it.
  const EndingSignalsHeld held;
  const bool renamed = renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0;
  if (!renamed) {
    error = "cannot rename " + standin::QuoteValue(temporary_) + " to " + Where() + ": " +
            std::strerror(errno);
    unlinkat(folder_, temporary_.c_str(), 0);
  }
  ForgetUnfinishedFile(note_);
  Abandon();
  return renamed;
}

}  // namespace host
