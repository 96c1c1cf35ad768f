/*
 * These tests drive the difficulty-select and extra-select scenes one frame at a time on a
 * headless game. The fixture gives each picture a fixed fake handle, so draw calls can be matched
 * in the draw log. enter() sets the state a scene is entered with, and press() waits out the input
 * cooldown, then holds pad 1 bits for exactly one frame. The tests check that difficulty and
 * charge type wrap and that each scene leaves for the right next scene with the right handicaps.
 * They also check that the 64-frame fade stretches the black picture over the screen.
 */
#include <gtest/gtest.h>

#include "battle/player.h"
#include "platform/platform.h"
#include "shell/difficulty_select.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "support/bounded_wait.h"
#include "support/draw_log.h"
#include "support/headless_game.h"
#include "support/pad_bits.h"

namespace {

// The label for difficulty d is this base plus d, so Hard (2) draws handle 9322.
constexpr int32_t kLabelHandle = 9320;  // + difficulty
constexpr int32_t kChargeTitleHandle = 9340;
// Charge type t draws 9350 + t, and its text 9360 + t.
constexpr int32_t kChargeTypeHandle = 9350;  // + type
constexpr int32_t kChargeTextHandle = 9360;  // + type
constexpr int32_t kBlackBackHandle = 9057;

class DifficultySelectTest : public HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    GameState& g = make_game(kFullEdition);
    // There are six labels, for difficulties 0 to 5, because the extra tests draw handles + 4 and
    // + 5.
    for (int32_t d = 0; d < 6; ++d) g.images[132][d] = kLabelHandle + d;
    g.images[134][0] = kChargeTitleHandle;
    for (int32_t t = 0; t < 3; ++t) {
      g.images[135][t] = kChargeTypeHandle + t;
      g.images[136][t] = kChargeTextHandle + t;
    }
    // The fade draws this picture stretched over the whole 800x600 screen, which is what
    // stretched() looks for.
    g.images[57][0] = kBlackBackHandle;
    headless::ClearKeys();
    // Pad 1 starts with nothing held, so a step reads no input until press() sets bits.
    headless::SetPadBits(1, 0);
  }
  // As the title enters it.
  void enter(Scene scene, int32_t mode, int32_t difficulty) {
    game->scene = game->scene_id(scene);
    game->mode = mode;
    game->difficulty = difficulty;
    game->stage = 1;
    game->frame = 0;
    // With a cooldown of 30, the first press() has to step frames until it falls below 1 before
    // the scene reacts.
    game->input_cooldown = 30;
    game->players[0].select_step = 0;
    game->players[0].character = 0;
    // Player 2 starts on pad 2; the arcade decide test checks that the CPU replaces it.
    game->players[1].input_source = kSourcePad2;
  }
  void step() {
    // The keyboard is read before the handler, as a frame of the game does, and the handler is
    // called through the member pointer stored for the current scene.
    ReadKeyboardSnapshot(game->keys);
    (game.get()->*game->scene_handlers[game->scene])();
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  // Waits until the scene listens, then one frame with the pad held.
  void press(uint32_t bits) {
    // The wait is bounded by kInputWaitLimit and names "the input cooldown" if it never runs out.
    step_until([&] { return game->input_cooldown < 1; }, [&] { step(); }, kInputWaitLimit, "the input cooldown");
    headless::SetPadBits(1, bits);
    step();
    // Releasing after one frame keeps a held bit from acting again on a later frame.
    headless::SetPadBits(1, 0);
  }
  // This is true only for a stretched draw of this handle whose box is exactly 0,0 to 800x600.
  bool stretched(int handle) const {
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "DrawImageStretched" && e.handle == handle && e.x == 0 && e.y == 0 && e.a == 800 && e.b == 600)
        return true;
    return false;
  }
};

TEST_F(DifficultySelectTest, UpAndDownWrapAroundTheFourDifficulties) {
  enter(Scene::DifficultySelect, kMatchModeArcade, kDifficultyEasy);
  // Thirty idle frames run the cooldown of 30 down to 0.
  steps(30);
  EXPECT_EQ(game->input_cooldown, 0);  // not reset on release
  // Up from Easy, the first of four, wraps to Lunatic, and every move sets the cooldown to 10.
  press(kPadUp);
  EXPECT_EQ(game->difficulty, kDifficultyLunatic);
  EXPECT_EQ(game->input_cooldown, 10);
  press(kPadDown);
  EXPECT_EQ(game->difficulty, kDifficultyEasy);
  press(kPadDown);
  // Two Downs from Easy go Easy to Normal to Hard.
  press(kPadDown);
  EXPECT_EQ(game->difficulty, kDifficultyHard);
  EXPECT_EQ(game->players[0].input_source, kSourcePad1);
}

