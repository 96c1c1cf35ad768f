/*
 * Draws one player's half of the battle screen on each drawn frame, back to front. The order is:
 * portrait, boss health or launch glow, field cards, falling lists and queue, chain and rising-row
 * counters, frames, gauge, charge bar, spell icons, life gauge, and lives and score. Side 0 takes
 * the first entry of each two-entry table and side 1 the second, often with mirrored frames. Card
 * faces and numbers go through card_pictures and draw_card_layers so both share one blend. Drawing
 * also advances each drawn card's anim_counter and queue slide, so frames skipped by draw_frame do
 * not animate.
 */
#include "battle/draw/battle_draw.h"

#include <algorithm>

#include "battle/assets.h"
#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/player.h"
#include "battle/spells/spell_slot.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kGarbageVariants = 13;
constexpr int32_t kAlternateDigits = 10;
constexpr int32_t kCell = 42;
constexpr int32_t kFieldTop = 42;      // nothing of a card is drawn above this line
constexpr int32_t kFieldBottomY = 504;  // y of row 0
// X of column 0 on each side.
constexpr int32_t kFieldX[2] = {42, 548};
constexpr int32_t kHalfX[2] = {0, 400};
constexpr int32_t kPortraitX[2] = {-106, 400};
constexpr int32_t kSideBrightness = 196;
constexpr int32_t kChainAlpha = 196;
constexpr int32_t kTopChargeLevel = 4;
constexpr int32_t kLabelFadeFrames = 64;
constexpr int32_t kLastLabelCell = 4;
constexpr int32_t kShownSpellIcons = 4;
constexpr int32_t kTopDrawnGaugeLevel = 9;  // its fill uses the level-10 picture
constexpr int32_t kGaugeFillHeight = 90;
constexpr int32_t kScoreDigits = 9;
constexpr int32_t kBossTimeUnit = 7200;

enum BlendMode : int32_t { kBlendNone = 0, kBlendAlpha = 1, kBlendAdd = 2 };

// What the charge bars show at each charge level: a full bar in the colour of
// the level below with the level's own colour growing over it.
struct ChargeBarLook {
  bool full_base;
  uint32_t base;
  bool growing;
  uint32_t fill;
};
// Indexed by charge level: level 0 grows blue from empty, and level 4 shows a full white bar with
// nothing growing.
constexpr ChargeBarLook kChargeBarLooks[kTopChargeLevel + 1] = {
    {false, 0, true, kColourBlue},
    {true, kColourBlue, true, kColourGreen},
    {true, kColourGreen, true, kColourPink},
    {true, kColourPink, true, kColourWhite},
    {true, kColourWhite, false, 0},
};

// The chain-stock bar in bands of 100: each band fills over the one before.
// The right-hand side stops at pink.
struct StockBand {
  bool full_base;
  uint32_t base;
  bool growing;
  uint32_t fill;
};
constexpr int32_t kStockBands = 6;
// First index is the side; from band 3 on, the right side keeps a full pink bar with nothing
// growing over it.
constexpr StockBand kStockBandsBySide[2][kStockBands] = {
    {{false, 0, true, kColourGrey},
     {true, kColourGrey, true, kColourWhite},
     {true, kColourWhite, true, kColourPink},
     {true, kColourPink, true, kColourDeepPink},
     {true, kColourDeepPink, true, kColourRed},
     {true, kColourRed, false, 0}},
    {{false, 0, true, kColourGrey},
     {true, kColourGrey, true, kColourWhite},
     {true, kColourWhite, true, kColourPink},
     {true, kColourPink, false, 0},
     {true, kColourPink, false, 0},
     {true, kColourPink, false, 0}},
};
constexpr int32_t kStockBarX[2] = {52, 552};
constexpr int32_t kStockBarLength = 101;

constexpr int32_t kChainLetters[5] = {12, 17, 10, 18, 23};  // C H A I N

// Where the counters of each side sit.
struct CounterLayout {
  int32_t rows_tens_x, rows_ones_x;
  int32_t delay_tens_x, delay_ones_x, delay_tenths_x, dot_x;
  int32_t gauge_x;
  int32_t charge_x1, charge_x2;
  int32_t big_digit_x;
  int32_t icon_x;
  int32_t life_gauge_x;
  int32_t score_ones_x;
};
// Values follow the CounterLayout field order; side 1, for example, puts its score ones digit at x
// 700.
constexpr CounterLayout kCounterLayouts[2] = {
    {295, 311, 279, 295, 313, 279, 292, 289, 300, 330, 37, 100, 200},
    {473, 489, 473, 489, 507, 473, 417, 500, 511, 455, 542, 550, 700},
};

