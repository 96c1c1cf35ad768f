// Sound handles: voices, looping, volume and the virtual timeline of the
// headless backend. The mixer is run directly, as the audio device would.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "support/sound_files.h"

namespace {

using sound_files::WriteOgg;
using sound_files::WriteWav;

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kvorn-sound-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    SelectBackend(Backend::Headless);
    headless::SetClock(1000);
    ASSERT_EQ(StartPlatform(), 0);
    headless::ClearLog();
  }
  void TearDown() override {
    StopPlatform();
    headless::SetClock(0);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  // A 1000 ms sound of one constant sample value.
  int LoadConstant(int16_t value, int ms = 1000) {
    const std::string path = dir_ + "/c" + std::to_string(value) + "_" + std::to_string(ms) + ".wav";
    EXPECT_TRUE(WriteWav(path, std::vector<int16_t>(static_cast<size_t>(44100 * ms / 1000), value)));
    return LoadSoundFile(path.c_str(), 3);
  }

  static std::vector<int16_t> Mix(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    platform_internal::MixAudio(out.data(), frames);
    return out;
  }

  std::vector<int> StartedVoices() const {
    std::vector<int> voices;
    for (const auto& e : headless::Log()) {
      if (e.op == "StartSound") voices.push_back(e.a);
    }
    return voices;
  }

  std::string dir_;
};

TEST_F(SoundTest, OnceSoundPlaysForItsLengthOnTheVirtualClock) {
  const int h = LoadConstant(1000);
  ASSERT_GT(h, 0);
  EXPECT_EQ(IsSoundPlaying(h), 0);
  EXPECT_EQ(StartSound(h, 1, 1), 0);
  EXPECT_EQ(IsSoundPlaying(h), 1);
  Sleep(999);
  EXPECT_EQ(IsSoundPlaying(h), 1);
  Sleep(1);
  EXPECT_EQ(IsSoundPlaying(h), 0);
}

TEST_F(SoundTest, LoopingSoundKeepsPlaying) {
  const int h = LoadConstant(1000);
  EXPECT_EQ(StartSound(h, 3, 1), 0);
  Sleep(60000);
  EXPECT_EQ(IsSoundPlaying(h), 1);
  EXPECT_EQ(HaltSound(h), 0);
  EXPECT_EQ(IsSoundPlaying(h), 0);
}

TEST_F(SoundTest, ThreeVoicesThenTheOldestIsReused) {
  const int h = LoadConstant(1000);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(StartSound(h, 1, 1), 0);
  EXPECT_EQ(StartedVoices(), (std::vector<int>{0, 1, 2, 0}));
  // Three voices sound at once; the fourth start replaced the first.
  const std::vector<int16_t> out = Mix(64);
  EXPECT_EQ(out[0], 3000);
  EXPECT_EQ(out[1], 3000);
}

TEST_F(SoundTest, VoicesMixAndStopAtTheirEnd) {
  const int h = LoadConstant(1000, 10);  // 441 frames
  StartSound(h, 1, 1);
  std::vector<int16_t> out = Mix(400);
  EXPECT_EQ(out[0], 1000);
  StartSound(h, 1, 1);
  out = Mix(100);
  EXPECT_EQ(out[2 * 0], 2000);   // both voices
  EXPECT_EQ(out[2 * 40], 2000);  // frame 440 of the first voice
  EXPECT_EQ(out[2 * 41], 1000);  // the first voice has ended
}

TEST_F(SoundTest, LoopRestartsAtLoopStartWithoutGap) {
  std::vector<int16_t> ramp(441);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
  const std::string path = dir_ + "/ramp.wav";
  ASSERT_TRUE(WriteWav(path, ramp));
  const int h = LoadSoundFile(path.c_str(), 3);
  ASSERT_GT(h, 0);
  EXPECT_EQ(SetSoundLoopStart(5, h), 0);  // 5 ms = frame 220
  StartSound(h, 3, 1);
  const std::vector<int16_t> out = Mix(441 + 221 + 3);
  EXPECT_EQ(out[2 * 440], 440);
  EXPECT_EQ(out[2 * 441], 220);
  EXPECT_EQ(out[2 * 442], 221);
  EXPECT_EQ(out[2 * 661], 440);
  EXPECT_EQ(out[2 * 662], 220);
  EXPECT_EQ(IsSoundPlaying(h), 1);
}

TEST_F(SoundTest, VolumeScalesAndZeroSilences) {
  const int h = LoadConstant(1000);
  StartSound(h, 3, 1);
  EXPECT_EQ(SetSoundVolume(0, h), 0);
  EXPECT_EQ(Mix(16)[0], 0);
  EXPECT_EQ(IsSoundPlaying(h), 1);  // silent but still playing
  SetSoundVolume(128, h);
  EXPECT_EQ(Mix(16)[0], 1000 * 128 / 255);
  SetSoundVolume(999, h);  // clamped to full
  EXPECT_EQ(Mix(16)[0], 1000);
}

