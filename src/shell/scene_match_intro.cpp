// The match intro: the fields slide in, an arcade stage shows its banner,
// the match is set up (seed, recording, deck, spell cards, resets) and the
// warning, Ready and Go pictures play before the match starts.
#include "battle/deck.h"
#include "battle/draw/battle_draw.h"
#include "battle/input_recording.h"
#include "battle/match_reset.h"
#include "battle/player.h"
#include "battle/spells/spell_gauge.h"
#include "battle/visual_effect.h"
#include "platform/platform.h"
#include "shell/character_pictures.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/music.h"
#include "shell/replay_store.h"

namespace {

// Every track but the epilogue, which may still be fading out of a story scene.
constexpr int32_t kIntroHaltedTracks[] = {kTrackBattle, kTrackPinch,     kTrackLastSpell, kTrackTitle,
                                          kTrackLastBattle, kTrackStory, kTrackEnding};

// Brightness for the background and portraits only; it is set back to 255 before the frames and
// sides are drawn.
constexpr int32_t kDimmed = 196;
constexpr int32_t kVersusBackgrounds = 7;  // picks 0..7
// Frames the arcade banner shows, counted in input_cooldown: it fades in over its first 30 frames
// (c=1 gives alpha 8) and out over its last 30 (c=119 gives 8).
constexpr int32_t kBannerFrames = 120;

constexpr int32_t kReadyIndex = 0;
constexpr int32_t kCautionIndex = 3;
constexpr int32_t kRakkaIndex = 4;

// Characters outside the edition's range are skipped rather than indexing past the portrait slots.
void draw_portraits(const GameState& game) {
  if (!game.draw_frame) return;
  constexpr int32_t kX[2] = {-106, 400};
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t character = game.players[k].character;
    if (character < 0 || character >= game.edition.character_count) continue;
    DrawImage(kX[k], 0, picture(game, kPicPortraits + character, 0), 1);
  }
}

void draw_frames_at_rest(const GameState& game) {
  DrawImage(0, 0, picture(game, kPicQueueFrame, 0), 1);
  DrawImageMirrored(400, 0, picture(game, kPicQueueFrame, 0), 1);
  DrawImage(0, 0, picture(game, kPicFrame, 0), 1);
  DrawImageMirrored(400, 0, picture(game, kPicFrame, 0), 1);
}

// Until f=24 the frames slide in 16 px per frame from both sides (f=1: left at -384, mirrored at
// 784). From f=26 the queue frames drop 24 px per frame (f=26: y=-576, f=49: y=-24).
void draw_slide_in(const GameState& game, int32_t f) {
  if (f <= 24) {
    DrawImage((f - 25) * 16, 0, picture(game, kPicFrame, 0), 1);
    DrawImageMirrored((50 - f) * 16, 0, picture(game, kPicFrame, 0), 1);
  } else if (f == 25) {
    DrawImage(0, 0, picture(game, kPicFrame, 0), 1);
    DrawImageMirrored(400, 0, picture(game, kPicFrame, 0), 1);
  } else if (f <= 49) {
    DrawImage(0, 24 * (f - 50), picture(game, kPicQueueFrame, 0), 1);
    DrawImageMirrored(400, 24 * (f - 50), picture(game, kPicQueueFrame, 0), 1);
    DrawImage(0, 0, picture(game, kPicFrame, 0), 1);
    DrawImageMirrored(400, 0, picture(game, kPicFrame, 0), 1);
  } else {
    draw_frames_at_rest(game);
  }
}

void draw_both_sides(GameState& game) {
  draw_player_side(game.players[0]);
  draw_player_side(game.players[1]);
}

// Seeds the generator and deals the match; everything the match draws from
// the generator follows from here, which is what lets a replay repeat it.
void set_up_match(GameState& game) {
  Player& p0 = game.players[0];
  Player& p1 = game.players[1];
  // A replay reuses the stored seed. A live match snapshots player 0's lives, score and extend
  // score, which the result scene restores for an instant replay or a lost stage.
  if (game.replay_playback) {
    SeedRandom(game.match_seed);
    start_input_playback(p0);
    start_input_playback(p1);
  } else {
    game.stage_snapshot[0] = p0.lives;
    game.stage_snapshot[1] = p0.score;
    game.stage_snapshot[2] = p0.extend_score;
    if (game.replays != nullptr) note_stage_start(*game.replays, game);
    // The seed is stored before use, so a replay can reseed with the same value.
    game.match_seed = timeGetTime();
    SeedRandom(game.match_seed);
    start_input_recording(p0);
    start_input_recording(p1);
  }
  // Effects, deck and loadouts come after seeding, so all of them follow the seed.
  clear_visual_effects(game);
  build_deck(game);
  for (Player* p : {&p0, &p1}) {
    assign_spell_loadout(*p);
    reset_player_for_match(*p);
  }
}

// Restarted whenever it has stopped, so the warning keeps sounding until frame 189, also on frames
// that are not drawn.
void keep_warning_sound(const GameState& game) {
  const int32_t warning = game.se_handles[kSoundWarning];
  if (IsSoundPlaying(warning) != 1) StartSound(warning, 1, 1);
}

// r cycles 0..39 and the strips move 20 px per frame, with two copies 800 px apart. At f=90, r=30,
// the top strip is at -200, one step on from the -220 drawn at f=89.
void draw_caution_strips(const GameState& game, int32_t f) {
  const int32_t strip = picture(game, kPicIntroSheet, kCautionIndex);
  const int32_t r = (f - 60) % 40;
  SetBlendMode(2, 128);
  DrawImage(20 * r - 800, 100, strip, 1);
  DrawImage(20 * r, 100, strip, 1);
  DrawImage(800 - 20 * r, 300, strip, 1);
  DrawImage(-20 * r, 300, strip, 1);
  SetBlendMode(0, 255);
}

}  // namespace

