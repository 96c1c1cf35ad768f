/*
 * Runs the battle's short-lived visuals out of a ring of records held in the BattleContext.
 * start_visual_effect takes the record at effect_write, resets it and sets its kind's start
 * values. update_and_draw_visual_effects then steps the records from effect_oldest up to
 * effect_write once per update and draws them on drawn frames. Most kinds only move and expire by
 * kLifetime. Attack sparks, gauge orbs, the queue snatch and the column beam act on players when
 * they arrive or during their run.
 */
#include "battle/visual_effect.h"

#include <cmath>
#include <cstdlib>

#include "battle/assets.h"
#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/draw/battle_draw.h"
#include "battle/field.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/scoring.h"
#include "platform/platform.h"

namespace {

// Pixel targets of the flights, by side.
constexpr int32_t kGaugeTargetX[2] = {337, 462};
// Gauge target y, shared by both sides; x comes from kGaugeTargetX by side.
constexpr int32_t kGaugeTargetY = 523;
constexpr int32_t kRisingRowsTargetX[2] = {462, 295};
constexpr int32_t kRisingRowsTargetY = 168;
constexpr int32_t kQueueHeadX[2] = {353, 447};
constexpr int32_t kQueueHeadY = 84;
constexpr int32_t kTopBurstX[2] = {278, 402};
constexpr int32_t kTopBurstY = 28;
constexpr int32_t kSparkStreamX[2] = {306, 470};
constexpr int32_t kSparkStreamY = 517;

// Points an orb adds, indexed by kind minus kEffectGaugeOrb100.
constexpr int32_t kGaugeOrbValue[3] = {100, 1000, 10000};

// Updates after which each kind dies (it dies once its age exceeds this).
// Kinds with an arrival of their own (sparks, orbs, the snatch) use 0 here.
constexpr int32_t kLifetime[kVisualEffectKindCount] = {
    60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60,  // banners
    16, 16,       // card and top bursts
    0, 0, 0, 0,   // spark and orbs
    64, 128,      // row and column flashes
    51, 45,       // side beams
    0, 60,        // queue snatch, kind 28
    150, 192, 132,  // column beam, thrown arc, thrown straight
    60, 60,       // cut-ins
    0,            // spark stream
    130, 100, 55, 64, 64, 180,
};

// The angles are kept as the game has always rounded them, since replays
// depend on every pixel of a flight.
constexpr double kFullTurn = 6.283184;
// Used to turn the leaves' angle in degrees into radians.
constexpr double kHalfTurn = 3.141592;
// Length of the outward phase of fly_to, in updates.
constexpr int32_t kOutwardUpdates = 60;

Player* player_at(const BattleContext& game, int32_t index) {
  // Null for a missing player array or an out-of-range index, so every caller checks before
  // touching a player.
  if (game.players == nullptr || index < 0 || index >= kPlayerCount) return nullptr;
  return &game.players[index];
}

// Moves by step unless the value is within step of the target, then snaps to it. For example, 10
// toward 13 with step 5 gives 13. A step of 0 only snaps when the value already equals the target.
int32_t step_toward(int32_t value, int32_t target, int32_t step) {
  if (value < target - step) return value + step;
  if (value > target + step) return value - step;
  return target;
}

// Flies out from the card in the start direction, slowing, then homes in
// ever faster after a short pause. True once the target is reached.
bool fly_to(VisualEffect& e, int32_t tx, int32_t ty) {
  if (e.age < kOutwardUpdates) {
    // variant is the start angle in degrees. 0 points up, since y subtracts the cosine.
    const double theta = (e.variant % 360) * kFullTurn / 360;
    // Speed falls from 6 at ages 0..9 to 1 at ages 50..59.
    const int32_t speed = 6 - e.age / 10;
    e.x = static_cast<int32_t>(e.x + std::sin(theta) * speed);
    e.y = static_cast<int32_t>(e.y - std::cos(theta) * speed);
    return false;
  }
  // d is 0 for ages 60..69, which is the pause. Age 85 gives steps of 2 pixels.
  const int32_t d = (e.age - kOutwardUpdates) / 10;
  e.x = step_toward(e.x, tx, d);
  e.y = step_toward(e.y, ty, d);
  // Arrival needs an exact match; the snapping in step_toward makes it reachable.
  return e.x == tx && e.y == ty;
}

// Sends a thrown sprite off the screen, straight away from its centre. At the
// centre itself there is no direction to take, so the sprite keeps its own.
void aim_away_from_centre(VisualEffect& e) {
  // Offsets from the screen centre (400, 300).
  const int32_t dx = e.x - 400;
  const int32_t dy = e.y - 300;
  // Squares are taken in 64 bits so large offsets cannot overflow.
  const auto r = static_cast<int32_t>(std::sqrt(static_cast<double>(int64_t{dx} * dx + int64_t{dy} * dy)));
  if (r == 0) return;
  // About 20 pixels per update: dx 30 and dy 40 give r 50, vx 12 and vy 16.
  e.vx = 20 * dx / r;
  e.vy = 20 * dy / r;
}

void update_attack_spark(VisualEffect& e) {
  BattleContext& game = *e.game;
  Player* const sender = player_at(game, e.side);
  // A homing spark that finds the sender with pending rows cancels one of those rows. It then
  // stops homing, lingers 60 updates and dies without reaching the opponent. The age reset
  // restarts that count.
  if (sender != nullptr && sender->pending_rows > 0 && e.homing) {
    --sender->pending_rows;
    e.homing = false;
    e.age = 0;
  }
  if (!e.homing) {
    if (e.age > 60) e.active = false;
    return;
  }
  const int32_t s = side_index(e.side);
  if (!fly_to(e, kRisingRowsTargetX[s], kRisingRowsTargetY)) return;
  e.active = false;
  // On arrival the sender's first opponent receives one attack unit.
  if (sender != nullptr && sender->others[0] != nullptr) receive_attack_unit(*sender->others[0]);
  play_sound(game, kSoundSparkArrives);
}

void update_gauge_orb(VisualEffect& e) {
  const int32_t s = side_index(e.side);
  if (!fly_to(e, kGaugeTargetX[s], kGaugeTargetY)) return;
  e.active = false;
  // The orb's value goes to the side that sent it.
  if (Player* const owner = player_at(*e.game, e.side)) owner->gauge_points += kGaugeOrbValue[e.kind - kEffectGaugeOrb100];
  if (e.variant == 0) play_sound(*e.game, kSoundOrbArrives);
}

void snatch_queue_head(VisualEffect& e) {
  BattleContext& game = *e.game;
  e.active = false;
  // A top burst marks the snatch at the queue head of the same side.
  start_visual_effect(game, kEffectTopBurst, e.side, 0, 0);
  Player* const owner = player_at(game, e.side);
  if (owner == nullptr) return;
  // The card at queue index 1 is blanked before the queue advances.
  Card& head = owner->queue[1];
  head.shown_suit = 0;
  head.suit = 0;
  head.shown_number = 0;
  head.number = 0;
  advance_queue(*owner);
}

void update_queue_snatch(VisualEffect& e) {
  const int32_t tx = kQueueHeadX[side_index(e.side)];
  const int32_t dx = e.x - tx;
  const int32_t dy = e.y - kQueueHeadY;
  // Manhattan distance to the queue head.
  const int32_t n = std::abs(dx) + std::abs(dy);
  // Starting on the queue head there is nothing to fly: it arrives at once.
  if (n != 0) {
    // Each update moves age pixels along the path, split by the share of dx and dy in n, so the
    // flight speeds up. dx 30, dy 10 at age 4 moves x by 3 and y by 1.
    e.x -= e.age * dx / n;
    e.y -= e.age * dy / n;
    // Within age pixels of the target on an axis, the position snaps to the target so that the
    // exact test below can succeed.
    if (std::abs(e.x - tx) < e.age) e.x = tx;
    if (std::abs(e.y - kQueueHeadY) < e.age) e.y = kQueueHeadY;
  }
  if (e.x == tx && e.y == kQueueHeadY) snatch_queue_head(e);
}

// Drops the falling cards of the beam's column straight into the field.
void drive_column(VisualEffect& e) {
  // For the column beam, e.x holds a field column.
  Player* const owner = player_at(*e.game, e.side);
  if (owner == nullptr) return;
  Player& p = *owner;
  // i only advances past cards that stay falling. After a removal the same index is read again.
  for (int32_t i = 0; i < p.falling_count;) {
    Card& card = p.falling[i];
    if (card.column != e.x || card.column < 0 || card.column >= kFieldColumns) {
      ++i;
      continue;
    }
    const int32_t column = card.column;
    // The row is clamped to 0..kTopRow, then raised past filled cells, stopping at kTopRow at
    // most.
    int32_t row = card.row < 0 ? 0 : card.row;
    if (row > kTopRow) row = kTopRow;
    while (row < kTopRow && p.field[column][row].suit != kSuitEmpty) ++row;
    Card& cell = p.field[column][row];
    cell.shown_suit = card.shown_suit;
    cell.suit = card.suit;
    cell.shown_number = card.shown_number;
    cell.number = card.number;
    cell.variant = card.variant;
    // Takes the y offset of the cell below; row 0 gets 0.
    cell.fall_offset = row == 0 ? 0 : p.cell_y_offsets[column][row - 1];
    cell.column = column;
    cell.row = row;
    cell.state = kCardInField;
    remove_falling_card(p, i);
    p.card_landed = true;
  }
}

void update_spark_stream(VisualEffect& e) {
  BattleContext& game = *e.game;
  // Starting at age 1, a homing attack spark is launched every 5 updates from the side's stream
  // point, with a random start angle.
  if (e.age % 5 == 1) {
    VisualEffect& spark = alloc_visual_effect(game);
    reset_visual_effect(spark);
    const int32_t s = side_index(e.side);
    spark.side = e.side;
    spark.kind = kEffectAttackSpark;
    spark.active = true;
    spark.age = 0;
    spark.x = kSparkStreamX[s];
    spark.y = kSparkStreamY;
    spark.variant = RandomUpTo(358) + 1;
    spark.layer = 1;
    spark.homing = true;
  }
  const int32_t handle = game.se_handles[kSoundBeam];
  // e.x is the stream's count of updates in fives. x 4 ends at age 20 after launching sparks at
  // ages 1, 6, 11 and 16. The beam sound restarts whenever it stops and is halted at the end.
  if (e.age + 1 > 5 * e.x) {
    HaltSound(handle);
    e.active = false;
  } else if (!IsSoundPlaying(handle)) {
    StartSound(handle, 1, 1);
  }
}

void update_leaves(VisualEffect& e) {
  // vy is an angle in degrees. Speed falls from 64 to 0 at age 64, the age after which kLifetime
  // ends the leaves.
  const double theta = e.vy * kHalfTurn / 180;
  const int32_t speed = 64 - e.age;
  e.x += static_cast<int32_t>(std::sin(theta) * speed / 5);
  e.y += static_cast<int32_t>(std::cos(theta) * speed / 5);
}

void update_thrown_arc(VisualEffect& e) {
  // Before age 160 the sprite moves and falls by 2 per update while above y 600. At age 12 vy
  // flips sign with a sound.
  if (e.age < 160) {
    if (e.y < 600) {
      e.x += e.vx;
      e.y += e.vy;
      e.vy += 2;
    }
    if (e.age == 12) {
      play_sound(*e.game, kSoundChoose);
      e.vy = -e.vy;
    }
  } else if (e.age == 160) {
    // At age 160 the sprite only turns to head off screen; kLifetime ends it after 192.
    aim_away_from_centre(e);
  } else {
    e.x += e.vx;
    e.y += e.vy;
  }
}

void update_thrown_straight(VisualEffect& e) {
  // At age 100 it turns away without moving; kLifetime ends it after 132.
  if (e.age == 100) {
    aim_away_from_centre(e);
  } else {
    e.x += e.vx;
    e.y += e.vy;
  }
}

}  // namespace

