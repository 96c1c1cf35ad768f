/*
 * Mixes mono voices into a float buffer and writes the result as WAV or Ogg Vorbis. Each Sound
 * method adds its voice onto the samples already there, so calls layer rather than overwrite, and
 * all of them advance the one noise state. That makes noise output depend on the order of calls.
 * render_song sizes a Sound to whole pattern cycles and fills it through play_pattern and drum
 * hits, and the writers then read samples() unchanged.
 */
#include "assetgen/synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Phase is counted in cycles and only its fractional part shapes the wave. Noise ignores phase and
// advances the caller's xorshift state, which would stay at zero if it started at zero.
double wave(WaveShape shape, double phase, uint32_t& noise) {
  const double p = phase - std::floor(phase);
  switch (shape) {
    case WaveShape::Sine: return std::sin(2 * kPi * p);
    case WaveShape::Square: return p < 0.5 ? 0.6 : -0.6;
    // Rises from -1 at p=0 to 1 at p=0.5, then falls back: p=0.25 gives 0, p=0.75 gives 0.
    case WaveShape::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case WaveShape::Saw: return (2 * p - 1) * 0.7;
    case WaveShape::Noise:
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      // Maps the full 32-bit range onto -1..1.
      return (noise / 4294967295.0) * 2 - 1;
  }
  return 0;
}

// Note 69 gives 440 Hz, and 81 gives 880 Hz.
double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

constexpr int kMajor[] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[] = {0, 2, 3, 5, 7, 8, 10};

// Degrees are 1-based, and every seven steps add an octave. With root 60 major, degree 10 gives
// d=9, so 60+12+kMajor[2] = 76. A degree below 1 would index with a negative remainder.
int degree_note(int root, bool minor, int degree) {
  const int d = degree - 1;
  return root + 12 * (d / 7) + (minor ? kMinor : kMajor)[d % 7];
}

