// The intro, match and pause scene tests: the match-scene fixture with
// stand-in handles for the pictures they look for, and presses in the pause
// menu.
#pragma once

#include <cstdint>

#include "battle/input.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "support/bounded_wait.h"
#include "support/pad_bits.h"
#include "match_scene_fixture.h"

namespace match_scenes_test {

// Stand-in handles: drawing logs them, so positions can be checked without
// loading any picture.
constexpr int32_t kFrameHandle = 9000;
constexpr int32_t kQueueFrameHandle = 9001;
constexpr int32_t kBannerHandle = 9137;
constexpr int32_t kPlateHandle = 9114;
constexpr int32_t kLevelIconHandle = 9760;  // + level
constexpr int32_t kSpellIconHandle = 9800;  // + SpellKind
constexpr int32_t kCostBadgeHandle = 9730;  // + cost
constexpr int32_t kExplanationHandle = 10000;  // + SpellKind
constexpr int32_t kHandicapHandle = 9180;  // + handicap

class MatchScenesTest : public MatchSceneFixture {
 protected:
  // Pictures the tests look for, at handles that drawing logs.
  void add_stand_ins() override {
    game->images[0][0] = kFrameHandle;
    game->images[1][0] = kQueueFrameHandle;
    for (int32_t i = 0; i < 9; ++i) game->images[137][i] = kBannerHandle + 100 * i;
    for (int32_t i = 0; i < 13; ++i) game->images[114][i] = kPlateHandle + 100 * i;
    for (int32_t i = 0; i < 5; ++i) game->images[76][i] = kLevelIconHandle + i;
    for (int32_t i = 0; i < 83; ++i) game->images[74][i] = kSpellIconHandle + i;
    for (int32_t i = 0; i < 10; ++i) game->images[73][i] = kCostBadgeHandle + i;
    for (int32_t i = 0; i < 83; ++i) game->images[77][i] = kExplanationHandle + i;
    for (int32_t i = 0; i < 4; ++i) game->images[118][i] = kHandicapHandle + i;
  }
  void hold(uint32_t pad1_bits) { headless::SetPadBits(1, pad1_bits); }

  // Pauses a running match with a short press and waits out the cooldown.
  void pause_and_settle() {
    hold(kPadPause);
    steps(2);
    ASSERT_EQ(game->scene, scene_id(Scene::Pause));
    hold(0);
    steps(31);
    ASSERT_LT(game->input_cooldown, 0);
  }
  // One press in the pause menu, then released until the cooldown is over.
  void press(uint32_t bits) {
    hold(bits);
    step();
    hold(0);
    step_until([&] { return game->input_cooldown < 0 || !game->in_scene(Scene::Pause); }, [&] { step(); },
               kInputWaitLimit, "the pause menu's input cooldown");
  }
};

}  // namespace match_scenes_test