void construct_visual_effect(VisualEffect& effect, BattleContext& game) {
  // The whole record is zeroed, then its context pointer is set.
  effect = VisualEffect{};
  effect.game = &game;
}

void reset_visual_effect(VisualEffect& effect) {
  BattleContext* const game = effect.game;
  effect = VisualEffect{};
  effect.game = game;
}

VisualEffect& alloc_visual_effect(BattleContext& game) {
  VisualEffect& effect = game.effects[game.effect_write];
  // Wraps at kEffectRingSize, not at the pool size.
  game.effect_write = (game.effect_write + 1) % kEffectRingSize;
  return effect;
}

void init_visual_effect(int32_t kind, int32_t side, VisualEffect& e, int32_t a, int32_t b) {
  e.side = side;
  e.kind = kind;
  e.active = true;
  e.age = 0;
  const bool left = side == 0;
  switch (kind) {
    case kEffectCardBurst:
      // A negative age delays the burst by b + 2a updates. Column 2, row 1 waits 5 updates, so
      // bursts across the field go off in a sweep.
      e.age = -(b + 2 * a);
      [[fallthrough]];
    case kEffectFrostBurst:
      // Field cells are 42 pixels apart; the right field sits 500 pixels to the right of the left
      // one.
      e.x = left ? 42 * a - 2 : 42 * a + 498;
      e.y = 461 - 42 * b;
      e.layer = 0;
      break;
    case kEffectTopBurst:
      e.x = kTopBurstX[side_index(side)];
      e.y = kTopBurstY;
      break;
    case kEffectAttackSpark:
    case kEffectGaugeOrb100:
    case kEffectGaugeOrb1000:
    case kEffectGaugeOrb10000:
      e.x = left ? 42 * a + 54 : 42 * a + 554;
      e.y = 517 - 42 * b;
      e.variant = RandomUpTo(358) + 1;
      e.layer = 1;
      if (kind == kEffectAttackSpark) e.homing = true;
      break;
    case kEffectRowFlash:
      e.x = left ? 42 : 548;
      e.y = 504 - 42 * b;
      e.layer = 1;
      break;
    case kEffectColumnFlash:
      e.x = left ? 42 * a + 42 : 42 * a + 548;
      e.y = 504;
      e.layer = 1;
      break;
    case kEffectQueueSnatch: {
      // variant selects the player whose controlled cell is the start. With no such player the
      // position stays at 0, 0.
      const Player* const from = player_at(*e.game, e.variant);
      if (from != nullptr) {
        const int32_t column = from->controlled_cell[0];
        const int32_t row = from->controlled_cell[1];
        e.x = e.variant == 0 ? 42 * (column + 1) : 42 * column + 548;
        e.y = 42 * (12 - row);
      }
      break;
    }
    case kEffectColumnBeam:
      e.x = a;
      break;
    case kEffectThrownArc:
    case kEffectThrownStraight:
      e.x = a;
      e.y = b;
      // The arc starts level at -10 and gains downward speed in update_thrown_arc. The straight
      // throw keeps (-8, 6).
      e.vx = kind == kEffectThrownArc ? -10 : -8;
      e.vy = kind == kEffectThrownArc ? 0 : 6;
      e.variant = RandomUpTo(3);
      break;
    case kEffectCutInLeft:
    case kEffectCutInRight:
      e.x = a;
      e.y = b;
      break;
    case kEffectSparkStream:
      e.x = a;
      e.layer = 2;
      break;
    case kEffectSweepImage:
      e.x = a;
      e.y = RandomUpTo(492);
      break;
    case kEffectLeafBurst:
      e.x = left ? 128 : 672;
      e.y = 300;
      // A random scale and angle for each leaf, read by update_leaves and the drawing.
      e.vx = RandomUpTo(100) + 50;
      e.vy = RandomUpTo(359);
      e.variant = RandomUpTo(3);
      break;
    case kEffectBonusBanner:
      e.x = a;
      e.y = 267;
      e.layer = 2;
      break;
    default:
      if (kind >= 0 && kind <= kEffectHandBannerLast) {
        // For a hand banner, a is the chain shown and b the row it starts beside.
        e.variant = a;
        e.x = left ? 42 : 542;
        e.y = 496 - 42 * b;
        e.layer = 2;
      }
      break;
  }
}

