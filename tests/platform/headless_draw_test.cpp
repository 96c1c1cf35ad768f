// Pictures and drawing on the headless backend, checked by reading back the
// presented frame.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "picture_folder_test.h"
#include "platform/platform.h"

namespace {

// Adds two helpers to the picture-folder fixture: a one-colour PNG in the test folder, and an
// opaque rectangle fill that first resets blend mode and brightness. Tests that set their own
// blend mode call it before changing anything.
class HeadlessDrawTest : public PictureFolderTest {
 protected:
  // Writes w*h copies of p through WritePng and passes its path back for LoadImageFile. The
  // product is formed in int before the cast, so it suits only the small sizes used here.
  std::string SolidPng(const std::string& name, int w, int h, Pixel p, bool with_alpha = true) {
    return WritePng(name, w, h, std::vector<Pixel>(static_cast<size_t>(w * h), p), with_alpha);
  }

  // Blend mode 0 and full brightness come first, so the background lands as the exact colour given
  // whatever an earlier draw left in force; the exact-colour checks rely on this. A last argument
  // of 1 fills the rectangle, and 0 draws only its outline.
  static void Fill(int x1, int y1, int x2, int y2, uint32_t colour) {
    SetBlendMode(0, 0);
    SetDrawBrightness(255, 255, 255);
    DrawRectangle(x1, y1, x2, y2, colour, 1);
  }
};

// Compares red, green and blue one at a time within the tolerance and ignores the top byte. For
// example, 0x7f0080 against 0x80007f passes with a tolerance of 1, since every channel differs by
// 1.
void ExpectNear(uint32_t got, uint32_t want, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int g = static_cast<int>((got >> shift) & 0xff);
    const int w = static_cast<int>((want >> shift) & 0xff);
    EXPECT_NEAR(g, w, tolerance) << std::hex << "got " << got << " want " << want;
  }
}

// A loaded picture has a positive handle. A missing file gives -1 from both loaders, and handles 0
// and -1 report no size.
TEST_F(HeadlessDrawTest, LoadGivesHandleAndSize) {
  const int h = LoadImageFile(SolidPng("a.png", 5, 3, {255, 0, 0, 255}).c_str());
  ASSERT_GT(h, 0);
  int w = 0;
  int hh = 0;
  ASSERT_TRUE(GetImageSize(h, &w, &hh));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(hh, 3);
  EXPECT_EQ(LoadImageFile((dir_ + "/missing.png").c_str()), -1);
  int cells[4] = {7, 7, 7, 7};
  EXPECT_EQ(LoadImageGrid((dir_ + "/missing.png").c_str(), 4, 2, 2, 1, 1, cells), -1);
  EXPECT_FALSE(GetImageSize(0, &w, &hh));
  EXPECT_FALSE(GetImageSize(-1, &w, &hh));
}

// Each cell's red is 40 times one more than its index, so the presented red tells which cell was
// drawn. Only five of the six cells are asked for.
TEST_F(HeadlessDrawTest, GridFillsHandlesRowByRow) {
  // 3 across, 2 down of 2x2 cells, each cell its own colour.
  std::vector<Pixel> pixels(6 * 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Cells are numbered row by row: pixel (5,3) lies in cell (3/2)*3 + 5/2 = 3 + 2 = 5.
      const int cell = (y / 2) * 3 + x / 2;
      pixels[static_cast<size_t>(y * 6 + x)] = {static_cast<uint8_t>(40 * (cell + 1)), 0, 0, 255};
    }
  }
  int handles[5] = {};
  ASSERT_EQ(LoadImageGrid(WritePng("grid.png", 6, 4, pixels, true).c_str(), 5, 3, 2, 2, 2, handles), 0);
  for (int i = 0; i < 5; ++i) {
    int w = 0;
    int h = 0;
    ASSERT_TRUE(GetImageSize(handles[i], &w, &h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // The handles of one grid are consecutive.
    if (i > 0) {
      EXPECT_EQ(handles[i], handles[i - 1] + 1);
    }
    DrawImage(10 * i, 0, handles[i], 0);
  }
  PresentFrame();
  for (int i = 0; i < 5; ++i) {
    // Pixel (10i+1, 1) lies inside the cell drawn at x = 10i. For i = 2 the red is 120, which is
    // 0x780000.
    EXPECT_EQ(headless::PixelAt(10 * i + 1, 1), static_cast<uint32_t>(40 * (i + 1)) << 16) << "cell " << i;
  }
}

// A deleted handle, 0 and -1 all draw nothing. Each new load, even after DeleteAllImages, gets a
// handle above every earlier one.
TEST_F(HeadlessDrawTest, HandlesAreNeverReused) {
  const std::string path = SolidPng("a.png", 2, 2, {0, 255, 0, 255});
  const int first = LoadImageFile(path.c_str());
  ASSERT_GT(first, 0);
  EXPECT_EQ(DeleteImage(first), 0);
  const int second = LoadImageFile(path.c_str());
  EXPECT_GT(second, first);
  DrawImage(0, 0, first, 0);  // deleted: nothing
  DrawImage(4, 0, 0, 0);
  DrawImage(4, 0, -1, 0);
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(0, 0), 0u);
  EXPECT_EQ(headless::PixelAt(4, 0), 0u);
  DeleteAllImages();
  const int third = LoadImageFile(path.c_str());
  EXPECT_GT(third, second);
}

