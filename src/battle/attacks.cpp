#include "battle/attacks.h"

#include "battle/assets.h"
#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/fall_speed.h"
#include "battle/field.h"
#include "battle/match_reset.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/player_update.h"
#include "battle/scoring.h"
#include "battle/spells/boss_cards.h"
#include "battle/spells/spell_cast.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"
#include "battle/visual_effect.h"

namespace {

// Row 0 up to this row may take a rising card; a card in the top row of a
// full column is pushed out.
constexpr int32_t kLastShiftedRow = kTopRow - 1;
constexpr int32_t kWholeFieldExtraRows = kTopRow;
constexpr int32_t kBonusBannerY = 267;

// The modes that carry lives from stage to stage, and so pay extra lives. A
// replay follows the mode its stage was recorded in, so that it earns the
// lives the stage earned whichever menu started it.
bool mode_keeps_lives(const Player& player) {
  const int32_t mode = rules_mode(*player.game);
  if (mode == kMatchModeExtra) return full_edition(player);
  return story_or_arcade(mode);
}

void show_bonus_banner(const Player& player, int32_t bonus) {
  start_visual_effect(*player.game, kEffectBonusBanner, player.side, bonus, kBonusBannerY);
}

void restore_quick_spell(Player& player) {
  const Edition& edition = edition_of(player);
  set_spell_parameters(player.spell_slots[kQuickSpellSlot], quick_spell_kind(edition), edition);
}

void clear_spell_progress(Player& player) {
  player.chain = 0;
  player.chain_stock = 0;
  player.gauge_points = 0;
  player.gauge_level = 0;
  for (int32_t i = 0; i < kOrdinarySlotCount; ++i) player.spell_slots[i].charge = 0;
  player.charge_level = 0;
}

// The life loss proper. The defeat test keeps a preset board's queue, which
// the board itself fills; a board's own failed wave refills it like any loss.
void spend_life(Player& player, bool refill_queue) {
  play_sound(*player.game, kSoundDead);
  // A puzzle card outlives the loss: its next wave still comes.
  if (player.boss_rule) {
    expire_quick_spell_effects(player);
  } else {
    expire_spell_effects_but_puzzle_cards(player);
  }
  clear_hand_rows(player, kTopRow, kWholeFieldExtraRows);
  empty_visual_effect_ring(*player.game);
  if (refill_queue) {
    for (int32_t i = 0; i < kQueueSlots; ++i) advance_queue(player);
  }
  player.falling_count = 0;
  player.falling2_count = 0;
  restore_quick_spell(player);
  clear_spell_progress(player);
  if (Player* const opponent = player.others[0]) {
    clear_spell_progress(*opponent);
    opponent->time = kTimeStep;
  }
  player.lives -= 1;
  // The count starts afresh on the cleared field; left standing it would
  // make a quick spell cast during the stun that follows last four times as
  // long instead of twice.
  player.overflow_frames = 0;
  player.pending_rows = 0;
  player.rise_delay = kRiseDelayAfterLifeLoss;
  player.pressure = 0;
  player.bonus_flags[kLifeLostBonusFlag] = 0;
  add_leaf_bursts(player);
}

void lose_match(Player& player) {
  play_sound(*player.game, kSoundBomm);
  add_leaf_bursts(player);
}

// The rival's phases follow its lives: every other lost life starts one of
// its cards, the ones between give it a plain phase with more time count.
void start_next_boss_phase(Player& boss) {
  const BattleContext& game = *boss.game;
  const int32_t stage = game.stage;
  const int32_t lost = 2 * stage - 1 - boss.lives;
  const int32_t card_slot = lost == 1 ? kUltimateSlot : lost / 2 + kQuickSpellSlot;
  const bool card_phase = lost % 2 == 1 && lost >= 1 && card_slot < kSpellSlotCount;
  if (!card_phase) {
    // More lives than the route gives (never on the route itself) count as
    // none lost, so the time count never runs backwards.
    if (lost > 0) boss.time += (lost / 2) * kBossPhaseTimeStep;
    boss.boss_card_active = false;
    boss.hp_max = kStartHitPoints;
    boss.boss_card_kind = -1;
    return;
  }
  SpellSlot& card = boss.spell_slots[card_slot];
  setup_boss_card(card);
  if (boss.others[0] != nullptr) force_cast_spell(*boss.others[0], card);
  boss.boss_card_active = true;
  boss.boss_card_kind = card.kind;
  if (game.difficulty == kDifficultyPhantasm) {
    boss.hp_max *= 2;
    boss.boss_card_bonus_rate *= 2;
  }
}

// Hit points under the boss and life-gauge rules. True when they cost the
// match; otherwise a life may have gone and the column test follows.
bool hit_points_lost_match(Player& player) {
  if (player.boss_card_active && player.boss_card_timer < 0) player.hp = -1;
  if (player.hp >= 0 || player.no_hp_defeat) return false;
  Player* const opponent = player.others[0];
  const bool card_beaten = player.boss_card_active && player.boss_card_timer > 0;
  if (player.lives <= 0) {
    lose_match(player);
    if (card_beaten && player.boss_card_bonus_rate > 0) {
      const int32_t bonus = (player.boss_card_timer + 3600) * player.boss_card_bonus_rate;
      if (opponent != nullptr) opponent->score += bonus;
      show_bonus_banner(player, bonus);
    }
    return true;
  }
  player.lives -= 1;
  empty_visual_effect_ring(*player.game);
  if (card_beaten) {
    const int32_t bonus = player.boss_card_timer * player.boss_card_bonus_rate;
    if (opponent != nullptr) opponent->score += bonus;
    show_bonus_banner(player, bonus);
  }
  if (opponent != nullptr) {
    opponent->time = kTimeStep;
    expire_all_spell_effects(*opponent);
  }
  if (player.boss_rule) start_next_boss_phase(player);
  player.hp = player.hp_max;
  return false;
}

bool some_column_at_limit(const Player& player, int32_t limit) {
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    if (column_height(player, c) >= limit) return true;
  }
  return false;
}

