// Hostile and boundary picture files on the loader's own path (asked for
// ahead on the worker, then loaded): each one is refused like a missing file
// or read, never a hang, a crash or a memory peak. Each file is loaded in a
// child of its own, bounded in time and memory, which reports how far its
// memory rose. Not in the thread sanitizer's build: its shadow of every page
// touched counts against that growth, and its allocator ends the process at
// the caps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ahead.h"
#include "platform/jpeg_reader.h"
#include "platform/picture_file.h"
#include "platform/platform.h"
#include "support/bounded_child.h"
#include "support/jpeg_builder.h"
#include "support/png_builder.h"
#include "support/sanitizers.h"
#include "support/temp_dir.h"

#if !KVORN_UNDER_THREAD_SANITIZER
namespace {

using png_builder::PngFile;

constexpr int kRefused = -1;
constexpr int kWrongSize = -2;

// Reading is bounded by the caps: at most a file of kMostPictureFileBytes,
// pixels of kMostPicturePixels words, and a decoder's own copy of them. Every
// peak seen from an unbounded decoder was 500 MB or more.
constexpr int64_t kMostGrowthKb = 128 * 1024;
// Room for such a peak to show as growth rather than as an allocation that
// failed; a hang shows as the alarm.
constexpr ChildLimits kLimits{20, uint64_t{3} << 29, uint64_t{3} << 29};

// A side of a picture exactly at the pixel cap, and sides one pixel past it
// (1985 x 2113 = 2^22 + 1, each side within a JPEG's 65535).
constexpr uint32_t kCapSide = 2048;
constexpr uint32_t kPastW = 2113;
constexpr uint32_t kPastH = 1985;
static_assert(uint64_t{kCapSide} * kCapSide == platform_internal::kMostPicturePixels);
static_assert(uint64_t{kPastW} * kPastH == platform_internal::kMostPicturePixels + 1);
static_assert(kPastW <= platform_internal::kMostPictureSide);
constexpr uint32_t kMostSide = platform_internal::kMostPictureSide;

constexpr uint32_t kSolid = 0x123456;

PngFile SolidPng(uint32_t w, uint32_t h) {
  PngFile f;
  f.colour = png_builder::kRgba;
  f.w = w;
  f.h = h;
  f.filters = {0};
  f.sample = [](uint32_t, uint32_t, int c) { return c == 3 ? 255u : (kSolid >> (16 - 8 * c)) & 0xffu; };
  return f;
}

// Solid but for its last column, so that a picture drawn cut short or
// shifted shows.
constexpr uint32_t kLastColumn = 0xa0c0e0;
PngFile SolidWithLastColumn(uint32_t w, uint32_t h) {
  PngFile f = SolidPng(w, h);
  f.sample = [w](uint32_t x, uint32_t, int c) {
    return c == 3 ? 255u : ((x + 1 == w ? kLastColumn : kSolid) >> (16 - 8 * c)) & 0xffu;
  };
  return f;
}

void Put32Le(std::vector<uint8_t>& to, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) to.push_back(static_cast<uint8_t>(v >> shift));
}

