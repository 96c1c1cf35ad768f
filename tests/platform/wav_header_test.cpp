// The samples a WAV's header promises, held against what SDL's reader then
// decodes: never fewer bytes, and exactly as many for every file whose last
// block is whole. A header that cannot tell is refused, and SDL refuses each
// of those as well.
#include "platform/wav_header.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "support/sound_files.h"

namespace {

using platform_internal::DecodedWavBound;
using sound_files::CompandedWav;
using sound_files::ImaAdpcmWav;
using sound_files::MsAdpcmWav;
using sound_files::Put16;
using sound_files::Put32;
using sound_files::WavFormat;
using sound_files::WavHeader;

constexpr int64_t kRefused = -1;

std::vector<uint8_t> Wav(const WavFormat& format, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes = WavHeader(format, static_cast<uint32_t>(data.size()));
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

std::vector<uint8_t> Zeros(size_t n) { return std::vector<uint8_t>(n, 0); }

WavFormat Pcm(uint16_t channels, uint16_t bits) {
  return WavFormat{sound_files::kWavPcm, channels, 44100, static_cast<uint16_t>(channels * bits / 8), bits, false, {}};
}

// The extensible header naming `tag` in its subformat GUID.
WavFormat Extensible(WavFormat format, uint16_t samples_or_bits) {
  constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  const uint16_t tag = format.tag;
  format.tag = 0xFFFE;
  format.extended = true;
  format.extension.clear();
  Put16(format.extension, samples_or_bits);
  Put32(format.extension, 0);  // no channel mask
  Put16(format.extension, tag);
  format.extension.insert(format.extension.end(), std::begin(kGuidTail), std::end(kGuidTail));
  return format;
}

// A chunk of its own between the form type and the fmt chunk.
std::vector<uint8_t> WithChunkFirst(std::vector<uint8_t> wav, const char* tag, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> chunk(tag, tag + 4);
  Put32(chunk, static_cast<uint32_t>(body.size()));
  chunk.insert(chunk.end(), body.begin(), body.end());
  if (body.size() & 1) chunk.push_back(0);
  wav.insert(wav.begin() + 12, chunk.begin(), chunk.end());
  return wav;
}

// The PCM WAV with a second data chunk after its own.
std::vector<uint8_t> WithSecondData(std::vector<uint8_t> wav, size_t bytes) {
  wav.insert(wav.end(), {'d', 'a', 't', 'a'});
  Put32(wav, static_cast<uint32_t>(bytes));
  wav.resize(wav.size() + bytes, 0);
  return wav;
}

// The file with its fmt chunk's field at `at` (from the chunk's start) set.
std::vector<uint8_t> WithFmtField(std::vector<uint8_t> wav, size_t at, uint32_t value, size_t width) {
  constexpr size_t kFmtBody = 20;
  for (size_t i = 0; i < width; ++i) wav[kFmtBody + at + i] = static_cast<uint8_t>(value >> (8 * i));
  return wav;
}

struct HeaderCase {
  const char* name;
  std::vector<uint8_t> file;
  int64_t bound;      // the bytes promised, or kRefused
  int64_t sdl_bytes;  // the bytes SDL decodes, or kRefused
};

TEST(WavHeaderTest, ThePromiseIsWhatSdlDecodesAndNeverLess) {
  const std::vector<uint8_t> pcm16 = Wav(Pcm(1, 16), Zeros(2000));
  const HeaderCase cases[] = {
      // Sample by sample: frames of the data's whole blocks, each sample
      // widened to what SDL hands back.
      {"16-bit PCM, 1000 frames", pcm16, 2000, 2000},
      {"8-bit stereo PCM, 1000 frames", Wav(Pcm(2, 8), Zeros(2000)), 2000, 2000},
      {"24-bit PCM, 1000 frames widened to 32 bits", Wav(Pcm(1, 24), Zeros(3000)), 4000, 4000},
      {"32-bit stereo PCM, 500 frames", Wav(Pcm(2, 32), Zeros(4000)), 4000, 4000},
      {"float, 1000 frames", Wav(WavFormat{sound_files::kWavFloat, 1, 44100, 4, 32, false, {}}, Zeros(4000)), 4000,
       4000},
      {"mu-law, 1000 bytes widened to 16 bits", Wav(CompandedWav(sound_files::kWavMuLaw, 44100), Zeros(1000)), 2000,
       2000},
      {"stereo A-law, 500 frames",
       Wav(WavFormat{sound_files::kWavALaw, 2, 44100, 2, 8, true, {}}, Zeros(1000)), 2000, 2000},
      // In blocks: whole blocks times the frames a block tells, or holds
      // when it tells none: 1 + 8 bits x 4 bytes / 4 bits for IMA's block of
      // 8 bytes, 2 + 8 x 4 / 4 for the Microsoft block of 11.
      {"IMA ADPCM, 250 blocks of 8 bytes telling 8 frames", Wav(ImaAdpcmWav(44100, 8, 8), Zeros(2000)), 4000, 4000},
      {"IMA ADPCM, 250 blocks holding 9 frames", Wav(ImaAdpcmWav(44100, 8, 0), Zeros(2000)), 4500, 4500},
      {"IMA ADPCM without an extension: its blocks hold 9 frames",
       Wav(WavFormat{sound_files::kWavImaAdpcm, 1, 44100, 8, 4, false, {}}, Zeros(2000)), 4500, 4500},
      {"stereo IMA ADPCM, 125 blocks of 16 bytes holding 9 frames",
       Wav(WavFormat{sound_files::kWavImaAdpcm, 2, 44100, 16, 4, true, {0, 0}}, Zeros(2000)), 4500, 4500},
      // SDL drops a last block cut short; it counts whole here.
      {"IMA ADPCM, 250 blocks and 5 bytes", Wav(ImaAdpcmWav(44100, 8, 8), Zeros(2005)), 4016, 4000},
      {"Microsoft ADPCM, 200 blocks of 11 bytes telling 8 frames", Wav(MsAdpcmWav(44100, 11, 8), Zeros(2200)), 3200,
       3200},
      {"Microsoft ADPCM, 200 blocks holding 10 frames", Wav(MsAdpcmWav(44100, 11, 0), Zeros(2200)), 4000, 4000},
      {"extensible 16-bit PCM", Wav(Extensible(Pcm(1, 16), 16), Zeros(2000)), 2000, 2000},
      {"extensible IMA ADPCM telling 8 frames", Wav(Extensible(ImaAdpcmWav(44100, 8, 8), 8), Zeros(2000)), 4000,
       4000},
      // Found where SDL finds them.
      {"the form type without the RIFF header", std::vector<uint8_t>(pcm16.begin() + 8, pcm16.end()), 2000, 2000},
      {"an odd chunk and its pad byte before fmt", WithChunkFirst(pcm16, "LIST", Zeros(3)), 2000, 2000},
      {"a second data chunk after the first", WithSecondData(Wav(Pcm(1, 16), Zeros(100)), 4000), 100, 100},
      {"a data chunk claiming more than the file holds",
       [] {
         std::vector<uint8_t> wav = WavHeader(Pcm(1, 16), 100000);
         wav.resize(wav.size() + 2000, 0);
         return wav;
       }(),
       2000, 2000},
      // Nothing to bound by, or nothing SDL reads.
      {"no channels", WithFmtField(pcm16, 2, 0, 2), kRefused, kRefused},
      {"256 channels", WithFmtField(pcm16, 2, 256, 2), kRefused, kRefused},
      {"no rate", WithFmtField(pcm16, 4, 0, 4), kRefused, kRefused},
      {"a rate past what a spec holds", WithFmtField(pcm16, 4, 0x80000000u, 4), kRefused, kRefused},
      {"no block alignment", WithFmtField(pcm16, 12, 0, 2), kRefused, kRefused},
      {"no bits per sample", WithFmtField(pcm16, 14, 0, 2), kRefused, kRefused},
      {"12-bit PCM", WithFmtField(pcm16, 14, 12, 2), kRefused, kRefused},
      {"an MPEG tag", WithFmtField(pcm16, 0, 0x55, 2), kRefused, kRefused},
      {"an extensible header naming no known GUID",
       [] {
         std::vector<uint8_t> wav = Wav(Extensible(Pcm(1, 16), 16), Zeros(2000));
         wav[20 + 24 + 15] ^= 0xFF;
         return wav;
       }(),
       kRefused, kRefused},
      {"IMA ADPCM telling 10 frames in a block holding 9", Wav(ImaAdpcmWav(44100, 8, 10), Zeros(2000)), kRefused,
       kRefused},
      {"IMA ADPCM, a block smaller than its header", Wav(ImaAdpcmWav(44100, 2, 0), Zeros(2000)), kRefused, kRefused},
      {"Microsoft ADPCM telling 11 frames in a block holding 10", Wav(MsAdpcmWav(44100, 11, 11), Zeros(2200)),
       kRefused, kRefused},
      {"no data chunk", std::vector<uint8_t>(pcm16.begin(), pcm16.begin() + 36), kRefused, kRefused},
      {"no fmt chunk",
       [] {
         std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a'};
         Put32(wav, 2000);
         wav.resize(wav.size() + 2000, 0);
         return wav;
       }(),
       kRefused, kRefused},
      {"a fmt chunk of 14 bytes",
       [] {
         std::vector<uint8_t> wav = Wav(Pcm(1, 16), Zeros(2000));
         wav[16] = 14;
         wav.erase(wav.begin() + 34, wav.begin() + 36);
         return wav;
       }(),
       kRefused, kRefused},
      {"a big-endian RIFX file",
       [&] {
         std::vector<uint8_t> wav = pcm16;
         wav[3] = 'X';
         return wav;
       }(),
       kRefused, kRefused},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bound = DecodedWavBound(c.file);
    EXPECT_EQ(bound ? static_cast<int64_t>(bound->bytes) : kRefused, c.bound);
    SDL_AudioSpec spec{};
    Uint8* decoded = nullptr;
    Uint32 length = 0;
    const bool read = SDL_LoadWAV_RW(SDL_RWFromConstMem(c.file.data(), static_cast<int>(c.file.size())), 1, &spec,
                                     &decoded, &length) != nullptr;
    EXPECT_EQ(read ? static_cast<int64_t>(length) : kRefused, c.sdl_bytes);
    if (read && bound) {
      EXPECT_EQ(bound->format, spec.format);
      EXPECT_EQ(bound->channels, spec.channels);
      EXPECT_EQ(bound->rate, spec.freq);
    }
    if (read) SDL_FreeWAV(decoded);
  }
}

}  // namespace
