#include "display/host/capture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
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
  Machine machine;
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

TEST_F(CaptureTest, FailureLeavesNoFileBehind) {
  Machine machine;
  FrameCapture capture((directory_ / "gone").string());
  std::string error;
  EXPECT_FALSE(capture.Write(machine, error));
  EXPECT_NE(error.find("gone"), std::string::npos) << error;
  EXPECT_EQ(capture.Written(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(directory_));
}

TEST(FrameFileNameTest, CountsFromOneInSixDigits) {
  EXPECT_EQ(FrameFileName(1), "frame-000001.png");
  EXPECT_EQ(FrameFileName(720), "frame-000720.png");
  EXPECT_EQ(FrameFileName(1234567), "frame-1234567.png");
}

}  // namespace
}  // namespace host
