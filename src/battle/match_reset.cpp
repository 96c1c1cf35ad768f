/*
 * Brings a player back to the state a match begins in. The carried-over counters are cleared
 * first. Then the playing part of the field and scratch grids is rebuilt, the falling lists and
 * the queue are emptied, and a new queue is dealt from the start of the deck. Gauge, chain and
 * effect state are restored next. The handicap comes after these plain resets and overwrites the
 * pressure and pending rows they zeroed, and a random value is drawn last.
 */
#include "battle/match_reset.h"

#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/fall_speed.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/spells/spell_table.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kRandomValueMax = 10000;

// Only columns 0..4 and rows 0..11 are rebuilt and tagged with their own position; the other
// column pointers and the cards past row 11 keep whatever they held.
void reset_grid(Card** grid) {
  for (int32_t c = 0; c < kFieldColumns; ++c)
    for (int32_t r = 0; r < kFieldRows; ++r) {
      Card& cell = grid[c][r];
      construct_card(cell);
      cell.column = c;
      cell.row = r;
      cell.state = kCardInField;
    }
}

void clear_cards(Card* cards, int32_t count) {
  for (int32_t i = 0; i < count; ++i) construct_card(cards[i]);
}

void clear_effect_flags(Player& player) {
  player.fast_fall_all = false;
  player.chain_attack_bonus = false;
  player.counter_sparks = false;
  player.double_gauge_gain = false;
  player.queue_hidden = false;
  player.auto_drop = false;
  player.chain_frozen = false;
  player.chain_kept = false;
  player.spawn_from_opponent_queue = false;
  player.attack_from_rows = false;
  player.overflow_margin = 0;
  player.double_attack = false;
  player.falling_frozen = false;
  player.falling_held = false;
  player.gauge_drain = false;
  player.vanishing_spawns = false;
  player.scripted_board = false;
  player.no_hp_defeat = false;
  player.mirror_control = false;
}

// Left alone, these carried a winner's stun or queued garbage into the next
// match, and a stage replayed on its own started from other values than it
// had in the run. A fresh player holds zero in each.
void clear_carried_over_state(Player& player) {
  player.stun_frames = 0;
  player.pending_garbage_cards = 0;
  player.rows_cleared = 0;
  player.cursor_ready = false;
  player.decide_repeat_timer = 0;
  player.card_landed = false;
  player.controlled_cell[0] = 0;
  player.controlled_cell[1] = 0;
  player.opponent_repeat_timer = 0;
}

}  // namespace

void reset_player_for_match(Player& player) {
  const bool full = full_edition(player);
  // This runs before the queue is dealt, so pending_garbage_cards is zero when
  // refill_queue_from_deck runs below and the first queue holds deck cards only.
  clear_carried_over_state(player);

  player.overflow_frames = 0;
  player.result = 0;

  reset_grid(player.field);
  reset_grid(player.scratch);

  clear_cards(player.falling, kFallingCapacity);
  clear_cards(player.falling2, kFalling2Capacity);
  player.falling_count = 0;
  player.falling2_count = 0;

  // Each slot gets queue_y 42*j here. The refill then places every slot it fills one slot lower,
  // at 42*(j+1), so the first queue slides up into place. Slot 0 is constructed too, but the
  // refill only touches slots 1..11.
  for (int32_t j = 0; j < kQueueSlots; ++j) {
    construct_card(player.queue[j]);
    player.queue[j].queue_y = kQueueSlotPixels * j;
  }
  player.deck_pos = 0;
  refill_queue_from_deck(player);

  player.speed_level = 0;
  apply_fall_speed_level(player);

  player.garbage_chance = 0;
  player.pending_rows = 0;
  player.rise_delay = 0;

  if (player.effect_list != nullptr) reset_effect_list(player);
  player.effect_count = 0;

  player.spawning_enabled = true;
  player.gauge_points = 0;
  player.gauge_level = 0;
  player.affordable_slots = 0;
  player.charge_level = 0;
  player.pressure = 0;
  player.chain = 0;
  player.max_chain = 0;
  player.chain_stock = 0;
  player.chain_timer = kChainTimerStart;

  clear_effect_flags(player);
  player.defeat_pending = false;
  player.danger_10 = false;
  player.danger_8 = false;
  player.own_spell_running = false;

  player.scripted_count = 0;
  player.scripted_pos = 0;
  // Hit points and the boss card are reset only in the full edition; in the base edition they keep
  // their values.
  if (full) {
    player.boss_card_active = false;
    player.boss_card_kind = -1;
    player.boss_card_timer = 0;
    player.hp_max = kStartHitPoints;
    player.hp = kStartHitPoints;
  }
  player.rise_batch = 1;
  player.level_label_timer = 0;
  // Playback goes back to the first run; recording, run_last and the stored runs are left as they
  // are.
  player.run_frame = 0;
  player.run_index = 0;
  player.repeat_timer = 0;

  player.pressure = handicap_pressure(player.handicap);
  if (player.spell_slots != nullptr) {
    SpellSlot& quick = player.spell_slots[kQuickSpellSlot];
    const Edition& edition = edition_of(player);
    set_spell_parameters(quick, quick_spell_kind(edition), edition);
    if (player.handicap >= kLongQuickSpellHandicap) quick.frames_left *= 2;
  }
  player.pending_rows = handicap_pending_rows(player.handicap);

  for (int32_t k = 0; k < kBonusFlagCount; ++k) player.bonus_flags[k] = kBonusFlagsAtStart[k];

  player.time = kMatchStartTime;
  // Difficulty 0 or 1 gives 7200; difficulty 3 gives (3+1)*3600 = 14400.
  player.stage_time_budget = stage_time_budget_for(player.game->difficulty);

  player.random_value = RandomUpTo(kRandomValueMax);
}