VisualEffect& start_visual_effect(BattleContext& game, int32_t kind, int32_t side, int32_t a, int32_t b) {
  VisualEffect& effect = alloc_visual_effect(game);
  reset_visual_effect(effect);
  init_visual_effect(kind, side, effect, a, b);
  return effect;
}

bool update_visual_effect(VisualEffect& e) {
  // A record that is deactivated below still returns true; only records inactive on entry return
  // false.
  if (!e.active) return false;
  // A record of a kind this edition does not have cannot act on anything; it
  // just goes.
  if (e.kind < 0 || e.kind >= kVisualEffectKindCount ||
      (e.kind == kEffectBonusBanner && !e.game->edition.full())) {
    e.active = false;
    return true;
  }
  // Age rises before the switch, so a kind's first update sees age 1. That is when bursts play
  // their sound.
  ++e.age;
  switch (e.kind) {
    case kEffectCardBurst:
    case kEffectTopBurst:
      if (e.age == 1) play_sound(*e.game, kSoundBurst);
      break;
    case kEffectAttackSpark:
      update_attack_spark(e);
      return true;
    case kEffectGaugeOrb100:
    case kEffectGaugeOrb1000:
    case kEffectGaugeOrb10000:
      update_gauge_orb(e);
      return true;
    case kEffectRowFlash:
    case kEffectColumnFlash:
      // Flashes age twice per update, so their lifetimes of 64 and 128 end after 32 and 64
      // updates.
      ++e.age;
      break;
    case kEffectQueueSnatch:
      update_queue_snatch(e);
      return true;
    case kEffectColumnBeam:
      // Cards are driven into the field only at ages 91..119.
      if (e.age > 90 && e.age < 120) drive_column(e);
      break;
    case kEffectThrownArc:
      update_thrown_arc(e);
      break;
    case kEffectThrownStraight:
      update_thrown_straight(e);
      break;
    case kEffectSparkStream:
      update_spark_stream(e);
      return true;
    case kEffectLeafBurst:
      update_leaves(e);
      break;
    case kEffectBonusBanner:
      // A bonus banner rises 44 pixels over ages 1..44. The hand banners below rise 14 pixels.
      if (e.age < 45) --e.y;
      break;
    default:
      if (e.kind <= kEffectHandBannerLast || e.kind == kEffectUnused28) {
        if (e.age < 15) --e.y;
      }
      break;
  }
  // Kinds that returned above never reach this test; they end on their own.
  if (e.age > kLifetime[e.kind]) e.active = false;
  return true;
}

