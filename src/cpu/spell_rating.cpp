/*
 * Rates each spell kind from the caster's field and the field of its first opponent, using one
 * formula per kind in a switch. cpu_rate_spell checks the owner and opponent, refuses kinds at or
 * above the base range outside the full edition, then dispatches to rate_kind. The field readers
 * below scan columns 0..4 and rows 0..11 from the bottom. Kinds without a case return kNoRating.
 */
#include "cpu/spell_rating.h"

#include "battle/card.h"
#include "battle/player.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_slot.h"
#include "cpu/board_evaluators.h"

namespace {

// The base edition rates its kinds below this one; every later kind rates
// kNoRating there.
constexpr int32_t kBaseRatedKinds = 48;

// A field with many garbage (or many heart-and-marked) cards weighs ten times.
constexpr int32_t kManyGarbage = 35;
// Case 33 compares this threshold against hearts and marked cards summed over both players.
constexpr int32_t kManyHeartsAndMarked = 40;
constexpr int64_t kManyCardsFactor = 10;
constexpr int32_t kHeartSuit = 4;
// Rising rows count only while they are about to rise.
constexpr int32_t kRisingSoon = 60;
// Case 55 turns rise_delay frames into seconds: rise_delay 180 gives 10 - 3 = 7.
constexpr int32_t kFramesPerSecond = 60;
// The gauge-levelling kind is worthless unless the caster leads.
constexpr int64_t kGaugeBehind = -10000;
// Case 28 rates positive only when the opponent's stack is taller than the caster's and at least
// this many rows high. For example, heights 10 against 6 give 400.
constexpr int32_t kHighOpponentStack = 8;
// Cases 25 and 38 weight the chain by how far chain_stock is below this scale. For example,
// chain_stock 4 and chain 3 give (10 - 4) * 3 * 10 = 180 in case 38.
constexpr int32_t kChainStockScale = 10;

// Counts the occupied cells of one row across the five columns; row must lie in 0..11.
int32_t cards_in_row(const Player& player, int32_t row) {
  int32_t n = 0;
  for (int32_t c = 0; c < kFieldColumns; ++c)
    if (is_occupied(player.field[c][row])) ++n;
  return n;
}

// The comparison is strict: 35 stays 35, while 36 becomes 360.
int64_t many_times_ten(int64_t count, int32_t many) { return count > many ? count * kManyCardsFactor : count; }

int64_t squared(int64_t v) { return v * v; }

// Total frames left over the caster's effect list, bounded by kEffectListSize even when
// effect_count is larger.
int64_t effect_frames(const Player& player) {
  int64_t sum = 0;
  for (int32_t i = 0; i < player.effect_count && i < kEffectListSize; ++i) sum += player.effect_list[i].frames_left;
  return sum;
}

int64_t rate_kind(int32_t kind, Player& c, Player& o) {
  switch (kind) {
    case 0:
      return int64_t{cpu_eval_open_row(o)} - 10;
    case 1:
      return int64_t{cpu_eval_open_row_plus_one(c)} - 10;
    case 2: case 3: case 7: case 11: case 21: case 22: case 26: case 35: case 37: case 41: case 43: case 47:
      return 10 * int64_t{field_height(o)} - 60;
    case 5:
      return int64_t{cpu_eval_open_row_plus_one(o)} + cpu_eval_open_row_plus_one(c) - 50;
    case 6: {
      int64_t rating = many_times_ten(count_suit(c, kSuitGarbage), kManyGarbage);
      // Each pending row adds 5 only while rise_delay is under 60 frames. For example, 40 garbage
      // and 2 pending rows at delay 30 give 400 + 10 - 10 = 400.
      if (c.rise_delay < kRisingSoon) rating += 5 * int64_t{c.pending_rows};
      return rating - 10;
    }
    case 8:
      // Height minus full rows counts the partly filled rows: height 9 with 2 full rows gives (9 -
      // 2 - 6) * 100 = 100.
      return (int64_t{field_height(c)} - full_rows(c) - 6) * 100;
    case 10:
      return int64_t{cpu_eval_row_points(c)} / 100 - 5 * (int64_t{c.gauge_level} + 2);
    case 12: case 27: case 50: case 63:
      return 10 * int64_t{field_height(c)} - 70;
    case 13:
      return 10;
    case 15: case 60:
      // A chain above 6 rates positive: chain 8 gives 20.
      return 10 * (int64_t{o.chain} - 6);
    case 16: case 56:
      return 10 * int64_t{o.falling_count} - cpu_eval_row_points(o) / 100;
    case 17:
      return int64_t{cpu_eval_queue_hand(o)} - 10;
    case 18: {
      // An attack rating of 2 or less rates 0, while 5 gives 3 squared times 100 = 900.
      const int64_t over = int64_t{cpu_eval_row_attack(c)} - 2;
      return over > 0 ? squared(over) * 100 : 0;
    }
    case 20: case 61:
      return cpu_eval_queue_hand(o);
    case 23:
      return 10 * int64_t{full_rows(c)} - 120;
    case 25:
      return 10 * int64_t{o.chain} + (kChainStockScale - int64_t{c.chain_stock}) * c.chain;
    case 28: {
      const int32_t own = field_height(c);
      const int32_t theirs = field_height(o);
      if (theirs <= own) return -10;
      if (theirs < kHighOpponentStack) return -1;
      return (int64_t{theirs} - own) * 100;
    }
    case 31:
      return many_times_ten(count_suit(c, kSuitGarbage), kManyGarbage) - 20;
    case 32:
      return squared(int64_t{field_height(c)} - full_rows(c)) * 10;
    case 33: {
      const int64_t n = int64_t{count_suit(c, kHeartSuit)} + count_suit(c, kSuitMarked) +
                        count_suit(o, kHeartSuit) + count_suit(o, kSuitMarked);
      return many_times_ten(n, kManyHeartsAndMarked) - 20;
    }
    case 38:
      return (kChainStockScale - int64_t{c.chain_stock}) * c.chain * 10;
    case 40: {
      const int64_t lead = int64_t{c.gauge_level} - o.gauge_level;
      // A lead of 3 gives 90; a tie counts as behind.
      return lead > 0 ? 10 * squared(lead) : kGaugeBehind;
    }
    case 42:
      return effect_frames(c) / 10 - 10;
    case 46:
      return pairs_score(o);
    case 52:
      return int64_t{cpu_eval_open_row(o)} + o.pending_rows - 20;
    case 55:
      if (c.pending_rows <= 0) return -10;
      return 10 - int64_t{c.rise_delay} / kFramesPerSecond;
    case 57:
      return int64_t{c.pending_rows} - 5;
    default:
      return kNoRating;
  }
}

}  // namespace

