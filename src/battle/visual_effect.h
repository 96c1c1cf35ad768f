// Short-lived battle visuals, kept in the game's pool of records used as a
// ring. Some of them change the game when their flight ends: attack sparks,
// gauge orbs, the queue snatch and the column beam.
#pragma once

#include <cstdint>

struct BattleContext;

enum VisualEffectKind : int32_t {
  // Kinds 0..16 are the hand banners, one per HandId.
  kEffectHandBannerLast = 16,
  kEffectCardBurst = 17,
  kEffectTopBurst = 18,
  kEffectAttackSpark = 19,
  kEffectGaugeOrb100 = 20,
  kEffectGaugeOrb1000 = 21,
  kEffectGaugeOrb10000 = 22,
  kEffectRowFlash = 23,
  kEffectColumnFlash = 24,
  kEffectSideBeamA = 25,
  kEffectSideBeamB = 26,
  kEffectQueueSnatch = 27,
  kEffectUnused28 = 28,  // never created; steps like a banner
  kEffectColumnBeam = 29,
  kEffectThrownArc = 30,
  kEffectThrownStraight = 31,
  kEffectCutInLeft = 32,
  kEffectCutInRight = 33,
  kEffectSparkStream = 34,
  kEffectFaceAnimation = 35,
  kEffectSweepImage = 36,
  kEffectMessageSequence = 37,
  kEffectLeafBurst = 38,
  kEffectFrostBurst = 39,
  kEffectBonusBanner = 40,  // full edition only
};
constexpr int32_t kVisualEffectKindCount = 41;

// Records 0..kEffectRingSize-1 of the pool form the ring; the rest of the pool
// is never handed out.
constexpr int32_t kEffectRingSize = 512;

struct VisualEffect {
  BattleContext* game;
  int32_t kind;
  int32_t age;  // a negative age delays the effect; it is not drawn before 0
  int32_t layer;
  int32_t variant;  // chain shown, start angle, picture choice or player, by kind
  int32_t side;
  bool homing;  // an attack spark still on its way
  bool active;
  int32_t x;  // pixel x, or a column, count or value by kind
  int32_t y;  // pixel y, or a row or spell kind by kind
  int32_t vx;  // x speed, or scale in percent (leaves)
  int32_t vy;  // y speed, or angle in degrees (leaves)
};

// Element constructor of the pool: a zero record of the context's ring.
void construct_visual_effect(VisualEffect& effect, BattleContext& game);
// The reset before a record is reused: zero but for its context.
void reset_visual_effect(VisualEffect& effect);

// Hands out the record at effect_write without clearing it; the ring does not
// check whether that record is still live.
VisualEffect& alloc_visual_effect(BattleContext& game);
// Start values of a kind; a and b are a column and row or a pixel position, by
// kind. Attack sparks, gauge orbs, sweep images, thrown sprites and leaves draw
// random numbers here.
void init_visual_effect(int32_t kind, int32_t side, VisualEffect& effect, int32_t a, int32_t b);
// alloc_visual_effect, reset_visual_effect and init_visual_effect in one.
VisualEffect& start_visual_effect(BattleContext& game, int32_t kind, int32_t side, int32_t a, int32_t b);

// One update; false when the record was not active on entry.
bool update_visual_effect(VisualEffect& effect);
// Steps the live range of the ring and, on drawn frames, draws it by layer:
// layer 0 right after each record's step, then layers 1 and 2 over all.
void update_and_draw_visual_effects(BattleContext& game);
// Empties the ring; the records keep what they hold.
void empty_visual_effect_ring(BattleContext& game);
// Empties the ring and resets every record of the pool.
void clear_visual_effects(BattleContext& game);
