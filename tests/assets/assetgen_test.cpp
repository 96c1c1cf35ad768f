/*
 * Generates the full asset set once per suite into a per-process temporary folder, then checks it
 * from several sides. Pictures must load through the platform layer at their manifest sizes. PNGs
 * must carry the exact header and row layout the kit's own reader expects and decode to
 * SDL_image's colours. Edition and sound counts are fixed, every character's image table must
 * fill, and a second run must write identical bytes. Chosen pictures and sounds must have the
 * pixels, widths or lengths the game depends on. root_ and generated_ are set in SetUpTestSuite
 * and shared by every test, and most tests first assert generated_.
 */
#ifdef KVORN_HAVE_ASSETGEN

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assetgen/generate.h"
#include "assetgen/manifest.h"
#include "platform/platform.h"
#include "platform/file_access.h"
#include "platform/picture_file.h"
#include "platform/png_reader.h"
#include "shell/character_pictures.h"
#include "shell/game_state.h"

namespace {

namespace fs = std::filesystem;
using assetgen::AssetOrigin;
using assetgen::AssetSpec;
using assetgen::AssetType;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class AssetgenTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps parallel runs apart, and remove_all clears anything
  // left by an earlier run with the same id. Contact sheets are generated only here, into "a".
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("kvorn-assetgen-test-" + std::to_string(getpid()));
    fs::remove_all(root_);
    generated_ = assetgen::generate_assets((root_ / "a").string(), {.contact_sheets = true});
  }
  // Removing root_ also removes the "b" folder written by the repeatability test.
  static void TearDownTestSuite() { fs::remove_all(root_); }

  static fs::path file(const std::string& relative) { return root_ / "a" / relative; }

  // Decoded RGBA copy of a generated picture.
  static SDL_Surface* decode(const std::string& relative) {
    // The caller owns the returned surface and must free it. The result is nullptr if either
    // loading or conversion fails.
    SDL_Surface* const loaded = IMG_Load(file(relative).string().c_str());
    if (!loaded) return nullptr;
    // RGBA32 is a byte-order format, so p[0..3] in at() are always R, G, B and A, whatever the
    // host's endianness.
    SDL_Surface* const rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
  }
  // Uses pitch rather than w*4 because rows may be padded. It assumes 4-byte pixels, which
  // decode() guarantees, and does no bounds checking.
  static const uint8_t* at(SDL_Surface* s, int x, int y) {
    return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  }

  static inline fs::path root_;
  static inline bool generated_ = false;
};

TEST_F(AssetgenTest, EveryPictureDecodesWithThePlatformLoaderAtItsSize) {
  ASSERT_TRUE(generated_);
  // The headless backend lets images load without opening a window.
  SelectBackend(Backend::Headless);
  ASSERT_EQ(StartPlatform(), 0);
  int pictures = 0;
  for (const AssetSpec& spec : assetgen::asset_manifest()) {
    if (!spec.picture()) continue;
    ++pictures;
    const int handle = LoadImageFile(file(spec.path).string().c_str());
    ASSERT_NE(handle, -1) << spec.path;
    int w = 0, h = 0;
    ASSERT_TRUE(GetImageSize(handle, &w, &h)) << spec.path;
    EXPECT_EQ(w, spec.width()) << spec.path;
    EXPECT_EQ(h, spec.height()) << spec.path;
    if (spec.type == AssetType::Grid) {
      std::vector<int> cells(spec.count, -1);
      // A grid picture is also split into spec.count cells. Checking only the last cell's size
      // shows the split reached the end of the grid.
      ASSERT_NE(LoadImageGrid(file(spec.path).string().c_str(), spec.count, spec.across, spec.down, spec.cell_w,
                              spec.cell_h, cells.data()),
                -1)
          << spec.path;
      ASSERT_TRUE(GetImageSize(cells.back(), &w, &h)) << spec.path;
      EXPECT_EQ(w, spec.cell_w) << spec.path;
      EXPECT_EQ(h, spec.cell_h) << spec.path;
    }
    // Handles are dropped after each spec so the loader's table never holds more than one
    // picture's images.
    DeleteAllImages();
  }
  StopPlatform();
  // 222 shared pictures of the loader, 9 that only the base edition loads,
  // 177 per-character pictures and 11 ending pictures.
  EXPECT_EQ(pictures, 222 + 9 + 177 + 11);
}

