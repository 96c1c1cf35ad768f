// The stage bonus a winner earns: fixed items for the stage, the time left,
// the longest chain and the lives, and the achievements recorded in the
// player's bonus flags during the match. Its tally is drawn by
// draw_stage_bonus (draw/battle_draw.h).
#pragma once

#include <cstdint>

struct Player;

// Bonus flags by index: preset by the match reset, set or cleared by the
// battle, paid out here.
enum StageBonusFlag : int32_t {
  kBonusRoyalStraightFlush = 0,
  kBonusFlushFiveOfAKind = 1,
  kBonusFlushesOnly = 2,
  kBonusStraightsOnly = 3,
  kBonusThreeOrMoreOnly = 4,
  kBonusPairsOnly = 5,
  kBonusNoOnePair = 6,
  kBonusManyFalling = 7,
  kBonusRowsPast99 = 8,
  kBonusNoGarbageRow = 9,
  kBonusNoColumnAt10 = 10,
  kBonusNoQuickSpell = 11,
  kBonusNoChargedSpell = 12,
  kBonusChargeLevel1 = 13,  // 13..16: levels 1..4
  kBonusUltimate = 17,
  kBonusNothingCleared = 18,
  kBonusNoLifeLost = 19,
};

// Label pictures of the bonus sheet that are no flag item, full-edition
// indexes.
enum BonusLabel : int32_t {
  kLabelHeading = 0,
  kLabelStage = 1,
  kLabelTime = 2,
  kLabelChain = 3,
  kLabelMultiplierEasy = 11,  // + difficulty
  kLabelTotal = 17,
  kLabelRule = 18,
  kLabelLives = 19,
  kLabelStageBeyond9 = 28,
  kLabelNoChain = 29,
};

// One line of the tally: a label picture (index into the full edition's bonus
// sheet) and the value shown beside it (0 shows no digits).
struct StageBonusLine {
  int32_t picture;
  int32_t value;
};

constexpr int32_t kStageBonusMaxItems = 21;

// The items that count for a player as a winner, in the tally's order, with
// their sum and the total the score gains (in thousands).
struct StageBonusItems {
  StageBonusLine lines[kStageBonusMaxItems];
  int32_t count;
  int32_t sum;
  int32_t multiplier;         // difficulty + 1 in story, arcade and Extra runs, else 1
  bool shows_multiplier;      // the tally has a multiplier line
  int32_t total;              // sum x multiplier
};

StageBonusItems stage_bonus_items(const Player& player);
// Whether the player's win pays a bonus (a winner, and not the opponent of a
// story or arcade run).
bool earns_stage_bonus(const Player& player);

// Adds the stage bonus to the player's score (once per match, by the result
// scene).
void compute_stage_bonus(Player& player);
