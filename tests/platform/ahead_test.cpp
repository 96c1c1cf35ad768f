// The loading workers as loads meet them: once the game has been told to end
// nothing more is made or waited for, and a result made for a file that has
// changed since is never handed out for the file as it is now.
#include "platform/ahead.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/image_decoder.h"
#include "platform/platform.h"
#include "support/bounded_child.h"
#include "support/png_builder.h"
#include "support/sound_files.h"
#include "support/stalled_make.h"
#include "support/temp_dir.h"

namespace {

enum class Kind { Sound, Picture };
// How the file stands when the game is told to end: not asked for ahead;
// asked for, made and waiting to be taken; or at work on a worker that never
// finishes it, while the frame waits for it.
enum class Asked { NotAhead, MadeAhead, WaitedFor };

struct EndingCase {
  const char* name;
  Kind kind;
  Asked asked;
};

const char* PathOf(Kind kind) { return kind == Kind::Sound ? "s.wav" : "p.png"; }
const char* OtherPathOf(Kind kind) { return kind == Kind::Sound ? "other.wav" : "other.png"; }

int Load(Kind kind, const char* path) { return kind == Kind::Sound ? LoadSoundFile(path, 3) : LoadImageFile(path); }

// In the child: 0 when the load after the signal is missing; 2 when the same
// file under another name did not load before it.
int LoadOnceToldToEnd(const EndingCase& c, int signal_number) {
  const char* const path = PathOf(c.kind);
  if (Load(c.kind, OtherPathOf(c.kind)) <= 0) return 2;
  switch (c.asked) {
    case Asked::NotAhead:
      raise(signal_number);
      break;
    case Asked::MadeAhead:
      if (c.kind == Kind::Sound) {
        PrefetchSoundFile(path, 3);
      } else {
        PrefetchImageFile(path);
      }
      while (!platform_internal::WorkerMade(path)) usleep(1000);
      raise(signal_number);
      break;
    case Asked::WaitedFor: {
      platform_internal::FileIdentity identity;
      if (!platform_internal::PictureIdentity(path, 0, &identity)) return 3;
      platform_internal::MakeAhead(path, identity, NeverEnds);
      while (!g_stalled_make_began) usleep(1000);
      // The signal comes once the frame waits for the make.
      std::thread([signal_number, frame = static_cast<pid_t>(syscall(SYS_gettid))] {
        while (!WaitsOnAFutex(frame)) usleep(1000);
        raise(signal_number);
      }).detach();
      break;
    }
  }
  return Load(c.kind, path) == -1 ? 0 : 1;
}

TEST(AheadTest, OnceTheGameIsToldToEndASoundOrPictureLoadsAsMissing) {
  const EndingCase cases[] = {
      {"a sound not asked for ahead", Kind::Sound, Asked::NotAhead},
      {"a sound made ahead", Kind::Sound, Asked::MadeAhead},
      {"a picture not asked for ahead", Kind::Picture, Asked::NotAhead},
      {"a picture made ahead", Kind::Picture, Asked::MadeAhead},
      {"a picture the frame waits for", Kind::Picture, Asked::WaitedFor},
  };
  TempWorkDir dir;
  for (const char* wav : {"s.wav", "other.wav"})
    ASSERT_TRUE(sound_files::WriteWav(wav, std::vector<int16_t>(4410, 500)));
  png_builder::PngFile picture;
  picture.colour = png_builder::kRgb;
  picture.w = 16;
  picture.h = 16;
  picture.sample = [](uint32_t x, uint32_t y, int) { return (x * 16 + y) & 0xffu; };
  for (const char* png : {"p.png", "other.png"}) png_builder::WriteFile(png, png_builder::Build(picture));
  // The flag that a signal raises never comes down: each row in a child.
  for (const int signal_number : {SIGTERM, SIGINT}) {
    for (const EndingCase& c : cases) {
      const ChildOutcome outcome = RunBounded(
          ChildLimits{},
          [] {
            SelectBackend(Backend::Headless);
            if (StartPlatform() != 0) _exit(4);
          },
          [&](std::FILE*) { return LoadOnceToldToEnd(c, signal_number); });
      EXPECT_TRUE(outcome.exited_cleanly()) << strsignal(signal_number) << ", " << c.name << ": "
                                            << outcome.what_ended_it();
    }
  }
}

// Makes held until the test lets them go, each telling the version of the
// file it was asked for.
enum Version : int { kOlder = 0, kNewer = 1 };
std::atomic<bool> g_began[2];
std::atomic<bool> g_let_go[2];
std::atomic<bool> g_older_result_freed{false};

struct MadeResult {
  Version version;
  ~MadeResult() {
    if (version == kOlder) g_older_result_freed = true;
  }
};

template <Version V>
std::shared_ptr<void> HeldMake(const std::string&, uint32_t) {
  g_began[V] = true;
  while (!g_let_go[V]) usleep(1000);
  return std::make_shared<MadeResult>(MadeResult{V});
}

TEST(AheadTest, AResultMadeForAnOlderVersionOfTheFileIsNeverHandedToTheNewer) {
  const ChildOutcome outcome = RunBounded(ChildLimits{}, [](std::FILE*) {
    SelectBackend(Backend::Headless);
    if (StartPlatform() != 0) return 4;
    constexpr const char* kPath = "changed.png";
    // The same file, written again in between: the newer one is later.
    platform_internal::FileIdentity older;
    older.size = 100;
    older.modified_ns = 1000;
    platform_internal::FileIdentity newer = older;
    newer.modified_ns = 2000;
    platform_internal::MakeAhead(kPath, older, HeldMake<kOlder>);
    while (!g_began[kOlder]) usleep(1000);
    platform_internal::MakeAhead(kPath, newer, HeldMake<kNewer>);
    while (!g_began[kNewer]) usleep(1000);
    // The older make is let go while the newer is at work; the newer only
    // once the older's result is gone, or was handed out.
    std::atomic<bool> taken{false};
    std::thread letting_go([&] {
      g_let_go[kOlder] = true;
      while (!g_older_result_freed && !taken) usleep(1000);
      g_let_go[kNewer] = true;
    });
    std::shared_ptr<void> made;
    const platform_internal::TakeOutcome outcome = platform_internal::TakeMade(kPath, newer, &made);
    taken = true;
    letting_go.join();
    if (outcome != platform_internal::TakeOutcome::Ready || !made) return 2;
    const Version version = static_cast<const MadeResult*>(made.get())->version;
    made.reset();
    StopPlatform();
    return version == kNewer ? 0 : 1;
  });
  EXPECT_TRUE(outcome.exited_cleanly()) << outcome.what_ended_it();
}

// ---- A make that never ends ----------------------------------------------

constexpr int kMadeAtOnce = 7;

std::shared_ptr<void> MadeAtOnce(const std::string&, uint32_t) { return std::make_shared<int>(kMadeAtOnce); }

// Keeps this process to the first `cores` cores it may run on.
bool KeepToCores(int cores) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < cores) return false;
  cpu_set_t kept;
  CPU_ZERO(&kept);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &kept);
    ++taken;
  }
  return sched_setaffinity(0, sizeof kept, &kept) == 0;
}