// Every PNG is of the kind the kit reads itself, unfiltered and deflated
// fast (what keeps loading short), and reads to the colours SDL's reader gives.
TEST_F(AssetgenTest, EveryPngIsUnfilteredRgbaThatTheKitsOwnReaderReads) {
  ASSERT_TRUE(generated_);
  int pngs = 0;
  for (const AssetSpec& spec : assetgen::asset_manifest()) {
    if (!spec.picture() || spec.type == AssetType::Jpeg) continue;
    ++pngs;
    const std::string bytes = read_file(file(spec.path));
    // IHDR: 8 bits, colour type 6, then one IDAT whose zlib header names the
    // fastest level and whose rows each start with filter 0.
    ASSERT_GT(bytes.size(), 45u) << spec.path;
    // PNG layout: an 8-byte signature, then the IHDR length and type at 8..15. Width and height
    // follow at 16..23, with bit depth at 24 and colour type at 25. The next chunk's length is at
    // 33..36, its type at 37..40, and its data starts at 41.
    EXPECT_EQ(bytes.substr(12, 4), "IHDR") << spec.path;
    EXPECT_EQ(static_cast<int>(bytes[24]), 8) << spec.path;
    EXPECT_EQ(static_cast<int>(bytes[25]), 6) << spec.path;
    ASSERT_EQ(bytes.substr(37, 4), "IDAT") << spec.path;
    // Byte 42 is the zlib FLG byte, whose top two bits hold the compression level; 0 means
    // fastest.
    EXPECT_EQ(static_cast<uint8_t>(bytes[42]) >> 6, 0) << spec.path << ": deflate level";
    // Each raw row is one filter byte plus 4 bytes per pixel; for example, width 100 gives 401
    // bytes.
    const size_t stride = static_cast<size_t>(spec.width()) * 4 + 1;
    std::vector<uint8_t> rows(stride * static_cast<size_t>(spec.height()));
    uLongf size = rows.size();
    // The IDAT length is big-endian. Decompressing only that many bytes succeeds only if the whole
    // zlib stream sits in this first IDAT.
    const uint32_t packed = (uint32_t{static_cast<uint8_t>(bytes[33])} << 24) |
                            (uint32_t{static_cast<uint8_t>(bytes[34])} << 16) |
                            (uint32_t{static_cast<uint8_t>(bytes[35])} << 8) | static_cast<uint8_t>(bytes[36]);
    ASSERT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(bytes.data() + 41), packed), Z_OK)
        << spec.path;
    // An exact size match means the stream held exactly height rows, with nothing short and
    // nothing extra.
    ASSERT_EQ(size, rows.size()) << spec.path;
    // Steps one stride at a time so that only each row's leading filter byte is checked.
    for (size_t at = 0; at < rows.size(); at += stride) ASSERT_EQ(rows[at], 0) << spec.path << " row " << at / stride;
    std::vector<uint8_t> png;
    ASSERT_TRUE(ReadFileUpTo(file(spec.path).string(), platform_internal::kMostPictureFileBytes, png) == FileRead::Read) << spec.path;
    platform_internal::DecodedPicture read;
    ASSERT_TRUE(platform_internal::ReadPng(png, &read)) << spec.path;
    SDL_Surface* const rgba = decode(spec.path);
    ASSERT_NE(rgba, nullptr) << spec.path;
    // Samples every 7th row and 5th column to keep the comparison cheap across 400-odd files.
    for (int y = 0; y < rgba->h; y += 7)
      for (int x = 0; x < rgba->w; x += 5) {
        const uint8_t* p = at(rgba, x, y);
        // Repacks SDL's bytes as 0xAARRGGBB to match the kit's pixel words; for example, r 0x10, g
        // 0x20, b 0x30, a 0xFF gives 0xFF102030.
        const uint32_t want = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        ASSERT_EQ(read.pixels.get()[static_cast<size_t>(y) * static_cast<size_t>(read.w) + static_cast<size_t>(x)], want)
            << spec.path << " " << x << "," << y;
      }
    SDL_FreeSurface(rgba);
    // The row-by-row path these files take gives every pixel the decoder's
    // general path gives.
    platform_internal::DecodedPicture whole;
    ASSERT_TRUE(platform_internal::ReadPng(png, &whole, platform_internal::PngPath::General)) << spec.path;
    ASSERT_EQ(whole.w, read.w) << spec.path;
    ASSERT_EQ(whole.h, read.h) << spec.path;
    EXPECT_EQ(whole.has_alpha, read.has_alpha) << spec.path;
    const size_t count = static_cast<size_t>(read.w) * static_cast<size_t>(read.h);
    EXPECT_TRUE(std::equal(read.pixels.get(), read.pixels.get() + count, whole.pixels.get())) << spec.path;
  }
  // The PNG count is the picture total of the first test minus the 7 JPEG pictures skipped at the
  // top of the loop.
  EXPECT_EQ(pngs, 222 + 9 + 177 + 11 - 7);
}