// Little-endian byte order, as the RIFF fields need.
void put_u32(std::FILE* f, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
void put_u16(std::FILE* f, uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

// Plays one pattern line over [from, to) seconds, repeating it.
void play_pattern(Sound& out, const char* pattern, double from, double to, double eighth, int root, bool minor,
                  int octave_shift, WaveShape shape, double volume) {
  const int n = static_cast<int>(std::strlen(pattern));
  if (n == 0) return;
  int i = 0;
  // Each step is one eighth and one pattern character, wrapping modulo n. The 1e-9 margin keeps
  // accumulated float error from adding a step at the section end.
  for (double t = from; t + 1e-9 < to; t += eighth, ++i) {
    const char c = pattern[i % n];
    // '.' and '-' start no note. A '-' only lengthens the digit before it, counted with
    // wrap-around and capped at n, so "1--." holds degree 1 for three eighths.
    if (c < '1' || c > '9') continue;
    int hold = 1;
    while (pattern[(i + hold) % n] == '-' && hold < n) ++hold;
    // The 0.95 factor leaves a small gap before the next note. The length is also cut at the
    // section end so no note spills past it.
    const double length = std::min(hold * eighth * 0.95, to - t);
    const double f = midi_hz(degree_note(root, minor, c - '0') + 12 * octave_shift);
    // The decay scales with the held length, so each note falls to about e^-3 by its end whatever
    // its hold.
    out.tone(t, length, f, f, shape, volume, 0.01, 3.0 / (hold * eighth));
  }
}

}  // namespace

// Rounded to the nearest sample count and filled with silence.
Sound::Sound(double seconds) : samples_(static_cast<size_t>(std::lround(seconds * kSampleRate)), 0.0f) {}

void Sound::tone(double at, double length, double f0, double f1, WaveShape shape, double volume, double attack,
                 double decay) {
  const int start = static_cast<int>(at * kSampleRate);
  const int count = static_cast<int>(length * kSampleRate);
  double phase = 0;
  // Samples past the buffer end are dropped. Samples before index 0 are skipped by the check
  // below.
  for (int i = 0; i < count && start + i < static_cast<int>(samples_.size()); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // Linear glide over the note's own length. Phase is accumulated rather than computed from f*t,
    // so the glide stays continuous.
    const double f = f0 + (f1 - f0) * (static_cast<double>(i) / count);
    phase += f / kSampleRate;
    // The 1e-4 floor avoids dividing by zero when attack is 0.
    double env = std::min(1.0, t / std::max(attack, 1e-4)) * std::exp(-decay * t);
    // A short release so every note ends at zero: loops join without a click.
    env *= std::min(1.0, (count - i) / (0.004 * kSampleRate));
    if (start + i >= 0) samples_[start + i] += static_cast<float>(volume * env * wave(shape, phase, noise_state_));
  }
}

void Sound::noise(double at, double length, double volume, double brightness, double decay) {
  const int start = static_cast<int>(at * kSampleRate);
  const int count = static_cast<int>(length * kSampleRate);
  double low = 0;
  for (int i = 0; i < count && start + i < static_cast<int>(samples_.size()); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // One-pole low-pass: brightness 1 passes raw noise, while smaller values smooth it more.
    low += brightness * (wave(WaveShape::Noise, 0, noise_state_) - low);
    double env = std::min(1.0, t / 0.002) * std::exp(-decay * t);
    env *= std::min(1.0, (count - i) / (0.004 * kSampleRate));
    // Darker settings lose level in the filter, so gain rises as brightness falls. At 0.6 the
    // factor is 2.25, and at 0.95 it is about 1.87.
    samples_[start + i] += static_cast<float>(volume * env * low * (1.0 + 1.0 / (brightness + 0.2)) * 0.6);
  }
}

void Sound::vibrato_tone(double at, double length, double f, double depth, double rate, WaveShape shape,
                         double volume) {
  const int start = static_cast<int>(at * kSampleRate);
  const int count = static_cast<int>(length * kSampleRate);
  double phase = 0;
  for (int i = 0; i < count && start + i < static_cast<int>(samples_.size()); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // Instantaneous frequency swings by depth times f at rate Hz.
    phase += f * (1.0 + depth * std::sin(2 * kPi * rate * t)) / kSampleRate;
    // 10 ms linear fade in and fade out, with no decay between them.
    const double env = std::min({1.0, t / 0.01, (count - i) / (0.01 * kSampleRate)});
    samples_[start + i] += static_cast<float>(volume * env * wave(shape, phase, noise_state_));
  }
}

Sound render_song(const SongSpec& spec) {
  // At 120 bpm an eighth lasts 0.25 s.
  const double eighth = 30.0 / spec.bpm;
  // The body is a whole number of pattern cycles, so its end meets its start.
  const size_t melody_len = std::strlen(spec.melody), bass_len = std::strlen(spec.bass);
  // Patterns of 16 and 12 characters realign after lcm 48 eighths, which is 12 s at 120 bpm.
  const double cycle = static_cast<double>(std::lcm(melody_len, bass_len)) * eighth;
  // With seconds 40 and intro 4, the body is 36/12 = 3 cycles, for a total of 40 s. The body
  // always has at least one cycle.
  const double cycles = std::max(1.0, std::round((spec.seconds - spec.intro_seconds) / cycle));
  const double seconds = spec.intro_seconds + cycles * cycle;
  Sound out(seconds);
  // The intro and the body are played separately so that the body starts on
  // its first beat exactly where the loop point lies.
  const double sections[2][2] = {{0.0, spec.intro_seconds}, {spec.intro_seconds, seconds}};
  for (const auto& section : sections) {
    // A section shorter than one eighth is skipped, for example a zero-length intro.
    if (section[1] - section[0] < eighth) continue;
    play_pattern(out, spec.melody, section[0], section[1], eighth, spec.root_midi, spec.minor, 0, spec.lead, 0.22);
    // Bass uses octave_shift -2, which is 24 semitones below the melody.
    play_pattern(out, spec.bass, section[0], section[1], eighth, spec.root_midi, spec.minor, -2, spec.low, 0.25);
    if (spec.drums) {
      int i = 0;
      for (double t = section[0]; t + 1e-9 < section[1]; t += eighth, ++i) {
        // A falling 120-to-45 Hz sine on every fourth eighth and dark noise two eighths later.
        // Bright short noise plays on each odd eighth. Every hit is clipped at the section end.
        if (i % 4 == 0) out.tone(t, std::min(0.15, section[1] - t), 120, 45, WaveShape::Sine, 0.45, 0.002, 18);
        if (i % 4 == 2) out.noise(t, std::min(0.12, section[1] - t), 0.25, 0.6, 25);
        if (i % 2 == 1) out.noise(t, std::min(0.04, section[1] - t), 0.08, 0.95, 60);
      }
    }
  }
  return out;
}

bool write_wav(const std::string& path, const Sound& sound) {
  std::FILE* const f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const auto& s = sound.samples();
  // Two bytes per sample, since the file is 16-bit mono.
  const uint32_t data_bytes = static_cast<uint32_t>(s.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size counts everything after that field: 36 header bytes plus the data.
  put_u32(f, 36 + data_bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put_u32(f, 16);
  put_u16(f, 1);  // PCM
  put_u16(f, 1);  // mono
  put_u32(f, kSampleRate);
  // Byte rate and block align follow from one 16-bit channel.
  put_u32(f, kSampleRate * 2);
  put_u16(f, 2);
  put_u16(f, 16);
  std::fwrite("data", 1, 4, f);
  put_u32(f, data_bytes);
  for (const float v : s) {
    // Clamped first, then scaled by 32000 rather than 32767, which leaves a little headroom below
    // full scale.
    const auto q = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32000.0f));
    put_u16(f, static_cast<uint16_t>(q));
  }
  return std::fclose(f) == 0;
}

bool write_ogg(const std::string& path, const Sound& sound, float quality) {
  std::FILE* const f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // On failure the opened file is closed and left empty.
  if (vorbis_encode_init_vbr(&vi, 1, kSampleRate, quality) != 0) {
    vorbis_info_clear(&vi);
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x4B76726E);  // a fixed serial number keeps the bytes stable
  ogg_packet header, header_comm, header_code;
  vorbis_analysis_headerout(&vd, &vc, &header, &header_comm, &header_code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &header_comm);
  ogg_stream_packetin(&os, &header_code);
  ogg_page og;
  // Flushing puts the three header packets on pages of their own, so audio starts on a fresh page.
  while (ogg_stream_flush(&os, &og) != 0) {
    std::fwrite(og.header, 1, og.header_len, f);
    std::fwrite(og.body, 1, og.body_len, f);
  }
  const auto& s = sound.samples();
  size_t pos = 0;
  bool eos = false;
  while (!eos) {
    // Input goes in 1024-sample chunks. A zero chunk tells the encoder that input has ended, via
    // vorbis_analysis_wrote(0).
    const size_t chunk = std::min<size_t>(1024, s.size() - pos);
    if (chunk == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
      for (size_t i = 0; i < chunk; ++i) buffer[0][i] = std::clamp(s[pos + i], -1.0f, 1.0f);
      vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
      pos += chunk;
    }
    // Drains every block the encoder has ready, through analysis and the bitrate manager, into Ogg
    // packets.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        // Stops writing once the end-of-stream page is out.
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          std::fwrite(og.header, 1, og.header_len, f);
          std::fwrite(og.body, 1, og.body_len, f);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    if (chunk == 0 && !eos) {
      // Everything is flushed once the end-of-stream page is out; guard
      // against an encoder that keeps it back.
      while (ogg_stream_flush(&os, &og) != 0) {
        std::fwrite(og.header, 1, og.header_len, f);
        std::fwrite(og.body, 1, og.body_len, f);
      }
      eos = true;
    }
  }
  // Frees encoder state in the reverse order of setup.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(f) == 0;
}

}  // namespace assetgen
