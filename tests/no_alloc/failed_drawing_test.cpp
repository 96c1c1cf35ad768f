// A draw whose memory cannot be had (a picture shaded for a brightness or an
// opacity, a line of text) draws nothing that frame, as a missing picture
// does, instead of ending the game; the next draw, with memory again, draws
// it. Allocations fail at malloc level, in a child.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "support/bounded_child.h"
#include "support/malloc_counter.h"
#include "support/png_builder.h"
#include "support/temp_dir.h"

namespace {

using malloc_counter::Failing;

// The picture's one colour, and that colour at brightness 128: each channel
// c becomes floor(c * 128 / 255).
constexpr uint32_t kColour = 0xC86432;  // 200, 100, 50
constexpr uint32_t kAtHalfBrightness = 0x643219;  // 100, 50, 25
constexpr int kSide = 16;

struct DrawCase {
  const char* name;
  std::function<void(int handle)> draw;  // covers the pixel (8, 8)
};

TEST(FailedDrawingTest, AShadedDrawWhoseMemoryCannotBeHadDrawsNothingAndTheNextOneDraws) {
  const DrawCase cases[] = {
      {"DrawImage", [](int h) { DrawImage(0, 0, h, 0); }},
      {"DrawImageMirrored", [](int h) { DrawImageMirrored(0, 0, h, 0); }},
      {"DrawImageStretched", [](int h) { DrawImageStretched(0, 0, 2 * kSide, 2 * kSide, h, 0); }},
      {"DrawImageRotated", [](int h) { DrawImageRotated(8, 8, 1.0, 0.0, h, 0); }},
      {"DrawImagePart", [](int h) { DrawImagePart(0, 0, 0, 0, kSide, kSide, h, 0); }},
      {"DrawImagePartStretched",
       [](int h) { DrawImagePartStretched(0, 0, 2 * kSide, 2 * kSide, 0, 0, kSide, kSide, h, 0); }},
  };
  TempWorkDir dir;
  png_builder::PngFile picture;
  picture.colour = png_builder::kRgb;
  picture.w = kSide;
  picture.h = kSide;
  picture.sample = [](uint32_t, uint32_t, int c) { return (kColour >> (16 - 8 * c)) & 0xffu; };
  png_builder::WriteFile("p.png", png_builder::Build(picture));
  for (const DrawCase& c : cases) {
    const ChildOutcome outcome = RunBounded(ChildLimits{}, [&](std::FILE* report) {
      SelectBackend(Backend::Headless);
      if (StartPlatform() != 0) return 4;
      const int handle = LoadImageFile("p.png");
      if (handle <= 0) return 5;
      SetDrawBrightness(128, 128, 128);
      ClearDrawTarget();
      malloc_counter::FailAllocations(Failing::ThisThread);
      c.draw(handle);
      malloc_counter::FailAllocations(Failing::Nobody);
      PresentFrame();
      const uint32_t failed = headless::PixelAt(8, 8);
      ClearDrawTarget();
      c.draw(handle);
      PresentFrame();
      const uint32_t drawn = headless::PixelAt(8, 8);
      std::fprintf(report, "%06x %06x", failed, drawn);
      return failed == 0 && drawn == kAtHalfBrightness ? 0 : 1;
    });
    const std::string pixels(outcome.report.begin(), outcome.report.end());
    EXPECT_TRUE(outcome.exited_cleanly()) << c.name << ": " << outcome.what_ended_it() << "; pixels " << pixels;
  }
}

// A line of text drawn while no memory can be had is left out; the game goes
// on, and the next line draws (its glyphs leave some pixel of the line lit).
TEST(FailedDrawingTest, ATextLineWhoseMemoryCannotBeHadIsLeftOut) {
  TempWorkDir dir;
  const ChildOutcome outcome = RunBounded(ChildLimits{}, [](std::FILE*) {
    SelectBackend(Backend::Headless);
    if (StartPlatform() != 0) return 4;
    const auto lit = [] {
      int count = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) count += headless::PixelAt(x, y) != 0 ? 1 : 0;
      return count;
    };
    SetTextSize(24);
    ClearDrawTarget();
    malloc_counter::FailAllocations(Failing::ThisThread);
    DrawTextLine(4, 4, "Drizzlet", 0xffffff, 0x000000);
    malloc_counter::FailAllocations(Failing::Nobody);
    PresentFrame();
    const int failed = lit();
    ClearDrawTarget();
    DrawTextLine(4, 4, "Drizzlet", 0xffffff, 0x000000);
    PresentFrame();
    return failed == 0 && lit() > 0 ? 0 : 1;
  });
  EXPECT_TRUE(outcome.exited_cleanly()) << outcome.what_ended_it();
}

}  // namespace
