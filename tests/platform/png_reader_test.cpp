// The kit's PNG reader: every row filter, both colour types it reads, the
// files it leaves to SDL and the damaged or hostile ones it refuses. The files
// are put together here byte by byte, so each case shows exactly what it
// holds, and SDL's reader confirms that each readable one is a proper PNG.
#include "platform/png_reader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform_internal::PngPixels;
using platform_internal::PngRead;
using platform_internal::ReadPng;

constexpr int kW = 5;
constexpr int kH = 5;

// Channel c of pixel (x, y): values that make every filter's prediction differ
// from the plain bytes.
uint8_t Channel(int x, int y, int c) { return static_cast<uint8_t>(37 * x + 91 * y + 53 * c + x * y * 11); }

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

struct PngFile {
  int colour = 6;           // 2 RGB, 6 RGBA (3 palette, for a file left to SDL)
  int depth = 8;
  int interlace = 0;
  int filters[kH] = {0, 1, 2, 3, 4};  // filter type of each row
  bool own_key = false;     // a tRNS chunk before the data
  size_t cut_data = 0;      // leave this many bytes off the end of the deflated data
  size_t split_at = 0;      // the data in two IDAT chunks, the first this long
  bool dictionary = false;  // the zlib header claims a preset dictionary
  uint32_t claimed_w = kW;  // the width the header claims
  // A chunk of this type (this many times) before the data, or between the
  // two data chunks when they are split.
  const char* extra = nullptr;
  std::vector<uint8_t> extra_data;
  int extra_count = 1;
};

void Put32(std::vector<uint8_t>& to, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, static_cast<uint32_t>(crc32(0, out.data() + at, static_cast<uInt>(out.size() - at))));
}

std::vector<uint8_t> Build(const PngFile& f) {
  const int bpp = f.colour == 6 ? 4 : 3;
  std::vector<uint8_t> raw;
  std::vector<uint8_t> up(static_cast<size_t>(kW * bpp), 0);
  for (int y = 0; y < kH; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < bpp; ++c) row.push_back(Channel(x, y, c));
    raw.push_back(static_cast<uint8_t>(f.filters[y]));
    for (size_t i = 0; i < row.size(); ++i) {
      const int left = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
      const int corner = i >= static_cast<size_t>(bpp) ? up[i - bpp] : 0;
      const int predictions[] = {0, left, up[i], (left + up[i]) / 2, Paeth(left, up[i], corner), 0};
      raw.push_back(static_cast<uint8_t>(row[i] - predictions[f.filters[y]]));
    }
    up = row;
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
  packed.resize(size - f.cut_data);
  if (f.dictionary) {
    packed[1] |= 0x20;
    packed[1] = static_cast<uint8_t>(packed[1] - ((packed[0] << 8 | packed[1]) % 31));
  }

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  Put32(header, f.claimed_w);
  Put32(header, kH);
  header.insert(header.end(), {static_cast<uint8_t>(f.depth), static_cast<uint8_t>(f.colour), 0, 0,
                               static_cast<uint8_t>(f.interlace)});
  Chunk(out, "IHDR", header);
  if (f.own_key) Chunk(out, "tRNS", {0, 0, 0, 0, 0, 0});
  auto extra = [&] {
    for (int i = 0; f.extra != nullptr && i < f.extra_count; ++i) Chunk(out, f.extra, f.extra_data);
  };
  if (f.split_at > 0) {
    Chunk(out, "IDAT", std::vector<uint8_t>(packed.begin(), packed.begin() + static_cast<long>(f.split_at)));
    extra();
    Chunk(out, "IDAT", std::vector<uint8_t>(packed.begin() + static_cast<long>(f.split_at), packed.end()));
  } else {
    extra();
    Chunk(out, "IDAT", packed);
  }
  Chunk(out, "IEND", {});
  return out;
}

std::string Write(const std::vector<uint8_t>& bytes, const std::string& name) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

uint32_t Expected(int x, int y, bool alpha) {
  const uint32_t a = alpha ? Channel(x, y, 3) : 0xffu;
  return (a << 24) | (uint32_t{Channel(x, y, 0)} << 16) | (uint32_t{Channel(x, y, 1)} << 8) | Channel(x, y, 2);
}

struct ReadCase {
  const char* name;
  PngFile file;
  PngRead result;
};