int64_t cpu_rate_spell(const SpellSlot& slot) {
  Player* const caster = slot.owner;
  if (caster == nullptr || caster->others[0] == nullptr) return kNoRating;
  if (!full_edition(*caster) && slot.kind >= kBaseRatedKinds) return kNoRating;
  return rate_kind(slot.kind, *caster, *caster->others[0]);
}

int32_t field_height(const Player& player) {
  // Counting stops at the first empty row, so cards resting above an empty row are not counted.
  int32_t rows = 0;
  while (rows < kFieldRows && cards_in_row(player, rows) > 0) ++rows;
  return rows;
}

int32_t full_rows(const Player& player) {
  int32_t rows = 0;
  while (rows < kFieldRows && cards_in_row(player, rows) == kFieldColumns) ++rows;
  return rows == kFieldRows ? kFieldRows - 1 : rows;
}

int32_t count_suit(const Player& player, int32_t suit) {
  int32_t n = 0;
  for (int32_t c = 0; c < kFieldColumns; ++c)
    for (int32_t r = 0; r < kFieldRows; ++r)
      if (player.field[c][r].suit == suit) ++n;
  return n;
}

int32_t pairs_score(const Player& player) {
  // Example: one row of 7, 7, 7, 3, 3 adds 3 * 2 + 2 * 1 = 8, so a field with only that row scores
  // 4.
  int32_t score = -4;
  for (int32_t r = 0; r < kFieldRows; ++r) {
    // Indexed directly by card number and reset for every row; numbers outside ace..king are
    // skipped above.
    int32_t count[kNumberKing + 1] = {};
    for (int32_t c = 0; c < kFieldColumns; ++c) {
      const Card& cell = player.field[c][r];
      if (is_occupied(cell) && cell.number >= kNumberAce && cell.number <= kNumberKing) ++count[cell.number];
    }
    // Every card of a number seen c times adds c - 1: c x (c - 1) per number.
    for (const int32_t seen : count)
      if (seen >= 2) score += seen * (seen - 1);
  }
  return score;
}
