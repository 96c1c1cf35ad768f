#include "battle/player.h"

#include <cstdlib>
#include <new>

#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/input.h"
#include "battle/spells/spell_slot.h"

namespace {

Card* new_cards(int32_t count) {
  Card* const cards = new Card[count];
  for (int32_t i = 0; i < count; ++i) construct_card(cards[i]);
  return cards;
}

Card** new_grid() {
  Card** const grid = new Card*[kColumnPointers];
  for (int32_t c = 0; c < kColumnPointers; ++c) grid[c] = new_cards(kColumnCards);
  return grid;
}

void delete_grid(Card**& grid) {
  if (!grid) return;
  for (int32_t c = 0; c < kColumnPointers; ++c) delete[] grid[c];
  delete[] grid;
  grid = nullptr;
}

// calloc hands large blocks out as fresh zero pages, so the four players (and
// any copies the replay store keeps) cost memory only for the runs they use.
template <typename T>
T* new_zero_pages(int32_t count) {
  void* const block = std::calloc(static_cast<size_t>(count), sizeof(T));
  if (!block) throw std::bad_alloc();  // a failed allocation ends the program
  return static_cast<T*>(block);
}

constexpr int32_t kDefaultKeyCodes[3][kBindingCount] = {
    // Up, Left, Down, Right, Cancel, Decide, Spell, Pause (DirectInput scan codes)
    {200, 203, 208, 205, 45, 44, 42, 57},  // arrows, X, Z, left Shift, Space
    {200, 203, 208, 205, 54, 43, 53, 57},  // arrows, right Shift, backslash, slash, Space
    {34, 47, 48, 49, 45, 44, 42, 57},      // G, V, B, N, X, Z, left Shift, Space
};

// Masks of ReadJoypadBits: 1 down, 2 left, 4 right, 8 up, 16 onward button 1...
constexpr int32_t kDefaultPadMasks[kBindingCount] = {8, 2, 1, 4, 32, 64, 2048, 4096};

}  // namespace

void construct_player(Player& player) {
  player = Player{};
  player.field = new_grid();
  player.scratch = new_grid();
  player.falling = new_cards(kFallingCapacity);
  player.queue = new_cards(kQueueSlots);
  player.scripted = new_cards(kScriptedCapacity);
  player.falling2 = new_cards(kFalling2Capacity);
  player.run_bits = new_zero_pages<uint8_t>(kRecordingRuns);
  player.run_lengths = new_zero_pages<int32_t>(kRecordingRuns);
  allocate_spell_arrays(player);
  // The CpuController linked to this player, its opponent and the game is
  // allocated here once the controller exists; until then the pointer stays null.
  fill_input_handlers(player);
}

void destroy_player(Player& player) {
  delete_grid(player.field);
  delete_grid(player.scratch);
  delete[] player.falling;
  player.falling = nullptr;
  delete[] player.queue;
  player.queue = nullptr;
  delete[] player.scripted;
  player.scripted = nullptr;
  delete[] player.falling2;
  player.falling2 = nullptr;
  std::free(player.run_bits);
  player.run_bits = nullptr;
  std::free(player.run_lengths);
  player.run_lengths = nullptr;
  free_spell_arrays(player);
}

void set_default_bindings(Player& player, int32_t layout) {
  const int32_t row = (layout == 1 || layout == 2) ? layout : 0;
  for (int32_t b = 0; b < kBindingCount; ++b) {
    player.key_codes[b] = kDefaultKeyCodes[row][b];
    if (player.pad_default) player.pad_masks[b] = kDefaultPadMasks[b];
  }
}

const Edition& edition_of(const Player& player) { return player.game->edition; }

bool full_edition(const Player& player) { return edition_of(player).full(); }

bool valid_character(const Edition& edition, int32_t character) {
  return character >= 0 && character < edition.character_count;
}

bool valid_handicap(int32_t handicap) { return handicap >= 0 && handicap < kHandicapCount; }

bool valid_charge_type(int32_t charge_type) { return charge_type >= kChargeHold && charge_type <= kChargeAuto; }
