// The kit draws with its own blitter; every pixel must come out as SDL's
// software renderer (the way the kit drew before) makes it, give or take the
// renderer's own rounding.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "picture_folder_test.h"
#include "platform/platform.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 600;

class FastBlitTest : public PictureFolderTest {
 protected:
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
};

// A frame-like picture: transparent middle, a soft edge of every alpha, an
// opaque border, colours that change along both axes.
Pixel FramePixel(int x, int y) {
  const int edge = std::min(std::min(x, 59 - x), std::min(y, 39 - y));
  const auto r = static_cast<uint8_t>(x * 4 + 3);
  const auto g = static_cast<uint8_t>(y * 6 + 1);
  const auto b = static_cast<uint8_t>((x * 7 + y * 11) & 0xff);
  if (edge < 3) return {r, g, b, 255};
  if (edge < 12) return {r, g, b, static_cast<uint8_t>(255 - (edge - 3) * 28)};
  if (x >= 36 && x <= 45 && y >= 18 && y <= 24) return {r, g, b, 255};  // an opaque island inside the hole
  return {r, g, b, 0};
}

Pixel OpaquePixel(int x, int y) {
  return {static_cast<uint8_t>(200 - x), static_cast<uint8_t>(10 + y * 3), static_cast<uint8_t>(x * y), 255};
}

// No alpha channel; black is the colour key.
Pixel KeyedPixel(int x, int y) {
  if ((x + y) % 5 == 0) return {0, 0, 0, 255};
  return {static_cast<uint8_t>(x * 9), static_cast<uint8_t>(250 - y * 9), 77, 255};
}

// Four 16 x 12 cells, each with its own alpha ramp.
Pixel SheetPixel(int x, int y) {
  const int cell = x / 16 + (y / 12) * 2;
  return {static_cast<uint8_t>(60 * cell + x), static_cast<uint8_t>(255 - y * 5), static_cast<uint8_t>(x * 8),
          static_cast<uint8_t>(((x % 16) * 17 + cell * 40) & 0xff)};
}