// Decimal digit of value at place; negatives count as 0, so digit(1234, 10) is 3 and digit(-5, 1)
// is 0.
int32_t digit(int32_t value, int32_t place) { return std::max(value, 0) / place % 10; }

// Empty or inverted rectangles are skipped, so a zero-width fill draws nothing.
void filled_bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  if (x2 <= x1 || y2 <= y1) return;
  DrawRectangle(x1, y1, x2, y2, colour, 1);
}

// Two additive copies of the glow turn together at 0.01 radians per frame, wrapping every 628
// frames. Over each 60-frame beat the first brightens from 128 to 187 while the second fades from
// 60 to 1 and grows. narrow_second starts that growth at scale 0.85 instead of 1.0.
void draw_glow_pair(const BattleContext& game, int32_t cx, int32_t cy, bool narrow_second) {
  const int32_t glow = picture(game, kPicGlow, 0);
  const int32_t beat = game.frame % 60;
  const double angle = (game.frame % 628) * 0.01;
  SetBlendMode(kBlendAdd, beat + 128);
  DrawImageRotated(cx, cy, 1.0, angle, glow, 1);
  SetBlendMode(kBlendAdd, 60 - beat);
  const double scale = narrow_second ? 0.85 + 0.005 * beat : 1.0 + 0.01 * beat;
  DrawImageRotated(cx, cy, scale, angle, glow, 1);
  SetBlendMode(kBlendNone, 255);
}

// A card needs both a shown suit and a shown number to be drawn.
bool drawable(const Card& card) { return card.shown_suit != 0 && card.shown_number != 0; }

// Full-edition slot of the card's picture; -1 when the shown suit has none.
int32_t card_picture_slot(const Card& card) {
  const int32_t s = card.shown_suit;
  // Suits 1..4 and suits 6..10 each map to consecutive slots from their first picture; garbage
  // picks its slot by variant, and a variant outside 0..12 has none.
  if (s >= kSuitFirst && s <= kSuitLast) return kPicSuitCards + s - kSuitFirst;
  if (s == kSuitGarbage) {
    if (card.variant < 0 || card.variant >= kGarbageVariants) return -1;
    return kPicGarbageCards + card.variant;
  }
  if (s >= kSuitWild && s <= kSuitDisguised) return kPicWildCard + s - kSuitWild;
  return -1;
}

struct CardPictures {
  int32_t face;
  int32_t number;
  bool additive;
  int32_t additive_level;
};

CardPictures card_pictures(const BattleContext& game, const Card& card) {
  // The number picture is cell shown_number - 1, so an ace uses cell 0; face stays 0 when the suit
  // has no picture.
  CardPictures p{0, picture(game, kPicCardNumbers, card.shown_number - 1), false, 255};
  const int32_t slot = card_picture_slot(card);
  if (slot >= 0) {
    // Landed cards stand still; the others animate through their cells.
    const bool still = card.state == kCardInField || card.state == kCardFrozen;
    const int32_t cells = image_count_or_one(game, image_slot(game.edition, slot));
    // A moving card holds each cell for ten animation steps; anim_counter 57 with 4 cells shows
    // cell 5 % 4 = 1.
    p.face = picture(game, slot, still ? 0 : card.anim_counter / 10 % cells);
  }
  if (card.shown_suit == kSuitDisguised) {
    p.additive = true;
    // A disguised face is drawn additively at a level falling from 128 to 99, then jumping back,
    // every 30 steps.
    p.additive_level = 128 - card.anim_counter % 30;
  }
  return p;
}

// Draws the face, then the number over it, the same way.
template <typename DrawOne>
void draw_card_layers(const CardPictures& p, DrawOne&& draw_one) {
  // Only the face takes the additive blend; the number is always drawn normally.
  if (p.additive) SetBlendMode(kBlendAdd, p.additive_level);
  draw_one(p.face);
  if (p.additive) SetBlendMode(kBlendNone, 255);
  draw_one(p.number);
}

