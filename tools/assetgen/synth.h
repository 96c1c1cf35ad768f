// Sound synthesis for the stand-in set: short effects written as 16-bit PCM
// WAV and looping music pieces encoded as Ogg Vorbis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 22050;

enum class WaveShape { Sine, Square, Triangle, Saw, Noise };

// Mono float samples at kSampleRate, nominally within -1..1.
class Sound {
 public:
  explicit Sound(double seconds);

  // Tone gliding from f0 to f1 Hz, with linear attack and exponential decay.
  void tone(double at, double length, double f0, double f1, WaveShape shape, double volume,
            double attack = 0.005, double decay = 4.0);
  // Noise low-passed by a one-pole filter (0..1, smaller is darker).
  void noise(double at, double length, double volume, double brightness, double decay = 4.0);
  void vibrato_tone(double at, double length, double f, double depth, double rate, WaveShape shape,
                    double volume);

  const std::vector<float>& samples() const { return samples_; }
  std::vector<float>& samples() { return samples_; }

 private:
  std::vector<float> samples_;
  uint32_t noise_state_ = 0x9E3779B9u;  // fixed seed: the same noise every run
};

// A looping piece described by note patterns over a minor or major scale.
struct SongSpec {
  double bpm;
  int root_midi;          // scale root of the melody
  bool minor;
  const char* melody;     // one char per eighth: '1'..'9' scale degree, '.' rest, '-' hold
  const char* bass;       // the same for the bass, an octave and a half lower
  WaveShape lead;
  WaveShape low;
  bool drums;
  double intro_seconds;   // length before the looping body starts
  double seconds;         // about this long: the body is rounded to whole cycles
};

Sound render_song(const SongSpec& spec);

bool write_wav(const std::string& path, const Sound& sound);
bool write_ogg(const std::string& path, const Sound& sound, float quality);

}  // namespace assetgen
