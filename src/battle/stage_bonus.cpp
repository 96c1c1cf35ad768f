/*
 * Builds a winner's stage bonus tally as labelled lines and adds its total, in thousands, to the
 * score. stage_bonus_items appends lines through ItemList in the tally's order: stage, time,
 * chain, flag items, lives. It then applies the difficulty multiplier. compute_stage_bonus pays
 * out only when earns_stage_bonus agrees, scaling the total by kScorePerPoint. Sums run in 64 bits
 * and are clamped to the int32 range wherever they are stored.
 */
#include "battle/stage_bonus.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "battle/battle_context.h"
#include "battle/player.h"

namespace {

// The flag items, in the tally's order: flag, label, pay, and whether the flag
// only pays once something was cleared (the "only this kind of hand" items).
struct FlagItem {
  // Index into player.bonus_flags.
  int32_t flag;
  // Label picture shown on the tally line.
  int32_t picture;
  int32_t pay;
  // True for the "only this kind of hand" items; add_flag skips these while kBonusNothingCleared
  // is set.
  bool needs_clearing;
};
// These pay ahead of the charged-spell item, since the array order is the tally order.
constexpr FlagItem kFlagItemsBeforeCharge[] = {
    {kBonusNoLifeLost, 21, 100, false},
    {kBonusNoQuickSpell, 4, 50, false},
};
// Kept apart from the arrays because Extra runs of the full edition skip it.
constexpr FlagItem kNoChargedSpellItem{kBonusNoChargedSpell, 24, 50, false};
// This item has no flag of its own. It pays when every flag from kBonusChargeLevel1 through
// kBonusUltimate is set.
constexpr int32_t kAllLevelsPicture = 25;
constexpr int32_t kAllLevelsPay = 50;
constexpr FlagItem kFlagItemsAfterCharge[] = {
    {kBonusNoColumnAt10, 5, 50, false},       {kBonusManyFalling, 7, 100, false},
    {kBonusRowsPast99, 30, 2000, false},      {kBonusNoGarbageRow, 6, 100, false},
    {kBonusRoyalStraightFlush, 8, 100, false}, {kBonusFlushFiveOfAKind, 9, 100, false},
    {kBonusFlushesOnly, 22, 50, true},        {kBonusStraightsOnly, 23, 100, true},
    {kBonusThreeOrMoreOnly, 27, 50, true},    {kBonusPairsOnly, 26, 100, true},
    {kBonusNoOnePair, 10, 50, false},
};

constexpr int32_t kStagePayPerStage = 10;
constexpr int32_t kStageBeyondPayPerDifficulty = 2000;
// Stages below this pay 10 per stage number. From here on the pay is 2000 per difficulty level:
// stage 4 gives 40, and stage 9 at difficulty 2 gives 4000.
constexpr int32_t kLateStage = 9;
constexpr int32_t kChainPayPerLink = 10;
constexpr int32_t kNoChainPay = 200;
// Turns the frame budget into whole seconds: 1990 frames give 33.
constexpr int32_t kFramesPerSecond = 60;
constexpr int32_t kLifePay = 1000;
constexpr int32_t kScorePerPoint = 1000;

int32_t mode_of(const Player& player) { return rules_mode(*player.game); }

bool extra_run(const Player& player, int32_t mode) { return full_edition(player) && mode == kMatchModeExtra; }

int32_t difficulty_of(const Player& player) {
  // Clamped to the edition's hardest level, with negatives read as 0, so the multiplier stays
  // within 1..hardest + 1.
  const int32_t hardest = full_edition(player) ? kDifficultyPhantasm : kDifficultyLunatic;
  return std::clamp(player.game->difficulty, 0, hardest);
}

bool flag(const Player& player, int32_t index) { return player.bonus_flags[index] != 0; }

struct ItemList {
  StageBonusItems& items;
  int64_t sum = 0;
  void add(int32_t picture, int64_t value) {
    // Lines past kStageBonusMaxItems are dropped, and their values stay out of the sum as well.
    if (items.count >= kStageBonusMaxItems) return;
    // Only the shown value is clamped; sum takes the full 64-bit value.
    const int32_t shown = static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
    items.lines[items.count++] = StageBonusLine{picture, shown};
    sum += value;
  }
  void add_flag(const Player& player, const FlagItem& item) {
    if (!flag(player, item.flag)) return;
    // A "only this kind" item pays nothing when nothing was cleared, even if its flag is set.
    if (item.needs_clearing && flag(player, kBonusNothingCleared)) return;
    add(item.picture, item.pay);
  }
};

}  // namespace