// SDL's software renderer over a frame of its own, drawing as the kit did
// before it had a blitter: a texture per picture (and a colour-keyed one for
// pictures without alpha), the draw state put on the texture, one copy.
class Renderer {
 public:
  Renderer()
      : frame_(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer_(SDL_CreateSoftwareRenderer(frame_)) {}
  ~Renderer() {
    for (auto& [plain, keyed] : textures_) {
      SDL_DestroyTexture(plain);
      if (keyed != nullptr) SDL_DestroyTexture(keyed);
    }
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(frame_);
  }

  // A picture: an index into the textures, and its part of them.
  struct Picture {
    size_t texture;
    SDL_Rect rect;
  };
  Picture Load(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    EXPECT_NE(s, nullptr);
    SDL_Texture* keyed = nullptr;
    if (s->format->Amask == 0) {
      SDL_Surface* k = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_SetColorKey(k, SDL_TRUE, SDL_MapRGB(k->format, 0, 0, 0));
      keyed = SDL_CreateTextureFromSurface(renderer_, k);
      SDL_FreeSurface(k);
    }
    textures_.emplace_back(SDL_CreateTextureFromSurface(renderer_, s), keyed);
    const Picture p{textures_.size() - 1, SDL_Rect{0, 0, s->w, s->h}};
    SDL_FreeSurface(s);
    return p;
  }
  static Picture Part(const Picture& p, int x, int y, int w, int h) {
    return Picture{p.texture, SDL_Rect{p.rect.x + x, p.rect.y + y, w, h}};
  }

  void State(int mode, int param, int r, int g, int b) {
    mode_ = mode;
    param_ = param;
    bright_[0] = r;
    bright_[1] = g;
    bright_[2] = b;
  }
  void Copy(const Picture& p, int trans, const SDL_Rect& src, const SDL_FRect& dst, int flip) {
    SDL_Texture* t = trans != 0 && textures_[p.texture].second != nullptr ? textures_[p.texture].second
                                                                          : textures_[p.texture].first;
    SDL_SetTextureBlendMode(t, mode_ == 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(t, static_cast<Uint8>(mode_ == 0 ? 255 : param_));
    SDL_SetTextureColorMod(t, static_cast<Uint8>(bright_[0]), static_cast<Uint8>(bright_[1]),
                           static_cast<Uint8>(bright_[2]));
    SDL_RenderCopyExF(renderer_, t, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
  void Draw(int x, int y, const Picture& p, int trans, int flip = SDL_FLIP_NONE) {
    Copy(p, trans, p.rect, SDL_FRect{float(x), float(y), float(p.rect.w), float(p.rect.h)}, flip);
  }
  void DrawPart(int dx, int dy, int sx, int sy, int w, int h, const Picture& p, int trans) {
    const int x0 = std::max(sx, 0);
    const int y0 = std::max(sy, 0);
    const int x1 = std::min(sx + w, p.rect.w);
    const int y1 = std::min(sy + h, p.rect.h);
    Copy(p, trans, SDL_Rect{p.rect.x + x0, p.rect.y + y0, x1 - x0, y1 - y0},
         SDL_FRect{float(dx + x0 - sx), float(dy + y0 - sy), float(x1 - x0), float(y1 - y0)}, SDL_FLIP_NONE);
  }
  void Stretch(int x1, int y1, int x2, int y2, const Picture& p, int trans) {
    Copy(p, trans, p.rect, SDL_FRect{float(x1), float(y1), float(x2 - x1), float(y2 - y1)}, SDL_FLIP_NONE);
  }
  void Fill(int x1, int y1, int x2, int y2, uint32_t colour) {
    const int r = static_cast<int>((colour >> 16) & 0xff) * bright_[0] / 255;
    const int g = static_cast<int>((colour >> 8) & 0xff) * bright_[1] / 255;
    const int b = static_cast<int>(colour & 0xff) * bright_[2] / 255;
    SDL_SetRenderDrawBlendMode(renderer_, mode_ == 1   ? SDL_BLENDMODE_BLEND
                                          : mode_ == 2 ? SDL_BLENDMODE_ADD
                                                       : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b),
                           static_cast<Uint8>(mode_ == 0 ? 255 : param_));
    const SDL_Rect rect{x1, y1, x2 - x1, y2 - y1};
    SDL_RenderFillRect(renderer_, &rect);
  }
  void Clear() {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  std::vector<uint32_t> Frame() {
    SDL_RenderFlush(renderer_);
    std::vector<uint32_t> frame;
    for (int y = 0; y < kH; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(frame_->pixels) + y * frame_->pitch);
      for (int x = 0; x < kW; ++x) frame.push_back(row[x] & 0xffffffu);
    }
    return frame;
  }

 private:
  SDL_Surface* frame_;
  SDL_Renderer* renderer_;
  std::vector<std::pair<SDL_Texture*, SDL_Texture*>> textures_;
  int mode_ = 0;
  int param_ = 255;
  int bright_[3] = {255, 255, 255};
};

TEST_F(FastBlitTest, DirectBlitsMatchTheRendererPixelForPixel) {
  const std::string frame_png = WritePng("frame.png", 60, 40, true, FramePixel);
  const std::string opaque_png = WritePng("opaque.png", 30, 20, true, OpaquePixel);
  const std::string keyed_png = WritePng("keyed.png", 24, 16, false, KeyedPixel);
  const std::string sheet_png = WritePng("sheet.png", 32, 24, true, SheetPixel);
  const int frame = LoadImageFile(frame_png.c_str());
  const int opaque = LoadImageFile(opaque_png.c_str());
  const int keyed = LoadImageFile(keyed_png.c_str());
  int cells[4];
  ASSERT_EQ(LoadImageGrid(sheet_png.c_str(), 4, 2, 2, 16, 12, cells), 0);
  const int sub = DeriveSubImage(10, 5, 30, 25, frame);
  ASSERT_GT(frame, 0);
  ASSERT_GT(opaque, 0);
  ASSERT_GT(keyed, 0);
  ASSERT_GT(sub, 0);

  Renderer reference;
  const Renderer::Picture r_frame = reference.Load(frame_png);
  const Renderer::Picture r_opaque = reference.Load(opaque_png);
  const Renderer::Picture r_keyed = reference.Load(keyed_png);
  const Renderer::Picture r_sheet = reference.Load(sheet_png);
  Renderer::Picture r_cells[4];
  for (int c = 0; c < 4; ++c) r_cells[c] = Renderer::Part(r_sheet, (c % 2) * 16, (c / 2) * 12, 16, 12);
  const Renderer::Picture r_sub = Renderer::Part(r_frame, 10, 5, 30, 25);

  BlackFrame();
  reference.Clear();
  const auto state = [&](int mode, int param, int r, int g, int b) {
    SetBlendMode(mode, param);
    SetDrawBrightness(r, g, b);
    reference.State(mode, param, r, g, b);
  };
  // A busy background so every blend has something to mix with.
  state(0, 255, 255, 255, 255);
  for (int i = 0; i < 40; ++i) {
    const uint32_t colour = 0x102030u * static_cast<uint32_t>(i % 7) + 0x0a0b0cu;
    DrawRectangle(i * 20, 0, i * 20 + 20, kH, colour, 1);
    reference.Fill(i * 20, 0, i * 20 + 20, kH, colour);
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
        state(0, 255, 255, 255, 255);
        break;
      case 1:
        state(1, 128, 255, 255, 255);
        break;
      case 2:
        state(2, 200, 255, 255, 255);
        break;
      default:
        state(1, 64, 196, 150, 255);
        break;
    }
    DrawImage(s.x, s.y, frame, 1);
    reference.Draw(s.x, s.y, r_frame, 1);
    DrawImage(s.x + 5, s.y + 8, opaque, 0);
    reference.Draw(s.x + 5, s.y + 8, r_opaque, 0);
    DrawImage(s.x + 20, s.y + 2, keyed, 1);
    reference.Draw(s.x + 20, s.y + 2, r_keyed, 1);
    DrawImage(s.x + 30, s.y + 10, keyed, 0);
    reference.Draw(s.x + 30, s.y + 10, r_keyed, 0);
    DrawImageMirrored(s.x + 12, s.y + 4, frame, 1);
    reference.Draw(s.x + 12, s.y + 4, r_frame, 1, SDL_FLIP_HORIZONTAL);
    DrawImageMirrored(s.x + 40, s.y + 15, cells[1], 1);
    reference.Draw(s.x + 40, s.y + 15, r_cells[1], 1, SDL_FLIP_HORIZONTAL);
    DrawImagePart(s.x + 3, s.y + 21, 8, 6, 40, 20, frame, 1);
    reference.DrawPart(s.x + 3, s.y + 21, 8, 6, 40, 20, r_frame, 1);
    DrawImagePart(s.x - 4, s.y + 2, -5, -3, 20, 12, opaque, 1);  // cut at the picture's edge
    reference.DrawPart(s.x - 4, s.y + 2, -5, -3, 20, 12, r_opaque, 1);
    DrawImagePart(s.x + 45, s.y + 30, 2, 2, 10, 9, keyed, 1);
    reference.DrawPart(s.x + 45, s.y + 30, 2, 2, 10, 9, r_keyed, 1);
    for (int c = 0; c < 4; ++c) {
      DrawImage(s.x + 16 * c, s.y + 25, cells[c], 1);
      reference.Draw(s.x + 16 * c, s.y + 25, r_cells[c], 1);
    }
    DrawImage(s.x + 7, s.y + 3, sub, 1);
    reference.Draw(s.x + 7, s.y + 3, r_sub, 1);
    DrawImageStretched(s.x + 10, s.y + 10, s.x + 50, s.y + 22, opaque, 1);
    reference.Stretch(s.x + 10, s.y + 10, s.x + 50, s.y + 22, r_opaque, 1);
    DrawImageStretched(s.x + 2, s.y + 30, s.x + 92, s.y + 43, keyed, 1);
    reference.Stretch(s.x + 2, s.y + 30, s.x + 92, s.y + 43, r_keyed, 1);
    DrawRectangle(s.x + 50, s.y + 5, s.x + 70, s.y + 15, 0x80c040u, 1);
    reference.Fill(s.x + 50, s.y + 5, s.x + 70, s.y + 15, 0x80c040u);
    DrawImage(s.x + 15, s.y + 12, frame, 1);
    reference.Draw(s.x + 15, s.y + 12, r_frame, 1);
  }
  state(0, 255, 255, 255, 255);
  PresentFrame();
  const std::vector<uint32_t> want = reference.Frame();
  const std::vector<uint32_t> got = PresentedFrame();

  // The renderer rounds two cases its own way: a picture without alpha drawn
  // translucent (one off), and a mirrored cell of a larger picture (its copy
  // mixes exactly: up to two off).
  int beyond_rounding = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    int worst = 0;
    for (int shift : {16, 8, 0}) {
      worst = std::max(worst, std::abs(static_cast<int>((got[i] >> shift) & 0xff) -
                                       static_cast<int>((want[i] >> shift) & 0xff)));
    }
    if (worst <= 2) continue;
    if (beyond_rounding++ < 5) {
      ADD_FAILURE() << "pixel " << i % kW << "," << i / kW << std::hex << " blitter " << got[i] << " renderer "
                    << want[i];
    }
  }
  EXPECT_EQ(beyond_rounding, 0);

  // The first spot draws plainly: the frame's opaque corner lands as it is.
  const Pixel corner = FramePixel(0, 0);
  EXPECT_EQ(got[100 * kW + 100], (uint32_t{corner.r} << 16) | (uint32_t{corner.g} << 8) | corner.b);
}

TEST_F(FastBlitTest, TransparentRunsLeaveTheFrameUntouched) {
  const int frame = LoadImageFile(WritePng("frame.png", 60, 40, true, FramePixel).c_str());
  ASSERT_GT(frame, 0);
  BlackFrame();
  DrawRectangle(0, 0, 100, 100, 0x336699u, 1);
  DrawImage(10, 10, frame, 1);
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(10 + 20, 10 + 20), 0x336699u);  // the hole
  const Pixel island = FramePixel(40, 20);
  EXPECT_EQ(headless::PixelAt(10 + 40, 10 + 20),
            (uint32_t{island.r} << 16) | (uint32_t{island.g} << 8) | island.b);
  const Pixel border = FramePixel(59, 20);
  EXPECT_EQ(headless::PixelAt(10 + 59, 10 + 20),
            (uint32_t{border.r} << 16) | (uint32_t{border.g} << 8) | border.b);
  EXPECT_EQ(headless::PixelAt(10 + 60, 10 + 20), 0x336699u);
}

