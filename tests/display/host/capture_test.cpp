#include "display/host/capture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace host {
namespace {

struct DecodedPng {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> pixels;
};

bool Decode(const std::string& path, DecodedPng& out) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colourType, nullptr, nullptr,
               nullptr);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) != 0) {
    out.palette.assign(palette, palette + entries);
  }
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (png_uint_32 y = 0; y < out.height; ++y) {
    png_read_row(png, out.pixels.data() + y * out.width, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() /
                 ("dotcloud-capture-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::filesystem::path directory_;
};

TEST_F(CaptureTest, WritesFrameBytesAsIndicesAndTheDacAsPalette) {
  standin::Machine machine;
  for (int i = 0; i < FrameBytes; ++i) {
    machine.frame[i] = static_cast<uint8_t>(i * 7 + i / 320);
  }
  machine.frame[FrameBytes] = 0x55;  // beyond the visible frame: not part of the picture
  for (int i = 0; i < DacEntries; ++i) {
    machine.dac.Load(i, static_cast<uint8_t>(i), static_cast<uint8_t>(63 - i % 64),
                     static_cast<uint8_t>(i / 4));
  }
  FrameCapture capture(directory_.string());
  std::string error;
  ASSERT_TRUE(capture.Write(machine, error)) << error;
  ASSERT_TRUE(capture.Write(machine, error)) << error;
  EXPECT_EQ(capture.Written(), 2u);

  DecodedPng png;
  ASSERT_TRUE(Decode((directory_ / "frame-000002.png").string(), png));
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 200u);
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette.size(), 256u);
  // The 6-bit DAC value stays in the top bits, and full intensity is full white.
  for (int i = 0; i < DacEntries; ++i) {
    const auto& rgb = machine.dac.Entry(i);
    EXPECT_EQ(png.palette[i].red >> 2, rgb[0]) << i;
    EXPECT_EQ(png.palette[i].green >> 2, rgb[1]) << i;
    EXPECT_EQ(png.palette[i].blue >> 2, rgb[2]) << i;
  }
  EXPECT_EQ(png.palette[63].red, 255);
  EXPECT_EQ(png.palette[0].green, 255) << "63 - 0";
  EXPECT_EQ(png.palette[64].red, 0);
  EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), machine.frame.begin()));
  EXPECT_TRUE(std::filesystem::exists(directory_ / "frame-000001.png"));
}

// The comparison the benchmark makes is only fair if both ways hold the same picture.
TEST_F(CaptureTest, EveryCompressionHoldsTheSamePicture) {
  standin::Machine machine;
  for (int i = 0; i < FrameBytes; ++i) {
    machine.frame[i] = static_cast<uint8_t>(i % 251 < 200 ? 0 : i * 13);
  }
  for (int i = 0; i < DacEntries; ++i) {
    machine.dac.Load(i, static_cast<uint8_t>(i / 4), static_cast<uint8_t>(i % 64), 0);
  }
  const standin::Colours colours = standin::ColoursOf(machine.dac);
  for (const auto compression :
       {PngEncoder::Compression::Captured, PngEncoder::Compression::LibpngDefaults}) {
    const auto name = static_cast<int>(compression);
    PngEncoder encoder;
    std::string error;
    ASSERT_TRUE(encoder.Encode(machine, error, PngEncoder::PixelShape::Unstated, compression))
        << error;
    const auto path = directory_ / ("frame-" + std::to_string(name) + ".png");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(encoder.Bytes().data()),
               static_cast<std::streamsize>(encoder.Bytes().size()));
    DecodedPng png;
    ASSERT_TRUE(Decode(path.string(), png)) << name;
    ASSERT_EQ(png.palette.size(), 256u) << name;
    for (int i = 0; i < DacEntries; ++i) {
      EXPECT_EQ(png.palette[i].red, standin::RedOf(colours[i])) << name << " " << i;
      EXPECT_EQ(png.palette[i].green, standin::GreenOf(colours[i])) << name << " " << i;
      EXPECT_EQ(png.palette[i].blue, standin::BlueOf(colours[i])) << name << " " << i;
    }
    ASSERT_EQ(png.pixels.size(), size_t{FrameBytes}) << name;
    EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), machine.frame.begin())) << name;
  }
}

