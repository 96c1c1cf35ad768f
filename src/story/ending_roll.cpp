// The ending roll: eleven full-screen pictures over the stage backdrops, the
// opening tune once, then a fade to black. It loads its pictures only for its
// own length and never listens to the advance keys.
#include <cstdio>

#include "battle/assets.h"
#include "battle/input.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/menu.h"
#include "shell/music.h"
#include "story/story_script.h"

namespace {

// Over the whole roll, the roll's backdrop cross-fades from the first of these stage backdrops to
// the second.
constexpr int32_t kBackdropFrom = 7;  // stage 8
constexpr int32_t kBackdropTo = 0;    // stage 1

// Alpha rises by 4 per frame: frame 0 draws at 0 and frame 63 at 252. From frame 64 the picture is
// drawn opaque.
constexpr int32_t kFadeInFrames = 64;
// After this frame within a picture, the alpha falls as 1343 - 4t: frame 273 gives 251 and frame
// 300 gives 143.
constexpr int32_t kFadeOutFrom = 272;
constexpr int32_t kLayeredFrom = 6;  // pictures from the seventh on build up in layers
constexpr int32_t kSpeedUpUnlocked = 10;
constexpr int32_t kSpeedUpExtraFrames = 5;

constexpr int32_t kSilencedTracks[] = {kTrackBattle, kTrackPinch, kTrackLastSpell,
                                       kTrackLastBattle, kTrackStory};

// The load step is -1, so it runs before the roll's step 0. Any step other than these three falls
// to the teardown in run_ending_roll.
enum EndingStep : int32_t { kEndingLoad = -1, kEndingRoll = 0, kEndingFade = 1 };

// The eleven handles live in the image table; a slot the edition lacks keeps
// them here instead.
int32_t fallback_handles[kEndingPictureCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Returns a reference, so loading, drawing and releasing all read and write the same handle,
// whether it lives in the image table or in fallback_handles.
int32_t& ending_handle(GameState& game, int32_t index) {
  const int32_t slot = image_slot(game.edition, kPicEnding);
  if (slot < 0 || slot >= kImageSlots) return fallback_handles[index];
  return game.images[slot][index];
}

void draw_ending(GameState& game, int32_t index) { DrawImage(0, 0, ending_handle(game, index), 1); }

void draw_fading_in(GameState& game, int32_t index, int32_t t) {
  if (t < kFadeInFrames) SetBlendMode(1, 4 * t);
  draw_ending(game, index);
  SetBlendMode(0, 255);
}

void draw_fade_picture(const GameState& game) {
  DrawImageStretched(0, 0, 800, 600, picture(game, kPicBlackBack, 0), 1);
}

// Paths are numbered from 1, so index 0 loads Data/Ending1.png.
void load_ending_pictures(GameState& game) {
  for (int32_t n = 0; n < kEndingPictureCount; ++n) {
    char path[64];
    std::snprintf(path, sizeof path, "Data/Ending%d.png", static_cast<int>(n + 1));
    ending_handle(game, n) = LoadImageFile(path);
  }
}

// Resetting each handle to -1 after deleting it means a repeated release deletes nothing.
void release_ending_pictures(GameState& game) {
  for (int32_t n = 0; n < kEndingPictureCount; ++n) {
    int32_t& handle = ending_handle(game, n);
    if (handle > 0) DeleteImage(handle);
    handle = -1;
  }
}

// c is the frame within the roll, and the backdrop blend runs from 0 at c = 0 to 255 at c =
// kEndingRollLength. Picture k = c / kEndingFramesPerPicture is shown at frame t within its share.
// The first six fade in and out alone, later ones except the last build up over the earlier
// layered ones, and the last is drawn opaque.
void draw_roll(GameState& game, int32_t c) {
  DrawImage(0, 0, picture(game, kPicStageBackgrounds, kBackdropFrom), 1);
  SetBlendMode(1, c * 255 / kEndingRollLength);
  DrawImage(0, 0, picture(game, kPicStageBackgrounds, kBackdropTo), 1);
  SetBlendMode(0, 255);

  const int32_t k = c / kEndingFramesPerPicture;
  const int32_t t = c - kEndingFramesPerPicture * k;
  if (k < kLayeredFrom) {
    if (t < kFadeInFrames) {
      SetBlendMode(1, 4 * t);
    } else if (t > kFadeOutFrom) {
      SetBlendMode(1, 1343 - 4 * t);
    }
    draw_ending(game, k);
  } else if (k < kEndingPictureCount - 1) {
    // The new picture fades in beneath the earlier layered ones.
    draw_fading_in(game, k, t);
    // These are drawn from k - 1 down to the seventh picture, so the seventh ends up on top.
    for (int32_t earlier = k - 1; earlier >= kLayeredFrom; --earlier) draw_ending(game, earlier);
  } else {
    draw_ending(game, kEndingPictureCount - 1);
  }
  SetBlendMode(0, 255);
}

}  // namespace

void run_ending_roll(StoryScript& script) {
  GameState& game = story_game();
  for (const int32_t track : kSilencedTracks) HaltSound(game.music_handles[track]);
  // In the full edition with at least ten unlocked, holding up or left on player 0's input adds
  // five to the step's frame count every frame, so each step reaches its end sooner.
  if (game.edition.full() && game.unlocked_count >= kSpeedUpUnlocked &&
      (game.players[0].input_bits & (kInputUp | kInputLeft)) != 0) {
    script.step_frames += kSpeedUpExtraFrames;
  }
  const int32_t c = script.step_frames;
  switch (script.step) {
    case kEndingLoad:
      load_ending_pictures(game);
      // The tune is started, played once, only when it is not already playing.
      if (IsSoundPlaying(game.music_handles[kTrackEnding]) != 1) {
        StartSound(game.music_handles[kTrackEnding], kPlayOnce, 1);
      }
      advance_story_step(script);
      return;
    case kEndingRoll:
      draw_roll(game, c);
      // The step advances only once c passes the roll's length, so the frame at exactly
      // kEndingRollLength is still drawn.
      if (c > kEndingRollLength) advance_story_step(script);
      return;
    case kEndingFade:
      draw_ending(game, kEndingPictureCount - 1);
      // The black picture's alpha grows by 4 per frame over the last ending picture: c = 32 gives
      // 128.
      SetBlendMode(1, 4 * c);
      draw_fade_picture(game);
      SetBlendMode(0, 255);
      if (c > kEndingFadeLength) advance_story_step(script);
      return;
    // The teardown draws black, frees the pictures, stops the tune and marks the scene finished.
    default:
      draw_fade_picture(game);
      release_ending_pictures(game);
      HaltSound(game.music_handles[kTrackEnding]);
      script.scene_finished = true;
      return;
  }
}