// Stopping and starting the platform forgets every handle, so the old one has no size and draws
// nothing.
TEST_F(HeadlessDrawTest, RestartDropsAllPictures) {
  const int h = LoadImageFile(SolidPng("a.png", 2, 2, {0, 255, 0, 255}).c_str());
  ASSERT_GT(h, 0);
  StopPlatform();
  ASSERT_EQ(StartPlatform(), 0);
  int w = 0;
  int hh = 0;
  EXPECT_FALSE(GetImageSize(h, &w, &hh));
  DrawImage(0, 0, h, 0);
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(0, 0), 0u);
}

// Drawing goes to a frame that PixelAt does not see until PresentFrame. A 4x4 picture at (10,20)
// covers x 10..13 and y 20..23.
TEST_F(HeadlessDrawTest, OpaqueDrawAndPresentedFrameOnly) {
  const int h = LoadImageFile(SolidPng("a.png", 4, 4, {255, 0, 0, 255}).c_str());
  DrawImage(10, 20, h, 1);
  EXPECT_EQ(headless::PixelAt(10, 20), 0u);  // not presented yet
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(10, 20), 0xff0000u);
  EXPECT_EQ(headless::PixelAt(13, 23), 0xff0000u);
  EXPECT_EQ(headless::PixelAt(14, 20), 0u);
  EXPECT_EQ(headless::PixelAt(9, 20), 0u);
  ClearDrawTarget();
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(10, 20), 0u);
}

// With blend mode 0 the PNG's own alpha still decides: the fully transparent second pixel leaves
// the blue background.
TEST_F(HeadlessDrawTest, PngAlphaIsUsedWithoutBlendMode) {
  const std::vector<Pixel> pixels = {{255, 255, 255, 255}, {255, 255, 255, 0}};
  const int h = LoadImageFile(WritePng("alpha.png", 2, 1, pixels, true).c_str());
  Fill(0, 0, 10, 10, 0x0000ff);
  SetBlendMode(0, 0);
  DrawImage(0, 0, h, 0);
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(0, 0), 0xffffffu);
  EXPECT_EQ(headless::PixelAt(1, 0), 0x0000ffu);
}

// Mode 1 at 128 mixes about half of the red over half of the blue, giving about 0x80 red and 0x7f
// blue. The tolerance allows for rounding.
TEST_F(HeadlessDrawTest, AlphaBlendHalf) {
  const int h = LoadImageFile(SolidPng("a.png", 4, 4, {255, 0, 0, 255}).c_str());
  Fill(0, 0, 10, 10, 0x0000ff);
  SetBlendMode(1, 128);
  DrawImage(0, 0, h, 1);
  PresentFrame();
  ExpectNear(headless::PixelAt(1, 1), 0x80007f, 2);
}

