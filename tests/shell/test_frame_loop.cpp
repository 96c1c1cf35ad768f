#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ahead.h"
#include "platform/image_decoder.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/program.h"
#include "support/bounded_child.h"
#include "support/stalled_make.h"
#include "support/temp_dir.h"
#include "test_loader_support.h"

namespace {

// Spends a scripted amount of virtual time inside the scene handler.
struct ScriptedDuration : FrameHooks {
  uint32_t handler_ms = 5;
  void after_scene(GameState&, int64_t) override { headless::AdvanceClock(handler_ms); }
};

class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
  }
  void TearDown() override { StopPlatform(); }
  // Runs n frames; returns draw_frame of each.
  std::vector<bool> run(int n) {
    std::vector<bool> drawn;
    for (int i = 0; i < n; ++i) {
      run_one_frame(game, rate, &hooks, i);
      drawn.push_back(game.draw_frame);
    }
    return drawn;
  }
  TempWorkDir dir;
  GameState game{kFullEdition};
  FrameRate rate;
  ScriptedDuration hooks;
};

TEST_F(FrameLoopTest, FastFramesArePacedTo17msAndMeasure58) {
  const uint32_t start = headless::Now();
  run(58);
  EXPECT_EQ(headless::Now() - start, 58u * 17u);
  EXPECT_EQ(rate.rate_frames, 58);
  EXPECT_EQ(rate.rate_ms, 986);
  EXPECT_EQ(rate.frame_rate, 60);
  run(1);
  // The 59th frame takes the interval to 1003 ms: 59 * 1000 / 1003.
  EXPECT_EQ(rate.frame_rate, 58);
  EXPECT_EQ(rate.rate_frames, 0);
  EXPECT_EQ(rate.rate_ms, 0);
}

TEST_F(FrameLoopTest, SlowFramesAddTheirOwnLengthWithoutSleeping) {
  struct Case {
    uint32_t handler_ms;
    int32_t added;
  };
  for (const Case c : {Case{16, 17}, Case{17, 17}, Case{25, 25}}) {
    FrameRate r;
    hooks.handler_ms = c.handler_ms;
    const uint32_t start = headless::Now();
    run_one_frame(game, r, &hooks, 0);
    EXPECT_EQ(r.rate_ms, c.added) << c.handler_ms;
    EXPECT_EQ(headless::Now() - start, static_cast<uint32_t>(c.added)) << c.handler_ms;
  }
}

TEST_F(FrameLoopTest, AnIntervalIsMeasuredOnlyOnceItExceedsOneSecond) {
  struct Case {
    int32_t frames_before, ms_before;  // the interval so far
    uint32_t handler_ms;               // the next frame's work
    int32_t want_frames, want_ms, want_rate;
  };
  constexpr Case kCases[] = {
      {57, 983, 5, 58, 1000, 60},  // exactly one second: not yet
      {57, 984, 5, 0, 0, 57},      // 1001 ms: 58 * 1000 / 1001
      {58, 986, 5, 0, 0, 58},      // 1003 ms: 59 * 1000 / 1003
      {40, 975, 25, 41, 1000, 60},  // a slow frame ending exactly on the second
      {40, 976, 25, 0, 0, 40},      // 41 * 1000 / 1001
  };
  for (const Case& c : kCases) {
    FrameRate r;
    r.rate_frames = c.frames_before;
    r.rate_ms = c.ms_before;
    hooks.handler_ms = c.handler_ms;
    run_one_frame(game, r, &hooks, 0);
    EXPECT_EQ(r.rate_frames, c.want_frames) << c.ms_before << " + " << c.handler_ms;
    EXPECT_EQ(r.rate_ms, c.want_ms) << c.ms_before << " + " << c.handler_ms;
    EXPECT_EQ(r.frame_rate, c.want_rate) << c.ms_before << " + " << c.handler_ms;
  }
}

