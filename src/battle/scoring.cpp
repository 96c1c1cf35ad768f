/*
 * Turns a finished field row into a payout and carries attack units to the player they hit.
 * evaluate_completed_rows finds the lowest full row that makes a hand and passes it to
 * pay_out_hand. pay_out_hand reads the hand's kHandTable entry and moves score and pressure
 * between the player and the opponent at others[0]. It then works out attack and gauge, launches
 * them as visual effects, and calls clear_hand_rows to empty the scored row and the rows below it.
 * receive_attack_unit handles one attack unit landing on a player.
 */
#include "battle/scoring.h"

#include <algorithm>

#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/player.h"
#include "battle/visual_effect.h"

namespace {

// Sparks and orbs leave from the middle of the scoring row.
constexpr int32_t kLaunchColumn = 2;

// Gauge orbs of the large kinds are only used while the gauge still exceeds
// the threshold, and always leave one orb's worth for the smaller kinds.
struct OrbBreakdown {
  int32_t kind;
  int32_t value;
  int32_t threshold;
};
constexpr OrbBreakdown kLargeOrbs[2] = {
    {kEffectGaugeOrb10000, 10000, 20000},
    {kEffectGaugeOrb1000, 1000, 2000},
};
constexpr int32_t kSmallOrbValue = 100;

// In the bonus-flag table, a negative index means there is no flag to set or clear.
void apply_bonus_flags(Player& player, int32_t hand) {
  const HandBonusFlags& flags = kHandBonusFlags[hand];
  if (flags.sets >= 0) player.bonus_flags[flags.sets] = 1;
  for (const int32_t flag : flags.clears) {
    if (flag >= 0) player.bonus_flags[flag] = 0;
  }
}

void start_gauge_orb(BattleContext& game, const Player& player, int32_t kind, int32_t row, bool& first) {
  VisualEffect& orb = start_visual_effect(game, kind, player.side, kLaunchColumn, row);
  // The hand's first orb is the one that chimes when it arrives.
  if (first) orb.variant = 0;
  first = false;
}

void start_gauge_orbs(BattleContext& game, const Player& player, int32_t gauge, int32_t row) {
  bool first = true;
  for (const OrbBreakdown& orb : kLargeOrbs) {
    if (gauge < orb.threshold) continue;
    // Taking one orb's value off first leaves that much for the next, smaller kind. A gauge of
    // 25000 gives one 10000 orb (15000 / 10000), then fourteen 1000 orbs ((15000 - 1000) / 1000),
    // which leaves 1000 for ten 100 orbs. A remainder under 100 sends no orb.
    const int32_t n = (gauge - orb.value) / orb.value;
    for (int32_t i = 0; i < n; ++i) start_gauge_orb(game, player, orb.kind, row, first);
    gauge -= orb.value * n;
  }
  if (gauge >= kSmallOrbValue) {
    const int32_t n = gauge / kSmallOrbValue;
    for (int32_t i = 0; i < n; ++i) start_gauge_orb(game, player, kEffectGaugeOrb100, row, first);
  }
}

}  // namespace

// The field is indexed [column][row], so this gathers the row across columns 0 to 4.
HandClass classify_field_row(Card* const* field, int32_t row) {
  const Card* const cards[kHandCards] = {&field[0][row], &field[1][row], &field[2][row], &field[3][row],
                                         &field[4][row]};
  return classify_hand(cards);
}

// Rows are checked from row 0 upward. The first row with an empty cell ends the search, so no row
// above a gap is scored. A full row that makes no hand is passed over.
void evaluate_completed_rows(Player& player) {
  if (!player.field_settled) return;
  for (int32_t row = 0; row < kFieldRows; ++row) {
    for (int32_t column = 0; column < kFieldColumns; ++column) {
      if (player.field[column][row].suit == kSuitEmpty) return;
    }
    const HandClass hand = classify_field_row(player.field, row);
    if (hand.hand == kNoHand) continue;
    pay_out_hand(player, row, hand);
    return;
  }
}

