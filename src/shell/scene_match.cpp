// The match: one update per frame (up to ten while a replay runs fast), the
// way into the pause menu and the result, and the attract demo's ending.
#include <algorithm>

#include "battle/draw/battle_draw.h"
#include "battle/input.h"
#include "battle/player.h"
#include "battle/player_update.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"
#include "shell/character_pictures.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/music.h"

namespace {

constexpr int32_t kPauseCooldown = 30;
constexpr int32_t kLostResult = 2;
constexpr int32_t kDemoEndCooldown = 30;
constexpr int32_t kLogoEntryFrame = -90;
constexpr int32_t kProgressBarHeight = 5;
constexpr int32_t kScreenWidth = 800;

bool pause_wanted(const GameState& game, bool escape) {
  const uint8_t bits = game.players[0].input_bits | game.players[1].input_bits;
  return (bits & kInputPause) != 0 || escape;
}

bool decide_held(const GameState& game) {
  const Player& p0 = game.players[0];
  const int32_t key = p0.key_codes[kBindDecide];
  const bool key_down = key >= 0 && key < 256 && game.keys[key] != 0;
  return (ReadJoypadBits(1) & static_cast<uint32_t>(p0.pad_masks[kBindDecide])) != 0 || key_down;
}

void draw_replay_progress(const GameState& game) {
  if (!game.draw_frame) return;
  DrawRectangle(0, 0, kScreenWidth, kProgressBarHeight, 0x888888, 1);
  // A damaged replay may hold no length: then there is nothing to measure against.
  if (game.match_frames <= 0) return;
  const int64_t width = static_cast<int64_t>(game.frame) * kScreenWidth / game.match_frames;
  const auto w = static_cast<int32_t>(std::clamp<int64_t>(width, 0, kScreenWidth));
  if (w > 0) DrawRectangle(0, 0, w, kProgressBarHeight, 0xFFFFFF, 1);
}

// One update of the match; false when the frame ends here (pause or result).
bool run_match_update(GameState& game) {
  Player& p0 = game.players[0];
  Player& p1 = game.players[1];
  game.frame += 1;
  // Escape held counts as a key held: held through a resume, it pauses again
  // only once the cooldown has run out, as the Pause key does.
  const bool escape = escape_down();
  if (p0.input_bits == 0 && p1.input_bits == 0 && !escape) game.input_cooldown = 0;
  game.input_cooldown -= 1;
  update_match_music(game, p0.own_spell_running || p1.own_spell_running, p0.danger_10 || p1.danger_10);

  draw_dimmed_scene_background(game);

  if (pause_wanted(game, escape) && game.input_cooldown < 0) {
    game.scene = game.scene_id(Scene::Pause);
    game.cursor = 0;
    p0.select_step = kPauseMenu;
    game.input_cooldown = kPauseCooldown;
    game.paused_input_bits[0] = p0.input_bits;
    game.paused_input_bits[1] = p1.input_bits;
    p0.recording = false;
    p1.recording = false;
    draw_player_side(p0);
    draw_player_side(p1);
    return false;
  }

  const bool frozen = game.cut_in_freeze > 0;
  if (!frozen) {
    for (Player* p : {&p0, &p1}) {
      poll_player_input(*p);
      update_player_frame(*p);
      draw_player_side(*p);
    }
    draw_spell_effects(game);
  } else {
    draw_player_side(p0);
    draw_player_side(p1);
  }

  update_and_draw_visual_effects(game);

  // Asked again: a spell cast in this update has started the freeze, and the
  // casting update then tests nobody for defeat and already counts as the
  // first frozen one.
  if (game.cut_in_freeze <= 0) {
    // Both are tested: a match can end with both sides losing together.
    const int32_t updates = game.frame;
    for (Player* p : {&p0, &p1}) {
      if (!check_player_defeat(*p)) continue;
      p->result = kLostResult;
      game.match_frames = updates;
      game.scene = game.scene_id(Scene::MatchResult);
      game.frame = 0;
    }
    if (game.in_scene(Scene::MatchResult)) return false;
  } else {
    game.cut_in_freeze -= 1;
  }
  return true;
}

void finish_update(GameState& game) {
  if (game.replay_playback) {
    game.fast_forward = decide_held(game);
    draw_replay_progress(game);
  } else {
    game.fast_forward = false;
  }
}

void end_demo(GameState& game, bool by_time) {
  HaltSound(game.music_handles[kTrackBattle]);
  HaltSound(game.music_handles[kTrackPinch]);
  HaltSound(game.music_handles[kTrackLastSpell]);
  if (by_time) HaltSound(game.music_handles[kTrackLastBattle]);
  game.effect_write = 0;
  game.effect_oldest = 0;
  game.scene = game.scene_id(Scene::Logo);
  game.cursor = 0;
  game.demo = false;
  game.input_cooldown = kDemoEndCooldown;
  game.frame = kLogoEntryFrame;
  unload_character_images(game, 0, game.players[0].character);
  unload_character_images(game, 1, game.players[1].character);
}

void run_demo_step(GameState& game) {
  if (game.draw_frame) {
    if (game.frame > kDemoFadeStart) {
      SetBlendMode(1, 4 * (game.frame - kDemoFadeStart));
      DrawImageStretched(0, 0, 800, 600, picture(game, kPicBlackBack, 0), 1);
    }
    SetBlendMode(1, 255 - 2 * (game.frame % 128));
    DrawImage(150, 265, picture(game, kPicDemoCaption, 0), 1);
    SetBlendMode(0, 255);
  }
  // Any live input ends the demo: the CPU sides are read from their pads once.
  for (int32_t k = 0; k < 2; ++k) {
    Player& p = game.players[k];
    p.input_source = k == 0 ? kSourcePad1 : kSourcePad2;
    poll_player_input(p);
    p.input_source = kSourceCpu;
  }
  const bool pressed = game.players[0].input_bits != 0 || game.players[1].input_bits != 0;
  const bool by_time = game.frame > kDemoLength;
  if (pressed || by_time) end_demo(game, by_time);
}

}  // namespace

bool escape_down() {
  constexpr int32_t kEscapeScanCode = 1;
  return IsKeyDown(kEscapeScanCode);
}

void GameState::run_match_scene() {
  bg_overlay_on = true;
  int32_t updates = 0;
  do {
    if (!run_match_update(*this)) return;
    updates += 1;
    finish_update(*this);
  } while (fast_forward && updates < kFastForwardUpdates);
  if (demo) run_demo_step(*this);
}