TEST_F(FrameLoopTest, SkippingSwitchesOnOutsideTheLoaderAndDrawsEvenFrames) {
  hooks.handler_ms = 30;
  // 34 frames of 30 ms: 1020 ms, 34 * 1000 / 1020 = 33 frames per second.
  const auto loader_frames = run(34);
  EXPECT_EQ(rate.frame_rate, 33);
  EXPECT_EQ(std::count(loader_frames.begin(), loader_frames.end(), true), 34);
  // Still loading: the low rate does not switch skipping on.
  run(1);
  EXPECT_FALSE(game.frame_skip);

  game.scene = game.scene_id(Scene::Logo);
  const auto drawn = run(1);
  EXPECT_TRUE(drawn[0]);  // the decision was taken before the switch
  EXPECT_TRUE(game.frame_skip);
  // rate_frames is now 2: frames 2, 4, ... of the interval are drawn.
  const auto after = run(6);
  EXPECT_EQ(after, (std::vector<bool>{true, false, true, false, true, false}));

  // A good measurement never switches it off again.
  hooks.handler_ms = 1;
  run(200);
  EXPECT_GE(rate.frame_rate, 50);
  EXPECT_TRUE(game.frame_skip);
}

// The rate measured before the frame decides; 50 frames a second is still
// enough, one fewer switches skipping on.
TEST_F(FrameLoopTest, SkippingNeedsARateBelowFifty) {
  struct Case {
    int32_t frame_rate;
    bool skips;
  };
  game.scene = game.scene_id(Scene::Logo);
  for (const Case c : {Case{49, true}, Case{50, false}, Case{60, false}}) {
    game.frame_skip = false;
    FrameRate r;
    r.frame_rate = c.frame_rate;
    run_one_frame(game, r, &hooks, 0);
    EXPECT_EQ(game.frame_skip, c.skips) << c.frame_rate;
  }
}

TEST_F(FrameLoopTest, QuitRequestEndsTheLoop) {
  EXPECT_TRUE(run_one_frame(game, rate, &hooks, 0));
  game.quit_requested = true;
  EXPECT_FALSE(run_one_frame(game, rate, &hooks, 1));
}

TEST(ProgramTest, FirstStartFailureWritesNothing) {
  TempWorkDir dir;
  SelectBackend(Backend::Headless);
  headless::FailStarts(1);
  EXPECT_EQ(run_program(kFullEdition), -1);
  EXPECT_FALSE(std::filesystem::exists("config.dat"));
}

struct QuitAfter : FrameHooks {
  explicit QuitAfter(int64_t frames) : frames(frames) {}
  void end_frame(GameState& game, int64_t n) override {
    if (n + 1 >= frames) game.quit_requested = true;
  }
  int64_t frames;
};

TEST(ProgramTest, TemporaryFilesOfAKilledRunAreRemovedOnceThePlatformStarts) {
  const char* const kLeftovers[] = {"config.dat.tmp", "Score.dat.tmp", "Replay/replay00.dat.tmp",
                                    "Replay/replay14.dat.tmp"};
  for (const bool start_fails : {true, false}) {
    TempWorkDir dir;
    std::filesystem::create_directories("Replay");
    for (const char* name : kLeftovers) std::ofstream(name) << "half";
    SelectBackend(Backend::Headless);
    // A start that fails (another copy running) must not touch them: that
    // copy may be writing them right now.
    if (start_fails) headless::FailStarts(1);
    // Leaving the game writes every file anew, which would hide leftovers
    // the start missed: they are looked for while the first frame runs.
    struct NoteLeftovers : QuitAfter {
      explicit NoteLeftovers(const char* const (&names)[4]) : QuitAfter(2), names(names) {}
      void begin_frame(GameState&, int64_t n) override {
        if (n != 0) return;
        for (const char* name : names)
          if (std::filesystem::exists(name)) still_there.emplace_back(name);
      }
      const char* const (&names)[4];
      std::vector<std::string> still_there;
    } hooks(kLeftovers);
    EXPECT_EQ(run_program(kFullEdition, &hooks), start_fails ? -1 : 0);
    EXPECT_EQ(hooks.still_there, std::vector<std::string>{}) << "start fails: " << start_fails;
    for (const char* name : kLeftovers) EXPECT_EQ(std::filesystem::exists(name), start_fails) << name;
  }
}

