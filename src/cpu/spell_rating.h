// How much the CPU wants to cast a spell card right now: one formula per
// spell kind, read from the card's owner (the caster) and the owner's
// opponent. The charge desires grow by these ratings.
#pragma once

#include <cstdint>

struct Player;
struct SpellSlot;

// Ratings that do not fit a kind: the ultimates, the extra cards and every
// kind without a formula.
constexpr int64_t kNoRating = -1;

// The desirability of casting the card in `slot` now. Computed in 64 bits: a
// growing attack rating squared would not fit 32. The row evaluators it calls
// rebuild the scratch field of the player they look at (caster or opponent);
// nothing else of either player changes. A slot without an owner or an owner
// without an opponent rates kNoRating.
int64_t cpu_rate_spell(const SpellSlot& slot);

// Field readers of the ratings, on the rule suits of columns 0..4, rows 0..11.
// Rows holding at least one card, counted from the bottom up to the first
// empty row.
int32_t field_height(const Player& player);
// Completely filled rows at the bottom, up to the first row that is not full;
// a field full in all twelve rows counts 11.
int32_t full_rows(const Player& player);
// Cards of the given rule suit.
int32_t count_suit(const Player& player, int32_t suit);
// Starts at -4; for every card numbered 1..13 whose number occurs c >= 2
// times in its row, adds c - 1.
int32_t pairs_score(const Player& player);
