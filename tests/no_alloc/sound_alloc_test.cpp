// Loaded sounds play without touching the heap: a match switches its battle
// track from one frame to the next (a first switch included), and the device
// mixes all the time, on the audio thread. Counted at malloc level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "support/malloc_counter.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

namespace {

constexpr int kPlayLoop = 3;
constexpr int kPlayOnce = 1;
constexpr int kDeviceFrames = 1024;  // what the device asks for at a time

class SoundAllocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
  }
  void TearDown() override { StopPlatform(); }

  void Mix(int blocks) {
    for (int i = 0; i < blocks; ++i) platform_internal::MixAudio(buffer_.data(), kDeviceFrames);
  }

  TempWorkDir dir_;
  std::vector<int16_t> buffer_ = std::vector<int16_t>(2 * kDeviceFrames);
};

TEST_F(SoundAllocTest, StartingSwitchingAndMixingAllocateNothing) {
  // Two tracks at another rate than the device's (resampled while mixing),
  // one at its rate, and an effect.
  ASSERT_TRUE(sound_files::WriteOgg("battle.ogg", 4, 1, 22050));
  ASSERT_TRUE(sound_files::WriteOgg("pinch.ogg", 4, 2, 22050));
  ASSERT_TRUE(sound_files::WriteOgg("last.ogg", 4, 2, 44100));
  ASSERT_TRUE(sound_files::WriteWav("hit.wav", std::vector<int16_t>(4410, 1000)));
  PrefetchSoundFile("pinch.ogg", 3);
  const int battle = LoadSoundFile("battle.ogg", 3);
  const int pinch = LoadSoundFile("pinch.ogg", 3);
  const int last = LoadSoundFile("last.ogg", 3);
  const int hit = LoadSoundFile("hit.wav", 3);
  ASSERT_GT(battle, 0);
  ASSERT_GT(pinch, 0);
  ASSERT_GT(last, 0);
  ASSERT_GT(hit, 0);
  ASSERT_EQ(StartSound(battle, kPlayLoop, 1), 0);
  Mix(8);

  malloc_counter::Start();
  // Each track first heard here, then again after a halt, looping past its end.
  HaltSound(battle);
  StartSound(pinch, kPlayLoop, 1);
  StartSound(hit, kPlayOnce, 1);
  Mix(50);
  HaltSound(pinch);
  StartSound(last, kPlayLoop, 1);
  Mix(50);
  HaltSound(last);
  StartSound(battle, kPlayLoop, 1);
  StartSound(battle, kPlayLoop, 1);  // a second voice of the same track
  Mix(200);                           // past the end of every voice: they loop
  const int64_t allocations = malloc_counter::Stop();
  EXPECT_EQ(IsSoundPlaying(battle), 1);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
