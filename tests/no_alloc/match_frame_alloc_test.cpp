// A running match draws and updates without touching the heap: every picture,
// shaded copy and buffer a frame needs was made before. Counted at
// malloc level, so the platform's and SDL's allocations count too. This
// program replaces malloc and so is not built with the sanitizers.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/program.h"
#include "support/bounded_wait.h"
#include "support/malloc_counter.h"

// Test lists name the backend, not its bytes (the enum lives outside any
// namespace, so its printer must too).
void PrintTo(Backend backend, std::ostream* os) { *os << (backend == Backend::Headless ? "headless" : "window"); }

namespace {

constexpr int kWarmUpFrames = 120;
constexpr int kCountedFrames = 240;

// Both backends: the headless one, and the window program's own path (the
// window, its renderer, the audio device and its mixing) on SDL's dummy
// video and audio drivers, SDL's software renderer.
class MatchFrameAllocTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("kvorn-alloc-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    const std::string command = std::string(KVORN_ASSETGEN_BIN) + " " + folder_.string() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    if (GetParam() == Backend::Sdl) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);  // apart from a game that may be running
    }
    SelectBackend(GetParam());
    ChangeWindowMode(1);
    ASSERT_EQ(StartPlatform(), 0);
    SetDrawTarget(kBackBuffer);
    SetColourKey(0, 0, 0);
  }
  void TearDown() override {
    game_.reset();
    StopPlatform();
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(folder_, ec);
  }

  bool Frame() { return run_one_frame(*game_, rate_, nullptr, frame_number_++); }

  std::filesystem::path folder_;
  std::filesystem::path previous_;
  std::unique_ptr<GameState> game_;
  FrameRate rate_;
  int64_t frame_number_ = 0;
};

TEST_P(MatchFrameAllocTest, AMatchFrameAllocatesNothing) {
  game_ = std::make_unique<GameState>(kFullEdition);
  ASSERT_GE(step_until([&] { return !game_->in_scene(Scene::Loader); }, [&] { ASSERT_TRUE(Frame()); },
                       kSceneWaitLimit, "the loader"),
            0);
  start_versus_match_for_test(*game_, 0, 3);
  ASSERT_GE(step_until([&] { return !game_->in_scene(Scene::MatchIntro); }, [&] { ASSERT_TRUE(Frame()); },
                       kSceneWaitLimit, "the match intro"),
            0);
  ASSERT_TRUE(game_->in_scene(Scene::Match));
  for (int i = 0; i < kWarmUpFrames; ++i) ASSERT_TRUE(Frame());

  malloc_counter::Start();
  int drawn = 0;
  for (int i = 0; i < kCountedFrames; ++i) {
    Frame();
    if (game_->draw_frame) ++drawn;
  }
  const int64_t allocations = malloc_counter::Stop();
  ASSERT_TRUE(game_->in_scene(Scene::Match)) << "the match ended while counting";
  if (GetParam() == Backend::Headless) {
    EXPECT_EQ(drawn, kCountedFrames);  // a window's pace depends on the machine
  }
  EXPECT_EQ(allocations, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, MatchFrameAllocTest, ::testing::Values(Backend::Headless, Backend::Sdl),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return info.param == Backend::Headless ? "Headless" : "Window";
                         });

// The count is worth something only if it sees the library's own calls.
TEST(MallocCounterTest, SeesAllocationsInsideSdl) {
  malloc_counter::Start();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  const int64_t allocations = malloc_counter::Stop();
  ASSERT_NE(s, nullptr);
  SDL_FreeSurface(s);
  EXPECT_GE(allocations, 2);  // the surface and its pixels
}

}  // namespace