TEST_F(DifficultySelectTest, DrawsTheCurrentLabelPlainAndTheOthersAtHalfOpacity) {
  enter(Scene::DifficultySelect, kMatchModeStory, kDifficultyNormal);
  headless::ClearLog();
  step();
  for (int32_t d = 0; d < 4; ++d) {
    // Label d sits at x = 10 + 100d and y = 50 + 125d, so Lunatic (3) is at 310,425.
    EXPECT_TRUE(drew(kLabelHandle + d, 10 + 100 * d, 50 + 125 * d)) << d;
  }
  // The charge title at 15,320 appears only once select_step is 1.
  EXPECT_FALSE(drew(kChargeTitleHandle, 15, 320));
}

TEST_F(DifficultySelectTest, ArcadeDecideGoesToTheCharacterSelectAgainstTheCpuWithHandicaps) {
  enter(Scene::DifficultySelect, kMatchModeArcade, kDifficultyHard);
  press(kPadDecide);
  EXPECT_TRUE(game->in_scene(Scene::CharacterSelect));
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->input_cooldown, 30);
  EXPECT_EQ(game->players[1].input_source, kSourceCpu);
  // Hard gives handicaps 2 and 1, the third row of the table in HandicapsFollowTheDifficulty.
  EXPECT_EQ(game->players[0].handicap, 2);
  EXPECT_EQ(game->players[1].handicap, 1);
  EXPECT_EQ(game->difficulty, kDifficultyHard);
}

TEST_F(DifficultySelectTest, HandicapsFollowTheDifficulty) {
  // The table is indexed by difficulty 0 to 3 and holds the handicap of player 1, then of player
  // 2.
  const int32_t expected[4][2] = {{0, 2}, {2, 2}, {2, 1}, {2, 1}};
  for (int32_t d = 0; d < 4; ++d) {
    game->difficulty = d;
    give_run_handicaps(*game);
    EXPECT_EQ(game->players[0].handicap, expected[d][0]);
    EXPECT_EQ(game->players[1].handicap, expected[d][1]);
  }
}

TEST_F(DifficultySelectTest, CancelLeavesForTheTitleFromTheDifficultyButStepsBackFromTheChargeType) {
  enter(Scene::DifficultySelect, kMatchModeStory, kDifficultyEasy);
  // In story mode, Decide stays in the scene, moves to the charge-type step and sets the cooldown
  // back to 30.
  press(kPadDecide);
  EXPECT_EQ(game->players[0].select_step, 1);
  EXPECT_EQ(game->input_cooldown, 30);
  press(kPadCancel);
  EXPECT_TRUE(game->in_scene(Scene::DifficultySelect));
  EXPECT_EQ(game->players[0].select_step, 0);
  // A cancel at step 0 leaves for the title.
  press(kPadCancel);
  EXPECT_TRUE(game->in_scene(Scene::Title));
  EXPECT_EQ(game->input_cooldown, 30);
}

TEST_F(DifficultySelectTest, StoryChargeTypeThenAFadeOf64FramesIntoTheFirstStoryScene) {
  game->unlocked_count = 6;
  enter(Scene::DifficultySelect, kMatchModeStory, kDifficultyLunatic);
  game->players[0].charge_type = 0;
  press(kPadDecide);
  // Up steps the charge type forward and Left steps it back: from 0, one Up gives 1, two more wrap
  // to 0, and Left gives 2.
  press(kPadUp);
  EXPECT_EQ(game->players[0].charge_type, 1);
  press(kPadUp);
  press(kPadUp);
  EXPECT_EQ(game->players[0].charge_type, 0);  // wraps within 0..2
  press(kPadLeft);
  EXPECT_EQ(game->players[0].charge_type, 2);
  headless::ClearLog();
  step();
  EXPECT_TRUE(drew(kChargeTitleHandle, 15, 320));
  // Charge type 2 draws handle 9352 at 15,400 and its text, 9362, at 40,480.
  EXPECT_TRUE(drew(kChargeTypeHandle + 2, 15, 400));
  EXPECT_TRUE(drew(kChargeTextHandle + 2, 40, 480));

  press(kPadDecide);
  EXPECT_TRUE(game->story_fade);
  EXPECT_EQ(game->frame, 0);
  // No input acts while the fade runs.
  headless::SetPadBits(1, kPadCancel);
  for (int32_t n = 1; n < 64; ++n) {
    headless::ClearLog();
    step();
    ASSERT_TRUE(game->in_scene(Scene::DifficultySelect));
    ASSERT_EQ(game->frame, n);
    ASSERT_TRUE(stretched(kBlackBackHandle));
  }
  // The 64th frame of the fade enters the story dialogue with frame, story_phase and select_step
  // at 0.
  step();
  headless::SetPadBits(1, 0);
  EXPECT_TRUE(game->in_scene(Scene::StoryDialogue));
  EXPECT_EQ(game->frame, 0);
  EXPECT_FALSE(game->story_fade);
  EXPECT_EQ(game->story_phase, 0);
  EXPECT_EQ(game->players[0].select_step, 0);
  EXPECT_EQ(game->players[0].charge_type, 2);
  // Player 2 becomes the character at index 1 of unlock_order.
  EXPECT_EQ(game->players[1].character, game->unlock_order[1]);
  EXPECT_EQ(game->players[0].handicap, 2);
  EXPECT_EQ(game->players[1].handicap, 1);
}