TEST_F(CaptureTest, FailureLeavesNoFileBehind) {
  standin::Machine machine;
  FrameCapture capture((directory_ / "gone").string());
  std::string error;
  EXPECT_FALSE(capture.Write(machine, error));
  EXPECT_NE(error.find("gone"), std::string::npos) << error;
  EXPECT_EQ(capture.Written(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(directory_));
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> NamesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Someone else's folder beside the capture, with a file a planted link points at and the place
// a dangling link points to.
class PlantedLinkTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    frames_ = directory_ / "frames";
    victims_ = directory_ / "victims";
    std::filesystem::create_directories(frames_);
    std::filesystem::create_directories(victims_);
    std::ofstream(victims_ / "secret") << "not to be overwritten";
    std::filesystem::permissions(victims_ / "secret", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_write);
  }
  void Plant(const std::string& name, const std::filesystem::path& target) {
    std::filesystem::create_symlink(target, frames_ / name);
    planted_.insert(name);
  }
  // Every name the writer may use for frame n before its last temporary one.
  void PlantAllButTheLastTemporary(uint32_t n, const std::filesystem::path& target) {
    for (int attempt = 0; attempt + 1 < FrameCapture::TemporaryAttempts; ++attempt) {
      Plant(TemporaryFrameName(FrameFileName(n), getpid(), attempt), target);
    }
  }
  void ExpectVictimsUntouched() {
    EXPECT_EQ(ReadWhole(victims_ / "secret"), "not to be overwritten");
    EXPECT_EQ(NamesIn(victims_), std::set<std::string>{"secret"}) << "a dangling link was followed";
  }
  std::filesystem::path frames_;
  std::filesystem::path victims_;
  std::set<std::string> planted_;
};

TEST_F(PlantedLinkTest, LinksAtEveryNameAreReplacedNeverFollowed) {
  Plant(FrameFileName(1), victims_ / "secret");
  Plant(FrameFileName(2), victims_ / "created-through-a-dangling-link");
  PlantAllButTheLastTemporary(1, victims_ / "secret");
  PlantAllButTheLastTemporary(2, victims_ / "created-through-a-dangling-link");
  standin::Machine machine;
  machine.frame[321] = 77;
  FrameCapture capture(frames_.string());
  std::string error;
  ASSERT_TRUE(capture.Write(machine, error)) << error;
  ASSERT_TRUE(capture.Write(machine, error)) << error;

  ExpectVictimsUntouched();
  for (uint32_t n : {1u, 2u}) {
    const auto path = frames_ / FrameFileName(n);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) << path;
    DecodedPng png;
    ASSERT_TRUE(Decode(path.string(), png)) << path;
    EXPECT_EQ(png.pixels[321], 77);
  }
  // The writer's own temporaries are gone; the links planted under other temporary names stay.
  std::set<std::string> expected = planted_;
  expected.erase(FrameFileName(1));
  expected.erase(FrameFileName(2));
  std::set<std::string> left = NamesIn(frames_);
  left.erase(FrameFileName(1));
  left.erase(FrameFileName(2));
  EXPECT_EQ(left, expected);
}

TEST_F(PlantedLinkTest, EveryTemporaryNameTakenFailsWithoutTouchingAnything) {
  PlantAllButTheLastTemporary(1, victims_ / "secret");
  Plant(TemporaryFrameName(FrameFileName(1), getpid(), FrameCapture::TemporaryAttempts - 1),
        victims_ / "dangling");
  FrameCapture capture(frames_.string());
  std::string error;
  EXPECT_FALSE(capture.Write(standin::Machine{}, error));
  EXPECT_NE(error.find(FrameFileName(1)), std::string::npos) << error;
  EXPECT_EQ(capture.Written(), 0u);
  ExpectVictimsUntouched();
  EXPECT_EQ(NamesIn(frames_), planted_);
}

