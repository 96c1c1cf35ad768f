#include "shell/replay_menus.h"

#include <algorithm>
#include <cerrno>

#include "battle/input.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/character_pictures.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/menu.h"
#include "shell/replay_store.h"
#include "shell/save_notice.h"

namespace {

using namespace menu;

// Cells of the system menu sheets.
constexpr int32_t kYesCell = 6;
constexpr int32_t kNoCell = 7;
constexpr int32_t kPlayPromptCell = 0;
constexpr int32_t kEmptyNoticeCell = 1;
constexpr int32_t kSlotPromptCell = 2;
constexpr int32_t kSavePromptCell = 9;

constexpr int32_t kGlyphSlash = 74;
constexpr int32_t kGlyphSpace = 77;
constexpr int32_t kGlyphDelete = 78;
constexpr int32_t kGlyphRows = 8;
constexpr int32_t kGlyphColumns = 10;
// Rows 3 and 6 of the sheet hold six glyphs only.
constexpr int32_t kShortRowColumns = 6;

constexpr int32_t kActionDelay = 20;
constexpr int32_t kGlyphMoveDelay = 10;
constexpr int32_t kTitleCooldown = 30;
constexpr int32_t kIntroCooldown = 30;
constexpr int32_t kUnselected = 128;

// The headers, as glyph codes from x 290 and from x 430.
constexpr int32_t kHeaderReplay[] = {57, 14, 25, 21, 10, 34};
constexpr int32_t kHeaderList[] = {51, 18, 28, 29};
constexpr int32_t kHeaderSave[] = {58, 10, 31, 14};
constexpr int32_t kWordStage[] = {58, 29, 10, 16, 14};

enum ReplayMenuState : int32_t {
  kMenuSlotList = 0,
  kMenuStageList = 1,
  kMenuConfirm = 2,
  kMenuEmptySlot = 3,
};
enum SaveDialogState : int32_t {
  kSavePrompt = 0,
  kSaveSlotList = 1,
  kSaveSlotPrompt = 2,
};
constexpr int32_t kAnswerYes = 0;

constexpr int32_t slot_line_y(int32_t row) { return 75 + 32 * row; }
constexpr int32_t stage_line_y(int32_t row) { return 108 + 32 * row; }
constexpr int32_t glyph_row_y(int32_t row) { return row == 0 ? 494 : 158 + 42 * row; }

ReplayStore& store_of(GameState& game) { return *game.replays; }

ReplaySlot& selected_slot(ReplayStore& store) {
  store.selected = std::clamp(store.selected, 0, kReplaySlotCount - 1);
  return store.slots[store.selected];
}

void draw_glyph(const GameState& game, int32_t x, int32_t y, int32_t glyph, bool plain) {
  draw_dimmed_unless(plain, x, y, picture(game, kPicGlyphs, glyph));
}

template <int32_t N>
void draw_glyphs(const GameState& game, int32_t x, int32_t y, const int32_t (&glyphs)[N]) {
  for (int32_t i = 0; i < N; ++i) DrawImage(x + 20 * i, y, picture(game, kPicGlyphs, glyphs[i]), 1);
}

void draw_header(const GameState& game, const int32_t (&second_word)[4]) {
  if (!game.draw_frame) return;
  draw_glyphs(game, 290, 0, kHeaderReplay);
  draw_glyphs(game, 430, 0, second_word);
}

// Two digits of a date field: the tens and the ones.
void draw_two_digits(const GameState& game, int32_t x, int32_t y, int32_t value, bool plain) {
  draw_glyph(game, x, y, value / 10 % 10, plain);
  draw_glyph(game, x + 20, y, value % 10, plain);
}

void draw_date(const GameState& game, int32_t y, const ReplaySlot& slot, bool plain) {
  // A slot that holds nothing the game can show reads like one never written.
  const bool shown = replay_slot_status(slot, game.edition) != ReplaySlotStatus::Empty;
  draw_two_digits(game, 250, y, shown ? slot.year : 0, plain);
  draw_glyph(game, 290, y, kGlyphSlash, plain);
  draw_two_digits(game, 310, y, shown ? slot.month : 0, plain);
  draw_glyph(game, 350, y, kGlyphSlash, plain);
  draw_two_digits(game, 370, y, shown ? slot.day : 0, plain);
}

void draw_slot_line(const GameState& game, int32_t row, const ReplaySlot& slot, bool plain) {
  if (!game.draw_frame) return;
  const int32_t y = slot_line_y(row);
  const bool shown = replay_slot_status(slot, game.edition) != ReplaySlotStatus::Empty;
  for (int32_t i = 0; i < kNameLength; ++i)
    draw_glyph(game, 50 + 20 * i, y, shown ? slot.name[i] : kNameGlyphUnwritten, plain);
  draw_date(game, y, slot, plain);
}

void draw_stage_line(const GameState& game, int32_t row, int32_t number, bool plain) {
  if (!game.draw_frame) return;
  const int32_t y = stage_line_y(row);
  for (int32_t i = 0; i < 5; ++i) draw_glyph(game, 250 + 20 * i, y, kWordStage[i], plain);
  draw_two_digits(game, 370, y, number + 1, plain);
}

void draw_slot_list(const GameState& game, const ReplayStore& store) {
  for (int32_t i = 0; i < kReplaySlotCount; ++i) draw_slot_line(game, i, store.slots[i], i == store.selected);
}

void draw_yes_no(const GameState& game, int32_t answer) {
  if (!game.draw_frame) return;
  const int32_t handles[2] = {picture(game, kPicSystemMenu, kYesCell), picture(game, kPicSystemMenu, kNoCell)};
  for (int32_t k = 0; k < 2; ++k) {
    if (k != answer) SetDrawBrightness(kUnselected, kUnselected, kUnselected);
    DrawImage(200, 250 + 50 * k, handles[k], 1);
    if (k != answer) SetDrawBrightness(255, 255, 255);
  }
}

void draw_prompt(const GameState& game, int32_t cell) {
  if (game.draw_frame) DrawImage(200, 200, picture(game, kPicSystemMenu2, cell), 1);
}

// Only the first player steers the replay menus: its pad and keyboard are read
// the way a match poll reads them, random value included.
uint8_t poll_first_player(GameState& game) {
  Player& p0 = game.players[0];
  p0.input_source = kSourcePad1;
  // The match that has just ended may still be recording; a replay saved from
  // here must end where the match ended, without the menu's keys.
  p0.recording = false;
  poll_player_input(p0);
  return p0.input_bits;
}

// The lists and prompts: a held key repeats every 21 frames, a fresh press
// acts at once. Returns the bits to act on, 0 while the delay runs.
uint8_t menu_input(int32_t& delay, uint8_t bits) {
  delay -= 1;
  if (bits == 0) delay = 0;
  return delay < 0 ? bits : 0;
}

// The save dialogs' input: what player 0 holds, less what was already down
// when the dialog opened and has not been let go since.
uint8_t save_dialog_input(GameState& game) {
  const uint8_t bits = poll_first_player(game);
  open_entry_gate(game.save_dialog_entry, bits, 0);
  return fresh_bits(game.save_dialog_entry, 0, bits);
}

int32_t wrapped(int32_t value, int32_t count) {
  if (value < 0) return count - 1;
  if (value >= count) return 0;
  return value;
}

// A replay that can be started: of this edition, sound, with a stage in it.
bool can_play(const GameState& game, const ReplaySlot& slot) {
  return replay_slot_playable(slot, game.edition) && slot.stage_count >= 1 && slot.stage_count <= kReplayStages;
}

void start_playback(GameState& game, ReplaySlot& slot) {
  Player& p0 = game.players[0];
  Player& p1 = game.players[1];
  load_stage_from_replay(slot);
  load_character_images(game, 0, p0.character);
  load_character_images(game, 1, p1.character);
  game.replay_playback = true;
  game.fast_forward = false;
  game.demo = false;
  // Back from a run's playback the mode is still the chain's; a single match
  // must not go on to a next stage.
  game.mode = slot.captured_live ? kMatchModeReplayViewer : kMatchModeReplayChain;
  game.scene = game.scene_id(Scene::MatchIntro);
  game.cursor = 0;
  game.frame = kIntroSkipSlideFrame;
  game.input_cooldown = kIntroCooldown;
}

void run_slot_list(GameState& game, ReplayStore& store, uint8_t bits) {
  draw_header(game, kHeaderList);
  draw_slot_list(game, store);
  if (bits == 0) return;
  if (bits & (kInputUp | kInputDown)) {
    store.selected = wrapped(store.selected + ((bits & kInputUp) ? -1 : 1), kReplaySlotCount);
    play_sound(game, kSoundMove);
  } else if (bits & kInputCancel) {
    play_sound(game, kSoundBack);
    game.scene = game.scene_id(Scene::Title);
    game.cursor = 0;
    game.frame = 0;
    game.input_cooldown = kTitleCooldown;
  } else if (bits & kInputDecide) {
    play_sound(game, kSoundChoose);
    ReplaySlot& slot = selected_slot(store);
    if (can_play(game, slot)) {
      store.menu_state = kMenuStageList;
      slot.stage_cursor = 0;
      store.yes_no = kAnswerYes;
    } else {
      store.menu_state = kMenuEmptySlot;
    }
  } else {
    return;
  }
  store.input_delay = kActionDelay;
}

void run_stage_list(GameState& game, ReplayStore& store, ReplaySlot& slot, uint8_t bits) {
  const int32_t count = slot.stage_count;
  slot.stage_cursor = std::clamp(slot.stage_cursor, 0, count - 1);
  draw_slot_line(game, 0, slot, true);
  for (int32_t i = 0; i < count; ++i) draw_stage_line(game, i, i, i == slot.stage_cursor);
  if (bits == 0) return;
  if (bits & (kInputUp | kInputDown)) {
    slot.stage_cursor = wrapped(slot.stage_cursor + ((bits & kInputUp) ? -1 : 1), count);
    play_sound(game, kSoundMove);
  } else if (bits & kInputCancel) {
    play_sound(game, kSoundBack);
    slot.stage_cursor = 0;
    store.menu_state = kMenuSlotList;
  } else if (bits & kInputDecide) {
    play_sound(game, kSoundChoose);
    store.menu_state = kMenuConfirm;
  } else {
    return;
  }
  store.input_delay = kActionDelay;
}

void run_confirm(GameState& game, ReplayStore& store, ReplaySlot& slot, uint8_t bits) {
  draw_prompt(game, kPlayPromptCell);
  draw_slot_line(game, 0, slot, true);
  if (slot.stage_count != 1) draw_stage_line(game, 0, slot.stage_cursor, true);
  draw_yes_no(game, store.yes_no);
  if (bits == 0) return;
  if (bits & (kInputUp | kInputDown)) {
    store.yes_no = store.yes_no == kAnswerYes ? 1 : kAnswerYes;
    play_sound(game, kSoundMove);
  } else if ((bits & kInputCancel) || ((bits & kInputDecide) && store.yes_no != kAnswerYes)) {
    play_sound(game, kSoundBack);
    store.menu_state = kMenuSlotList;
  } else if (bits & kInputDecide) {
    play_sound(game, kSoundChoose);
    store.menu_state = kMenuSlotList;
    if (can_play(game, slot) && slot.stage_cursor >= 0 && slot.stage_cursor < slot.stage_count)
      start_playback(game, slot);
  } else {
    return;
  }
  store.input_delay = kActionDelay;
}

void run_empty_notice(GameState& game, ReplayStore& store, const ReplaySlot& slot, uint8_t bits) {
  draw_prompt(game, kEmptyNoticeCell);
  draw_slot_line(game, 0, slot, true);
  if ((bits & kInputCancel) == 0) return;
  play_sound(game, kSoundBack);
  store.menu_state = kMenuSlotList;
  store.input_delay = kActionDelay;
}

void draw_name_entry(const GameState& game, const ReplaySlot& slot);
bool enter_name(GameState& game, ReplaySlot& slot, uint8_t bits);

// What the staging slot receives when the player says yes to a slot; false
// when the replay's memory cannot be had.
using SaveInto = bool (*)(GameState&, ReplaySlot&);

bool save_versus_match(GameState& game, ReplaySlot& slot) {
  slot.stage_cursor = 0;
  if (!capture_stage_into_replay(slot)) return false;
  load_character_images(game, 0, game.players[0].character);
  load_character_images(game, 1, game.players[1].character);
  slot.captured_live = true;
  return true;
}

bool save_run(GameState& game, ReplaySlot& slot) {
  if (!copy_replay_slot(slot, *store_of(game).run_slot)) return false;
  slot.captured_live = false;
  return true;
}

void draw_slot_prompt(const GameState& game, const ReplayStore& store, const ReplaySlot& slot) {
  draw_prompt(game, kSlotPromptCell);
  draw_slot_line(game, 0, slot, true);
  draw_yes_no(game, store.yes_no);
}

// A replay that could not be kept (its memory, or its file): told until the
// player answers, and the dialog ends then; true when it may end at once.
bool told_unless_saved(GameState& game, const WriteResult& result) {
  const bool go_on = saved_or_noticed(game, SavedFile::Replay, result);
  draw_save_notice(game);
  return go_on;
}

bool save_dialog_frame(GameState& game, SaveInto save_into) {
  ReplayStore& store = store_of(game);
  // A replay that could not be kept: what was on screen stays under the
  // notice (the slot prompt, or the named replay), and the dialog ends once
  // the notice is gone.
  switch (step_save_notice(game)) {
    case SaveNoticeStep::Holding:
      if (store.menu_state == kSaveSlotPrompt)
        draw_slot_prompt(game, store, selected_slot(store));
      else
        draw_name_entry(game, store.staging);
      draw_save_notice(game);
      return false;
    case SaveNoticeStep::Ended:
      return true;
    case SaveNoticeStep::None:
      break;
  }
  const uint8_t input = save_dialog_input(game);
  if (store.naming) {
    if (!enter_name(game, store.staging, input)) return false;
    store.naming = false;
    // Named: the replay is the slot's now, whatever its file makes of it, and
    // kept at once: a crash later in the session must not lose it.
    if (!copy_replay_slot(selected_slot(store), store.staging)) return told_unless_saved(game, WriteResult{ENOMEM});
    return told_unless_saved(game, write_replay_file(store, store.selected));
  }
  const uint8_t bits = menu_input(store.input_delay, input);
  const bool up_down = (bits & (kInputUp | kInputDown)) != 0;
  const bool cancel = !up_down && (bits & kInputCancel) != 0;
  const bool decide = !up_down && !cancel && (bits & kInputDecide) != 0;
  if (up_down || cancel || decide) store.input_delay = kActionDelay;

  switch (store.menu_state) {
    case kSavePrompt:
      draw_prompt(game, kSavePromptCell);
      draw_yes_no(game, store.yes_no);
      if (up_down) {
        store.yes_no = store.yes_no == kAnswerYes ? 1 : kAnswerYes;
        play_sound(game, kSoundMove);
      } else if (cancel) {
        play_sound(game, kSoundBack);
        return true;
      } else if (decide) {
        play_sound(game, kSoundChoose);
        if (store.yes_no != kAnswerYes) return true;
        store.menu_state = kSaveSlotList;
      }
      return false;
    case kSaveSlotList:
      draw_header(game, kHeaderSave);
      draw_slot_list(game, store);
      if (up_down) {
        store.selected = wrapped(store.selected + ((bits & kInputUp) ? -1 : 1), kReplaySlotCount);
        play_sound(game, kSoundMove);
      } else if (cancel) {
        store.yes_no = kAnswerYes;
        return true;
      } else if (decide) {
        play_sound(game, kSoundChoose);
        store.menu_state = kSaveSlotPrompt;
        store.yes_no = kAnswerYes;
      }
      return false;
    case kSaveSlotPrompt: {
      draw_slot_prompt(game, store, selected_slot(store));
      if (up_down) {
        store.yes_no = store.yes_no == kAnswerYes ? 1 : kAnswerYes;
        play_sound(game, kSoundMove);
      } else if (cancel) {
        play_sound(game, kSoundBack);
        store.menu_state = kSaveSlotList;
      } else if (decide) {
        play_sound(game, kSoundChoose);
        if (store.yes_no != kAnswerYes) {
          store.menu_state = kSaveSlotList;
        } else {
          // Named apart from the slot, which takes the replay only at END.
          construct_replay_slot(store.staging);
          // Nothing saved: the prompt stays under the notice.
          if (!save_into(game, store.staging)) return told_unless_saved(game, WriteResult{ENOMEM});
          store.menu_state = kSavePrompt;
          store.naming = true;
        }
      }
      return false;
    }
    default:
      // A state the replay menu left behind: start over at the prompt.
      store.menu_state = kSavePrompt;
      return false;
  }
}

bool run_save_dialog(GameState& game, SaveInto save_into) {
  const bool ended = save_dialog_frame(game, save_into);
  if (ended) {
    // The next dialog opens afresh, at its first prompt with whatever is held
    // then, however this one ended; the staging slot's memory goes back.
    ReplayStore& store = store_of(game);
    store.menu_state = kSavePrompt;
    game.save_dialog_entry = EntryGate{};
    construct_replay_slot(store.staging);
  }
  return ended;
}

bool glyph_position_exists(int32_t row, int32_t column) {
  if ((row == 3 || row == 6) && column >= kShortRowColumns) return false;
  return row * kGlyphColumns + column != kNameGlyphBlank;
}

void draw_name_entry(const GameState& game, const ReplaySlot& slot) {
  if (!game.draw_frame) return;
  for (int32_t i = 0; i < kNameLength; ++i)
    draw_glyph(game, 50 + 20 * i, slot_line_y(0), slot.name[i], i == slot.name_cursor);
  draw_date(game, slot_line_y(0), slot, true);
  for (int32_t row = 0; row < kGlyphRows; ++row)
    for (int32_t column = 0; column < kGlyphColumns; ++column) {
      const int32_t glyph = row * kGlyphColumns + column;
      draw_glyph(game, 250 + 30 * column, glyph_row_y(row), glyph, glyph == slot.glyph_cursor);
    }
}

// Takes the name back by one glyph, leaving a blank there.
void erase_last_glyph(ReplaySlot& slot) {
  slot.name_cursor = std::max(slot.name_cursor - 1, 0);
  slot.name[slot.name_cursor] = kNameGlyphBlank;
}

}  // namespace