TEST_F(AssetgenTest, EditionsFindTheirFilesAndNoOthers) {
  // Counts the pictures that belong to the given edition and come from the given origin.
  const auto count = [](uint8_t edition, AssetOrigin origin) {
    int n = 0;
    for (const AssetSpec& spec : assetgen::asset_manifest())
      n += spec.picture() && spec.in(edition) && spec.origin == origin ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count(assetgen::kFullEdition, AssetOrigin::Loader), 222);
  EXPECT_EQ(count(assetgen::kFullEdition, AssetOrigin::Character), 177);
  EXPECT_EQ(count(assetgen::kFullEdition, AssetOrigin::Ending), 11);
  EXPECT_EQ(count(assetgen::kBaseEdition, AssetOrigin::Ending), 11);
  for (const AssetSpec& spec : assetgen::asset_manifest()) {
    // Nothing of the three late characters or the Extra mode in the base edition.
    if (spec.path.starts_with("Data3/")) {
      EXPECT_FALSE(spec.in(assetgen::kBaseEdition)) << spec.path;
    }
  }
  int sounds = 0;
  for (const AssetSpec& spec : assetgen::asset_manifest())
    sounds += spec.type == AssetType::Wav || spec.type == AssetType::Ogg ? 1 : 0;
  EXPECT_EQ(sounds, 21 + 8);
}

// Every picture a character's load asks for exists in the generated set: no
// entry of the image table is left at the failure handle.
TEST_F(AssetgenTest, EveryCharacterFindsAllItsPictures) {
  ASSERT_TRUE(generated_);
  const fs::path previous = fs::current_path();
  // Loading runs from the generated folder so that relative picture paths resolve into it. The
  // previous folder is restored at the end.
  fs::current_path(root_ / "a");
  SelectBackend(Backend::Headless);
  ASSERT_EQ(StartPlatform(), 0);
  for (const Edition* edition : {&kFullEdition, &kBaseEdition}) {
    auto game = std::make_unique<GameState>(*edition);
    for (int32_t character = 0; character < edition->character_count; ++character) {
      // Both player sides load before the table is checked, so the table must be complete with
      // both sides filled.
      for (int32_t player = 0; player < 2; ++player) load_character_images(*game, player, character);
      int loaded = 0;
      for (int32_t slot = 0; slot < kImageSlots; ++slot)
        for (int32_t index = 0; index < kImageIndexes; ++index) {
          EXPECT_NE(game->images[slot][index], -1)
              << edition->name << " character " << character << " slot " << slot << " index " << index;
          // A handle of 0 counts as not loaded here, so at least one entry must hold a real
          // handle.
          loaded += game->images[slot][index] > 0 ? 1 : 0;
        }
      EXPECT_GT(loaded, 0) << edition->name << " character " << character;
      // Unloading both sides before the next character keeps one character's handles from hiding
      // another's gaps.
      for (int32_t player = 0; player < 2; ++player) unload_character_images(*game, player, character);
    }
  }
  StopPlatform();
  fs::current_path(previous);
}

TEST_F(AssetgenTest, TwoRunsWriteTheSameBytes) {
  ASSERT_TRUE(generated_);
  // The second run skips contact sheets. They are not manifest entries, so the loop below never
  // compares them.
  ASSERT_TRUE(assetgen::generate_assets((root_ / "b").string(), {}));
  int compared = 0;
  for (const AssetSpec& spec : assetgen::asset_manifest()) {
    EXPECT_EQ(read_file(root_ / "a" / spec.path), read_file(root_ / "b" / spec.path)) << spec.path;
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(assetgen::asset_manifest().size()));
  fs::remove_all(root_ / "b");
}

TEST_F(AssetgenTest, StampAndContactSheetsAreWritten) {
  ASSERT_TRUE(generated_);
  // The stamp file holds the assets version followed by a single newline.
  EXPECT_EQ(read_file(file(assetgen::kStampFile)), std::string(assetgen::kAssetsVersion) + "\n");
  for (const char* sheet : {"contact/Data-loader.png", "contact/Data-characters.png", "contact/Data-ending.png",
                            "contact/Data3-loader.png", "contact/Data3-characters.png"}) {
    SDL_Surface* const s = decode(sheet);
    ASSERT_NE(s, nullptr) << sheet;
    EXPECT_EQ(s->w, 1600);
    SDL_FreeSurface(s);
  }
}

