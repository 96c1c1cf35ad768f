// A running match draws and updates without touching the heap: every picture,
// shaded copy and buffer a frame needs was made before, and over a whole match
// only the frames that first shade a picture allocate. Counted at malloc
// level, so the platform's and SDL's allocations count too. This program
// replaces malloc and so is not built with the sanitizers.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "battle/card.h"
#include "battle/field.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/match_result.h"
#include "shell/match_scenes.h"
#include "shell/program.h"
#include "support/bounded_wait.h"
#include "support/malloc_counter.h"
#include "support/pad_bits.h"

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

  // Past the loader, a versus match of the two characters set up as the
  // character select sets it up (its pictures loaded), the intro not yet run.
  void EnterVersusIntro(int32_t character0 = 0, int32_t character1 = 3) {
    game_ = std::make_unique<GameState>(kFullEdition);
    ASSERT_GE(step_until([&] { return !game_->in_scene(Scene::Loader); }, [&] { ASSERT_TRUE(Frame()); },
                         kSceneWaitLimit, "the loader"),
              0);
    start_versus_match_for_test(*game_, character0, character1);
  }

  std::filesystem::path folder_;
  std::filesystem::path previous_;
  std::unique_ptr<GameState> game_;
  FrameRate rate_;
  int64_t frame_number_ = 0;
};

