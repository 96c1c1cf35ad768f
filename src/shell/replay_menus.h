// The replay menus: the list of saved replays with playback of one stage or
// a whole run, the two save dialogs that end a versus match or a run, and the
// name entry on the glyph grid. All of them are steered by player 0 alone and
// keep their state in the replay store (the name entry in the edited slot: a
// save dialog names its replay in the store's staging slot, which the chosen
// slot takes at END).
#pragma once

#include <cstdint>

struct GameState;
struct ReplaySlot;

// Slot list, stage list of a run, play confirmation and the empty-slot
// notice; one frame. The replay menu scene calls it after its background.
void run_replay_select_menu(GameState& game);

// The save dialog after a versus match: one frame; true on the frame it ends
// (saved and named, declined, or told as not saved), false while it runs. A
// save captures the match just ended as a one-stage replay of the chosen slot.
bool run_replay_save_menu(GameState& game);

// The save dialog after a story, arcade or Extra run: the same contract; a
// save copies the run slot whole into the chosen slot.
bool run_replay_save_menu_from_copy(GameState& game);

// One frame of the name entry on the slot; true when END was decided, which
// fixes the slot's stage count.
bool edit_replay_name(GameState& game, ReplaySlot& slot);

// One line of the slot list (name and date) and of the stage list; both draw
// only on drawn frames.
void draw_replay_slot_line(const GameState& game, int32_t row, const ReplaySlot& slot);
void draw_replay_stage_line(const GameState& game, int32_t row, int32_t number);

// Where a move of the name entry's grid cursor lands, from a glyph code.
enum class GlyphMove : int32_t { Up, Down, Left, Right };
int32_t move_glyph_cursor(int32_t glyph, GlyphMove move);
// Moves the glyph cursor by the first direction held in the input bits, with
// the move sound; false when no direction is held.
bool move_glyph_cursor_by_input(const GameState& game, uint8_t bits, int32_t& glyph);
