// The loader scene: after every platform start it frees whatever the platform
// still holds and loads the shared pictures and sounds, a few files per frame
// so the loading animation keeps moving, then hands over to the logo.
#include <algorithm>

#include "platform/platform.h"
#include "shell/asset_list.h"
#include "shell/game_state.h"
#include "shell/music.h"

namespace {

constexpr int32_t kLoadingAnimationCells = 8;
constexpr int32_t kLogoLeadIn = -90;
constexpr int32_t kSoundBuffers = 3;

// Everything loaded before is gone: the tables must not keep handles the
// platform no longer knows (or that it may hand out again).
void start_over(GameState& game) {
  DeleteAllImages();
  DeleteAllSounds();
  std::fill(&game.images[0][0], &game.images[0][0] + kImageSlots * kImageIndexes, 0);
  std::fill(game.image_counts, game.image_counts + kImageSlots, 0);
  std::fill(game.se_handles, game.se_handles + kSoundEffectCount, 0);
  std::fill(game.music_handles, game.music_handles + kMusicTrackCount, 0);
  reset_music_reload_marks();
}

void load_sound(int32_t& entry, const char* path) {
  if (entry > 0) DeleteSound(entry);
  entry = LoadSoundFile(path, kSoundBuffers);
}

void load_entry(GameState& game, const AssetEntry& e) {
  switch (e.kind) {
    case AssetKind::Image:
      load_image_entry(game, e.slot, e.index, e.path);
      break;
    case AssetKind::ImageGrid:
      load_image_grid_entries(game, e.slot, e.index, e.path, e.count, e.across, e.down, e.cell_w, e.cell_h);
      break;
    case AssetKind::SoundEffect:
      if (e.index >= 0 && e.index < kSoundEffectCount) load_sound(game.se_handles[e.index], e.path);
      break;
    case AssetKind::Music:
      if (e.index >= 0 && e.index < kMusicTrackCount) {
        load_sound(game.music_handles[e.index], e.path);
        if (e.loop_start_ms > 0) SetSoundLoopStart(e.loop_start_ms, game.music_handles[e.index]);
      }
      break;
  }
  if (e.image_count >= 0 && e.slot >= 0 && e.slot < kImageSlots) game.image_counts[e.slot] = e.image_count;

  switch (e.then) {
    case AssetFollowUp::Nothing:
      break;
    case AssetFollowUp::ApplyVolumes:
      apply_bgm_volume(game);
      apply_se_volume(game);
      break;
    case AssetFollowUp::OwnSeVolume:
      if (e.kind == AssetKind::SoundEffect && e.index >= 0 && e.index < kSoundEffectCount)
        SetSoundVolume(game.se_volume, game.se_handles[e.index]);
      break;
  }
}

void run_step(GameState& game, int32_t step) {
  bool ordered_group_done = false;
  for (const AssetEntry& e : loader_asset_list(game.edition)) {
    if (e.step != step) continue;
    if (!e.by_unlock_order) {
      load_entry(game, e);
      continue;
    }
    if (ordered_group_done) continue;
    ordered_group_done = true;
    // The whole group at the place of its first entry, in unlock order.
    bool loaded[kImageIndexes] = {};
    for (int32_t i = 0; i < game.edition.unlock_order_length; ++i) {
      const int32_t id = game.unlock_order[i];
      if (id < 0 || id >= kImageIndexes) continue;
      for (const AssetEntry& member : loader_asset_list(game.edition))
        if (member.step == step && member.by_unlock_order && member.index == id && !loaded[id]) {
          load_entry(game, member);
          loaded[id] = true;
        }
    }
    // Ids missing from the order still get their picture.
    for (const AssetEntry& member : loader_asset_list(game.edition))
      if (member.step == step && member.by_unlock_order && member.index >= 0 &&
          member.index < kImageIndexes && !loaded[member.index]) {
        load_entry(game, member);
        loaded[member.index] = true;
      }
  }
}

// Every later step's pictures and sounds are decoded on the platform's
// worker, in step order, while the steps run, so no step waits for a long
// decode; each step still loads its own files into its slots in order.
void decode_ahead(const GameState& game) {
  for (const AssetEntry& e : loader_asset_list(game.edition)) {
    if (e.step <= 0) continue;
    switch (e.kind) {
      case AssetKind::Image:
      case AssetKind::ImageGrid:
        PrefetchImageFile(e.path);
        break;
      case AssetKind::SoundEffect:
      case AssetKind::Music:
        PrefetchSoundFile(e.path, kSoundBuffers);
        break;
    }
  }
}

}  // namespace

void GameState::run_loader_scene() {
  const int32_t step = frame;
  frame += 1;

  if (step < 0 || step >= loader_step_count(edition)) {
    scene = scene_id(Scene::Logo);
    frame = kLogoLeadIn;
    // No animation cell on the hand-over call: frame is negative now.
    if (draw_frame) DrawImage(580, 520, picture(*this, kPicLoading, 0), 1);
    return;
  }

  if (step == 0) {
    start_over(*this);
    // Before the first step's own files, so the worker is already on the
    // next step's while this frame decodes them.
    decode_ahead(*this);
  }
  run_step(*this, step);
  if (!draw_frame) return;
  const int32_t cell = frame % kLoadingAnimationCells;
  DrawImage(620, 420, picture(*this, kPicLoadingAnimation, cell), 1);
  DrawImage(580, 520, picture(*this, kPicLoading, 0), 1);
}
