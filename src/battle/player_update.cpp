/*
 * Advances one player by one frame. In a boss match the boss side gets only its own steady rules.
 * Any other side runs in a fixed order: timers and rising rows, the occupancy map, settling and
 * falling cards, cursor steering, completed rows, gauge, spell effects and charging, then spawning
 * and the danger flags. A stunned player skips the chain countdown, rising rows, spawning and the
 * danger test.
 */
#include "battle/player_update.h"

#include "battle/assets.h"
#include "battle/attacks.h"
#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/field.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/row_evaluation.h"
#include "battle/scoring.h"
#include "battle/spells/spell_cast.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/visual_effect.h"

namespace {

constexpr uint8_t kDirectionBits = kInputUp | kInputDown | kInputLeft | kInputRight;
constexpr int32_t kScorePerUpdate = 1;
constexpr int32_t kPressurePerUpdate = 50;
constexpr int32_t kLifeGaugeInterval = 60;
constexpr int32_t kLifeGaugeLossPerLevel = 2;
// The boss side's steady rules.
constexpr int32_t kBossCardTimerFrozen = 60000;
constexpr int32_t kBossDrainInterval = 60;
constexpr int32_t kBossSparkInterval = 1200;
constexpr int32_t kBossPressurePerUpdate = 450;
constexpr int32_t kGaugeDrainPoints = 10;
constexpr int32_t kRisingRowsPerExtraRaise = 10;
constexpr int32_t kCursorMoveRepeat = 5;
constexpr int32_t kDecideSpawnRepeat = 10;
constexpr int32_t kManyFallingCards = 15;
constexpr int32_t kDangerHigh = 10;
constexpr int32_t kDangerLow = 8;
constexpr int32_t kManyFallingBonusFlag = 7;
constexpr int32_t kDangerBonusFlag = 10;

void update_boss_side(Player& boss) {
  Player* const challenger = boss.others[0];
  // The boss card timer counts down only below 60000, and stun frames are used up before it moves.
  if (boss.boss_card_active && boss.boss_card_timer < kBossCardTimerFrozen) {
    if (boss.stun_frames > 0) {
      boss.stun_frames -= 1;
    } else {
      boss.boss_card_timer -= 1;
    }
  }
  // Without an active boss card, the boss loses 1 hit point plus the challenger's gauge level
  // every 60 frames: gauge level 3 costs 4.
  if (!boss.boss_card_active && boss.time % kBossDrainInterval == 0) {
    boss.hp -= 1 + (challenger != nullptr ? challenger->gauge_level : 0);
  }
  if (boss.time % kBossSparkInterval == 0) launch_attack_sparks(boss, boss.time / kTimeStep);
  if (challenger == nullptr) return;
  if (boss.gauge_drain) challenger->gauge_points -= kGaugeDrainPoints;
  // This comes on top of the 50 the challenger adds in its own frame.
  challenger->pressure += kBossPressurePerUpdate;
}

void count_down_chain(Player& player) {
  // One chain stock is lost each time the timer runs out, and then the timer restarts at
  // kChainTimerFrames.
  if (player.chain_frozen || player.chain_kept || player.chain_stock <= 0) return;
  player.chain_timer -= 1;
  if (player.chain_timer <= 0) {
    player.chain_timer = kChainTimerFrames;
    player.chain_stock -= 1;
  }
}

// Rows wait under the field until a card lands; more of them rise at once
// the more are waiting.
void raise_rows_after_landing(Player& player) {
  if (!player.card_landed) return;
  const int32_t before = player.pending_rows;
  // 25 waiting rows give a batch of 25/10 + 1 = 3 raises; the rise delay restarts only when
  // pending_rows actually dropped.
  player.rise_batch = before / kRisingRowsPerExtraRaise + 1;
  for (int32_t i = 0; i < player.rise_batch; ++i) raise_garbage_row(player);
  if (player.pending_rows < before) player.rise_delay = kRiseDelayAfterRaise;
}

void count_down_repeat_timers(Player& player) {
  // Releasing every direction zeroes the timer, and the decrement below takes it to -1, so the
  // next press moves at once. A held direction moves again 6 frames after each move, as the 5
  // counts down to -1.
  if ((player.input_bits & kDirectionBits) == 0) player.repeat_timer = 0;
  if (player.mirror_control) {
    const Player* const opponent = player.others[0];
    if (opponent == nullptr || (opponent->input_bits & kDirectionBits) == 0) player.opponent_repeat_timer = 0;
    player.opponent_repeat_timer -= 1;
  }
  player.repeat_timer -= 1;
  player.decide_repeat_timer -= 1;
  // Likewise, the decide timer is zero when decide is released and auto_drop is off, so a press
  // spawns at once; held, decide spawns come 10 frames apart.
  if ((player.input_bits & kInputDecide) == 0 && !player.auto_drop) player.decide_repeat_timer = 0;
}

void steer_spawn_column(Player& player) {
  if (!player.cursor_ready || player.repeat_timer >= 0) return;
  Card& head = player.queue[kQueueHead];
  // Left and right are tested separately. With both held, the column moves back where it was, and
  // either one restarts the repeat timer.
  if (player.input_bits & kInputLeft) {
    if (head.spawn_column > 0) head.spawn_column -= 1;
    player.repeat_timer = kCursorMoveRepeat;
    play_sound(*player.game, kSoundMove);
  }
  if (player.input_bits & kInputRight) {
    if (head.spawn_column < kFieldColumns - 1) head.spawn_column += 1;
    player.repeat_timer = kCursorMoveRepeat;
    play_sound(*player.game, kSoundMove);
  }
  if (player.input_bits & kInputDown) take_control_from_cursor(player);
}

bool some_card_controlled(const Player& player) {
  for (int32_t i = 0; i < player.falling_count; ++i) {
    if (player.falling[i].controlled) return true;
  }
  return false;
}

void spawn(Player& player) {
  if (player.scripted_board) {
    spawn_next_scripted_card(player);
  } else {
    spawn_next_card(player);
  }
}

void spawn_cards(Player& player) {
  update_speed_level_and_extends(player);
  const bool decide = (player.input_bits & kInputDecide) != 0 || player.auto_drop;
  const bool frozen = full_edition(player) && player.falling_frozen;
  // A decide spawn and the automatic spawn below can both happen in one frame.
  if (decide && player.cursor_ready && player.decide_repeat_timer <= 0 && !frozen) {
    player.decide_repeat_timer = kDecideSpawnRepeat;
    spawn(player);
  }
  // The automatic spawn comes when nothing is falling or when the last falling entry's row is
  // under kTopRow - spawn_gap.
  if (player.falling_count == 0 || player.falling[player.falling_count - 1].row < kTopRow - player.spawn_gap) {
    spawn(player);
  }
}

int32_t tallest_column(const Player& player) {
  int32_t tallest = 0;
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    const int32_t h = column_height(player, c);
    if (h > tallest) tallest = h;
  }
  return tallest;
}