TEST_F(AssetgenTest, FadePictureIsOpaqueBlackWithAlpha) {
  SDL_Surface* const loaded = IMG_Load(file("Data/b_back.png").string().c_str());
  ASSERT_NE(loaded, nullptr);
  // Alpha is checked on the file as loaded, because converting to RGBA32 would add an alpha
  // channel anyway.
  EXPECT_TRUE(SDL_ISPIXELFORMAT_ALPHA(loaded->format->format));
  SDL_FreeSurface(loaded);
  SDL_Surface* const s = decode("Data/b_back.png");
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const uint8_t* p = at(s, x, y);
      // Every pixel must be pure black at full opacity.
      ASSERT_EQ(p[0] + p[1] + p[2], 0);
      ASSERT_EQ(p[3], 255);
    }
  SDL_FreeSurface(s);
}

TEST_F(AssetgenTest, OpaquePicturesHaveNoTransparentPixels) {
  // Select faces and closing pictures are drawn opaque; the stage backdrops
  // have no alpha at all, so they must avoid the black colour key.
  for (const std::string path : {"Data3/Hollin.png", "Data3/Random.png", "Data/epBack.png", "Data/Ending11.png"}) {
    SDL_Surface* const s = decode(path);
    ASSERT_NE(s, nullptr) << path;
    int clear = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) clear += at(s, x, y)[3] != 255 ? 1 : 0;
    EXPECT_EQ(clear, 0) << path;
    SDL_FreeSurface(s);
  }
  for (const std::string path : {"Data/Stage1and9.jpg", "Data/Stage8.jpg"}) {
    SDL_Surface* const s = decode(path);
    ASSERT_NE(s, nullptr) << path;
    int black = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const uint8_t* p = at(s, x, y);
        // Counts only exact (0,0,0) pixels; near-black pixels pass.
        black += p[0] == 0 && p[1] == 0 && p[2] == 0 ? 1 : 0;
      }
    EXPECT_EQ(black, 0) << path;
    SDL_FreeSurface(s);
  }
}

TEST_F(AssetgenTest, NameGlyphInkFitsTheTwentyPixelStep) {
  SDL_Surface* const s = decode("Data/Alpha.png");
  ASSERT_NE(s, nullptr);
  for (int cell = 0; cell < 80; ++cell) {
    // The sheet is 10 cells across, each 30 x 42. For example, cell 23 starts at (90, 84).
    const int ox = cell % 10 * 30, oy = cell / 10 * 42;
    int left = 30, right = -1;
    for (int y = 0; y < 42; ++y)
      for (int x = 0; x < 30; ++x)
        if (at(s, ox + x, oy + y)[3]) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    // An empty cell leaves left at 30 and right at -1, which gives a span of -30 and passes.
    EXPECT_LE(right - left + 1, 20) << "glyph " << cell;
  }
  SDL_FreeSurface(s);
}

TEST_F(AssetgenTest, MusicLengthsAndTheLastBattleLoopPoint) {
  const auto seconds = [&](const std::string& path) {
    OggVorbis_File vf;
    // An unreadable file returns -1, which fails the length checks below. Passing -1 to
    // ov_time_total measures the whole stream.
    if (ov_fopen(file(path).string().c_str(), &vf) != 0) return -1.0;
    const double total = ov_time_total(&vf, -1);
    ov_clear(&vf);
    return total;
  };
  // Looping from 8500 ms needs a piece longer than that.
  EXPECT_GT(seconds("Data/LastBattle.ogg"), 8.5 + 2.0);
  for (const char* path : {"Data/sentou.ogg", "Data/pinch.ogg", "Data2/lastspell.ogg", "Data/shin_opening.ogg",
                           "Data/Story.ogg", "Data/opening.ogg"}) {
    const double s = seconds(path);
    EXPECT_GE(s, 4.0) << path;
    EXPECT_LE(s, 20.0) << path;
  }
  // Effects and the epilogue piece: 16-bit mono PCM WAV.
  for (const char* path : {"Data/pos01.wav", "Data/ep.wav"}) {
    const std::string bytes = read_file(file(path));
    // 44 bytes is the size of the canonical RIFF/WAVE header read below.
    ASSERT_GT(bytes.size(), 44u) << path;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // Offsets 20, 22 and 34 are the low bytes of the little-endian format tag, channel count and
    // bits per sample.
    EXPECT_EQ(bytes[20], 1);  // PCM
    EXPECT_EQ(bytes[22], 1);  // mono
    EXPECT_EQ(bytes[34], 16);  // bits
  }
}

}  // namespace

#endif  // KVORN_HAVE_ASSETGEN
