// The tally of the stage bonus beside a winner's field.
#include <cstdint>

#include "battle/assets.h"
#include "battle/battle_context.h"
#include "battle/draw/battle_draw.h"
#include "battle/player.h"
#include "battle/stage_bonus.h"
#include "platform/platform.h"

namespace {

// The base sheet lacks the two Extra multipliers, so what follows them sits
// two places earlier.
constexpr int32_t kFirstPictureAfterMultipliers = 17;
constexpr int32_t kMissingMultipliers = 2;

constexpr int32_t kPanelX[2] = {42, 548};
constexpr int32_t kHeadingY = 42;
constexpr int32_t kFirstLineY = 72;
constexpr int32_t kLineStep = 30;
constexpr int32_t kDigitsRight = 150;
constexpr int32_t kDigitStep = 20;

// In the base edition every label from index 17 on is looked up two pictures earlier, so index 18
// takes picture 16; lower indices, and every index in the full edition, are used as they are.
int32_t bonus_picture(const BattleContext& game, int32_t index) {
  const bool shifted = !game.edition.full() && index >= kFirstPictureAfterMultipliers;
  return picture(game, kPicBonusLabels, shifted ? index - kMissingMultipliers : index);
}

// The value's digits, the last one at `right`; 0 shows none.
void draw_value(const BattleContext& game, int32_t right, int32_t y, int32_t value) {
  // Digits are drawn right to left, 20 pixels apart: 305 with right at 150 puts 5 at 150, 0 at 130
  // and 3 at 110. A negative value draws nothing either.
  for (int32_t x = right; value > 0; value /= 10, x -= kDigitStep)
    DrawImage(x, y, picture(game, kPicBonusDigits, value % 10), 1);
}

}  // namespace

void draw_stage_bonus(const Player& player) {
  const BattleContext& game = *player.game;
  if (!game.draw_frame || player.result != kResultWon) return;
  const int32_t side = player.side == 1 ? 1 : 0;
  // In the full edition the right-hand winner's tally shows only in versus mode, while the base
  // edition always draws it. Any side other than 1 is drawn on the left.
  if (side == 1 && game.edition.full() && rules_mode(game) != kMatchModeVersus) return;

  const StageBonusItems items = stage_bonus_items(player);
  const int32_t x = kPanelX[side];
  DrawImage(x, kHeadingY, bonus_picture(game, kLabelHeading), 1);
  int32_t y = kFirstLineY;
  // Lines stack 30 pixels apart from y 72, so the third sits at 132; the multiplier, rule and
  // total lines carry on from wherever the list ends.
  for (int32_t i = 0; i < items.count; ++i, y += kLineStep) {
    DrawImage(x, y, bonus_picture(game, items.lines[i].picture), 1);
    draw_value(game, x + kDigitsRight, y, items.lines[i].value);
  }
  if (items.shows_multiplier) {
    // Multiplier 1 selects the Easy label itself, and 2 the label after it.
    DrawImage(x, y, bonus_picture(game, kLabelMultiplierEasy + items.multiplier - 1), 1);
    y += kLineStep;
  }
  DrawImage(x, y, bonus_picture(game, kLabelRule), 1);
  y += kLineStep;
  DrawImage(x, y, bonus_picture(game, kLabelTotal), 1);
  // With no multiplier line, the plain sum is the total shown.
  draw_value(game, x + kDigitsRight, y, items.shows_multiplier ? items.total : items.sum);
}
