#include "display/host/presenters/terminal_graphics.h"
#include "display/host/presenters/terminal_sequences.h"
#include "display/host/presenters/terminal_tmux.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace host {
namespace {

// The one image this program shows in kitty.
const std::string KittyImage = "i=4013";
// Base64 payload per escape sequence, as the protocol asks.
constexpr size_t KittyChunk = 4096;

// Sixel colours are given in percent.
int Percent(int component) {
  return (component * 100 + 127) / 255;
}

void AppendBase64(const uint8_t* data, size_t size, std::string& out) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  size_t at = 0;
  for (; at + 3 <= size; at += 3) {
    const uint32_t bits = uint32_t{data[at]} << 16 | uint32_t{data[at + 1]} << 8 | data[at + 2];
    out += Digits[bits >> 18 & 63];
    out += Digits[bits >> 12 & 63];
    out += Digits[bits >> 6 & 63];
    out += Digits[bits & 63];
  }
  if (at < size) {
    const uint32_t bits =
        uint32_t{data[at]} << 16 | (at + 1 < size ? uint32_t{data[at + 1]} << 8 : 0);
    out += Digits[bits >> 18 & 63];
    out += Digits[bits >> 12 & 63];
    out += at + 1 < size ? Digits[bits >> 6 & 63] : '=';
    out += '=';
  }
}

// One kitty command with a payload, in chunks; keys go on the first chunk only.
void AppendKittyCommand(const std::string& keys, const std::string& payload, std::string& out) {
  size_t at = 0;
  do {
    const size_t size = std::min(KittyChunk, payload.size() - at);
    const bool more = at + size < payload.size();
    out += "\x1b_G";
    if (at == 0) {
      out += keys;
      out += ',';
    }
    out += more ? "m=1;" : "m=0;";
    out.append(payload, at, size);
    out += "\x1b\\";
    at += size;
  } while (at < payload.size());
}

// Uppercase I: the image's data goes too, not just its placement.
std::string KittyDelete() {
  return "\x1b_Ga=d,d=I," + KittyImage + ",q=2\x1b\\";
}

}  // namespace

std::optional<TerminalPicture> FitPixels(const TerminalSize& terminal) {
  if (terminal.width <= 0 || terminal.height <= 0 || terminal.columns <= 0 || terminal.rows <= 1) {
    return TerminalPicture{};
  }
  const int cellWidth = terminal.width / terminal.columns;
  const int cellHeight = terminal.height / terminal.rows;
  if (cellWidth <= 0 || cellHeight <= 0) {
    return TerminalPicture{};
  }
  // The picture in pixels, in whole frames; the cells it covers, centred.
  const standin::Size usable{terminal.columns * cellWidth, (terminal.rows - 1) * cellHeight};
  const int scale = standin::WholeSteps(usable, standin::Size{FrameWidth, FrameHeight});
  if (scale < 1) {
    return std::nullopt;
  }
  const standin::Size covered{(FrameWidth * scale + cellWidth - 1) / cellWidth,
                              (FrameHeight * scale + cellHeight - 1) / cellHeight};
  return TerminalPicture{
      scale, standin::Centre(standin::Size{terminal.columns, terminal.rows - 1}, covered)};
}

void GraphicsScreen::Forget(const TerminalPicture& layout) {
  layout_ = layout;
  known_ = false;
  shown_.assign(FrameBytes, 0);
}

void GraphicsScreen::Withdraw(std::string& out) {
  if (protocol_ == Graphics::Kitty && known_) {
    const size_t start = out.size();
    out += KittyDelete();
    PassOn(start, out);
  }
  known_ = false;
}

size_t GraphicsScreen::PlaceCursor(std::string& out) const {
  // Where tmux sees it, so that the pane's cursor is where the picture is.
  AppendCursorTo(layout_.cells.y, layout_.cells.x, out);
  const size_t start = out.size();
  if (throughTmux_) {
    AppendCursorTo(paneTop_ + layout_.cells.y, paneLeft_ + layout_.cells.x, out);
  }
  return start;
}

void GraphicsScreen::PassOn(size_t start, std::string& out) {
  if (!throughTmux_) {
    return;
  }
  wrapped_.assign(out, start);
  out.resize(start);
  AppendPassthrough(wrapped_, out);
}

void GraphicsScreen::Update(const uint8_t* frame, const standin::Colours& colours,
                            std::string& out) {
  if (protocol_ == Graphics::Kitty) {
    UpdateKitty(frame, colours, out);
  } else {
    UpdateSixel(frame, colours, out);
  }
}

