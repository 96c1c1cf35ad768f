// The spell gauge (points into levels, the overflow into the ultimate), the
// spending of levels, the count of affordable card slots, and each
// character's spell cards.
#pragma once

#include <cstdint>

#include "battle/match_reset.h"
#include "platform/edition.h"

struct Player;

constexpr int32_t kTopGaugeLevel = 9;
constexpr int32_t kGaugeStepPoints = 500;
// Card slots by index (the quick spell sits in kQuickSpellSlot).
constexpr int32_t kUltimateSlot = 4;
constexpr int32_t kFirstExtraSlot = 6;
constexpr int32_t kExtraSlotCount = 3;
constexpr int32_t kOrdinarySlotCount = 4;
constexpr int32_t kBaseSpellSlotCount = 6;
// The affordable count and the charge level stop at the ultimate's slot.
constexpr int32_t kMaxAffordableSlots = kUltimateSlot;
constexpr int32_t kLevelLabelFrames = 120;
constexpr int32_t kOverflowBonusFlag = 17;
// A boss overflow takes this much off the opponent's time count.
constexpr int32_t kBossOverflowTimeCut = 7200;

// Points needed to leave a level (and at the top level, to overflow).
constexpr int32_t gauge_level_points(int32_t level) { return (level + 2) * kGaugeStepPoints; }
constexpr int32_t spell_slot_count(const Edition& edition) {
  return edition.full() ? 16 : kBaseSpellSlotCount;
}

struct SpellLoadout {
  int32_t slots[kUltimateSlot + 1];  // kinds of slots 0..4
  int32_t extras[kExtraSlotCount];   // kinds of slots 6..8, -1 none
  int32_t costs[kOrdinarySlotCount];  // what slots 0..3 cost, as the table gives them
};

// By CharacterId; the base edition uses the first 10 rows without extras.
inline constexpr SpellLoadout kSpellLoadouts[13] = {
    {{0, 1, 3, 2, 4}, {65, -1, -1}, {2, 4, 5, 6}},         // Hollin
    {{5, 6, 7, 8, 9}, {72, -1, -1}, {1, 4, 6, 8}},         // Bexa
    {{10, 12, 11, 13, 14}, {71, -1, -1}, {1, 7, 8, 9}},    // Lunde
    {{16, 15, 17, 18, 19}, {66, -1, -1}, {1, 2, 3, 4}},    // Pesk
    {{33, 30, 32, 31, 34}, {69, -1, -1}, {4, 5, 7, 9}},    // Tovi
    {{20, 21, 22, 23, 24}, {67, -1, -1}, {1, 3, 5, 8}},    // Wembra
    {{40, 41, 42, 43, 44}, {73, -1, -1}, {0, 3, 6, 7}},    // Orrel
    {{45, 46, 48, 47, 49}, {74, -1, -1}, {1, 4, 6, 7}},    // Dwyla
    {{25, 26, 27, 28, 29}, {68, -1, -1}, {2, 3, 6, 9}},    // Frell
    {{36, 35, 37, 38, 39}, {70, -1, -1}, {2, 3, 6, 9}},    // Gorrin
    {{60, 61, 62, 63, 64}, {75, 76, -1}, {1, 4, 6, 9}},    // Zenth
    {{55, 56, 57, 58, 59}, {77, 78, -1}, {2, 4, 6, 9}},    // Quessa
    {{50, 52, 51, 53, 54}, {79, 80, 81}, {2, 4, 6, 9}},    // Cadrel
};

// Once per player update, after the rows are scored: points into levels, the
// overflow into the ultimate, one step of the affordable count.
void update_spell_gauge(Player& player);
// Takes n levels; the points keep their fraction of the way to the next level.
void spend_gauge_levels(Player& player, int32_t levels);
// Clears every card slot and fills the character's cards.
void assign_spell_loadout(Player& player);
