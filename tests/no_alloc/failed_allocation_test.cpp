// A sound or picture whose memory cannot be had loads as a missing one, on
// the loading worker and on the frame's thread alike, and the game goes on:
// the next load of the same file works. Allocations fail at malloc level,
// each row in a child of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "platform/ahead.h"
#include "platform/file_access.h"
#include "platform/platform.h"
#include "support/bounded_child.h"
#include "support/jpeg_builder.h"
#include "support/malloc_counter.h"
#include "support/png_builder.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

namespace {

using malloc_counter::Failing;

enum class Kind { Sound, Picture };
// Where the allocations fail: on the worker making the file, on the frame's
// thread loading it, on the frame's thread from asking for it ahead on, or on
// the frame's thread once the file is made (by the worker, or loaded before
// and kept), when only its entry in the table of handles is left to take.
enum class MadeBy { Worker, Frame, AskedAhead, OnlyItsHandle };

struct FailedCase {
  const char* name;
  Kind kind;
  MadeBy by;
  const char* path;
};

// A 16 x 16 RGB picture with a pattern in it.
void WriteSmallPicture(const char* path) {
  png_builder::PngFile picture;
  picture.colour = png_builder::kRgb;
  picture.w = 16;
  picture.h = 16;
  picture.sample = [](uint32_t x, uint32_t y, int c) { return (x + y + static_cast<uint32_t>(c)) & 0xffu; };
  png_builder::WriteFile(path, png_builder::Build(picture));
}

int Load(Kind kind, const char* path) {
  return kind == Kind::Sound ? LoadSoundFile(path, 3) : LoadImageFile(path);
}

void Prefetch(Kind kind, const char* path) {
  if (kind == Kind::Sound) {
    PrefetchSoundFile(path, 3);
  } else {
    PrefetchImageFile(path);
  }
}

// The child's start, before any allocation fails: the workers start with the
// first file asked for ahead, so "warm.png" is asked for ahead and loaded.
void StartWithTheWorkersAtWork() {
  SelectBackend(Backend::Headless);
  if (StartPlatform() != 0) _exit(4);
  PrefetchImageFile("warm.png");
  if (LoadImageFile("warm.png") <= 0) _exit(5);
}

// Loads the file with the allocations of the thread that makes it failing,
// then again with none failing: 0 when the first load is missing (-1) and
// the second is not.
int LoadFailingThenNot(const FailedCase& c) {
  if (c.by == MadeBy::Worker) {
    malloc_counter::FailAllocations(Failing::OtherThreads);
    Prefetch(c.kind, c.path);
    while (!platform_internal::WorkerHolds(c.path)) usleep(1000);
  } else if (c.by == MadeBy::OnlyItsHandle) {
    // A sound made ahead; a picture loaded before, whose pixels stay kept
    // while a picture shows them.
    if (c.kind == Kind::Sound) {
      Prefetch(c.kind, c.path);
      while (!platform_internal::WorkerHolds(c.path)) usleep(1000);
    } else if (Load(c.kind, c.path) <= 0) {
      return 2;
    }
    malloc_counter::FailAllocations(Failing::ThisThread);
  } else {
    malloc_counter::FailAllocations(Failing::ThisThread);
    if (c.by == MadeBy::AskedAhead) Prefetch(c.kind, c.path);
  }
  const int failed = Load(c.kind, c.path);
  malloc_counter::FailAllocations(Failing::Nobody);
  if (c.by == MadeBy::Worker) {
    Prefetch(c.kind, c.path);
    while (!platform_internal::WorkerHolds(c.path)) usleep(1000);
  }
  const int loaded = Load(c.kind, c.path);
  return failed == -1 && loaded > 0 ? 0 : 1;
}

TEST(FailedAllocationTest, WhatCannotBeHadLoadsAsMissingAndTheNextLoadWorks) {
  // A path past what a string holds in place: asking for it ahead copies
  // it, and fails; taking what was asked for copies nothing of it, so the
  // load goes on to make the file itself, and that fails.
  constexpr const char* kLongSound = "a_sound_whose_name_is_long.wav";
  const FailedCase cases[] = {
      {"a sound, its making on the worker", Kind::Sound, MadeBy::Worker, "s.wav"},
      {"a sound on the frame's thread", Kind::Sound, MadeBy::Frame, "s.wav"},
      {"an Ogg track, its making on the worker", Kind::Sound, MadeBy::Worker, "m.ogg"},
      {"an Ogg track on the frame's thread", Kind::Sound, MadeBy::Frame, "m.ogg"},
      {"a picture, its making on the worker", Kind::Picture, MadeBy::Worker, "p.png"},
      {"a picture on the frame's thread", Kind::Picture, MadeBy::Frame, "p.png"},
      {"a sound asked for ahead on the frame's thread", Kind::Sound, MadeBy::AskedAhead, kLongSound},
      {"a sound made by the worker, its handle on the frame's thread", Kind::Sound, MadeBy::OnlyItsHandle, "s.wav"},
      {"a picture loaded again, its handle on the frame's thread", Kind::Picture, MadeBy::OnlyItsHandle, "p.png"},
      {"a picture asked for ahead on the frame's thread", Kind::Picture, MadeBy::AskedAhead,
       "a_picture_whose_name_is_long.png"},
  };
  TempWorkDir dir;
  for (const char* wav : {kLongSound, "s.wav"}) ASSERT_TRUE(sound_files::WriteWav(wav, std::vector<int16_t>(4410, 500)));
  ASSERT_TRUE(sound_files::WriteOgg("m.ogg", 1));
  for (const char* png : {"p.png", "a_picture_whose_name_is_long.png", "warm.png"}) WriteSmallPicture(png);
  for (const FailedCase& c : cases) {
    const ChildOutcome outcome = RunBounded(
        ChildLimits{}, StartWithTheWorkersAtWork,
        [&](std::FILE*) { return LoadFailingThenNot(c); });
    EXPECT_TRUE(outcome.exited_cleanly()) << c.name << ": " << outcome.what_ended_it();
  }
}

TEST(FailedAllocationTest, ASoundOrPictureLetGoOfWhenMemoryCannotBeHadIsFreedOnTheFramesThread) {
  TempWorkDir dir;
  ASSERT_TRUE(sound_files::WriteWav("s.wav", std::vector<int16_t>(4410, 500)));
  WriteSmallPicture("p.png");
  const ChildOutcome outcome = RunBounded(ChildLimits{}, [](std::FILE*) {
    SelectBackend(Backend::Headless);
    if (StartPlatform() != 0) return 4;
    const int sound = LoadSoundFile("s.wav", 3);
    const int image = LoadImageFile("p.png");
    if (sound <= 0 || image <= 0) return 5;
    malloc_counter::FailAllocations(Failing::ThisThread);
    const int deleted = (DeleteSound(sound) == 0 ? 1 : 0) + (DeleteImage(image) == 0 ? 2 : 0);
    malloc_counter::FailAllocations(Failing::Nobody);
    // Gone, and the next load of each works.
    if (deleted != 3 || StartSound(sound, 1, 1) != -1 || DeleteImage(image) != -1) return 1;
    return LoadSoundFile("s.wav", 3) > 0 && LoadImageFile("p.png") > 0 ? 0 : 3;
  });
  EXPECT_TRUE(outcome.exited_cleanly()) << outcome.what_ended_it();
}

// The files this process holds open.
int OpenFiles() {
  const std::filesystem::directory_iterator fds("/proc/self/fd");
  return static_cast<int>(std::distance(begin(fds), end(fds)));
}

TEST(FailedAllocationTest, AReadWhoseMemoryCannotBeHadLeavesNoFileOpen) {
  TempWorkDir dir;
  ASSERT_TRUE(sound_files::WriteWav("s.wav", std::vector<int16_t>(4410, 500)));
  const ChildOutcome outcome = RunBounded(ChildLimits{}, [](std::FILE*) {
    std::vector<uint8_t> bytes;
    const int before = OpenFiles();
    malloc_counter::FailAllocations(Failing::ThisThread);
    bool refused = false;
    try {
      static_cast<void>(ReadFileUpTo("s.wav", size_t{1} << 20, bytes));
    } catch (const std::bad_alloc&) {
      refused = true;
    }
    malloc_counter::FailAllocations(Failing::Nobody);
    if (!refused) return 2;
    return OpenFiles() == before ? 0 : 1;
  });
  EXPECT_TRUE(outcome.exited_cleanly()) << outcome.what_ended_it();
}

}  // namespace

