// The kit's JPEG decoder: the frame header it checks is the one the JPEG
// library reads, found past whatever segments, fill bytes and stray bytes
// come first; files the library would give up on, or that declare no size,
// are refused; what it reads is what SDL_image's loader gave the game.
#include "platform/jpeg_reader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_access.h"
#include "platform/sdl_reference.h"
#include "support/jpeg_builder.h"
#include "support/png_builder.h"
#include "support/temp_dir.h"

namespace {

using platform_internal::DecodedPicture;
using platform_internal::ReadJpeg;

// The bytes with `inserted` put right after the start marker.
std::vector<uint8_t> AfterStart(std::vector<uint8_t> file, const std::vector<uint8_t>& inserted) {
  file.insert(file.begin() + 2, inserted.begin(), inserted.end());
  return file;
}

std::vector<uint8_t> SegmentBytes(uint8_t marker, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  jpeg_builder::Segment(out, marker, data);
  return out;
}

// Where the frame header's height starts: marker, length, precision.
size_t FrameHeight(const std::vector<uint8_t>& file) {
  for (size_t i = 0; i + 1 < file.size(); ++i) {
    if (file[i] == 0xff && file[i + 1] == 0xc2) return i + 5;
  }
  return 0;
}

std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> file, uint16_t w, uint16_t h) {
  const size_t at = FrameHeight(file);
  file[at] = static_cast<uint8_t>(h >> 8);
  file[at + 1] = static_cast<uint8_t>(h);
  file[at + 2] = static_cast<uint8_t>(w >> 8);
  file[at + 3] = static_cast<uint8_t>(w);
  return file;
}

struct JpegCase {
  const char* name;
  std::vector<uint8_t> file;
  bool read;
  int w = 0;
  int h = 0;
};

TEST(JpegReaderTest, ChecksTheFrameHeaderTheLibraryReads) {
  const std::vector<uint8_t> grey = jpeg_builder::ProgressiveGrey(16, 8, 2);
  // A frame header claiming 65535 x 65535 and a scan header, both inside a
  // segment the library skips by its length.
  const std::vector<uint8_t> decoy_frame =
      SegmentBytes(0xe1, {0xff, 0xc0, 0x00, 0x0b, 0x08, 0xff, 0xff, 0xff, 0xff, 0x01, 0x01, 0x11, 0x00});
  const std::vector<uint8_t> decoy_scan = SegmentBytes(0xe2, {0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00});
  std::vector<uint8_t> fill = grey;
  fill.insert(fill.begin() + 2, {0xff, 0xff, 0xff});  // fill bytes before the next marker
  std::vector<uint8_t> stray = grey;
  stray.insert(stray.begin() + 2, {0x12, 0x00, 0x34});  // bytes the library skips, warning
  std::vector<uint8_t> temporary = grey;
  temporary.insert(temporary.begin() + 2, {0xff, 0x01});  // a marker with no length
  std::vector<uint8_t> short_length = AfterStart(grey, {0xff, 0xe0, 0x00, 0x01});
  std::vector<uint8_t> cut_in_frame = grey;
  cut_in_frame.resize(FrameHeight(grey) + 2);
  std::vector<uint8_t> scan_first = {0xff, 0xd8};
  jpeg_builder::Scan(scan_first, 0, 0);
  scan_first.insert(scan_first.end(), grey.begin() + 2, grey.end());
  const JpegCase cases[] = {
      {"progressive grey", grey, true, 16, 8},
      {"a frame header inside an earlier segment", AfterStart(grey, decoy_frame), true, 16, 8},
      {"the most scans, and a scan header inside an earlier segment",
       AfterStart(jpeg_builder::ProgressiveGrey(16, 8, platform_internal::kMostJpegScans), decoy_scan), true, 16, 8},
      {"fill bytes before a marker", fill, true, 16, 8},
      {"stray bytes between segments", stray, true, 16, 8},
      {"a marker without length", temporary, true, 16, 8},
      {"height 0 (given later, which the library cannot read)", WithFrameSize(grey, 16, 0), false},
      {"width 0", WithFrameSize(grey, 0, 8), false},
      {"no start marker", std::vector<uint8_t>(grey.begin() + 2, grey.end()), false},
      {"a second start marker", AfterStart(grey, {0xff, 0xd8}), false},
      {"a segment length of 1", short_length, false},
      {"cut inside the frame header", cut_in_frame, false},
      {"a scan before the frame header", scan_first, false},
      {"no frame header", {0xff, 0xd8, 0xff, 0xd9}, false},
      {"a PNG", png_builder::kSignature, false},
  };
  for (const JpegCase& c : cases) {
    DecodedPicture read;
    ASSERT_EQ(ReadJpeg(c.file, &read), c.read) << c.name;
    if (!c.read) continue;
    ASSERT_EQ(read.w, c.w) << c.name;
    ASSERT_EQ(read.h, c.h) << c.name;
    EXPECT_FALSE(read.has_alpha) << c.name;
    // Every coefficient 0: the middle grey everywhere.
    for (size_t i = 0; i < static_cast<size_t>(c.w * c.h); ++i) {
      ASSERT_EQ(read.pixels.get()[i], 0xff808080u) << c.name << " pixel " << i;
    }
  }
}

// A colour JPEG of SDL_image's own writer reads to the very pixels SDL_image's
// loader gave the game, opaque.
TEST(JpegReaderTest, ReadsColourFilesAsSdlDid) {
  constexpr int kW = 37;
  constexpr int kH = 21;
  SDL_Surface* const s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + 3 * x;
      p[0] = static_cast<uint8_t>(7 * x);
      p[1] = static_cast<uint8_t>(11 * y);
      p[2] = static_cast<uint8_t>(x * y);
    }
  const TempWorkDir dir;
  const std::string path = (dir.path() / "reference.jpg").string();
  ASSERT_EQ(IMG_SaveJPG(s, path.c_str(), 90), 0);
  SDL_FreeSurface(s);
  const ReferencePicture by_sdl = DecodeWithSdl(path);
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadFileUpTo(path, platform_internal::kMostPictureFileBytes, file) == FileRead::Read);
  ASSERT_TRUE(by_sdl.read);
  DecodedPicture read;
  ASSERT_TRUE(ReadJpeg(file, &read));
  ASSERT_EQ(read.w, kW);
  ASSERT_EQ(read.h, kH);
  EXPECT_FALSE(read.has_alpha);
  EXPECT_FALSE(by_sdl.has_alpha);
  for (size_t i = 0; i < by_sdl.words.size(); ++i) ASSERT_EQ(read.pixels.get()[i], by_sdl.words[i]) << "pixel " << i;
}

}  // namespace
