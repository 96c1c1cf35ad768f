#include "cpu/placement_gap.h"

#include "battle/card.h"
#include "battle/player.h"
#include "cpu/cpu_controller.h"
#include "cpu/steering.h"

namespace {

// The leftmost empty cell of the lowest row of the real field that is not
// full; beyond the last column when every row is full.
int32_t lowest_gap_column(const Player& player) {
  for (int32_t row = 0; row < kFieldRows; ++row)
    for (int32_t column = 0; column < kFieldColumns; ++column)
      if (player.field[column][row].shown_suit == kSuitEmpty) return column;
  return kBeyondLastColumn;
}

}  // namespace

void cpu_place_00_lowest_gap(CpuController& cpu) {
  if (!cpu_think_frame(cpu)) return;
  cpu.drop_request = false;
  const Player& player = *cpu.player;
  cpu_steer_careful(cpu, player.falling[0], lowest_gap_column(player));
}
