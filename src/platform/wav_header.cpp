#include "platform/wav_header.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

namespace platform_internal {

namespace {

// Format tags the reader reads; the extensible one names the real tag in a
// GUID further on.
constexpr uint16_t kPcm = 0x0001;
constexpr uint16_t kMsAdpcm = 0x0002;
constexpr uint16_t kIeeeFloat = 0x0003;
constexpr uint16_t kALaw = 0x0006;
constexpr uint16_t kMuLaw = 0x0007;
constexpr uint16_t kImaAdpcm = 0x0011;
constexpr uint16_t kExtensible = 0xFFFE;

// Where the fields of a fmt chunk lie.
constexpr size_t kTagAt = 0;
constexpr size_t kChannelsAt = 2;
constexpr size_t kRateAt = 4;
constexpr size_t kBlockAlignAt = 12;
constexpr size_t kBitsAt = 14;
constexpr size_t kExtraSizeAt = 16;
constexpr size_t kSamplesPerBlockAt = 18;
constexpr size_t kSubFormatAt = 24;
// Every format the reader reads needs the fields up to the bits per sample.
// A block's samples are told only by an extension of two bytes at least;
// the extensible header is an extension of 22 bytes, whose subformat GUID
// ends the same way for every tag it names.
constexpr size_t kPlainFmtBytes = 16;
constexpr size_t kSamplesPerBlockEnd = kSamplesPerBlockAt + 2;
constexpr uint16_t kLeastExtraForSamplesPerBlock = 2;
constexpr size_t kExtensibleFmtBytes = 40;
constexpr uint16_t kExtensibleExtraBytes = 22;
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The reader's own limits on the fields, those of an SDL_AudioSpec.
constexpr uint32_t kMostChannels = 255;
constexpr uint32_t kMostRate = INT_MAX;

// Formats decoded sample by sample: the bits a sample has in the file, and
// what the reader widens it to (24 bits to 32, a companded byte to 16 bits).
struct SampleCoding {
  uint16_t tag;
  uint16_t bits;
  SDL_AudioFormat decoded;
};
constexpr SampleCoding kSampleCodings[] = {
    {kPcm, 8, AUDIO_U8},          {kPcm, 16, AUDIO_S16LSB},  {kPcm, 24, AUDIO_S32LSB},  {kPcm, 32, AUDIO_S32LSB},
    {kIeeeFloat, 32, AUDIO_F32LSB}, {kALaw, 8, AUDIO_S16SYS}, {kMuLaw, 8, AUDIO_S16SYS},
};

// Formats coded in blocks of 4-bit samples, decoded to 16 bits: each block
// opens with a header per channel that holds its first frames whole.
struct BlockCoding {
  uint16_t tag;
  uint32_t header_bytes_per_channel;
  uint32_t frames_in_header;
};
constexpr BlockCoding kBlockCodings[] = {{kMsAdpcm, 7, 2}, {kImaAdpcm, 4, 1}};
constexpr uint32_t kBlockSampleBits = 4;

uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32At(const uint8_t* p) { return U16At(p) | static_cast<uint32_t>(U16At(p + 2)) << 16; }

// Where a chunk's bytes start, and how many of them the file holds.
struct Chunk {
  size_t at = 0;
  size_t bytes = 0;
};

// The first fmt and the first data chunk, stepping from chunk to chunk as
// the reader does: a chunk of odd length is followed by a pad byte. The
// reader also takes a file that opens with the form type, without the RIFF
// header before it.
bool FindChunks(const std::vector<uint8_t>& file, Chunk& fmt, Chunk& data) {
  const auto tag_at = [&](size_t at, const char* tag) {
    return file.size() >= at + 4 && std::memcmp(file.data() + at, tag, 4) == 0;
  };
  size_t at = 0;
  if (tag_at(0, "RIFF") && tag_at(8, "WAVE")) {
    at = 12;
  } else if (tag_at(0, "WAVE")) {
    at = 4;
  } else {
    return false;
  }
  bool have_fmt = false;
  bool have_data = false;
  while (!(have_fmt && have_data) && file.size() - at >= 8) {
    const uint32_t length = U32At(file.data() + at + 4);
    const size_t body = at + 8;
    const Chunk chunk{body, std::min<size_t>(length, file.size() - body)};
    if (!have_fmt && tag_at(at, "fmt ")) {
      fmt = chunk;
      have_fmt = true;
    } else if (!have_data && tag_at(at, "data")) {
      data = chunk;
      have_data = true;
    }
    const uint64_t next = uint64_t{body} + length + (length & 1);
    if (next > file.size()) break;
    at = static_cast<size_t>(next);
  }
  return have_fmt && have_data;
}

}  // namespace

std::optional<WavSamples> DecodedWavBound(const std::vector<uint8_t>& file) {
  Chunk fmt_chunk;
  Chunk data;
  if (!FindChunks(file, fmt_chunk, data) || fmt_chunk.bytes < kPlainFmtBytes) return std::nullopt;
  const uint8_t* const fmt = file.data() + fmt_chunk.at;
  const auto has = [&](size_t end) { return fmt_chunk.bytes >= end; };
  uint16_t tag = U16At(fmt + kTagAt);
  const uint32_t channels = U16At(fmt + kChannelsAt);
  const uint32_t rate = U32At(fmt + kRateAt);
  const uint32_t block_align = U16At(fmt + kBlockAlignAt);
  const uint16_t bits = U16At(fmt + kBitsAt);
  const uint16_t extra = has(kExtraSizeAt + 2) ? U16At(fmt + kExtraSizeAt) : 0;
  if (tag == kExtensible) {
    if (!has(kExtensibleFmtBytes) || extra < kExtensibleExtraBytes ||
        std::memcmp(fmt + kSubFormatAt + 2, kSubFormatTail, sizeof kSubFormatTail) != 0)
      return std::nullopt;
    tag = U16At(fmt + kSubFormatAt);
  }
  if (channels == 0 || channels > kMostChannels || rate == 0 || rate > kMostRate || bits == 0 || block_align == 0)
    return std::nullopt;
  WavSamples samples;
  samples.channels = static_cast<int>(channels);
  samples.rate = static_cast<int>(rate);
  uint64_t frames = 0;
  const auto* sample_coding = std::find_if(std::begin(kSampleCodings), std::end(kSampleCodings),
                                           [&](const SampleCoding& c) { return c.tag == tag && c.bits == bits; });
  const auto* block_coding = std::find_if(std::begin(kBlockCodings), std::end(kBlockCodings),
                                          [&](const BlockCoding& c) { return c.tag == tag; });
  if (sample_coding != std::end(kSampleCodings)) {
    samples.format = sample_coding->decoded;
    frames = data.bytes / block_align;
  } else if (block_coding != std::end(kBlockCodings) && bits == kBlockSampleBits) {
    const uint32_t header_bytes = block_coding->header_bytes_per_channel * channels;
    if (block_align < header_bytes) return std::nullopt;
    // A block the encoder filled; the header may tell of fewer frames, never
    // of more.
    const uint64_t filled =
        uint64_t{block_align - header_bytes} * 8 / (kBlockSampleBits * channels) + block_coding->frames_in_header;
    const uint16_t told = has(kSamplesPerBlockEnd) && extra >= kLeastExtraForSamplesPerBlock
                              ? U16At(fmt + kSamplesPerBlockAt)
                              : uint16_t{0};
    const uint64_t per_block = told != 0 ? told : filled;
    if (per_block > filled) return std::nullopt;
    // A last block cut short counts whole: the reader drops it unless told
    // otherwise (SDL_WAVE_TRUNCATION), and then decodes no more than a block.
    frames = (data.bytes + block_align - 1) / block_align * per_block;
    samples.format = AUDIO_S16SYS;
  } else {
    return std::nullopt;
  }
  samples.bytes = frames * channels * (SDL_AUDIO_BITSIZE(samples.format) / 8);
  return samples;
}

}  // namespace platform_internal