// The key colour as transparency: the same pixels with alpha 0 where the key is.
Pixel KeyedAsAlphaPixel(int x, int y) {
  Pixel p = KeyedPixel(x, y);
  if (p.r == 0 && p.g == 0 && p.b == 0) p.a = 0;
  return p;
}

TEST_F(FastBlitTest, AKeyedPictureDrawsExactlyAsItsAlphaTwin) {
  // A cell of a sheet too, so the key applies inside a part of the file.
  const int keyed = LoadImageFile(WritePng("keyed.png", 24, 16, false, KeyedPixel).c_str());
  const int twin = LoadImageFile(WritePng("twin.png", 24, 16, true, KeyedAsAlphaPixel).c_str());
  int keyed_cells[2];
  int twin_cells[2];
  const std::string keyed_sheet = WritePng("keyed_sheet.png", 24, 16, false, KeyedPixel);
  const std::string twin_sheet = WritePng("twin_sheet.png", 24, 16, true, KeyedAsAlphaPixel);
  ASSERT_EQ(LoadImageGrid(keyed_sheet.c_str(), 2, 2, 1, 12, 16, keyed_cells), 0);
  ASSERT_EQ(LoadImageGrid(twin_sheet.c_str(), 2, 2, 1, 12, 16, twin_cells), 0);
  ASSERT_GT(keyed, 0);
  ASSERT_GT(twin, 0);
  const auto scene = [](int picture, int cell) {
    BlackFrame();
    for (int i = 0; i < 40; ++i) {
      DrawRectangle(i * 20, 0, i * 20 + 20, kH, 0x305070u * static_cast<uint32_t>(i % 5) + 0x0c0b0au, 1);
    }
    for (const int mode : {0, 2}) {  // plain and additive: what the key alone leaves unchanged
      SetBlendMode(mode, 255);
      const int y = mode * 100;
      DrawImage(10, y + 10, picture, 1);
      DrawImage(-7, y + 40, picture, 1);
      DrawImageMirrored(60, y + 10, picture, 1);
      DrawImagePart(100, y + 10, 3, 2, 15, 11, picture, 1);
      DrawImageStretched(140, y + 10, 230, y + 53, picture, 1);
      DrawImageStretched(300, y + 60, 250, y + 5, picture, 1);  // flipped both ways
      DrawImageRotated(400, y + 40, 2.5, 0.6, picture, 1);
      DrawImageRotated(480, y + 40, 1.0, -2.0, cell, 1);
      DrawImage(520, y + 10, cell, 1);
      DrawImageStretched(560, y + 10, 610, y + 70, cell, 1);
    }
    SetBlendMode(0, 255);
    PresentFrame();
    return PresentedFrame();
  };
  const std::vector<uint32_t> want = scene(twin, twin_cells[1]);
  const std::vector<uint32_t> got = scene(keyed, keyed_cells[1]);
  int differing = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    if (got[i] != want[i] && differing++ < 5) {
      ADD_FAILURE() << "pixel " << i % kW << "," << i / kW << std::hex << " keyed " << got[i] << " alpha " << want[i];
    }
  }
  EXPECT_EQ(differing, 0);
  // Not blank: an unkeyed pixel of the plain draw lands as it is.
  const Pixel p = KeyedPixel(1, 0);
  EXPECT_EQ(got[10 * kW + 11], (uint32_t{p.r} << 16) | (uint32_t{p.g} << 8) | p.b);
}

