// Small fixture files for the loader tests, written into the current folder.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/asset_list.h"

namespace loader_test {

// A w x h PNG filled with one opaque colour (never pure black, the colour key).
inline void make_parent(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
}

inline bool write_png(const std::string& path, int w, int h, uint32_t rgb = 0x336699) {
  make_parent(path);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (s == nullptr) return false;
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, (rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, 255));
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// The same as a JPEG, for the pictures whose name says JPEG.
inline bool write_jpeg(const std::string& path, int w, int h, uint32_t rgb = 0x336699) {
  make_parent(path);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  if (s == nullptr) return false;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, (rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
  const bool ok = IMG_SaveJPG(s, path.c_str(), 90) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// A one-row PNG without an alpha channel, one 0xRRGGBB colour per pixel: such
// pictures get their see-through pixels from the colour key alone.
inline bool write_rgb_row_png(const std::string& path, const std::vector<uint32_t>& colours) {
  make_parent(path);
  const int w = static_cast<int>(colours.size());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, 1, 24, SDL_PIXELFORMAT_RGB24);
  if (s == nullptr) return false;
  auto* px = static_cast<uint8_t*>(s->pixels);
  for (int x = 0; x < w; ++x) {
    px[3 * x] = static_cast<uint8_t>(colours[static_cast<size_t>(x)] >> 16);
    px[3 * x + 1] = static_cast<uint8_t>(colours[static_cast<size_t>(x)] >> 8);
    px[3 * x + 2] = static_cast<uint8_t>(colours[static_cast<size_t>(x)]);
  }
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// Every file load_character_images reads for Hollin (id 0): seven expression
// files (Surprise twice), Orrel's two, the four single pictures, the two
// spell-name sheets and the eight animation files, by path.
inline std::vector<std::string> hollin_files() {
  std::vector<std::string> files;
  for (const char* name : {"HollinSurprise", "HollinSmile", "HollinCry", "HollinAngry", "HollinSenyo",
                           "Hollinlose", "OrrelStand1", "OrrelSmile1", "Hollin_Field", "Hollin_Face",
                           "Hollin_GSCA", "Hollin_SDodai", "Hollin_SName", "Hollin_SNameR"})
    files.push_back(std::string("Data/") + name + ".png");
  for (int i = 1; i <= 8; ++i) files.push_back("Data/hollinanime" + std::to_string(i) + ".png");
  std::sort(files.begin(), files.end());
  return files;
}

// Writes them: the spell-name sheets 550 x 200 (five cells), the rest 8 x 8.
inline void write_hollin_files() {
  for (const std::string& path : hollin_files()) {
    const bool sheet = path.find("_SName") != std::string::npos;
    write_png(path, sheet ? 550 : 8, sheet ? 200 : 8);
  }
}

// A short 16-bit mono WAV (a tenth of a second of a square wave).
inline bool write_wav(const std::string& path) {
  make_parent(path);
  const uint32_t rate = 22050;
  const uint32_t samples = rate / 10;
  std::vector<int16_t> data(samples);
  for (uint32_t i = 0; i < samples; ++i) data[i] = (i / 50) % 2 ? 8000 : -8000;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const uint32_t bytes = samples * 2;
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  std::fwrite(data.data(), 2, samples, f);
  std::fclose(f);
  return true;
}

// Writes a file for an entry of the loader's list: grids at their full sheet
// size, single pictures as small squares in the format their name gives
// (the only one they are read as), sounds as WAV data (the platform tells
// sound formats apart by content, so .ogg names work too).
inline bool write_entry_file(const AssetEntry& e) {
  switch (e.kind) {
    case AssetKind::Image:
      return std::string(e.path).ends_with(".jpg") ? write_jpeg(e.path, 6, 4) : write_png(e.path, 6, 4);
    case AssetKind::ImageGrid:
      return write_png(e.path, e.across * e.cell_w, e.down * e.cell_h);
    case AssetKind::SoundEffect:
    case AssetKind::Music:
      return write_wav(e.path);
  }
  return false;
}

// Every headless log entry of one operation.
inline std::vector<headless::LogEntry> log_of(const char* op) {
  std::vector<headless::LogEntry> out;
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == op) out.push_back(e);
  return out;
}

}  // namespace loader_test
