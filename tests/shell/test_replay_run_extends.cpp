// A stage of a story run that earned an extra life must earn it again when
// it is played back, whichever way the replay menu starts it: otherwise the
// life it later spent is missing and the replay ends differently.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "support/temp_dir.h"
#include "test_determinism_support.h"

namespace {

using namespace determinism;

// Player 0 starts the stage 1,000 points short of the first extra life.
constexpr int32_t kStartScore = 1999000;
constexpr int32_t kExtendScore = 2000000;

struct StageEnd {
  int32_t match_frames = 0;
  int32_t score[2] = {};
  int32_t result[2] = {};
  int32_t most_lives0 = 0;  // the most lives player 0 held during the match
};

class RunReplayExtendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
  }
  void TearDown() override { StopPlatform(); }

  GameState& game() { return *h->game; }

  // Runs frames (pads 1 and 2 from `pads`) until the match has ended; notes
  // the end.
  template <typename Pads>
  StageEnd play_to_result(Pads pads) {
    StageEnd end;
    for (int32_t n = 0; n < 60000 && !game().in_scene(Scene::MatchResult); ++n) {
      if (game().in_scene(Scene::Match)) {
        const auto [pad1, pad2] = pads();
        h->frame(pad1, pad2);
      } else {
        h->frame();
      }
      if (game().in_scene(Scene::Match)) end.most_lives0 = std::max(end.most_lives0, game().players[0].lives);
    }
    EXPECT_TRUE(game().in_scene(Scene::MatchResult)) << "the stage never reached its result in 60,000 frames";
    end.match_frames = game().match_frames;
    for (int32_t k = 0; k < 2; ++k) {
      end.score[k] = game().players[k].score;
      end.result[k] = game().players[k].result;
    }
    return end;
  }

  // A live story stage: player 0 stacks cards until a hand has passed
  // 2,000,000 points, then drops them all into one column until it loses; the other
  // side keeps stacking (on the second pad: the recording is the same).
  StageEnd record_story_stage() {
    headless::SetClock(8086);
    start_versus_match_for_test(game(), 0, 4);
    game().mode = kMatchModeStory;
    game().stage = 1;
    Player& p0 = game().players[0];
    const Player& p1 = game().players[1];
    p0.lives = 0;
    p0.score = kStartScore;
    p0.extend_score = kStartScore;
    StackerScript stacker0(3, 0);
    StackerScript stacker1(5, 0);
    int32_t n = 0;
    return play_to_result([&] {
      // Past the extra life every card is dropped into the leftmost column.
      const uint32_t pad1 = p0.score < kExtendScore ? stacker0.next(p0) : kPadLeft | (++n % 2 == 0 ? kPadDecide : 0u);
      return std::pair<uint32_t, uint32_t>{pad1, stacker1.next(p1)};
    });
  }

  // Keeps the stage just played as a saved run of `stages` copies of it.
  void save_run(int32_t slot_index, int32_t stages) {
    ReplaySlot& slot = game().replays->slots[slot_index];
    slot.stage_cursor = 0;
    for (int32_t k = 0; k < stages; ++k) capture_stage_into_replay(slot);
    slot.captured_live = false;
    slot.stage_count = slot.stage_cursor;
    slot.stage_cursor = 0;
  }

  // Through the replay menu: the slot, `downs` moves in its stage list (a run
  // of one stage has none), then yes.
  void start_from_menu(int32_t slot_index, int32_t downs) {
    game().scene = game().scene_id(Scene::ReplayMenu);
    game().mode = kMatchModeReplayViewer;
    game().replays->selected = slot_index;
    game().replays->menu_state = 0;
    game().replays->input_delay = 0;
    const auto press = [&](uint32_t bits) {
      h->frame(bits);
      h->frame();
    };
    press(kPadDecide);
    for (int32_t i = 0; i < downs; ++i) press(kPadDown);
    if (game().replays->slots[slot_index].stage_count > 1) press(kPadDecide);
    press(kPadDecide);
    ASSERT_TRUE(game().in_scene(Scene::MatchIntro));
  }

  StageEnd play_back_stage() {
    return play_to_result([] { return std::pair<uint32_t, uint32_t>{0, 0}; });
  }

  // From the result of one chained stage to the end of the next.
  StageEnd play_next_chained_stage() {
    for (int32_t n = 0; n < 400 && game().in_scene(Scene::MatchResult); ++n) h->frame();
    EXPECT_TRUE(game().in_scene(Scene::MatchIntro));
    return play_back_stage();
  }

  static void expect_same_end(const StageEnd& back, const StageEnd& live) {
    EXPECT_EQ(back.match_frames, live.match_frames);
    EXPECT_EQ(back.score[0], live.score[0]);
    EXPECT_EQ(back.score[1], live.score[1]);
    EXPECT_EQ(back.result[0], live.result[0]);
    EXPECT_EQ(back.result[1], live.result[1]);
    EXPECT_EQ(back.most_lives0, 1);  // the extra life came again
  }

  TempWorkDir dir;
  std::unique_ptr<Harness> h;
};

TEST_F(RunReplayExtendTest, AStageThatEarnedALifePlaysBackToTheSameEndByEveryPath) {
  for (const Edition* edition : {&kFullEdition, &kBaseEdition}) {
    SCOPED_TRACE(edition->name);
    h = std::make_unique<Harness>(*edition);
    const StageEnd live = record_story_stage();
    ASSERT_TRUE(game().in_scene(Scene::MatchResult));
    // Live: the hand that passed 2,000,000 gave the life, a full column took
    // it, and the next full column lost the match.
    ASSERT_EQ(live.most_lives0, 1);
    ASSERT_EQ(live.result[0], 2);
    save_run(0, 1);
    save_run(1, 2);
    h->restart();  // through the replay files

    {
      SCOPED_TRACE("a run of one stage, started without a stage list");
      start_from_menu(0, 0);
      expect_same_end(play_back_stage(), live);
    }
    {
      SCOPED_TRACE("the second stage, chosen in the run's stage list");
      h->restart();
      start_from_menu(1, 1);
      expect_same_end(play_back_stage(), live);
    }
    {
      SCOPED_TRACE("the first stage, then the second through the chain");
      h->restart();
      start_from_menu(1, 0);
      expect_same_end(play_back_stage(), live);
      expect_same_end(play_next_chained_stage(), live);
    }
    h.reset();
  }
}

}  // namespace
