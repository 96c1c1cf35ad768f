// Battle music choice, the two volume settings and the scene background.
#pragma once

#include <cstdint>

struct GameState;

// Music tracks by their place in music_handles.
enum MusicTrack : int32_t {
  kTrackBattle = 0,
  kTrackPinch = 1,
  kTrackLastSpell = 2,
  kTrackTitle = 3,
  kTrackStory = 4,
  kTrackLastBattle = 5,
  kTrackEpilogue = 6,
  kTrackEnding = 7,
};

// How StartSound plays a track: once in the background, or looping.
constexpr int32_t kPlayOnce = 1;
constexpr int32_t kPlayLoop = 3;

// The battle track a match wants: the last battle from stage 8 on, then a
// running spell of a player's own, then a player in danger, else the plain one.
int32_t choose_battle_track(int32_t stage, bool own_spell_running, bool danger_10);

// Once per match update: keeps the wanted battle track playing, switching
// (and restarting) when the wish changes. The flags are "either player":
// own_spell_running of player 0 or 1, danger_10 of player 0 or 1.
void update_match_music(GameState& game, bool own_spell_running, bool danger_10);

// A failed battle track is reloaded from disk at most once per loader run;
// the loader calls this when it starts over.
void reset_music_reload_marks();

void apply_bgm_volume(GameState& game);
void apply_se_volume(GameState& game);

// Horizontal and vertical drift (0..63) of the tile overlay at a counter value.
int32_t bg_overlay_offset(int32_t bg_counter);

// Advances the background animation (every call) and, on drawn frames, draws
// the stage picture with the optional drifting tile overlay.
void draw_scene_background(GameState& game);
// The scene background at the brightness the menus and the battle put behind
// their own pictures.
void draw_dimmed_scene_background(GameState& game);
