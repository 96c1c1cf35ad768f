// PNG files put together byte by byte, of any colour type, bit depth and
// interlace, so that a test shows exactly what a file holds: its samples,
// its row filters, its chunks and where they are cut or split.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace png_builder {

enum Colour : uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

inline int Channels(int colour) {
  switch (colour) {
    case kGrey:
    case kPalette:
      return 1;
    case kGreyAlpha:
      return 2;
    case kRgb:
      return 3;
    default:
      return 4;
  }
}

struct PngFile {
  int colour = kRgba;
  int depth = 8;
  int interlace = 0;
  uint32_t w = 5;
  uint32_t h = 5;
  // The header's claims, when they differ from the data's size.
  std::optional<uint32_t> claimed_w;
  std::optional<uint32_t> claimed_h;
  // Sample c (0..channels - 1, a palette index for kPalette) of pixel (x, y),
  // within the bit depth.
  std::function<uint32_t(uint32_t x, uint32_t y, int c)> sample;
  std::vector<int> filters = {0, 1, 2, 3, 4};  // filter type of row y, cycled
  std::vector<uint8_t> palette;                // R G B per entry, a PLTE chunk when not empty
  std::vector<uint8_t> trns;                   // a tRNS chunk's data, when not empty
  size_t cut_data = 0;                         // leave this many bytes off the end of the deflated data
  size_t split_at = 0;                         // the data in two IDAT chunks, the first this long
  bool dictionary = false;                     // the zlib header claims a preset dictionary
  size_t rows_kept = SIZE_MAX;                 // deflate only this many rows of the data
  // A chunk of this type (this many times) before the data, or between the
  // two data chunks when they are split.
  const char* extra = nullptr;
  std::vector<uint8_t> extra_data;
  int extra_count = 1;
};

inline void Put32(std::vector<uint8_t>& to, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<uint8_t>(v >> shift));
}

inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, static_cast<uint32_t>(crc32(0, out.data() + at, static_cast<uInt>(out.size() - at))));
}

inline int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row of samples packed at the file's depth: sub-byte samples from the
// high bits of each byte down, 16-bit ones high byte first.
inline std::vector<uint8_t> PackRow(const PngFile& f, uint32_t y, uint32_t x0, uint32_t step, uint32_t count) {
  const int channels = Channels(f.colour);
  std::vector<uint8_t> row((static_cast<size_t>(count) * channels * f.depth + 7) / 8, 0);
  size_t bit = 0;
  for (uint32_t i = 0; i < count; ++i) {
    for (int c = 0; c < channels; ++c) {
      const uint32_t v = f.sample(x0 + i * step, y, c);
      if (f.depth == 16) {
        row[bit / 8] = static_cast<uint8_t>(v >> 8);
        row[bit / 8 + 1] = static_cast<uint8_t>(v);
      } else if (f.depth == 8) {
        row[bit / 8] = static_cast<uint8_t>(v);
      } else {
        // Bit by bit: sub-byte samples, and depths no file may have.
        for (int b = f.depth - 1; b >= 0; --b) {
          const size_t at = bit + static_cast<size_t>(f.depth - 1 - b);
          if ((v >> b) & 1u) row[at / 8] |= static_cast<uint8_t>(0x80u >> (at % 8));
        }
      }
      bit += static_cast<size_t>(f.depth);
    }
  }
  return row;
}

// Appends the row with its filter type in front, predicted from the row
// above it (`up`, empty for a first row).
inline void FilterRow(std::vector<uint8_t>& raw, const std::vector<uint8_t>& row, std::vector<uint8_t>& up, int filter,
                      int bpp) {
  if (up.size() != row.size()) up.assign(row.size(), 0);
  raw.push_back(static_cast<uint8_t>(filter));
  for (size_t i = 0; i < row.size(); ++i) {
    const int left = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
    const int corner = i >= static_cast<size_t>(bpp) ? up[i - bpp] : 0;
    const int predictions[] = {0, left, up[i], (left + up[i]) / 2, Paeth(left, up[i], corner), 0};
    raw.push_back(static_cast<uint8_t>(row[i] - predictions[filter < 5 ? filter : 5]));
  }
  up = row;
}

// The rows as the file stores them: the whole picture, or its seven
// interlace passes one after another.
inline std::vector<uint8_t> Scanlines(const PngFile& f) {
  const int bpp = std::max(1, Channels(f.colour) * f.depth / 8);
  std::vector<uint8_t> raw;
  std::vector<uint8_t> up;
  size_t rows = 0;
  const auto add = [&](uint32_t y, uint32_t x0, uint32_t step, uint32_t count) {
    if (rows++ >= f.rows_kept) return;
    FilterRow(raw, PackRow(f, y, x0, step, count), up,
              f.filters[static_cast<size_t>(y) % f.filters.size()], bpp);
  };
  if (f.interlace == 0) {
    for (uint32_t y = 0; y < f.h; ++y) add(y, 0, 1, f.w);
    return raw;
  }
  struct Pass {
    uint32_t x0, y0, dx, dy;
  };
  constexpr Pass kPasses[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  for (const Pass& p : kPasses) {
    if (p.x0 >= f.w) continue;
    const uint32_t count = (f.w - p.x0 + p.dx - 1) / p.dx;
    up.clear();
    for (uint32_t y = p.y0; y < f.h; y += p.dy) add(y, p.x0, p.dx, count);
  }
  return raw;
}

inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw, int level) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level);
  packed.resize(size);
  return packed;
}

inline std::vector<uint8_t> Header(const PngFile& f) {
  std::vector<uint8_t> header;
  Put32(header, f.claimed_w.value_or(f.w));
  Put32(header, f.claimed_h.value_or(f.h));
  header.insert(header.end(), {static_cast<uint8_t>(f.depth), static_cast<uint8_t>(f.colour), 0, 0,
                               static_cast<uint8_t>(f.interlace)});
  return header;
}

inline const std::vector<uint8_t> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

inline std::vector<uint8_t> Build(const PngFile& f) {
  std::vector<uint8_t> packed = Deflate(Scanlines(f), 6);
  packed.resize(packed.size() - f.cut_data);
  if (f.dictionary) {
    packed[1] |= 0x20;
    packed[1] = static_cast<uint8_t>(packed[1] - ((packed[0] << 8 | packed[1]) % 31));
  }
  std::vector<uint8_t> out = kSignature;
  Chunk(out, "IHDR", Header(f));
  if (!f.palette.empty()) Chunk(out, "PLTE", f.palette);
  if (!f.trns.empty()) Chunk(out, "tRNS", f.trns);
  const auto extra = [&] {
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

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace png_builder