void draw_charge_bar_across(const Player& owner, int32_t x, int32_t y) {
  const int32_t level = std::clamp(owner.charge_level, 0, kTopChargeLevel);
  const SpellSlot& slot = owner.spell_slots[level];
  // Charge is scaled to the 42-pixel cell: charge 30 of need 60 fills 21 pixels, and a need of 0
  // grows nothing.
  const int32_t w = slot.charge_need > 0 ? std::clamp(slot.charge * kCell / slot.charge_need, 0, kCell) : 0;
  const ChargeBarLook& look = kChargeBarLooks[level];
  if (look.full_base) filled_bar(x, y, x + kCell, y + 5, look.base);
  if (look.growing) filled_bar(x, y, x + w, y + 5, look.fill);
}

void draw_card_at(const Player& owner, Card& card, int32_t side, int32_t column, int32_t row) {
  const BattleContext& game = *owner.game;
  const int32_t x = kFieldX[side] + kCell * column;
  // Rows count upward from y 504, and fall_offset lifts the card; row 2 with offset 10 draws at y
  // 410.
  const int32_t y = kFieldBottomY - kCell * row - card.fall_offset;
  const bool narrow_glow = side == 0 && row == kFieldRows - 1;
  if (!drawable(card)) {
    // An undrawn cell still glows when it holds a controlled card with a rule suit; its animation
    // does not advance.
    if (card.suit != 0 && card.controlled) draw_glow_pair(game, x + 21, y + 21, narrow_glow);
    return;
  }
  card.anim_counter += 1;
  if (card.controlled) draw_glow_pair(game, x + 21, y + 21, narrow_glow);

  const CardPictures pictures = card_pictures(game, card);
  const int32_t o = card.fall_offset;
  // In the top row, offset o draws only the card's lower 41 - o pixel rows, starting at y 42; an
  // offset of 41 or more draws nothing.
  if (row == kFieldRows - 1 && o >= 0) {
    // Entering from above: cut at the top line of the field.
    if (41 - o > 0)
      draw_card_layers(pictures, [&](int32_t h) { DrawImagePart(x, kFieldTop, 0, o, 41, 41 - o, h, 1); });
  } else {
    draw_card_layers(pictures, [&](int32_t h) { DrawImage(x, y, h, 1); });
  }

  // Only the controlled card carries labels above it and the charge bar along its foot.
  if (!card.controlled) return;
  const int32_t label_y = y - kCell;
  // The right side shifts the labels and bar one pixel left.
  const int32_t nudge = side == 0 ? 0 : 1;
  // While level_label_timer runs, the affordable_slots label and label cell 4 show side by side,
  // fading over the last 64 frames at alpha 4 * timer. After that, the current charge level's
  // label shows alone when the level is above 0.
  if (owner.level_label_timer > 0) {
    const bool fading = owner.level_label_timer < kLabelFadeFrames;
    if (fading) SetBlendMode(kBlendAlpha, 4 * owner.level_label_timer);
    DrawImage(x - 21 - nudge, label_y, picture(game, kPicChargeLabels, owner.affordable_slots - 1), 1);
    DrawImage(x + 21 - nudge, label_y, picture(game, kPicChargeLabels, kLastLabelCell), 1);
    if (fading) SetBlendMode(kBlendNone, 255);
  } else if (owner.charge_level > 0) {
    DrawImage(x - nudge, label_y, picture(game, kPicChargeLabels, owner.charge_level - 1), 1);
  }
  draw_charge_bar_across(owner, x - nudge, y + kCell);
}

// Draws a picture cut to its left `width` columns and `rows` bottom rows,
// stretched into a rectangle.
void draw_cut_stretched(int32_t handle, int32_t width, int32_t rows, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2) {
  // Handle 0 is skipped; the source rows start at kCell - rows, so the bottom `rows` rows are
  // kept.
  if (handle == 0) return;
  DrawImagePartStretched(x1, y1, x2, y2, 0, kCell - rows, width, rows, handle, 1);
}

