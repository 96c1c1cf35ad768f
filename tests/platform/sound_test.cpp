// Sound handles: voices, looping, volume and the virtual timeline of the
// headless backend. The mixer is run directly, as the audio device would.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xffffu);
  Put16(out, v >> 16);
}

// 16-bit mono PCM WAV, by default at 44100 Hz, the device rate, so samples
// pass unchanged.
void WriteWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate = 44100) {
  std::vector<uint8_t> out;
  const auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put32(out, 36 + data_bytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, rate);
  Put32(out, rate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, data_bytes);
  for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
}

// Stereo Ogg Vorbis of a quiet tone, `seconds` long.
void WriteOgg(const std::string& path, int seconds) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  vorbis_info vi;
  vorbis_info_init(&vi);
  ASSERT_EQ(vorbis_encode_init_vbr(&vi, 2, 44100, 0.1f), 0);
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
  const long total = 44100L * seconds;
  long done = 0;
  bool eos = false;
  while (!eos) {
    const long n = std::min(4096L, total - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        const float v = 0.2f * std::sin(static_cast<float>(done + i) * 0.05f);
        buffer[0][i] = v;
        buffer[1][i] = v;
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
  std::fclose(f);
}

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
    WriteWav(path, std::vector<int16_t>(static_cast<size_t>(44100 * ms / 1000), value));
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
  WriteWav(path, ramp);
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
  WriteOgg(path, 20);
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

TEST_F(SoundTest, WavAtAnotherRateIsResampledToItsOwnLength) {
  const std::string path = dir_ + "/slow.wav";
  // Two seconds at 22050 Hz: a steady level, then silence for the second half.
  std::vector<int16_t> samples(44100, 0);
  std::fill(samples.begin(), samples.begin() + 22050, int16_t{8000});
  WriteWav(path, samples, 22050);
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