void update_and_draw_visual_effects(BattleContext& game) {
  const int32_t write = game.effect_write;
  const int32_t oldest = game.effect_oldest;
  // An inactive record at effect_oldest moves effect_oldest on, so finished records leave the live
  // range from its old end. An inactive record behind a live one stays in range until the live one
  // ends.
  const auto step = [&game](int32_t i) {
    VisualEffect& e = game.effects[i];
    if (!update_visual_effect(e)) {
      if (i == game.effect_oldest) game.effect_oldest = (game.effect_oldest + 1) % kEffectRingSize;
    } else if (game.draw_frame) {
      draw_visual_effect(e, 0);
    }
  };
  // When effect_oldest equals effect_write the ring is empty and nothing is stepped.
  if (oldest < write) {
    for (int32_t i = oldest; i < write; ++i) step(i);
  } else if (oldest > write) {
    for (int32_t i = oldest; i < kEffectRingSize; ++i) step(i);
    // This loop reads effect_write live, so records started during the pass at the ring's low end
    // are stepped in the same pass.
    for (int32_t i = 0; i < game.effect_write; ++i) step(i);
  }
  if (!game.draw_frame) return;
  // Layers 1 and 2 are drawn over the range as it stands after the stepping.
  for (int32_t layer = 1; layer <= 2; ++layer) {
    const int32_t from = game.effect_oldest;
    const int32_t to = game.effect_write;
    for (int32_t i = from; i != to; i = (i + 1) % kEffectRingSize) draw_visual_effect(game.effects[i], layer);
  }
}

void empty_visual_effect_ring(BattleContext& game) {
  game.effect_write = 0;
  game.effect_oldest = 0;
}

void clear_visual_effects(BattleContext& game) {
  empty_visual_effect_ring(game);
  // Resets every record of the pool, each keeping its context pointer.
  for (int32_t i = 0; i < kVisualEffectPool; ++i) reset_visual_effect(game.effects[i]);
}
