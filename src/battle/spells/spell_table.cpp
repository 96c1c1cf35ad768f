/*
 * Holds one parameter row per spell kind and copies the row into a spell slot. It also keeps a
 * per-family divisor that turns gauge overflow points into an ultimate's duration.
 * spell_parameters picks the row for an edition, and set_spell_parameters writes the fields that
 * the row's type allows. scale_ultimate_duration later fills frames_left for a slot whose kind is
 * already set. The divisor tables are indexed by family, which is the kind divided by five.
 */
#include "battle/spells/spell_table.h"

#include "battle/spells/spell_slot.h"

namespace {

// The arguments follow the table lines' order: cost, charge need, target, duration.
constexpr SpellParameters ordinary(int32_t cost, int32_t charge_need, int32_t target, int32_t duration) {
  return {SpellRow::Ordinary, cost, charge_need, target, duration};
}
// Every family's fifth card shares this row. Its duration is 0 because scale_ultimate_duration
// sets frames_left when the ultimate fires.
constexpr SpellParameters kUltimate{SpellRow::Ultimate, kUltimateCost, 1, kTargetOpponent, 0};
// An all-zero row; set_spell_parameters copies none of its values into the slot.
constexpr SpellParameters kExtra{SpellRow::Extra, 0, 0, 0, 0};
// The quick spell costs 1, charges in 1 and runs for 225 frames on the caster.
constexpr SpellParameters kQuick{SpellRow::Quick, 1, 1, kTargetCaster, 225};

// One-letter aliases keep each family's five cards on one table line.
constexpr int32_t O = kTargetOpponent;
constexpr int32_t C = kTargetCaster;
constexpr int32_t B = kTargetBoth;

}  // namespace

// The row index is the kind. For example, Pesk's second card is 5 x 3 + 1 = 16 and reads
// ordinary(1, 1, O, 60). The table holds exactly kSpellKindCount rows, with the quick spell last
// at 82.
const SpellParameters kSpellTable[kSpellKindCount] = {
    // Hollin 0..4
    ordinary(2, 30, O, 120), ordinary(4, 120, C, 60), ordinary(6, 120, O, 90), ordinary(5, 120, O, 60), kUltimate,
    // Bexa 5..9
    ordinary(1, 30, B, 60), ordinary(4, 120, C, 60), ordinary(6, 240, O, 600), ordinary(8, 480, C, 1500), kUltimate,
    // Lunde 10..14
    ordinary(1, 300, C, 300), ordinary(8, 480, O, 60), ordinary(7, 120, C, 330), ordinary(9, 300, O, 5400), kUltimate,
    // Pesk 15..19
    ordinary(2, 60, O, 900), ordinary(1, 1, O, 60), ordinary(3, 120, O, 1200), ordinary(4, 180, O, 900), kUltimate,
    // Wembra 20..24
    ordinary(1, 120, O, 60), ordinary(3, 180, O, 60), ordinary(5, 180, O, 900), ordinary(8, 180, O, 60), kUltimate,
    // Frell 25..29
    ordinary(2, 30, B, 540), ordinary(3, 120, B, 360), ordinary(6, 240, B, 120), ordinary(9, 540, B, 60), kUltimate,
    // Tovi 30..34
    ordinary(5, 120, C, 60), ordinary(9, 480, C, 60), ordinary(7, 180, O, 1200), ordinary(4, 90, O, 120), kUltimate,
    // Gorrin 35..39
    ordinary(3, 120, B, 900), ordinary(2, 240, C, 260), ordinary(6, 300, O, 120), ordinary(9, 600, C, 1500), kUltimate,
    // Orrel 40..44
    ordinary(0, 30, O, 1800), ordinary(3, 60, O, 900), ordinary(6, 60, O, 120), ordinary(7, 120, B, 300), kUltimate,
    // Dwyla 45..49
    ordinary(1, 30, C, 60), ordinary(4, 60, O, 120), ordinary(7, 180, O, 180), ordinary(6, 180, C, 360), kUltimate,
    // Cadrel 50..54
    ordinary(2, 30, C, 60), ordinary(6, 180, B, 120), ordinary(4, 120, O, 120), ordinary(9, 600, C, 1200), kUltimate,
    // Quessa 55..59
    ordinary(2, 30, C, 60), ordinary(4, 180, O, 300), ordinary(6, 300, C, 1800), ordinary(9, 600, O, 60), kUltimate,
    // Zenth 60..64
    ordinary(1, 30, O, 1200), ordinary(4, 180, B, 900), ordinary(6, 180, B, 1500), ordinary(9, 300, O, 60), kUltimate,
    // Extra cards 65..81
    kExtra, kExtra, kExtra, kExtra, kExtra, kExtra, kExtra, kExtra, kExtra, kExtra, kExtra, kExtra, kExtra, kExtra,
    kExtra, kExtra, kExtra,
    // 82
    kQuick,
};

