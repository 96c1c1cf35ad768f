#include "platform/png_reader.h"

#include <spng.h>

#include <memory>
#include <vector>

namespace platform_internal {

namespace {

// Text, colour profiles and the like are never used here, but libspng keeps
// them (inflated): these bound what a file can make it hold.
constexpr size_t kMostChunk = size_t{1} << 20;
constexpr size_t kMostKept = size_t{4} << 20;

struct FreeContext {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// Whether the picture shows anything through: an alpha channel, or a colour
// key of its own. A palette whose key leaves every entry opaque has none, and
// so takes the game's colour key like any opaque picture.
bool HasAlpha(const spng_ihdr& ihdr, const spng_trns* trns) {
  if (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA) {
    return true;
  }
  if (trns == nullptr) return false;
  if (ihdr.color_type != SPNG_COLOR_TYPE_INDEXED) return true;
  for (uint32_t i = 0; i < trns->n_type3_entries; ++i) {
    if (trns->type3_alpha[i] != 255) return true;
  }
  return false;
}

// The file's own 8-bit R G B (A) rows, so that libspng converts nothing,
// each turned into words as it comes.
bool DecodeRows(spng_ctx* c, bool alpha, uint32_t* pixels, int w, int h) {
  if (spng_decode_image(c, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE) != SPNG_OK) return false;
  const size_t width = static_cast<size_t>(w);
  // RGB rows come through a row of their own.
  std::vector<uint8_t> rgb_row(alpha ? 0 : 3 * width);
  for (int y = 0; y < h; ++y) {
    uint32_t* const words = pixels + static_cast<size_t>(y) * width;
    uint8_t* const row = alpha ? reinterpret_cast<uint8_t*>(words) : rgb_row.data();
    const int r = spng_decode_row(c, row, (alpha ? 4 : 3) * width);
    // The last row comes with the end of the image.
    if (r != SPNG_OK && !(r == SPNG_EOI && y == h - 1)) return false;
    if (alpha) {
      RgbaToWords(words, width);
    } else {
      RgbToWords(row, words, width);
    }
  }
  return true;
}

// Any other kind: libspng expands it to 8-bit RGBA, its colour key to alpha
// 0, and deinterlaces it, right into the words.
bool DecodeWhole(spng_ctx* c, uint32_t* pixels, size_t count) {
  size_t bytes = 0;
  if (spng_decoded_image_size(c, SPNG_FMT_RGBA8, &bytes) != SPNG_OK || bytes != count * sizeof(uint32_t)) return false;
  if (spng_decode_image(c, pixels, bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != SPNG_OK) return false;
  RgbaToWords(pixels, count);
  return true;
}

}  // namespace

bool ReadPng(const std::vector<uint8_t>& file, DecodedPicture* out, PngPath path) {
  const std::unique_ptr<spng_ctx, FreeContext> ctx(spng_ctx_new(0));
  if (ctx == nullptr) return false;
  spng_ctx* const c = ctx.get();
  // No chunk checksums and (with them) no zlib checksum: checking costs as
  // much as inflating the level-1 data of the game's own files, and damaged
  // data still shows as a bad or short stream.
  if (spng_set_crc_action(c, SPNG_CRC_USE, SPNG_CRC_USE) != SPNG_OK ||
      spng_set_image_limits(c, kMostPictureSide, kMostPictureSide) != SPNG_OK ||
      spng_set_chunk_limits(c, kMostChunk, kMostKept) != SPNG_OK ||
      spng_set_png_buffer(c, file.data(), file.size()) != SPNG_OK) {
    return false;
  }
  spng_ihdr ihdr{};
  if (spng_get_ihdr(c, &ihdr) != SPNG_OK || !PictureSizeAllowed(ihdr.width, ihdr.height)) return false;
  // Asking for the key reads every chunk before the image data, so a file
  // damaged there, or holding more side data than is kept, shows here. (A
  // key that the colour type may not have, or of the wrong length, libspng
  // drops.)
  spng_trns trns{};
  bool keyed = false;
  switch (spng_get_trns(c, &trns)) {
    case SPNG_OK:
      keyed = true;
      break;
    case SPNG_ECHUNKAVAIL:
      break;
    default:
      return false;
  }

  const int w = static_cast<int>(ihdr.width);
  const int h = static_cast<int>(ihdr.height);
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  const bool alpha = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  const bool usual = path == PngPath::Fastest && ihdr.bit_depth == 8 && !keyed &&
                     (alpha || ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR) &&
                     ihdr.interlace_method == SPNG_INTERLACE_NONE;
  PixelMemory pixels(count);
  if (!(usual ? DecodeRows(c, alpha, pixels.get(), w, h) : DecodeWhole(c, pixels.get(), count))) return false;
  out->w = w;
  out->h = h;
  out->has_alpha = HasAlpha(ihdr, keyed ? &trns : nullptr);
  out->pixels = std::move(pixels);
  return true;
}

}  // namespace platform_internal