TEST(PngReaderTest, ReadsEveryFilterAndLeavesOrRefusesTheRest) {
  PngFile rgba;
  PngFile rgb;
  rgb.colour = 2;
  PngFile reversed;
  for (int y = 0; y < kH; ++y) reversed.filters[y] = 4 - y;
  PngFile split = rgba;
  split.split_at = 1;  // inside the zlib header
  PngFile split_late = rgb;
  split_late.split_at = 40;
  PngFile keyed = rgb;
  keyed.own_key = true;
  PngFile palette;
  palette.colour = 3;
  PngFile deep;
  deep.depth = 16;
  PngFile interlaced;
  interlaced.interlace = 1;
  PngFile truncated;
  truncated.cut_data = 20;
  PngFile bad_filter;
  bad_filter.filters[2] = 5;
  PngFile dictionary;
  dictionary.dictionary = true;
  // RGBA may have no colour key, nor RGB one of 4 bytes: dropped, as by SDL.
  PngFile rgba_keyed = rgba;
  rgba_keyed.own_key = true;
  PngFile short_key = rgb;
  short_key.extra = "tRNS";
  short_key.extra_data = {0, 0, 0, 0};
  // Comment text that inflates to 8 MB.
  PngFile bulky_text;
  bulky_text.extra = "zTXt";
  {
    const std::vector<uint8_t> text(size_t{8} << 20, 'a');
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, text.data(), static_cast<uLong>(text.size()), 1);
    bulky_text.extra_data = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    bulky_text.extra_data.insert(bulky_text.extra_data.end(), packed.begin(), packed.begin() + static_cast<long>(size));
  }
  PngFile many_texts;
  many_texts.extra = "tEXt";
  many_texts.extra_data = {'k', 0, 'v'};
  many_texts.extra_count = 2000;
  PngFile unknown_critical;
  unknown_critical.extra = "ABCD";
  PngFile data_interrupted = rgba;
  data_interrupted.split_at = 40;
  data_interrupted.extra = "tEXt";
  data_interrupted.extra_data = {'k', 0, 'v'};
  PngFile no_width;
  no_width.claimed_w = 0;
  PngFile too_wide;
  too_wide.claimed_w = (1u << 14) + 1;
  PngFile deep_too_wide = deep;
  deep_too_wide.claimed_w = (1u << 14) + 1;
  const ReadCase cases[] = {
      {"rgba, filters 0 1 2 3 4", rgba, PngRead::Done},
      {"rgb, filters 0 1 2 3 4", rgb, PngRead::Done},
      {"rgba, filters 4 3 2 1 0", reversed, PngRead::Done},
      {"rgba, data split in the zlib header", split, PngRead::Done},
      {"rgb, data split inside a row", split_late, PngRead::Done},
      {"rgb with its own colour key", keyed, PngRead::Other},
      {"palette", palette, PngRead::Other},
      {"16 bits", deep, PngRead::Other},
      {"interlaced", interlaced, PngRead::Other},
      {"data cut short", truncated, PngRead::Broken},
      {"filter type 5", bad_filter, PngRead::Broken},
      {"preset dictionary", dictionary, PngRead::Broken},
      {"rgba with a colour key", rgba_keyed, PngRead::Done},
      {"rgb with a colour key of 4 bytes", short_key, PngRead::Done},
      {"text inflating to 8 MB", bulky_text, PngRead::Other},
      {"2000 text chunks", many_texts, PngRead::Other},
      {"unknown critical chunk", unknown_critical, PngRead::Broken},
      {"data chunks split by text", data_interrupted, PngRead::Broken},
      {"width 0", no_width, PngRead::Broken},
      {"width past the limit", too_wide, PngRead::Broken},
      {"16 bits, width past the limit", deep_too_wide, PngRead::Broken},
  };
  for (const ReadCase& c : cases) {
    const std::string path = Write(Build(c.file), "kvorn-png-reader.png");
    PngPixels read;
    EXPECT_EQ(ReadPng(path, &read), c.result) << c.name;
    if (c.result != PngRead::Done) continue;
    // The file is a proper PNG: SDL reads the same colours.
    SDL_Surface* by_sdl = IMG_Load(path.c_str());
    ASSERT_NE(by_sdl, nullptr) << c.name;
    const bool alpha = c.file.colour == 6;
    ASSERT_EQ(read.w, kW) << c.name;
    ASSERT_EQ(read.h, kH) << c.name;
    EXPECT_EQ(read.has_alpha, alpha) << c.name;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        EXPECT_EQ(read.pixels.get()[static_cast<size_t>(y * kW + x)], Expected(x, y, alpha)) << c.name << " " << x << "," << y;
        Uint8 r = 0, g = 0, b = 0, a = 0;
        const auto* row = static_cast<const uint8_t*>(by_sdl->pixels) + y * by_sdl->pitch;
        Uint32 word = 0;
        std::memcpy(&word, row + x * by_sdl->format->BytesPerPixel, by_sdl->format->BytesPerPixel);
        SDL_GetRGBA(word, by_sdl->format, &r, &g, &b, &a);
        EXPECT_EQ((uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b, Expected(x, y, alpha))
            << c.name << " (SDL) " << x << "," << y;
      }
    SDL_FreeSurface(by_sdl);
  }
  std::filesystem::remove(std::filesystem::temp_directory_path() / "kvorn-png-reader.png");
}

TEST(PngReaderTest, LeavesFilesThatAreNoPngToSdl) {
  PngPixels read;
  EXPECT_EQ(ReadPng("/nonexistent/kvorn.png", &read), PngRead::Other);
  const std::string path = Write({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                 "kvorn-not-png.png");
  EXPECT_EQ(ReadPng(path, &read), PngRead::Other);
  std::filesystem::remove(path);
}

}  // namespace
