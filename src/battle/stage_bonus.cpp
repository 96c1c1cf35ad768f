#include "battle/stage_bonus.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "battle/assets.h"
#include "battle/battle_context.h"
#include "battle/battle_draw.h"
#include "battle/player.h"
#include "platform/platform.h"

namespace {

// Label pictures of the bonus sheet, full-edition indexes.
enum BonusPicture : int32_t {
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
// The base sheet lacks the two Extra multipliers, so what follows them sits
// two places earlier.
constexpr int32_t kFirstPictureAfterMultipliers = 17;
constexpr int32_t kMissingMultipliers = 2;

// The flag items, in the tally's order: flag, label, pay, and whether the flag
// only pays once something was cleared (the "only this kind of hand" items).
struct FlagItem {
  int32_t flag;
  int32_t picture;
  int32_t pay;
  bool needs_clearing;
};
constexpr FlagItem kFlagItemsBeforeCharge[] = {
    {kBonusNoLifeLost, 21, 100, false},
    {kBonusNoQuickSpell, 4, 50, false},
};
constexpr FlagItem kNoChargedSpellItem{kBonusNoChargedSpell, 24, 50, false};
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
constexpr int32_t kLateStage = 9;
constexpr int32_t kChainPayPerLink = 10;
constexpr int32_t kNoChainPay = 200;
constexpr int32_t kFramesPerSecond = 60;
constexpr int32_t kLifePay = 1000;
constexpr int32_t kScorePerPoint = 1000;

constexpr int32_t kPanelX[2] = {42, 548};
constexpr int32_t kHeadingY = 42;
constexpr int32_t kFirstLineY = 72;
constexpr int32_t kLineStep = 30;
constexpr int32_t kDigitsRight = 150;
constexpr int32_t kDigitStep = 20;

int32_t mode_of(const Player& player) { return rules_mode(*player.game); }

bool extra_run(const Player& player, int32_t mode) { return full_edition(player) && mode == kMatchModeExtra; }

int32_t difficulty_of(const Player& player) {
  const int32_t hardest = full_edition(player) ? kDifficultyPhantasm : kDifficultyLunatic;
  return std::clamp(player.game->difficulty, 0, hardest);
}

bool flag(const Player& player, int32_t index) { return player.bonus_flags[index] != 0; }

struct ItemList {
  StageBonusItems& items;
  int64_t sum = 0;
  void add(int32_t picture, int64_t value) {
    if (items.count >= kStageBonusMaxItems) return;
    const int32_t shown = static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
    items.lines[items.count++] = StageBonusLine{picture, shown};
    sum += value;
  }
  void add_flag(const Player& player, const FlagItem& item) {
    if (!flag(player, item.flag)) return;
    if (item.needs_clearing && flag(player, kBonusNothingCleared)) return;
    add(item.picture, item.pay);
  }
};

int32_t bonus_picture(const BattleContext& game, int32_t index) {
  const bool shifted = !game.edition.full() && index >= kFirstPictureAfterMultipliers;
  return picture(game, kPicBonusLabels, shifted ? index - kMissingMultipliers : index);
}

// The value's digits, the last one at `right`; 0 shows none.
void draw_value(const BattleContext& game, int32_t right, int32_t y, int32_t value) {
  for (int32_t x = right; value > 0; value /= 10, x -= kDigitStep)
    DrawImage(x, y, picture(game, kPicBonusDigits, value % 10), 1);
}

}  // namespace

StageBonusItems stage_bonus_items(const Player& player) {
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
    const int32_t seconds = player.stage_time_budget > 0 ? player.stage_time_budget / kFramesPerSecond : 0;
    if (seconds > 0) list.add(kLabelTime, seconds);
  }
  if (player.max_chain > 1)
    list.add(kLabelChain, int64_t{player.max_chain} * kChainPayPerLink);
  else
    list.add(kLabelNoChain, kNoChainPay);

  for (const FlagItem& item : kFlagItemsBeforeCharge) list.add_flag(player, item);
  if (!full || !extra) list.add_flag(player, kNoChargedSpellItem);
  bool every_level = true;
  for (int32_t f = kBonusChargeLevel1; f <= kBonusUltimate; ++f) every_level = every_level && flag(player, f);
  if (every_level) list.add(kAllLevelsPicture, kAllLevelsPay);
  for (const FlagItem& item : kFlagItemsAfterCharge) list.add_flag(player, item);

  const bool run = story_or_arcade(mode) || extra;
  if (run && game.last_stage && player.lives > 0)
    list.add(kLabelLives, int64_t{player.lives} * kLifePay);

  // Outside a run the difficulty is only what the last run left behind; a
  // versus match is paid what its tally shows, unmultiplied.
  items.shows_multiplier = run;
  items.multiplier = run ? difficulty + 1 : 1;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  items.sum = static_cast<int32_t>(std::clamp<int64_t>(list.sum, 0, kMax));
  items.total = static_cast<int32_t>(std::clamp<int64_t>(list.sum * items.multiplier, 0, kMax));
  return items;
}

bool earns_stage_bonus(const Player& player) {
  if (player.result != kResultWon) return false;
  return !(player.side == 1 && story_or_arcade(mode_of(player)));
}

void compute_stage_bonus(Player& player) {
  if (!earns_stage_bonus(player)) return;
  const StageBonusItems items = stage_bonus_items(player);
  if (items.total <= 0) return;
  // A score that cannot hold the bonus stays at its top instead of turning
  // negative.
  const int64_t score = int64_t{player.score} + int64_t{items.total} * kScorePerPoint;
  player.score = static_cast<int32_t>(std::min<int64_t>(score, std::numeric_limits<int32_t>::max()));
}

void draw_stage_bonus(const Player& player) {
  const BattleContext& game = *player.game;
  if (!game.draw_frame || player.result != kResultWon) return;
  const int32_t mode = mode_of(player);
  const int32_t side = player.side == 1 ? 1 : 0;
  if (side == 1 && game.edition.full() && mode != kMatchModeVersus) return;

  const StageBonusItems items = stage_bonus_items(player);
  const int32_t x = kPanelX[side];
  DrawImage(x, kHeadingY, bonus_picture(game, kLabelHeading), 1);
  int32_t y = kFirstLineY;
  for (int32_t i = 0; i < items.count; ++i, y += kLineStep) {
    DrawImage(x, y, bonus_picture(game, items.lines[i].picture), 1);
    draw_value(game, x + kDigitsRight, y, items.lines[i].value);
  }
  if (items.shows_multiplier) {
    DrawImage(x, y, bonus_picture(game, kLabelMultiplierEasy + difficulty_of(player)), 1);
    y += kLineStep;
  }
  DrawImage(x, y, bonus_picture(game, kLabelRule), 1);
  y += kLineStep;
  DrawImage(x, y, bonus_picture(game, kLabelTotal), 1);
  draw_value(game, x + kDigitsRight, y, items.shows_multiplier ? items.total : items.sum);
}
