// JPEGs put together byte by byte. Progressive grey ones: every coefficient
// 0, so every pixel decodes to the middle grey 128, in one DC scan followed by
// as many AC scans as a test asks for; each AC scan only skips every block
// with end-of-band runs, a few bytes however large the picture. And flat
// baseline ones of any number of components, each one value all over, with
// the segment Adobe applications write (which says the components are stored
// as they are: RGB, or CMYK as the inks' complements).
#pragma once

#include <cstdint>
#include <vector>

namespace jpeg_builder {

inline void Put16(std::vector<uint8_t>& to, uint32_t v) {
  to.push_back(static_cast<uint8_t>(v >> 8));
  to.push_back(static_cast<uint8_t>(v));
}

inline void Segment(std::vector<uint8_t>& to, uint8_t marker, const std::vector<uint8_t>& data) {
  to.push_back(0xff);
  to.push_back(marker);
  Put16(to, static_cast<uint32_t>(data.size() + 2));
  to.insert(to.end(), data.begin(), data.end());
}

// Bits written high first; a byte 0xff is followed by a stuffed 0, and the
// last byte is filled with ones.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Put(uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) {
      byte_ = static_cast<uint8_t>(byte_ << 1 | ((bits >> i) & 1u));
      if (++filled_ == 8) Flush();
    }
  }
  void End() {
    while (filled_ != 0) Put(1, 1);
  }

 private:
  void Flush() {
    out_.push_back(byte_);
    if (byte_ == 0xff) out_.push_back(0);
    byte_ = 0;
    filled_ = 0;
  }
  std::vector<uint8_t>& out_;
  uint8_t byte_ = 0;
  int filled_ = 0;
};

inline void Scan(std::vector<uint8_t>& out, uint8_t first, uint8_t last) {
  Segment(out, 0xda, {1, 1, 0x00, first, last, 0x00});
}

inline std::vector<uint8_t> ProgressiveGrey(uint16_t w, uint16_t h, int scans) {
  std::vector<uint8_t> out = {0xff, 0xd8};
  std::vector<uint8_t> table(65, 1);
  table[0] = 0;  // table 0 of 8-bit entries, all 1
  Segment(out, 0xdb, table);
  std::vector<uint8_t> frame = {8};
  Put16(frame, h);
  Put16(frame, w);
  frame.insert(frame.end(), {1, 1, 0x11, 0});
  Segment(out, 0xc2, frame);
  // DC: one code, "0", for a difference of category 0.
  std::vector<uint8_t> dc = {0x00, 1};
  dc.resize(17, 0);
  dc.push_back(0x00);
  Segment(out, 0xc4, dc);
  // AC: end-of-band runs of 2^n blocks and more (n 0..14), four-bit codes n.
  std::vector<uint8_t> ac = {0x10, 0, 0, 0, 15};
  ac.resize(17, 0);
  for (uint8_t n = 0; n <= 14; ++n) ac.push_back(static_cast<uint8_t>(n << 4));
  Segment(out, 0xc4, ac);

  const uint32_t blocks = ((w + 7u) / 8u) * ((h + 7u) / 8u);
  Scan(out, 0, 0);
  {
    BitWriter bits(out);
    for (uint32_t b = 0; b < blocks; ++b) bits.Put(0, 1);
    bits.End();
  }
  for (int s = 1; s < scans; ++s) {
    Scan(out, 1, 63);
    BitWriter bits(out);
    for (uint32_t left = blocks; left > 0;) {
      const uint32_t run = left < 32767u ? left : 32767u;
      int n = 0;
      while ((run >> (n + 1)) != 0) ++n;
      bits.Put(static_cast<uint32_t>(n), 4);
      bits.Put(run - (1u << n), n);
      left -= run;
    }
    bits.End();
  }
  out.insert(out.end(), {0xff, 0xd9});
  return out;
}

// A baseline JPEG whose component i is values[i] in every pixel: a block's
// only coefficient is its DC, 8 * (value - 128) at quantisation 1, so the
// decoder gives the value back exactly.
inline std::vector<uint8_t> FlatWithAdobeSegment(uint16_t w, uint16_t h, const std::vector<uint8_t>& values) {
  std::vector<uint8_t> out = {0xff, 0xd8};
  // "Adobe", version 100, no flags, transform 0: components as stored.
  Segment(out, 0xee, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0});
  std::vector<uint8_t> table(65, 1);
  table[0] = 0;
  Segment(out, 0xdb, table);
  std::vector<uint8_t> frame = {8};
  Put16(frame, h);
  Put16(frame, w);
  frame.push_back(static_cast<uint8_t>(values.size()));
  for (size_t c = 0; c < values.size(); ++c) frame.insert(frame.end(), {static_cast<uint8_t>(c + 1), 0x11, 0});
  Segment(out, 0xc0, frame);
  // DC: differences of categories 0 to 11, code k for category k in four
  // bits. AC: only the end of the block, code "0".
  std::vector<uint8_t> dc = {0x00, 0, 0, 0, 12};
  dc.resize(17, 0);
  for (uint8_t k = 0; k < 12; ++k) dc.push_back(k);
  Segment(out, 0xc4, dc);
  std::vector<uint8_t> ac = {0x10, 1};
  ac.resize(17, 0);
  ac.push_back(0x00);
  Segment(out, 0xc4, ac);
  std::vector<uint8_t> scan = {static_cast<uint8_t>(values.size())};
  for (size_t c = 0; c < values.size(); ++c) scan.insert(scan.end(), {static_cast<uint8_t>(c + 1), 0x00});
  scan.insert(scan.end(), {0, 63, 0});
  Segment(out, 0xda, scan);
  {
    BitWriter bits(out);
    const uint32_t blocks = ((w + 7u) / 8u) * ((h + 7u) / 8u);
    for (uint32_t b = 0; b < blocks; ++b) {
      for (const uint8_t value : values) {
        // Each DC is coded as the difference from the one before: the value
        // in the first block, nothing after it.
        const int diff = b == 0 ? 8 * (value - 128) : 0;
        const uint32_t magnitude = static_cast<uint32_t>(diff < 0 ? -diff : diff);
        int category = 0;
        while ((magnitude >> category) != 0) ++category;
        bits.Put(static_cast<uint32_t>(category), 4);
        // A negative difference is sent as its ones' complement.
        bits.Put(static_cast<uint32_t>(diff < 0 ? diff + (1 << category) - 1 : diff), category);
        bits.Put(0, 1);
      }
    }
    bits.End();
  }
  out.insert(out.end(), {0xff, 0xd9});
  return out;
}

}  // namespace jpeg_builder
