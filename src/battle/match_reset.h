// Puts a player into the state every match starts from.
#pragma once

#include <cstdint>

struct Player;

constexpr int32_t kMatchStartTime = 7200;
constexpr int32_t kChainTimerStart = 120;
constexpr int32_t kStartHitPoints = 1000;
// Pressure each handicap step above the default adds.
constexpr int32_t kHandicapPressureStep = 200000;

// The stage-bonus flags every match starts with, by position.
inline constexpr uint8_t kBonusFlagsAtStart[20] = {0, 0, 1, 1, 1, 1, 1, 0, 0, 1,
                                                   1, 1, 1, 0, 0, 0, 0, 0, 1, 1};

constexpr int32_t handicap_pressure(int32_t handicap) {
  return handicap > 2 ? (handicap - 2) * kHandicapPressureStep : 0;
}
constexpr int32_t handicap_pending_rows(int32_t handicap) { return handicap > 3 ? 2 * handicap - 6 : 0; }
// The card slot the reset gives the quick spell.
constexpr int32_t kQuickSpellSlot = 5;
// From this handicap on the quick spell lasts twice as long.
constexpr int32_t kLongQuickSpellHandicap = 4;
// Easy and Normal give the stage bonus a fixed clock; harder ones a longer one.
constexpr int32_t stage_time_budget_for(int32_t difficulty) {
  return (difficulty == 0 || difficulty == 1) ? kMatchStartTime : (difficulty + 1) * 3600;
}

// The match reset: clears the field, lists and queue, deals the first queue
// from the top of the deck, restores the counters and effect flags, applies
// the handicap and draws one random value.
void reset_player_for_match(Player& player);
