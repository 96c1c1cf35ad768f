// The three scenes that carry a match: the intro, the match itself and the
// pause menu over it.
#pragma once

#include <cstdint>

#include "battle/battle_context.h"

struct GameState;

// The scenes that set a match up enter the intro here, past the slide-in.
constexpr int32_t kIntroSkipSlideFrame = 59;
// The intro's frame of set-up, and its last frame before the match.
constexpr int32_t kIntroSetUpFrame = 60;
constexpr int32_t kIntroLastFrame = 219;
// Updates in one frame at most while a replay runs fast.
constexpr int32_t kFastForwardUpdates = 10;
// The attract demo fades out over its last 64 updates and ends after 3600.
constexpr int32_t kDemoFadeStart = 3536;
constexpr int32_t kDemoLength = 3600;

// Pause menu sub-states, kept in player 0's select_step.
enum PauseStep : int32_t {
  kPauseMenu = 0,
  kPauseSpellLists = 1,
  kPauseConfirmSelect = 2,
  kPauseConfirmTitle = 3,
};
// Pause menu items.
enum PauseItem : int32_t {
  kPauseResume = 0,
  kPauseShowSpells = 1,
  kPauseToSelect = 2,
  kPauseToTitle = 3,
};

// Escape pauses and resumes as the Pause key does. It is read from the
// keyboard, not from the input bits, so no replay ever holds it.
bool escape_down();

// A versus match between two characters (by CharacterId), entered the way
// the character select enters it: both on their pads, pictures loaded, the
// intro at its set-up frame. For tests and the headless runner.
void start_versus_match_for_test(GameState& game, int32_t character0, int32_t character1);
