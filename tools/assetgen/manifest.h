// Every file of the stand-in set: where it goes, how the game cuts it, what
// each cell shows and which editions read it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assetgen/canvas.h"
#include "assetgen/synth.h"

namespace assetgen {

enum class AssetType { Picture, Grid, Jpeg, Wav, Ogg };

// Who reads the file: the loader at start-up, the per-character loading, or
// the ending roll.
enum class AssetOrigin { Loader, Character, Ending };

inline constexpr uint8_t kFullEdition = 1;
inline constexpr uint8_t kBaseEdition = 2;
inline constexpr uint8_t kBothEditions = kFullEdition | kBaseEdition;

using CellPainter = std::function<void(Canvas&, int cell, const std::string& label)>;
using SoundMaker = std::function<Sound()>;

struct AssetSpec {
  std::string path;  // relative to the output folder
  AssetType type;
  AssetOrigin origin;
  uint8_t editions;
  int cell_w = 0, cell_h = 0;  // the whole picture for single pictures
  int count = 1, across = 1, down = 1;
  std::vector<std::string> labels;  // what each cell shows
  CellPainter paint;
  SoundMaker sound;
  // The game flips it for one of the players, so it must carry no lettering.
  bool drawn_mirrored = false;

  bool picture() const { return type == AssetType::Picture || type == AssetType::Grid || type == AssetType::Jpeg; }
  int width() const { return cell_w * across; }
  int height() const { return cell_h * down; }
  bool in(uint8_t edition) const { return (editions & edition) != 0; }
};

const std::vector<AssetSpec>& asset_manifest();
const AssetSpec* find_asset(const std::string& path);

}  // namespace assetgen