int32_t move_glyph_cursor(int32_t glyph, GlyphMove move) {
  int32_t row = glyph / kGlyphColumns;
  int32_t column = glyph % kGlyphColumns;
  const int32_t d_row = move == GlyphMove::Up ? -1 : move == GlyphMove::Down ? 1 : 0;
  const int32_t d_column = move == GlyphMove::Left ? -1 : move == GlyphMove::Right ? 1 : 0;
  // The cursor passes over the holes of the grid in the direction it moves,
  // wrapping at the edges; this also takes Right from the end of a short row
  // back to its first glyph.
  do {
    row = (row + d_row + kGlyphRows) % kGlyphRows;
    column = (column + d_column + kGlyphColumns) % kGlyphColumns;
  } while (!glyph_position_exists(row, column));
  return row * kGlyphColumns + column;
}

bool move_glyph_cursor_by_input(const GameState& game, uint8_t bits, int32_t& glyph) {
  // The first direction held moves; the others wait for the next press.
  constexpr struct {
    uint8_t bit;
    GlyphMove move;
  } kMoves[] = {{kInputUp, GlyphMove::Up},
                {kInputDown, GlyphMove::Down},
                {kInputLeft, GlyphMove::Left},
                {kInputRight, GlyphMove::Right}};
  for (const auto& m : kMoves) {
    if ((bits & m.bit) == 0) continue;
    glyph = move_glyph_cursor(glyph, m.move);
    play_sound(game, kSoundMove);
    return true;
  }
  return false;
}