// The program's colour key is pure black: a picture without alpha drawn with
// the transparency flag lets the screen through only where all three
// channels are 0; one step off black in any channel is drawn.
struct DrawKeyedRow : FrameHooks {
  static constexpr uint32_t kBackground = 0x3366ccu;
  std::vector<uint32_t> colours{0x000000u, 0x010000u, 0x000100u, 0x000001u, 0xffffffu};
  std::vector<uint32_t> shown;
  void after_scene(GameState&, int64_t n) override {
    if (n != 0) return;
    ASSERT_TRUE(loader_test::write_rgb_row_png("keyed.png", colours));
    const int handle = LoadImageFile("keyed.png");
    ASSERT_GT(handle, 0);
    SetBlendMode(0, 255);
    SetDrawBrightness(255, 255, 255);
    DrawRectangle(0, 0, 40, 10, kBackground, 1);
    DrawImage(0, 0, handle, 1);
  }
  void end_frame(GameState& game, int64_t n) override {
    for (int x = 0; x < static_cast<int>(colours.size()); ++x) shown.push_back(headless::PixelAt(x, 0));
    if (n == 0) game.quit_requested = true;
  }
};

TEST(ProgramTest, PicturesWithoutAlphaSeeThroughOnlyWherePureBlack) {
  TempWorkDir dir;
  SelectBackend(Backend::Headless);
  DrawKeyedRow hooks;
  EXPECT_EQ(run_program(kFullEdition, &hooks), 0);
  EXPECT_EQ(hooks.shown, (std::vector<uint32_t>{DrawKeyedRow::kBackground, 0x010000u, 0x000100u, 0x000001u,
                                                 0xffffffu}));
}

// A restart that fails still keeps what the session changed.
struct RestartOnce : FrameHooks {
  void end_frame(GameState& game, int64_t n) override {
    if (n == 3) {
      game.windowed = false;
      game.music_volume = 51;
      game.quit_requested = true;
      game.restart_requested = true;
      headless::FailStarts(1);
    }
  }
};

TEST(ProgramTest, FailedRestartStillWritesTheFiles) {
  TempWorkDir dir;
  SelectBackend(Backend::Headless);
  RestartOnce hooks;
  EXPECT_EQ(run_program(kFullEdition, &hooks), -1);
  ASSERT_TRUE(std::filesystem::exists("config.dat"));
  EXPECT_EQ(std::filesystem::file_size("config.dat"), 143u);
  GameState game(kFullEdition);
  EXPECT_FALSE(game.windowed);
  EXPECT_EQ(game.music_volume, 51);
}

// SIGTERM, SIGINT or SIGHUP while the loader waits for a file the worker never
// finishes (a file system that stalls a read stands behind it): the wait
// gives up, the game ends within a second, normally, and leaves the files a
// normal end at the same point leaves.
constexpr int32_t kWaitedStep = 1;  // the loader's step that loads Data/waku.png
constexpr const char* kWaitedPicture = "Data/waku.png";

struct EndAtTheWaitedStep : FrameHooks {
  explicit EndAtTheWaitedStep(int signal_number) : signal_number(signal_number) {}
  void begin_frame(GameState& game, int64_t) override {
    if (!game.in_scene(Scene::Loader) || game.frame != kWaitedStep) return;
    // A setting changed, so that the end has a file to write.
    game.music_volume = kChangedVolume;
    if (signal_number == 0) {
      headless::RequestClose();
      return;
    }
    // The picture, asked for ahead at step 0, is taken here (so that no
    // make of it is still at work and could hand its result to the next
    // ask) and asked for again from a make that never ends; the frame then
    // waits for it.
    platform_internal::FileIdentity identity;
    if (!platform_internal::PictureIdentity(kWaitedPicture, 0, &identity)) std::_Exit(7);
    std::shared_ptr<void> taken;
    platform_internal::TakeMade(kWaitedPicture, identity, &taken);
    platform_internal::MakeAhead(kWaitedPicture, identity, NeverEnds);
    while (!g_stalled_make_began) usleep(1000);
    std::thread([this, frame_thread = static_cast<pid_t>(syscall(SYS_gettid))] {
      while (!WaitsOnAFutex(frame_thread)) usleep(1000);
      sent_ns = std::chrono::steady_clock::now().time_since_epoch().count();
      kill(getpid(), signal_number);
    }).detach();
  }
  static constexpr int32_t kChangedVolume = 102;
  int signal_number;  // 0: the window is closed at the same step instead
  std::atomic<int64_t> sent_ns{0};
};