// An 8-bit grey PNG of 51 bytes: its header, then a text chunk that claims
// 1000 bytes and holds 10 before the file ends.
std::vector<uint8_t> GreyWithTextPastTheEnd() {
  PngFile grey;
  grey.colour = png_builder::kGrey;
  grey.w = 16;
  grey.h = 16;
  std::vector<uint8_t> out = png_builder::kSignature;
  png_builder::Chunk(out, "IHDR", png_builder::Header(grey));
  png_builder::Put32(out, 1000);
  out.insert(out.end(), {'t', 'E', 'X', 't', 'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'a', 'b'});
  return out;
}

// An 8-bit BMP declaring 20000 x 20000, with a palette of two entries and a
// few bytes of pixels.
std::vector<uint8_t> BmpDeclaring20000Square() {
  std::vector<uint8_t> out = {'B', 'M'};
  Put32Le(out, 14 + 40 + 8 + 64);
  Put32Le(out, 0);
  Put32Le(out, 14 + 40 + 8);
  for (uint32_t v : {40u, 20000u, 20000u}) Put32Le(out, v);
  out.insert(out.end(), {1, 0, 8, 0});
  for (uint32_t v : {0u, 0u, 2835u, 2835u, 2u, 0u}) Put32Le(out, v);
  out.insert(out.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  out.resize(out.size() + 64, 1);
  return out;
}

// A 16-bit RGBA PNG declaring 16384 x 16384 whose data holds one row.
std::vector<uint8_t> DeepPngWithOneRow() {
  PngFile f;
  f.colour = png_builder::kRgba;
  f.depth = 16;
  f.w = 16384;
  f.h = 16384;
  f.filters = {0};
  f.rows_kept = 1;
  f.sample = [](uint32_t x, uint32_t, int c) { return (x * 257 + static_cast<uint32_t>(c)) & 0xffffu; };
  return png_builder::Build(f);
}

struct HostileCase {
  const char* name;
  const char* file_name;
  std::function<std::vector<uint8_t>()> bytes;
  size_t padded_to = 0;  // zeros after the file's end up to this size
  int expected;          // kRefused, or the colour of pixel (0, 0)
  uint32_t w = 0;
  uint32_t h = 0;
  bool pipe = false;  // a named pipe under the name, no writer at its end
};

// Where a load makes the picture: asked for ahead and taken once the worker
// holds it, or loaded outright on the frame's thread.
enum class MadeBy { Worker, Frame };

// Loads the file in the child: the colour of the picture's last column where
// it lands on screen (a picture wider than the frame is drawn with its right
// edge at the frame's), or kRefused / kWrongSize.
int LoadAndDraw(const std::string& path, uint32_t w, uint32_t h, MadeBy by) {
  if (by == MadeBy::Worker) {
    PrefetchImageFile(path.c_str());
    while (!platform_internal::WorkerHolds(path.c_str())) usleep(1000);
  }
  const int handle = LoadImageFile(path.c_str());
  if (handle == -1) return kRefused;
  int got_w = 0, got_h = 0;
  if (!GetImageSize(handle, &got_w, &got_h) || got_w != static_cast<int>(w) || got_h != static_cast<int>(h)) {
    return kWrongSize;
  }
  constexpr int kFrameW = 800;
  const int x = std::min(0, kFrameW - got_w);
  DrawImage(x, 0, handle, 0);
  PresentFrame();
  return static_cast<int>(headless::PixelAt(x + got_w - 1, 0));
}

TEST(HostilePictureTest, EachIsRefusedOrReadWithinBoundedTimeAndMemory) {
  const size_t file_cap = platform_internal::kMostPictureFileBytes;
  const int most_scans = platform_internal::kMostJpegScans;
  constexpr int kGrey = 0x808080;
  const auto png = [](PngFile f) { return [f] { return png_builder::Build(f); }; };
  const auto jpeg = [](uint32_t w, uint32_t h, int scans) {
    return [=] { return jpeg_builder::ProgressiveGrey(static_cast<uint16_t>(w), static_cast<uint16_t>(h), scans); };
  };
  const auto flat = [](std::vector<uint8_t> values) {
    return [=] { return jpeg_builder::FlatWithAdobeSegment(16, 8, values); };
  };
  const HostileCase cases[] = {
      {"grey PNG of 51 bytes, its text chunk running past the end", "waku.png", GreyWithTextPastTheEnd, 0, kRefused},
      // Refused at the PNG signature, whatever size the file's own format
      // declares.
      {"not a PNG under a PNG name (a BMP declaring 20000 x 20000)", "waku.png", BmpDeclaring20000Square, 0,
       kRefused},
      {"16-bit PNG declaring 16384 x 16384 with one row of data", "waku.png", DeepPngWithOneRow, 0, kRefused},
      {"PNG exactly at the pixel cap", "waku.png", png(SolidPng(kCapSide, kCapSide)), 0, kSolid, kCapSide, kCapSide},
      {"PNG one pixel past the pixel cap", "waku.png", png(SolidPng(kPastW, kPastH)), 0, kRefused},
      {"JPEG exactly at the pixel cap", "back.jpg", jpeg(kCapSide, kCapSide, 1), 0, kGrey, kCapSide, kCapSide},
      {"JPEG one pixel past the pixel cap", "back.jpg", jpeg(kPastW, kPastH, 1), 0, kRefused},
      // The blitter keeps a row's span ends in 16 bits: 131077 x 1 crashed it.
      {"PNG of the widest side allowed, its last column drawn", "waku.png",
       png(SolidWithLastColumn(kMostSide, 2)), 0, kLastColumn, kMostSide, 2},
      {"PNG one pixel wider", "waku.png", png(SolidWithLastColumn(kMostSide + 1, 2)), 0, kRefused},
      {"PNG of the tallest side allowed", "waku.png", png(SolidPng(2, kMostSide)), 0, kSolid, 2, kMostSide},
      {"PNG one pixel taller", "waku.png", png(SolidPng(2, kMostSide + 1)), 0, kRefused},
      {"JPEG of the widest side allowed", "back.jpg", jpeg(kMostSide, 8, 1), 0, kGrey, kMostSide, 8},
      {"JPEG one pixel wider", "back.jpg", jpeg(kMostSide + 1, 8, 1), 0, kRefused},
      {"JPEG one pixel taller than the tallest", "back.jpg", jpeg(8, kMostSide + 1, 1), 0, kRefused},
      // Grey and three-component colour are read; four components (CMYK as
      // print software writes it) are refused rather than shown wrong.
      {"three-component JPEG with an Adobe segment", "back.jpg", flat({0x12, 0x9a, 0xfe}), 0, 0x129afe, 16, 8},
      {"CMYK JPEG with an Adobe segment", "back.jpg", flat({0x00, 0x40, 0xff, 0x00}), 0, kRefused},
      {"PNG padded to exactly the file-size cap", "waku.png", png(SolidPng(4, 4)), file_cap, kSolid, 4, 4},
      {"PNG padded to one byte past the file-size cap", "waku.png", png(SolidPng(4, 4)), file_cap + 1, kRefused},
      {"JPEG of exactly the most scans", "back.jpg", jpeg(8, 8, most_scans), 0, kGrey, 8, 8},
      {"JPEG of one scan past the most", "back.jpg", jpeg(8, 8, most_scans + 1), 0, kRefused},
      // Without the bound on scans, minutes of decoding.
      {"JPEG at the pixel cap with 100000 almost empty scans", "back.jpg", jpeg(kCapSide, kCapSide, 100000), 0,
       kRefused},
      // A file is read only as the format its name gives.
      {"JPEG under a PNG name", "waku.png", jpeg(8, 8, 1), 0, kRefused},
      {"PNG under a JPEG name", "back.jpg", png(SolidPng(4, 4)), 0, kRefused},
      {"PNG under a BMP name", "waku.bmp", png(SolidPng(4, 4)), 0, kRefused},
      {"a named pipe under a PNG name", "waku.png", [] { return std::vector<uint8_t>(); }, 0, kRefused, 0, 0, true},
  };
  TempWorkDir dir;
  for (const HostileCase& c : cases) {
    const std::string path = (dir.path() / c.file_name).string();
    if (c.pipe) {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << c.name;
    } else {
      png_builder::WriteFile(path, c.bytes());
    }
    if (c.padded_to != 0) {
      ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.padded_to)), 0) << c.name;
    }
    const ChildOutcome outcome = RunBounded(
        kLimits,
        [] {
          SelectBackend(Backend::Headless);
          if (StartPlatform() != 0) _exit(4);
          SetColourKey(0, 0, 0);
        },
        [&](std::FILE*) { return LoadAndDraw(path, c.w, c.h, MadeBy::Worker); });
    std::filesystem::remove(path);
    EXPECT_TRUE(outcome.finished) << c.name << ": " << outcome.how;
    if (!outcome.finished) continue;
    EXPECT_EQ(outcome.result, c.expected) << c.name;
    EXPECT_LE(outcome.growth_kb, kMostGrowthKb) << c.name;
  }
}

