/*
 * Checks the loader's asset list and the loader scene that walks it, for both the full and base
 * editions. The list tests call loader_asset_list, loader_step_count and image_slot directly. The
 * scene tests build a headless game and call run_loader_scene once per frame until it hands over
 * to scene 0. They then inspect the image handles, image counts and sound handles it filled, along
 * with the headless draw and load log. With no fixture files written, every listed entry must end
 * at -1. LoaderFixtureFilesTest first writes a file for every entry, so every entry must then hold
 * a live handle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/platform.h"
#include "shell/asset_list.h"
#include "shell/game_state.h"
#include "support/headless_game.h"
#include "test_loader_support.h"

namespace {

using loader_test::log_of;

// make returns the game owned by HeadlessGameTest, built for the given edition, so each test works
// on that one GameState.
class LoaderTest : public HeadlessGameTest {
 protected:
  GameState& make(const Edition& edition) { return make_game(edition); }
  // Runs the loader from its first step until it hands over; returns the calls.
  int run_loader(GameState& g) {
    // Frame 0 is the loader's first step, so resetting it lets a test rerun the loader on a game
    // that has already handed over.
    g.frame = 0;
    int calls = 0;
    // The 500-call cap only stops a loader that never leaves its scene. A normal full-edition run
    // returns 94: 93 steps plus the hand-over call.
    while (g.in_scene(Scene::Loader) && calls < 500) {
      g.run_loader_scene();
      ++calls;
    }
    return calls;
  }
};

// ---- The list -----------------------------------------------------------------

TEST(LoaderListTest, FullEditionStepsRunFrom0To92WithNothingAtStep60) {
  // A count of 93 means steps 0 to 92. Step 60 has no entry, yet it is still counted.
  EXPECT_EQ(loader_step_count(kFullEdition), 93);
  std::set<int32_t> steps;
  int32_t previous = 0;
  for (const AssetEntry& e : loader_asset_list(kFullEdition)) {
    EXPECT_GE(e.step, previous) << e.path;  // listed in loading order
    previous = e.step;
    steps.insert(e.step);
  }
  // The set only records presence, so this checks that each step except 60 has at least one entry
  // and that 60 has none; several entries may share a step.
  for (int32_t s = 0; s <= 92; ++s) EXPECT_EQ(steps.count(s), s == 60 ? 0u : 1u) << "step " << s;
  EXPECT_EQ(steps.count(93), 0u);
}

TEST(LoaderListTest, BaseEditionHas88StepsAndNoFilesOfTheExtraCharacters) {
  // 88 steps run 0 to 87, with the same empty step 60 as the full edition.
  EXPECT_EQ(loader_step_count(kBaseEdition), 88);
  std::set<int32_t> steps;
  for (const AssetEntry& e : loader_asset_list(kBaseEdition)) {
    steps.insert(e.step);
    // rfind starting at 0 can only match at position 0, so this is a prefix test: no base entry
    // may live under Data3/.
    EXPECT_NE(std::string(e.path).rfind("Data3/", 0), 0u) << e.path;
  }
  for (int32_t s = 0; s <= 87; ++s) EXPECT_EQ(steps.count(s), s == 60 ? 0u : 1u) << "step " << s;
}

TEST(LoaderListTest, EntryCountsOfBothEditions) {
  struct Case {
    const Edition* edition;
    int images, grids;
  };
  // The base edition lacks 14 select pictures (one sheet instead), the four
  // Extra difficulty labels, the extended explanations and steps 88 to 92.
  for (const Case c : {Case{&kFullEdition, 180, 45}, Case{&kBaseEdition, 150, 43}}) {
    // Each comparison adds 0 or 1, counting entries of that kind. The sound counts are the same in
    // both editions, so the editions differ only by 30 single images and 2 grids.
    int images = 0, grids = 0, effects = 0, tracks = 0;
    for (const AssetEntry& e : loader_asset_list(*c.edition)) {
      images += e.kind == AssetKind::Image;
      grids += e.kind == AssetKind::ImageGrid;
      effects += e.kind == AssetKind::SoundEffect;
      tracks += e.kind == AssetKind::Music;
    }
    EXPECT_EQ(effects, 22);
    EXPECT_EQ(tracks, 8);
    EXPECT_EQ(grids, c.grids) << c.edition->name;
    EXPECT_EQ(images, c.images) << c.edition->name;
  }
}

struct SlotCase {
  int32_t full_slot;
  int32_t base_slot;
};

TEST(LoaderListTest, BaseEditionRenumbersSlots) {
  for (const SlotCase c : {SlotCase{0, 0}, SlotCase{45, 45}, SlotCase{46, -1}, SlotCase{48, -1},
                           SlotCase{49, 46}, SlotCase{78, 75}, SlotCase{87, 84}, SlotCase{88, -1},
                           SlotCase{90, -1}, SlotCase{106, 95}, SlotCase{147, 136},
                           SlotCase{148, 137}, SlotCase{162, 151}, SlotCase{163, -1},
                           SlotCase{164, -1}}) {
    // image_slot maps a full-edition slot to the base slot, or to -1 where the base edition has
    // none. For example, 46 to 48 are gone, so 49 becomes 46 and 78 becomes 75; from 106 up to 162
    // the shift is 11.
    EXPECT_EQ(image_slot(kBaseEdition, c.full_slot), c.base_slot) << c.full_slot;
    EXPECT_EQ(image_slot(kFullEdition, c.full_slot), c.full_slot);
  }
}

// Returns the first entry matching both path and slot, or nullptr. The slot is part of the key
// because one file can fill several slots, as Reigeki.png does for 142 and 143.
const AssetEntry* find(const Edition& edition, const std::string& path, int32_t slot) {
  for (const AssetEntry& e : loader_asset_list(edition))
    if (path == e.path && e.slot == slot) return &e;
  return nullptr;
}

TEST(LoaderListTest, BaseEditionLoadsItsOwnSheets) {
  struct Case {
    const char* path;
    int32_t slot, index, count, across, down, cell_w, cell_h, step;
  };
  for (const Case c : {
           // Each sheet is across x down cells of cell_w x cell_h. bonus2.png continues slot 132
           // at index 18, right after the 18 cells of bonus.png, and both load at step 55.
           Case{"Data/LName.png", 103, 0, 10, 2, 5, 320, 80, 28},
           Case{"Data/SName.png", 104, 0, 10, 2, 5, 210, 50, 29},
           Case{"Data/SpellIcon.png", 71, 0, 50, 5, 10, 50, 32, 25},
           Case{"Data/SpellExp.png", 74, 0, 50, 5, 10, 250, 100, 26},
           Case{"Data/spell_name.png", 72, 0, 50, 5, 10, 210, 42, 27},
           Case{"Data/TitleIcon.png", 57, 0, 7, 1, 7, 200, 50, 32},
           Case{"Data/title_exp.png", 120, 0, 7, 1, 7, 400, 60, 45},
           Case{"Data/bonus.png", 132, 0, 18, 1, 18, 210, 30, 55},
           Case{"Data/bonus2.png", 132, 18, 11, 1, 11, 210, 30, 55},
       }) {
    const AssetEntry* e = find(kBaseEdition, c.path, c.slot);
    ASSERT_NE(e, nullptr) << c.path;
    EXPECT_EQ(e->kind, AssetKind::ImageGrid);
    EXPECT_EQ(e->index, c.index) << c.path;
    EXPECT_EQ(e->count, c.count) << c.path;
    EXPECT_EQ(e->across, c.across) << c.path;
    EXPECT_EQ(e->down, c.down) << c.path;
    EXPECT_EQ(e->cell_w, c.cell_w) << c.path;
    EXPECT_EQ(e->cell_h, c.cell_h) << c.path;
    EXPECT_EQ(e->step, c.step) << c.path;
  }
  struct Single {
    const char* path;
    int32_t slot, index;
  };
  // Single pictures can also extend a sheet: spell_name2.png takes index 50 of slot 72, after the
  // 50 cells of spell_name.png.
  for (const Single c : {Single{"Data/spell_name2.png", 72, 50}, Single{"Data/Reigeki.png", 142, 50},
                         Single{"Data/Reigeki.png", 143, 50}, Single{"Data/CharSeleExp.png", 108, 0},
                         Single{"Data/DwylaStand.png", 82, 0}, Single{"Data/Stage1and9.jpg", 52, 0}}) {
    const AssetEntry* e = find(kBaseEdition, c.path, c.slot);
    ASSERT_NE(e, nullptr) << c.path;
    EXPECT_EQ(e->index, c.index) << c.path;
  }
}

TEST(LoaderListTest, MagicEnergyPicturesFillSlots63To69InTheirOrder) {
  const char* const paths[] = {"Data/MagicEnergyRe.png", "Data/MagicEnergyGr.png", "Data/MagicEnergyBl.png",
                               "Data/MagicEnergyYe.png", "Data/MagicEnergyOr.png", "Data/MagicEnergyVi.png",
                               "Data/MagicEnergyWa.png"};
  for (const Edition& edition : {kFullEdition, kBaseEdition}) {
    int32_t slot = 63;
    for (const char* path : paths) {
      // Slots are given as full-edition numbers and mapped through image_slot, so the same seven
      // paths are found at each edition's own slot numbers.
      const AssetEntry* e = find(edition, path, image_slot(edition, slot));
      ASSERT_NE(e, nullptr) << path;
      EXPECT_EQ(e->index, 0) << path;
      ++slot;
    }
  }
}

// ---- The scene ----------------------------------------------------------------

TEST_F(LoaderTest, FullEditionIsTheLoaderFor94CallsThenTheLogoAtFrameMinus90) {
  GameState& g = make(kFullEdition);
  // The loader is scene 14 in the full edition and scene 13 in the base edition, so raw scene
  // numbers are edition-specific.
  ASSERT_EQ(g.scene, 14);
  ASSERT_EQ(g.frame, 0);
  // Calls 1 to 93 each run one step and advance the frame by one; the 94th call hands over.
  for (int call = 1; call <= 93; ++call) {
    g.run_loader_scene();
    ASSERT_EQ(g.scene, 14) << "call " << call;
    ASSERT_EQ(g.frame, call);
  }
  g.run_loader_scene();
  EXPECT_EQ(g.scene, 0);
  EXPECT_EQ(g.frame, -90);
}

TEST_F(LoaderTest, BaseEditionIsTheLoaderFor89CallsThenTheLogo) {
  GameState& g = make(kBaseEdition);
  ASSERT_EQ(g.scene, 13);
  EXPECT_EQ(run_loader(g), 89);
  EXPECT_EQ(g.scene, 0);
  EXPECT_EQ(g.frame, -90);
}

TEST_F(LoaderTest, EmptyFolderLeavesMinusOneInEveryListedEntry) {
  GameState& g = make(kFullEdition);
  // No files exist, so every load fails; the run still takes 94 calls, so failed loads neither
  // stop nor stall the loader.
  EXPECT_EQ(run_loader(g), 94);
  for (const AssetEntry& e : loader_asset_list(kFullEdition)) {
    switch (e.kind) {
      case AssetKind::Image:
        EXPECT_EQ(g.images[e.slot][e.index], -1) << e.path;
        break;
      case AssetKind::ImageGrid:
        for (int32_t i = 0; i < e.count; ++i) EXPECT_EQ(g.images[e.slot][e.index + i], -1) << e.path << " " << i;
        break;
      case AssetKind::SoundEffect:
        EXPECT_EQ(g.se_handles[e.index], -1) << e.path;
        break;
      case AssetKind::Music:
        EXPECT_EQ(g.music_handles[e.index], -1) << e.path;
        break;
    }
  }
  // Entries outside the list hold nothing.
  EXPECT_EQ(g.images[32][0], 0);
  // Untouched entries keep 0 while attempted ones hold -1, which tells entries the loader never
  // touched apart from failed loads.
  EXPECT_EQ(g.images[52][0], 0);
  EXPECT_EQ(g.images[91][0], 0);
  EXPECT_EQ(g.images[45][2], 0);
  EXPECT_EQ(g.images[71][18], 0);
}

TEST_F(LoaderTest, RecordsTheListedImageCounts) {
  GameState& g = make(kFullEdition);
  run_loader(g);
  // The counts follow the list, not the files: nothing is on disk here, yet listed slots get their
  // counts and the rest stay 0.
  int32_t expected[kImageSlots] = {};
  for (int32_t s = 27; s <= 30; ++s) expected[s] = 2;
  expected[31] = 4;
  expected[33] = 2;
  expected[34] = 1;
  expected[35] = 4;
  for (int32_t s = 36; s <= 48; ++s) expected[s] = 1;
  expected[61] = 16;
  expected[63] = 1;
  for (int32_t s = 0; s < kImageSlots; ++s) EXPECT_EQ(g.image_counts[s], expected[s]) << "slot " << s;
}

TEST_F(LoaderTest, CountReadersNeverSeeACountBelowOne) {
  GameState& g = make(kFullEdition);
  run_loader(g);
  EXPECT_EQ(image_count_or_one(g, 32), 1);  // no picture, count 0
  EXPECT_EQ(image_count_or_one(g, 49), 1);  // count not recorded
  EXPECT_EQ(image_count_or_one(g, 31), 4);
  EXPECT_EQ(image_count_or_one(g, 61), 16);
  // A negative stored count, and slots below 0 or at kImageSlots, also give 1, so readers need no
  // range check of their own.
  g.image_counts[30] = -3;
  EXPECT_EQ(image_count_or_one(g, 30), 1);
  EXPECT_EQ(image_count_or_one(g, -1), 1);
  EXPECT_EQ(image_count_or_one(g, kImageSlots), 1);
}

TEST_F(LoaderTest, DrawsAnimationCellFrameMod8AndNoCellOnTheHandOver) {
  // Only the animation sheet and the caption exist, so their draws are told apart by position:
  // cells at (620,420), the caption at (580,520).
  loader_test::write_png("Data/kobbel.png", 256, 256);
  loader_test::write_png("Data/NowLoading.png", 200, 40);
  GameState& g = make(kFullEdition);
  for (int step = 0; step <= 93; ++step) {
    headless::ClearLog();
    g.run_loader_scene();
    std::vector<headless::LogEntry> cells;
    std::vector<headless::LogEntry> captions;
    for (const headless::LogEntry& e : log_of("DrawImage")) {
      if (e.x == 620 && e.y == 420) cells.push_back(e);
      if (e.x == 580 && e.y == 520) captions.push_back(e);
    }
    ASSERT_EQ(captions.size(), 1u) << "step " << step;
    // The caption already has a live handle on the first call and is drawn on every call,
    // including the hand-over.
    EXPECT_EQ(captions[0].handle, g.images[147][0]);
    EXPECT_GT(captions[0].handle, 0);
    // Step 93 is the hand-over call, which draws the caption but no animation cell.
    if (step == 93) {
      EXPECT_TRUE(cells.empty());
      continue;
    }
    ASSERT_EQ(cells.size(), 1u) << "step " << step;
    // After call step+1 the frame equals step+1, so the cell drawn is frame mod 8: call 1 draws
    // cell 1, and call 8 draws cell 0.
    EXPECT_EQ(cells[0].handle, g.images[148][(step + 1) % 8]) << "step " << step;
    EXPECT_EQ(cells[0].a, 1);  // transparency flag
  }
  // Cells 1, 2, ..., 7, 0 are eight different pictures of the sheet.
  std::set<int32_t> handles(&g.images[148][0], &g.images[148][8]);
  // Eight distinct handles show the sheet was cut into eight pictures, not one handle drawn eight
  // times.
  EXPECT_EQ(handles.size(), 8u);
}

TEST_F(LoaderTest, UndrawnFramesDrawNothingButStillLoad) {
  loader_test::write_png("Data/kobbel.png", 256, 256);
  loader_test::write_png("Data/NowLoading.png", 200, 40);
  GameState& g = make(kFullEdition);
  // With draw_frame false the loader skips every draw but still loads; the last animation cell
  // proves the sheet arrived.
  g.draw_frame = false;
  headless::ClearLog();
  EXPECT_EQ(run_loader(g), 94);
  EXPECT_TRUE(log_of("DrawImage").empty());
  EXPECT_GT(g.images[148][7], 0);
}

class LoaderFixtureFilesTest : public LoaderTest {
 protected:
  // An ASSERT here returns only from write_all, so the calling test goes on after a failed write,
  // with the failure recorded.
  void write_all(const Edition& edition) {
    for (const AssetEntry& e : loader_asset_list(edition)) ASSERT_TRUE(loader_test::write_entry_file(e)) << e.path;
  }
};

// Every listed entry must hold a live picture or a positive sound handle. Grid cells must each
// measure cell_w x cell_h, and neighbouring cells must have distinct handles.
void expect_every_entry_loaded(const GameState& g) {
  for (const AssetEntry& e : loader_asset_list(g.edition)) {
    switch (e.kind) {
      case AssetKind::Image: {
        int w = 0, h = 0;
        EXPECT_TRUE(GetImageSize(g.images[e.slot][e.index], &w, &h)) << e.path;
        break;
      }
      case AssetKind::ImageGrid:
        for (int32_t i = 0; i < e.count; ++i) {
          int w = 0, h = 0;
          ASSERT_TRUE(GetImageSize(g.images[e.slot][e.index + i], &w, &h)) << e.path << " cell " << i;
          EXPECT_EQ(w, e.cell_w) << e.path;
          EXPECT_EQ(h, e.cell_h) << e.path;
          if (i > 0) {
            EXPECT_NE(g.images[e.slot][e.index + i], g.images[e.slot][e.index + i - 1]);
          }
        }
        break;
      case AssetKind::SoundEffect:
        EXPECT_GT(g.se_handles[e.index], 0) << e.path;
        break;
      case AssetKind::Music:
        EXPECT_GT(g.music_handles[e.index], 0) << e.path;
        break;
    }
  }
}

TEST_F(LoaderFixtureFilesTest, FullEditionFillsEveryListedEntry) {
  write_all(kFullEdition);
  // Tell the two pictures loaded into slot 120 index 6 apart by size.
  loader_test::write_png("Data/shoot02.png", 3, 3);
  // Both files fill slot 120 index 6. The 5 x 7 size shows that shoot05.png, loaded later, is the
  // one that stays.
  loader_test::write_png("Data/shoot05.png", 5, 7);
  GameState& g = make(kFullEdition);
  EXPECT_EQ(run_loader(g), 94);
  expect_every_entry_loaded(g);

  int w = 0, h = 0;
  ASSERT_TRUE(GetImageSize(g.images[120][6], &w, &h));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 7);
  // shoot02 was loaded just before shoot03 and freed when shoot05 replaced it.
  EXPECT_FALSE(GetImageSize(g.images[120][7] - 1, &w, &h));

  // Grid sheets continue each other where the list says so.
  EXPECT_GT(g.images[72][10], 0);
  // Slot 77 is filled through index 81 (65 + 16) with 82 left empty, and slot 143 ends at index
  // 30.
  EXPECT_GT(g.images[77][65 + 16], 0);
  EXPECT_EQ(g.images[77][82], 0);
  EXPECT_GT(g.images[143][30], 0);
  EXPECT_EQ(g.images[143][31], 0);

  // The select-grid pictures are loaded in unlock order.
  for (int i = 0; i + 1 < 13; ++i)
    EXPECT_LT(g.images[115][g.unlock_order[i]], g.images[115][g.unlock_order[i + 1]]) << i;
  // Handles grow in load order, so rising handles along unlock_order show the first 13 pictures
  // loaded in that order, with index 13 after all of them.
  EXPECT_GT(g.images[115][13], g.images[115][g.unlock_order[12]]);
}

TEST_F(LoaderFixtureFilesTest, BaseEditionFillsItsOwnSlots) {
  write_all(kBaseEdition);
  GameState& g = make(kBaseEdition);
  EXPECT_EQ(run_loader(g), 89);
  expect_every_entry_loaded(g);
  // Full-edition slots that the base edition packs elsewhere stay empty.
  EXPECT_EQ(g.images[147][0], 0);
  EXPECT_GT(g.images[136][0], 0);  // the caption
  EXPECT_GT(g.images[137][7], 0);  // the last animation cell
  EXPECT_GT(g.images[104][9], 0);
  EXPECT_EQ(g.images[104][10], 0);
  // Counts move with their slots: 58 and 60 hold the full edition's counts for 61 and 63, and base
  // 46 (full 49) has none.
  EXPECT_EQ(g.image_counts[58], 16);
  EXPECT_EQ(g.image_counts[60], 1);
  EXPECT_EQ(g.image_counts[46], 0);
}

TEST_F(LoaderFixtureFilesTest, ARestartFreesTheOldHandlesAndFillsTheSameEntries) {
  write_all(kFullEdition);
  GameState& g = make(kFullEdition);
  run_loader(g);
  StopPlatform();
  ASSERT_EQ(StartPlatform(), 0);
  // scene_id gives this edition's loader number, so the reset works for either edition.
  g.scene = g.scene_id(Scene::Loader);
  EXPECT_EQ(run_loader(g), 94);
  expect_every_entry_loaded(g);
  // A second run without a restart frees what the first one loaded.
  const int32_t old_picture = g.images[0][0];
  const int32_t old_cell = g.images[130][79];
  g.scene = g.scene_id(Scene::Loader);
  run_loader(g);
  expect_every_entry_loaded(g);
  int w = 0, h = 0;
  EXPECT_FALSE(GetImageSize(old_picture, &w, &h));
  EXPECT_FALSE(GetImageSize(old_cell, &w, &h));
}

TEST_F(LoaderFixtureFilesTest, EverySoundGetsItsOwnHandleWithThreeBuffers) {
  write_all(kFullEdition);
  GameState& g = make(kFullEdition);
  headless::ClearLog();
  run_loader(g);
  // Every sound handle is distinct, including the second handle of bomm.wav.
  std::set<int32_t> handles(g.se_handles, g.se_handles + kSoundEffectCount);
  handles.insert(g.music_handles, g.music_handles + kMusicTrackCount);
  // 22 effects plus 8 tracks make 30; 30 distinct values mean no two entries share a handle.
  EXPECT_EQ(handles.size(), 30u);
  EXPECT_NE(g.se_handles[16], g.se_handles[21]);
  std::vector<headless::LogEntry> loads = log_of("LoadSoundFile");
  // One load per sound entry, with no file loaded once and shared between entries.
  ASSERT_EQ(loads.size(), 30u);
  for (const headless::LogEntry& e : loads) EXPECT_EQ(e.x, 3);  // three playback buffers
}

}  // namespace
