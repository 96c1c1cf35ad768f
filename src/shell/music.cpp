#include "shell/music.h"

#include <cstdint>
#include <limits>

#include "platform/platform.h"
#include "shell/asset_list.h"
#include "shell/game_state.h"

namespace {

constexpr int32_t kLastBattleFromStage = 8;
constexpr int32_t kLastBattleLoopStartMs = 8500;

struct BattleTrack {
  int32_t track;
  const char* path;
  int32_t others[3];  // battle tracks halted when this one starts (-1 = none)
};

// The plain battle track leaves the last-battle track alone: it is never
// wanted below stage 8, so it cannot be playing there.
constexpr BattleTrack kBattleTracks[] = {
    {kTrackBattle, "Data/sentou.ogg", {kTrackPinch, kTrackLastSpell, -1}},
    {kTrackPinch, "Data/pinch.ogg", {kTrackBattle, kTrackLastSpell, kTrackLastBattle}},
    {kTrackLastSpell, "Data2/lastspell.ogg", {kTrackBattle, kTrackPinch, kTrackLastBattle}},
    {kTrackLastBattle, "Data/LastBattle.ogg", {kTrackBattle, kTrackPinch, kTrackLastSpell}},
};

const BattleTrack* battle_track(int32_t track) {
  for (const BattleTrack& t : kBattleTracks)
    if (t.track == track) return &t;
  return nullptr;
}

// One reload per track and loader run: reloading on every update of a track
// that keeps failing would read the disk sixty times a second.
bool reload_spent[kMusicTrackCount] = {};

}  // namespace

int32_t choose_battle_track(int32_t stage, bool own_spell_running, bool danger_10) {
  if (stage >= kLastBattleFromStage) return kTrackLastBattle;
  if (own_spell_running) return kTrackLastSpell;
  if (danger_10) return kTrackPinch;
  return kTrackBattle;
}

void reset_music_reload_marks() {
  for (bool& spent : reload_spent) spent = false;
}

void update_match_music(GameState& game, bool own_spell_running, bool danger_10) {
  HaltSound(game.music_handles[kTrackTitle]);
  const int32_t wanted = choose_battle_track(game.stage, own_spell_running, danger_10);
  int32_t& handle = game.music_handles[wanted];
  if (IsSoundPlaying(handle) == 1) return;

  const BattleTrack* track = battle_track(wanted);
  for (const int32_t other : track->others)
    if (other >= 0) HaltSound(game.music_handles[other]);
  if (StartSound(handle, kPlayLoop, 1) != -1) return;
  if (reload_spent[wanted]) return;
  reload_spent[wanted] = true;

  if (handle > 0) DeleteSound(handle);
  handle = LoadSoundFile(track->path, 3);
  SetSoundVolume(game.music_volume, handle);
  if (wanted == kTrackLastBattle) SetSoundLoopStart(kLastBattleLoopStartMs, handle);
  StartSound(handle, kPlayLoop, 1);
}

void apply_bgm_volume(GameState& game) {
  for (const int32_t handle : game.music_handles) SetSoundVolume(game.music_volume, handle);
}

void apply_se_volume(GameState& game) {
  for (const int32_t handle : game.se_handles) SetSoundVolume(game.se_volume, handle);
}

int32_t bg_overlay_offset(int32_t bg_counter) {
  const int32_t o = (bg_counter / 2) % 64;
  return o < 0 ? o + 64 : o;
}

void draw_scene_background(GameState& game) {
  // The counter runs for the whole session; wrapping to 0 at the top keeps the
  // drift seamless (the offset is 63 there) and avoids signed overflow.
  game.bg_counter = game.bg_counter == std::numeric_limits<int32_t>::max() ? 0 : game.bg_counter + 1;
  if (!game.draw_frame) return;

  if (game.bg_image >= 0 && game.bg_image < kImageIndexes)
    DrawImage(0, 0, picture(game, kPicStageBackgrounds, game.bg_image), 0);
  if (!game.bg_overlay_on) return;

  const int32_t tile = picture(game, kPicTileOverlay, 0);
  const int32_t o = bg_overlay_offset(game.bg_counter);
  SetBlendMode(1, 64);
  for (int32_t c = 0; c < 14; ++c)
    for (int32_t r = 0; r < 11; ++r) DrawImage(64 * c + o - 64, 64 * r - o, tile, 1);
  SetBlendMode(0, 255);
}

void draw_dimmed_scene_background(GameState& game) {
  constexpr int32_t kDimmed = 196;
  SetDrawBrightness(kDimmed, kDimmed, kDimmed);
  draw_scene_background(game);
  SetDrawBrightness(255, 255, 255);
}
