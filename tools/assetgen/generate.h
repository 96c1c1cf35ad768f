// Writes the stand-in set into a folder.
#pragma once

#include <string>

namespace assetgen {

// Bumped whenever the generated content changes, so scripts know when to
// generate again.
inline constexpr const char* kAssetsVersion = "kvorn-standin-assets 8";
inline constexpr const char* kStampFile = ".assets-version";

struct GenerateOptions {
  bool contact_sheets = false;
};

// Writes Data/, Data2/, Data3/ (and contact/ when asked) under out_dir, then
// the stamp file. Returns false and prints the reason on the first failure.
bool generate_assets(const std::string& out_dir, const GenerateOptions& options);

}  // namespace assetgen