// A picture whose memory cannot be had loads as a missing file, on the
// worker as on the frame's thread, and the game goes on to load the next.
// Not in a sanitizer's build: its allocator ends the process on a failed
// allocation instead of reporting it.
#if !KVORN_UNDER_A_SANITIZERS_MEMORY_MAP
TEST(HostilePictureTest, APictureWhoseMemoryCannotBeHadLoadsAsMissing) {
  TempWorkDir dir;
  const std::string small = (dir.path() / "small.png").string();
  png_builder::WriteFile(small, png_builder::Build(SolidPng(4, 4)));
  struct Case {
    const char* name;
    std::string path;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"PNG at the pixel cap", (dir.path() / "waku.png").string(), png_builder::Build(SolidPng(kCapSide, kCapSide))},
      {"JPEG at the pixel cap", (dir.path() / "back.jpg").string(), jpeg_builder::ProgressiveGrey(kCapSide, kCapSide, 1)},
  };
  for (const Case& c : cases) {
    png_builder::WriteFile(c.path, c.bytes);
    for (const MadeBy by : {MadeBy::Worker, MadeBy::Frame}) {
      const char* const how = by == MadeBy::Worker ? "on the worker" : "on the frame's thread";
      // 8 MiB of writable memory, less than the picture's 16 MiB of words;
      // the worker threads and the small picture are there before the cap.
      const ChildOutcome outcome = RunBounded(
          ChildLimits{20, uint64_t{1} << 30, uint64_t{8} << 20},
          [&] {
            SelectBackend(Backend::Headless);
            if (StartPlatform() != 0) _exit(4);
            PrefetchImageFile(small.c_str());
            if (LoadImageFile(small.c_str()) == -1) _exit(5);
          },
          [&](std::FILE*) {
            constexpr int kNotRefused = -3;
            const int big = LoadAndDraw(c.path, kCapSide, kCapSide, by);
            return big == kRefused ? LoadAndDraw(small, 4, 4, MadeBy::Frame) : kNotRefused;
          });
      EXPECT_TRUE(outcome.finished) << c.name << ", " << how << ": " << outcome.what_ended_it();
      EXPECT_EQ(outcome.result, static_cast<int>(kSolid)) << c.name << ", " << how;
    }
  }
}
#endif

}  // namespace
#endif  // !KVORN_UNDER_THREAD_SANITIZER