void draw_chain_counter(const BattleContext& game, const Player& p, int32_t side) {
  // Nothing is drawn until a chain of 1 is reached.
  if (p.chain < 1) return;
  const int32_t x0 = kStockBarX[side];
  SetBlendMode(kBlendAlpha, kChainAlpha);
  // Hundreds and tens appear only once the chain reaches them, followed by the five letter glyphs.
  if (p.chain >= 100) DrawImage(x0, 42, picture(game, kPicSmallGlyphs, digit(p.chain, 100)), 1);
  if (p.chain >= 10) DrawImage(x0 + 8, 42, picture(game, kPicSmallGlyphs, digit(p.chain, 10)), 1);
  DrawImage(x0 + 16, 42, picture(game, kPicSmallGlyphs, digit(p.chain, 1)), 1);
  for (int32_t i = 0; i < 5; ++i)
    DrawImage(x0 + 32 + 8 * i, 42, picture(game, kPicSmallGlyphs, kChainLetters[i]), 1);

  // v is the chain timer in tenths plus ten per stock; timer 450 and stock 12 give v = 165, so
  // band (165 - 1) / 100 = 1. That draws a full grey bar under a white fill of 165 + 1 - 100 = 66
  // pixels.
  const int32_t v = p.chain_timer / 10 + 10 * p.chain_stock;
  const int32_t band = v <= 100 ? 0 : std::min((v - 1) / 100, kStockBands - 1);
  const StockBand& b = kStockBandsBySide[side][band];
  if (b.full_base) filled_bar(x0, 60, x0 + kStockBarLength, 65, b.base);
  if (b.growing) filled_bar(x0, 60, std::min(x0 + v + 1 - 100 * band, x0 + kStockBarLength), 65, b.fill);
  SetBlendMode(kBlendNone, 255);
}

void draw_rising_rows(const BattleContext& game, const Player& p, const CounterLayout& at) {
  // While rows wait and the delay has run out, the digits switch to the alternate set every 5
  // frames.
  const bool blink = p.pending_rows > 0 && p.rise_delay <= 0 && (game.frame / 5) % 2 != 0;
  const int32_t base = blink ? kAlternateDigits : 0;
  const auto counter_digit = [&](int32_t d) { return picture(game, kPicCounterDigits, base + d); };
  if (digit(p.pending_rows, 10) != 0) DrawImage(at.rows_tens_x, 134, counter_digit(digit(p.pending_rows, 10)), 1);
  DrawImage(at.rows_ones_x, 134, counter_digit(digit(p.pending_rows, 1)), 1);
  // With places 600, 60 and 6, the delay shows as tens, ones and tenths of 60-frame units; 754
  // shows 1, 2 and 5.
  if (digit(p.rise_delay, 600) != 0) DrawImage(at.delay_tens_x, 168, counter_digit(digit(p.rise_delay, 600)), 1);
  DrawImage(at.delay_ones_x, 168, counter_digit(digit(p.rise_delay, 60)), 1);
  DrawImage(at.delay_tenths_x, 168, counter_digit(digit(p.rise_delay, 6)), 1);
  DrawImage(at.dot_x, 168, picture(game, kPicDot, 0), 1);
}

// Gauge levels above 9 are drawn as 9.
int32_t shown_gauge_level(const Player& p) { return std::clamp(p.gauge_level, 0, kTopDrawnGaugeLevel); }

void draw_gauge(const BattleContext& game, const Player& p, const CounterLayout& at) {
  const int32_t level = shown_gauge_level(p);
  // A level fills at (level + 2) * 500 points. For example, 750 points at level 1 give 750 * 90 /
  // 1500 = 45 pixels, drawn from the next level's picture and kept at the bottom of the 90-pixel
  // column ending at y 568.
  const int32_t f = std::clamp(p.gauge_points * kGaugeFillHeight / ((level + 2) * 500), 0, kGaugeFillHeight);
  DrawImage(at.gauge_x, 478, picture(game, kPicGaugeLevel0 + level, 0), 1);
  if (f > 0)
    DrawImagePart(at.gauge_x, 568 - f, 0, kGaugeFillHeight - f, 90, f,
                  picture(game, kPicGaugeLevel0 + level + 1, 0), 1);
}

void draw_charge_bar_upright(const Player& p, const CounterLayout& at) {
  constexpr int32_t kBottom = 498;
  constexpr int32_t kHeight = 260;
  const int32_t level = std::clamp(p.charge_level, 0, kTopChargeLevel);
  const SpellSlot& slot = p.spell_slots[level];
  // Same scaling as the bar across a card, over 260 pixels rising from y 498.
  const int32_t h = slot.charge_need > 0 ? std::clamp(slot.charge * kHeight / slot.charge_need, 0, kHeight) : 0;
  const ChargeBarLook& look = kChargeBarLooks[level];
  if (look.full_base) filled_bar(at.charge_x1, kBottom - kHeight, at.charge_x2, kBottom, look.base);
  if (look.growing) filled_bar(at.charge_x1, kBottom - h, at.charge_x2, kBottom, look.fill);
}