namespace {

// One frame of the name entry on the bits player 0 holds.
bool enter_name(GameState& game, ReplaySlot& slot, uint8_t bits) {
  if (slot.glyph_cursor < 0 || slot.glyph_cursor >= kNameGlyphCount) slot.glyph_cursor = kNameGlyphEnd;
  slot.name_cursor = std::clamp(slot.name_cursor, 0, kNameLength);
  draw_name_entry(game, slot);
  slot.input_delay -= 1;
  if (slot.input_delay >= 0) return false;

  if (move_glyph_cursor_by_input(game, bits, slot.glyph_cursor)) slot.input_delay = kGlyphMoveDelay;
  if (slot.name_cursor == kNameLength) slot.glyph_cursor = kNameGlyphEnd;

  if (bits & kInputDecide) {
    slot.input_delay = kActionDelay;
    play_sound(game, kSoundChoose);
    switch (slot.glyph_cursor) {
      case kNameGlyphEnd:
        slot.stage_count = slot.stage_cursor;
        slot.stage_cursor = 0;
        slot.changed = true;
        return true;
      case kGlyphDelete:
        erase_last_glyph(slot);
        break;
      case kGlyphSpace:
        slot.name[slot.name_cursor] = kNameGlyphBlank;
        slot.name_cursor += 1;
        break;
      default:
        slot.name[slot.name_cursor] = slot.glyph_cursor;
        slot.name_cursor += 1;
        break;
    }
  }
  if (bits & kInputCancel) {
    play_sound(game, kSoundBack);
    slot.input_delay = kActionDelay;
    erase_last_glyph(slot);
  }
  if (bits & kInputPause) {
    slot.input_delay = kActionDelay;
    slot.glyph_cursor = kNameGlyphEnd;
  }
  return false;
}

}  // namespace

