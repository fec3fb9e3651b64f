#include "display/standin/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "display/display.h"
#include "display/standin/standin_display.h"

namespace standin {
namespace {

TEST(SharpStepsTest, AreTheSmallestThatReachThePicture) {
  struct Case {
    Size picture, steps;
  };
  const Case cases[] = {
      {{960, 720}, {3, 4}}, {{1440, 1080}, {5, 6}}, {{640, 480}, {2, 3}},    {{320, 200}, {1, 1}},
      {{321, 201}, {2, 2}}, {{100, 75}, {1, 1}},    {{2880, 2160}, {9, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width << "x" << c.picture.height);
    EXPECT_EQ(SharpSteps(c.picture), c.steps);
  }
}

TEST(SharpTapsTest, WorkedExamples) {
  struct Case {
    int source, steps, output;
    std::vector<Tap> taps;
  };
  const Case cases[] = {
      // Blown up to 4 and sampled at 3 centres: 0.17, 1.5 and 2.83 of the blown-up axis.
      {2, 2, 3, {{0, 0, 0}, {0, 1, 128}, {1, 1, 0}}},
      // Whole steps are plain nearest sampling.
      {3, 2, 6, {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 2, 0}, {2, 2, 0}}},
      // 5 blown up to 10, sampled at 8: 0.125, 1.375, 2.625, 3.875, 5.125, 6.375, ...
      {5,
       2,
       8,
       {{0, 0, 0},
        {0, 1, 96},
        {1, 1, 0},
        {1, 2, 224},
        {2, 3, 32},
        {3, 3, 0},
        {3, 4, 160},
        {4, 4, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << "x" << c.steps << " to " << c.output);
    const std::vector<Tap> taps = SharpTaps(c.source, c.steps, c.output);
    ASSERT_EQ(taps.size(), c.taps.size());
    for (size_t o = 0; o < taps.size(); ++o) {
      EXPECT_EQ(taps[o], c.taps[o]) << "output " << o << ": " << taps[o].first << " "
                                    << taps[o].second << " " << taps[o].weight;
    }
  }
}

TEST(SharpTapsTest, EveryPixelCoversItsShareWithOneBlendedEdgeAtMost) {
  struct Case {
    int source, output;
  };
  const Case cases[] = {{320, 960},  {200, 720}, {320, 933},  {200, 700},  {320, 2880},
                        {200, 2160}, {200, 480}, {320, 1440}, {200, 1080}, {320, 667}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " to " << c.output);
    const int steps = (c.output + c.source - 1) / c.source;
    const std::vector<Tap> taps = SharpTaps(c.source, steps, c.output);
    std::vector<int> cover(static_cast<size_t>(c.source), 0);
    std::vector<int> blended(static_cast<size_t>(c.source), 0);
    int previous = 0;
    for (const Tap& tap : taps) {
      ASSERT_GE(tap.first, previous);  // in order
      ASSERT_TRUE(tap.weight == 0 ? tap.second == tap.first : tap.second == tap.first + 1);
      ASSERT_LT(tap.weight, 256);
      cover[static_cast<size_t>(tap.first)] += 256 - tap.weight;
      cover[static_cast<size_t>(tap.second)] += tap.weight;
      if (tap.weight != 0) {
        ++blended[static_cast<size_t>(tap.first)];
      }
      previous = tap.first;
    }
    const double share = static_cast<double>(c.output) / c.source;
    // The edges may lose a little to clamping; every other pixel covers its share.
    for (int i = 1; i + 1 < c.source; ++i) {
      EXPECT_NEAR(cover[static_cast<size_t>(i)] / 256.0, share, 0.25) << "pixel " << i;
      EXPECT_LE(blended[static_cast<size_t>(i)], 1) << "pixel " << i;
    }
  }
}

TEST(BlendPixelsTest, BlendsEachByteOnItsOwn) {
  struct Case {
    uint32_t first, second;
    int weight;
    uint32_t blend;
  };
  const Case cases[] = {
      {0xFF000000u, 0x00FFFFFFu, 0, 0xFF000000u},   {0xFF000000u, 0x00FFFFFFu, 128, 0x80808080u},
      {0xFF000000u, 0x00FFFFFFu, 255, 0x01FEFEFEu}, {0x00102030u, 0x00302010u, 64, 0x00182028u},
      {0x0000FF00u, 0x000000FFu, 192, 0x000040BFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlendPixels(c.first, c.second, c.weight), c.blend)
        << std::hex << c.first << " " << c.second << " " << std::dec << c.weight;
  }
}

// Each palette index a distinct colour in every byte, so that any mix-up shows.
Colours DistinctColours(uint32_t salt) {
  Colours colours{};
  for (uint32_t i = 0; i < DacEntries; ++i) {
    colours[i] = (i * 0x01030507u) ^ salt;
  }
  return colours;
}

TEST(SharpScalerTest, ChangedPartsRewrittenMatchAPictureDrawnAfresh) {
  const Size pictures[] = {{960, 720}, {933, 700}, {640, 400}, {2880, 2160}, {200, 150}};
  for (const Size& picture : pictures) {
    SCOPED_TRACE(testing::Message() << picture.width << "x" << picture.height);
    const int pitch = picture.width + 7;
    std::vector<uint32_t> kept(static_cast<size_t>(pitch * picture.height), 0xDEADBEEFu);
    std::vector<uint8_t> frame(FrameBytes, 0);
    std::mt19937 random(picture.width);
    SharpScaler scaler;
    scaler.Layout(picture);
    for (int round = 0; round < 6; ++round) {
      // A few dots moved, and once the palette changed.
      for (int dot = 0; dot < 20; ++dot) {
        frame[random() % FrameBytes] = static_cast<uint8_t>(random());
      }
      const auto colours = DistinctColours(round == 4 ? 0x55AA55AAu : 0);
      const std::vector<uint32_t> before = kept;
      const std::span<const Rect> written = scaler.Scale(frame.data(), colours, kept.data(), pitch);

      SharpScaler fresh;
      fresh.Layout(picture);
      std::vector<uint32_t> whole(kept.size(), 0);
      fresh.Scale(frame.data(), colours, whole.data(), pitch);
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
          const auto at = static_cast<size_t>(y * pitch + x);
          ASSERT_EQ(kept[at], whole[at]) << "round " << round << " at " << x << "," << y;
          const bool inside = std::any_of(written.begin(), written.end(), [&](const Rect& r) {
            return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
          });
          ASSERT_TRUE(inside || kept[at] == before[at])
              << "round " << round << ": " << x << "," << y << " changed outside the rects";
        }
      }
      // Beside the picture, nothing is touched.
      for (int y = 0; y < picture.height; ++y) {
        for (int x = picture.width; x < pitch; ++x) {
          ASSERT_EQ(kept[static_cast<size_t>(y * pitch + x)], 0xDEADBEEFu);
        }
      }
    }
    // Nothing changed: nothing written.
    EXPECT_TRUE(scaler.Scale(frame.data(), DistinctColours(0), kept.data(), pitch).empty());
  }
}

// One frame pixel changed: exactly the picture pixels whose taps read it are written, and for a
// pixel that no picture pixel reads (a picture smaller than the frame), nothing.
TEST(SharpScalerTest, WritesOnlyThePicturePixelsAChangedPixelReaches) {
  struct Case {
    Size picture;
    int x, y;
  };
  const Case cases[] = {
      {{960, 720}, 0, 0},   {{960, 720}, 319, 199}, {{960, 720}, 160, 100}, {{933, 700}, 17, 3},
      {{2880, 2160}, 5, 7}, {{200, 150}, 1, 1},     {{200, 150}, 318, 198},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.picture.width << "x" << c.picture.height << " at " << c.x << "," << c.y);
    const Size steps = SharpSteps(c.picture);
    const auto reads = [](const std::vector<Tap>& taps, int o, int source) {
      const Tap& tap = taps[static_cast<size_t>(o)];
      return tap.first == source || tap.second == source;
    };
    const std::vector<Tap> columns = SharpTaps(FrameWidth, steps.width, c.picture.width);
    const std::vector<Tap> rows = SharpTaps(FrameHeight, steps.height, c.picture.height);
    std::vector<uint32_t> picture(static_cast<size_t>(c.picture.width * c.picture.height));
    std::vector<uint8_t> frame(FrameBytes, 0);
    SharpScaler scaler;
    scaler.Layout(c.picture);
    scaler.Scale(frame.data(), DistinctColours(0), picture.data(), c.picture.width);
    frame[static_cast<size_t>(c.y * FrameWidth + c.x)] = 9;
    const std::span<const Rect> written =
        scaler.Scale(frame.data(), DistinctColours(0), picture.data(), c.picture.width);
    int reached = 0;
    for (int y = 0; y < c.picture.height; ++y) {
      for (int x = 0; x < c.picture.width; ++x) {
        const bool reaches = reads(columns, x, c.x) && reads(rows, y, c.y);
        const bool inside = std::any_of(written.begin(), written.end(), [&](const Rect& r) {
          return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        });
        ASSERT_EQ(inside, reaches) << x << "," << y;
        reached += reaches ? 1 : 0;
      }
    }
    EXPECT_EQ(written.empty(), reached == 0);
  }
}

