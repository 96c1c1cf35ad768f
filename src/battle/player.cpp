#include "battle/player.h"

void construct_player(Player& player) { player = Player{}; }

void destroy_player(Player&) {}

namespace {
constexpr int32_t kDefaultPadMasks[8] = {8, 2, 1, 4, 32, 64, 2048, 4096};
constexpr int32_t kKeyLayouts[2][8] = {
    {200, 203, 208, 205, 45, 44, 42, 57},
    {200, 203, 208, 205, 54, 43, 53, 57},
};
}  // namespace

void set_default_bindings(Player& player, int32_t layout) {
  for (int i = 0; i < 8; ++i) {
    player.pad_masks[i] = kDefaultPadMasks[i];
    player.key_codes[i] = kKeyLayouts[layout == 1 ? 1 : 0][i];
  }
}