void pay_out_hand(Player& player, int32_t row, const HandClass& hand) {
  // The hand index is checked against the table first, so an out-of-range hand pays nothing.
  if (hand.hand < 0 || hand.hand >= kHandCount) return;
  BattleContext& game = *player.game;
  Player& opponent = *player.others[0];
  const HandValues& values = kHandTable[hand.hand];
  const bool full = game.edition.full();

  // The hand effect's column uses the chain count from before this hand adds to it.
  start_visual_effect(game, hand.hand, player.side, player.chain + 1, row);

  apply_bonus_flags(player, hand.hand);
  opponent.pressure += values.opponent_pressure_extra;
  player.pressure -= values.opponent_pressure_extra;

  // A wild card makes the hand easy, so it earns no points, pressure or gauge.
  const int32_t points = hand.wild_count > 0 ? 0 : values.points;
  int32_t extra_rows = values.extra_rows;

  player.score += 10 * points;
  player.pressure -= 10 * points;
  opponent.pressure += 10 * points;
  // Clearing the settled flag stops evaluate_completed_rows from scoring again until the field
  // settles anew.
  player.field_settled = false;

  int32_t attack = values.attack_base;
  int32_t gauge = points;
  // With the chain frozen, attack and gauge stay at the table's base values. Otherwise the chain
  // counts up first and then scales both. At chain 4, a base attack of 40 gives (4 + 20) * 40 / 20
  // = 48, and 100 points give (4 + 9) * 100 / 10 = 130 gauge.
  if (!player.chain_frozen) {
    player.chain_stock = std::min(player.chain_stock + values.chain_stock_value + 3, kChainStockCap);
    ++player.chain;
    player.chain_timer = kChainTimerFrames;
    player.max_chain = std::max(player.max_chain, player.chain);
    attack = (player.chain + 20) * values.attack_base / 20;
    gauge = (player.chain + 9) * points / 10;
  }
  // Attacks grow heavier the longer the match runs.
  attack *= player.time / kTimeStep + 1;
  // The chain bonus is added after the time factor, so it is not multiplied. At chain 14 it adds
  // 20 with the chain-attack bonus and 2 without.
  if (player.chain_attack_bonus) {
    attack += (player.chain / 7) * 10;
  } else {
    attack += player.chain / 6;
  }
  if (player.double_gauge_gain) gauge *= 2;
  // Handicap 0 doubles gauge and attack. Handicap 5 halves gauge. Handicap 6 halves gauge, attack
  // and the extra rows, which also shortens the rows cleared below.
  switch (player.handicap) {
    case 0:
      gauge *= 2;
      attack *= 2;
      break;
    case 5:
      gauge /= 2;
      break;
    case 6:
      gauge /= 2;
      attack /= 2;
      extra_rows /= 2;
      break;
    default:
      break;
  }
  if (player.double_attack) attack *= 2;
  // This throws away every multiplier above and uses the extra-row count instead, after any
  // handicap halving.
  if (full && player.attack_from_rows) attack = extra_rows;
  // The drain takes half of this gauge from the opponent but does not shrink this player's own
  // orbs.
  if (full && player.gauge_drain) opponent.gauge_points -= gauge / 2;

  start_gauge_orbs(game, player, gauge, row);

  // Counts the scored row plus its extra rows, even when some of them lie below the bottom.
  player.rows_cleared += extra_rows + 1;
  clear_hand_rows(player, row, extra_rows);

  for (int32_t i = 0; i < attack; ++i) start_visual_effect(game, kEffectAttackSpark, player.side, kLaunchColumn, row);
  if (player.counter_sparks) {
    // They leave from this player's row but fly for the opponent.
    const int32_t n = opponent.time / kTimeStep;
    for (int32_t i = 0; i < n; ++i) {
      start_visual_effect(game, kEffectAttackSpark, player.side, kLaunchColumn, row).side = opponent.side;
    }
  }

  opponent.garbage_chance += values.garbage_chance;
}

// The rise delay only grows while it is under its cap: with extra 2 it gains 180, stopping at 600.
// Rows run from `row` down to `row - extra`, so row 1 with extra 3 clears rows 1 and 0 and counts
// two rows below the bottom.
void clear_hand_rows(Player& player, int32_t row, int32_t extra) {
  BattleContext& game = *player.game;
  if (player.rise_delay < kRiseDelayCap)
    player.rise_delay = std::min(player.rise_delay + kRiseDelayPerRow * (extra + 1), kRiseDelayCap);
  player.stun_frames = extra + kStunBaseFrames;
  player.bonus_flags[kRowsClearedBonusFlag] = 0;

  for (int32_t k = row; k >= row - extra; --k) {
    if (k >= 0) {
      // A row past the column arrays holds no card to clear.
      if (k >= kColumnCards) continue;
      for (int32_t column = 0; column < kFieldColumns; ++column) {
        Card& card = player.field[column][k];
        if (card.suit == kSuitEmpty) continue;
        card.shown_suit = 0;
        card.suit = 0;
        card.shown_number = 0;
        card.number = 0;
        start_visual_effect(game, kEffectCardBurst, player.side, column, k);
      }
      continue;
    }
    // Rows reaching below the bottom still pay.
    if (!player.chain_frozen) ++player.chain_stock;
    Player* const opponent = player.others[0];
    if (opponent == nullptr) continue;
    // Each row below the bottom costs the opponent 2 * (6 + gauge level) hit points, e.g. 16 at
    // level 2. With the boss rule (side 0 only) and the life-gauge rule both on, the row hits
    // twice.
    const int32_t damage = 2 * (6 + player.gauge_level);
    if (player.boss_rule && player.side == 0) opponent->hp -= damage;
    if (player.life_gauge_rule) opponent->hp -= damage;
  }
}

// A missing sender counts as gauge level 0. Under the boss rule the side-1 player loses 23 + 3 *
// level hit points and gets no rising row. Under the life-gauge rule the player loses hit points
// and also gets the row.
void receive_attack_unit(Player& player) {
  Player* const sender = player.others[0];
  const int32_t sender_level = sender != nullptr ? sender->gauge_level : 0;
  if (player.boss_rule && player.side == 1) {
    player.hp -= 23 + 3 * sender_level;
    return;
  }
  if (player.life_gauge_rule) player.hp -= 2 * (6 + sender_level);
  ++player.pending_rows;
  // Past 99 pending rows, the count stays at 99, the rise delay drops to 0 and the sender gets the
  // overflow bonus flag.
  if (player.pending_rows > kMaxPendingRows) {
    player.pending_rows = kMaxPendingRows;
    player.rise_delay = 0;
    if (sender != nullptr) sender->bonus_flags[kPendingOverflowBonusFlag] = 1;
  }
}
