// Sound files for tests and benchmarks: WAV (PCM, IEEE float, A-law, mu-law,
// IMA and Microsoft ADPCM) and Ogg Vorbis written on the spot. Each writer is
// false when the file cannot be written.
#pragma once

#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace sound_files {

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xffffu);
  Put16(out, v >> 16);
}

// Format tags of the fmt chunk.
constexpr uint16_t kWavPcm = 1;
constexpr uint16_t kWavMsAdpcm = 2;
constexpr uint16_t kWavFloat = 3;
constexpr uint16_t kWavALaw = 6;
constexpr uint16_t kWavMuLaw = 7;
constexpr uint16_t kWavImaAdpcm = 0x11;

// The fields of a fmt chunk. An extended one goes on with the extension's
// size (cbSize) and the extension; PCM's chunk has neither.
struct WavFormat {
  uint16_t tag = kWavPcm;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t block_align = 2;
  uint16_t bits = 16;
  bool extended = false;
  std::vector<uint8_t> extension;
};

// A WAV's bytes up to its samples: the RIFF header, the fmt chunk and the
// header of a data chunk of `data_bytes`.
inline std::vector<uint8_t> WavHeader(const WavFormat& f, uint32_t data_bytes) {
  std::vector<uint8_t> fmt;
  Put16(fmt, f.tag);
  Put16(fmt, f.channels);
  Put32(fmt, f.rate);
  Put32(fmt, f.rate * f.block_align);
  Put16(fmt, f.block_align);
  Put16(fmt, f.bits);
  if (f.extended) {
    Put16(fmt, static_cast<uint32_t>(f.extension.size()));
    fmt.insert(fmt.end(), f.extension.begin(), f.extension.end());
  }
  std::vector<uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put32(out, static_cast<uint32_t>(4 + 8 + fmt.size() + (fmt.size() & 1) + 8 + data_bytes));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, static_cast<uint32_t>(fmt.size()));
  out.insert(out.end(), fmt.begin(), fmt.end());
  if (fmt.size() & 1) out.push_back(0);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, data_bytes);
  return out;
}

// A WAV holding `data`; with `file_bytes`, its data goes on in zeros until
// the file has that size.
inline bool WriteWavFile(const std::string& path, const WavFormat& format, const std::vector<uint8_t>& data,
                         uint64_t file_bytes = 0) {
  const size_t header_bytes = WavHeader(format, 0).size();
  const uint64_t data_bytes = file_bytes > 0 ? file_bytes - header_bytes : data.size();
  std::vector<uint8_t> out = WavHeader(format, static_cast<uint32_t>(data_bytes));
  out.insert(out.end(), data.begin(), data.end());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0 || !written) return false;
  return file_bytes == 0 || truncate(path.c_str(), static_cast<off_t>(file_bytes)) == 0;
}

// A mono WAV of `format` (PCM or IEEE float) holding `data`.
inline bool WriteMonoWav(const std::string& path, uint16_t format, uint16_t bits, uint32_t rate,
                         const std::vector<uint8_t>& data) {
  const auto frame_bytes = static_cast<uint16_t>(bits / 8u);
  return WriteWavFile(path, WavFormat{format, 1, rate, frame_bytes, bits, false, {}}, data);
}

// Mono A-law or mu-law: a byte a sample.
inline WavFormat CompandedWav(uint16_t tag, uint32_t rate) { return WavFormat{tag, 1, rate, 1, 8, true, {}}; }

// Mono IMA ADPCM and Microsoft ADPCM in blocks of `block_align` bytes, each
// telling `frames_per_block` frames (0: as many as the block holds). The
// Microsoft one carries the seven standard coefficient pairs.
inline WavFormat ImaAdpcmWav(uint32_t rate, uint16_t block_align, uint16_t frames_per_block) {
  WavFormat f{kWavImaAdpcm, 1, rate, block_align, 4, true, {}};
  Put16(f.extension, frames_per_block);
  return f;
}
inline WavFormat MsAdpcmWav(uint32_t rate, uint16_t block_align, uint16_t frames_per_block) {
  constexpr int16_t kCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
  WavFormat f{kWavMsAdpcm, 1, rate, block_align, 4, true, {}};
  Put16(f.extension, frames_per_block);
  Put16(f.extension, 7);
  for (const auto& pair : kCoefficients) {
    Put16(f.extension, static_cast<uint16_t>(pair[0]));
    Put16(f.extension, static_cast<uint16_t>(pair[1]));
  }
  return f;
}

// Blocks of one channel whose every frame is `value`: the block header holds
// it, and each 4-bit sample after it is 0. An IMA sample of 0 adds an eighth
// of the smallest step (7 / 8, nothing in integers) and keeps the step at its
// smallest; a Microsoft one adds nothing to a prediction that, with the first
// coefficient pair (256, 0), is the frame before.
inline std::vector<uint8_t> ImaAdpcmBlocks(int16_t value, uint16_t block_align, size_t blocks) {
  std::vector<uint8_t> data;
  for (size_t b = 0; b < blocks; ++b) {
    Put16(data, static_cast<uint16_t>(value));
    Put16(data, 0);  // step index 0, and a reserved byte
    data.resize(data.size() + block_align - 4u, 0);
  }
  return data;
}
inline std::vector<uint8_t> MsAdpcmBlocks(int16_t value, uint16_t block_align, size_t blocks) {
  constexpr uint16_t kSmallestDelta = 16;
  std::vector<uint8_t> data;
  for (size_t b = 0; b < blocks; ++b) {
    data.push_back(0);  // the first coefficient pair
    Put16(data, kSmallestDelta);
    Put16(data, static_cast<uint16_t>(value));  // the two frames before the samples
    Put16(data, static_cast<uint16_t>(value));
    data.resize(data.size() + block_align - 7u, 0);
  }
  return data;
}

// 16-bit mono PCM WAV, by default at 44100 Hz, the device rate, so samples
// pass unchanged.
inline bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate = 44100) {
  std::vector<uint8_t> data;
  data.reserve(samples.size() * 2);
  for (int16_t s : samples) Put16(data, static_cast<uint16_t>(s));
  return WriteMonoWav(path, kWavPcm, 16, rate, data);
}

// 32-bit float mono WAV, which SDL's own converter brings to the device format.
inline bool WriteFloatWav(const std::string& path, const std::vector<float>& samples, uint32_t rate) {
  std::vector<uint8_t> data(samples.size() * sizeof(float));
  std::memcpy(data.data(), samples.data(), data.size());
  return WriteMonoWav(path, kWavFloat, 32, rate, data);
}

// Ogg Vorbis of a quiet tone, `seconds` long, by default stereo at 44100 Hz.
inline bool WriteOgg(const std::string& path, int seconds, int channels = 2, int rate = 44100) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) {
    std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f);
    std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f);
  }
  const long total = static_cast<long>(rate) * seconds;
  long done = 0;
  bool eos = false;
  while (!eos) {
    const long n = std::min(4096L, total - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        const float v = 0.2f * std::sin(static_cast<float>(done + i) * 0.05f);
        for (int c = 0; c < channels; ++c) buffer[c][i] = v;
      }
      done += n;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        while (!eos && ogg_stream_pageout(&os, &page) != 0) {
          std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f);
          std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f);
          if (ogg_page_eos(&page) != 0) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(f) == 0;
}

}  // namespace sound_files
