#include "platform/png_reader.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform_internal {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr int kColourRgb = 2;
constexpr int kColourRgba = 6;
// Far beyond any picture of the game; keeps w * h * 4 well inside size_t.
constexpr uint32_t kMostSide = 1u << 14;

uint32_t BigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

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

uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the row's filter in place; `up` is the row above, unfiltered (zeros
// for the first row).
bool Unfilter(uint8_t type, uint8_t* row, const uint8_t* up, size_t n, size_t bpp) {
  switch (type) {
    case 0:
      return true;
    case 1:
      for (size_t i = bpp; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + up[i]);
      return true;
    case 3:
      for (size_t i = 0; i < n; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        row[i] = static_cast<uint8_t>(row[i] + ((left + up[i]) >> 1));
      }
      return true;
    case 4:
      for (size_t i = 0; i < n; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int corner = i >= bpp ? up[i - bpp] : 0;
        row[i] = static_cast<uint8_t>(row[i] + Paeth(left, up[i], corner));
      }
      return true;
    default:
      return false;
  }
}

void ToWords(const uint8_t* row, uint32_t* out, int w, bool alpha) {
  if (alpha) {
    for (int x = 0; x < w; ++x) {
      uint32_t p;  // bytes R G B A: 0xAABBGGRR
      std::memcpy(&p, row + 4 * static_cast<size_t>(x), sizeof p);
      out[x] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
    }
    return;
  }
  for (int x = 0; x < w; ++x) {
    const uint8_t* s = row + 3 * static_cast<size_t>(x);
    out[x] = 0xff000000u | (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
  }
}

// Inflates the image data row by row into the words. The zlib wrapper's
// header is checked by hand and its checksum left out: the checksum costs
// as much as inflating the level-1 data of the game's own files, and damaged
// data still shows as a bad or short stream.
class RowInflater {
 public:
  RowInflater(int w, int h, bool alpha)
      : w_(w), h_(h), alpha_(alpha), bpp_(alpha ? 4 : 3), stride_(bpp_ * static_cast<size_t>(w) + 1) {
    rows_[0].assign(stride_, 0);
    rows_[1].assign(stride_, 0);
    started_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;
  }
  ~RowInflater() {
    if (started_) inflateEnd(&z_);
  }
  RowInflater(const RowInflater&) = delete;
  RowInflater& operator=(const RowInflater&) = delete;

  bool Feed(const uint8_t* data, size_t n, uint32_t* pixels) {
    if (!started_) return false;
    if (header_seen_ < 2) {
      while (n > 0 && header_seen_ < 2) header_[header_seen_++] = *data++, --n;
      if (header_seen_ == 2 && !HeaderFits()) return false;
    }
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(n);
    while (z_.avail_in > 0 && row_ < h_) {
      uint8_t* cur = rows_[row_ % 2].data();
      z_.next_out = cur + filled_;
      z_.avail_out = static_cast<uInt>(stride_ - filled_);
      const int r = inflate(&z_, Z_NO_FLUSH);
      if (r != Z_OK && r != Z_STREAM_END) return false;
      filled_ = stride_ - z_.avail_out;
      if (filled_ == stride_) {
        const uint8_t* up = rows_[(row_ + 1) % 2].data() + 1;
        if (!Unfilter(cur[0], cur + 1, row_ == 0 ? zeros() : up, stride_ - 1, bpp_)) return false;
        ToWords(cur + 1, pixels + static_cast<size_t>(row_) * static_cast<size_t>(w_), w_, alpha_);
        filled_ = 0;
        ++row_;
      }
      if (r == Z_STREAM_END) break;
    }
    return true;
  }

  bool Complete() const { return row_ == h_; }

 private:
  bool HeaderFits() const {
    const bool deflate = (header_[0] & 0x0f) == 8 && (header_[0] >> 4) <= 7;
    const bool checked = ((header_[0] << 8) | header_[1]) % 31 == 0;
    const bool no_dictionary = (header_[1] & 0x20) == 0;
    return deflate && checked && no_dictionary;
  }
  const uint8_t* zeros() {
    if (zero_row_.empty()) zero_row_.assign(stride_, 0);
    return zero_row_.data();
  }

  const int w_;
  const int h_;
  const bool alpha_;
  const size_t bpp_;
  const size_t stride_;
  z_stream z_{};
  bool started_ = false;
  uint8_t header_[2] = {};
  int header_seen_ = 0;
  std::vector<uint8_t> rows_[2];
  std::vector<uint8_t> zero_row_;
  size_t filled_ = 0;
  int row_ = 0;
};

}  // namespace

PngRead ReadPng(const std::string& path, PngPixels* out) {
  std::vector<uint8_t> file;
  if (!ReadFile(path, &file)) return PngRead::Other;
  if (file.size() < sizeof kSignature + 25 || std::memcmp(file.data(), kSignature, sizeof kSignature) != 0)
    return PngRead::Other;
  const uint8_t* at = file.data() + sizeof kSignature;
  const uint8_t* const end = file.data() + file.size();
  // The header comes first: 13 bytes of width, height, depth, colour type,
  // compression, filter method and interlacing.
  if (BigEndian(at) != 13 || std::memcmp(at + 4, "IHDR", 4) != 0) return PngRead::Other;
  const uint8_t* ihdr = at + 8;
  const uint32_t w = BigEndian(ihdr);
  const uint32_t h = BigEndian(ihdr + 4);
  const int colour = ihdr[9];
  if (ihdr[8] != 8 || (colour != kColourRgb && colour != kColourRgba) || ihdr[10] != 0 || ihdr[11] != 0 ||
      ihdr[12] != 0) {
    return PngRead::Other;
  }
  if (w == 0 || h == 0 || w > kMostSide || h > kMostSide) return PngRead::Broken;
  at += 12 + 13;

  const bool alpha = colour == kColourRgba;
  PixelMemory pixels(static_cast<size_t>(w) * h);
  RowInflater inflater(static_cast<int>(w), static_cast<int>(h), alpha);
  while (end - at >= 12) {
    const uint32_t length = BigEndian(at);
    if (length > static_cast<size_t>(end - at) - 12) return PngRead::Broken;
    const uint8_t* type = at + 4;
    const uint8_t* data = at + 8;
    // A colour key of the file's own: SDL turns it into transparency.
    if (std::memcmp(type, "tRNS", 4) == 0) return PngRead::Other;
    if (std::memcmp(type, "IDAT", 4) == 0 && !inflater.Feed(data, length, pixels.get())) return PngRead::Broken;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    at += 12 + length;
  }
  if (!inflater.Complete()) return PngRead::Broken;
  out->w = static_cast<int>(w);
  out->h = static_cast<int>(h);
  out->has_alpha = alpha;
  out->pixels = std::move(pixels);
  return PngRead::Done;
}

}  // namespace platform_internal
