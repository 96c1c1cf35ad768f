/*
 * Opens each gap-filling think in a fixed order: think frame, falling card in hand, scratch field,
 * then the drop request withdrawn.
 */
#include "cpu/placement_think.h"

#include "battle/player.h"
#include "cpu/cpu_controller.h"
#include "cpu/row_scan.h"
#include "cpu/scratch_field.h"
#include "cpu/steering.h"

bool begin_placement_think(CpuController& cpu, PlacementHand hand) {
  if (!cpu_think_frame(cpu)) return false;
  Player& player = *cpu.player;
  if (hand == PlacementHand::FallingCard && !card_in_hand(cpu)) return false;
  if (hand == PlacementHand::SpawnCursor) {
    build_scratch_field_with_falling(player);
  } else {
    build_scratch_field(player);
  }
  cpu.drop_request = false;
  // A cursor routine gets its field built and its request withdrawn even while it still waits for
  // the cursor.
  return hand != PlacementHand::SpawnCursor || cpu_cursor_in_hand(cpu);
}
