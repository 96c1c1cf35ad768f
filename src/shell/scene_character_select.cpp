// The character select: each human side picks a character from the grid of
// unlocked ones (or the random square), then a handicap and a charge type,
// and the match is set up once every side that plays is ready.
#include <algorithm>

#include "battle/input.h"
#include "battle/player.h"
#include "battle/spells/spell_gauge.h"
#include "battle/spells/spell_slot.h"
#include "cpu/cpu_opponent_tables.h"
#include "platform/platform.h"
#include "shell/character_pictures.h"
#include "shell/game_state.h"
#include "shell/menu.h"
#include "shell/music.h"
#include "shell/replay_store.h"

namespace {

using namespace menu;

enum SelectStep : int32_t {
  kStepGrid = 0,
  kStepHandicap = 1,
  kStepChargeType = 2,
  kStepReady = 3,
  kStepGridFullList = 4,
};

constexpr int32_t kSelectStoppedTracks[] = {kTrackBattle, kTrackPinch, kTrackLastSpell};
constexpr int32_t kActionRepeat = 10;
constexpr int32_t kLeaveCooldown = 30;
constexpr int32_t kMatchIntroStartFrame = 59;
constexpr int32_t kShownCards = 5;
constexpr int32_t kRandomNamePlate = 13;
constexpr int32_t kRandomPicture = 13;
constexpr int32_t kReadyBrightness = 128;
constexpr int32_t kNamePlateOpacity = 196;
constexpr int32_t kLifeGaugeLives = 3;
constexpr int32_t kRunLives = 2;
// The Extra bosses follow the player's character in the first ten of the order.
constexpr int32_t kExtraBossCycle = 10;
constexpr int32_t kGridColumns = 3;
constexpr int32_t kRunStage = 1;

// Where each side's panel sits; player 1's mirrors player 0's.
struct Panel {
  int32_t portrait_x;
  int32_t name_x;
  int32_t full_label_x;
  int32_t full_explanation_x;
  int32_t short_label_x;
  int32_t short_explanation_x;
  int32_t title_x, title_y;
  int32_t choice_x, choice_y;
  int32_t explanation_x, explanation_y;
  int32_t ready_x, ready_y;
  int32_t cursor_x, random_cursor_x;
};

constexpr Panel kPanels[2] = {
    {-106, 7, 0, 50, 25, 75, 15, 280, 15, 390, 40, 450, 0, 500, 294, 422},
    {400, 503, 750, 505, 735, 505, 500, 280, 500, 390, 525, 450, 650, 500, 336, 464},
};

constexpr int32_t kGridX[kGridColumns] = {304, 368, 432};
constexpr int32_t kRandomX = 432;
constexpr int32_t kRandomY = 450;

bool is_run_mode(int32_t mode) { return mode == kMatchModeStory || mode == kMatchModeArcade; }

// The CPU's first opponent for player 0's grid position in the story, arcade
// and Extra modes: the next character in the unlock order.
int32_t first_opponent(const GameState& game, int32_t position) {
  const int32_t cycle = game.mode == kMatchModeExtra ? kExtraBossCycle : game.unlocked_count;
  return game.unlock_order[(position + 1) % cycle];
}

// Player 1 only picks in the versus modes; in the arcade and Extra modes its
// side of the screen stays empty.
bool side_shown(const GameState& game, int32_t k) {
  return k == 0 || (game.mode != kMatchModeArcade && game.mode != kMatchModeExtra);
}

// The base edition has no random square: its grid is one column of the
// unlocked characters only.
int32_t grid_size(const GameState& game) {
  return game.edition.full() ? game.unlocked_count + 1 : game.unlocked_count;
}

bool on_character(const GameState& game, int32_t position) {
  return position >= 0 && position < game.unlocked_count;
}

int32_t grid_y(int32_t position) {
  return 110 * (position / kGridColumns) + 10 + (position % kGridColumns == 1 ? 50 : 0);
}

int32_t base_row_y(int32_t position) { return 45 + 50 * position; }

// A side may come in holding a character id (after a match) or a value read
// from elsewhere; the cursor must start on the grid, on that character when
// it is one of the unlocked.
void validate_entry(const GameState& game, Player& p) {
  if (p.character < 0 || p.character >= grid_size(game)) {
    int32_t position = 0;
    for (int32_t i = 0; i < game.unlocked_count; ++i)
      if (game.unlock_order[i] == p.character) position = i;
    p.character = position;
  }
  if (p.select_step < kStepGrid || p.select_step > kStepGridFullList) p.select_step = kStepGrid;
  p.handicap = std::clamp(p.handicap, 0, kHandicapCount - 1);
  if (!valid_charge_type(p.charge_type)) p.charge_type = kChargeHold;
}

// The cards of the character under the cursor, in the player's own card
// slots (the match fills them again for the final choice).
void fill_spell_slots(const GameState& game, Player& p) {
  const bool on_grid = p.select_step == kStepGrid || p.select_step == kStepGridFullList;
  // The slots are only there once the player owns its spell records.
  if (!on_grid || !on_character(game, p.character) || p.spell_slots == nullptr) return;
  const int32_t position = p.character;
  p.character = game.unlock_order[position];
  assign_spell_loadout(p);
  p.character = position;
}

void draw_spell_list(const GameState& game, const Player& p, const Panel& panel) {
  const bool have_cards = p.spell_slots != nullptr;
  if (p.select_step == kStepGridFullList) {
    for (int32_t j = 0; j < kShownCards; ++j) {
      const int32_t y = 70 + 100 * j;
      DrawImage(panel.full_label_x, y, picture(game, kPicSpellLabels, j), 1);
      if (!have_cards) continue;
      const SpellSlot& card = p.spell_slots[j];
      if (j < kShownCards - 1) {
        DrawImage(panel.full_label_x, y + 50, picture(game, kPicSpellIcons, card.kind), 1);
        DrawImage(panel.full_label_x, y + 50, picture(game, kPicSpellCostBadges, card.cost), 1);
      }
      DrawImage(panel.full_explanation_x, y, picture(game, kPicSpellExplanations, card.kind), 1);
    }
    return;
  }
  for (int32_t j = 0; j < kShownCards; ++j) {
    const int32_t y = 360 + 40 * j;
    DrawImage(panel.short_label_x, y - 10, picture(game, kPicSpellLabels, j), 1);
    if (have_cards)
      DrawImagePart(panel.short_explanation_x, y, 0, 0, 250, 30, picture(game, kPicSpellExplanations, p.spell_slots[j].kind), 1);
  }
}

void draw_side(const GameState& game, int32_t k) {
  const Player& p = game.players[k];
  const Panel& panel = kPanels[k];
  const int32_t position = p.character;
  const bool ready = p.select_step == kStepReady;
  if (on_character(game, position)) {
    const int32_t id = game.unlock_order[position];
    if (ready) SetDrawBrightness(kReadyBrightness, kReadyBrightness, kReadyBrightness);
    DrawImage(panel.portrait_x, 0, picture(game, kPicPortraits + id, 0), 1);
    if (ready) SetDrawBrightness(255, 255, 255);
  }
  SetBlendMode(1, kNamePlateOpacity);
  const int32_t plate = on_character(game, position) ? game.unlock_order[position] : kRandomNamePlate;
  DrawImage(panel.name_x, 20, picture(game, kPicNamePlates, plate), 1);
  SetBlendMode(0, 255);

  switch (p.select_step) {
    case kStepGrid:
    case kStepGridFullList:
      if (on_character(game, position)) draw_spell_list(game, p, panel);
      break;
    case kStepHandicap:
      DrawImage(panel.title_x, panel.title_y, picture(game, kPicHandicapTitle, 0), 1);
      DrawImage(panel.choice_x, panel.choice_y, picture(game, kPicHandicaps, p.handicap), 1);
      DrawImage(panel.explanation_x, panel.explanation_y, picture(game, kPicHandicapExplanations, p.handicap), 1);
      break;
    case kStepChargeType:
      DrawImage(panel.title_x, panel.title_y, picture(game, kPicChargeTitle, 0), 1);
      DrawImage(panel.choice_x, panel.choice_y, picture(game, kPicChargeType, p.charge_type), 1);
      DrawImage(panel.explanation_x, panel.explanation_y, picture(game, kPicChargeExplanation, p.charge_type), 1);
      break;
    case kStepReady:
      DrawImage(panel.ready_x, panel.ready_y, picture(game, kPicHandicaps, p.handicap), 1);
      break;
    default:
      break;
  }
}

void draw_cursor(const GameState& game, int32_t k) {
  const int32_t position = game.players[k].character;
  const int32_t icon = picture(game, kPicPlayerIcons, k);
  if (!game.edition.full()) {
    DrawImage(k == 0 ? 280 : 470, base_row_y(position), icon, 1);
    return;
  }
  const Panel& panel = kPanels[k];
  if (on_character(game, position))
    DrawImage(64 * (position % kGridColumns) + panel.cursor_x, grid_y(position), icon, 1);
  else
    DrawImage(panel.random_cursor_x, kRandomY, icon, 1);
}

void draw_select(const GameState& game) {
  if (!game.draw_frame) return;
  for (int32_t k = 0; k < 2; ++k)
    if (side_shown(game, k)) draw_side(game, k);

  for (int32_t i = 0; i < game.unlocked_count; ++i) {
    const int32_t id = game.unlock_order[i];
    if (game.edition.full())
      DrawImage(kGridX[i % kGridColumns], grid_y(i), picture(game, kPicSelectGrid, id), 0);
    else
      DrawImage(295, base_row_y(i), picture(game, kPicSelectGrid, id), 0);
  }
  if (game.edition.full()) DrawImage(kRandomX, kRandomY, picture(game, kPicSelectGrid, kRandomPicture), 0);

  for (int32_t k = 1; k >= 0; --k)
    if (side_shown(game, k)) draw_cursor(game, k);

  const int32_t controls = picture(game, kPicControls, 0);
  if (game.edition.full()) {
    DrawImage(0, 570, controls, 1);
  } else {
    // The base edition's explanation is a strip that scrolls by.
    const int32_t x = -((game.frame / 2) % 1024);
    DrawImage(x, 570, controls, 1);
    DrawImage(x + 1024, 570, controls, 1);
  }
}

// One side's input for its current step; false when the side left the scene
// (the frame ends there).
bool act(GameState& game, int32_t k) {
  Player& p = game.players[k];
  const uint8_t bits = p.input_bits;
  const bool acting = p.repeat_timer < 0;
  const bool run_mode_side = k == 0 && is_run_mode(game.mode);
  const bool arcade_side = k == 0 && game.mode == kMatchModeArcade;

  switch (p.select_step) {
    case kStepGrid:
    case kStepGridFullList: {
      if (!acting) return true;
      if (bits & kInputDecide) {
        if (on_character(game, p.character)) {
          play_sound(game, kSoundChoose);
          p.select_step = arcade_side ? kStepChargeType : kStepHandicap;
          // Known from here on unless the side goes back: decoded while the
          // other steps run, so the match start only commits them.
          prefetch_character_images(game, k, game.unlock_order[p.character]);
          if (k == 0 && (is_run_mode(game.mode) || game.mode == kMatchModeExtra))
            prefetch_character_images(game, 1, first_opponent(game, p.character));
        } else {
          p.character = RandomUpTo(game.unlocked_count - 1);
        }
        p.repeat_timer = kActionRepeat;
      } else if (bits & kInputSpell) {
        play_sound(game, kSoundSwitch);
        p.select_step = p.select_step == kStepGrid ? kStepGridFullList : kStepGrid;
        p.repeat_timer = kActionRepeat;
      } else if (bits & kInputCancel) {
        play_sound(game, kSoundBack);
        p.repeat_timer = kActionRepeat;
        game.input_cooldown = kLeaveCooldown;
        game.frame = 0;
        game.scene = game.scene_id(arcade_side ? Scene::DifficultySelect : Scene::Title);
        return false;
      } else {
        const int32_t vertical = game.edition.full() ? kGridColumns : 1;
        const bool sideways = game.edition.full();
        const struct {
          uint8_t bit;
          int32_t move;
        } moves[] = {{kInputUp, -vertical}, {kInputDown, vertical}, {kInputLeft, sideways ? -1 : 0},
                     {kInputRight, sideways ? 1 : 0}};
        for (const auto& m : moves) {
          if ((bits & m.bit) == 0 || m.move == 0) continue;
          play_sound(game, kSoundMove);
          p.character += m.move;
          p.repeat_timer = kActionRepeat;
        }
      }
      return true;
    }
    case kStepHandicap:
      if (!acting) return true;
      if (bits & kInputDecide) {
        play_sound(game, kSoundChoose);
        p.select_step = kStepChargeType;
        p.repeat_timer = kActionRepeat;
      } else if (bits & kInputCancel) {
        play_sound(game, kSoundBack);
        p.select_step = kStepGrid;
        p.repeat_timer = kActionRepeat;
      } else if (bits & (kInputDown | kInputLeft)) {
        play_sound(game, kSoundMove);
        p.handicap -= 1;
        p.repeat_timer = kActionRepeat;
      } else if (bits & (kInputUp | kInputRight)) {
        play_sound(game, kSoundMove);
        p.handicap += 1;
        p.repeat_timer = kActionRepeat;
      }
      return true;
    case kStepChargeType:
      if (!acting) return true;
      if (bits & kInputDecide) {
        play_sound(game, kSoundChoose);
        p.select_step = kStepReady;
        p.repeat_timer = kActionRepeat;
      } else if (bits & kInputCancel) {
        play_sound(game, kSoundBack);
        // The run modes never showed the handicap step.
        p.select_step = run_mode_side ? kStepGrid : kStepHandicap;
        p.repeat_timer = kActionRepeat;
      } else if (bits & (kInputDown | kInputLeft)) {
        play_sound(game, kSoundMove);
        p.charge_type -= 1;
        p.repeat_timer = kActionRepeat;
      } else if (bits & (kInputUp | kInputRight)) {
        play_sound(game, kSoundMove);
        p.charge_type += 1;
        p.repeat_timer = kActionRepeat;
      }
      return true;
    case kStepReady:
      // A change of mind is always possible, even right after confirming.
      if (bits & kInputCancel) {
        play_sound(game, kSoundBack);
        p.select_step = kStepChargeType;
        p.repeat_timer = kActionRepeat;
      }
      return true;
    default:
      return true;
  }
}

void wrap_and_clamp(const GameState& game, Player& p) {
  const int32_t size = grid_size(game);
  if (p.character < 0) p.character += size;
  if (p.character >= size) p.character -= size;
  p.handicap = std::clamp(p.handicap, 0, kHandicapCount - 1);
  if (p.charge_type < kChargeHold) p.charge_type = kChargeAuto;
  if (p.charge_type > kChargeAuto) p.charge_type = kChargeHold;
}

void start_match(GameState& game) {
  game.scene = game.scene_id(Scene::MatchIntro);
  game.frame = kMatchIntroStartFrame;
  load_character_images(game, 0, game.players[0].character);
  load_character_images(game, 1, game.players[1].character);
}

// Sets the match up when the mode's sides are ready; the characters turn
// from grid positions into character ids here.
void start_match_if_ready(GameState& game) {
  Player& p0 = game.players[0];
  Player& p1 = game.players[1];
  const int32_t g0 = p0.character;
  if (game.mode == kMatchModeExtra) {
    if (p0.select_step != kStepHandicap || !game.edition.has_extra) return;
    p1.character = first_opponent(game, g0);
    p0.character = game.unlock_order[g0];
    p0.select_step = kStepGrid;
    p1.select_step = kStepGrid;
    p0.boss_rule = true;
    p1.boss_rule = true;
    game.stage = kRunStage;
    game.replays->run_slot->stage_cursor = 0;
    p0.lives = 0;
    p0.continues = 0;
    p0.score = 0;
    p1.lives = 1;
    p0.input_source = kSourcePad1;
    p1.input_source = kSourceBoss;
    game.input_cooldown = 0;
    start_match(game);
    return;
  }
  if (is_run_mode(game.mode)) {
    if (p0.select_step != kStepReady) return;
    p1.character = first_opponent(game, g0);
    p0.character = game.unlock_order[g0];
    p0.select_step = kStepGrid;
    p1.select_step = kStepGrid;
    // The first opponent keeps the spell weights it has.
    configure_cpu_for_stage(*p1.cpu, kRunStage, game.difficulty, kNoWeightRow);
    game.stage = kRunStage;
    game.replays->run_slot->stage_cursor = 0;
    p0.lives = kRunLives;
    p0.continues = 0;
    p0.score = 0;
    p1.score = 0;
    p0.input_source = kSourcePad1;
    p1.input_source = kSourceCpu;
    game.input_cooldown = 0;
    start_match(game);
    return;
  }
  if (p0.select_step != kStepReady || p1.select_step != kStepReady) return;
  for (int32_t k = 0; k < 2; ++k) {
    Player& p = game.players[k];
    p.character = game.unlock_order[p.character];
    p.select_step = kStepGrid;
    if (p.life_gauge_rule) p.lives = kLifeGaugeLives;
  }
  p0.input_source = kSourcePad1;
  p1.input_source = kSourcePad2;
  start_match(game);
}

}  // namespace

void GameState::run_character_select_scene() {
  bg_overlay_on = true;
  last_stage = false;
  stage = kRunStage;
  bg_image = 0;
  keep_title_music(*this, kSelectStoppedTracks);
  frame += 1;
  draw_scene_background(*this);

  validate_entry(*this, players[0]);
  validate_entry(*this, players[1]);
  for (int32_t k = 0; k < 2; ++k)
    if (side_shown(*this, k)) fill_spell_slots(*this, players[k]);

  draw_select(*this);

  poll_both_players(*this);
  players[0].repeat_timer -= 1;
  players[1].repeat_timer -= 1;

  if (!act(*this, 0)) return;
  if (mode == kMatchModeVersus && !act(*this, 1)) return;

  wrap_and_clamp(*this, players[0]);
  wrap_and_clamp(*this, players[1]);
  start_match_if_ready(*this);
}