struct StallCase {
  const char* name;
  int cores;     // the cores the game may run on; 0 for all the machine gives it
  bool restart;  // the kit stopped and started again between the two asks
};

// In the child: 0 when the file asked for after the stalled one is made by a
// worker and taken with what its make gave. A worker that never makes it
// leaves the child waiting until its alarm.
int NextFileMadeBesideAStalledOne(const StallCase& c) {
  if (c.cores > 0 && !KeepToCores(c.cores)) return 5;
  SelectBackend(Backend::Headless);
  if (StartPlatform() != 0) return 4;
  platform_internal::FileIdentity stalled;
  stalled.size = 1;
  platform_internal::MakeAhead("stalled.png", stalled, NeverEnds);
  while (!g_stalled_make_began) usleep(1000);
  if (c.restart) {
    StopPlatform();
    if (StartPlatform() != 0) return 4;
  }
  platform_internal::FileIdentity next;
  next.size = 2;
  platform_internal::MakeAhead("next.png", next, MadeAtOnce);
  while (!platform_internal::WorkerMade("next.png")) usleep(1000);
  std::shared_ptr<void> made;
  if (platform_internal::TakeMade("next.png", next, &made) != platform_internal::TakeOutcome::Ready || !made)
    return 2;
  return *static_cast<const int*>(made.get()) == kMadeAtOnce ? 0 : 1;
}

// A worker held for good in a make (a file system that stalls a read) holds
// back no other file: there are two workers at least, on one core as on two,
// and one left at work when the kit stops shares nothing with the workers
// of its next start.
TEST(AheadTest, AMakeThatNeverEndsHoldsBackNoOtherFile) {
  const StallCase cases[] = {
      {"one core", 1, false},
      {"two cores", 2, false},
      {"the kit stopped and started again", 0, true},
  };
  for (const StallCase& c : cases) {
    const ChildOutcome outcome =
        RunBounded(ChildLimits{}, [&](std::FILE*) { return NextFileMadeBesideAStalledOne(c); });
    EXPECT_TRUE(outcome.exited_cleanly()) << c.name << ": " << outcome.what_ended_it();
  }
}

}  // namespace