// Mode 2 adds. At 255, red 100+100 gives 0xc8 and green 0+50 gives 0x32. At 128 the picture counts
// about half: red 100+50 gives 0x96 and green 25 gives 0x19.
TEST_F(HeadlessDrawTest, AdditiveBlend) {
  const int h = LoadImageFile(SolidPng("a.png", 4, 4, {100, 50, 0, 255}).c_str());
  Fill(0, 0, 20, 10, 0x640000);
  SetBlendMode(2, 255);
  DrawImage(0, 0, h, 1);
  SetBlendMode(2, 128);
  DrawImage(10, 0, h, 1);
  SetBlendMode(2, 255);
  DrawImage(5, 5, h, 1);
  DrawImage(5, 5, h, 1);  // the same picture twice adds twice
  PresentFrame();
  ExpectNear(headless::PixelAt(1, 1), 0xc83200, 1);
  ExpectNear(headless::PixelAt(11, 1), 0x961900, 2);
  // At (6,6) only the two draws at (5,5) reach; the 4x4 draw at (0,0) ends at 3. Green 50+50 gives
  // 0x64.
  ExpectNear(headless::PixelAt(6, 6), 0xff6400, 1);  // red 100 + 100 + 100 saturates
}

// 999 acts as 255 and draws pure red. -5 acts as 0 and leaves the blue untouched.
TEST_F(HeadlessDrawTest, BlendParameterIsClamped) {
  const int h = LoadImageFile(SolidPng("a.png", 4, 4, {255, 0, 0, 255}).c_str());
  Fill(0, 0, 20, 10, 0x0000ff);
  SetBlendMode(1, 999);
  DrawImage(0, 0, h, 1);
  SetBlendMode(1, -5);
  DrawImage(10, 0, h, 1);
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(1, 1), 0xff0000u);
  EXPECT_EQ(headless::PixelAt(11, 1), 0x0000ffu);
}

// Each brightness value is clamped to 0..255 and scales its channel: red 200*128/255 is about 100
// (0x64), green 300 becomes 255 and keeps 200, and blue -4 becomes 0. Rectangles are scaled too,
// and the setting lasts until it is changed.
TEST_F(HeadlessDrawTest, BrightnessMultipliesAndPersists) {
  const int h = LoadImageFile(SolidPng("a.png", 4, 4, {200, 200, 200, 255}).c_str());
  SetDrawBrightness(128, 300, -4);
  DrawImage(0, 0, h, 0);
  DrawRectangle(10, 0, 14, 4, 0xc8c8c8, 1);
  DrawImage(20, 0, h, 0);  // still in force
  SetDrawBrightness(255, 255, 255);
  DrawImage(30, 0, h, 0);
  PresentFrame();
  ExpectNear(headless::PixelAt(1, 1), 0x64c800, 1);
  ExpectNear(headless::PixelAt(11, 1), 0x64c800, 1);
  ExpectNear(headless::PixelAt(21, 1), 0x64c800, 1);
  EXPECT_EQ(headless::PixelAt(31, 1), 0xc8c8c8u);
}

// Draw flag 1 makes black see-through on a picture without alpha. Flag 0 draws it as it is.
TEST_F(HeadlessDrawTest, ColourKeyOnPictureWithoutAlpha) {
  const std::vector<Pixel> pixels = {{0, 0, 0, 255}, {255, 255, 255, 255}};
  const int h = LoadImageFile(WritePng("rgb.png", 2, 1, pixels, false).c_str());
  ASSERT_GT(h, 0);
  Fill(0, 0, 20, 10, 0x0000ff);
  DrawImage(0, 0, h, 1);
  DrawImage(10, 0, h, 0);
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(0, 0), 0x0000ffu);  // black is see-through
  EXPECT_EQ(headless::PixelAt(1, 0), 0xffffffu);
  EXPECT_EQ(headless::PixelAt(10, 0), 0x000000u);  // without the flag it is drawn
  EXPECT_EQ(headless::PixelAt(11, 0), 0xffffffu);
}

