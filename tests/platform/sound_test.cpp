// Sound handles: voices, looping, volume and the virtual timeline of the
// headless backend. The mixer is run directly, as the audio device would.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ahead.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "support/bounded_child.h"
#include "support/sanitizers.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

namespace {

using sound_files::CompandedWav;
using sound_files::ImaAdpcmWav;
using sound_files::kWavALaw;
using sound_files::kWavMuLaw;
using sound_files::MsAdpcmWav;
using sound_files::WavFormat;
using sound_files::WriteFloatWav;
using sound_files::WriteOgg;
using sound_files::WriteWav;
using sound_files::WriteWavFile;

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    headless::SetClock(1000);
    ASSERT_EQ(StartPlatform(), 0);
    headless::ClearLog();
  }
  void TearDown() override {
    StopPlatform();
    headless::SetClock(0);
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

  TempWorkDir work_;
  const std::string dir_ = work_.path().string();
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

// A short file of compressed samples plays every frame it holds, each
// decoded by its coding's rule, and not one more. 441 frames at the device
// rate: 49 blocks of 9 frames for the ADPCM codings, a byte a frame for the
// companded ones.
TEST_F(SoundTest, ACompressedWavPlaysExactlyTheFramesItHolds) {
  constexpr int kFrames = 441;
  constexpr size_t kBlocks = 49;
  struct CodedCase {
    const char* name;
    WavFormat format;
    std::vector<uint8_t> data;
    uint32_t claimed;  // what the data chunk claims, when more than it holds
    int16_t value;
  };
  // mu-law 0x9C: inverted 0x63, positive, exponent 6, mantissa 3:
  // ((3 << 3) + 132) << 6 - 132 = 9852. A-law 0xA5: sign bit set, positive;
  // 0x25 ^ 0x55 = 0x70, exponent 7, mantissa 0: ((0x10 << 4) | 8) << 6 =
  // 16896. The ADPCM blocks hold 1000 in their headers, and their samples
  // change nothing.
  const CodedCase cases[] = {
      {"IMA ADPCM", ImaAdpcmWav(44100, 8, 9), sound_files::ImaAdpcmBlocks(1000, 8, kBlocks), 0, 1000},
      {"Microsoft ADPCM", MsAdpcmWav(44100, 11, 9), sound_files::MsAdpcmBlocks(1000, 11, kBlocks), 0, 1000},
      {"mu-law", CompandedWav(kWavMuLaw, 44100), std::vector<uint8_t>(kFrames, 0x9C), 0, 9852},
      {"A-law", CompandedWav(kWavALaw, 44100), std::vector<uint8_t>(kFrames, 0xA5), 0, 16896},
      // Decoded as far as the file holds it: what the claim would decode to
      // does not count against the cap.
      {"mu-law whose data chunk claims 100 MiB", CompandedWav(kWavMuLaw, 44100), std::vector<uint8_t>(kFrames, 0x9C),
       100u << 20, 9852},
  };
  for (const CodedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "/coded.wav";
    std::vector<uint8_t> file = sound_files::WavHeader(c.format, c.claimed > 0 ? c.claimed : static_cast<uint32_t>(c.data.size()));
    file.insert(file.end(), c.data.begin(), c.data.end());
    ASSERT_TRUE(write_whole_file(path, file));
    const int h = LoadSoundFile(path.c_str(), 3);
    ASSERT_GT(h, 0);
    StartSound(h, 1, 1);
    const std::vector<int16_t> out = Mix(kFrames + 64);
    for (int f = 0; f < kFrames; ++f) {
      ASSERT_EQ(out[2 * f], c.value) << "frame " << f;
      ASSERT_EQ(out[2 * f + 1], c.value) << "frame " << f;
    }
    EXPECT_EQ(out[2 * kFrames], 0);
    EXPECT_EQ(IsSoundPlaying(h), 0);
    DeleteSound(h);
  }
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

// The sound-file states: each in a child under caps on its time and memory.
// Not in the thread sanitizer's build: its shadow of every page touched counts
// against the growth each row allows, and its allocator ends the process at
// the caps. (The address sanitizer's build keeps the rows that set no limit.)
#if !KVORN_UNDER_THREAD_SANITIZER

// What stands at a sound's name: each either plays or is silent like a
// missing file (handle -1), within bounded time and memory, whether the
// worker made it ready ahead or the load made it on the frame's thread.
// Nothing at a sound's name is read past the file cap, and no WAV, however
// its samples are coded, decodes or converts to more than the converted cap:
// the rows at each cap play, the rows one past are silent, and a file refused
// for what it would decode to is refused before it is decoded.
enum class MadeBy { Worker, Frame };

struct SoundFileCase {
  const char* name;
  std::function<bool(const std::string& path)> put;  // false when it cannot be put there
  bool plays;
  int64_t most_growth_kb;
};

constexpr int kSilent = -1;
constexpr int kPlays = 1;
constexpr int kLoadedButSilent = 2;

// Loads the sound as the loader does, asked for ahead and taken once the
// worker holds it, or loaded outright; kPlays when it loaded and plays.
int LoadAs(MadeBy by, const std::string& path) {
  if (by == MadeBy::Worker) {
    PrefetchSoundFile(path.c_str(), 3);
    while (!platform_internal::WorkerHolds(path.c_str())) usleep(1000);
  }
  const int handle = LoadSoundFile(path.c_str(), 3);
  if (handle == -1) return kSilent;
  return StartSound(handle, 1, 1) == 0 && IsSoundPlaying(handle) == 1 ? kPlays : kLoadedButSilent;
}

// The same bytes every run: no sound format starts this way.
std::vector<uint8_t> NoiseBytes(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = 12345;
  for (uint8_t& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return bytes;
}

TEST(SoundFileStatesTest, EachPlaysOrIsSilentWithinBoundedTimeAndMemory) {
  using platform_internal::kMostDecodedWavBytes;
  using platform_internal::kMostSoundFileBytes;
  constexpr size_t kWavHeader = 44;
  // 16-bit mono at twice the device rate converts to as many bytes as it
  // holds: the file cap is the bound that tells.
  constexpr size_t kSamplesAtFileCap = (kMostSoundFileBytes - kWavHeader) / 2;
  static_assert(kWavHeader + 2 * kSamplesAtFileCap == kMostSoundFileBytes);
  // 16-bit mono at a quarter of the device rate converts to eight times its
  // bytes (twice the channels, four times the frames).
  constexpr size_t kSamplesAtDecodedCap = kMostDecodedWavBytes / 16;
  static_assert(kSamplesAtDecodedCap * 4 * 4 == kMostDecodedWavBytes);
  // Far below the file cap, above what measuring the peak may be off by.
  constexpr int64_t kNothingReadKb = 16 * 1024;
  // The file, SDL's copy of its samples and the converted ones.
  constexpr int64_t kReadAndConvertedKb =
      static_cast<int64_t>(2 * kMostSoundFileBytes + kMostDecodedWavBytes) / 1024 + 16 * 1024;
  const auto wav = [](size_t samples, uint32_t rate, size_t padded_to = 0) {
    return [=](const std::string& path) {
      if (!WriteWav(path, std::vector<int16_t>(samples, 1000), rate)) return false;
      return padded_to == 0 || truncate(path.c_str(), static_cast<off_t>(padded_to)) == 0;
    };
  };
  // A float WAV goes through SDL's converter, which works in place in a
  // buffer a whole multiple of the file's samples.
  SDL_AudioCVT cvt;
  ASSERT_EQ(SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, 11025, AUDIO_S16SYS, 2, 44100), 1);
  const size_t float_samples_at_cap = kMostDecodedWavBytes / (sizeof(float) * static_cast<size_t>(cvt.len_mult));
  ASSERT_EQ(float_samples_at_cap * sizeof(float) * static_cast<size_t>(cvt.len_mult), kMostDecodedWavBytes);
  const auto float_wav = [](size_t samples) {
    return [=](const std::string& path) { return WriteFloatWav(path, std::vector<float>(samples, 0.25f), 11025); };
  };
  // Compressed samples widen as SDL decodes them: A-law and mu-law bytes to
  // twice their size, ADPCM to four times. At the file cap every one of them
  // decodes past the converted cap, and is refused having taken no more than
  // the file's own bytes.
  constexpr int64_t kFileReadKb = static_cast<int64_t>(kMostSoundFileBytes) / 1024 + kNothingReadKb;
  const auto coded = [](const WavFormat& format, size_t data_bytes, uint64_t file_bytes = 0) {
    return [=](const std::string& path) { return WriteWavFile(path, format, std::vector<uint8_t>(data_bytes), file_bytes); };
  };
  // At a twelfth of the device rate each frame converts to twelve stereo
  // frames of 4 bytes: the converted cap holds 2^21 frames, whatever their
  // coding. A block of 8 bytes holds 9 IMA frames, one of 11 bytes 10
  // Microsoft ones; the blocks at the cap tell 8 frames each, the ones one
  // frame past it 9.
  constexpr uint32_t kTwelfthOfTheRate = 44100 / 12;
  constexpr size_t kFramesAtDecodedCap = kMostDecodedWavBytes / (12 * 4);
  static_assert(kFramesAtDecodedCap * 12 * 4 == kMostDecodedWavBytes && kFramesAtDecodedCap % 8 == 0 &&
                (kFramesAtDecodedCap + 1) % 9 == 0);
  const auto past_cap_kb = [&](size_t file_bytes) { return kNothingReadKb + static_cast<int64_t>(file_bytes / 1024); };
  const WavFormat ima_at_cap = ImaAdpcmWav(kTwelfthOfTheRate, 8, 8);
  const WavFormat ima_past_cap = ImaAdpcmWav(kTwelfthOfTheRate, 8, 9);
  const WavFormat ms_at_cap = MsAdpcmWav(kTwelfthOfTheRate, 11, 8);
  const WavFormat ms_past_cap = MsAdpcmWav(kTwelfthOfTheRate, 11, 9);
  const SoundFileCase cases[] = {
      {"a named pipe with no writer", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }, false,
       kNothingReadKb},
      {"a link to /dev/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }, false,
       kNothingReadKb},
      {"a folder", [](const std::string& p) { return std::filesystem::create_directory(p); }, false, kNothingReadKb},
      {"a sparse file of 1 GiB",
       [](const std::string& p) { return write_whole_file(p, {}) && truncate(p.c_str(), off_t{1} << 30) == 0; }, false,
       kNothingReadKb},
      {"64 KiB of random bytes", [](const std::string& p) { return write_whole_file(p, NoiseBytes(65536)); }, false,
       kNothingReadKb},
      {"an Ogg signature, then random bytes",
       [](const std::string& p) {
         std::vector<uint8_t> bytes = NoiseBytes(65536);
         std::copy_n("OggS", 4, bytes.begin());
         return write_whole_file(p, bytes);
       },
       false, kNothingReadKb},
      {"an empty file", [](const std::string& p) { return write_whole_file(p, {}); }, false, kNothingReadKb},
      {"the first three bytes of an Ogg signature", [](const std::string& p) { return write_whole_file(p, {'O', 'g', 'g'}); },
       false, kNothingReadKb},
      {"a WAV the player may not read",
       [&](const std::string& p) { return wav(4410, 44100)(p) && chmod(p.c_str(), 0) == 0; }, false, kNothingReadKb},
      {"a WAV of exactly the file cap", wav(kSamplesAtFileCap, 88200), true, kReadAndConvertedKb},
      {"a WAV one byte past the file cap", wav(4410, 88200, kMostSoundFileBytes + 1), false, kNothingReadKb},
      {"a WAV converting to exactly the most", wav(kSamplesAtDecodedCap, 11025), true, kReadAndConvertedKb},
      {"a WAV converting to one frame past the most", wav(kSamplesAtDecodedCap + 1, 11025), false,
       kNothingReadKb + static_cast<int64_t>(2 * kSamplesAtDecodedCap * 2) / 1024},
      {"a float WAV converting in exactly the most", float_wav(float_samples_at_cap), true, kReadAndConvertedKb},
      {"a float WAV converting in one sample past the most", float_wav(float_samples_at_cap + 1), false,
       kNothingReadKb + static_cast<int64_t>(2 * float_samples_at_cap * sizeof(float)) / 1024},
      {"an IMA ADPCM WAV of the file cap", coded(ImaAdpcmWav(44100, 256, 0), 0, kMostSoundFileBytes), false,
       kFileReadKb},
      {"a Microsoft ADPCM WAV of the file cap", coded(MsAdpcmWav(44100, 256, 0), 0, kMostSoundFileBytes), false,
       kFileReadKb},
      {"a mu-law WAV of the file cap", coded(CompandedWav(kWavMuLaw, 44100), 0, kMostSoundFileBytes), false,
       kFileReadKb},
      {"an A-law WAV of the file cap", coded(CompandedWav(kWavALaw, 44100), 0, kMostSoundFileBytes), false,
       kFileReadKb},
      {"an IMA ADPCM WAV converting to exactly the most", coded(ima_at_cap, kFramesAtDecodedCap / 8 * 8), true,
       kReadAndConvertedKb},
      {"an IMA ADPCM WAV converting to one frame past the most",
       coded(ima_past_cap, (kFramesAtDecodedCap + 1) / 9 * 8), false, past_cap_kb((kFramesAtDecodedCap + 1) / 9 * 8)},
      {"a Microsoft ADPCM WAV converting to exactly the most", coded(ms_at_cap, kFramesAtDecodedCap / 8 * 11), true,
       kReadAndConvertedKb},
      {"a Microsoft ADPCM WAV converting to one frame past the most",
       coded(ms_past_cap, (kFramesAtDecodedCap + 1) / 9 * 11), false,
       past_cap_kb((kFramesAtDecodedCap + 1) / 9 * 11)},
      {"a mu-law WAV converting to exactly the most",
       coded(CompandedWav(kWavMuLaw, kTwelfthOfTheRate), kFramesAtDecodedCap), true, kReadAndConvertedKb},
      {"a mu-law WAV converting to one frame past the most",
       coded(CompandedWav(kWavMuLaw, kTwelfthOfTheRate), kFramesAtDecodedCap + 1), false,
       past_cap_kb(kFramesAtDecodedCap + 1)},
      {"an A-law WAV converting to exactly the most",
       coded(CompandedWav(kWavALaw, kTwelfthOfTheRate), kFramesAtDecodedCap), true, kReadAndConvertedKb},
      {"an A-law WAV converting to one frame past the most",
       coded(CompandedWav(kWavALaw, kTwelfthOfTheRate), kFramesAtDecodedCap + 1), false,
       past_cap_kb(kFramesAtDecodedCap + 1)},
  };
  TempWorkDir dir;
  // Root reads any file: the loads run as the nobody user, who may read
  // everything here but the file kept from the player.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  constexpr uid_t kNobody = 65534;
  for (const SoundFileCase& c : cases) {
    const std::string path = (dir.path() / "select.wav").string();
    ASSERT_TRUE(c.put(path)) << c.name;
    for (const MadeBy by : {MadeBy::Worker, MadeBy::Frame}) {
      const char* const how = by == MadeBy::Worker ? "made by the worker" : "made on the frame's thread";
      const ChildOutcome outcome = RunBounded(
          ChildLimits{20, uint64_t{1} << 30, uint64_t{1} << 30},
          [] {
            SelectBackend(Backend::Headless);
            if (StartPlatform() != 0) _exit(4);
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(5);
          },
          [&](std::FILE*) { return LoadAs(by, path); });
      EXPECT_TRUE(outcome.finished) << c.name << ", " << how << ": " << outcome.what_ended_it();
      if (!outcome.finished) continue;
      EXPECT_EQ(outcome.result, c.plays ? kPlays : kSilent) << c.name << ", " << how;
      EXPECT_LE(outcome.growth_kb, c.most_growth_kb) << c.name << ", " << how;
    }
    std::filesystem::remove_all(path);
  }
}

// Under a memory limit an Ogg track opens its decoders only where room is
// left for them many times over (libvorbis does not survive an allocation
// that fails): with little room left it is silent, on the worker and on the
// frame's thread alike, and the game goes on; with room it plays. Not in a
// sanitizer's build, whose allocator ends the process at a limit.
#if !KVORN_UNDER_A_SANITIZERS_MEMORY_MAP
TEST(SoundFileStatesTest, UnderALimitAnOggTrackOpensOnlyWhereRoomIsLeftForItsDecoders) {
  TempWorkDir dir;
  const std::string path = (dir.path() / "opening.ogg").string();
  const std::string warm = (dir.path() / "warm.wav").string();
  ASSERT_TRUE(WriteOgg(path, 1));
  ASSERT_TRUE(WriteWav(warm, std::vector<int16_t>(441, 100)));
  // Room the child may still map once its limit is set, in KiB: from too
  // little for the decoders themselves (where an unguarded open crashes) to
  // short of what the check asks for, then plenty.
  constexpr uint64_t kPlentyKib = 64 << 10;
  for (const uint64_t kib : {uint64_t{16}, uint64_t{256}, uint64_t{1} << 10, uint64_t{4} << 10, uint64_t{12} << 10,
                             kPlentyKib}) {
    for (const MadeBy by : {MadeBy::Worker, MadeBy::Frame}) {
      const char* const how = by == MadeBy::Worker ? "made by the worker" : "made on the frame's thread";
      const ChildOutcome outcome = RunBounded(
          ChildLimits{20, kib << 10, uint64_t{1} << 30},
          [&] {
            SelectBackend(Backend::Headless);
            if (StartPlatform() != 0) _exit(4);
            // The workers start with a first file, while there is room for their stacks.
            if (LoadAs(MadeBy::Worker, warm) != kPlays) _exit(5);
          },
          [&](std::FILE*) { return LoadAs(by, path); });
      const std::string row = std::to_string(kib) + " KiB left, " + how;
      ASSERT_TRUE(outcome.finished) << row << ": " << outcome.what_ended_it();
      EXPECT_EQ(outcome.result, kib == kPlentyKib ? kPlays : kSilent) << row;
    }
  }
}
#endif

#endif  // !KVORN_UNDER_THREAD_SANITIZER

}  // namespace
