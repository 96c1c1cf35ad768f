// The title menu, where every mode starts and every run ends, and the attract
// demo it starts after a while without input.
#include "battle/input.h"
#include "battle/player.h"
#include "cpu/cpu_opponent_tables.h"
#include "platform/platform.h"
#include "shell/character_pictures.h"
#include "shell/game_state.h"
#include "shell/menu.h"
#include "shell/music.h"
#include "shell/replay_store.h"
#include "story/story_script.h"

namespace {

using namespace menu;

enum TitleItem : int32_t {
  kItemStory = 0,
  kItemArcade = 1,
  kItemVersus = 2,
  kItemReplay = 3,
  kItemRanking = 4,
  kItemOptions = 5,
  kItemQuit = 6,
  kItemExtra = 7,
  kItemLifeGaugeVersus = 8,
};
constexpr int32_t kTitleItemCount = 9;

// The unlocked count from which each item is offered.
constexpr int32_t kTitleItemShownFrom[kTitleItemCount] = {0, 0, 0, 0, 0, 0, 0, 10, 13};

// The base edition's menu is the first seven items in two columns.
constexpr int32_t kBaseTitleItemCount = 7;

constexpr int32_t kTitleStoppedTracks[] = {kTrackBattle, kTrackPinch, kTrackLastSpell,
                                           kTrackLastBattle, kTrackStory, kTrackEnding};

constexpr int32_t kDemoIdleFrames = 900;
constexpr int32_t kMatchIntroStartFrame = 59;
constexpr int32_t kMenuRepeat = 20;
constexpr int32_t kEnterCooldown = 30;
constexpr int32_t kRunLives = 2;
constexpr int32_t kSelectRepeat = 20;
// Keyboard layouts of set_default_bindings: the single-player keys, and the
// versus keys that leave the arrows to player 1.
constexpr int32_t kSinglePlayerLayout = 0;
constexpr int32_t kVersusLayout = 2;

// Demo opponents draw their strategies from these ranges (inclusive tops).
constexpr int32_t kDemoChargeSlotTop = 7;
constexpr int32_t kDemoPlacementSlotTop = 17;
constexpr int32_t kDemoThinkSpread = 10;
constexpr int32_t kDemoThinkMin = 5;

int32_t item_count(const GameState& game) {
  return game.edition.full() ? kTitleItemCount : kBaseTitleItemCount;
}

int32_t last_shown_item(const GameState& game) {
  int32_t last = 0;
  for (int32_t c = 0; c < item_count(game); ++c)
    if (game.unlocked_count >= kTitleItemShownFrom[c]) last = c;
  return last;
}

struct ItemPlace {
  int32_t x, y;
};

ItemPlace item_place(const GameState& game, int32_t c) {
  if (game.edition.full()) return {50 * (c / 3 + 1 + 4 * (c % 3)), 50 * (c / 3 + 7)};
  return {c % 2 == 0 ? 50 * (c / 2 + 3) : 50 * (c / 2 + 9), 50 * (c / 2 + 7)};
}

// Rows are three items apart in the full edition's grid, two in the base one.
int32_t row_step(const GameState& game) { return game.edition.full() ? 3 : 2; }

void draw_title_menu(const GameState& game) {
  if (!game.draw_frame) return;
  DrawImageStretched(100, 0, 700, 350, picture(game, kPicGameTitle, 0), 1);
  DrawImage(200, 540, picture(game, kPicTitleHelp, game.cursor), 1);
  for (int32_t c = 0; c < item_count(game); ++c) {
    const ItemPlace at = item_place(game, c);
    draw_dimmed_unless(c == game.cursor, at.x, at.y, picture(game, kPicTitleMenu, c));
  }
}

void reset_for_next_game(GameState& game) {
  game.last_stage = false;
  game.stage = 1;
  // A demo that ended must not make the next real match count as one.
  game.demo = false;
  game.players[0].input_source = kSourcePad1;
  game.players[1].input_source = kSourcePad2;
  for (int32_t k = 0; k < 2; ++k) {
    Player& p = game.players[k];
    p.charge_type = kChargeHold;
    p.continues = 0;
    p.boss_rule = false;
    p.life_gauge_rule = false;
  }
  game.effect_write = 0;
  game.effect_oldest = 0;
}

// Entry into a run: the difficulty or Extra select comes next, with the
// story's first scene prepared and a fresh run slot.
void start_run(GameState& game, Scene next, int32_t mode, int32_t difficulty, int32_t lives) {
  game.scene = game.scene_id(next);
  game.cursor = 0;
  game.mode = mode;
  game.difficulty = difficulty;
  game.stage = 1;
  Player& p0 = game.players[0];
  p0.lives = lives;
  p0.continues = 0;
  p0.select_step = 0;
  // Both sides: the story's first stage leads into the match with no select
  // scene, and the CPU side must not begin with a versus winner's score.
  for (int32_t k = 0; k < 2; ++k) game.players[k].score = 0;
  game.replays->run_slot->stage_cursor = 0;
  game.frame = 0;
  game.input_cooldown = kEnterCooldown;
  start_story_scene(*game.story, kStoryStage1Pre);
}

void start_versus(GameState& game, bool life_gauge) {
  game.mode = 3;
  game.scene = game.scene_id(Scene::CharacterSelect);
  set_default_bindings(game.players[0], kVersusLayout);
  for (int32_t k = 0; k < 2; ++k) {
    Player& p = game.players[k];
    p.lives = 0;
    p.select_step = 0;
    p.life_gauge_rule = life_gauge;
  }
  game.frame = 0;
}

void decide_item(GameState& game) {
  switch (game.cursor) {
    case kItemStory:
      start_run(game, Scene::DifficultySelect, 0, 0, kRunLives);
      game.story_phase = 0;
      game.players[0].character = 0;
      break;
    case kItemArcade:
      start_run(game, Scene::DifficultySelect, 1, 0, kRunLives);
      break;
    case kItemVersus:
      start_versus(game, false);
      break;
    case kItemReplay:
      game.mode = 4;
      game.replays->input_delay = kEnterCooldown;
      game.scene = game.scene_id(Scene::ReplayMenu);
      game.frame = 0;
      break;
    case kItemRanking:
      game.scene = game.scene_id(Scene::Ranking);
      break;
    case kItemOptions:
      game.scene = game.scene_id(Scene::Options);
      game.windowed_edit = game.windowed;
      game.input_cooldown = kEnterCooldown;
      game.frame = 0;
      game.cursor = 0;
      break;
    case kItemQuit:
      game.quit_requested = true;
      break;
    case kItemExtra:
      start_run(game, Scene::ExtraSelect, 2, 4, 0);
      break;
    case kItemLifeGaugeVersus:
      start_versus(game, true);
      break;
    default:
      break;
  }
}

void start_demo(GameState& game) {
  game.mode = 3;
  for (int32_t k = 0; k < 2; ++k) {
    game.players[k].lives = 0;
    game.players[k].score = 0;
  }
  for (int32_t k = 0; k < 2; ++k)
    game.players[k].character = game.unlock_order[RandomUpTo(game.unlocked_count - 1)];
  for (int32_t k = 0; k < 2; ++k) {
    Player& p = game.players[k];
    p.input_source = kSourceCpu;
    const int32_t charge_slot = RandomUpTo(kDemoChargeSlotTop);
    const int32_t placement_slot = RandomUpTo(kDemoPlacementSlotTop);
    const int32_t think_interval = RandomUpTo(kDemoThinkSpread) + kDemoThinkMin;
    configure_demo_cpu(*p.cpu, charge_slot, placement_slot, think_interval);
  }
  load_character_images(game, 0, game.players[0].character);
  load_character_images(game, 1, game.players[1].character);
  game.scene = game.scene_id(Scene::MatchIntro);
  game.frame = kMatchIntroStartFrame;
  game.demo = true;
}

// Returns false when the frame ends here (the program is quitting).
bool act_on_input(GameState& game, uint8_t bits) {
  const int32_t step = row_step(game);
  const struct {
    uint8_t bit;
    int32_t move;
  } moves[] = {{kInputUp, -step}, {kInputDown, step}, {kInputLeft, -1}, {kInputRight, 1}};
  // Each direction on its own: a diagonal press makes two moves.
  for (const auto& m : moves) {
    if ((bits & m.bit) == 0) continue;
    game.cursor += m.move;
    play_sound(game, kSoundMove);
    game.input_cooldown = kMenuRepeat;
    game.frame = 0;
  }
  if (bits & (kInputCancel | kInputPause)) {
    play_sound(game, kSoundBack);
    if (game.cursor == kItemQuit) {
      game.quit_requested = true;
      return false;
    }
    game.cursor = kItemQuit;
    game.input_cooldown = kMenuRepeat;
    game.frame = 0;
  }
  if (bits & kInputDecide) {
    play_sound(game, kSoundChoose);
    game.players[0].repeat_timer = kSelectRepeat;
    game.players[1].repeat_timer = kSelectRepeat;
    decide_item(game);
  }
  return true;
}

}  // namespace

