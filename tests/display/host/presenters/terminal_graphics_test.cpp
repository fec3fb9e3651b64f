#include "display/host/presenters/terminal_graphics.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace host {
namespace {

TEST(FitPixels, TheLargestWholeScaleCentredOnCellsWithARowToSpare) {
  const struct {
    TerminalSize terminal;
    std::optional<TerminalPicture> expected;
  } cases[] = {
      // xterm's 6x13 cells: 960x600 in 160x47 cells.
      {{164, 54, 984, 702}, TerminalPicture{3, {2, 3, 160, 47}}},
      // kitty's 9x18 cells: 1280x800 in 143x45 cells.
      {{164, 54, 1476, 972}, TerminalPicture{4, {10, 4, 143, 45}}},
      // Exactly 200 pixel rows above the spare row.
      {{40, 14, 320, 224}, TerminalPicture{1, {0, 0, 40, 13}}},
      // One pixel row short of that: no picture in pixels.
      {{40, 13, 320, 208}, std::nullopt},
      {{39, 30, 312, 480}, std::nullopt},
      // No pixel size said: scale 1 at the top left.
      {{80, 24, 0, 0}, TerminalPicture{}},
      {{80, 24, 640, 0}, TerminalPicture{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitPixels(c.terminal), c.expected)
        << c.terminal.columns << "x" << c.terminal.rows << " cells, " << c.terminal.width << "x"
        << c.terminal.height << " pixels";
  }
}

standin::Colours GreyColours() {
  standin::Colours colours{};
  for (int i = 0; i < DacEntries; ++i) {
    const standin::Rgb v = (i & 63) << 2 | (i & 63) >> 4;
    colours[i] = v << 16 | v << 8 | v;
  }
  return colours;
}

// A frame of dots in random greys, some of them in the same row.
std::vector<uint8_t> DotFrame(std::mt19937& random) {
  std::vector<uint8_t> frame(standin::FrameMemoryBytes, 0);
  for (int dot = 0; dot < 120; ++dot) {
    frame[random() % FrameBytes] = static_cast<uint8_t>(202 + random() % 51);
  }
  return frame;
}

std::vector<uint8_t> DecodeBase64(const std::string& text) {
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    if (c == '+')
      value = 62;
    if (c == '/')
      value = 63;
    if (value < 0)
      continue;
    bits = bits << 6 | static_cast<uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return bytes;
}

// The kitty commands in what was sent: each one's keys, and the payload of its chunks joined.
struct KittyCommand {
  std::string keys;
  std::string payload;
};

testing::AssertionResult ParseKitty(const std::string& out, std::vector<KittyCommand>& commands) {
  commands.clear();
  bool more = false;
  for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at)) {
    const size_t end = out.find("\x1b\\", at);
    if (end == std::string::npos) {
      return testing::AssertionFailure() << "a command not ended at byte " << at;
    }
    // A command without a payload may leave out the semicolon.
    const size_t semicolon = std::min(out.find(';', at), end);
    const std::string keys = out.substr(at + 3, semicolon - at - 3);
    const std::string payload =
        semicolon < end ? out.substr(semicolon + 1, end - semicolon - 1) : std::string();
    if (payload.size() % 4 != 0 || payload.size() > 4096) {
      return testing::AssertionFailure() << "a chunk of " << payload.size() << " characters";
    }
    if (more) {
      if (keys != "m=1" && keys != "m=0") {
        return testing::AssertionFailure() << "a later chunk with keys " << keys;
      }
      commands.back().payload += payload;
    } else {
      commands.push_back({keys, payload});
    }
    more = keys.find("m=1") != std::string::npos;
    at = end + 2;
  }
  if (more) {
    return testing::AssertionFailure() << "the last chunk says more follow";
  }
  return testing::AssertionSuccess();
}

// The frame at a scale as kitty is to show it: 24-bit RGB, row by row.
std::vector<uint8_t> Scaled(const std::vector<uint8_t>& frame, const standin::Colours& colours,
                            int scale) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < FrameHeight * scale; ++y) {
    for (int x = 0; x < FrameWidth * scale; ++x) {
      const standin::Rgb colour = colours[frame[(y / scale) * FrameWidth + x / scale]];
      rgb.push_back(static_cast<uint8_t>(colour >> 16));
      rgb.push_back(static_cast<uint8_t>(colour >> 8));
      rgb.push_back(static_cast<uint8_t>(colour));
    }
  }
  return rgb;
}

