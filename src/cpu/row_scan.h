// What the gap-filling placement routines share: a census of one scratch row,
// the pair test, the pair-fit row scan, and the ways they steer the card.
#pragma once

#include <cstdint>

#include "battle/player.h"
#include "cpu/steering.h"

struct Card;
struct CpuController;

// Shown numbers and suits counted by the row tables; other values are not.
constexpr int32_t kShownValues = 20;
// A pair-fit scan that no row decides aims past the right wall, this far
// when its top row failed the pair test (kBeyondLastColumn otherwise).
constexpr int32_t kFarBeyondLastColumn = 20;
constexpr int32_t kNoRow = -1;

struct RowCensus {
  int32_t gaps = 0;
  int32_t first_gap = kNoTargetColumn;  // first empty cell in an allowed column
  int32_t counts[kShownValues] = {};
  int32_t distinct = 0;  // different numbers among the row's cards
  bool empty[kFieldColumns] = {};
};

// Row `row` of the player's scratch field; a cell is empty when its shown
// suit is 0.
RowCensus census_scratch_row(const Player& player, int32_t row, const bool (&allowed)[kFieldColumns]);

// The row holds a pair already, or a card of `number`.
bool pair_test(const RowCensus& census, int32_t number);

struct ScanResult {
  int32_t target;
  int32_t row;  // the row that decided, kNoRow when none did
};

// Rows upward: one with `threshold` or more gaps takes its first allowed gap;
// one with threshold - 1 gaps takes it when the pair test holds for
// `number`, and otherwise that column stops being allowed for the rows above.
// When no row decides the target is kBeyondLastColumn (kFarBeyondLastColumn
// when the top row failed its pair test).
ScanResult scan_pair_fit(const Player& player, int32_t threshold, int32_t number);

// The first falling card, the one these routines place; null when none falls.
const Card* first_falling_card(const Player& player);
// Shown number of the first falling card; -1 (matching no card) when none falls.
int32_t first_falling_number(const Player& player);

// Down, and false, while the first falling card is not controlled (or none
// falls): the routines that need a card in hand stop there.
bool card_in_hand(CpuController& cpu);

// Careful steering of the first falling card; Down when there is none.
void steer_carefully(CpuController& cpu, int32_t target);
// Left or Right toward `target` with no look at control or the field; at the
// target, a drop request when `drop_there`. Nothing without a falling card.
void steer_plainly(CpuController& cpu, int32_t target, bool drop_there);
