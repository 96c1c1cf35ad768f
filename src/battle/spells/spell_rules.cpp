// Spells that bend the rules a player plays by: most hold an effect flag for
// as long as they run (the battle code reads it), the rest act on the spell
// gauge, the chain, the rising rows and the cut-in freeze. The flags are
// cleared by the expiry actions of the framework.
#include "battle/spells/spell_families.h"

#include "battle/battle_context.h"
#include "battle/player.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "battle/visual_effect.h"

namespace {

// The pause the sweeping ultimate adds right after its own cut-in.
constexpr int32_t kSweepCutInFreeze = 130;
constexpr int32_t kSweepPeriod = 100;

constexpr int32_t kMirrorPeriod = 120;
constexpr int32_t kMirrorOnAge = 1;
constexpr int32_t kMirrorOffAge = 61;

// The duel runs this long in all, however often it is cast.
constexpr int32_t kDuelFrames = 1800;

constexpr int32_t kDispelPeriod = 120;
constexpr int32_t kDispelLevels = 5;
// What is left of the dispel once it has ended everything else.
constexpr int32_t kDispelAfterglow = 59;

constexpr int32_t kRiseHoldPeriod = 60;
constexpr int32_t kRiseHoldStep = 600;
constexpr int32_t kRiseHoldLimit = 6000;

constexpr int32_t kRowReturnPeriod = 60;
constexpr int32_t kRowReturnDelay = 1200;

constexpr int32_t kStockCap = 10;
constexpr int32_t kStockCappedTimer = 100;

constexpr int32_t kMarginPeriod = 1800;
constexpr int32_t kMaxOverflowMargin = 9;

// The chain timer of a victim of the doubled attack runs this much faster.
constexpr int32_t kHurriedChainStep = 4;

bool on_age(const SpellSlot& entry, int32_t period, int32_t phase) { return entry.age % period == phase; }

// A new chain starts from nothing so that the bonus counts from its first hand.
void step_chain_bonus(SpellSlot& entry) {
  if (entry.age != 1) return;
  Player& owner = effect_owner(entry);
  owner.chain = 0;
  owner.chain_stock = 0;
  owner.chain_timer = 0;
  owner.chain_attack_bonus = true;
}

// The caster waits with an empty gauge while the victim's cleared rows are
// counted into the attack that leaves at the end.
void step_stored_attack(SpellSlot& entry) {
  Player& caster = effect_opponent(entry);
  if (entry.age == 1) caster.rows_cleared = 0;
  caster.gauge_points = 0;
  caster.gauge_level = 0;
}

void step_double_attack(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  effect_opponent(entry).double_attack = true;
  owner.rise_delay = 0;
  owner.chain_timer -= kHurriedChainStep;
}

void step_sweeping_drop(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  const Player& caster = effect_opponent(entry);
  owner.auto_drop = true;
  if (entry.age == 1) {
    start_visual_effect(*owner.game, kEffectFaceAnimation, caster.side, 0, 0);
    owner.game->cut_in_freeze = kSweepCutInFreeze;
  }
  if (on_age(entry, kSweepPeriod, 2)) {
    start_visual_effect(*owner.game, kEffectSweepImage, caster.side, entry.age / kSweepPeriod + owner.side, 0);
  }
}

void step_dispel(SpellSlot& entry) {
  if (!on_age(entry, kDispelPeriod, 1)) return;
  Player& owner = effect_owner(entry);
  Player& opponent = effect_opponent(entry);
  if (owner.gauge_level < kDispelLevels) {
    owner.gauge_level = 0;
    owner.gauge_points = 0;
  } else {
    spend_gauge_levels(owner, kDispelLevels);
  }
  for (int32_t i = 0; i < owner.effect_count; ++i) owner.effect_list[i].frames_left = 0;
  for (int32_t i = 0; i < opponent.effect_count; ++i) opponent.effect_list[i].frames_left = 0;
  entry.frames_left = kDispelAfterglow;
}

void step_mirror(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (on_age(entry, kMirrorPeriod, kMirrorOnAge)) {
    owner.mirror_control = true;
    owner.opponent_repeat_timer = effect_opponent(entry).repeat_timer;
  } else if (on_age(entry, kMirrorPeriod, kMirrorOffAge)) {
    owner.mirror_control = false;
  }
}

void step_rise_hold(SpellSlot& entry) {
  if (!on_age(entry, kRiseHoldPeriod, 1)) return;
  Player& owner = effect_owner(entry);
  owner.rise_delay += kRiseHoldStep;
  if (owner.rise_delay >= kRiseHoldLimit) owner.rise_delay = kRiseHoldLimit - 1;
}

// The caster's waiting rows go over to the victim in one piece; arriving
// attack units are capped, this hand-over is not.
void step_row_return(SpellSlot& entry) {
  if (!on_age(entry, kRowReturnPeriod, 1)) return;
  Player& owner = effect_owner(entry);
  Player& caster = effect_opponent(entry);
  owner.pending_rows += caster.pending_rows;
  caster.pending_rows = 0;
  owner.rise_delay = kRowReturnDelay;
}

void step_stock_cap(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (owner.chain_stock < kStockCap) return;
  owner.chain_stock = kStockCap - 1;
  owner.chain_timer = kStockCappedTimer;
}

void step_overflow_margin(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  if (on_age(entry, kMarginPeriod, 1)) owner.overflow_margin += 1;
  if (owner.overflow_margin > kMaxOverflowMargin) owner.overflow_margin = kMaxOverflowMargin;
}

}  // namespace

bool step_rule_spell(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  switch (entry.kind) {
    case 8:
      step_chain_bonus(entry);
      return true;
    case 9:
      if (entry.age == 1) owner.counter_sparks = true;
      return true;
    case 10:
      owner.double_gauge_gain = true;
      return true;
    case 13:
      step_stored_attack(entry);
      return true;
    case 15:
      owner.fast_fall_all = true;
      return true;
    case 18:
      step_double_attack(entry);
      return true;
    case 19:
      step_sweeping_drop(entry);
      return true;
    case 25:
      owner.chain_frozen = true;
      return true;
    case 38:
      owner.chain_kept = true;
      return true;
    case 40:
      // A second cast may only fill the duel up to its full length.
      if (entry.frames_left + entry.age > kDuelFrames) entry.frames_left = kDuelFrames - entry.age;
      return true;
    case 42:
      step_dispel(entry);
      return true;
    case 49:
      step_mirror(entry);
      return true;
    case 55:
      step_rise_hold(entry);
      return true;
    case 56:
      owner.falling_frozen = true;
      freeze_look(owner);
      return true;
    case 57:
      owner.falling_held = true;
      freeze_look(owner);
      return true;
    case 58:
      step_row_return(entry);
      return true;
    case 59:
      effect_opponent(entry).gauge_drain = true;
      return true;
    case 60:
      step_stock_cap(entry);
      return true;
    case 61:
      owner.spawn_from_opponent_queue = true;
      effect_opponent(entry).spawn_from_opponent_queue = true;
      return true;
    case 62:
      owner.attack_from_rows = true;
      effect_opponent(entry).attack_from_rows = true;
      return true;
    case 64:
      step_overflow_margin(entry);
      return true;
    case 66:
      owner.auto_drop = true;
      owner.fast_fall_all = true;
      return true;
    case 75:
      owner.vanishing_spawns = true;
      return true;
    default:
      return false;
  }
}