void draw_spell_slot_icon(const BattleContext& game, const Player& owner, int32_t i, const SpellSlot& slot) {
  // An icon dims while gauge_level is below its cost; a cost of 0 counts as 1.
  const bool dimmed = owner.gauge_level < std::max(slot.cost, 1);
  if (dimmed) SetBlendMode(kBlendAlpha, 128);
  // Icons sit 58 pixels apart from the side's icon_x.
  const int32_t x = 58 * i + kCounterLayouts[side_index(owner.side)].icon_x;
  DrawImage(x, 564, picture(game, kPicSpellIcons, slot.kind), 1);
  DrawImage(x, 564, picture(game, kPicSpellCostBadges, slot.cost), 1);
  SetBlendMode(kBlendNone, 255);
}

void draw_life_icons(const BattleContext& game, const Player& p, int32_t x0, int32_t y0, int32_t dx, int32_t dy) {
  const int32_t icon = picture(game, kPicLifeIcon, 0);
  // The life count is clamped to 0..kMaxLives before icons are drawn.
  const int32_t lives = std::clamp(p.lives, 0, kMaxLives);
  for (int32_t i = 0; i < lives; ++i) DrawImage(x0 + dx * i, y0 + dy * i, icon, 1);
}

void draw_score(const BattleContext& game, const Player& p, const CounterLayout& at) {
  int32_t place = 1;
  // Nine digits run right to left from the ones place, 16 pixels apart, and the continues digit
  // sits one place to the right of the ones.
  for (int32_t i = 0; i < kScoreDigits; ++i, place *= 10)
    DrawImage(at.score_ones_x - 16 * i, 5, picture(game, kPicSmallGlyphs, digit(p.score, place)), 1);
  DrawImage(at.score_ones_x + 16, 5, picture(game, kPicSmallGlyphs, digit(p.continues, 1)), 1);
}

void draw_boss_display(const BattleContext& game, const Player& p) {
  const int32_t time = std::max(p.time, 0);
  // The bar grows 1 pixel per 50 frames across each 7200-frame unit, up to 143 pixels.
  filled_bar(560, 238, 560 + time % kBossTimeUnit / 50, 244, kColourWhite);
  const auto two_digits = [&](int32_t value, int32_t y) {
    DrawImage(748, y, picture(game, kPicCounterDigits, digit(value, 1)), 1);
    DrawImage(732, y, picture(game, kPicCounterDigits, digit(value, 10)), 1);
  };
  // The upper pair shows whole units; the lower pair counts 20 down to 1, one step per 60 frames.
  // Time 8000 gives bar 16, units 1 and lower 20 - 133 % 20 = 7.
  two_digits(time / kBossTimeUnit, 200);
  two_digits(20 - time / 60 % 20, 277);
  DrawImage(400, 0, picture(game, kPicBossDisplay, 0), 1);
  DrawImage(400, 0, picture(game, kPicBossDisplay, 1), 1);
  DrawImage(570, 240, picture(game, kPicBossDisplay, 2), 1);
  DrawImage(600, 282, picture(game, kPicBossDisplay, 3), 1);
  // A boss_card_kind of -1 shows no explanation.
  if (p.boss_card_kind != -1) DrawImage(530, 415, picture(game, kPicSpellExplanations, p.boss_card_kind), 1);
}