// ---- A part of a picture stretched -------------------------------------------

// Stripes 20 pixels wide, opaque and translucent in turn: dimmed it keeps an
// opaque span and a mixed one per stripe, faint it is one mixed span a row.
Pixel StripedPixel(int x, int y) {
  const bool opaque = (x / 20) % 2 == 0;
  return {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 9), 90, static_cast<uint8_t>(opaque ? 255 : 100)};
}

// The draw state a case draws in.
struct DrawState {
  int mode;
  int param;
  int bright;
};
constexpr DrawState kPlain{0, 255, 255};
constexpr DrawState kHalf{1, 128, 255};
constexpr DrawState kAdded{2, 200, 255};
constexpr DrawState kDimmed{1, 64, 150};

void Apply(const DrawState& s) {
  SetBlendMode(s.mode, s.param);
  SetDrawBrightness(s.bright, s.bright, s.bright);
}

// A background every blend has something to mix with.
void BusyBackground() {
  for (int i = 0; i < 40; ++i) {
    DrawRectangle(i * 20, 0, i * 20 + 20, kH, 0x203040u * static_cast<uint32_t>(i % 6) + 0x0b0c0du, 1);
  }
}

// The part drawn straight from the picture lands exactly as the sub-picture
// made of it, stretched, drew: the same sampling, clipping, blending and
// shading, and nothing where the part leaves the picture (no sub-picture of
// it can be made).
TEST_F(FastBlitTest, APartStretchedDrawsAsASubPictureOfItDid) {
  const int frame = LoadImageFile(WritePng("frame.png", 60, 40, true, FramePixel).c_str());
  const int keyed = LoadImageFile(WritePng("keyed.png", 24, 16, false, KeyedPixel).c_str());
  int cells[4];
  ASSERT_EQ(LoadImageGrid(WritePng("sheet.png", 32, 24, true, SheetPixel).c_str(), 4, 2, 2, 16, 12, cells), 0);
  ASSERT_GT(frame, 0);
  ASSERT_GT(keyed, 0);
  struct Case {
    const char* what;
    int picture;
    int trans;
    DrawState state;
    int sx, sy, w, h;
    int x1, y1, x2, y2;
    bool drawn;
  };
  const Case cases[] = {
      {"enlarged", frame, 1, kPlain, 8, 6, 40, 20, 100, 100, 230, 170, true},
      {"made smaller", frame, 1, kPlain, 0, 0, 60, 40, 100, 100, 131, 117, true},
      {"one row, the bottom one", frame, 1, kPlain, 0, 39, 60, 1, 200, 50, 320, 52, true},
      {"one row, the top one, stretched tall", frame, 1, kPlain, 5, 0, 30, 1, 200, 60, 260, 140, true},
      {"one column", frame, 1, kPlain, 59, 0, 1, 40, 330, 20, 334, 100, true},
      {"cut at the left edge", frame, 1, kPlain, 10, 10, 40, 30, -37, 200, 50, 260, true},
      {"cut at the top edge", frame, 1, kPlain, 10, 10, 40, 30, 300, -29, 363, 30, true},
      {"cut at the right edge", frame, 1, kPlain, 10, 10, 40, 30, 761, 300, 851, 341, true},
      {"cut at the bottom edge", frame, 1, kPlain, 10, 10, 40, 30, 400, 577, 463, 639, true},
      {"cut at a corner", frame, 1, kPlain, 0, 20, 60, 20, -45, -13, 35, 27, true},
      {"flipped both ways", frame, 1, kPlain, 0, 30, 42, 10, 560, 100, 476, 80, true},
      {"flipped and cut", frame, 1, kPlain, 0, 30, 42, 10, 40, 20, -44, 0, true},
      {"half alpha", frame, 1, kHalf, 4, 3, 50, 33, 100, 100, 230, 200, true},
      {"additive", frame, 1, kAdded, 4, 3, 50, 33, 100, 100, 230, 200, true},
      {"dimmed and translucent", frame, 1, kDimmed, 4, 3, 50, 33, 100, 100, 230, 200, true},
      {"dimmed, cut at the edge", frame, 1, kDimmed, 0, 39, 60, 1, 760, 10, 880, 12, true},
      {"keyed", keyed, 1, kPlain, 2, 3, 20, 12, 50, 50, 150, 110, true},
      {"keyed, key ignored", keyed, 0, kPlain, 2, 3, 20, 12, 50, 50, 150, 110, true},
      {"keyed and additive", keyed, 1, kAdded, 0, 0, 24, 16, 50, 50, 99, 83, true},
      {"a cell of a sheet", cells[3], 1, kPlain, 3, 2, 10, 8, 10, 300, 90, 364, true},
      {"a cell of a sheet, dimmed", cells[1], 1, kDimmed, 0, 11, 16, 1, 10, 300, 90, 302, true},
      {"the whole picture", frame, 1, kHalf, 0, 0, 60, 40, 100, 100, 220, 180, true},
      {"reaching the right and bottom edges", frame, 1, kPlain, 30, 20, 30, 20, 100, 100, 160, 140, true},
      {"one column past the right edge", frame, 1, kPlain, 31, 20, 30, 20, 100, 100, 160, 140, false},
      {"one row past the bottom edge", frame, 1, kPlain, 30, 21, 30, 20, 100, 100, 160, 140, false},
      {"left of the picture", frame, 1, kPlain, -1, 0, 10, 10, 100, 100, 160, 140, false},
      {"above the picture", frame, 1, kPlain, 0, -1, 10, 10, 100, 100, 160, 140, false},
      {"no width", frame, 1, kPlain, 0, 0, 0, 10, 100, 100, 160, 140, false},
      {"no height", frame, 1, kPlain, 0, 0, 10, 0, 100, 100, 160, 140, false},
      {"past a cell's edge, inside its sheet", cells[0], 1, kPlain, 8, 0, 9, 12, 10, 300, 90, 364, false},
  };
  const auto scene = [](const Case& k, bool through_sub_picture) {
    BlackFrame();
    BusyBackground();
    Apply(k.state);
    if (through_sub_picture) {
      const int part = DeriveSubImage(k.sx, k.sy, k.w, k.h, k.picture);
      EXPECT_EQ(part > 0, k.drawn);
      DrawImageStretched(k.x1, k.y1, k.x2, k.y2, part, k.trans);
      DeleteImage(part);
    } else {
      DrawImagePartStretched(k.x1, k.y1, k.x2, k.y2, k.sx, k.sy, k.w, k.h, k.picture, k.trans);
    }
    Apply(kPlain);
    PresentFrame();
    return PresentedFrame();
  };
  BlackFrame();
  BusyBackground();
  PresentFrame();
  const std::vector<uint32_t> background = PresentedFrame();
  for (const Case& k : cases) {
    const std::vector<uint32_t> want = scene(k, true);
    const std::vector<uint32_t> got = scene(k, false);
    int differing = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      if (got[i] != want[i] && differing++ < 3) {
        ADD_FAILURE() << k.what << ": pixel " << i % kW << "," << i / kW << std::hex << " part " << got[i]
                      << " sub-picture " << want[i];
      }
    }
    EXPECT_EQ(differing, 0) << k.what;
    EXPECT_EQ(got != background, k.drawn) << k.what;
  }
}

