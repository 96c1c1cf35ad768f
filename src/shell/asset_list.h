// The fixed list of files the loader reads, as data: which step loads each
// file, into which image slot and index (or sound handle), and how a divided
// picture is cut; the slots and handles are named in battle/assets.h. The
// stand-in asset generator checks its manifest against it.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/assets.h"
#include "platform/edition.h"

enum class AssetKind : int32_t {
  Image,        // one picture at (slot, index)
  ImageGrid,    // count cells of cell_w x cell_h, across x down, from (slot, index)
  SoundEffect,  // se_handles[index]
  Music,        // music_handles[index]
};

// What the loader does right after an entry has loaded.
enum class AssetFollowUp : int32_t {
  Nothing,
  ApplyVolumes,    // both volume settings to every sound handle
  OwnSeVolume,     // the configured effect volume to this effect alone
};

struct AssetEntry {
  int32_t step;  // loader step (frame) that loads the file
  const char* path;
  AssetKind kind;
  int32_t slot;
  int32_t index;
  int32_t count = 1;
  int32_t across = 1;
  int32_t down = 1;
  int32_t cell_w = 0;
  int32_t cell_h = 0;
  // Value written to image_counts[slot] when this entry loads; -1 writes none.
  int32_t image_count = -1;
  // Music only: the loop restarts at this position (0 = from the beginning).
  int32_t loop_start_ms = 0;
  AssetFollowUp then = AssetFollowUp::Nothing;
  // Loaded in the order of the game's unlock_order (by index) rather than as listed.
  bool by_unlock_order = false;
};

// Every file the loader loads for the edition, in loading order.
const std::vector<AssetEntry>& loader_asset_list(const Edition& edition);

// Loading steps of the edition (one per frame); the call after the last step
// hands over to the logo.
int32_t loader_step_count(const Edition& edition);

struct GameState;

// Table entry writers. Each frees what the entry still holds before putting
// the new handle in, so reloading never leaks a picture; a file that fails
// leaves -1 in every entry it would have filled.
void load_image_entry(GameState& game, int32_t slot, int32_t index, const char* path);
void load_image_grid_entries(GameState& game, int32_t slot, int32_t index, const char* path,
                             int32_t count, int32_t across, int32_t down, int32_t cell_w,
                             int32_t cell_h);
// Frees the picture of an entry (if any) and leaves the entry 0.
void free_image_entry(GameState& game, int32_t slot, int32_t index);
