// Loading a long piece of music, as the loader does in one of its steps when
// the worker has not made the file ready first: an Ogg Vorbis track (its
// three voices' decoders opened and primed, nothing of the music decoded)
// and a WAV track (converted to the device rate as it loads).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/sound_files.h"

namespace {

constexpr int kTrackSeconds = 180;
constexpr int kVoices = 3;

// The tracks are written once per run, into a folder of their own.
class LongTracks {
 public:
  LongTracks() {
    folder_ = std::filesystem::temp_directory_path() / ("kvorn-bench-sound-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    ogg_ = (folder_ / "long.ogg").string();
    wav_ = (folder_ / "long.wav").string();
    if (!sound_files::WriteOgg(ogg_, kTrackSeconds)) std::fprintf(stderr, "cannot write %s\n", ogg_.c_str());
    // Mono at half the device rate, as the stand-in epilogue track.
    std::vector<int16_t> samples(static_cast<size_t>(22050) * kTrackSeconds);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 37) % 4000);
    if (!sound_files::WriteWav(wav_, samples, 22050)) std::fprintf(stderr, "cannot write %s\n", wav_.c_str());
  }
  ~LongTracks() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& ogg() const { return ogg_; }
  const std::string& wav() const { return wav_; }

 private:
  std::filesystem::path folder_;
  std::string ogg_;
  std::string wav_;
};

const LongTracks& long_tracks() {
  static const LongTracks tracks;
  return tracks;
}

void BM_LoadLongTrack(benchmark::State& state, bool ogg) {
  const std::string& path = ogg ? long_tracks().ogg() : long_tracks().wav();
  for (auto _ : state) {
    const int handle = LoadSoundFile(path.c_str(), kVoices);
    state.PauseTiming();
    if (handle < 0) {
      state.SkipWithError("the track did not load");
      break;
    }
    DeleteSound(handle);
    state.ResumeTiming();
  }
}

BENCHMARK_CAPTURE(BM_LoadLongTrack, ogg_3_minutes, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLongTrack, wav_3_minutes, false)->Unit(benchmark::kMillisecond);

}  // namespace