namespace {

// Every allocation a worker makes for a file, failed in turn: the file loads
// as missing, or as itself once the failure comes after its making, and
// nothing on the way (SDL reading a WAV, the picture decoders) ends the
// game. SDL's first error on a thread takes memory for its message: a worker
// that had not taken it while it could would recurse there until its stack
// ran out.
TEST(FailedAllocationTest, EachAllocationOfAWorkersMakingFailedInTurnLoadsTheFileOrLeavesItMissing) {
  struct SweptFile {
    const char* path;
    Kind kind;
  };
  const SweptFile files[] = {{"s.wav", Kind::Sound}, {"p.png", Kind::Picture}, {"j.jpg", Kind::Picture}};
  constexpr int kMostSpared = 64;  // more than any of these files' making takes
  TempWorkDir dir;
  ASSERT_TRUE(sound_files::WriteWav("s.wav", std::vector<int16_t>(4410, 500)));
  for (const char* png : {"p.png", "warm.png"}) WriteSmallPicture(png);
  {
    const std::vector<uint8_t> jpeg = jpeg_builder::FlatWithAdobeSegment(16, 16, {90, 120, 200});
    std::FILE* f = std::fopen("j.jpg", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(jpeg.data(), 1, jpeg.size(), f);
    std::fclose(f);
  }
  for (const SweptFile& file : files) {
    bool loaded_whole = false;
    for (int spared = 0; spared <= kMostSpared && !loaded_whole; ++spared) {
      const ChildOutcome outcome = RunBounded(
          ChildLimits{}, StartWithTheWorkersAtWork,
          [&](std::FILE*) {
            malloc_counter::FailAllocationsAfter(Failing::OtherThreads, spared);
            Prefetch(file.kind, file.path);
            while (!platform_internal::WorkerMade(file.path)) usleep(1000);
            malloc_counter::FailAllocations(Failing::Nobody);
            const int handle = Load(file.kind, file.path);
            return handle > 0 ? 0 : handle == -1 ? 1 : 2;
          });
      const std::string row = std::string(file.path) + ", " + std::to_string(spared) + " allocations spared";
      ASSERT_TRUE(outcome.finished) << row << ": " << outcome.what_ended_it();
      EXPECT_NE(outcome.result, 2) << row;
      loaded_whole = outcome.result == 0;
    }
    EXPECT_TRUE(loaded_whole) << file.path << " never loaded with " << kMostSpared << " allocations spared";
  }
}

}  // namespace