// Files come in many pixel formats; each PNG loads as the same colours, and
// those without alpha take the colour key. Pictures are PNG or JPEG files:
// a file of another format loads nothing, like a missing one.
TEST_F(HeadlessDrawTest, EveryFileFormatLoadsTheSameColours) {
  // Each case writes one row of kColours in the given pixel format. It says whether the result
  // should load and whether alpha of its own should stop the colour key.
  struct Case {
    const char* name;
    Uint32 format;
    bool png;
    bool has_alpha;
    bool loads;
  };
  const Case cases[] = {
      {"rgba.png", SDL_PIXELFORMAT_RGBA32, true, true, true},
      {"rgb.png", SDL_PIXELFORMAT_RGB24, true, false, true},
      {"bgr.bmp", SDL_PIXELFORMAT_BGR24, false, false, false},
      {"argb.bmp", SDL_PIXELFORMAT_ARGB8888, false, true, false},
      {"index.png", SDL_PIXELFORMAT_INDEX8, true, false, true},
  };
  constexpr uint32_t kColours[] = {0x000000u, 0xff0000u, 0x00ff00u, 0x0000ffu, 0x12fe80u, 0xfffffeu};
  constexpr int kCount = static_cast<int>(std::size(kColours));
  for (const Case& c : cases) {
    // One pixel per colour, in a row kCount wide and one tall.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kCount, 1, SDL_BITSPERPIXEL(c.format), c.format);
    ASSERT_NE(s, nullptr) << c.name;
    // An indexed surface takes the colours through its palette, with pixel i pointing at entry i.
    if (c.format == SDL_PIXELFORMAT_INDEX8) {
      SDL_Color palette[kCount];
      for (int i = 0; i < kCount; ++i) {
        palette[i] = {static_cast<Uint8>(kColours[i] >> 16), static_cast<Uint8>(kColours[i] >> 8),
                      static_cast<Uint8>(kColours[i]), 255};
      }
      SDL_SetPaletteColors(s->format->palette, palette, 0, kCount);
      for (int i = 0; i < kCount; ++i) static_cast<uint8_t*>(s->pixels)[i] = static_cast<uint8_t>(i);
    } else {
      for (int i = 0; i < kCount; ++i) {
        const SDL_Rect at{i, 0, 1, 1};
        SDL_FillRect(s, &at, SDL_MapRGBA(s->format, static_cast<Uint8>(kColours[i] >> 16),
                                         static_cast<Uint8>(kColours[i] >> 8), static_cast<Uint8>(kColours[i]), 255));
      }
    }
    const std::string path = dir_ + "/" + c.name;
    // PNGs are written by SDL_image and BMPs by SDL itself. The loader is expected to refuse the
    // BMPs.
    ASSERT_EQ(c.png ? IMG_SavePNG(s, path.c_str()) : SDL_SaveBMP(s, path.c_str()), 0) << c.name;
    SDL_FreeSurface(s);
    const int h = LoadImageFile(path.c_str());
    if (!c.loads) {
      EXPECT_EQ(h, -1) << c.name;
      continue;
    }
    ASSERT_GT(h, 0) << c.name;
    // The background matches none of kColours, so a keyed pixel shows as the background.
    Fill(0, 0, 40, 10, 0x4080c0u);
    DrawImage(0, 0, h, 0);
    DrawImage(10, 0, h, 1);
    PresentFrame();
    for (int i = 0; i < kCount; ++i) {
      EXPECT_EQ(headless::PixelAt(i, 0), kColours[i]) << c.name << " pixel " << i;
      // Black is the key: see-through when the picture has no alpha of its own.
      const uint32_t keyed = i == 0 && !c.has_alpha ? 0x4080c0u : kColours[i];
      EXPECT_EQ(headless::PixelAt(10 + i, 0), keyed) << c.name << " keyed pixel " << i;
    }
  }
}