bool edit_replay_name(GameState& game, ReplaySlot& slot) { return enter_name(game, slot, poll_first_player(game)); }

void draw_replay_slot_line(const GameState& game, int32_t row, const ReplaySlot& slot) {
  draw_slot_line(game, row, slot, true);
}

void draw_replay_stage_line(const GameState& game, int32_t row, int32_t number) {
  draw_stage_line(game, row, number, true);
}

void run_replay_select_menu(GameState& game) {
  ReplayStore& store = store_of(game);
  const uint8_t bits = menu_input(store.input_delay, poll_first_player(game));
  ReplaySlot& slot = selected_slot(store);
  // A slot that changed under the menu (or a state from a save dialog) goes
  // back to the list rather than acting on what is not there.
  if (store.menu_state == kMenuStageList || store.menu_state == kMenuConfirm) {
    if (!can_play(game, slot)) store.menu_state = kMenuSlotList;
  }
  if (store.menu_state == kMenuStageList && slot.stage_count == 1) store.menu_state = kMenuConfirm;
  switch (store.menu_state) {
    case kMenuSlotList:
      run_slot_list(game, store, bits);
      break;
    case kMenuStageList:
      run_stage_list(game, store, slot, bits);
      break;
    case kMenuConfirm:
      run_confirm(game, store, slot, bits);
      break;
    case kMenuEmptySlot:
      run_empty_notice(game, store, slot, bits);
      break;
    default:
      store.menu_state = kMenuSlotList;
      break;
  }
}

bool run_replay_save_menu(GameState& game) { return run_save_dialog(game, save_versus_match); }

bool run_replay_save_menu_from_copy(GameState& game) { return run_save_dialog(game, save_run); }