StageBonusItems stage_bonus_items(const Player& player) {
  // Value-initialised, so count starts at 0 and unused lines are zero.
  StageBonusItems items{};
  ItemList list{items};
  const BattleContext& game = *player.game;
  const int32_t mode = mode_of(player);
  const bool full = full_edition(player);
  const bool extra = extra_run(player, mode);
  const int32_t difficulty = difficulty_of(player);

  if (story_or_arcade(mode)) {
    if (game.stage < kLateStage)
      list.add(kLabelStage, int64_t{game.stage} * kStagePayPerStage);
    else
      list.add(kLabelStageBeyond9, int64_t{difficulty} * kStageBeyondPayPerDifficulty);
  }
  // The Extra bosses are fought to the end, not against the clock.
  if (!full || !extra) {
    // A zero or negative budget adds no time line.
    const int32_t seconds = player.stage_time_budget > 0 ? player.stage_time_budget / kFramesPerSecond : 0;
    if (seconds > 0) list.add(kLabelTime, seconds);
  }
  // A chain of 7 pays 70; a longest chain of 0 or 1 pays the flat 200 instead.
  if (player.max_chain > 1)
    list.add(kLabelChain, int64_t{player.max_chain} * kChainPayPerLink);
  else
    list.add(kLabelNoChain, kNoChainPay);

  for (const FlagItem& item : kFlagItemsBeforeCharge) list.add_flag(player, item);
  if (!full || !extra) list.add_flag(player, kNoChargedSpellItem);
  bool every_level = true;
  // Any level flag missing loses the 50.
  for (int32_t f = kBonusChargeLevel1; f <= kBonusUltimate; ++f) every_level = every_level && flag(player, f);
  if (every_level) list.add(kAllLevelsPicture, kAllLevelsPay);
  for (const FlagItem& item : kFlagItemsAfterCharge) list.add_flag(player, item);

  const bool run = story_or_arcade(mode) || extra;
  // Lives pay 1000 each, only on a run's last stage and only with lives left.
  if (run && game.last_stage && player.lives > 0)
    list.add(kLabelLives, int64_t{player.lives} * kLifePay);

  // Outside a run the difficulty is only what the last run left behind; a
  // versus match is paid what its tally shows, unmultiplied.
  items.shows_multiplier = run;
  // At difficulty 2 a sum of 500 becomes a total of 1500.
  items.multiplier = run ? difficulty + 1 : 1;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  items.sum = static_cast<int32_t>(std::clamp<int64_t>(list.sum, 0, kMax));
  // The multiplication is done in 64 bits before clamping, so a large sum stays at the int32 top
  // instead of wrapping.
  items.total = static_cast<int32_t>(std::clamp<int64_t>(list.sum * items.multiplier, 0, kMax));
  return items;
}

bool earns_stage_bonus(const Player& player) {
  if (player.result != kResultWon) return false;
  // Side 1 of a story or arcade run is the opponent and earns nothing even when it wins.
  return !(player.side == 1 && story_or_arcade(mode_of(player)));
}

void compute_stage_bonus(Player& player) {
  if (!earns_stage_bonus(player)) return;
  const StageBonusItems items = stage_bonus_items(player);
  // A zero total leaves the score untouched.
  if (items.total <= 0) return;
  // A score that cannot hold the bonus stays at its top instead of turning
  // negative.
  const int64_t score = int64_t{player.score} + int64_t{items.total} * kScorePerPoint;
  // A total of 1500 adds 1,500,000 points.
  player.score = static_cast<int32_t>(std::min<int64_t>(score, std::numeric_limits<int32_t>::max()));
}