// Indexed by family. Lunde (2) divides by 8, so 80 overflow points give 10 frames.
const int32_t kUltimateDurationDivisors[kFamilyCount] = {10, 12, 8, 5, 8, 8, 12, 12, 10, 12, 12, 6, 5};
// The base edition's own divisors, for families 0..9 only.
const int32_t kBaseUltimateDurationDivisors[kBaseFamilyCount] = {10, 5, 5, 5, 8, 8, 10, 10, 10, 8};

const SpellParameters& spell_parameters(const Edition& edition, int32_t kind) {
  // The quick check must come first. In the base edition kind 50 is inside the range check below,
  // and kSpellTable[50] is Cadrel's first card.
  if (kind == quick_spell_kind(edition)) return kQuick;
  // Negative kinds and kinds beyond the edition fall back to the extra row, so the table is never
  // read past the edition's range.
  if (kind < 0 || kind >= spell_kind_count(edition)) return kExtra;
  return kSpellTable[kind];
}

void set_spell_parameters(SpellSlot& slot, int32_t kind, const Edition& edition) {
  const SpellParameters& p = spell_parameters(edition, kind);
  slot.kind = kind;
  // Cleared before the switch so that a reused slot drops an earlier ultimate flag.
  slot.is_ultimate = false;
  switch (p.row) {
    case SpellRow::Ordinary:
    case SpellRow::Quick:
      slot.cost = p.cost;
      slot.charge_need = p.charge_need;
      slot.target = p.target;
      slot.frames_left = p.duration;
      break;
    // frames_left is left as it was; the duration is written only by scale_ultimate_duration.
    case SpellRow::Ultimate:
      slot.cost = p.cost;
      slot.charge_need = p.charge_need;
      slot.target = p.target;
      slot.is_ultimate = true;
      break;
    // Cost, charge, target and frames_left keep whatever the slot already holds.
    case SpellRow::Extra:
      break;
  }
}

void scale_ultimate_duration(SpellSlot& slot, int32_t overflow_points, const Edition& edition) {
  const int32_t kind = slot.kind;
  // Decided from the kind alone: below the extras, with card 4. For example, 14 % 5 = 4 makes kind
  // 14 Lunde's ultimate.
  const bool ultimate = kind >= 0 && kind < kFirstExtraKind && kind % kCardsPerFamily == kUltimateCard;
  const int32_t family = kind / kCardsPerFamily;
  if (edition.full()) {
    // Integer division: Hollin's ultimate (kind 4) with 55 points runs 55 / 10 = 5 frames. Any
    // other kind runs for the points themselves. The divisor is only indexed for ultimates, whose
    // family is at most 12.
    slot.frames_left = ultimate ? overflow_points / kUltimateDurationDivisors[family] : overflow_points;
  } else {
    // Ultimates of families 10..12 and all non-ultimates get 0 frames here.
    slot.frames_left =
        ultimate && family < kBaseFamilyCount ? overflow_points / kBaseUltimateDurationDivisors[family] : 0;
  }
}
