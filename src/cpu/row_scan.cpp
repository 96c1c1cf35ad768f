/*
 * Counts one scratch row, scans rows upward for a column where the first falling card fits a pair,
 * and moves that card. scan_pair_fit narrows the allowed columns as it climbs, so a gap rejected
 * in one row is not offered in the rows above. card_in_hand and steer_carefully press Down when
 * they cannot act on a card; steer_plainly then does nothing.
 */
#include "cpu/row_scan.h"

#include "battle/card.h"
#include "cpu/cpu_controller.h"

RowCensus census_scratch_row(const Player& player, int32_t row, const bool (&allowed)[kFieldColumns]) {
  RowCensus census;
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    const Card& cell = player.scratch[c][row];
    if (cell.shown_suit == kSuitEmpty) {
      census.empty[c] = true;
      census.gaps += 1;
      // Gaps in columns that are not allowed still count toward gaps, only not as first_gap.
      if (allowed[c] && census.first_gap == kNoTargetColumn) census.first_gap = c;
      continue;
    }
    const int32_t number = cell.shown_number;
    // Numbers outside 0..19 are left out of counts and distinct.
    if (number < 0 || number >= kShownValues) continue;
    if (census.counts[number] == 0) census.distinct += 1;
    census.counts[number] += 1;
  }
  return census;
}

bool pair_test(const RowCensus& census, int32_t number) {
  if (number >= 0 && number < kShownValues && census.counts[number] > 0) return true;
  for (const int32_t count : census.counts)
    if (count >= 2) return true;
  return false;
}

ScanResult scan_pair_fit(const Player& player, int32_t threshold, int32_t number) {
  bool allowed[kFieldColumns] = {true, true, true, true, true};
  bool top_failed = false;
  for (int32_t r = 0; r < kFieldRows; ++r) {
    const RowCensus row = census_scratch_row(player, r, allowed);
    top_failed = false;
    // Example: with threshold 3, a row of 3 gaps returns at once without the pair test, even with
    // kNoTargetColumn when none of its gaps is allowed.
    if (row.gaps >= threshold) return {row.first_gap, r};
    if (row.gaps != threshold - 1 || row.first_gap == kNoTargetColumn) continue;
    if (pair_test(row, number)) return {row.first_gap, r};
    // Closing the column keeps this same gap from being taken in any higher row.
    allowed[row.first_gap] = false;
    top_failed = true;
  }
  // top_failed is reset for every row, so only a pair-test failure in the last row picks the far
  // target.
  return {top_failed ? kFarBeyondLastColumn : kBeyondLastColumn, kNoRow};
}

const Card* first_falling_card(const Player& player) {
  return player.falling_count > 0 ? &player.falling[0] : nullptr;
}

int32_t first_falling_number(const Player& player) {
  const Card* const card = first_falling_card(player);
  return card != nullptr ? card->shown_number : -1;
}

bool card_in_hand(CpuController& cpu) {
  const Card* const card = first_falling_card(*cpu.player);
  if (card != nullptr && card->controlled) return true;
  // Down is pressed on every poll until the first falling card is controlled.
  cpu_press(cpu, kInputDown);
  return false;
}

void steer_carefully(CpuController& cpu, int32_t target) {
  const Card* const card = first_falling_card(*cpu.player);
  if (card == nullptr) {
    cpu_press(cpu, kInputDown);
    return;
  }
  cpu_steer_careful(cpu, *card, target);
}

void steer_plainly(CpuController& cpu, int32_t target, bool drop_there) {
  const Card* const card = first_falling_card(*cpu.player);
  if (card == nullptr) return;
  // One column per poll; the drop is requested only once the card is at the target.
  if (target < card->column) {
    cpu_press(cpu, kInputLeft);
  } else if (target > card->column) {
    cpu_press(cpu, kInputRight);
  } else if (drop_there) {
    cpu_request_drop(cpu);
  }
}
