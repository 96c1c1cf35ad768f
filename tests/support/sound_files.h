// Sound files for tests and benchmarks: PCM WAV and Ogg Vorbis written on the
// spot. Each writer is false when the file cannot be written.
#pragma once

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

// A mono WAV of `format` (1 PCM, 3 IEEE float) holding `data`.
inline bool WriteMonoWav(const std::string& path, uint16_t format, uint16_t bits, uint32_t rate,
                         const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  const auto data_bytes = static_cast<uint32_t>(data.size());
  const uint32_t frame_bytes = bits / 8u;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put32(out, 36 + data_bytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, format);
  Put16(out, 1);  // mono
  Put32(out, rate);
  Put32(out, rate * frame_bytes);
  Put16(out, frame_bytes);
  Put16(out, bits);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, data_bytes);
  out.insert(out.end(), data.begin(), data.end());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && written;
}

// 16-bit mono PCM WAV, by default at 44100 Hz, the device rate, so samples
// pass unchanged.
inline bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate = 44100) {
  std::vector<uint8_t> data;
  data.reserve(samples.size() * 2);
  for (int16_t s : samples) Put16(data, static_cast<uint16_t>(s));
  return WriteMonoWav(path, 1, 16, rate, data);
}

// 32-bit float mono WAV, which SDL's own converter brings to the device format.
inline bool WriteFloatWav(const std::string& path, const std::vector<float>& samples, uint32_t rate) {
  std::vector<uint8_t> data(samples.size() * sizeof(float));
  std::memcpy(data.data(), samples.data(), data.size());
  return WriteMonoWav(path, 3, 32, rate, data);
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
