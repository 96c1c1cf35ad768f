// Shading a picture for a draw state: brightness multiplies each colour,
// opacity multiplies alpha, and the colour then takes the new alpha, every
// product truncated. A pixel is checked at every place of a three-pixel row,
// so both the paired pixels and a row's odd last one are covered.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/blitter.h"

namespace {

using platform_internal::Shade;
using platform_internal::ShadedLayer;

struct ShadeCase {
  const char* name;
  uint32_t pixel;  // straight 0xAARRGGBB
  uint8_t bright[3];
  uint8_t opacity;
  bool keyed;
  uint32_t expected;  // premultiplied
};

constexpr ShadeCase kCases[] = {
    {"full brightness and opacity keep the pixel", 0xFFC86432, {255, 255, 255}, 255, false, 0xFFC86432},
    {"brightness 196: 200 -> 153, 100 -> 76, 50 -> 38", 0xFFC86432, {196, 196, 196}, 255, false, 0xFF994C26},
    {"alpha 128 premultiplies: 128 -> 64, 64 -> 32", 0x80FF8040, {255, 255, 255}, 255, false, 0x80804020},
    {"opacity 1 leaves alpha 1 and no colour", 0xFF0A0B0C, {255, 255, 255}, 1, false, 0x01000000},
    {"opacity 254 on white", 0xFFFFFFFF, {255, 255, 255}, 254, false, 0xFEFEFEFE},
    {"alpha 254 on white", 0xFEFFFFFF, {255, 255, 255}, 255, false, 0xFEFEFEFE},
    {"alpha 0 stays empty", 0x00FFFFFF, {196, 196, 196}, 200, false, 0x00000000},
    {"each channel its own brightness, then opacity 128", 0xFF808080, {255, 128, 0}, 128, false, 0x80402000},
    {"the key colour is empty when keyed", 0xFF000000, {255, 255, 255}, 255, true, 0x00000000},
    {"one step off the key is opaque", 0xFF010000, {255, 255, 255}, 255, true, 0xFF010000},
    {"a keyed pixel at opacity 128", 0xFFFF0000, {255, 255, 255}, 128, true, 0x80800000},
};

TEST(ShadedLayerTest, ShadesEveryPixelOfARowByTheTruncatedProducts) {
  for (const ShadeCase& c : kCases) {
    for (int at = 0; at < 3; ++at) {
      uint32_t row[3] = {0xFF000001, 0xFF000001, 0xFF000001};
      row[at] = c.pixel;
      Shade shade;
      shade.bright[0] = c.bright[0];
      shade.bright[1] = c.bright[1];
      shade.bright[2] = c.bright[2];
      shade.opacity = c.opacity;
      shade.keyed = c.keyed;
      shade.key = 0;
      ShadedLayer layer;
      layer.Shade(row, 3, 3, 1, shade);
      EXPECT_EQ(layer.layer.pixels[at], c.expected) << c.name << " at " << at;
    }
  }
}

}  // namespace
