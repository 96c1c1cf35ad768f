// A picture drawn in a draw state is shaded once and the copy kept; a fading
// picture is shaded anew for every frame's opacity. Counted at malloc level:
// after its first shading no draw state allocates, also one that cuts the
// picture into more spans than the first did.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/platform.h"
#include "support/malloc_counter.h"
#include "support/temp_dir.h"

namespace {

constexpr int kW = 200;
constexpr int kH = 30;

// Stripes 20 pixels wide, opaque and translucent in turn: at full opacity
// each stripe is a span of its own, faint the whole row is one.
bool WriteStripes(const char* path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
  if (s == nullptr) return false;
  for (int y = 0; y < kH; ++y) {
    auto* px = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < kW; ++x, px += 4) {
      px[0] = static_cast<uint8_t>(x);
      px[1] = static_cast<uint8_t>(y * 8);
      px[2] = 90;
      px[3] = (x / 20) % 2 == 0 ? 255 : 100;
    }
  }
  const bool written = IMG_SavePNG(s, path) == 0;
  SDL_FreeSurface(s);
  return written;
}

class ShadingAllocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
  }
  void TearDown() override { StopPlatform(); }

  TempWorkDir dir_;
};

TEST_F(ShadingAllocTest, APictureShadedAgainForAnyDrawStateAllocatesNothing) {
  ASSERT_TRUE(WriteStripes("stripes.png"));
  const int picture = LoadImageFile("stripes.png");
  ASSERT_GT(picture, 0);
  // The first shading, faint: one span a row.
  SetBlendMode(1, 40);
  DrawImage(0, 0, picture, 1);

  malloc_counter::Start();
  // Every opacity of a fade in and of an additive glow, dimmed and not.
  for (const int bright : {255, 150}) {
    SetDrawBrightness(bright, bright, bright);
    for (const int mode : {1, 2}) {
      for (int opacity = 0; opacity <= 255; ++opacity) {
        SetBlendMode(mode, opacity);
        DrawImage(10, 10, picture, 1);
        DrawImageMirrored(300, 10, picture, 1);
      }
    }
  }
  SetBlendMode(0, 255);
  DrawImage(10, 10, picture, 1);
  const int64_t allocations = malloc_counter::Stop();
  SetDrawBrightness(255, 255, 255);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