void GameState::run_title_scene() {
  // Gives player 0 its single-player keys back after a versus game.
  set_default_bindings(players[0], kSinglePlayerLayout);
  keep_title_music(*this, kTitleStoppedTracks);

  // Whatever the way in, the title starts afresh: the idle count towards the
  // demo from 0, and the keys still down from the scene before act here only
  // once they have been let go.
  if (!title_entry.entry_keys_taken) frame = 0;
  frame += 1;
  draw_background(*this);
  reset_for_next_game(*this);

  poll_both_players(*this);
  open_entry_gate(title_entry, players[0].input_bits, players[1].input_bits);
  const auto bits = static_cast<uint8_t>(fresh_bits(title_entry, 0, players[0].input_bits) |
                                         fresh_bits(title_entry, 1, players[1].input_bits));
  count_down_menu_cooldown(*this, bits);

  draw_title_menu(*this);

  const bool quitting = input_cooldown < 0 && !act_on_input(*this, bits);
  if (!quitting) {
    const int32_t last = last_shown_item(*this);
    if (cursor < 0) cursor = last;
    if (cursor > last) cursor = 0;
    // A choice made on this very frame wins over the demo.
    if (frame > kDemoIdleFrames && in_scene(Scene::Title) && !quit_requested) start_demo(*this);
  }
  if (!in_scene(Scene::Title) || quit_requested) title_entry = EntryGate{};
}