// A file loaded again comes from memory, even after its last picture was
// deleted (a rematch loads the same characters again), unless the file
// changed on disk.
TEST_F(HeadlessDrawTest, AFileLoadedAgainComesFromMemoryUnlessItChanged) {
  // The lambda loads, draws, presents and deletes the picture, then returns what showed at (0,0).
  // Every check therefore starts from a picture that has already been deleted.
  const std::string path = SolidPng("face.png", 2, 2, {200, 0, 0, 255});
  struct stat first {};
  ASSERT_EQ(stat(path.c_str(), &first), 0);
  const auto shown = [&]() {
    const int h = LoadImageFile(path.c_str());
    EXPECT_GT(h, 0);
    DrawImage(0, 0, h, 0);
    PresentFrame();
    DeleteImage(h);
    return headless::PixelAt(0, 0);
  };
  EXPECT_EQ(shown(), 0xc80000u);
  // Rewritten in place to the same size, its time put back: the same file
  // as far as the disk tells, so the pixels in memory still show.
  const std::string other = SolidPng("other.png", 2, 2, {0, 0, 200, 255});
  // Copying over the existing file keeps its inode, which the next lines assert along with the
  // size.
  std::filesystem::copy_file(other, path, std::filesystem::copy_options::overwrite_existing);
  struct stat now {};
  ASSERT_EQ(stat(path.c_str(), &now), 0);
  ASSERT_EQ(now.st_ino, first.st_ino);
  ASSERT_EQ(now.st_size, first.st_size);
  // Putting back the first access and modification times leaves nothing on disk that tells the two
  // contents apart.
  const timespec times[2] = {first.st_atim, first.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(shown(), 0xc80000u);
  // A new time: read afresh.
  const timespec later[2] = {first.st_atim, {first.st_mtim.tv_sec + 5, first.st_mtim.tv_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
  EXPECT_EQ(shown(), 0x0000c8u);
}

// The mirrored draw puts the rightmost pixel at the drawn x, so blue lands first and red last.
TEST_F(HeadlessDrawTest, MirroredDrawFlipsHorizontally) {
  const std::vector<Pixel> pixels = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  const int h = LoadImageFile(WritePng("rgb3.png", 3, 1, pixels, true).c_str());
  DrawImageMirrored(100, 100, h, 1);
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(100, 100), 0x0000ffu);
  EXPECT_EQ(headless::PixelAt(101, 100), 0x00ff00u);
  EXPECT_EQ(headless::PixelAt(102, 100), 0xff0000u);
}

// The screen is 800x600. The 4x4 at (798,598) keeps only its top-left 2x2, and the one at (-2,-2)
// keeps only its bottom-right 2x2 at the origin. A rectangle's far corner is exclusive, so y from
// -10 to 2 colours rows 0 and 1.
TEST_F(HeadlessDrawTest, DrawingIsClippedToTheScreen) {
  const int h = LoadImageFile(SolidPng("a.png", 4, 4, {255, 255, 0, 255}).c_str());
  DrawImage(798, 598, h, 1);
  DrawImage(-2, -2, h, 1);
  DrawRectangle(790, -10, 900, 2, 0x00ff00, 1);
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(799, 599), 0xffff00u);
  EXPECT_EQ(headless::PixelAt(797, 599), 0u);
  EXPECT_EQ(headless::PixelAt(0, 0), 0xffff00u);
  EXPECT_EQ(headless::PixelAt(1, 1), 0xffff00u);
  EXPECT_EQ(headless::PixelAt(2, 2), 0u);
  EXPECT_EQ(headless::PixelAt(799, 0), 0x00ff00u);
  EXPECT_EQ(headless::PixelAt(799, 2), 0u);
  EXPECT_EQ(headless::PixelAt(0, 1), 0xffff00u);  // nothing wrapped to the next row
  EXPECT_EQ(headless::PixelAt(0, 3), 0u);
}

// Row 0 of the picture is red and row 1 is blue.
TEST_F(HeadlessDrawTest, PartStretchedRotatedAndSubImage) {
  std::vector<Pixel> pixels(4 * 2);
  for (int x = 0; x < 4; ++x) {
    pixels[static_cast<size_t>(x)] = {255, 0, 0, 255};
    pixels[static_cast<size_t>(4 + x)] = {0, 0, 255, 255};
  }
  const int h = LoadImageFile(WritePng("two.png", 4, 2, pixels, true).c_str());
  // Takes the 2x1 part of the picture starting at (0,1), which is blue, and places it at (0,0).
  DrawImagePart(0, 0, 0, 1, 2, 1, h, 1);       // one blue pixel pair
  // The target from (10,0) to (18,4) is exclusive at its far edge: 8x4, twice the picture. Rows
  // 0-1 are red and rows 2-3 are blue.
  DrawImageStretched(10, 0, 18, 4, h, 1);      // 2x scale
  DrawImageRotated(50, 50, 1.0, M_PI / 2, h, 1);  // now 2 wide, 4 tall, red on the right
  // The bottom row as a new picture gets a handle above its source. A part 5 wide does not fit in
  // the 4-wide picture, so it is refused with -1.
  const int sub = DeriveSubImage(0, 1, 4, 1, h);
  ASSERT_GT(sub, h);
  DrawImage(0, 10, sub, 1);
  EXPECT_EQ(DeriveSubImage(0, 0, 5, 1, h), -1);
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(0, 0), 0x0000ffu);
  EXPECT_EQ(headless::PixelAt(1, 0), 0x0000ffu);
  EXPECT_EQ(headless::PixelAt(2, 0), 0u);
  EXPECT_EQ(headless::PixelAt(10, 1), 0xff0000u);
  EXPECT_EQ(headless::PixelAt(17, 2), 0x0000ffu);
  EXPECT_EQ(headless::PixelAt(18, 2), 0u);
  // The checks place the turned picture on columns 49 and 50, with red in column 50.
  EXPECT_EQ(headless::PixelAt(50, 48), 0xff0000u);
  EXPECT_EQ(headless::PixelAt(49, 48), 0x0000ffu);
  EXPECT_EQ(headless::PixelAt(52, 50), 0u);
  EXPECT_EQ(headless::PixelAt(3, 10), 0x0000ffu);
}

