/*
 * Maps full-edition picture slots to the running edition's table and reads picture handles and
 * counts from it. Out-of-range look-ups give harmless defaults.
 */
#include "battle/assets.h"

#include "battle/battle_context.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kPlayOnce = 1;
constexpr int32_t kRestart = 1;

}  // namespace

int32_t image_slot(const Edition& edition, int32_t full_slot) {
  if (full_slot < 0 || full_slot >= kImageSlots) return -1;
  if (edition.full()) return full_slot;
  // Base-edition packing: slots 0..45 keep their number, 49..87 move down 3 (50 becomes 47), and
  // 106..162 move down 11 (107 becomes 96). Slots 46..48, 88..105 and above 162 give -1.
  if (full_slot <= 45) return full_slot;
  if (full_slot >= 49 && full_slot <= 87) return full_slot - 3;
  if (full_slot >= 106 && full_slot <= 162) return full_slot - 11;
  return -1;
}

int32_t picture(const BattleContext& game, int32_t full_slot, int32_t index) {
  const int32_t slot = image_slot(game.edition, full_slot);
  // The index is checked as well, so a family index past 127 draws nothing.
  if (slot < 0 || slot >= kImageSlots || index < 0 || index >= kImageIndexes) return 0;
  return game.images[slot][index];
}

int32_t image_count_or_one(const BattleContext& game, int32_t slot) {
  if (slot < 0 || slot >= kImageSlots) return 1;
  const int32_t count = game.image_counts[slot];
  return count > 0 ? count : 1;
}

void play_sound(const BattleContext& game, int32_t sound) {
  StartSound(game.se_handles[sound], kPlayOnce, kRestart);
}
