#include "platform/image_decoder.h"

#include <SDL_image.h>

#include <string>

#include "platform/png_reader.h"

namespace platform_internal {

namespace {

void Keep(Source& source, SDL_Surface* surface) {
  source.surface = surface;
  source.pixels = static_cast<uint32_t*>(surface->pixels);
  source.pitch = surface->pitch / 4;
}

// The decoded surface as 0xAARRGGBB words. The usual formats are put right
// in place or in one pass into memory of their own: converting through SDL
// makes a cleared surface first and then copies into it, which costs a
// character's pictures tens of milliseconds.
bool TakePixels(Source& source, SDL_Surface* loaded) {
  const Uint32 format = loaded->format->format;
  const bool plain = SDL_HasColorKey(loaded) == SDL_FALSE && !SDL_MUSTLOCK(loaded);
  if (plain && format == SDL_PIXELFORMAT_ARGB8888) {
    Keep(source, loaded);
    return true;
  }
  if (plain && format == SDL_PIXELFORMAT_ABGR8888) {
    for (int y = 0; y < loaded->h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(loaded->pixels) + static_cast<ptrdiff_t>(y) * loaded->pitch);
      for (int x = 0; x < loaded->w; ++x) {
        const uint32_t p = row[x];
        row[x] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
      }
    }
    Keep(source, loaded);
    return true;
  }
  if (plain && (format == SDL_PIXELFORMAT_RGB24 || format == SDL_PIXELFORMAT_BGR24)) {
    // Bytes in memory order: R G B for RGB24, B G R for BGR24.
    const int r_at = format == SDL_PIXELFORMAT_RGB24 ? 0 : 2;
    source.own = PixelMemory(static_cast<size_t>(loaded->w) * static_cast<size_t>(loaded->h));
    source.pixels = source.own.get();
    source.pitch = loaded->w;
    for (int y = 0; y < loaded->h; ++y) {
      const auto* from = static_cast<const uint8_t*>(loaded->pixels) + static_cast<ptrdiff_t>(y) * loaded->pitch;
      uint32_t* to = source.pixels + static_cast<ptrdiff_t>(y) * source.pitch;
      for (int x = 0; x < loaded->w; ++x, from += 3) {
        to[x] = 0xff000000u | (uint32_t{from[r_at]} << 16) | (uint32_t{from[1]} << 8) | from[2 - r_at];
      }
    }
    SDL_FreeSurface(loaded);
    return true;
  }
  // Anything else through SDL, which also turns a file's own key colour
  // into transparent pixels.
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (converted == nullptr) return false;
  Keep(source, converted);
  return true;
}

// The file's pixels into the source: PNGs of the usual kind by the kit's own
// reader, everything else through SDL.
bool ReadPixels(const std::string& path, Source& source) {
  PngPixels png;
  switch (ReadPng(path, &png)) {
    case PngRead::Done:
      source.has_alpha = png.has_alpha;
      source.w = png.w;
      source.h = png.h;
      source.own = std::move(png.pixels);
      source.pixels = source.own.get();
      source.pitch = png.w;
      return true;
    case PngRead::Broken:
      return false;
    case PngRead::Other:
      break;
  }
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (loaded == nullptr) return false;
  source.has_alpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded) == SDL_TRUE;
  source.w = loaded->w;
  source.h = loaded->h;
  if (!TakePixels(source, loaded)) return false;
  if (!source.has_alpha) {
    // Opaque whatever the converter left in the alpha byte.
    for (int y = 0; y < source.h; ++y) {
      uint32_t* row = source.pixels + static_cast<ptrdiff_t>(y) * source.pitch;
      for (int x = 0; x < source.w; ++x) row[x] |= 0xff000000u;
    }
  }
  return true;
}

std::shared_ptr<Source> Decode(const std::string& path, uint32_t key) {
  auto source = std::make_shared<Source>();
  if (!ReadPixels(path, *source)) return nullptr;
  source->key = key;
  for (Layer* layer : {&source->as_is, &source->keyed}) {
    layer->pixels = source->Pixels();
    layer->premultiplied = false;
    layer->pitch = source->Pitch();
    layer->w = source->w;
    layer->h = source->h;
  }
  source->as_is.FindSpans(false);
  if (!source->has_alpha) {
    source->keyed.keyed = true;
    source->keyed.key = key;
    source->keyed.FindSpans(false);
  }
  return source;
}

std::shared_ptr<void> DecodeOnWorker(const std::string& path, uint32_t key) { return Decode(path, key); }

}  // namespace

bool PictureIdentity(const char* path, uint32_t key, FileIdentity* out) {
  return IdentityOf(path, Made::Picture, key, out);
}

void DecodeAhead(const char* path, const FileIdentity& identity) {
  // Before a second thread decodes: the image library sets itself up once.
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  MakeAhead(path, identity, DecodeOnWorker);
}

std::shared_ptr<Source> TakeDecoded(const char* path, const FileIdentity& identity) {
  std::shared_ptr<void> made;
  if (TakeMade(path, identity, &made)) return std::static_pointer_cast<Source>(made);
  return Decode(path, identity.variant);
}

}  // namespace platform_internal
