// What the menu scenes share: how they read both players, the dimmed or
// plain scene background and the title music. Pictures and sounds are named
// in battle/assets.h.
#pragma once

#include <cstdint>

#include "battle/assets.h"
#include "battle/input.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/music.h"

namespace menu {

constexpr int32_t kHalfOpacity = 128;

// Both playing sides read their input the way the match does, one random
// value each, player 0 first.
inline void poll_both_players(GameState& game) {
  poll_player_input(game.players[0]);
  poll_player_input(game.players[1]);
}

inline uint8_t either_player_bits(const GameState& game) {
  return static_cast<uint8_t>(game.players[0].input_bits | game.players[1].input_bits);
}

inline void draw_background(GameState& game) {
  game.bg_overlay_on = true;
  game.bg_image = 0;
  draw_scene_background(game);
}

// The menus' background, dimmed behind the menu pictures.
inline void draw_dimmed_background(GameState& game) {
  game.bg_overlay_on = true;
  game.bg_image = 0;
  draw_dimmed_scene_background(game);
}

// The title tune keeps running through the menus; when something else took
// over, the listed tracks are stopped and it starts again from the top.
template <int32_t N>
void keep_title_music(GameState& game, const int32_t (&stopped)[N]) {
  if (IsSoundPlaying(game.music_handles[kTrackTitle]) == 1) return;
  for (const int32_t track : stopped) HaltSound(game.music_handles[track]);
  StartSound(game.music_handles[kTrackTitle], kPlayLoop, 1);
}

// A held key acts every few frames, a fresh press at once: the cooldown is
// set back to 0 on any frame without input.
inline void count_down_menu_cooldown(GameState& game, uint8_t bits) {
  if (bits == 0) game.input_cooldown = 0;
  game.input_cooldown -= 1;
}

// On the first frame of the scene or dialog: takes what each side holds then.
inline void open_entry_gate(EntryGate& gate, uint8_t bits0, uint8_t bits1) {
  if (!gate.entry_keys_taken) gate = EntryGate{true, {bits0, bits1}};
}

// The bits of side `side` to act on: what it holds now less what it already
// held when the gate opened and has not let go since.
inline uint8_t fresh_bits(EntryGate& gate, int32_t side, uint8_t bits) {
  gate.held[side] &= bits;
  return static_cast<uint8_t>(bits & ~gate.held[side]);
}

// Draws at half opacity unless `plain`.
inline void draw_dimmed_unless(bool plain, int32_t x, int32_t y, int32_t handle) {
  if (!plain) SetBlendMode(1, kHalfOpacity);
  DrawImage(x, y, handle, 1);
  if (!plain) SetBlendMode(0, 255);
}

}  // namespace menu
