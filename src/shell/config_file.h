// config.dat: window mode, volumes, unlocked count and both players' bindings.
//
// The keyboard keys are fixed: a side plays with the layout its mode gives it
// (player 0 has the versus keys only while a versus game lasts), so the keys
// a player has at the moment are no setting. The file's key codes are the
// keys it gives each side at the start; the game writes them back as it took
// them (a code that names no key as the binding's default), and only the
// defaults item puts them back to the starting layouts.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/file_io.h"

struct GameState;

constexpr int32_t kConfigFileSize = 143;
inline constexpr const char* kConfigFileName = "config.dat";

// Applies whole fields of the file over the values already in place, clamped
// to the ranges the game relies on; a field cut by the end of a short file and
// every field after it keep theirs.
void decode_config(GameState& game, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> encode_config(const GameState& game);
// The key codes the file gives each side back to the layouts the sides start
// with (the file's defaults).
void reset_config_key_codes(GameState& game);

// The keyboard layouts of set_default_bindings: 0 one player, 1 player 1 in
// versus, 2 player 0 in versus.
constexpr int32_t kKeyLayoutCount = 3;
// The scan code a layout gives a binding (kBindUp .. kBindPause).
int32_t default_key_code(int32_t layout, int32_t binding);

// Reads config.dat over the defaults in place. One that is there but will not
// read leaves the defaults, is said on stderr and is never written.
void read_config_file(GameState& game);
WriteResult write_config_file(GameState& game);
// The settings differ from what config.dat holds as far as the game knows:
// only then does the exit write it.
bool config_file_changed(const GameState& game);
