#include "platform/jpeg_reader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

#include "platform/internal.h"

namespace platform_internal {

namespace {

constexpr uint8_t kStartOfImage = 0xd8;
constexpr uint8_t kEndOfImage = 0xd9;
constexpr uint8_t kStartOfScan = 0xda;
constexpr uint8_t kFirstRestart = 0xd0;
constexpr uint8_t kLastRestart = 0xd7;
constexpr uint8_t kTemporary = 0x01;

// What the decoder will make of the file: the size its frame header
// declares and the number of scans that follow.
struct JpegLayout {
  bool framed = false;
  uint32_t w = 0;
  uint32_t h = 0;
  int components = 0;
  int scans = 0;
};

// Grey, or the three components of colour.
bool ColourShown(int components) { return components == 1 || components == 3; }

// Frame headers: every marker from 0xc0 to 0xcf but the table and
// arithmetic-coding ones.
bool IsFrameHeader(uint8_t marker) {
  return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// The marker after `at`, found as the JPEG library finds it: bytes up to an
// 0xff are skipped, fill bytes 0xff too, and 0xff 0x00 is coded data.
// Restart markers belong to the coded data they split. Zero at the end.
uint8_t NextMarker(const std::vector<uint8_t>& f, size_t* at) {
  size_t i = *at;
  while (i + 1 < f.size()) {
    if (f[i] != 0xff) {
      ++i;
      continue;
    }
    while (i + 1 < f.size() && f[i + 1] == 0xff) ++i;
    if (i + 1 >= f.size()) break;
    const uint8_t marker = f[i + 1];
    i += 2;
    if (marker == 0 || (marker >= kFirstRestart && marker <= kLastRestart)) continue;
    *at = i;
    return marker;
  }
  *at = f.size();
  return 0;
}

uint32_t Big16(const std::vector<uint8_t>& f, size_t at) { return uint32_t{f[at]} << 8 | f[at + 1]; }

// Walks the markers the way the JPEG library reads them; false where it
// would give up on the file before decoding a pixel (no start marker, a
// segment whose length cannot be, a scan before any frame header).
bool ReadLayout(const std::vector<uint8_t>& f, JpegLayout* layout) {
  if (f.size() < 2 || f[0] != 0xff || f[1] != kStartOfImage) return false;
  size_t at = 2;
  while (true) {
    const uint8_t marker = NextMarker(f, &at);
    // The end of the file ends the picture too: the decoder fills in what
    // is missing.
    if (marker == 0 || marker == kEndOfImage) return true;
    if (marker == kStartOfImage) return false;
    if (marker == kTemporary) continue;
    if (at + 2 > f.size()) return true;
    const size_t length = Big16(f, at);
    if (length < 2) return false;
    if (IsFrameHeader(marker) && !layout->framed) {
      // Precision, then height, width and the number of components.
      if (length < 8 || at + 8 > f.size()) return false;
      layout->framed = true;
      layout->h = Big16(f, at + 3);
      layout->w = Big16(f, at + 5);
      layout->components = f[at + 7];
    } else if (marker == kStartOfScan) {
      if (!layout->framed) return false;
      ++layout->scans;
    }
    at += length;
  }
}

// The decoded rows as words: the loader's usual RGB rows in one pass, any
// other layout through SDL's converter.
bool TakeRows(SDL_Surface* loaded, DecodedPicture* out) {
  const size_t width = static_cast<size_t>(loaded->w);
  PixelMemory pixels(width * static_cast<size_t>(loaded->h));
  const bool has_alpha = loaded->format->Amask != 0;
  if (loaded->format->format == SDL_PIXELFORMAT_RGB24 && !SDL_MUSTLOCK(loaded)) {
    for (int y = 0; y < loaded->h; ++y) {
      const auto* row = static_cast<const uint8_t*>(loaded->pixels) + static_cast<ptrdiff_t>(y) * loaded->pitch;
      RgbToWords(row, pixels.get() + static_cast<size_t>(y) * width, width);
    }
  } else {
    const SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0));
    if (converted == nullptr) return false;
    for (int y = 0; y < loaded->h; ++y) {
      uint32_t* const to = pixels.get() + static_cast<size_t>(y) * width;
      std::memcpy(to, static_cast<const uint8_t*>(converted->pixels) + static_cast<ptrdiff_t>(y) * converted->pitch,
                  width * sizeof(uint32_t));
      // Opaque whatever the converter left in the alpha byte.
      if (!has_alpha) {
        for (size_t x = 0; x < width; ++x) to[x] |= 0xff000000u;
      }
    }
  }
  out->w = loaded->w;
  out->h = loaded->h;
  out->has_alpha = has_alpha;
  out->pixels = std::move(pixels);
  return true;
}

}  // namespace

bool ReadJpeg(const std::vector<uint8_t>& file, DecodedPicture* out) {
  JpegLayout layout;
  if (!ReadLayout(file, &layout) || !layout.framed || !PictureSizeAllowed(layout.w, layout.h) ||
      !ColourShown(layout.components) || layout.scans > kMostJpegScans || file.size() > static_cast<size_t>(INT32_MAX)) {
    return false;
  }
  SDL_RWops* const stream = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (stream == nullptr) return false;
  const SurfacePtr loaded(IMG_LoadJPG_RW(stream));
  SDL_RWclose(stream);
  // The size checked is the size decoded.
  if (loaded == nullptr || static_cast<uint32_t>(loaded->w) != layout.w || static_cast<uint32_t>(loaded->h) != layout.h) {
    return false;
  }
  return TakeRows(loaded.get(), out);
}

}  // namespace platform_internal