TEST_P(MatchFrameAllocTest, AMatchFrameAllocatesNothing) {
  EnterVersusIntro();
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

// ---- Whole matches -----------------------------------------------------------

// Pad 1 on a frame of a whole match: left and right presses in turn, so the
// head card's column moves both ways.
uint32_t Pad1Steering(int frame) {
  const int phase = frame % 48;
  if (phase < 6) return kPadLeft;
  if (phase >= 24 && phase < 30) return kPadRight;
  return 0;
}
// Pad 2 holds Left and Decide: every card falls in the leftmost column as soon
// as one may be dropped, so that column fills and the side loses within a few
// hundred frames.
constexpr uint32_t kPad2Steering = kPadLeft | kPadDecide;

// Frames of the result with the replay-save prompt up, and of the versus
// menu after the prompt has been declined.
constexpr int kPromptFrames = 30;
constexpr int kVersusMenuFrames = 30;
// While the prompt is up the result holds its frame one short of the
// continuation.
constexpr int32_t kPromptHeld = kResultContinueFrame - 1;

// A picture drawn for the first time in a draw state (dimmed, translucent,
// additive) is shaded then, and the shaded copy kept for every later draw:
// set-up, as loading the picture was. These frames of a match do so, each the
// first drawn frame at or after the scene frame given.
struct FirstShading {
  Scene scene;
  int32_t frame;
  const char* pictures;
};
constexpr FirstShading kFirstShadings[] = {
    {Scene::MatchIntro, kIntroSetUpFrame, "the dimmed background, portraits and spell icons"},
    {Scene::MatchIntro, kIntroSetUpFrame + 1, "the translucent Rakka picture and the additive Caution strips"},
    {Scene::MatchIntro, 130, "the translucent Ready pictures"},
    {Scene::MatchIntro, 190, "the additive Go picture"},
    {Scene::Match, 1, "the additive glow over the head card's column"},
    {Scene::MatchResult, kResultSettleFrame, "the loser's leaf bursts"},
    // Reached when the replay-save prompt is declined.
    {Scene::MatchResult, kResultContinueFrame, "the versus menu's dimmed items"},
};
// Besides these: the frame that first shows a side's danger portrait, and the
// replay-save prompt's first frame (its unselected answer dimmed).

class WholeMatchAllocTest : public MatchFrameAllocTest {
 protected:
  // One frame with the pads held so, its allocations counted. A frame that
  // first shades pictures may allocate; any other that does is noted.
  void CountedFrame(uint32_t pad1, uint32_t pad2, bool first_shading = false) {
    headless::SetPadBits(1, pad1);
    headless::SetPadBits(2, pad2);
    malloc_counter::Start();
    const bool running = Frame();
    const int64_t allocations = malloc_counter::Stop();
    ASSERT_TRUE(running);
    ++frames_;
    const GameState& game = *game_;
    saw_match_ = saw_match_ || game.in_scene(Scene::Match);
    for (int k = 0; k < 2; ++k) {
      const Player& p = game.players[k];
      // The card spawned last slides out of the head box through slot 0.
      const Card& leaving = p.queue[0];
      if (game.draw_frame && leaving.shown_suit != 0 && leaving.queue_y > 0 && leaving.queue_y < kCellPixels &&
          leaving.queue_clip < kCellPixels) {
        ++head_box_exits_[k];
      }
      if (game.draw_frame && p.danger_8 && !danger_shown_[k]) {
        danger_shown_[k] = true;
        first_shading = true;
      }
    }
    for (size_t i = 0; i < std::size(kFirstShadings); ++i) {
      if (game.draw_frame && !shaded_[i] && game.in_scene(kFirstShadings[i].scene) &&
          game.frame >= kFirstShadings[i].frame) {
        shaded_[i] = true;
        first_shading = true;
      }
    }
    if (allocations != 0 && !first_shading && allocating_++ < 5) {
      first_allocating_ << " [frame " << frames_ << ": scene " << game.scene << " frame " << game.frame << ", "
                        << allocations << " allocations]";
    }
  }

  int32_t ResultFrame() const { return game_->in_scene(Scene::MatchResult) ? game_->frame : -1; }

  int frames_ = 0;
  int allocating_ = 0;
  std::ostringstream first_allocating_;
  bool saw_match_ = false;
  int head_box_exits_[2] = {0, 0};
  bool danger_shown_[2] = {false, false};
  bool shaded_[std::size(kFirstShadings)] = {};
};

// Every frame of a whole match, from the intro's first frame through the
// result, its replay-save prompt and the versus menu after it, both sides
// steering and a card leaving each side's head box: nothing allocates but the
// first shading of pictures. The character pictures are loaded before the
// intro's first frame, as the character select loads them.
TEST_P(WholeMatchAllocTest, EveryFrameOfAWholeMatchAllocatesNothing) {
  EnterVersusIntro();
  int match_frames = 0;
  ASSERT_GE(step_until([&] { return game_->in_scene(Scene::MatchResult); },
                       [&] { CountedFrame(Pad1Steering(match_frames++), kPad2Steering); }, kSceneWaitLimit,
                       "the end of the match"),
            0);
  ASSERT_GE(step_until([&] { return ResultFrame() == kPromptHeld; }, [&] { CountedFrame(0, 0); },
                       kResultContinueFrame, "the replay-save prompt"),
            0);
  bool prompt_shown = false;
  for (int i = 0; i < kPromptFrames; ++i) {
    CountedFrame(0, 0, !prompt_shown);
    prompt_shown = prompt_shown || game_->draw_frame;
  }
  ASSERT_EQ(ResultFrame(), kPromptHeld) << "the prompt went away unanswered";
  ASSERT_GE(step_until([&] { return ResultFrame() > kPromptHeld; }, [&] { CountedFrame(kPadCancel, 0); },
                       kInputWaitLimit, "the prompt declined"),
            0);
  for (int i = 0; i < kVersusMenuFrames; ++i) CountedFrame(0, 0);
  ASSERT_TRUE(game_->in_scene(Scene::MatchResult)) << "the versus menu was left";

  for (size_t i = 0; i < std::size(kFirstShadings); ++i)
    EXPECT_TRUE(shaded_[i]) << kFirstShadings[i].pictures << " never drawn";
  EXPECT_TRUE(saw_match_);
  EXPECT_GT(head_box_exits_[0], 0) << "no card of the left side left the head box";
  EXPECT_GT(head_box_exits_[1], 0) << "no card of the right side left the head box";
  EXPECT_TRUE(danger_shown_[1]) << "the right side lost without its danger portrait";
  EXPECT_EQ(allocating_, 0) << "of " << frames_ << " frames; the first:" << first_allocating_.str();
}

// A won story or arcade stage: the result waits for player 0's key, and asks
// for the next opponent's pictures when the wait starts. Only that first
// frame of the wait may allocate. The next opponent here is player 0's own
// character, whose pictures are loaded already, so no decoding runs beside
// the frames and every allocation counted is the frame's own.
TEST_P(WholeMatchAllocTest, AWonRunStageWaitingForItsKeyAllocatesOnlyInItsFirstFrame) {
  constexpr int kWaitFrames = 120;
  // Unlock positions 2 and 1 (characters 5 and 3): the story's stage 1 is
  // against position 1 and stage 2 against position 2; the arcade with all
  // thirteen unlocked follows position 1 with position 2.
  constexpr int32_t kPlayerCharacter = 5;
  constexpr int32_t kOpponent = 3;
  struct Case {
    const char* what;
    int32_t mode;
  };
  for (const Case c : {Case{"story", kMatchModeStory}, Case{"arcade", kMatchModeArcade}}) {
    SCOPED_TRACE(c.what);
    // A new game's pictures are shaded anew.
    game_.reset();
    std::fill(std::begin(shaded_), std::end(shaded_), false);
    EnterVersusIntro(kPlayerCharacter, kOpponent);
    ASSERT_EQ(game_->unlock_order[1], kOpponent);
    ASSERT_EQ(game_->unlock_order[2], kPlayerCharacter);
    ASSERT_GE(step_until([&] { return game_->in_scene(Scene::Match); }, [&] { ASSERT_TRUE(Frame()); },
                         kSceneWaitLimit, "the match"),
              0);
    game_->players[1].defeat_pending = true;
    ASSERT_GE(step_until([&] { return game_->in_scene(Scene::MatchResult); }, [&] { ASSERT_TRUE(Frame()); },
                         kSceneWaitLimit, "the end of the match"),
              0);
    game_->mode = c.mode;
    game_->stage = 1;
    game_->unlocked_count = 13;
    game_->players[0].continues = 0;
    ASSERT_GE(step_until([&] { return ResultFrame() == kResultContinueFrame - 1; }, [&] { CountedFrame(0, 0); },
                         kResultContinueFrame, "the bonus"),
              0);
    // Frame 150 records the stage and goes straight on to the wait's first
    // frame, which asks for the pictures.
    CountedFrame(0, 0, true);
    ASSERT_EQ(ResultFrame(), kResultContinueFrame + 1);
    for (int i = 0; i < kWaitFrames; ++i) CountedFrame(0, 0);
    ASSERT_EQ(ResultFrame(), kResultContinueFrame + 1 + kWaitFrames) << "the wait went on without a key";
    EXPECT_EQ(allocating_, 0) << "of " << frames_ << " frames; the first:" << first_allocating_.str();
    allocating_ = 0;
    frames_ = 0;
    first_allocating_.str("");
  }
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Headless ? "Headless" : "Window";
}
INSTANTIATE_TEST_SUITE_P(Backends, MatchFrameAllocTest, ::testing::Values(Backend::Headless, Backend::Sdl),
                         BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, WholeMatchAllocTest, ::testing::Values(Backend::Headless, Backend::Sdl),
                         BackendName);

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
