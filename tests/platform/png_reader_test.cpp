// The kit's PNG decoder: every row filter, every colour type and bit depth,
// interlaced or not, with a colour key of its own or not, and the damaged or
// hostile files it refuses. The files are put together here byte by byte, so
// each case shows exactly what it holds; SDL_image's decoding of the same
// file, as the game once took it, is the independent reference.
#include "platform/png_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdl_reference.h"
#include "support/png_builder.h"

namespace {

using platform_internal::DecodedPicture;
using platform_internal::PngPath;
using platform_internal::ReadPng;
using png_builder::PngFile;

// Channel c of pixel (x, y): values that make every filter's prediction differ
// from the plain bytes.
uint32_t Channel(uint32_t x, uint32_t y, int c) { return (37 * x + 91 * y + 53 * c + x * y * 11) & 0xffu; }

// Sample c of pixel (x, y) at a bit depth: the channel's high bits, or for 16
// bits the channel over a low byte that a rounding decoder would carry into
// it. Pixel (0, 0) is black, transparent where there is alpha.
uint32_t Sample(uint32_t x, uint32_t y, int c, int depth) {
  if (x == 0 && y == 0) return 0;
  const uint32_t v = Channel(x, y, c);
  return depth == 16 ? v << 8 | (255 - v) : v >> (8 - depth);
}

// A sample's 8-bit value: low depths stretched over 0..255, 16 bits cut to
// their high byte.
uint32_t To8(uint32_t v, int depth) {
  if (depth == 16) return v >> 8;
  return v * 255 / ((1u << depth) - 1);
}

PngFile Plain(int colour, int depth) {
  PngFile f;
  f.colour = colour;
  f.depth = depth;
  f.sample = [depth](uint32_t x, uint32_t y, int c) { return Sample(x, y, c, depth); };
  return f;
}

constexpr size_t kPaletteSize = 12;

// Entry 0 black, the others colours of their own; indexes run along the rows.
PngFile Paletted(int depth) {
  PngFile f;
  f.colour = png_builder::kPalette;
  f.depth = depth;
  const uint32_t entries = std::min<uint32_t>(1u << depth, kPaletteSize);
  for (uint32_t i = 0; i < entries; ++i) {
    for (int c = 0; c < 3; ++c) f.palette.push_back(static_cast<uint8_t>(i == 0 ? 0 : Channel(i, 5, c)));
  }
  f.sample = [entries](uint32_t x, uint32_t y, int) { return x == 0 && y == 0 ? 0 : (x + 3 * y + 1) % entries; };
  return f;
}

// The picture the rules make of the file: samples at 8 bits, a palette's
// colours and alpha, a colour key of the file's own turned to alpha 0.
uint32_t Expected(const PngFile& f, uint32_t x, uint32_t y) {
  uint32_t r = 0, g = 0, b = 0, a = 255;
  if (f.colour == png_builder::kPalette) {
    const uint32_t i = f.sample(x, y, 0);
    r = f.palette[3 * i];
    g = f.palette[3 * i + 1];
    b = f.palette[3 * i + 2];
    if (i < f.trns.size()) a = f.trns[i];
  } else {
    const bool grey = f.colour == png_builder::kGrey || f.colour == png_builder::kGreyAlpha;
    const int colours = grey ? 1 : 3;
    std::vector<uint32_t> s;
    for (int c = 0; c < png_builder::Channels(f.colour); ++c) s.push_back(f.sample(x, y, c));
    r = To8(s[0], f.depth);
    g = grey ? r : To8(s[1], f.depth);
    b = grey ? r : To8(s[2], f.depth);
    if (static_cast<int>(s.size()) > colours) a = To8(s[static_cast<size_t>(colours)], f.depth);
    if (!f.trns.empty()) {
      bool keyed = true;
      for (int c = 0; c < colours; ++c) keyed = keyed && s[static_cast<size_t>(c)] == (uint32_t{f.trns[2 * c]} << 8 | f.trns[2 * c + 1]);
      if (keyed) a = 0;
    }
  }
  return a << 24 | r << 16 | g << 8 | b;
}

// Whether the picture shows anything through: an alpha channel, a key
// colour, or a palette key that leaves an entry less than opaque.
bool ExpectedAlpha(const PngFile& f) {
  if (f.colour == png_builder::kGreyAlpha || f.colour == png_builder::kRgba) return true;
  if (f.colour != png_builder::kPalette) return !f.trns.empty();
  for (uint8_t alpha : f.trns) {
    if (alpha != 255) return true;
  }
  return false;
}

void ExpectPixels(const DecodedPicture& read, const PngFile& f, const std::string& name) {
  ASSERT_EQ(read.w, static_cast<int>(f.w)) << name;
  ASSERT_EQ(read.h, static_cast<int>(f.h)) << name;
  EXPECT_EQ(read.has_alpha, ExpectedAlpha(f)) << name;
  for (uint32_t y = 0; y < f.h; ++y)
    for (uint32_t x = 0; x < f.w; ++x) {
      EXPECT_EQ(read.pixels.get()[y * f.w + x], Expected(f, x, y)) << name << " " << x << "," << y;
    }
}

// The same file through SDL_image, as the game took it: the same pixels and
// the same alpha, so that drawing with the colour key shows the same.
void ExpectAsSdl(const DecodedPicture& read, const std::vector<uint8_t>& bytes, const std::string& name) {
  const ReferencePicture by_sdl = DecodeWithSdl(bytes);
  ASSERT_TRUE(by_sdl.read) << name;
  ASSERT_EQ(by_sdl.w, read.w) << name;
  ASSERT_EQ(by_sdl.h, read.h) << name;
  EXPECT_EQ(by_sdl.has_alpha, read.has_alpha) << name;
  for (size_t i = 0; i < by_sdl.words.size(); ++i) {
    EXPECT_EQ(read.pixels.get()[i], by_sdl.words[i]) << name << " (SDL) " << i % static_cast<size_t>(read.w) << ","
                                                    << i / static_cast<size_t>(read.w);
  }
}

struct ReadCase {
  const char* name;
  PngFile file;
  bool read;
};

TEST(PngReaderTest, ReadsEveryFilterAndRefusesDamagedFiles) {
  const PngFile rgba = Plain(png_builder::kRgba, 8);
  const PngFile rgb = Plain(png_builder::kRgb, 8);
  PngFile reversed = rgba;
  reversed.filters = {4, 3, 2, 1, 0};
  PngFile split = rgba;
  split.split_at = 1;  // inside the zlib header
  PngFile split_late = rgb;
  split_late.split_at = 40;
  PngFile truncated = rgba;
  truncated.cut_data = 20;
  PngFile bad_filter = rgba;
  bad_filter.filters = {0, 1, 5, 3, 4};
  PngFile dictionary = rgba;
  dictionary.dictionary = true;
  // RGBA may have no colour key, nor RGB one of 4 bytes: dropped, as by SDL.
  PngFile rgba_keyed = rgba;
  rgba_keyed.extra = "tRNS";
  rgba_keyed.extra_data = {0, 0, 0, 0, 0, 0};
  PngFile short_key = rgb;
  short_key.extra = "tRNS";
  short_key.extra_data = {0, 0, 0, 0};
  // Comment text that inflates to 8 MB: more than the decoder keeps.
  PngFile bulky_text = rgba;
  bulky_text.extra = "zTXt";
  {
    const std::vector<uint8_t> packed = png_builder::Deflate(std::vector<uint8_t>(size_t{8} << 20, 'a'), 1);
    bulky_text.extra_data = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    bulky_text.extra_data.insert(bulky_text.extra_data.end(), packed.begin(), packed.end());
  }
  PngFile many_texts = rgba;
  many_texts.extra = "tEXt";
  many_texts.extra_data = {'k', 0, 'v'};
  many_texts.extra_count = 2000;
  PngFile unknown_critical = rgba;
  unknown_critical.extra = "ABCD";
  PngFile data_interrupted = rgba;
  data_interrupted.split_at = 40;
  data_interrupted.extra = "tEXt";
  data_interrupted.extra_data = {'k', 0, 'v'};
  PngFile no_width = rgba;
  no_width.claimed_w = 0;
  PngFile too_wide = rgba;
  too_wide.claimed_w = 0x80000000u;  // past what the format allows
  PngFile no_palette = Paletted(8);
  no_palette.palette.clear();
  PngFile deep_short = Plain(png_builder::kRgba, 16);
  deep_short.rows_kept = 4;
  const PngFile depth_3 = Plain(png_builder::kGrey, 3);
  const ReadCase cases[] = {
      {"rgba, filters 0 1 2 3 4", rgba, true},
      {"rgb, filters 0 1 2 3 4", rgb, true},
      {"rgba, filters 4 3 2 1 0", reversed, true},
      {"rgba, data split in the zlib header", split, true},
      {"rgb, data split inside a row", split_late, true},
      {"rgba with a colour key", rgba_keyed, true},
      {"rgb with a colour key of 4 bytes", short_key, true},
      {"data cut short", truncated, false},
      {"filter type 5", bad_filter, false},
      {"preset dictionary", dictionary, false},
      {"text inflating to 8 MB", bulky_text, false},
      {"2000 text chunks", many_texts, false},
      {"unknown critical chunk", unknown_critical, false},
      {"data chunks split by text", data_interrupted, false},
      {"width 0", no_width, false},
      {"width past what the format allows", too_wide, false},
      {"palette picture without its palette", no_palette, false},
      {"16 bits, a row short", deep_short, false},
      {"grey of 3 bits", depth_3, false},
  };
  for (const ReadCase& c : cases) {
    const std::vector<uint8_t> bytes = png_builder::Build(c.file);
    DecodedPicture read;
    ASSERT_EQ(ReadPng(bytes, &read), c.read) << c.name;
    if (!c.read) continue;
    ExpectPixels(read, c.file, c.name);
    ExpectAsSdl(read, bytes, c.name);
  }
}

// Every colour type at every bit depth it may have, palettes with and
// without a key of their own, interlaced files and key colours: each reads
// to the colours the rules give, and to what SDL_image gave the game.
TEST(PngReaderTest, EveryColourTypeAndDepthReadsAsSdlAfterTheColourKey) {
  struct ColourCase {
    std::string name;
    PngFile file;
    bool as_sdl;  // SDL_image read it right, so it is the reference too
  };
  std::vector<ColourCase> cases;
  const auto add = [&](const std::string& name, PngFile f, bool as_sdl = true) {
    // Wide enough for sub-byte rows of more than one byte, tall enough for
    // every interlace pass.
    f.w = 9;
    f.h = 7;
    cases.push_back({name, std::move(f), as_sdl});
  };
  for (int depth : {1, 2, 4, 8, 16}) add("grey " + std::to_string(depth), Plain(png_builder::kGrey, depth));
  for (int depth : {8, 16}) {
    add("grey-alpha " + std::to_string(depth), Plain(png_builder::kGreyAlpha, depth));
    add("rgb " + std::to_string(depth), Plain(png_builder::kRgb, depth));
    add("rgba " + std::to_string(depth), Plain(png_builder::kRgba, depth));
  }
  for (int depth : {1, 2, 4, 8}) {
    const std::string name = "palette " + std::to_string(depth);
    add(name, Paletted(depth));
    // One entry transparent, the rest opaque: SDL took it as a colour key.
    PngFile one_clear = Paletted(depth);
    one_clear.trns = {255, 0};
    add(name + ", entry 1 transparent", one_clear);
    // Entries in between, and fewer than the palette holds.
    PngFile translucent = Paletted(depth);
    translucent.trns = {200, 0, 100};
    translucent.trns.resize(std::min<size_t>(translucent.trns.size(), translucent.palette.size() / 3));
    add(name + ", entries translucent", translucent);
  }
  // Every keyed entry partly transparent, none clear: alpha all the same.
  PngFile all_partial = Paletted(4);
  all_partial.trns = {200, 100};
  add("palette 4, every keyed entry partly transparent", all_partial);
  // A key that leaves every entry opaque: no alpha, black is the colour key.
  PngFile all_opaque = Paletted(4);
  all_opaque.trns = {255, 255, 255};
  add("palette 4, every keyed entry opaque", all_opaque);
  PngFile keyed_rgb = Plain(png_builder::kRgb, 8);
  keyed_rgb.trns = {0, static_cast<uint8_t>(Channel(1, 0, 0)), 0, static_cast<uint8_t>(Channel(1, 0, 1)), 0,
                    static_cast<uint8_t>(Channel(1, 0, 2))};
  add("rgb 8 with the colour of pixel (1, 0) as its key", keyed_rgb);
  PngFile black_keyed = Plain(png_builder::kRgb, 8);
  black_keyed.trns = {0, 0, 0, 0, 0, 0};
  add("rgb 8 with black as its key", black_keyed);
  for (auto [colour, depth] : {std::pair{png_builder::kRgba, 8}, std::pair{png_builder::kRgb, 8},
                               std::pair{png_builder::kRgb, 16}, std::pair{png_builder::kGrey, 1},
                               std::pair{png_builder::kGreyAlpha, 8}}) {
    PngFile f = Plain(colour, depth);
    f.interlace = 1;
    add("interlaced colour type " + std::to_string(colour) + " depth " + std::to_string(depth), f);
  }
  for (int depth : {2, 8}) {
    PngFile f = Paletted(depth);
    f.trns = {255, 0};
    f.interlace = 1;
    add("interlaced palette " + std::to_string(depth) + ", entry 1 transparent", f);
  }
  // Key colours of grey pictures and of 16-bit ones, which SDL_image misread
  // (grey ones to other colours, 16-bit keys cut to their low byte): the
  // format's own rule, a key matching the samples at full depth. Pixel (1, 0)
  // is the key's colour; at 16 bits so is (5, 6), whose channels are the same.
  const auto key_of_pixel_1_0 = [](const PngFile& f) {
    std::vector<uint8_t> key;
    for (int c = 0; c < png_builder::Channels(f.colour); ++c) {
      const uint32_t v = f.sample(1, 0, c);
      key.push_back(static_cast<uint8_t>(v >> 8));
      key.push_back(static_cast<uint8_t>(v));
    }
    return key;
  };
  for (auto [colour, depth] : {std::pair{png_builder::kGrey, 4}, std::pair{png_builder::kGrey, 8},
                               std::pair{png_builder::kGrey, 16}, std::pair{png_builder::kRgb, 16}}) {
    PngFile f = Plain(colour, depth);
    f.trns = key_of_pixel_1_0(f);
    add("colour type " + std::to_string(colour) + " depth " + std::to_string(depth) + " keyed", f, false);
  }
  for (const auto& [name, file, as_sdl] : cases) {
    const std::vector<uint8_t> bytes = png_builder::Build(file);
    DecodedPicture read;
    ASSERT_TRUE(ReadPng(bytes, &read)) << name;
    ExpectPixels(read, file, name);
    if (as_sdl) ExpectAsSdl(read, bytes, name);
    // The row-by-row path and the whole-picture one agree.
    DecodedPicture general;
    ASSERT_TRUE(ReadPng(bytes, &general, PngPath::General)) << name;
    ExpectPixels(general, file, name + " (whole picture)");
  }
}

TEST(PngReaderTest, RefusesFilesThatAreNoPng) {
  const std::vector<std::vector<uint8_t>> files = {
      {},
      {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      // The signature alone, and with a header cut inside.
      png_builder::kSignature,
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 5},
  };
  for (size_t i = 0; i < files.size(); ++i) {
    DecodedPicture read;
    EXPECT_FALSE(ReadPng(files[i], &read)) << "file " << i;
  }
}

}  // namespace