TEST_F(CaptureTest, ABoundedCaptureStopsAtItsBound) {
  const struct {
    uint32_t limit;
    uint32_t written;
  } cases[] = {{1, 1}, {3, 3}, {FrameCapture::MostFrames + 5, 4}};
  for (const auto& c : cases) {
    const auto folder = directory_ / std::to_string(c.limit);
    std::filesystem::create_directories(folder);
    FrameCapture capture(folder.string(), c.limit);
    std::string error;
    for (int i = 0; i < 4 && !capture.Full(); ++i) {
      ASSERT_TRUE(capture.Write(standin::Machine{}, error)) << error;
    }
    EXPECT_EQ(capture.Written(), c.written) << c.limit;
    EXPECT_EQ(NamesIn(folder).size(), c.written) << c.limit;
    if (capture.Full()) {
      EXPECT_FALSE(capture.Write(standin::Machine{}, error));
      EXPECT_NE(error.find(std::to_string(c.limit)), std::string::npos) << error;
      EXPECT_EQ(NamesIn(folder).size(), c.written) << "nothing past the bound";
    }
  }
}

TEST(FrameFileNameTest, NamesSortInTheOrderWrittenUpToTheMostACaptureHolds) {
  const uint32_t pairs[][2] = {{1, 2},           {9, 10},          {99, 100},   {99999, 100000},
                               {100000, 999998}, {999998, 999999}, {1, 999999}, {123456, 654321}};
  for (const auto& [earlier, later] : pairs) {
    EXPECT_LT(FrameFileName(earlier), FrameFileName(later)) << earlier << " " << later;
  }
  EXPECT_EQ(FrameFileName(FrameCapture::MostFrames).size(), FrameFileName(1).size());
}

TEST(FrameFileNameTest, TellsAFrameFileFromEverythingElse) {
  const struct {
    const char* name;
    bool frame;
  } cases[] = {
      {"frame-000001.png", true},
      {"frame-999999.png", true},
      {"frame-00001.png", false},
      {"frame-0000001.png", false},
      {"frame-00000a.png", false},
      {"frame-000001.PNG", false},
      {"frame-000001.png.bak", false},
      {".frame-000001.png.4242-0", false},
      {"xframe-000001.png", false},
      {"frame-+00001.png", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsFrameFileName(c.name), c.frame) << c.name;
  }
  EXPECT_TRUE(IsFrameFileName(FrameFileName(1)));
  EXPECT_TRUE(IsFrameFileName(FrameFileName(FrameCapture::MostFrames)));
}

TEST_F(CaptureTest, FindsAFrameFileAmongOtherFiles) {
  const struct {
    std::vector<std::string> names;
    std::string found;
  } cases[] = {
      {{}, ""},
      {{"notes.txt", ".frame-000001.png.77-0", "frame-000001.png.bak"}, ""},
      {{"notes.txt", "frame-000050.png"}, "frame-000050.png"},
  };
  int folder = 0;
  for (const auto& c : cases) {
    const auto path = directory_ / std::to_string(++folder);
    std::filesystem::create_directories(path);
    for (const std::string& name : c.names) {
      std::ofstream(path / name) << "x";
    }
    EXPECT_EQ(FindFrameFile(path.string()), c.found) << path;
  }
  EXPECT_EQ(FindFrameFile((directory_ / "missing").string()), "");
}

TEST(FrameFileNameTest, CountsFromOneInSixDigits) {
  EXPECT_EQ(FrameFileName(1), "frame-000001.png");
  EXPECT_EQ(FrameFileName(720), "frame-000720.png");
  EXPECT_EQ(FrameFileName(1234567), "frame-1234567.png");
}

}  // namespace
}  // namespace host