TEST_F(SoundTest, HaltStopsEveryVoice) {
  const int h = LoadConstant(1000);
  StartSound(h, 1, 1);
  StartSound(h, 1, 1);
  StartSound(h, 3, 1);
  EXPECT_EQ(HaltSound(h), 0);
  EXPECT_EQ(IsSoundPlaying(h), 0);
  EXPECT_EQ(Mix(16)[0], 0);
}

TEST_F(SoundTest, FailedHandlesAreSilentNoOps) {
  EXPECT_EQ(LoadSoundFile((dir_ + "/missing.wav").c_str(), 3), -1);
  EXPECT_EQ(StartSound(-1, 1, 1), -1);
  EXPECT_EQ(HaltSound(-1), -1);
  EXPECT_EQ(IsSoundPlaying(-1), 0);
  EXPECT_EQ(SetSoundVolume(255, -1), -1);
  EXPECT_EQ(SetSoundLoopStart(10, -1), -1);
  EXPECT_EQ(DeleteSound(-1), -1);
  EXPECT_EQ(IsSoundPlaying(12345), 0);
}

TEST_F(SoundTest, DeleteMakesHandleUnknown) {
  const int a = LoadConstant(1000);
  const int b = LoadConstant(2000);
  StartSound(a, 3, 1);
  EXPECT_EQ(DeleteSound(a), 0);
  EXPECT_EQ(IsSoundPlaying(a), 0);
  EXPECT_EQ(StartSound(a, 1, 1), -1);
  EXPECT_EQ(Mix(4)[0], 0);
  StartSound(b, 3, 1);
  DeleteAllSounds();
  EXPECT_EQ(IsSoundPlaying(b), 0);
  EXPECT_GT(LoadConstant(5), b);  // handles are not reused
}

TEST_F(SoundTest, StartsAreLogged) {
  const int h = LoadConstant(1000);
  headless::ClearLog();
  StartSound(h, 3, 1);
  HaltSound(h);
  ASSERT_EQ(headless::Log().size(), 2u);
  EXPECT_EQ(headless::Log()[0].op, "StartSound");
  EXPECT_EQ(headless::Log()[0].handle, h);
  EXPECT_EQ(headless::Log()[0].x, 3);
  EXPECT_EQ(headless::Log()[0].y, 1);
  EXPECT_EQ(headless::Log()[1].op, "HaltSound");
}

TEST_F(SoundTest, OggStreamsAndLoops) {
  const std::string path = dir_ + "/music.ogg";
  ASSERT_TRUE(WriteOgg(path, 20));
  // How long loading takes is the loader benchmark's business, not a test's.
  const int h = LoadSoundFile(path.c_str(), 3);
  ASSERT_GT(h, 0);
  SetSoundLoopStart(19990, h);
  StartSound(h, 3, 1);
  // Mixing past the end wraps to the loop start instead of stopping.
  const int frames = 44100;
  for (int second = 0; second < 21; ++second) Mix(frames);
  EXPECT_EQ(IsSoundPlaying(h), 1);
  const std::vector<int16_t> out = Mix(4096);
  int loud = 0;
  for (int16_t s : out) loud += std::abs(s) > 1000 ? 1 : 0;
  EXPECT_GT(loud, 100);
  HaltSound(h);
  StartSound(h, 1, 1);
  Sleep(19999);
  EXPECT_EQ(IsSoundPlaying(h), 1);
  Sleep(1);
  EXPECT_EQ(IsSoundPlaying(h), 0);
}

// The file's own frames as 16-bit samples, decoded apart from the kit.
std::vector<int16_t> DecodeOgg(const std::string& path) {
  std::vector<int16_t> samples;
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return samples;
  char chunk[4096];
  int section = 0;
  long got = 0;
  while ((got = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &section)) > 0) {
    const auto* s = reinterpret_cast<const int16_t*>(chunk);
    samples.insert(samples.end(), s, s + got / 2);
  }
  ov_clear(&file);
  return samples;
}

