#include "battle/input.h"

#include "battle/battle_context.h"
#include "battle/input_recording.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kRandomValueMax = 10000;

constexpr InputHandler kInputHandlerTable[kInputSourceCount] = {
    read_input_pad1,    // kSourcePad1
    read_input_pad2,    // kSourcePad2
    empty_routine,      // 2
    empty_routine,      // 3
    read_input_cpu,     // kSourceCpu
    read_input_replay,  // kSourceReplay
    empty_routine,      // kSourceBoss: the boss acts by its own rules
};

// Automatic charging, for a human who chose it, inside the match only: the
// handler the player's CPU controller installed decides the Spell bit.
void charge_automatically(Player& player) {
  if (player.auto_charge_handler != nullptr) player.auto_charge_handler(player);
}

void read_pad_and_keyboard(Player& player, int pad) {
  const BattleContext& game = *player.game;
  const bool in_match = game.in_scene(Scene::Match);
  player.input_bits = 0;
  for (const BindingTest& test : kBindingTestOrder) {
    // The pad is read afresh for every binding.
    const bool held = (ReadJoypadBits(pad) & static_cast<uint32_t>(player.pad_masks[test.binding])) != 0 ||
                      key_held(game, player.key_codes[test.binding]);
    bool set = held;
    if (test.binding == kBindSpell && in_match) {
      if (player.charge_type == kChargeInverted) set = !held;
      if (player.charge_type == kChargeAuto) set = false;
    }
    if (set) player.input_bits |= test.bit;
  }
  if (player.charge_type == kChargeAuto && in_match) charge_automatically(player);
  record_input_bits(player);
}

}  // namespace

bool key_held(const BattleContext& game, int32_t key_code) {
  // A damaged key code from config.dat must not read outside the snapshot.
  return key_code >= 0 && key_code < kKeyboardKeys && game.keys[key_code] != 0;
}

void poll_player_input(Player& player) {
  player.random_value = RandomUpTo(kRandomValueMax);
  const int32_t source = player.input_source;
  // Sources come from menus and replay files; one outside the table reads nothing.
  if (source < 0 || source >= kInputSourceCount || !player.input_handlers[source]) return;
  player.input_handlers[source](player);
}

void read_input_pad1(Player& player) { read_pad_and_keyboard(player, 1); }

void read_input_pad2(Player& player) { read_pad_and_keyboard(player, 2); }

void read_input_cpu(Player& player) {
  // The CPU controller's tick writes input_bits here once it exists; until
  // then the CPU side keeps the bits it has.
  record_input_bits(player);
}

void empty_routine(Player&) {}

void fill_input_handlers(Player& player) {
  for (int32_t i = 0; i < kInputSourceCount; ++i) player.input_handlers[i] = kInputHandlerTable[i];
}