// Every file the game left in the folder but its start log, which holds the
// time, and the pictures the test put there.
std::map<std::string, std::vector<uint8_t>> FilesLeft() {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    const std::string name = entry.path().lexically_relative(".").string();
    if (!entry.is_regular_file() || name == "Log.txt" || name.rfind("Data/", 0) == 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[name] = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The game run to the waited step and ended there; the files it left, and
// in the report how many ms passed from the signal to the end of the program.
ChildOutcome EndTheGameAtTheWaitedStep(int signal_number, std::map<std::string, std::vector<uint8_t>>* left) {
  TempWorkDir dir;
  if (!loader_test::write_png(kWaitedPicture, 8, 8)) return ChildOutcome{};
  const ChildOutcome outcome = RunBounded(ChildLimits{20, uint64_t{1} << 30, uint64_t{1} << 30}, [&](std::FILE* report) {
    SelectBackend(Backend::Headless);
    EndAtTheWaitedStep hooks(signal_number);
    const int result = run_program(kFullEdition, &hooks);
    const int64_t ended_ns = std::chrono::steady_clock::now().time_since_epoch().count();
    std::fprintf(report, "%lld", static_cast<long long>(hooks.sent_ns == 0 ? -1 : (ended_ns - hooks.sent_ns) / 1000000));
    return result;
  });
  *left = FilesLeft();
  return outcome;
}

TEST(ProgramTest, ASignalWhileTheLoaderWaitsOnTheWorkerEndsTheGameWithinASecondAndWritesItsFiles) {
  std::map<std::string, std::vector<uint8_t>> closed_files;
  const ChildOutcome closed = EndTheGameAtTheWaitedStep(0, &closed_files);
  ASSERT_TRUE(closed.exited_cleanly()) << closed.what_ended_it();
  ASSERT_EQ(closed_files.count("config.dat"), 1u);
  ASSERT_EQ(closed_files["config.dat"].size(), 143u);
  EXPECT_EQ(closed_files["config.dat"][1], EndAtTheWaitedStep::kChangedVolume);
  // A closed terminal (SIGHUP) ends the game as the other two do.
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    std::map<std::string, std::vector<uint8_t>> files;
    const ChildOutcome ended = EndTheGameAtTheWaitedStep(signal_number, &files);
    EXPECT_TRUE(ended.exited_cleanly()) << strsignal(signal_number) << ": " << ended.what_ended_it();
    // The report is the time from the signal to the end in ms, or -1 when
    // the signal was never sent.
    const std::string ms(ended.report.begin(), ended.report.end());
    size_t parsed = 0;
    long long sent_to_end = -1;
    try {
      sent_to_end = std::stoll(ms, &parsed);
    } catch (const std::logic_error&) {
    }
    EXPECT_EQ(parsed, ms.size()) << strsignal(signal_number) << ": the child reported '" << ms << "'";
    EXPECT_GE(sent_to_end, 0) << strsignal(signal_number) << ": the signal was never sent";
    EXPECT_LT(sent_to_end, 1000) << strsignal(signal_number) << ": ended " << sent_to_end << " ms after the signal";
    EXPECT_EQ(files, closed_files) << strsignal(signal_number);
  }
}

}  // namespace
