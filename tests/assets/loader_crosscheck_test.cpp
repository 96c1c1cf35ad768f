/*
 * Cross-checks, for the full and the base edition, the game's loader list against the asset
 * generator's manifest. Each loaded path must be generated for that edition, with a type that fits
 * its kind and, for grids, the same layout. Every loader-origin spec of that edition must also be
 * loaded. Both tests share one helper: it walks the loader list first, collecting paths in a set,
 * and then walks the manifest against that set.
 */
#ifdef KVORN_HAVE_ASSETGEN

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assetgen/manifest.h"
#include "platform/edition.h"
#include "shell/asset_list.h"

namespace {

using assetgen::AssetOrigin;
using assetgen::AssetSpec;
using assetgen::AssetType;

// mask is the generator's edition bit set, tested per spec through in(); each test pairs it with
// the Edition of the same name.
void expect_same_files(const Edition& edition, uint8_t mask) {
  const std::vector<AssetEntry>& loader = loader_asset_list(edition);
  // An empty list would pass every later check vacuously, so it fails here first.
  ASSERT_FALSE(loader.empty()) << edition.name;
  std::set<std::string> loaded;
  for (const AssetEntry& entry : loader) {
    loaded.insert(entry.path);
    const AssetSpec* const spec = assetgen::find_asset(entry.path);
    // ASSERT returns from the helper, so entries after the first ungenerated path go unchecked.
    ASSERT_NE(spec, nullptr) << edition.name << ": " << entry.path << " is not generated";
    EXPECT_TRUE(spec->in(mask)) << edition.name << ": " << entry.path;
    switch (entry.kind) {
      case AssetKind::Image:
        EXPECT_TRUE(spec->type == AssetType::Picture || spec->type == AssetType::Jpeg) << entry.path;
        break;
      case AssetKind::ImageGrid:
        // ASSERT rather than EXPECT, so a non-grid spec never has its layout fields compared.
        ASSERT_EQ(spec->type, AssetType::Grid) << entry.path;
        EXPECT_EQ(spec->count, entry.count) << entry.path;
        EXPECT_EQ(spec->across, entry.across) << entry.path;
        EXPECT_EQ(spec->down, entry.down) << entry.path;
        EXPECT_EQ(spec->cell_w, entry.cell_w) << entry.path;
        EXPECT_EQ(spec->cell_h, entry.cell_h) << entry.path;
        break;
      case AssetKind::SoundEffect:
      case AssetKind::Music:
        EXPECT_TRUE(spec->type == AssetType::Wav || spec->type == AssetType::Ogg) << entry.path;
        break;
    }
  }
  // And nothing the generator files under the loader is missing from its list.
  for (const AssetSpec& spec : assetgen::asset_manifest()) {
    // Specs of other origins, or outside this edition, may be absent from the loader list.
    if (spec.origin == AssetOrigin::Loader && spec.in(mask)) {
      // The set holds each path once, so 1 means present.
      EXPECT_EQ(loaded.count(spec.path), 1u) << edition.name << ": " << spec.path << " is never loaded";
    }
  }
}

TEST(AssetgenLoaderCrossCheck, FullEditionLoadsExactlyTheGeneratedFiles) {
  expect_same_files(kFullEdition, assetgen::kFullEdition);
}

TEST(AssetgenLoaderCrossCheck, BaseEditionLoadsExactlyTheGeneratedFiles) {
  expect_same_files(kBaseEdition, assetgen::kBaseEdition);
}

}  // namespace

#endif  // KVORN_HAVE_ASSETGEN