// What kitty is sent decodes, through base64 and zlib, to exactly the scaled frame, placed at
// the layout's cell, as one image replaced in place; and nothing goes when nothing changed.
TEST(GraphicsScreen, KittyPicturesDecodeToTheScaledFrame) {
  std::mt19937 random(2024);
  const standin::Colours colours = GreyColours();
  for (const int scale : {1, 2, 4}) {
    GraphicsScreen screen(Graphics::Kitty);
    screen.Forget(TerminalPicture{scale, {7, 3, 0, 0}});
    for (int step = 0; step < 3; ++step) {
      const std::vector<uint8_t> frame = DotFrame(random);
      std::string out;
      screen.Update(frame.data(), colours, out);
      std::vector<KittyCommand> commands;
      ASSERT_TRUE(ParseKitty(out, commands)) << "scale " << scale;
      ASSERT_FALSE(commands.empty());
      const KittyCommand& picture = commands.back();
      const std::string size =
          "s=" + std::to_string(320 * scale) + ",v=" + std::to_string(200 * scale);
      for (const std::string& key : {std::string("a=T"), std::string("f=24"), std::string("o=z"),
                                     std::string("q=2"), size}) {
        EXPECT_NE(picture.keys.find(key), std::string::npos) << picture.keys;
      }
      EXPECT_NE(out.find("\x1b[4;8H\x1b_G"), std::string::npos) << "not placed at cell 7,3";
      const std::vector<uint8_t> packed = DecodeBase64(picture.payload);
      const std::vector<uint8_t> expected = Scaled(frame, colours, scale);
      std::vector<uint8_t> unpacked(expected.size() + 1);
      uLongf length = unpacked.size();
      ASSERT_EQ(uncompress(unpacked.data(), &length, packed.data(), packed.size()), Z_OK)
          << "scale " << scale << " step " << step;
      unpacked.resize(length);
      ASSERT_EQ(unpacked, expected) << "scale " << scale << " step " << step;
      std::string again;
      screen.Update(frame.data(), colours, again);
      EXPECT_EQ(again, "") << "the same frame sent again";
    }
    std::string withdrawn;
    screen.Withdraw(withdrawn);
    EXPECT_NE(withdrawn.find("a=d,d=I"), std::string::npos) << "the image is not deleted";
  }
}

// A small sixel reader: the image's colour registers in percent, and which register each pixel
// was painted with (-1 for none).
struct SixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::array<int, 3>> registers = std::vector<std::array<int, 3>>(256);
  std::vector<int> pixels;
};