void GameState::run_match_intro_scene() {
  // Halted on every intro frame, including the banner frames that hold the frame count.
  for (const int32_t track : kIntroHaltedTracks) HaltSound(music_handles[track]);
  SetDrawBrightness(kDimmed, kDimmed, kDimmed);
  bg_overlay_on = true;
  // Versus matches and the demo pick their background before the match seed
  // is set, so the match's own sequence starts clean at the seed.
  if (mode == kMatchModeVersus && frame == kIntroSkipSlideFrame) {
    stage = RandomUpTo(kVersusBackgrounds);
    bg_image = stage;
  }
  draw_scene_background(*this);
  draw_portraits(*this);
  SetDrawBrightness(255, 255, 255);

  // The frame advances after the background pick, which tests the count before this frame's step.
  frame += 1;
  const int32_t f = frame;

  if (f < kIntroSetUpFrame) {
    if (draw_frame) draw_slide_in(*this, f);
    return;
  }
  if (f == kIntroSetUpFrame) {
    if (draw_frame) draw_frames_at_rest(*this);
    if (mode == kMatchModeArcade) {
      // The stage banner holds the intro at this frame until it has faded.
      input_cooldown += 1;
      const int32_t c = input_cooldown;
      if (c < kBannerFrames) {
        if (draw_frame) {
          const bool fading = c < 30 || c >= 90;
          if (fading) SetBlendMode(1, c < 30 ? c * 8 : (kBannerFrames - c) * 8);
          DrawImage(0, 200, picture(*this, kPicStageBanners, stage - 1), 1);
          if (fading) SetBlendMode(0, 255);
        }
        // Undoing the increment brings the next call back to kIntroSetUpFrame.
        frame -= 1;
        return;
      }
    }
    // After the banner the frame moves past the set-up frame, so the match is set up once per
    // intro.
    set_up_match(*this);
    draw_both_sides(*this);
    return;
  }

  const int32_t rakka = picture(*this, kPicIntroSheet, kRakkaIndex);
  const int32_t ready = picture(*this, kPicIntroSheet, kReadyIndex);
  if (f <= 89) {
    keep_warning_sound(*this);
    if (!draw_frame) return;
    draw_both_sides(*this);
    // The drop fades in (alpha 232 at f=89) while it shrinks about (400,300). At f=90 it reaches
    // (0,200)-(800,400), where the next phase draws it unstretched.
    SetBlendMode(1, 8 * f - 480);
    DrawImageStretched(40 * f - 3600, 10 * f - 700, 4400 - 40 * f, 1300 - 10 * f, rakka, 1);
    SetBlendMode(2, 128);
    const int32_t strip = picture(*this, kPicIntroSheet, kCautionIndex);
    DrawImage(20 * (f - 100), 100, strip, 1);
    DrawImage(20 * (100 - f), 300, strip, 1);
    SetBlendMode(0, 255);
  } else if (f <= 149) {
    keep_warning_sound(*this);
    if (!draw_frame) return;
    draw_both_sides(*this);
    DrawImage(0, 200, rakka, 1);
    if (f >= 130) {
      SetBlendMode(1, 128);
      // Two half-faded copies close in from -800 and 800 (f=130) and meet at f=150.
      DrawImage(40 * (f - 150), 200, ready, 1);
      DrawImage(40 * (150 - f), 200, ready, 1);
      SetBlendMode(0, 255);
    }
    draw_caution_strips(*this, f);
  } else if (f <= 189) {
    keep_warning_sound(*this);
    if (!draw_frame) return;
    draw_both_sides(*this);
    DrawImage(0, 200, ready, 1);
    draw_caution_strips(*this, f);
  } else if (f <= kIntroLastFrame) {
    if (!draw_frame) return;
    draw_both_sides(*this);
    // Alpha falls from 240 at f=190 to 0 at f=220, while the picture grows from (0,200)-(800,400)
    // by 40 px sideways and 10 px vertically per frame.
    SetBlendMode(2, (220 - f) * 8);
    DrawImageStretched(7600 - 40 * f, 2100 - 10 * f, 40 * f - 6800, 10 * f - 1500, picture(*this, kPicGo, 0), 1);
    SetBlendMode(0, 255);
  } else {
    draw_both_sides(*this);
    scene = scene_id(Scene::Match);
    frame = 0;
    // Cleared so the first match update is not treated as a frozen cut-in frame.
    cut_in_freeze = 0;
  }
}

// Puts a versus match straight into the intro past the slide-in. It skips the character select:
// zero lives and no life-gauge rule match give_versus_start.
void start_versus_match_for_test(GameState& game, int32_t character0, int32_t character1) {
  game.mode = kMatchModeVersus;
  game.demo = false;
  game.replay_playback = false;
  game.fast_forward = false;
  const int32_t characters[2] = {character0, character1};
  for (int32_t k = 0; k < 2; ++k) {
    Player& p = game.players[k];
    p.character = characters[k];
    p.lives = 0;
    p.score = 0;
    p.continues = 0;
    p.select_step = 0;
    p.boss_rule = false;
    p.life_gauge_rule = false;
    p.input_source = k == 0 ? kSourcePad1 : kSourcePad2;
  }
  load_character_images(game, 0, character0);
  load_character_images(game, 1, character1);
  game.scene = game.scene_id(Scene::MatchIntro);
  // Because of this frame value, the intro's first call picks a random versus background.
  game.frame = kIntroSkipSlideFrame;
  game.cursor = 0;
  game.input_cooldown = 0;
}