// The zlib stream of the picture at a scale, into packed_. A row of the frame stands for
// scale rows of the picture alike, so each row is widened and deflated once, on its own
// (raw deflate, flushed to a byte boundary, so that the pieces join into one stream), and the
// piece is repeated; a black row, the most common, is deflated once for all. The picture's
// checksum is made from the rows' the same way.
bool GraphicsScreen::DeflatePicture(int scale) {
  const size_t rowBytes = static_cast<size_t>(FrameWidth) * scale * 3;
  scratch_.resize(rowBytes);
  z_stream stream{};
  // Run-length matching: the rows are long runs of one colour, which it packs as well as a
  // full search would, several times faster.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) {
    return false;
  }
  std::vector<uint8_t> piece(deflateBound(&stream, static_cast<uLong>(rowBytes)) + 16);
  const auto deflateRow = [&](const standin::Rgb* row, std::vector<uint8_t>& bytes,
                              uLong& checksum) {
    uint8_t* pixel = scratch_.data();
    for (int x = 0; x < FrameWidth; ++x) {
      for (int repeat = 0; repeat < scale; ++repeat) {
        *pixel++ = standin::RedOf(row[x]);
        *pixel++ = standin::GreenOf(row[x]);
        *pixel++ = standin::BlueOf(row[x]);
      }
    }
    deflateReset(&stream);
    stream.next_in = scratch_.data();
    stream.avail_in = static_cast<uInt>(rowBytes);
    stream.next_out = piece.data();
    stream.avail_out = static_cast<uInt>(piece.size());
    const bool whole = deflate(&stream, Z_SYNC_FLUSH) == Z_OK && stream.avail_in == 0;
    bytes.assign(piece.data(), piece.data() + stream.total_out);
    checksum = adler32(adler32(0, nullptr, 0), scratch_.data(), static_cast<uInt>(rowBytes));
    return whole;
  };
  const std::vector<standin::Rgb> blackRow(FrameWidth, 0);
  std::vector<uint8_t> black;
  std::vector<uint8_t> bytes;
  uLong blackChecksum = 0;
  uLong rowChecksum = 0;
  bool fine = deflateRow(blackRow.data(), black, blackChecksum);
  // The zlib header: deflate with a 32 KiB window, at the fastest level.
  packed_.assign({0x78, 0x01});
  uLong checksum = adler32(0, nullptr, 0);
  for (int y = 0; y < FrameHeight && fine; ++y) {
    const standin::Rgb* row = shown_.data() + static_cast<size_t>(y) * FrameWidth;
    const bool isBlack =
        std::all_of(row, row + FrameWidth, [](standin::Rgb colour) { return colour == 0; });
    if (!isBlack) {
      fine = deflateRow(row, bytes, rowChecksum);
    }
    const std::vector<uint8_t>& use = isBlack ? black : bytes;
    for (int repeat = 0; repeat < scale; ++repeat) {
      packed_.insert(packed_.end(), use.begin(), use.end());
      checksum = adler32_combine(checksum, isBlack ? blackChecksum : rowChecksum,
                                 static_cast<z_off_t>(rowBytes));
    }
  }
  deflateEnd(&stream);
  // The last block: empty, fixed codes, marked final; then the checksum, high byte first.
  packed_.insert(packed_.end(), {0x03, 0x00});
  for (int shift = 24; shift >= 0; shift -= 8) {
    packed_.push_back(static_cast<uint8_t>(checksum >> shift));
  }
  return fine;
}

// Every picture whole, compressed, under the same image and placement, which kitty replaces
// in place: the black around the dots compresses to next to nothing. Kitty can also be sent
// just a changed rectangle (as an edit of the image's frame), but kitty 0.26 shows such edits
// at once yet keeps them wrongly placed, so a repaint of the window brings up a garbled
// picture.
void GraphicsScreen::UpdateKitty(const uint8_t* frame, const standin::Colours& colours,
                                 std::string& out) {
  bool changed = !known_;
  for (int i = 0; i < FrameBytes; ++i) {
    const standin::Rgb colour = colours[frame[i]];
    changed = changed || shown_[static_cast<size_t>(i)] != colour;
    shown_[static_cast<size_t>(i)] = colour;
  }
  if (!changed) {
    return;
  }
  const int scale = layout_.scale;
  const int width = FrameWidth * scale;
  const int height = FrameHeight * scale;
  if (!DeflatePicture(scale)) {
    return;
  }
  std::string payload;
  AppendBase64(packed_.data(), packed_.size(), payload);
  const size_t start = PlaceCursor(out);
  if (!known_) {
    out += KittyDelete();
  }
  // q=2: kitty answers nothing, so no reply ever lands in the input among the keys. C=1: the
  // cursor stays where it is.
  AppendKittyCommand("a=T," + KittyImage + ",p=1,f=24,o=z,q=2,C=1,s=" + std::to_string(width) +
                         ",v=" + std::to_string(height),
                     payload, out);
  PassOn(start, out);
  known_ = true;
}

