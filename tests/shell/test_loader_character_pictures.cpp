/*
 * Checks how one side's character pictures are loaded, freed and prefetched, and how
 * character_spell_family maps ids to spell-name families. Most tests use Hollin (id 0):
 * write_hollin_files provides his files, and hollin_entries lists the slots and indices they fill
 * in the full edition. A load frees any handle it replaces, an absent file leaves -1, and unload
 * sets the same entries back to 0. Each load or unload also draws the loading picture and presents
 * exactly one frame, even when draw_frame is false.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/character_pictures.h"
#include "shell/game_state.h"
#include "support/headless_game.h"
#include "test_loader_support.h"

namespace {

using loader_test::log_of;
using loader_test::hollin_files;
using loader_test::write_hollin_files;
using loader_test::write_png;

// One images[slot][index] position.
struct Entry {
  int32_t slot;
  int32_t index;
};

// Every entry the pictures of Hollin (id 0, spell family 0) fill in the full
// edition.
std::vector<Entry> hollin_entries() {
  std::vector<Entry> out;
  // Portraits use indices 1 to 7 of slot 78; index 0 holds the loader's standing picture.
  for (int32_t i = 1; i <= 7; ++i) out.push_back({78, i});
  out.push_back({84, 6});
  out.push_back({84, 7});
  // Slots 149 to 152 take one picture each, 153 and 154 five cells each from the two spell-name
  // sheets, and 159 the eight animation files.
  for (int32_t s = 149; s <= 152; ++s) out.push_back({s, 0});
  for (int32_t i = 0; i < 5; ++i) out.push_back({153, i});
  for (int32_t i = 0; i < 5; ++i) out.push_back({154, i});
  for (int32_t i = 0; i < 8; ++i) out.push_back({159, i});
  return out;
}

class CharacterPicturesTest : public HeadlessGameTest {
 protected:
  // make_game's result is the fixture's game, so tests can later destroy it with game.reset().
  // draw_frame is cleared so that the only draws logged are the loading picture.
  GameState& make(const Edition& edition) {
    make_game(edition).draw_frame = false;
    return *game;
  }
};

TEST_F(CharacterPicturesTest, LoadFillsEveryEntryAndUnloadFreesThemToZero) {
  write_hollin_files();
  GameState& g = make(kFullEdition);
  g.images[78][0] = 777;  // the standing picture belongs to the loader
  load_character_images(g, 0, 0);
  std::vector<int32_t> handles;
  for (const Entry e : hollin_entries()) {
    int w = 0, h = 0;
    EXPECT_TRUE(GetImageSize(g.images[e.slot][e.index], &w, &h)) << e.slot << "/" << e.index;
    handles.push_back(g.images[e.slot][e.index]);
  }
  int w = 0, h = 0;
  // A 550 x 200 sheet cut into five cells gives 550 x 40 each, filling indices 0 to 4 and leaving
  // 5 empty.
  ASSERT_TRUE(GetImageSize(g.images[153][4], &w, &h));
  EXPECT_EQ(w, 550);
  EXPECT_EQ(h, 40);
  EXPECT_EQ(g.images[153][5], 0);
  EXPECT_EQ(g.images[159][8], 0);

  unload_character_images(g, 0, 0);
  // Unload zeroes each entry and frees each handle, but leaves [78][0] alone because it is not one
  // of the character's entries.
  for (const Entry e : hollin_entries()) EXPECT_EQ(g.images[e.slot][e.index], 0) << e.slot << "/" << e.index;
  for (const int32_t handle : handles) EXPECT_FALSE(GetImageSize(handle, &w, &h));
  EXPECT_EQ(g.images[78][0], 777);
}

TEST_F(CharacterPicturesTest, ASecondLoadReplacesAndFreesTheFirstHandles) {
  write_hollin_files();
  GameState& g = make(kFullEdition);
  load_character_images(g, 0, 0);
  // Side 1 loading the same character writes the same entries, so the first handles must be freed
  // rather than left live.
  const int32_t first_face = g.images[150][0];
  const int32_t first_cell = g.images[154][3];
  load_character_images(g, 1, 0);  // both players chose the same character
  int w = 0, h = 0;
  EXPECT_FALSE(GetImageSize(first_face, &w, &h));
  EXPECT_FALSE(GetImageSize(first_cell, &w, &h));
  EXPECT_TRUE(GetImageSize(g.images[150][0], &w, &h));
  unload_character_images(g, 0, 0);
  unload_character_images(g, 1, 0);  // the second unload finds nothing left
  EXPECT_EQ(g.images[150][0], 0);
}

TEST_F(CharacterPicturesTest, MissingFilesLeaveMinusOne) {
  GameState& g = make(kFullEdition);
  // With no files every entry holds -1, and unload still resets each one to 0.
  load_character_images(g, 0, 0);
  for (const Entry e : hollin_entries()) EXPECT_EQ(g.images[e.slot][e.index], -1) << e.slot << "/" << e.index;
  unload_character_images(g, 0, 0);
  for (const Entry e : hollin_entries()) EXPECT_EQ(g.images[e.slot][e.index], 0);
}

TEST_F(CharacterPicturesTest, FileNamesFolderAndSpellFamilyPerCharacter) {
  struct Case {
    int32_t character;
    const char* file;
    int32_t slot;
    int32_t index;
  };
  for (const Case c : {
           Case{6, "Data/orrelSmile2.png", 84, 2},
           Case{0, "Data/Hollinlose.png", 78, 7},
           Case{2, "Data/Lunde_004.png", 158, 4},
           Case{2, "Data/Final8.png", 158, 12},
           Case{3, "Data/Pesk_013.png", 160, 13},
           Case{5, "Data/MinasokoBall.png", 162, 12},
           Case{1, "Data/Onmyou_10.png", 161, 9},
           Case{10, "Data3/Zenth_Field.png", 149, 10},
           Case{12, "Data3/CadrelDenger.png", 90, 1},
           Case{4, "Data/Tovi_SName.png", 153, 30},  // Tovi's spells are family 6
           Case{8, "Data/Frell_SNameR.png", 154, 25},
           // The later three: Zenth family 12, Quessa 11, Cadrel 10 (the last family).
           Case{10, "Data3/Zenth_SName.png", 153, 60},
           Case{11, "Data3/Quessa_SNameR.png", 154, 55},
           Case{12, "Data3/Cadrel_SName.png", 153, 50},
       }) {
    // Each case gets a fresh folder holding only its one file, and game.reset() destroys the game
    // before the next case.
    TempWorkDir sub;
    write_png(c.file, 550, 200);
    GameState& g = make(kFullEdition);
    load_character_images(g, 0, c.character);
    int w = 0, h = 0;
    EXPECT_TRUE(GetImageSize(g.images[c.slot][c.index], &w, &h)) << c.file;
    game.reset();
  }
}

// The spell family by character id, and none for an id past either end.
TEST(CharacterSpellFamilyTest, FollowsTheSpellOrderNotTheCharacterOrder) {
  // Ids 0 to 3 match their family; from id 4 on the families follow the spell order, so id 4 is
  // family 6 and id 12 is family 10.
  constexpr int32_t kFamilyOf[13] = {0, 1, 2, 3, 6, 4, 8, 9, 5, 7, 12, 11, 10};
  for (int32_t id = 0; id < 13; ++id) EXPECT_EQ(character_spell_family(id), kFamilyOf[id]) << id;
  EXPECT_EQ(character_spell_family(-1), -1);
  EXPECT_EQ(character_spell_family(13), -1);
}

// Asked ahead, a character's files wait on the platform's workers until its
// load takes every one of them; a side that changes its mind lets its earlier
// character's files go, unless the other side asked for the same character.
TEST_F(CharacterPicturesTest, PrefetchAsksForEveryFileAndTheLoadTakesThemAll) {
  write_hollin_files();
  GameState& g = make(kFullEdition);
  prefetch_character_images(g, 0, 0);
  EXPECT_EQ(headless::PicturesAskedAhead(), hollin_files());
  prefetch_character_images(g, 0, 3);  // Pesk: no files here, so nothing asked
  EXPECT_TRUE(headless::PicturesAskedAhead().empty());
  prefetch_character_images(g, 0, 0);
  prefetch_character_images(g, 1, 0);
  // Side 1 still wants Hollin, so side 0 switching to Pesk keeps all of his files pending.
  prefetch_character_images(g, 0, 3);
  EXPECT_EQ(headless::PicturesAskedAhead(), hollin_files());
  load_character_images(g, 1, 0);
  // The load takes every pending file, which empties the queue.
  EXPECT_TRUE(headless::PicturesAskedAhead().empty());
  int w = 0, h = 0;
  EXPECT_TRUE(GetImageSize(g.images[159][7], &w, &h));
  // Loaded pictures are not asked for again.
  prefetch_character_images(g, 1, 0);
  EXPECT_TRUE(headless::PicturesAskedAhead().empty());
}

TEST_F(CharacterPicturesTest, ShowsTheLoadingPictureAtOnceEvenOnUndrawnFrames) {
  GameState& g = make(kFullEdition);
  g.draw_frame = false;
  // These handles identify the draws: [147][1] goes at (560,430) first, then [147][0] at
  // (580,520), for load and unload alike.
  g.images[147][0] = 11;
  g.images[147][1] = 12;
  for (int unload = 0; unload <= 1; ++unload) {
    headless::ClearLog();
    if (unload) {
      unload_character_images(g, 1, 3);
    } else {
      load_character_images(g, 1, 3);
    }
    const std::vector<headless::LogEntry> draws = log_of("DrawImage");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].handle, 12);
    EXPECT_EQ(draws[0].x, 560);
    EXPECT_EQ(draws[0].y, 430);
    EXPECT_EQ(draws[1].handle, 11);
    EXPECT_EQ(draws[1].x, 580);
    EXPECT_EQ(draws[1].y, 520);
    EXPECT_EQ(log_of("PresentFrame").size(), 1u);
  }
}

TEST_F(CharacterPicturesTest, BaseEditionUsesItsSlotsAndHasNoLaterCharacters) {
  write_hollin_files();
  GameState& g = make(kBaseEdition);
  load_character_images(g, 0, 0);
  int w = 0, h = 0;
  // Base slots come from image_slot: 78 and 84 shift by 3, and 149 to 159 shift by 11.
  EXPECT_TRUE(GetImageSize(g.images[75][7], &w, &h));   // portraits 78 -> 75
  EXPECT_TRUE(GetImageSize(g.images[81][6], &w, &h));   // Orrel's 84 -> 81
  EXPECT_TRUE(GetImageSize(g.images[138][0], &w, &h));  // field art 149 -> 138
  EXPECT_TRUE(GetImageSize(g.images[142][4], &w, &h));  // spell names 153 -> 142
  EXPECT_TRUE(GetImageSize(g.images[148][7], &w, &h));  // animation 159 -> 148
  // The full-edition numbers stay empty in the base edition.
  EXPECT_EQ(g.images[149][0], 0);
  EXPECT_EQ(g.images[78][1], 0);

  write_png("Data3/Zenth_Field.png", 8, 8);
  headless::ClearLog();
  // Zenth (id 10) is absent from the base edition, so nothing is loaded even though his file
  // exists, yet the loading frame is still presented.
  load_character_images(g, 1, 10);
  EXPECT_TRUE(log_of("LoadImageFile").empty());
  EXPECT_EQ(log_of("PresentFrame").size(), 1u);
}

TEST_F(CharacterPicturesTest, CharactersOutsideTheRangeLoadNothing) {
  GameState& g = make(kFullEdition);
  for (const int32_t id : {-1, 13, 99}) {
    headless::ClearLog();
    // Ids outside 0 to 12 load and free nothing, but load and unload each still present one frame,
    // which makes two.
    load_character_images(g, 0, id);
    unload_character_images(g, 0, id);
    EXPECT_TRUE(log_of("LoadImageFile").empty());
    EXPECT_TRUE(log_of("LoadImageGrid").empty());
    EXPECT_EQ(log_of("PresentFrame").size(), 2u);
  }
}

}  // namespace
