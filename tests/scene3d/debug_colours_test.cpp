// Colour conversions of the render-state helpers: packed ints to float colours
// and back, and the red/blue byte swap over strided pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "scene3d/render_state.h"

namespace {

// Red is the remainder by 256: 0x123456 splits into 0x56 for red, 0x34 for green and 0x12 for
// blue, each divided by 255.
TEST(ColourConversion, UnpackTakesTheLowThreeBytesRedLowest) {
  struct Case {
    int packed;
    float r, g, b;
  };
  const Case cases[] = {
      {255, 1, 0, 0},
      {0x00FF00, 0, 1, 0},
      {0xFF0000, 0, 0, 1},
      {0x123456, 0x56 / 255.0f, 0x34 / 255.0f, 0x12 / 255.0f},
      {0x7F0000FF, 1, 0, 0},  // the top byte is ignored
      // Negative values keep the signed remainders of the truncating division.
      {-1, -1 / 255.0f, -1 / 255.0f, -1 / 255.0f},
  };
  for (const Case& c : cases) {
    // The 9s lie outside any expected value, so a component that unpackColour leaves unwritten
    // fails.
    Vec3 out(9, 9, 9);
    unpackColour(c.packed, out);
    EXPECT_FLOAT_EQ(out.x, c.r) << c.packed;
    EXPECT_FLOAT_EQ(out.y, c.g) << c.packed;
    EXPECT_FLOAT_EQ(out.z, c.b) << c.packed;
  }
}

TEST(ColourConversion, PackTruncatesEachComponentRedLowest) {
  struct Case {
    Vec3 colour;
    int packed;
  };
  // Scaling is by 255 and the fraction is dropped: 0.5 gives 127.5 and packs as 127, 0.999 gives
  // 254.745 and packs as 254, 0.1 gives 25.5 and packs as 25. Rounding to nearest would give 128,
  // 255 and 26.
  const Case cases[] = {
      {Vec3(1, 0, 0), 255},
      {Vec3(0, 0, 1), 255 * 65536},
      {Vec3(0.5f, 0.5f, 0.5f), 127 * 65536 + 127 * 256 + 127},
      {Vec3(0.999f, 0.1f, 0), 254 + 25 * 256},
      {Vec3(0, 0, 0), 0},
  };
  for (const Case& c : cases) {
    // No expected value is negative, so -1 shows up if packColour writes nothing.
    int out = -1;
    packColour(c.colour, out);
    EXPECT_EQ(out, c.packed) << c.colour.toText();
  }
}

// Components are held to [0, 1] before they become bytes, so no float outside int's range is
// ever converted; not a number counts as 0.
TEST(ColourConversion, PackHoldsComponentsToZeroToOne) {
  // Ordered comparisons with not a number are false, so a clamp made of comparisons can let it
  // through, depending on how they are written.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  struct Case {
    Vec3 colour;
    int packed;
  };
  // In the first row 2 is held to 1 and becomes 255, while -1 and not a number both become 0.
  // Converting a float such as 3e9, beyond int's 2147483647, would be undefined behaviour.
  const Case cases[] = {
      {Vec3(2, -1, nan), 255},
      {Vec3(nan, 1.5f, -0.5f), 255 * 256},
      {Vec3(-1e30f, 3e9f, 1e30f), 255 * 256 + 255 * 65536},
      {Vec3(infinity, -infinity, 1.0001f), 255 + 255 * 65536},
      {Vec3(-nan, 0.5f, 1), 127 * 256 + 255 * 65536},
      {Vec3(-0.0f, 1e-30f, 0.999f), 254 * 65536},
  };
  for (const Case& c : cases) {
    int out = -1;
    packColour(c.colour, out);
    EXPECT_EQ(out, c.packed) << c.colour.toText();
  }
}

TEST(ColourConversion, PackUndoesUnpackUpToTruncation) {
  // The same byte goes into all three channels, so one pass checks each shift. byte / 255.0f * 255
  // can land just under byte, and truncation then gives byte - 1.
  for (int byte = 0; byte < 256; ++byte) {
    Vec3 colour;
    unpackColour(byte << 16 | byte << 8 | byte, colour);
    int packed = 0;
    packColour(colour, packed);
    for (int shift : {0, 8, 16}) {
      const int back = (packed >> shift) & 0xFF;
      EXPECT_TRUE(back == byte || back == byte - 1) << byte << " came back as " << back;
    }
  }
}

TEST(SwapRedBlue, ExchangesBytesZeroAndTwoOfEachStridedPixel) {
  std::vector<uint8_t> rgb = {1, 2, 3};
  // The result points just past the last pixel handled, count * stride bytes on: 1 * 3 here and 2
  // * 4 below, so calls can be chained row by row.
  EXPECT_EQ(swapRedBlue(rgb.data(), 1, 3), rgb.data() + 3);
  EXPECT_EQ(rgb, (std::vector<uint8_t>{3, 2, 1}));

  std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(swapRedBlue(rgba.data(), 2, 4), rgba.data() + 8);
  EXPECT_EQ(rgba, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8, 9, 10, 11, 12}))
      << "only count pixels change";

  // A count of zero or less touches nothing and returns the start pointer; a negative count must
  // not be taken as a large unsigned one.
  for (int count : {0, -3}) {
    std::vector<uint8_t> untouched = {1, 2, 3};
    EXPECT_EQ(swapRedBlue(untouched.data(), count, 3), untouched.data());
    EXPECT_EQ(untouched, (std::vector<uint8_t>{1, 2, 3}));
  }
}

}  // namespace