void update_danger_flags(Player& player) {
  const int32_t tallest = tallest_column(player);
  // danger_10 is set at height 10 but cleared only under 8. A column hovering around 10 therefore
  // plays the sound and clears bonus flag 10 once per entry.
  if (player.danger_10) {
    if (tallest < kDangerLow) player.danger_10 = false;
  } else if (tallest >= kDangerHigh) {
    player.danger_10 = true;
    player.bonus_flags[kDangerBonusFlag] = 0;
    play_sound(*player.game, kSoundDanger);
  }
  if (player.danger_8) {
    if (tallest < kDangerLow) player.danger_8 = false;
  } else if (tallest >= kDangerLow) {
    player.danger_8 = true;
  }
}

}  // namespace

void update_player_frame(Player& player) {
  const bool full = full_edition(player);
  const bool special_rule = full && (player.boss_rule || player.life_gauge_rule);
  // Sides other than 0 keep no lives unless a full-edition boss or life-gauge rule is on.
  if (player.side != 0 && !special_rule) player.lives = 0;

  player.time += 1;
  player.level_label_timer -= 1;
  if (player.hp > player.hp_max) player.hp = player.hp_max;

  if (full && player.life_gauge_rule && player.time % kLifeGaugeInterval == 0 && player.others[0] != nullptr) {
    // Every 60 frames, a player behind in gauge level loses 2 hit points per level: opponent 5 and
    // own 2 costs 6.
    const int32_t behind = player.others[0]->gauge_level - player.gauge_level;
    if (behind > 0) player.hp -= kLifeGaugeLossPerLevel * behind;
  }

  if (full && player.boss_rule && player.side != 0) {
    update_boss_side(player);
    return;
  }

  if (player.stun_frames > 0) {
    player.stun_frames -= 1;
  } else {
    player.stage_time_budget -= 1;
    count_down_chain(player);
    raise_rows_after_landing(player);
  }

  player.score += kScorePerUpdate;
  player.pressure += kPressurePerUpdate;

  count_down_repeat_timers(player);

  if (player.pending_rows > 0 && player.stun_frames <= 0 && player.rise_delay > 0) player.rise_delay -= 1;

  // The occupancy map is rebuilt from this frame's field before the cards settle and fall.
  rebuild_occupancy_map(player);
  settle_field_cards(player);
  update_falling_cards(player);

  steer_spawn_column(player);

  evaluate_completed_rows(player);
  update_spell_gauge(player);

  step_spell_effects(player);

  cast_quick_spell_on_cancel(player);
  step_spell_charge(player);

  // cursor_ready is set before spawning so that a card launched this frame can take control.
  if (!some_card_controlled(player)) player.cursor_ready = true;

  if (player.spawning_enabled && player.stun_frames <= 0) spawn_cards(player);

  if (player.falling_count >= kManyFallingCards) player.bonus_flags[kManyFallingBonusFlag] = 1;

  // A stunned player's danger flags stay as they were.
  if (player.stun_frames != 0) return;

  update_danger_flags(player);
}
