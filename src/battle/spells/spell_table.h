// What each spell kind costs, how long it charges, whom it targets and how
// long its effect runs; and the duration of an ultimate fired by overflow.
#pragma once

#include <cstdint>

#include "platform/edition.h"

struct SpellSlot;

// Kinds 0..64 are 5 x family + card (card 4 the ultimate), 65..81 the extra
// cards, 82 the quick spell. The base edition has kinds 0..49 and its quick
// spell is kind 50.
constexpr int32_t kSpellKindCount = 83;
constexpr int32_t kBaseSpellKindCount = 51;
constexpr int32_t kCardsPerFamily = 5;
constexpr int32_t kUltimateCard = 4;
constexpr int32_t kFamilyCount = 13;
constexpr int32_t kBaseFamilyCount = 10;
constexpr int32_t kFirstExtraKind = 65;
constexpr int32_t kLastExtraKind = 81;
constexpr int32_t kQuickSpellKind = 82;
constexpr int32_t kBaseQuickSpellKind = 50;
// Above the top gauge level, so an ultimate is never cast from the gauge.
constexpr int32_t kUltimateCost = 10;

enum SpellFamily : int32_t {
  kFamilyHollin = 0,
  kFamilyBexa = 1,
  kFamilyLunde = 2,
  kFamilyPesk = 3,
  kFamilyWembra = 4,
  kFamilyFrell = 5,
  kFamilyTovi = 6,
  kFamilyGorrin = 7,
  kFamilyOrrel = 8,
  kFamilyDwyla = 9,
  kFamilyCadrel = 10,
  kFamilyQuessa = 11,
  kFamilyZenth = 12,
};

// How set_spell_parameters treats a kind.
enum class SpellRow : int32_t {
  Ordinary,  // all four values written
  Ultimate,  // cost, charge and target written; the duration comes when it fires
  Extra,     // only kind and ultimate flag written: boss cards bring their own values
  Quick,     // written like an ordinary card
};

struct SpellParameters {
  SpellRow row;
  int32_t cost;
  int32_t charge_need;
  int32_t target;  // SpellTarget
  int32_t duration;
};

constexpr int32_t spell_kind(int32_t family, int32_t card) { return family * kCardsPerFamily + card; }
constexpr int32_t quick_spell_kind(const Edition& edition) {
  return edition.full() ? kQuickSpellKind : kBaseQuickSpellKind;
}
constexpr int32_t spell_kind_count(const Edition& edition) {
  return edition.full() ? kSpellKindCount : kBaseSpellKindCount;
}

// The full edition's table; the base edition reads it for kinds 0..49.
extern const SpellParameters kSpellTable[kSpellKindCount];
// Divisor of the overflow points per family's ultimate (kind 5 x family + 4).
extern const int32_t kUltimateDurationDivisors[kFamilyCount];
extern const int32_t kBaseUltimateDurationDivisors[kBaseFamilyCount];

// The parameters of a kind in an edition; kinds the edition lacks read as
// extra cards (only kind and ultimate flag are written for them).
const SpellParameters& spell_parameters(const Edition& edition, int32_t kind);

// Writes the slot from the table. The ultimate flag is cleared first and set
// again for the ultimates.
void set_spell_parameters(SpellSlot& slot, int32_t kind, const Edition& edition);
// The duration of an ultimate fired by gauge overflow: the overflow points
// over the kind's divisor. A kind without a divisor runs for the points
// themselves (full edition) or not at all (base edition).
void scale_ultimate_duration(SpellSlot& slot, int32_t overflow_points, const Edition& edition);