// Sixel images are drawn over what is there and cannot be edited, so each frame is the whole
// picture again, every pixel painted, black too: colour by colour along each band of six rows,
// in runs.
void GraphicsScreen::UpdateSixel(const uint8_t* frame, const standin::Colours& colours,
                                 std::string& out) {
  bool changed = !known_;
  for (int i = 0; i < FrameBytes && !changed; ++i) {
    changed = shown_[static_cast<size_t>(i)] != colours[frame[i]];
  }
  if (!changed) {
    return;
  }
  // Registers for the colours in the frame, in the order first seen, black first.
  std::array<int, DacEntries> registerOf{};
  registerOf.fill(-1);
  std::vector<standin::Rgb> registers{0};
  std::array<int, DacEntries> indexRegister{};
  for (int i = 0; i < FrameBytes; ++i) {
    const standin::Rgb colour = colours[frame[i]];
    shown_[static_cast<size_t>(i)] = colour;
    int& known = registerOf[frame[i]];
    if (known < 0) {
      const auto found = std::find(registers.begin(), registers.end(), colour);
      known = static_cast<int>(found - registers.begin());
      if (found == registers.end()) {
        registers.push_back(colour);
      }
    }
    indexRegister[frame[i]] = known;
  }
  const int scale = layout_.scale;
  const int width = FrameWidth * scale;
  const int height = FrameHeight * scale;
  const size_t start = PlaceCursor(out);
  // P2 = 1: pixels not painted stay as they are; every one is painted anyway.
  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(width, out);
  out += ';';
  AppendNumber(height, out);
  for (size_t r = 0; r < registers.size(); ++r) {
    out += '#';
    AppendNumber(static_cast<int>(r), out);
    out += ";2;";
    AppendNumber(Percent(standin::RedOf(registers[r])), out);
    out += ';';
    AppendNumber(Percent(standin::GreenOf(registers[r])), out);
    out += ';';
    AppendNumber(Percent(standin::BlueOf(registers[r])), out);
  }
  // A band's sixels are worked out on the frame's own columns: a pixel drawn scale times
  // across is a run scale times as long.
  std::vector<uint8_t> bits(FrameWidth);
  std::vector<uint8_t> present(registers.size());
  for (int band = 0; band < height; band += 6) {
    std::fill(present.begin(), present.end(), 0);
    for (int y = band; y < std::min(height, band + 6); ++y) {
      const uint8_t* source = frame + (y / scale) * FrameWidth;
      for (int x = 0; x < FrameWidth; ++x) {
        present[static_cast<size_t>(indexRegister[source[x]])] = 1;
      }
    }
    bool first = true;
    for (size_t r = 0; r < registers.size(); ++r) {
      if (present[r] == 0) {
        continue;
      }
      std::fill(bits.begin(), bits.end(), 0);
      for (int y = band; y < std::min(height, band + 6); ++y) {
        const uint8_t* source = frame + (y / scale) * FrameWidth;
        const auto bit = static_cast<uint8_t>(1 << (y - band));
        for (int x = 0; x < FrameWidth; ++x) {
          if (indexRegister[source[x]] == static_cast<int>(r)) {
            bits[static_cast<size_t>(x)] |= bit;
          }
        }
      }
      if (!first) {
        out += '$';
      }
      first = false;
      out += '#';
      AppendNumber(static_cast<int>(r), out);
      for (int x = 0; x < FrameWidth;) {
        int run = 1;
        while (x + run < FrameWidth &&
               bits[static_cast<size_t>(x + run)] == bits[static_cast<size_t>(x)]) {
          ++run;
        }
        const char sixel = static_cast<char>('?' + bits[static_cast<size_t>(x)]);
        const int length = run * scale;
        if (length > 3) {
          out += '!';
          AppendNumber(length, out);
          out += sixel;
        } else {
          out.append(static_cast<size_t>(length), sixel);
        }
        x += run;
      }
    }
    out += '-';
  }
  out += "\x1b\\";
  PassOn(start, out);
  known_ = true;
}

const std::string& GraphicsErase(Graphics protocol, bool throughTmux) {
  static const std::string KittyErase = "\x1b\\" + KittyDelete();
  static const std::string TmuxKittyErase = [] {
    std::string erase = "\x1b\\";
    AppendPassthrough(KittyDelete(), erase);
    return erase;
  }();
  // The screen is cleared after it, and a sixel image is only ever pixels on the screen.
  static const std::string SixelErase = "\x1b\\";
  static const std::string NoErase;
  switch (protocol) {
    case Graphics::Kitty:
      return throughTmux ? TmuxKittyErase : KittyErase;
    case Graphics::Sixel:
      return SixelErase;
    case Graphics::None:
      break;
  }
  return NoErase;
}

}  // namespace host