TEST(SharpScalerTest, WholeBlocksAreExactCopies) {
  SharpScaler scaler;
  scaler.Layout(Size{960, 800}, true);
  std::vector<uint8_t> frame(FrameBytes);
  for (int i = 0; i < FrameBytes; ++i) {
    frame[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + i / FrameWidth);
  }
  const auto colours = DistinctColours(0);
  std::vector<uint32_t> picture(960 * 800);
  scaler.Scale(frame.data(), colours, picture.data(), 960);
  for (int y = 0; y < 800; ++y) {
    for (int x = 0; x < 960; ++x) {
      ASSERT_EQ(picture[static_cast<size_t>(y * 960 + x)],
                colours[frame[static_cast<size_t>(y / 4 * FrameWidth + x / 3)]])
          << x << "," << y;
    }
  }
}

// A display that puts each rectangle on its own gets, part by part in a buffer of the part's
// size, exactly the pixels of the picture drawn afresh; and after ForgetShown the whole again.
TEST(SharpScalerTest, PartsWrittenOnTheirOwnHoldThePicturesPixels) {
  const Size pictures[] = {{960, 720}, {933, 700}, {200, 150}};
  for (const Size& picture : pictures) {
    SCOPED_TRACE(testing::Message() << picture.width << "x" << picture.height);
    std::vector<uint8_t> frame(FrameBytes, 0);
    std::mt19937 random(picture.height);
    const auto colours = DistinctColours(0);
    SharpScaler scaler;
    scaler.Layout(picture);
    for (int round = 0; round < 4; ++round) {
      for (int dot = 0; dot < 30; ++dot) {
        frame[random() % FrameBytes] = static_cast<uint8_t>(random());
      }
      if (round == 3) {
        scaler.ForgetShown();
      }
      const std::span<const Rect> parts = scaler.FindChanges(frame.data(), colours);
      EXPECT_EQ(scaler.ChangedWhole(), round == 0 || round == 3) << "round " << round;
      SharpScaler fresh;
      fresh.Layout(picture);
      std::vector<uint32_t> whole(static_cast<size_t>(picture.width * picture.height));
      fresh.Scale(frame.data(), colours, whole.data(), picture.width);
      ASSERT_FALSE(parts.empty());
      for (size_t i = 0; i < parts.size(); ++i) {
        const Rect& part = parts[i];
        // One column more than the part, which must stay as it was.
        const int pitch = part.width + 1;
        std::vector<uint32_t> own(static_cast<size_t>(pitch * part.height), 0xDEADBEEFu);
        scaler.WritePart(i, own.data(), pitch);
        for (int y = 0; y < part.height; ++y) {
          for (int x = 0; x < pitch; ++x) {
            const uint32_t expected =
                x < part.width
                    ? whole[static_cast<size_t>((part.y + y) * picture.width + part.x + x)]
                    : 0xDEADBEEFu;
            ASSERT_EQ(own[static_cast<size_t>(y * pitch + x)], expected)
                << "round " << round << ", part " << i << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

// With the stand-in's counts of writes the scaler compares only the blocks written, and still
// rewrites every changed pixel: dots drawn and erased, a pixel written again as it was, the
// whole frame cleared, and the same frame again.
TEST(SharpScalerTest, CountedWritesFindEveryChange) {
  const Size picture{960, 720};
  ResetStandIn();
  const Machine& machine = StandInMachine();
  const auto colours = DistinctColours(0);
  std::vector<uint32_t> kept(static_cast<size_t>(picture.width * picture.height), 0);
  SharpScaler scaler;
  scaler.Layout(picture);
  std::mt19937 random(7);
  for (int round = 0; round < 8; ++round) {
    if (round == 5) {
      for (uint16_t offset = 0; offset < FrameBytes; ++offset) {
        SetFramePixel(offset, 0);
      }
    } else if (round != 6) {
      for (int dot = 0; dot < 40; ++dot) {
        const auto offset = static_cast<uint16_t>(random() % FrameBytes);
        SetFramePixel(offset, static_cast<uint8_t>(random() | 1));
        if (dot % 8 == 0) {
          SetFramePixel(offset, machine.frame[offset]);
        }
      }
    }
    scaler.Scale(machine.frame.data(), colours, kept.data(), picture.width, FrameWrites());
    SharpScaler fresh;
    fresh.Layout(picture);
    std::vector<uint32_t> whole(kept.size(), 0);
    fresh.Scale(machine.frame.data(), colours, whole.data(), picture.width);
    ASSERT_EQ(kept, whole) << "round " << round;
  }
  ResetStandIn();
}

}  // namespace
}  // namespace standin