void draw_lives_and_score(const BattleContext& game, const Player& p, int32_t side, const CounterLayout& at) {
  const bool right = side != 0;
  // In the base edition, lives appear only in story and arcade runs, and the score always appears.
  if (!game.edition.full()) {
    // The base edition shows the score everywhere and lives only in the runs.
    if (story_or_arcade(game.mode)) {
      if (right)
        draw_life_icons(game, p, 765, 550, 0, -30);
      else
        draw_life_icons(game, p, 5, 550, 0, -30);
    }
    draw_score(game, p, at);
    return;
  }
  // The branches are tested in order, so in story or arcade life_gauge_rule is never reached. In
  // extra mode, the right side shows the boss display in place of the score.
  if (story_or_arcade(game.mode)) {
    if (right)
      draw_life_icons(game, p, 450, 52, 30, 0);
    else
      draw_life_icons(game, p, 5, 550, 0, -30);
    draw_score(game, p, at);
  } else if (p.life_gauge_rule) {
    draw_life_icons(game, p, right ? 770 : 5, 550, 0, -30);
  } else if (game.mode == kMatchModeExtra) {
    if (right) {
      draw_life_icons(game, p, 450, 50, 30, 0);
      draw_boss_display(game, p);
    } else {
      draw_life_icons(game, p, 5, 550, 0, -30);
      draw_score(game, p, at);
    }
  }
}

uint32_t boss_hp_colour(int32_t lost) {
  // Only the counts 1, 3, 5 and 7 are tinted; any other count is white.
  switch (lost) {
    case 1:
      return kColourLightPink;
    case 3:
      return kColourPink;
    case 5:
      return kColourDeepPink;
    case 7:
      return kColourRed;
    default:
      return kColourWhite;
  }
}

}  // namespace

void draw_field_card(const Player& owner, Card& card, int32_t side) {
  // Uses the card's own column and row.
  draw_card_at(owner, card, side_index(side), card.column, card.row);
}

void draw_queue_card(const BattleContext& game, Card& card, int32_t side, int32_t slot) {
  if (!drawable(card)) return;
  // Each drawn frame the clip shrinks by 4, and the slide moves toward 42 * slot.
  card.queue_clip = std::max(card.queue_clip - 4, 0);
  card.queue_target_y = kCell * slot;

  const int32_t target = card.queue_target_y;
  // A slide farther than one cell jumps to within a cell, then steps 4 pixels at a time. queue_y
  // 100 in slot 1 snaps to 84, then steps 80, 76 and so on down to 44, then settles on 42.
  const int32_t d = card.queue_y - target;
  if (d > kCell)
    card.queue_y = target + kCell;
  else if (d < -kCell)
    card.queue_y = target - kCell;
  else if (d > 4)
    card.queue_y -= 4;
  else if (d < -4)
    card.queue_y += 4;
  else
    card.queue_y = target;
  // A card at height 0 is not drawn and its animation does not advance.
  if (card.queue_y == 0) return;

  card.anim_counter += 1;
  const CardPictures pictures = card_pictures(game, card);
  const int32_t c = card.queue_clip;
  if (c >= kCell) return;  // cut away entirely
  const int32_t y = card.queue_y;
  const bool left = side == 0;

  // At 84 and above the card is drawn at full size, one cell lower. From 42 to 83 it is stretched,
  // growing from its own size at 84 to double at 42. Below 42 only its bottom queue_y rows show,
  // stretched to twice their height from the field top.
  if (y >= 2 * kCell) {
    const int32_t x = left ? 336 : 423;
    if (c == 0) {
      draw_card_layers(pictures, [&](int32_t h) { DrawImage(x, y + kCell, h, 1); });
    } else {
      // A clip of c removes c pixel columns; on the left side the rest moves right by c, so the
      // card's right edge stays put.
      const int32_t cx = left ? x + c : x;
      draw_card_layers(pictures, [&](int32_t h) { DrawImagePart(cx, y + kCell, 0, 0, kCell - c, kCell, h, 1); });
    }
  } else if (y >= kCell) {
    // Growing into the head box.
    const int32_t cut = c * (126 - y) / kCell;
    const int32_t x1 = left ? y + 252 + cut : 423;
    const int32_t x2 = left ? 378 : 549 - y - cut;
    if (c == 0) {
      draw_card_layers(pictures, [&](int32_t h) { DrawImageStretched(x1, 2 * y - kCell, x2, y + 84, h, 1); });
    } else {
      draw_card_layers(pictures, [&](int32_t h) { draw_cut_stretched(h, kCell - c, kCell, x1, 2 * y - kCell, x2, y + 84); });
    }
  } else if (y > 0) {
    // The spawned card leaving the head box: only its bottom rows remain.
    const int32_t x1 = left ? 294 + 2 * c : 423;
    const int32_t x2 = left ? 378 : 507 - 2 * c;
    draw_card_layers(pictures, [&](int32_t h) { draw_cut_stretched(h, kCell - c, y, x1, kFieldTop, x2, 2 * y + kFieldTop); });
  }
}

