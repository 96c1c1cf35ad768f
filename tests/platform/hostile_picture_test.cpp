// Hostile and boundary picture files on the loader's own path (asked for
// ahead on the worker, then loaded): each one is refused like a missing file
// or read, never a hang, a crash or a memory peak. Each file is loaded in a
// child of its own, bounded in time and memory, which reports how far its
// memory rose.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/jpeg_reader.h"
#include "platform/picture_file.h"
#include "platform/platform.h"
#include "support/bounded_child.h"
#include "support/jpeg_builder.h"
#include "support/png_builder.h"
#include "support/temp_dir.h"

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

// A layered-editor file header declaring 100000 x 1000, then zeros.
std::vector<uint8_t> XcfDeclaring100000By1000() {
  const std::string magic = "gimp xcf file";
  std::vector<uint8_t> out(magic.begin(), magic.end());
  out.push_back(0);
  for (uint32_t v : {100000u, 1000u, 0u}) png_builder::Put32(out, v);
  out.resize(300, 0);
  return out;
}

// A portable pixmap declaring 60000 x 60000 (11 GB of RGB).
std::vector<uint8_t> PpmDeclaring60000Square() {
  const std::string header = "P6\n60000 60000\n255\n";
  std::vector<uint8_t> out(header.begin(), header.end());
  out.resize(300, 0x80);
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

// Loads the file the way the loader does, in the child: the picture's
// colour at (0, 0), or kRefused / kWrongSize.
int LoadAsTheLoaderDoes(const std::string& path, uint32_t w, uint32_t h) {
  PrefetchImageFile(path.c_str());
  const int handle = LoadImageFile(path.c_str());
  if (handle == -1) return kRefused;
  int got_w = 0, got_h = 0;
  if (!GetImageSize(handle, &got_w, &got_h) || got_w != static_cast<int>(w) || got_h != static_cast<int>(h)) {
    return kWrongSize;
  }
  DrawImage(0, 0, handle, 0);
  PresentFrame();
  return static_cast<int>(headless::PixelAt(0, 0));
}

TEST(HostilePictureTest, EachIsRefusedOrReadWithinBoundedTimeAndMemory) {
  const size_t file_cap = platform_internal::kMostPictureFileBytes;
  const int most_scans = platform_internal::kMostJpegScans;
  constexpr int kGrey = 0x808080;
  const auto png = [](PngFile f) { return [f] { return png_builder::Build(f); }; };
  const auto jpeg = [](uint16_t w, uint16_t h, int scans) {
    return [=] { return jpeg_builder::ProgressiveGrey(w, h, scans); };
  };
  const HostileCase cases[] = {
      {"grey PNG of 51 bytes, its text chunk running past the end", "waku.png", GreyWithTextPastTheEnd, 0, kRefused},
      {"8-bit BMP declaring 20000 x 20000 under a PNG name", "waku.png", BmpDeclaring20000Square, 0, kRefused},
      {"layered-editor header declaring 100000 x 1000 under a PNG name", "waku.png", XcfDeclaring100000By1000, 0,
       kRefused},
      {"pixmap declaring 60000 x 60000 under a PNG name", "waku.png", PpmDeclaring60000Square, 0, kRefused},
      {"16-bit PNG declaring 16384 x 16384 with one row of data", "waku.png", DeepPngWithOneRow, 0, kRefused},
      {"PNG exactly at the pixel cap", "waku.png", png(SolidPng(kCapSide, kCapSide)), 0, kSolid, kCapSide, kCapSide},
      {"PNG one pixel past the pixel cap", "waku.png", png(SolidPng(kPastW, kPastH)), 0, kRefused},
      {"JPEG exactly at the pixel cap", "back.jpg", jpeg(kCapSide, kCapSide, 1), 0, kGrey, kCapSide, kCapSide},
      {"JPEG one pixel past the pixel cap", "back.jpg", jpeg(kPastW, kPastH, 1), 0, kRefused},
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
        [&](std::FILE*) { return LoadAsTheLoaderDoes(path, c.w, c.h); });
    std::filesystem::remove(path);
    EXPECT_TRUE(outcome.finished) << c.name << ": " << outcome.how;
    if (!outcome.finished) continue;
    EXPECT_EQ(outcome.result, c.expected) << c.name;
    EXPECT_LE(outcome.growth_kb, kMostGrowthKb) << c.name;
  }
}

// A picture whose memory cannot be had loads as a missing file, on the
// worker as on the frame's thread, and the game goes on to load the next.
// (The sanitizers end the process on a failed allocation instead.)
TEST(HostilePictureTest, APictureWhoseMemoryCannotBeHadLoadsAsMissing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer ends the process on a failed allocation";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer ends the process on a failed allocation";
#endif
#endif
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
    // 8 MiB of writable memory, less than the picture's 16 MiB of words; the
    // worker threads and the small picture are there before the cap.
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
          const int big = LoadAsTheLoaderDoes(c.path, kCapSide, kCapSide);
          return big == kRefused ? LoadAsTheLoaderDoes(small, 4, 4) : kNotRefused;
        });
    EXPECT_TRUE(outcome.finished) << c.name << ": " << outcome.how;
    EXPECT_EQ(outcome.result, static_cast<int>(kSolid)) << c.name;
  }
}

}  // namespace
