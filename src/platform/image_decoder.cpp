#include "platform/image_decoder.h"

#include <SDL_image.h>

#include <string>

namespace platform_internal {

namespace {

std::shared_ptr<Source> Decode(const std::string& path, uint32_t key) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (loaded == nullptr) return nullptr;
  auto source = std::make_shared<Source>();
  source->has_alpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded) == SDL_TRUE;
  source->key = key;
  if (loaded->format->format == SDL_PIXELFORMAT_ARGB8888 && SDL_HasColorKey(loaded) == SDL_FALSE) {
    source->surface = loaded;
  } else {
    // Converting turns a file's own key colour into transparent pixels.
    source->surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (source->surface == nullptr) return nullptr;
  }
  if (!source->has_alpha) {
    // Opaque whatever the converter left in the alpha byte.
    SDL_Surface* s = source->surface;
    for (int y = 0; y < s->h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
      for (int x = 0; x < s->w; ++x) row[x] |= 0xff000000u;
    }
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
