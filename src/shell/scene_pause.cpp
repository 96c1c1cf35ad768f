// The pause menu over a frozen match: resume, both players' spell lists, and
// (after a confirmation) back to the character select or to the title.
#include "battle/draw/battle_draw.h"
#include "battle/player.h"
#include "battle/spells/spell_slot.h"
#include "platform/platform.h"
#include "shell/character_pictures.h"
#include "shell/game_state.h"
#include "shell/match_result.h"
#include "shell/match_scenes.h"
#include "shell/music.h"
#include "shell/replay_store.h"

namespace {

constexpr int32_t kPausedTracks[] = {kTrackBattle, kTrackPinch, kTrackLastSpell, kTrackLastBattle};
constexpr int32_t kUnselected = 128;
constexpr int32_t kMoveCooldown = 10;
constexpr int32_t kStepCooldown = 30;
constexpr int32_t kResumeCooldown = 30;
constexpr int32_t kLeaveRepeat = 20;
constexpr int32_t kTitleCooldown = 20;
constexpr int32_t kMenuItems = 4;
constexpr int32_t kSpellListRows = 5;
constexpr int32_t kListedCards = 4;  // rows with an icon and a cost badge
constexpr int32_t kNamePlateAlpha = 196;

// System menu cells of the four items, and of the confirmation.
constexpr int32_t kMenuItemCells[kMenuItems] = {0, 1, 2, 4};
constexpr int32_t kConfirmQuestionCell = 8;
constexpr int32_t kConfirmNoCell = 7;
constexpr int32_t kConfirmYesCell = 6;

// The leave-to-select item makes no sense in a story run (dimmed and skipped)
// nor while watching a replay (hidden and skipped).
bool item_two_skipped(int32_t mode) {
  return mode == kMatchModeStory || mode == kMatchModeReplayViewer || mode == kMatchModeReplayChain;
}
bool item_two_hidden(int32_t mode) { return mode == kMatchModeReplayViewer || mode == kMatchModeReplayChain; }

// The pause reads the pads without drawing a random value, so that a replay
// of a paused match, which never pauses, stays in step with it.
void read_pads(Player& player) {
  const int32_t source = player.input_source;
  if (source < 0 || source >= kInputSourceCount || !player.input_handlers[source]) return;
  player.input_handlers[source](player);
}

void draw_item(int32_t y, int32_t handle, bool selected) {
  if (!selected) SetDrawBrightness(kUnselected, kUnselected, kUnselected);
  DrawImage(200, y, handle, 1);
  if (!selected) SetDrawBrightness(255, 255, 255);
}

void draw_menu(const GameState& game) {
  for (int32_t k = 0; k < kMenuItems; ++k) {
    if (k == kPauseToSelect && item_two_hidden(game.mode)) continue;
    draw_item(200 + 50 * k, picture(game, kPicSystemMenu, kMenuItemCells[k]), game.cursor == k);
  }
}

void draw_spell_lists(const GameState& game) {
  constexpr int32_t kPlateX[2] = {40, 440};
  constexpr int32_t kIconX[2] = {0, 750};
  constexpr int32_t kExplanationX[2] = {50, 505};
  constexpr int32_t kHandicapX[2] = {0, 650};
  for (int32_t k = 0; k < 2; ++k) {
    const Player& p = game.players[k];
    SetBlendMode(1, kNamePlateAlpha);
    DrawImage(kPlateX[k], 0, picture(game, kPicNamePlates, p.character), 1);
    SetBlendMode(0, 255);
    for (int32_t row = 0; row < kSpellListRows; ++row) {
      const int32_t y = 50 + 100 * row;
      const SpellSlot& slot = p.spell_slots[row];
      DrawImage(kIconX[k], y, picture(game, kPicSpellLabels, row), 1);
      if (row < kListedCards) {
        DrawImage(kIconX[k], y + 50, picture(game, kPicSpellIcons, slot.kind), 1);
        DrawImage(kIconX[k], y + 50, picture(game, kPicSpellCostBadges, slot.cost), 1);
      }
      DrawImage(kExplanationX[k], y, picture(game, kPicSpellExplanations, slot.kind), 1);
    }
    DrawImage(kHandicapX[k], 520, picture(game, kPicHandicaps, p.handicap), 1);
  }
}

void draw_confirmation(const GameState& game) {
  DrawImage(200, 200, picture(game, kPicSystemMenu, kConfirmQuestionCell), 1);
  draw_item(250, picture(game, kPicSystemMenu, kConfirmNoCell), game.cursor == 0);
  draw_item(300, picture(game, kPicSystemMenu, kConfirmYesCell), game.cursor == 1);
}

void resume_match(GameState& game) {
  Player& p0 = game.players[0];
  Player& p1 = game.players[1];
  game.scene = game.scene_id(Scene::Match);
  game.frame -= 1;  // the frame that paused ran no update; the settle scan and the match length count updates
  game.input_cooldown = kResumeCooldown;
  p0.recording = true;
  p1.recording = true;
  p0.select_step = kPauseMenu;
  // The match goes on from the bits it had, as a replay of it does. The Pause
  // bit alone is the one just read, which no update of the battle looks at:
  // a Pause held through the resume keeps the match's cooldown running,
  // whichever key paused the match.
  for (int32_t k = 0; k < 2; ++k) {
    Player& p = game.players[k];
    p.input_bits = static_cast<uint8_t>((game.paused_input_bits[k] & ~kInputPause) | (p.input_bits & kInputPause));
  }
  if (game.replay_playback) {
    p0.input_source = kSourceReplay;
    p1.input_source = kSourceReplay;
  } else if (game.demo) {
    // The demo goes on as it was: both sides played by the CPU.
    p0.input_source = kSourceCpu;
    p1.input_source = kSourceCpu;
  } else if (game.mode == kMatchModeStory || game.mode == kMatchModeArcade) {
    p1.input_source = kSourceCpu;
  } else if (game.mode == kMatchModeExtra) {
    p1.input_source = kSourceBoss;
  }
}

// What both ways out of the match share.
void leave_match(GameState& game) {
  for (int32_t k = 0; k < 2; ++k) unload_character_images(game, k, game.players[k].character);
  game.replay_playback = false;
  game.fast_forward = false;
  // A demo left through the menu must not make the next real match a demo.
  game.demo = false;
  for (int32_t k = 0; k < 2; ++k) {
    Player& p = game.players[k];
    p.input_source = k == 0 ? kSourcePad1 : kSourcePad2;
    p.repeat_timer = kLeaveRepeat;
  }
  game.frame = 0;
  game.players[0].select_step = kPauseMenu;
}

void leave_to_character_select(GameState& game) {
  // The pictures go by character id: the ids become grid positions only once
  // the playing characters' pictures are freed.
  leave_match(game);
  for (int32_t k = 0; k < 2; ++k) {
    Player& p = game.players[k];
    p.character = select_grid_position(game, p.character);
  }
  game.scene = game.scene_id(Scene::CharacterSelect);
}

void leave_to_title(GameState& game) {
  // Only a confirmed quit ends a replay chain: answering no keeps its place.
  ReplayStore* store = game.replays;
  if (store != nullptr && store->slots != nullptr && store->selected >= 0 && store->selected < kReplaySlotCount)
    store->slots[store->selected].stage_cursor = 0;
  leave_match(game);
  game.input_cooldown = kTitleCooldown;
  game.scene = game.scene_id(Scene::Title);
  game.cursor = 0;
}

void act_on_menu(GameState& game, uint8_t bits) {
  Player& p0 = game.players[0];
  const bool skip = item_two_skipped(game.mode);
  if (bits & (kInputUp | kInputDown)) {
    if (bits & kInputUp) {
      game.cursor -= 1;
      if (skip && game.cursor == kPauseToSelect) game.cursor = kPauseShowSpells;
    } else {
      game.cursor += 1;
      if (skip && game.cursor == kPauseToSelect) game.cursor = kPauseToTitle;
    }
    if (game.cursor < 0) game.cursor = kMenuItems - 1;
    if (game.cursor >= kMenuItems) game.cursor = 0;
    play_sound(game, kSoundMove);
    game.input_cooldown = kMoveCooldown;
    return;
  }
  if ((bits & kInputDecide) == 0) return;
  play_sound(game, kSoundChoose);
  switch (game.cursor) {
    case kPauseResume:
      resume_match(game);
      break;
    case kPauseShowSpells:
      p0.select_step = kPauseSpellLists;
      game.input_cooldown = kStepCooldown;
      break;
    case kPauseToSelect:
      if (item_two_hidden(game.mode)) break;
      p0.select_step = kPauseConfirmSelect;
      game.cursor = 0;
      game.input_cooldown = kStepCooldown;
      break;
    case kPauseToTitle:
      p0.select_step = kPauseConfirmTitle;
      game.cursor = 0;
      game.input_cooldown = kStepCooldown;
      break;
    default:
      break;
  }
}

void act_on_confirmation(GameState& game, uint8_t bits, int32_t step) {
  if (bits & (kInputUp | kInputDown)) {
    game.cursor = game.cursor == 0 ? 1 : 0;
    play_sound(game, kSoundMove);
    game.input_cooldown = kMoveCooldown;
    return;
  }
  if ((bits & kInputDecide) == 0) return;
  play_sound(game, kSoundChoose);
  if (game.cursor == 0) {
    game.players[0].select_step = kPauseMenu;
    game.input_cooldown = kStepCooldown;
  } else if (step == kPauseConfirmSelect) {
    leave_to_character_select(game);
  } else {
    leave_to_title(game);
  }
}

}  // namespace

