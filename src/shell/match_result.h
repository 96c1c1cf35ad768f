// The match-result scene: WIN and LOSE, the loser's field falling away, the
// stage bonus, and what follows by mode (in a story, arcade or Extra run a
// retry, the continue prompt, the next stage or the hand-over to the story;
// the versus menu; the next replayed stage or the way back to the menus).
#pragma once

#include <cstdint>

struct GameState;

// Result frames: the outcome is settled at the first, the loser's cards fall
// until the bonus comes up, and the mode's continuation starts at the last.
constexpr int32_t kResultSettleFrame = 1;
constexpr int32_t kResultBonusFrame = 120;
constexpr int32_t kResultContinueFrame = 150;

// A side under the life-gauge rule starts every match with this many lives.
constexpr int32_t kLifeGaugeStartLives = 3;

// The versus menu after a match, by cursor position.
enum VersusMenuItem : int32_t {
  kVersusToSelect = 0,
  kVersusRematch = 1,
  kVersusToTitle = 2,
  kVersusInstantReplay = 3,
};
constexpr int32_t kVersusMenuItems = 4;

// The grid position of `character` in the character select: its place among
// the unlocked characters, or the random square when it is not one of them.
int32_t select_grid_position(const GameState& game, int32_t character);

// One frame of the close of a run after its ending (the story dialogue runs
// it each frame until it leaves): the run save dialog when no continue was
// used, then, once the cooldown has run out, the ranking with name entry when
// the score entered it, else the title.
void step_run_end(GameState& game);