// An outline from (10,10) to (15,15) lights only the edge pixels of 10..14. The blend mode applies
// to rectangles as it does to pictures.
TEST_F(HeadlessDrawTest, RectangleOutlineAndAlpha) {
  DrawRectangle(10, 10, 15, 15, 0xffffff, 0);
  Fill(20, 0, 30, 10, 0x0000ff);
  SetBlendMode(1, 128);
  DrawRectangle(20, 0, 30, 10, 0xff0000, 1);
  PresentFrame();
  EXPECT_EQ(headless::PixelAt(10, 10), 0xffffffu);
  EXPECT_EQ(headless::PixelAt(14, 14), 0xffffffu);
  EXPECT_EQ(headless::PixelAt(12, 12), 0u);
  EXPECT_EQ(headless::PixelAt(15, 15), 0u);
  ExpectNear(headless::PixelAt(25, 5), 0x80007f, 2);
}

// Converting the loaded shot to ARGB8888 makes its first pixel's low 24 bits the RGB, whatever
// format the file was saved in.
TEST_F(HeadlessDrawTest, ScreenshotHoldsPresentedFrame) {
  Fill(0, 0, 800, 600, 0x123456);
  PresentFrame();
  const std::string path = dir_ + "/shot.png";
  ASSERT_TRUE(headless::SaveScreenshot(path));
  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 800);
  EXPECT_EQ(shot->h, 600);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
  const uint32_t pixel = static_cast<const uint32_t*>(argb->pixels)[0];
  EXPECT_EQ(pixel & 0xffffffu, 0x123456u);
  SDL_FreeSurface(argb);
  SDL_FreeSurface(shot);
}

// The log records a call even for handle 77, which was never loaded. It keeps the operation name,
// handle, position and draw flag.
TEST_F(HeadlessDrawTest, LogRecordsDrawCalls) {
  headless::ClearLog();
  DrawImage(3, 4, 77, 1);
  DrawRectangle(1, 2, 3, 4, 0xabcdef, 1);
  ASSERT_EQ(headless::Log().size(), 2u);
  EXPECT_EQ(headless::Log()[0].op, "DrawImage");
  EXPECT_EQ(headless::Log()[0].handle, 77);
  EXPECT_EQ(headless::Log()[0].x, 3);
  EXPECT_EQ(headless::Log()[0].y, 4);
  EXPECT_EQ(headless::Log()[0].a, 1);
  EXPECT_EQ(headless::Log()[1].op, "DrawRectangle");
  headless::ClearLog();
  EXPECT_TRUE(headless::Log().empty());
}

// 250,000 calls leave at most 200,000 entries, and the newest is kept.
TEST_F(HeadlessDrawTest, LogStaysBounded) {
  headless::ClearLog();
  for (int i = 0; i < 250000; ++i) DrawImage(i, 0, -1, 0);
  EXPECT_LE(headless::Log().size(), 200000u);
  EXPECT_EQ(headless::Log().back().x, 249999);
}

