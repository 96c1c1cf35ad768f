// The headless backend blits unscaled pictures onto the frame itself; every
// pixel must come out as the renderer's own copy makes it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 600;

struct Rgba {
  uint8_t r, g, b, a;
};

class FastBlitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kvorn-blit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
    SetColourKey(0, 0, 0);
  }
  void TearDown() override {
    headless::SetFastBlits(true);
    StopPlatform();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  std::string WritePng(const std::string& name, int w, int h, bool with_alpha, Rgba (*at)(int, int)) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, with_alpha ? 32 : 24,
                                                    with_alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    EXPECT_NE(s, nullptr);
    for (int y = 0; y < h; ++y) {
      auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < w; ++x) {
        const Rgba p = at(x, y);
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

  static std::vector<uint32_t> PresentedFrame() {
    std::vector<uint32_t> frame;
    frame.reserve(static_cast<size_t>(kW * kH));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) frame.push_back(headless::PixelAt(x, y));
    return frame;
  }

  // Starts from a black frame both in the drawing surface and the presented
  // copy, so both runs of a scene see the same history.
  static void BlackFrame() {
    SetBlendMode(0, 255);
    SetDrawBrightness(255, 255, 255);
    ClearDrawTarget();
    PresentFrame();
    ClearDrawTarget();
  }

  std::string dir_;
};

// A frame-like picture: transparent middle, a soft edge of every alpha, an
// opaque border, colours that change along both axes.
Rgba FramePixel(int x, int y) {
  const int edge = std::min(std::min(x, 59 - x), std::min(y, 39 - y));
  const auto r = static_cast<uint8_t>(x * 4 + 3);
  const auto g = static_cast<uint8_t>(y * 6 + 1);
  const auto b = static_cast<uint8_t>((x * 7 + y * 11) & 0xff);
  if (edge < 3) return {r, g, b, 255};
  if (edge < 12) return {r, g, b, static_cast<uint8_t>(255 - (edge - 3) * 28)};
  if (x >= 36 && x <= 45 && y >= 18 && y <= 24) return {r, g, b, 255};  // an opaque island inside the hole
  return {r, g, b, 0};
}

Rgba OpaquePixel(int x, int y) {
  return {static_cast<uint8_t>(200 - x), static_cast<uint8_t>(10 + y * 3), static_cast<uint8_t>(x * y), 255};
}

// No alpha channel; black is the colour key.
Rgba KeyedPixel(int x, int y) {
  if ((x + y) % 5 == 0) return {0, 0, 0, 255};
  return {static_cast<uint8_t>(x * 9), static_cast<uint8_t>(250 - y * 9), 77, 255};
}

// Four 16 x 12 cells, each with its own alpha ramp.
Rgba SheetPixel(int x, int y) {
  const int cell = x / 16 + (y / 12) * 2;
  return {static_cast<uint8_t>(60 * cell + x), static_cast<uint8_t>(255 - y * 5), static_cast<uint8_t>(x * 8),
          static_cast<uint8_t>(((x % 16) * 17 + cell * 40) & 0xff)};
}