void GameState::run_pause_scene() {
  Player& p0 = players[0];
  Player& p1 = players[1];
  bg_overlay_on = true;
  p0.input_source = kSourcePad1;
  p1.input_source = kSourcePad2;
  for (const int32_t track : kPausedTracks) HaltSound(music_handles[track]);
  input_cooldown -= 1;

  draw_dimmed_scene_background(*this);
  for (Player* p : {&p0, &p1}) {
    read_pads(*p);
    draw_player_side(*p);
  }

  const int32_t step = p0.select_step;
  if (draw_frame) {
    if (step == kPauseMenu)
      draw_menu(*this);
    else if (step == kPauseSpellLists)
      draw_spell_lists(*this);
    else if (step == kPauseConfirmSelect || step == kPauseConfirmTitle)
      draw_confirmation(*this);
  }

  const uint8_t bits = p0.input_bits | p1.input_bits;
  if (((bits & kInputPause) != 0 || escape_down()) && input_cooldown < 0) {
    resume_match(*this);
    return;
  }
  if (input_cooldown >= 0) return;

  switch (step) {
    case kPauseMenu:
      act_on_menu(*this, bits);
      break;
    case kPauseSpellLists:
      if (bits & (kInputDecide | kInputCancel)) {
        play_sound(*this, kSoundBack);
        p0.select_step = kPauseMenu;
        input_cooldown = kStepCooldown;
      }
      break;
    case kPauseConfirmSelect:
    case kPauseConfirmTitle:
      act_on_confirmation(*this, bits, step);
      break;
    default:
      // A sub-state from elsewhere: back to the menu.
      p0.select_step = kPauseMenu;
      break;
  }
}