// A picture shaded for one draw state and then for another that cuts it into
// more spans than the first keeps its spans' storage (no frame allocates for
// it) and still draws exactly as a picture shaded for that state alone.
TEST_F(FastBlitTest, APictureShadedAgainDrawsAsOneShadedOnlyForThatState) {
  const std::string striped = WritePng("striped.png", 200, 30, true, StripedPixel);
  // Faint enough that no pixel stays opaque: one mixed span a row.
  const DrawState faint{1, 40, 200};
  for (const DrawState& again : {DrawState{0, 255, 150}, DrawState{2, 255, 150}, DrawState{1, 255, 150}}) {
    const int shaded_before = LoadImageFile(striped.c_str());
    const int fresh = LoadImageFile(striped.c_str());
    ASSERT_GT(shaded_before, 0);
    ASSERT_GT(fresh, 0);
    const auto scene = [&](int picture) {
      BlackFrame();
      BusyBackground();
      Apply(again);
      DrawImage(10, 10, picture, 1);
      DrawImage(-25, 100, picture, 1);
      DrawImageMirrored(300, 60, picture, 1);
      DrawImagePart(500, 200, 15, 4, 150, 20, picture, 1);
      DrawImageStretched(100, 300, 500, 390, picture, 1);
      Apply(kPlain);
      PresentFrame();
      return PresentedFrame();
    };
    Apply(faint);
    DrawImage(0, 0, shaded_before, 1);
    const std::vector<uint32_t> want = scene(fresh);
    const std::vector<uint32_t> got = scene(shaded_before);
    int differing = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      if (got[i] != want[i] && differing++ < 3) {
        ADD_FAILURE() << "mode " << again.mode << ": pixel " << i % kW << "," << i / kW << std::hex
                      << " shaded again " << got[i] << " shaded once " << want[i];
      }
    }
    EXPECT_EQ(differing, 0) << "mode " << again.mode;
  }
}

}  // namespace