// The base edition spends lives only for the left-hand player of a run;
// everyone else loses at once.
bool may_spend_life(const Player& player) {
  if (player.lives <= 0) return false;
  if (full_edition(player)) return true;
  return player.side == 0 && mode_keeps_lives(player);
}

void set_speed_level(Player& player, int32_t level) {
  player.speed_level = level;
  apply_fall_speed_level(player);
}

}  // namespace

int32_t column_height(const Player& player, int32_t column) {
  int32_t height = 0;
  while (height < kFieldRows && player.field[column][height].suit != kSuitEmpty) ++height;
  return height;
}

void raise_garbage_row(Player& player) {
  if (player.rise_delay > 0 || player.pending_rows <= 0 || !player.field_settled) return;
  player.pending_rows -= 1;
  player.bonus_flags[kRowRaisedBonusFlag] = 0;
  const int32_t joker = player.others[0] != nullptr ? player.others[0]->character : 0;
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    Card* const column = player.field[c];
    int32_t h = 0;
    while (h <= kLastShiftedRow && column[h].suit != kSuitEmpty) ++h;
    for (int32_t k = h - 1; k >= 0; --k) {
      Card& above = column[k + 1];
      const Card& cell = column[k];
      above.shown_suit = cell.shown_suit;
      above.suit = cell.suit;
      above.shown_number = cell.shown_number;
      above.number = cell.number;
      above.variant = cell.variant;
      above.fall_offset = 0;
    }
    Card& bottom = column[0];
    bottom.shown_suit = kSuitGarbage;
    bottom.suit = kSuitGarbage;
    bottom.shown_number = kNumberGarbage;
    bottom.number = kNumberGarbage;
    bottom.variant = joker;
    bottom.fall_offset = 0;
  }
}

void lose_life_and_reset_field(Player& player) {
  if (player.lives <= 0) {
    player.defeat_pending = true;
    return;
  }
  spend_life(player, true);
}

bool check_player_defeat(Player& player) {
  const bool full = full_edition(player);
  if (full && player.defeat_pending) {
    lose_match(player);
    player.boss_card_bonus_rate = 0;
    return true;
  }
  if (full && (player.boss_rule || player.life_gauge_rule) && hit_points_lost_match(player)) return true;
  if (player.stun_frames >= 1) return false;
  if (!player.field_settled) {
    player.overflow_frames = 0;
    return false;
  }
  const int32_t limit = full ? kColumnLimit - player.overflow_margin : kColumnLimit;
  if (!some_column_at_limit(player, limit)) {
    player.overflow_frames = 0;
    return false;
  }
  player.overflow_frames += 1;
  player.boss_card_bonus_rate = 0;
  if (player.overflow_frames <= kOverflowGraceFrames) return false;
  if (cast_emergency_quick_spell(player)) return false;
  if (may_spend_life(player)) {
    spend_life(player, !player.scripted_board);
    return false;
  }
  lose_match(player);
  return true;
}

void update_speed_level_and_extends(Player& player) {
  if (Player* const opponent = player.others[0]) {
    // Widened: near the top of the pressure range the next threshold would
    // not fit.
    const int64_t pressure = opponent->pressure;
    if (pressure > (int64_t{opponent->speed_level} + 1) * kSpeedLevelPressure) {
      set_speed_level(*opponent, opponent->speed_level + 1);
    }
    if (pressure < int64_t{opponent->speed_level} * kSpeedLevelPressure) {
      set_speed_level(*opponent, opponent->speed_level > 0 ? opponent->speed_level - 1 : 0);
    }
  }
  const int32_t earned = player.score / kExtendScoreStep - player.extend_score / kExtendScoreStep;
  if (player.side == 0 && mode_keeps_lives(player) && earned > 0) {
    play_sound(*player.game, kSoundExtend);
    player.lives = player.lives + earned > kMaxLives ? kMaxLives : player.lives + earned;
  }
  player.extend_score = player.score;
}

void add_leaf_bursts(Player& player) {
  for (int32_t i = 0; i < kLeafBurstCount; ++i) start_visual_effect(*player.game, kEffectLeafBurst, player.side, 0, 0);
}
