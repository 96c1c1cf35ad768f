// The brand animation shown once after loading: the logo fades in from black,
// sprites are thrown across it, then the game title zooms in. Pause skips it.
#include "battle/input.h"
#include "battle/player.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/menu.h"

namespace {

using namespace menu;

constexpr int32_t kLogoX = 150;
constexpr int32_t kLogoY = 175;
constexpr int32_t kLastFrame = 256;
// The loader hands over at frame -90 and each call adds 1 before this check, so the fall sound
// plays on the tenth call.
constexpr int32_t kFallSoundFrame = -80;
constexpr int32_t kFadeEndFrame = 32;
constexpr int32_t kArcFrame = 32;
constexpr int32_t kShowerFrame = 92;
constexpr int32_t kShowerCount = 300;
// At 192 the title starts at the final rectangle (100,0)–(700,350) and swells. At 224 it starts
// shrinking back toward that size.
constexpr int32_t kTitleInFrame = 192;
constexpr int32_t kTitleTurnFrame = 224;
constexpr int32_t kSkipCooldown = 20;

int32_t white_back(const GameState& game) { return picture(game, kPicWhiteBack, 0); }
int32_t brand_logo(const GameState& game) { return picture(game, kPicBrandLogo, 0); }
int32_t game_title(const GameState& game) { return picture(game, kPicGameTitle, 0); }

void draw_logo_at(const GameState& game, int32_t y) {
  DrawImageStretched(0, 0, 800, 600, white_back(game), 1);
  DrawImage(kLogoX, y, brand_logo(game), 1);
}

VisualEffect& fresh_thrown_effect(GameState& game, int32_t kind) {
  VisualEffect& e = alloc_visual_effect(game);
  reset_visual_effect(e);
  e.kind = kind;
  e.side = 0;
  e.active = true;
  e.age = 0;
  return e;
}

void throw_arc(GameState& game) {
  VisualEffect& e = fresh_thrown_effect(game, kEffectThrownArc);
  e.x = 500;
  e.y = 0;
  e.vx = -10;
  e.vy = 0;
  e.variant = RandomUpTo(3);
}

void throw_shower(GameState& game) {
  for (int32_t i = 0; i < kShowerCount; ++i) {
    VisualEffect& e = fresh_thrown_effect(game, kEffectThrownStraight);
    // The two draws in this order, y first.
    e.y = -600 + 2 * i - RandomUpTo(600);
    e.x = RandomUpTo(1000) + 3 * i;
    e.vx = -8;
    e.vy = 6;
    e.variant = RandomUpTo(3);
  }
}

void leave_logo(GameState& game) {
  // The effect indices go back to 0 when the title scene takes over.
  game.effect_write = 0;
  game.effect_oldest = 0;
  game.frame = 0;
  game.cursor = 0;
  game.scene = game.scene_id(Scene::Title);
}

// Drawing and the thrown sprites for frame f; runs whether or not the frame
// is shown, so the animation keeps its pace when frames are skipped.
void animate(GameState& game, int32_t f) {
  if (f < kFadeEndFrame) {
    // Brightness runs 128 at f = 0 up to 252 at f = 31. Frame 32 then sets 255.
    const int32_t b = 4 * f + 128;
    SetDrawBrightness(b, b, b);
    draw_logo_at(game, kLogoY);
  } else if (f == kArcFrame) {
    throw_arc(game);
    SetDrawBrightness(255, 255, 255);
    draw_logo_at(game, kLogoY);
  } else if (f >= 44 && f <= 48) {
    DrawImage(kLogoX, 5 * (f - 9), brand_logo(game), 1);
  } else if (f >= 49 && f <= 53) {
    DrawImage(kLogoX, 5 * (89 - f), brand_logo(game), 1);
  } else if (f == kShowerFrame) {
    throw_shower(game);
    draw_logo_at(game, kLogoY);
  } else if (f < kTitleInFrame) {
    draw_logo_at(game, kLogoY);
  } else if (f < kTitleTurnFrame) {
    if (f == kTitleInFrame) play_sound(game, kSoundBomm);
    // At f = 192 the rectangle is (100,0)–(700,350). At f = 223 it is (-520,310)–(1320,660).
    DrawImageStretched(20 * (197 - f), 10 * f - 1920, 20 * f - 3140, 10 * f - 1570, game_title(game), 1);
  } else {
    // At f = 224 the rectangle is (-540,320)–(1340,670). At f = 255 it is (80,10)–(720,360), one
    // frame short of the final rectangle.
    DrawImageStretched(20 * f - 5020, 10 * (256 - f), 20 * (291 - f), 10 * (291 - f), game_title(game), 1);
  }
}

}  // namespace

void GameState::run_logo_scene() {
  frame += 1;
  draw_background(*this);
  players[0].input_source = kSourcePad1;
  players[1].input_source = kSourcePad2;
  poll_both_players(*this);

  // Pause on either pad skips the animation. Brightness is restored because a skip during the fade
  // would leave it dimmed.
  if (either_player_bits(*this) & kInputPause) {
    SetDrawBrightness(255, 255, 255);
    input_cooldown = kSkipCooldown;
    leave_logo(*this);
    return;
  }
  if (frame == kFallSoundFrame) play_sound(*this, kSoundFall);

  // The last frame draws the title at its resting rectangle before the title scene takes over.
  if (frame >= kLastFrame) {
    DrawImageStretched(100, 0, 700, 350, game_title(*this), 1);
    leave_logo(*this);
    return;
  }
  animate(*this, frame);
  // Effects are updated on every call, so the thrown sprites keep moving between throw frames.
  update_and_draw_visual_effects(*this);
}