TEST_F(FastBlitTest, DirectBlitsMatchTheRendererPixelForPixel) {
  const int frame = LoadImageFile(WritePng("frame.png", 60, 40, true, FramePixel).c_str());
  const int opaque = LoadImageFile(WritePng("opaque.png", 30, 20, true, OpaquePixel).c_str());
  const int keyed = LoadImageFile(WritePng("keyed.png", 24, 16, false, KeyedPixel).c_str());
  int cells[4];
  ASSERT_EQ(LoadImageGrid(WritePng("sheet.png", 32, 24, true, SheetPixel).c_str(), 4, 2, 2, 16, 12, cells), 0);
  const int sub = DeriveSubImage(10, 5, 30, 25, frame);
  ASSERT_GT(frame, 0);
  ASSERT_GT(opaque, 0);
  ASSERT_GT(keyed, 0);
  ASSERT_GT(sub, 0);

  const auto scene = [&] {
    BlackFrame();
    // A busy background so every blend has something to mix with.
    for (int i = 0; i < 40; ++i) {
      DrawRectangle(i * 20, 0, i * 20 + 20, kH, 0x102030u * static_cast<uint32_t>(i % 7) + 0x0a0b0cu, 1);
    }
    struct Spot {
      int x, y;
    };
    const Spot spots[] = {{100, 100}, {-25, 200}, {780, 300}, {400, -18}, {500, 590},
                          {-30, -20}, {770, 585}, {-10, 590}, {790, -5}, {300, 300}};
    int mode = 0;
    for (const Spot& s : spots) {
      // Every combination the game uses: plain, half alpha, additive and dimmed.
      switch (mode++ % 4) {
        case 0:
          SetBlendMode(0, 255);
          SetDrawBrightness(255, 255, 255);
          break;
        case 1:
          SetBlendMode(1, 128);
          SetDrawBrightness(255, 255, 255);
          break;
        case 2:
          SetBlendMode(2, 200);
          SetDrawBrightness(255, 255, 255);
          break;
        default:
          SetBlendMode(1, 64);
          SetDrawBrightness(196, 150, 255);
          break;
      }
      DrawImage(s.x, s.y, frame, 1);
      DrawImage(s.x + 5, s.y + 8, opaque, 0);
      DrawImage(s.x + 20, s.y + 2, keyed, 1);
      DrawImage(s.x + 30, s.y + 10, keyed, 0);
      DrawImageMirrored(s.x + 12, s.y + 4, frame, 1);
      DrawImageMirrored(s.x + 40, s.y + 15, cells[1], 1);
      DrawImagePart(s.x + 3, s.y + 21, 8, 6, 40, 20, frame, 1);
      DrawImagePart(s.x - 4, s.y + 2, -5, -3, 20, 12, opaque, 1);  // cut at the picture's edge
      DrawImagePart(s.x + 45, s.y + 30, 2, 2, 10, 9, keyed, 1);
      for (int c = 0; c < 4; ++c) DrawImage(s.x + 16 * c, s.y + 25, cells[c], 1);
      DrawImage(s.x + 7, s.y + 3, sub, 1);
      // Renderer-only draws in between keep their order with the direct ones.
      DrawImageStretched(s.x + 10, s.y + 10, s.x + 50, s.y + 22, opaque, 1);
      DrawImage(s.x + 15, s.y + 12, frame, 1);
    }
    SetBlendMode(0, 255);
    SetDrawBrightness(255, 255, 255);
    PresentFrame();
  };

  headless::SetFastBlits(false);
  scene();
  const std::vector<uint32_t> reference = PresentedFrame();
  headless::SetFastBlits(true);
  scene();
  const std::vector<uint32_t> direct = PresentedFrame();

  int differing = 0;
  for (size_t i = 0; i < reference.size(); ++i) {
    if (direct[i] == reference[i]) continue;
    if (differing++ < 5) {
      ADD_FAILURE() << "pixel " << i % kW << "," << i / kW << std::hex << " direct " << direct[i] << " renderer "
                    << reference[i];
    }
  }
  EXPECT_EQ(differing, 0);

  // The first spot draws plainly: the frame's opaque corner lands as it is.
  const Rgba corner = FramePixel(0, 0);
  EXPECT_EQ(direct[100 * kW + 100], (uint32_t{corner.r} << 16) | (uint32_t{corner.g} << 8) | corner.b);
}

TEST_F(FastBlitTest, TransparentRunsLeaveTheFrameUntouched) {
  const int frame = LoadImageFile(WritePng("frame.png", 60, 40, true, FramePixel).c_str());
  ASSERT_GT(frame, 0);
  BlackFrame();
  DrawRectangle(0, 0, 100, 100, 0x336699u, 1);
  DrawImage(10, 10, frame, 1);
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(10 + 20, 10 + 20), 0x336699u);  // the hole
  const Rgba island = FramePixel(40, 20);
  EXPECT_EQ(headless::PixelAt(10 + 40, 10 + 20),
            (uint32_t{island.r} << 16) | (uint32_t{island.g} << 8) | island.b);
  const Rgba border = FramePixel(59, 20);
  EXPECT_EQ(headless::PixelAt(10 + 59, 10 + 20),
            (uint32_t{border.r} << 16) | (uint32_t{border.g} << 8) | border.b);
  EXPECT_EQ(headless::PixelAt(10 + 60, 10 + 20), 0x336699u);
}

}  // namespace
