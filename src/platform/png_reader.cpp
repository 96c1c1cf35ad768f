#include "platform/png_reader.h"

#include <spng.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace platform_internal {

namespace {

// Far beyond any picture of the game; keeps w * h * 4 well inside size_t.
constexpr uint32_t kMostSide = 1u << 14;
// Text, colour profiles and the like are never used here, but libspng keeps
// them (inflated): these bound what a file can make it hold.
constexpr size_t kMostChunk = size_t{1} << 20;
constexpr size_t kMostKept = size_t{4} << 20;

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes->resize(static_cast<size_t>(size));
    ok = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
  }
  std::fclose(f);
  return ok;
}

// RGBA rows are decoded right into their words (bytes R G B A read as
// 0xAABBGGRR) and turned in place here: a copying loop given the same memory
// as source and target falls back from its vectorised path.
void RgbaToWords(uint32_t* words, int w) {
  for (int x = 0; x < w; ++x) {
    const uint32_t p = words[x];
    words[x] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
  }
}

void RgbToWords(const uint8_t* row, uint32_t* out, int w) {
  for (int x = 0; x < w; ++x) {
    const uint8_t* s = row + 3 * static_cast<size_t>(x);
    out[x] = 0xff000000u | (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
  }
}

struct FreeContext {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}  // namespace

PngRead ReadPng(const std::string& path, PngPixels* out) {
  std::vector<uint8_t> file;
  if (!ReadFile(path, &file)) return PngRead::Other;
  const std::unique_ptr<spng_ctx, FreeContext> ctx(spng_ctx_new(0));
  if (ctx == nullptr) return PngRead::Other;
  spng_ctx* const c = ctx.get();
  // No chunk checksums and (with them) no zlib checksum: checking costs as
  // much as inflating the level-1 data of the game's own files, and damaged
  // data still shows as a bad or short stream.
  if (spng_set_crc_action(c, SPNG_CRC_USE, SPNG_CRC_USE) != SPNG_OK ||
      spng_set_image_limits(c, kMostSide, kMostSide) != SPNG_OK ||
      spng_set_chunk_limits(c, kMostChunk, kMostKept) != SPNG_OK ||
      spng_set_png_buffer(c, file.data(), file.size()) != SPNG_OK) {
    return PngRead::Other;
  }

  spng_ihdr ihdr{};
  switch (spng_get_ihdr(c, &ihdr)) {
    case SPNG_OK:
      break;
    // A header that claims no pixels or more than any picture of ours could
    // hold is a damaged or hostile file, not one for SDL to try.
    case SPNG_EWIDTH:
    case SPNG_EHEIGHT:
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
      return PngRead::Broken;
    default:
      return PngRead::Other;
  }
  const bool alpha = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  if (ihdr.bit_depth != 8 || (!alpha && ihdr.color_type != SPNG_COLOR_TYPE_TRUECOLOR) ||
      ihdr.interlace_method != SPNG_INTERLACE_NONE) {
    return PngRead::Other;
  }
  // Asking for the key reads every chunk before the image data, so a file
  // damaged there shows here.
  spng_trns trns{};
  switch (spng_get_trns(c, &trns)) {
    case SPNG_ECHUNKAVAIL:
      break;
    // A colour key of the file's own: SDL turns it into transparency. (A key
    // that RGBA may not have, or of the wrong length, libspng drops, as SDL
    // does.)
    case SPNG_OK:
      return PngRead::Other;
    // More text or colour profile than is kept here: the picture may still be
    // fine, and SDL reads it within limits of its own.
    case SPNG_ECHUNK_LIMITS:
    case SPNG_EMEM:
      return PngRead::Other;
    default:
      return PngRead::Broken;
  }
  // The file's own layout, 8-bit R G B (A), so that libspng converts nothing.
  if (spng_decode_image(c, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE) != SPNG_OK) return PngRead::Broken;

  const int w = static_cast<int>(ihdr.width);
  const int h = static_cast<int>(ihdr.height);
  PixelMemory pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  // RGB rows come through a row of their own.
  std::vector<uint8_t> rgb_row(alpha ? 0 : 3 * static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    uint32_t* const words = pixels.get() + static_cast<size_t>(y) * static_cast<size_t>(w);
    uint8_t* const row = alpha ? reinterpret_cast<uint8_t*>(words) : rgb_row.data();
    const int r = spng_decode_row(c, row, (alpha ? 4 : 3) * static_cast<size_t>(w));
    // The last row comes with the end of the image.
    if (r != SPNG_OK && !(r == SPNG_EOI && y == h - 1)) return PngRead::Broken;
    if (alpha) {
      RgbaToWords(words, w);
    } else {
      RgbToWords(row, words, w);
    }
  }
  out->w = w;
  out->h = h;
  out->has_alpha = alpha;
  out->pixels = std::move(pixels);
  return PngRead::Done;
}

}  // namespace platform_internal