void draw_player_side(Player& p) {
  const BattleContext& game = *p.game;
  if (!game.draw_frame) return;
  const int32_t side = side_index(p.side);
  const bool right = side == 1;
  const CounterLayout& at = kCounterLayouts[side];

  // The portrait shows only while result is 0, dimmed to 196; danger_8 selects its second cell.
  if (p.result == 0) {
    SetDrawBrightness(kSideBrightness, kSideBrightness, kSideBrightness);
    if (p.character >= 0 && p.character < game.edition.character_count)
      DrawImage(kPortraitX[side], 0, picture(game, kPicPortraits + p.character, p.danger_8 ? 1 : 0), 1);
    SetDrawBrightness(255, 255, 255);
  }

  // In the full edition the right-hand boss draws only its health bar and its lives and score;
  // nothing else on that side is drawn.
  if (game.edition.full() && p.boss_rule && right) {
    if (p.hp >= 0 && p.hp_max > 0)
      filled_bar(450, 42, 450 + p.hp * 300 / p.hp_max, 47, boss_hp_colour(game.stage - p.lives));
    draw_lives_and_score(game, p, side, at);
    return;
  }

  // While cursor_ready is set, a glow marks the spawn column of queue slot 1 at the top of the
  // field.
  if (p.cursor_ready) {
    const int32_t column = p.queue[1].spawn_column;
    draw_glow_pair(game, kCell * column + (right ? 568 : 63), 21, false);
  }

  // The pause scene hides the field, the falling lists and the queue, but the counters and frames
  // are still drawn.
  if (!game.in_scene(Scene::Pause)) {
    for (int32_t c = 0; c < kFieldColumns; ++c)
      for (int32_t r = 0; r < kFieldRows; ++r) draw_card_at(p, p.field[c][r], side, c, r);
    // List counts are clamped to their capacities.
    const int32_t falling = std::clamp(p.falling_count, 0, kFallingCapacity);
    for (int32_t i = 0; i < falling; ++i) draw_field_card(p, p.falling[i], side);
    const int32_t falling2 = std::clamp(p.falling2_count, 0, kFalling2Capacity);
    for (int32_t i = 0; i < falling2; ++i) draw_field_card(p, p.falling2[i], side);
    if (!p.queue_hidden)
      for (int32_t j = 0; j < kQueueSlots; ++j) draw_queue_card(game, p.queue[j], side, j);
  }

  draw_chain_counter(game, p, side);
  draw_rising_rows(game, p, at);

  const int32_t x0 = kHalfX[side];
  // The right side mirrors both frame pictures.
  if (right) {
    DrawImageMirrored(x0, 0, picture(game, kPicQueueFrame, 0), 1);
    DrawImageMirrored(x0, 0, picture(game, kPicFrame, 0), 1);
  } else {
    DrawImage(x0, 0, picture(game, kPicQueueFrame, 0), 1);
    DrawImage(x0, 0, picture(game, kPicFrame, 0), 1);
  }

  draw_gauge(game, p, at);
  draw_charge_bar_upright(p, at);

  if (right) {
    DrawImageMirrored(400, 0, picture(game, kPicChargeBarFrame, 0), 1);
    DrawImage(400, 0, picture(game, kPicGaugeMirrorRight, 0), 1);
  } else {
    DrawImage(0, 0, picture(game, kPicChargeBarFrame, 0), 1);
    DrawImage(0, 0, picture(game, kPicGaugeMirrorLeft, 0), 1);
  }
  // The big digit shows the gauge level, capped at 9.
  DrawImage(at.big_digit_x, 530, picture(game, kPicBigDigit0 + shown_gauge_level(p), 0), 1);

  // Icons come from spell slots 0..3.
  for (int32_t i = 0; i < kShownSpellIcons; ++i) draw_spell_slot_icon(game, p, i, p.spell_slots[i]);

  // The life gauge is 150 pixels long, scaled by hp over hp_max.
  if (game.edition.full() && p.life_gauge_rule && p.hp >= 0 && p.hp_max > 0)
    filled_bar(at.life_gauge_x, 11, at.life_gauge_x + p.hp * 150 / p.hp_max, 16, kColourWhite);

  draw_lives_and_score(game, p, side, at);
}