TEST_F(SoundTest, OggAtHalfTheDeviceRateIsInterpolatedBetweenItsFrames) {
  const std::string path = dir_ + "/mono.ogg";
  ASSERT_TRUE(WriteOgg(path, 1, 1, 22050));
  const std::vector<int16_t> source = DecodeOgg(path);
  ASSERT_EQ(source.size(), 22050u);
  const int h = LoadSoundFile(path.c_str(), 3);
  ASSERT_GT(h, 0);
  StartSound(h, 1, 1);
  const std::vector<int16_t> out = Mix(44100 + 64);
  // Every other device frame is a frame of the file; the ones between lie
  // halfway to the next, rounded toward zero; both channels alike.
  for (size_t k = 0; k + 1 < source.size(); ++k) {
    const int32_t a = source[k];
    const int32_t b = source[k + 1];
    ASSERT_EQ(out[4 * k], a) << "frame " << 2 * k;
    ASSERT_EQ(out[4 * k + 2], a + (b - a) * 32768 / 65536) << "frame " << 2 * k + 1;
    ASSERT_EQ(out[4 * k + 1], out[4 * k]);
  }
  // The last frame is held once, then the sound has ended.
  EXPECT_EQ(out[4 * 22049], source[22049]);
  EXPECT_EQ(out[4 * 22049 + 2], source[22049]);
  EXPECT_EQ(out[2 * 44100], 0);
}

TEST_F(SoundTest, WavAtAnotherRateIsInterpolatedBetweenItsFrames) {
  constexpr uint32_t kRates[] = {22050, 48000, 11025, 32000};
  for (const uint32_t rate : kRates) {
    // A saw of large steps, so rounding shows.
    std::vector<int16_t> source(rate / 10);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<int16_t>((i * 7919) % 60000 - 30000);
    const std::string path = dir_ + "/saw" + std::to_string(rate) + ".wav";
    ASSERT_TRUE(WriteWav(path, source, rate));
    const int h = LoadSoundFile(path.c_str(), 3);
    ASSERT_GT(h, 0);
    StartSound(h, 1, 1);
    const int64_t frames = static_cast<int64_t>(source.size()) * 44100 / rate;
    const std::vector<int16_t> out = Mix(static_cast<int>(frames));
    // Device frame f lies at f * rate / 44100 frames of the file, in 1/65536.
    for (int64_t f = 0; f < frames; ++f) {
      const int64_t pos = f * rate * 65536 / 44100;
      const int64_t i = pos >> 16;
      const int32_t a = source[static_cast<size_t>(i)];
      const int32_t b = source[std::min(static_cast<size_t>(i) + 1, source.size() - 1)];
      const auto want = static_cast<int16_t>(a + (b - a) * (pos & 0xFFFF) / 65536);
      ASSERT_EQ(out[static_cast<size_t>(2 * f)], want) << rate << " Hz, frame " << f;
      ASSERT_EQ(out[static_cast<size_t>(2 * f + 1)], want) << rate << " Hz, frame " << f;
    }
    DeleteSound(h);
  }
}

TEST_F(SoundTest, ARestartedOggVoicePlaysFromItsStartAgain) {
  const std::string path = dir_ + "/music.ogg";
  ASSERT_TRUE(WriteOgg(path, 2));
  PrefetchSoundFile(path.c_str(), 3);  // made ready on the worker
  const int h = LoadSoundFile(path.c_str(), 3);
  ASSERT_GT(h, 0);
  StartSound(h, 3, 1);
  const std::vector<int16_t> first = Mix(3000);
  StartSound(h, 3, 1);
  StartSound(h, 3, 1);
  HaltSound(h);
  StartSound(h, 3, 1);  // voice 0 again, from the start
  EXPECT_EQ(StartedVoices(), (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(Mix(3000), first);
  const std::vector<int16_t> source = DecodeOgg(path);
  ASSERT_GE(source.size(), first.size());
  EXPECT_TRUE(std::equal(first.begin(), first.end(), source.begin()));  // at the device rate, as decoded
}

TEST_F(SoundTest, WavAtAnotherRateIsResampledToItsOwnLength) {
  const std::string path = dir_ + "/slow.wav";
  // Two seconds at 22050 Hz: a steady level, then silence for the second half.
  std::vector<int16_t> samples(44100, 0);
  std::fill(samples.begin(), samples.begin() + 22050, int16_t{8000});
  ASSERT_TRUE(WriteWav(path, samples, 22050));
  const int h = LoadSoundFile(path.c_str(), 3);
  ASSERT_GT(h, 0);
  StartSound(h, 1, 1);
  const std::vector<int16_t> first = Mix(4096);
  EXPECT_EQ(first[0], 8000);
  EXPECT_EQ(first[4000], 8000);
  Mix(44100 - 4096 + 10);  // past the first second
  const std::vector<int16_t> later = Mix(1024);
  EXPECT_EQ(later[100], 0);
  HaltSound(h);
  StartSound(h, 1, 1);
  Sleep(1999);
  EXPECT_EQ(IsSoundPlaying(h), 1);
  Sleep(1);
  EXPECT_EQ(IsSoundPlaying(h), 0);
}

}  // namespace
