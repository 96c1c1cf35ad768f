// The window shows the very frame the headless backend draws: one drawing
// path, one upload. Runs the SDL backend on SDL's dummy video driver.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/temp_dir.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 600;

// A soft-edged disc on a gradient square: alpha of every value.
std::string WriteDisc(const std::string& folder) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < s->h; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      const double r = std::hypot(x - 32.0, y - 24.0);
      row[x * 4 + 0] = static_cast<uint8_t>(x * 4);
      row[x * 4 + 1] = static_cast<uint8_t>(y * 5);
      row[x * 4 + 2] = static_cast<uint8_t>(255 - x * 3);
      row[x * 4 + 3] = static_cast<uint8_t>(std::clamp(255.0 - (r - 12.0) * 20.0, 0.0, 255.0));
    }
  }
  const std::string path = folder + "/disc.png";
  EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
  SDL_FreeSurface(s);
  return path;
}

// Every kind of draw, with every blend and a brightness.
void DrawScene(const std::string& disc_path) {
  const int disc = LoadImageFile(disc_path.c_str());
  ASSERT_GT(disc, 0);
  ClearDrawTarget();
  for (int i = 0; i < 20; ++i) DrawRectangle(i * 40, 0, i * 40 + 40, kH, 0x203040u * (i % 5) + 0x102010u, 1);
  DrawImage(10, 10, disc, 1);
  DrawImageMirrored(90, 10, disc, 1);
  DrawImageStretched(170, 10, 330, 90, disc, 1);
  DrawImageRotated(420, 60, 1.5, 0.7, disc, 1);
  DrawImagePart(500, 10, 16, 8, 30, 30, disc, 1);
  SetBlendMode(1, 128);
  SetDrawBrightness(200, 150, 255);
  DrawImage(10, 120, disc, 1);
  DrawRectangle(100, 120, 300, 200, 0xffcc00u, 1);
  SetBlendMode(2, 180);
  DrawImageRotated(420, 200, 2.0, -1.1, disc, 1);
  DrawImage(-20, 580, disc, 1);
  SetBlendMode(0, 255);
  SetDrawBrightness(255, 255, 255);
  DrawRectangle(600, 300, 700, 400, 0x00ff80u, 0);
  PresentFrame();
}

TEST(WindowFrameTest, TheWindowShowsTheHeadlessFramePixelForPixel) {
  TempWorkDir dir;
  const std::string disc = WriteDisc(dir.path().string());
  // No display needed; the lock of a game that may be running stays apart.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);

  SelectBackend(Backend::Sdl);
  ChangeWindowMode(1);
  ASSERT_EQ(StartPlatform(), 0);
  DrawScene(disc);
  std::vector<uint32_t> shown;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(window::ReadShownPixels(&shown, &w, &h));
  StopPlatform();
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);

  SelectBackend(Backend::Headless);
  ASSERT_EQ(StartPlatform(), 0);
  DrawScene(disc);
  int differing = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint32_t want = headless::PixelAt(x, y);
      const uint32_t got = shown[static_cast<size_t>(y * kW + x)];
      if (got != want && differing++ < 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " window " << got << " headless " << want;
      }
    }
  }
  EXPECT_EQ(differing, 0);
  // The scene is not blank: the plain disc's opaque centre shows its colour.
  EXPECT_EQ(headless::PixelAt(10 + 32, 10 + 24), (uint32_t{128} << 16) | (uint32_t{120} << 8) | uint32_t{255 - 96});
  StopPlatform();
}

}  // namespace
