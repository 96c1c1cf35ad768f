// SDL_image's decoding of a picture file as the game once took it: the
// independent reference the kit's own decoders are held to. The game's rule
// for pictures without alpha: SDL's colour key (a file's own) turns into
// transparent pixels and makes the picture one with alpha; any other picture
// without an alpha channel is opaque, and black shows through it when drawn
// with the transparency flag.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>
#include <vector>

struct ReferencePicture {
  bool read = false;
  int w = 0;
  int h = 0;
  bool has_alpha = false;
  std::vector<uint32_t> words;  // 0xAARRGGBB, row by row
};

// Takes the surface IMG_Load made (or null).
inline ReferencePicture ReferenceFromSdl(SDL_Surface* const loaded) {
  ReferencePicture out;
  if (loaded == nullptr) return out;
  out.has_alpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded) == SDL_TRUE;
  SDL_Surface* const argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (argb == nullptr) return out;
  out.read = true;
  out.w = argb->w;
  out.h = argb->h;
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) out.words.push_back(out.has_alpha ? row[x] : row[x] | 0xff000000u);
  }
  SDL_FreeSurface(argb);
  return out;
}

inline ReferencePicture DecodeWithSdl(const std::string& path) { return ReferenceFromSdl(IMG_Load(path.c_str())); }

// The same load from the file's bytes in memory: no file another test
// process could write over at the same time.
inline ReferencePicture DecodeWithSdl(const std::vector<uint8_t>& bytes) {
  SDL_RWops* const rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  return ReferenceFromSdl(rw != nullptr ? IMG_Load_RW(rw, 1) : nullptr);
}
