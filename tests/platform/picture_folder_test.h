// A test of drawing on the headless backend: the platform started, black as
// the colour key, and a folder of its own for the PNG files it draws from.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/temp_dir.h"

struct Pixel {
  uint8_t r, g, b, a;
};

class PictureFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
    SetColourKey(0, 0, 0);
  }
  void TearDown() override { StopPlatform(); }

  // Writes a PNG with an alpha channel (RGBA) or without one (RGB), the
  // pixels row by row; returns its path.
  std::string WritePng(const std::string& name, int w, int h, const std::vector<Pixel>& pixels, bool with_alpha) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, with_alpha ? 32 : 24,
                                                    with_alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    EXPECT_NE(s, nullptr);
    for (int y = 0; y < h; ++y) {
      auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < w; ++x) {
        const Pixel& p = pixels[static_cast<size_t>(y * w + x)];
        uint8_t* px = row + x * (with_alpha ? 4 : 3);
        px[0] = p.r;
        px[1] = p.g;
        px[2] = p.b;
        if (with_alpha) px[3] = p.a;
      }
    }
    const std::string path = dir_ + "/" + name;
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
    return path;
  }
  // The same with each pixel from at(x, y).
  std::string WritePng(const std::string& name, int w, int h, bool with_alpha, Pixel (*at)(int, int)) {
    std::vector<Pixel> pixels;
    pixels.reserve(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels.push_back(at(x, y));
    return WritePng(name, w, h, pixels, with_alpha);
  }

  TempWorkDir work_;
  const std::string dir_ = work_.path().string();
};