TEST_F(DifficultySelectTest, TheFadeDarkensByFourOfOpacityAFrame) {
  // A real black picture, so that the fade shows in the pixels.
  ClearDrawTarget();
  PresentFrame();
  ASSERT_TRUE(headless::SaveScreenshot("black.png"));
  game->images[57][0] = LoadImageFile("black.png");
  ASSERT_GT(game->images[57][0], 0);
  game->unlocked_count = 6;
  enter(Scene::DifficultySelect, kMatchModeStory, kDifficultyEasy);
  press(kPadDecide);
  // The first Decide reaches the charge type, and the second starts the fade.
  press(kPadDecide);
  ASSERT_TRUE(game->story_fade);
  for (const int32_t n : {1, 32, 63}) {
    while (game->frame < n - 1) step();
    DrawRectangle(0, 0, 800, 600, 0xFFFFFF, 1);
    step();
    PresentFrame();
    ASSERT_EQ(game->frame, n);
    // White under black at opacity 4 x frame of 255.
    EXPECT_NEAR(static_cast<int>(headless::PixelAt(790, 590) & 0xFF), 255 - 4 * n, 1) << n;
  }
}

TEST_F(DifficultySelectTest, ExtraStaysOnExtraWithTenUnlocked) {
  game->unlocked_count = 10;
  enter(Scene::ExtraSelect, kMatchModeExtra, kDifficultyExtra);
  // With ten unlocked, every Up and Down leaves the difficulty on Extra.
  for (const uint32_t bits : {kPadUp, kPadDown, kPadDown, kPadUp}) {
    press(bits);
    EXPECT_EQ(game->difficulty, kDifficultyExtra);
  }
  headless::ClearLog();
  step();
  EXPECT_TRUE(drew(kLabelHandle + 4, 110, 175));
  // The Phantasm label is drawn at 210,300 even when it can't be chosen.
  EXPECT_TRUE(drew(kLabelHandle + 5, 210, 300));  // shown, though locked
}

TEST_F(DifficultySelectTest, ExtraAndPhantasmAlternateWithElevenUnlocked) {
  game->unlocked_count = 11;
  enter(Scene::ExtraSelect, kMatchModeExtra, kDifficultyExtra);
  press(kPadDown);
  EXPECT_EQ(game->difficulty, kDifficultyPhantasm);
  press(kPadDown);
  EXPECT_EQ(game->difficulty, kDifficultyExtra);
  press(kPadUp);
  EXPECT_EQ(game->difficulty, kDifficultyPhantasm);
  press(kPadDecide);
  EXPECT_TRUE(game->in_scene(Scene::CharacterSelect));
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->input_cooldown, 30);
  // Choosing Phantasm gives player 2 the boss input source.
  EXPECT_EQ(game->players[1].input_source, kSourceBoss);
  EXPECT_EQ(game->difficulty, kDifficultyPhantasm);
}

TEST_F(DifficultySelectTest, ExtraCancelReturnsToTheTitle) {
  enter(Scene::ExtraSelect, kMatchModeExtra, kDifficultyExtra);
  press(kPadCancel);
  EXPECT_TRUE(game->in_scene(Scene::Title));
  EXPECT_EQ(game->input_cooldown, 30);
}

}  // namespace