// The first line, drawn at size 24, must light more than 50 pixels in the box around it. The
// second line, a lead byte with nothing after it, must only not crash.
TEST_F(HeadlessDrawTest, TextWithoutCrash) {
  SetTextSize(24);
  SetTextStyle(2);
  DrawTextLine(100, 100, "Kvorn \x83\x65\x83\x58\x83\x67", 0xffffff, 0xff0000);  // "テスト"
  DrawTextLine(100, 200, "\x83", 0xffffff, 0x000000);  // a cut double-byte character
  PresentFrame();
  int lit = 0;
  for (int y = 95; y < 135; ++y) {
    for (int x = 95; x < 250; ++x) lit += headless::PixelAt(x, y) != 0 ? 1 : 0;
  }
  EXPECT_GT(lit, 50);  // a font is installed on every machine that builds the game
}

// The clock moves only through Sleep, AdvanceClock and SetClock. It wraps at 32 bits: 0xfffffff0 +
// 0x20 is 0x100000010, and that reads as 0x10. It is set back to 0 so later tests start from zero.
TEST(HeadlessClockTest, AdvancesOnlyBySleep) {
  SelectBackend(Backend::Headless);
  headless::SetClock(0);
  EXPECT_EQ(timeGetTime(), 0u);
  Sleep(17);
  EXPECT_EQ(timeGetTime(), 17u);
  headless::AdvanceClock(3);
  EXPECT_EQ(timeGetTime(), 20u);
  EXPECT_EQ(headless::Now(), 20u);
  headless::SetClock(0xfffffff0u);
  Sleep(0x20);
  EXPECT_EQ(timeGetTime(), 0x10u);  // 32-bit wrap like the system clock
  headless::SetClock(0);
}

// A key that is down reads as 1 in the snapshot, so a sum of 2 means no other key is down. Scan
// code 44 is the one KeyNameToScanCode gives for "Z", as keys[44] shows. Pad bits belong to pad 2
// alone, and a close request is reported by ProcessMessage as a negative value once.
TEST(HeadlessInputTest, KeysPadsAndClose) {
  SelectBackend(Backend::Headless);
  ASSERT_EQ(StartPlatform(), 0);
  headless::ClearKeys();
  headless::SetKey(KeyNameToScanCode("Z"), true);
  headless::SetKey(203, true);
  uint8_t keys[256];
  ReadKeyboardSnapshot(keys);
  int down = 0;
  for (uint8_t k : keys) down += k;
  EXPECT_EQ(down, 2);
  EXPECT_EQ(keys[44], 1);
  EXPECT_EQ(keys[203], 1);
  EXPECT_TRUE(IsKeyDown(44));
  EXPECT_FALSE(IsKeyDown(1));
  headless::ClearKeys();
  EXPECT_FALSE(IsKeyDown(44));
  headless::SetPadBits(2, 0x11);
  EXPECT_EQ(ReadJoypadBits(2), 0x11u);
  EXPECT_EQ(ReadJoypadBits(1), 0u);
  EXPECT_EQ(ReadJoypadBits(3), 0u);
  headless::SetPadBits(2, 0);
  EXPECT_EQ(ProcessMessage(), 0);
  headless::RequestClose();
  EXPECT_LT(ProcessMessage(), 0);
  EXPECT_EQ(ProcessMessage(), 0);  // once
  StopPlatform();
}

// FailStarts(2) makes exactly the next two starts return -1. The third succeeds.
TEST(HeadlessStartTest, FailedStartsThenSuccess) {
  SelectBackend(Backend::Headless);
  headless::FailStarts(2);
  EXPECT_EQ(StartPlatform(), -1);
  EXPECT_EQ(StartPlatform(), -1);
  EXPECT_EQ(StartPlatform(), 0);
  StopPlatform();
}

// Starting seeds the random numbers from the virtual clock, so seeding with the same 1234 repeats
// the first draw.
TEST(HeadlessStartTest, SeedsFromVirtualClock) {
  SelectBackend(Backend::Headless);
  headless::SetClock(1234);
  ASSERT_EQ(StartPlatform(), 0);
  const int32_t first = RandomUpTo(1000000);
  StopPlatform();
  SeedRandom(1234);
  EXPECT_EQ(RandomUpTo(1000000), first);
  headless::SetClock(0);
}

}  // namespace
