// What the running spell effects show on screen: a few kinds animate their
// character or their target over the fields, and every effect gets a line in
// its owner's list with its name and the seconds it has left. Drawing only
// reads the game; it changes nothing and draws no random numbers.
#include <algorithm>
#include <cmath>

#include "battle/assets.h"
#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/draw/battle_draw.h"
#include "battle/player.h"
#include "battle/spells/spell_families.h"
#include "battle/spells/spell_slot.h"
#include "platform/platform.h"

namespace {

// The jokers the dolls and the dig cursor wear.
constexpr int32_t kPicDollJoker = kPicGarbageCards + 8;
constexpr int32_t kPicCursorJoker = kPicGarbageCards + 9;
constexpr int32_t kMagicEnergyColours = 7;
constexpr int32_t kBeamPicture = 4;  // shoot00
constexpr int32_t kOrbPicture = 8;   // Onmyou_9
constexpr int32_t kLitOrbPicture = 9;  // Onmyou_10
constexpr int32_t kBlastCells = 16;
constexpr int32_t kFrogCells = 2;

enum BlendMode : int32_t { kBlendNone = 0, kBlendAlpha = 1, kBlendAdd = 2 };
constexpr int32_t kOpaque = 255;

constexpr int32_t kCell = 42;
constexpr int32_t kFieldX[2] = {42, 548};
constexpr int32_t kFieldBottomY = 504;  // y of row 0

// Kinds with pictures of their own.
enum DrawnKind : int32_t {
  kKindHollinUltimate = 4,
  kKindOrbs = 8,
  kKindBeam = 12,
  kKindStoredAttack = 13,
  kKindDollDrop = 29,
  kKindBlast = 33,
  kKindDigCursor = 36,
  kKindFrog = 48,
  kKindLimitLine = 64,
};

// The effect list: one line of 42 pixels per entry, below the score.
constexpr int32_t kListAlpha = 224;
constexpr int32_t kListNameX[2] = {42, 547};
constexpr int32_t kListDigitX[2] = {204, 547 + 162};
constexpr int32_t kListDigitStep = 16;
constexpr int32_t kListTop = 84;
constexpr int32_t kListDigitsBelowName = 20;
constexpr int32_t kFramesPerSecond = 60;

void restore_blend() { SetBlendMode(kBlendNone, kOpaque); }

// The character animations run frames 0..4 once, then 5, 6, 7 over and over.
int32_t figure_frame(int32_t age) {
  constexpr int32_t kFrameAges = 6;
  constexpr int32_t kIntroAges = 30;
  if (age < kIntroAges) return age / kFrameAges % 8;
  return (age - kIntroAges) / kFrameAges % 3 + 5;
}

// Its colour follows the effect's timer, changing every 10 frames.
int32_t magic_energy_picture(const BattleContext& game, const SpellSlot& entry) {
  const int32_t m = std::max(entry.frames_left, 0) / 10;
  const int32_t cells = image_count_or_one(game, image_slot(game.edition, kPicMagicEnergy));
  return picture(game, kPicMagicEnergy + m % kMagicEnergyColours, m % cells);
}

void draw_hollin_ultimate(const BattleContext& game, const SpellSlot& entry, const Player& opponent) {
  const int32_t figure = picture(game, kPicHollinAnimation, figure_frame(entry.age));
  int32_t cx = 350;
  if (opponent.side == 1) {
    DrawImageMirrored(371, 429, figure, 1);
    cx = 405;
  } else {
    DrawImage(242, 429, figure, 1);
  }
  const int32_t f = entry.age % 16;
  SetBlendMode(kBlendAdd, 196);
  DrawImageStretched(cx - 15 - f, 430 - f, cx + 15 + f, 460 + f, magic_energy_picture(game, entry), 1);
}

void draw_orbs(const BattleContext& game, const SpellSlot& entry, const Player& owner) {
  const int32_t figure = picture(game, kPicBexaAnimation, figure_frame(entry.age));
  int32_t cx = 280;
  if (owner.side == 1) {
    cx = 420;
    DrawImageMirrored(cx, 430, figure, 1);
  } else {
    DrawImage(cx, 430, figure, 1);
  }
  constexpr int32_t kOrbs = 7;
  constexpr int32_t kOrbit = 70;  // frames per turn
  constexpr double kPi = 3.141592;
  int32_t orb_x[kOrbs];
  int32_t orb_y[kOrbs];
  for (int32_t j = 0; j < kOrbs; ++j) {
    const double theta = ((entry.age + 10 * j) % kOrbit) * kPi / (kOrbit / 2);
    orb_x[j] = cx - static_cast<int32_t>(-100 * std::sin(theta));
    orb_y[j] = 460 - static_cast<int32_t>(-100 * std::cos(theta));
    DrawImage(orb_x[j], orb_y[j], picture(game, kPicBexaAnimation, kOrbPicture), 1);
  }
  // One lit orb per chain step.
  SetBlendMode(kBlendAdd, 128);
  const int32_t lit = std::clamp(owner.chain, 0, kOrbs);
  for (int32_t j = 0; j < lit; ++j)
    DrawImage(orb_x[j], orb_y[j], picture(game, kPicBexaAnimation, kLitOrbPicture), 1);
}

void draw_beam(const BattleContext& game, const SpellSlot& entry, const Player& owner) {
  constexpr int32_t kGrowAges = 30;
  constexpr int32_t kFadeAge = 330;
  constexpr int32_t kEndAge = 360;
  const int32_t c = owner.side == 1 ? 652 : 147;
  int32_t level = kOpaque;
  int32_t w = 240;
  if (entry.age < kGrowAges) {
    level = w = entry.age * 8;
  } else if (entry.age >= kFadeAge) {
    // A beam cast again while it runs outlives its fade: it stays at nothing
    // rather than going below.
    level = w = std::max(kEndAge - entry.age, 0) * 8;
  }
  SetBlendMode(kBlendAdd, level);
  DrawImageStretched(c - w, 42, c + w, 546, picture(game, kPicBeams, kBeamPicture), 1);
}

void draw_stored_attack(const BattleContext& game, const SpellSlot& entry, const Player& owner, const Player& opponent) {
  constexpr int32_t kTimePerMinute = 7200;
  const int32_t d = (opponent.time / kTimePerMinute) * opponent.rows_cleared * 3;
  const int32_t figure = picture(game, kPicLundeAnimation, d < 15 ? 0 : d < 30 ? 1 : 2);
  int32_t cx = 491;
  if (owner.side == 1) {
    DrawImage(280, 435, figure, 1);
    cx = 309;
  } else {
    DrawImageMirrored(430, 435, figure, 1);
  }
  SetBlendMode(kBlendAdd, 196);
  DrawImageStretched(cx - d, 520 - d, cx + d, 520 + d, magic_energy_picture(game, entry), 1);
}

// The dolls still falling in the secondary list wear a faint joker.
void draw_falling_dolls(const BattleContext& game, const Player& owner) {
  const int32_t x0 = kFieldX[side_index(owner.side)];
  const int32_t joker = picture(game, kPicDollJoker, 0);
  SetBlendMode(kBlendAdd, 64);
  const int32_t count = std::clamp(owner.falling2_count, 0, kFalling2Capacity);
  for (int32_t i = 0; i < count; ++i) {
    const Card& card = owner.falling2[i];
    if (card.suit == kSuitEmpty) continue;
    DrawImage(kCell * card.column + x0, kFieldBottomY - kCell * card.row - card.fall_offset, joker, 1);
  }
}

// Marks the cards about to blow up, on both fields.
void draw_blast_warning(const BattleContext& game, const SpellSlot& entry) {
  constexpr int32_t kPeriod = 120;
  constexpr int32_t kLastWarning = 63;
  constexpr int32_t kSize = 128;
  constexpr int32_t kRightFieldShift = 500;
  const int32_t f = entry.age % kPeriod;
  if (f > kLastWarning) return;
  SetBlendMode(kBlendAdd, f * 4);
  const int32_t blast = picture(game, kPicBlast, (f / 4) % kBlastCells);
  for (int32_t k = 0; k < 2; ++k) {
    const Player& field_player = game.players[k];
    const int32_t shift = k == 0 ? 0 : kRightFieldShift;
    for (int32_t c = 0; c < kFieldColumns; ++c) {
      for (int32_t r = 0; r < kFieldRows; ++r) {
        const Card& card = field_player.field[c][r];
        if (card.suit != kSuitLast && card.suit != kSuitMarked) continue;
        const int32_t x = kCell * c - 2 + shift;
        const int32_t y = 461 - kCell * r - card.fall_offset;
        DrawImageStretched(x, y, x + kSize, y + kSize, blast, 1);
      }
    }
  }
}

void draw_dig_cursor(const BattleContext& game, const SpellSlot& entry, const Player& owner) {
  const int32_t x = kCell * entry.scratch_x + (owner.side == 1 ? 547 : 42);
  // It bobs quickly once it has cleared a card.
  const int32_t b = entry.charge == 1 ? ((entry.age - 1) % 5) * 8 : ((entry.age - 1) % 20) * 2;
  const int32_t y = 462 - kCell * entry.scratch_y + b;
  DrawImageStretched(x, y, x + 2 * kCell, y + 2 * kCell, picture(game, kPicCursorJoker, 0), 1);
}

// The frog hops over both fields: columns 5..9 lie on the right-hand one.
void draw_frog(const BattleContext& game, const SpellSlot& entry) {
  enum FrogMove : int32_t { kSinking = 0, kHoppingLeft = 1, kHoppingRight = 2 };
  const int32_t sx = entry.scratch_x;
  const int32_t sy = entry.scratch_y;
  const int32_t k = (entry.age - 1) % 10;
  const int32_t right_field = sx > 4 ? 295 : 0;
  int32_t x = 0;
  int32_t y = kFieldBottomY - kCell * sy;
  switch (entry.charge) {
    case kSinking:
      x = kCell * sx + (sx < 5 ? 42 : 337);
      y = 464 - kCell * sy + 4 * k;
      break;
    case kHoppingLeft:
      x = kCell * sx + 84 - 4 * k + right_field;
      break;
    case kHoppingRight:
      x = kCell * sx + 4 * k + right_field;
      break;
    default:
      return;
  }
  DrawImage(x, y, picture(game, kPicFrog, (entry.age / 10) % kFrogCells), 1);
}

// The column limit as it creeps down, with two glows swinging about it.
void draw_limit_line(const BattleContext& game, const SpellSlot& entry, const Player& owner) {
  const int32_t x = kFieldX[side_index(owner.side)];
  const int32_t base = kCell * owner.overflow_margin;
  const int32_t swing = (entry.age / 2) % 12;
  const int32_t line = picture(game, kPicLimitLine, 0);
  DrawImage(x, base + 63, line, 1);
  SetBlendMode(kBlendAdd, 128);
  DrawImage(x, base + 57 + swing, line, 1);
  DrawImage(x, base + 70 - swing, line, 1);
}

void draw_kind_visuals(const BattleContext& game, const SpellSlot& entry) {
  const Player& owner = *entry.owner;
  const Player* const opponent = owner.others[0];
  switch (entry.kind) {
    case kKindHollinUltimate:
      if (opponent != nullptr) draw_hollin_ultimate(game, entry, *opponent);
      break;
    case kKindOrbs:
      draw_orbs(game, entry, owner);
      break;
    case kKindBeam:
      draw_beam(game, entry, owner);
      break;
    case kKindStoredAttack:
      if (opponent != nullptr) draw_stored_attack(game, entry, owner, *opponent);
      break;
    case kKindDollDrop:
      draw_falling_dolls(game, owner);
      break;
    case kKindBlast:
      draw_blast_warning(game, entry);
      break;
    case kKindDigCursor:
      draw_dig_cursor(game, entry, owner);
      break;
    case kKindFrog:
      draw_frog(game, entry);
      break;
    case kKindLimitLine:
      // The base edition has no such spell.
      if (game.edition.full()) draw_limit_line(game, entry, owner);
      break;
    default:
      break;
  }
  restore_blend();
}

// Name and remaining seconds; boss cards have no name picture, so only their
// seconds show.
void draw_list_line(const BattleContext& game, const SpellSlot& entry, int32_t i) {
  const int32_t s = side_index(entry.owner->side);
  const int32_t y = kCell * i + kListTop;
  const int32_t frames = std::max(entry.frames_left, 0);
  SetBlendMode(kBlendAlpha, kListAlpha);
  DrawImage(kListNameX[s], y, picture(game, kPicSpellNames, entry.kind), 1);
  const int32_t hundreds = frames / (100 * kFramesPerSecond) % 10;
  const int32_t tens = frames / (10 * kFramesPerSecond) % 10;
  const int32_t units = frames / kFramesPerSecond % 10;
  const int32_t digit_y = y + kListDigitsBelowName;
  const int32_t x = kListDigitX[s];
  if (hundreds != 0) DrawImage(x, digit_y, picture(game, kPicCounterDigits, hundreds), 1);
  DrawImage(x + kListDigitStep, digit_y, picture(game, kPicCounterDigits, tens), 1);
  DrawImage(x + 2 * kListDigitStep, digit_y, picture(game, kPicCounterDigits, units), 1);
  restore_blend();
}

void draw_spell_effect(const BattleContext& game, const SpellSlot& entry, int32_t i) {
  if (entry.owner == nullptr) return;
  draw_kind_visuals(game, entry);
  draw_list_line(game, entry, i);
}

}  // namespace

void draw_spell_effects(BattleContext& game) {
  if (!game.draw_frame) return;
  for (int32_t k = 0; k < 2; ++k) {
    const Player& player = game.players[k];
    if (player.effect_list == nullptr) continue;
    const int32_t count = std::clamp(player.effect_count, 0, kEffectListSize);
    for (int32_t i = 0; i < count; ++i) draw_spell_effect(game, player.effect_list[i], i);
  }
}
