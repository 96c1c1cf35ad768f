// The pictures of a character that are only needed while it plays: its
// expression portraits, field and face art, spell-name sheets and, for five
// characters, the animation set of their spell effects.
#pragma once

#include <cstdint>

struct GameState;

// Shows the loading picture at once (drawn frame or not), then loads the
// pictures of `character` into their entries, freeing what the entries still
// hold first. A character the edition does not have loads nothing.
// `player` is the side the pictures are loaded for; the entries are shared by
// character, so two players of the same character use one set.
void load_character_images(GameState& game, int32_t player, int32_t character);

// Starts decoding, on the platform's workers, the pictures load_character_images
// loads for `character`, so that a later load for `player` only commits
// pictures that are ready. What was decoded ahead for the side's earlier
// character and not loaded is let go. Changes nothing the game sees; a
// character the edition does not have asks for nothing.
void prefetch_character_images(const GameState& game, int32_t player, int32_t character);

// Shows the loading picture at once over the back buffer, then frees every
// picture load_character_images loads for `character` and leaves its entries 0.
void unload_character_images(GameState& game, int32_t player, int32_t character);

// The character's place in the spell tables (it orders the spell-name sheets
// and differs from the character order); -1 outside 0..12.
int32_t character_spell_family(int32_t character);