testing::AssertionResult ReadSixel(const std::string& out, SixelImage& image) {
  const size_t start = out.find("\x1bP0;1;0q\"1;1;");
  const size_t end = out.find("\x1b\\", start);
  if (start == std::string::npos || end == std::string::npos) {
    return testing::AssertionFailure() << "no sixel image";
  }
  size_t at = start + 13;
  const auto number = [&]() {
    int value = 0;
    while (at < end && out[at] >= '0' && out[at] <= '9') {
      value = value * 10 + (out[at++] - '0');
    }
    return value;
  };
  image.width = number();
  ++at;
  image.height = number();
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, -1);
  int current = 0, x = 0, band = 0;
  while (at < end) {
    const char c = out[at];
    if (c == '#') {
      ++at;
      current = number();
      if (out[at] == ';') {
        ++at;
        if (number() != 2) {
          return testing::AssertionFailure() << "not an RGB colour";
        }
        for (int& component : image.registers[static_cast<size_t>(current)]) {
          ++at;
          component = number();
        }
      }
    } else if (c == '$') {
      x = 0;
      ++at;
    } else if (c == '-') {
      x = 0;
      band += 6;
      ++at;
    } else {
      int repeat = 1;
      if (c == '!') {
        ++at;
        repeat = number();
      }
      const int bits = out[at++] - '?';
      if (bits < 0 || bits > 63) {
        return testing::AssertionFailure() << "byte " << int{out[at - 1]} << " in the data";
      }
      for (int i = 0; i < repeat; ++i, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          if ((bits >> bit & 1) != 0) {
            if (x >= image.width || band + bit >= image.height) {
              return testing::AssertionFailure() << "painted outside the image";
            }
            image.pixels[static_cast<size_t>(band + bit) * image.width + x] = current;
          }
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

// Every pixel of the sixel image is painted once in the register whose colour is the frame's
// pixel in percent, at the scale; and nothing goes when nothing changed.
TEST(GraphicsScreen, SixelImagesPaintEveryPixelOfTheScaledFrame) {
  std::mt19937 random(99);
  const standin::Colours colours = GreyColours();
  for (const int scale : {1, 3}) {
    GraphicsScreen screen(Graphics::Sixel);
    screen.Forget(TerminalPicture{scale, {2, 1, 0, 0}});
    for (int step = 0; step < 3; ++step) {
      const std::vector<uint8_t> frame = DotFrame(random);
      std::string out;
      screen.Update(frame.data(), colours, out);
      EXPECT_EQ(out.rfind("\x1b[2;3H\x1bP", 0), 0u) << "not placed at cell 2,1";
      SixelImage image;
      ASSERT_TRUE(ReadSixel(out, image)) << "scale " << scale;
      ASSERT_EQ(image.width, 320 * scale);
      ASSERT_EQ(image.height, 200 * scale);
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          const int painted = image.pixels[static_cast<size_t>(y) * image.width + x];
          ASSERT_GE(painted, 0) << "pixel " << x << "," << y << " not painted";
          const standin::Rgb colour = colours[frame[(y / scale) * FrameWidth + x / scale]];
          const auto& percent = image.registers[static_cast<size_t>(painted)];
          const int wanted[3] = {static_cast<int>(colour >> 16 & 0xFF),
                                 static_cast<int>(colour >> 8 & 0xFF),
                                 static_cast<int>(colour & 0xFF)};
          for (int i = 0; i < 3; ++i) {
            // A percent step is 2.55 of 255.
            ASSERT_LE(std::abs(percent[i] * 255 - wanted[i] * 100), 128)
                << "pixel " << x << "," << y;
          }
        }
      }
      std::string again;
      screen.Update(frame.data(), colours, again);
      EXPECT_EQ(again, "") << "the same frame sent again";
    }
  }
}

// What tmux passes on: the sequence between "ESC P tmux;" and the last ESC \, each ESC
// undoubled; empty when it is not that.
std::string Unwrapped(const std::string& wrapped) {
  const std::string head = "\x1bPtmux;";
  const std::string tail = "\x1b\\";
  if (wrapped.rfind(head, 0) != 0 || wrapped.size() < head.size() + tail.size() ||
      wrapped.compare(wrapped.size() - tail.size(), tail.size(), tail) != 0) {
    return "";
  }
  std::string inner;
  for (size_t i = head.size(); i < wrapped.size() - tail.size(); ++i) {
    if (wrapped[i] == '\x1b') {
      // tmux would end the passthrough at a lone ESC.
      if (i + 1 >= wrapped.size() - tail.size() || wrapped[i + 1] != '\x1b') {
        return "";
      }
      ++i;
    }
    inner += wrapped[i];
  }
  return inner;
}

// Through tmux the picture is the same, wrapped for tmux to pass on, and the cursor is moved
// outside it, where tmux sees the move; the erase on the way out goes through too.
TEST(GraphicsScreen, ThroughTmuxEveryPictureIsWrappedWhole) {
  std::mt19937 random(7);
  const standin::Colours colours = GreyColours();
  const std::string cursor = "\x1b[2;3H";
  // The pane's cell 2,1 in the terminal tmux runs in, its pane at 3,5 there.
  const std::string outerCursor = "\x1b[5;8H";
  for (const Graphics protocol : {Graphics::Sixel, Graphics::Kitty}) {
    SCOPED_TRACE(protocol == Graphics::Sixel ? "sixel" : "kitty");
    GraphicsScreen plain(protocol);
    GraphicsScreen tmux(protocol, true);
    tmux.PlacePane(3, 5);
    const TerminalPicture layout{2, {2, 1, 0, 0}};
    plain.Forget(layout);
    tmux.Forget(layout);
    for (int step = 0; step < 2; ++step) {
      const std::vector<uint8_t> frame = DotFrame(random);
      std::string direct;
      std::string wrapped;
      plain.Update(frame.data(), colours, direct);
      tmux.Update(frame.data(), colours, wrapped);
      ASSERT_EQ(wrapped.rfind(cursor, 0), 0u);
      const std::string inner = Unwrapped(wrapped.substr(cursor.size()));
      ASSERT_FALSE(inner.empty()) << "not one passthrough after the cursor move";
      std::string expected = direct;
      expected.replace(expected.find(cursor), cursor.size(), outerCursor);
      EXPECT_EQ(inner, expected);
    }
    std::string withdrawn;
    tmux.Withdraw(withdrawn);
    if (protocol == Graphics::Kitty) {
      EXPECT_NE(Unwrapped(withdrawn), "") << "the picture's delete not passed on";
    }
    const std::string& erase = GraphicsErase(protocol, true);
    EXPECT_EQ(erase.rfind("\x1b\\", 0), 0u) << "no terminator first";
    if (protocol == Graphics::Kitty) {
      EXPECT_NE(Unwrapped(erase.substr(2)), "");
    }
  }
}

}  // namespace
}  // namespace host
