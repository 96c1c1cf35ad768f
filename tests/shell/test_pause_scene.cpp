// The pause scene: pausing and resuming with their cooldowns, the pause menu,
// its spell lists, its ways out of the match and what it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "battle/assets.h"
#include "battle/card.h"
#include "battle/input.h"
#include "battle/player.h"
#include "battle/spells/spell_slot.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/replay_store.h"
#include "shell/test_loader_support.h"
#include "support/bounded_wait.h"
#include "support/pad_bits.h"
#include "support/sound_log.h"
#include "match_scenes_test.h"

namespace {

using namespace match_scenes_test;

TEST_F(MatchScenesTest, PauseAndResumeWithTheirCooldowns) {
  start_match();
  game->cursor = 1;  // where a rematch chosen on the versus menu leaves it
  // Where the character select's full list, left with Cancel, leaves player 0
  // for a replay started from the title.
  game->players[0].select_step = 4;
  hold(kPadPause);
  step();  // the poll sees Pause; the test runs on the last poll's bits
  EXPECT_EQ(game->scene, scene_id(Scene::Match));
  const int32_t updates = game->frame;
  step();
  ASSERT_EQ(game->scene, scene_id(Scene::Pause));
  EXPECT_EQ(game->frame, updates + 1);
  EXPECT_EQ(game->input_cooldown, 30);
  EXPECT_EQ(game->cursor, 0);
  EXPECT_EQ(game->players[0].select_step, kPauseMenu);
  EXPECT_FALSE(game->players[0].recording);
  EXPECT_FALSE(game->players[1].recording);

  // Paused frames draw nothing from the match's generator.
  const uint64_t draws = RandomDrawCount();
  steps(30);  // Pause still held: cooldown 29 .. 0
  EXPECT_EQ(game->scene, scene_id(Scene::Pause));
  EXPECT_EQ(game->input_cooldown, 0);
  EXPECT_EQ(RandomDrawCount(), draws);
  EXPECT_EQ(game->frame, updates + 1);
  step();
  ASSERT_EQ(game->scene, scene_id(Scene::Match));
  EXPECT_EQ(game->input_cooldown, 30);
  EXPECT_TRUE(game->players[0].recording);
  EXPECT_TRUE(game->players[1].recording);

  // Held through the resume: paused again 31 updates later.
  steps(30);
  EXPECT_EQ(game->scene, scene_id(Scene::Match));
  EXPECT_EQ(game->input_cooldown, 0);
  step();
  EXPECT_EQ(game->scene, scene_id(Scene::Pause));
}

// Either player's Pause button pauses, and either one's resumes. The frame
// that pauses still shows both sides (their portraits at x -106 and 400).
TEST_F(MatchScenesTest, EitherPlayersPauseButtonPausesAndResumes) {
  constexpr int32_t kPortraitHandle = 9078;  // + 100 x CharacterId
  struct Case {
    const char* what;
    int pad;
  };
  for (const Case c : {Case{"player 1", 1}, Case{"player 2", 2}}) {
    new_game(kFullEdition);
    for (int32_t id = 0; id < 4; ++id) game->images[kPicPortraits + id][0] = kPortraitHandle + 100 * id;
    start_match();
    headless::SetPadBits(c.pad, kPadPause);
    step();  // the poll sees Pause
    headless::ClearLog();
    step();
    headless::SetPadBits(c.pad, 0);
    ASSERT_EQ(game->scene, scene_id(Scene::Pause)) << c.what;
    EXPECT_TRUE(drew("DrawImage", kPortraitHandle, -106, 0)) << c.what;
    EXPECT_TRUE(drew("DrawImage", kPortraitHandle + 300, 400, 0)) << c.what;
    step_until([&] { return game->input_cooldown < 0; }, [&] { step(); }, kInputWaitLimit,
               "the pause menu's input cooldown");
    headless::SetPadBits(c.pad, kPadPause);
    step();
    headless::SetPadBits(c.pad, 0);
    EXPECT_EQ(game->scene, scene_id(Scene::Match)) << c.what;
  }
}

// The Pause key (Space) and Escape both pause and resume. A key held through
// a resume pauses again once the resume's cooldown of 30 has run out, 31
// updates later, whichever key paused the match; let go sooner, it does not.
// The Pause key reaches the match through the polls, one update late, while
// Escape is read in the update itself: Pause held for the resume frame and 30
// updates still pauses at the 31st, Escape has to be down in it.
TEST_F(MatchScenesTest, AKeyHeldThroughAResumePausesAgain31UpdatesLaterWhicheverKeyPaused) {
  constexpr int kSpace = 57;
  constexpr int kEscape = 1;
  struct Case {
    int pause_key, resume_key;
    int32_t held;          // frames the resume key is down, the resume's own first
    int32_t paused_again;  // updates from the resume to the next pause; 0: none in 100
  };
  constexpr Case kCases[] = {
      {kSpace, kSpace, 100, 31},  {kSpace, kEscape, 100, 31}, {kEscape, kSpace, 100, 31},
      {kEscape, kEscape, 100, 31}, {kSpace, kSpace, 7, 0},      {kSpace, kEscape, 7, 0},
      {kEscape, kSpace, 7, 0},     {kEscape, kEscape, 7, 0},    {kEscape, kSpace, 31, 31},
      {kEscape, kSpace, 30, 0},    {kSpace, kEscape, 32, 31},   {kSpace, kEscape, 31, 0},
  };
  for (const Case& c : kCases) {
    const std::string what = std::string(c.pause_key == kSpace ? "Space" : "Escape") + " paused, " +
                             (c.resume_key == kSpace ? "Space" : "Escape") + " held " + std::to_string(c.held);
    new_game(kFullEdition);
    start_match();
    steps(10);
    // A quick press, as long as a player's.
    headless::SetKey(c.pause_key, true);
    steps(7);
    headless::SetKey(c.pause_key, false);
    ASSERT_EQ(game->scene, scene_id(Scene::Pause)) << what;
    step_until([&] { return game->input_cooldown < 0; }, [&] { step(); }, kInputWaitLimit,
               "the pause menu's input cooldown");

    headless::SetKey(c.resume_key, true);
    step();
    ASSERT_EQ(game->scene, scene_id(Scene::Match)) << what;
    const int32_t resumed_at = game->frame;
    int32_t paused_again = 0;
    for (int32_t update = 1; update <= 100 && paused_again == 0; ++update) {
      if (update == c.held) headless::SetKey(c.resume_key, false);
      step();
      if (game->in_scene(Scene::Pause)) paused_again = game->frame - resumed_at;
    }
    headless::SetKey(c.resume_key, false);
    EXPECT_EQ(paused_again, c.paused_again) << what;
  }
}

// Resumed with the Pause key, the first update still reads the Pause bit the
// resume's own poll saw; resumed with Escape, which no poll reads, it finds no
// key held at once, though the Pause key paused the match.
TEST_F(MatchScenesTest, ReleasingEverythingAfterAResumeEndsTheCooldownInTheNextUpdate) {
  struct Case {
    const char* what;
    bool escape;
    int32_t cooldowns[2];  // after the first two updates
  };
  constexpr Case kCases[] = {{"resumed with Pause", false, {29, -1}}, {"resumed with Escape", true, {-1, -1}}};
  for (const Case& c : kCases) {
    new_game(kFullEdition);
    start_match();
    pause_and_settle();
    if (c.escape) {
      headless::SetKey(1, true);
      step();
      headless::SetKey(1, false);
    } else {
      press(kPadPause);
    }
    ASSERT_EQ(game->scene, scene_id(Scene::Match)) << c.what;
    ASSERT_EQ(game->input_cooldown, 30) << c.what;
    for (const int32_t cooldown : c.cooldowns) {
      step();
      EXPECT_EQ(game->input_cooldown, cooldown) << c.what;
    }
  }
}

// The pause menu reads the pads into the input bits; the first update after a
// resume must still see the bits the match had (player 0's update reads player
// 1's, as a replay of the match, which never pauses, does).
TEST_F(MatchScenesTest, ResumeGivesBackTheInputBitsTheMatchHad) {
  start_match();
  headless::SetPadBits(2, kPadLeft);
  hold(kPadPause);
  step();  // the last poll of the match: player 1 steers left
  step();
  ASSERT_EQ(game->scene, scene_id(Scene::Pause));
  headless::SetPadBits(2, 0);
  hold(0);
  steps(31);
  EXPECT_EQ(game->players[1].input_bits, 0);  // the menu has read the pads
  press(kPadPause);
  ASSERT_EQ(game->scene, scene_id(Scene::Match));
  EXPECT_EQ(game->players[1].input_bits, kInputLeft);
  EXPECT_EQ(game->players[0].input_bits, kInputPause);
}

TEST_F(MatchScenesTest, EscapeAlsoPausesAndPausesDuringACutInFreeze) {
  start_match();
  game->cut_in_freeze = 5;
  const uint64_t draws = RandomDrawCount();
  const int32_t time0 = game->players[0].time;
  step();
  // Frozen: nobody is polled or updated; the freeze counts down.
  EXPECT_EQ(game->cut_in_freeze, 4);
  EXPECT_EQ(RandomDrawCount(), draws);
  EXPECT_EQ(game->players[0].time, time0);
  headless::SetKey(1, true);
  step();
  EXPECT_EQ(game->scene, scene_id(Scene::Pause));
  EXPECT_EQ(game->cut_in_freeze, 4);
  headless::SetKey(1, false);
}

TEST_F(MatchScenesTest, SpellListsOpenAndCloseFromThePauseMenu) {
  start_match();
  pause_and_settle();
  press(kPadDown);
  EXPECT_EQ(game->cursor, 1);
  hold(kPadDecide);
  step();
  EXPECT_EQ(game->players[0].select_step, kPauseSpellLists);
  EXPECT_EQ(game->input_cooldown, 30);
  hold(0);
  // Hollin's name plate white, to show its opacity of 196 over the black.
  ASSERT_TRUE(loader_test::write_png("plate.png", 4, 4, 0xffffff));
  const int32_t plate = game->images[114][0] = LoadImageFile("plate.png");
  ASSERT_GT(plate, 0);
  ClearDrawTarget();
  headless::ClearLog();
  step();
  PresentFrame();
  // The name plates of both characters (Hollin and Pesk).
  EXPECT_TRUE(drew("DrawImage", plate, 40, 0));
  EXPECT_EQ((headless::PixelAt(41, 1) >> 16) & 0xFF, 196u);
  EXPECT_TRUE(drew("DrawImage", kPlateHandle + 300, 440, 0));
  // Each row's explanation beside it (x 50 and 505), a cost badge on each of
  // the four cards' icons, the handicaps at the foot (x 0 and 650, y 520).
  for (int32_t k = 0; k < 2; ++k) {
    const Player& p = game->players[k];
    for (int32_t row = 0; row < 5; ++row) {
      const SpellSlot& slot = p.spell_slots[row];
      const int32_t y = 50 + 100 * row;
      EXPECT_TRUE(drew("DrawImage", kExplanationHandle + slot.kind, k == 0 ? 50 : 505, y)) << k << " row " << row;
      if (row < 4) {
        EXPECT_TRUE(drew("DrawImage", kCostBadgeHandle + slot.cost, k == 0 ? 0 : 750, y + 50)) << k << " row " << row;
      }
    }
    EXPECT_TRUE(drew("DrawImage", kHandicapHandle + p.handicap, k == 0 ? 0 : 650, 520)) << k;
  }
  // Five rows 100 apart from y 50 on each side; the icons of the four cards
  // sit under the first four rows only.
  for (const int x : {0, 750}) {
    EXPECT_TRUE(drew("DrawImage", kLevelIconHandle + 0, x, 50)) << x;
    EXPECT_TRUE(drew("DrawImage", kLevelIconHandle + 4, x, 450)) << x;
  }
  int icons_of_row[6] = {};
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == "DrawImage" && e.handle >= kSpellIconHandle && e.handle < kSpellIconHandle + 83 &&
        (e.x == 0 || e.x == 750) && e.y >= 100 && e.y <= 600 && e.y % 100 == 0)
      icons_of_row[e.y / 100 - 1] += 1;
  for (int row = 0; row < 4; ++row) EXPECT_EQ(icons_of_row[row], 2) << "row " << row;
  EXPECT_EQ(icons_of_row[4], 0) << "the fifth row has no card icon";
  steps(30);
  press(kPadCancel);
  EXPECT_EQ(game->players[0].select_step, kPauseMenu);
  EXPECT_EQ(game->scene, scene_id(Scene::Pause));
}

// The pause sets a cooldown of 30 and lowers it first thing every frame: the
// thirtieth paused frame holds it at 0, which still takes no key.
TEST_F(MatchScenesTest, PauseMenuTakesKeysOnlyOnceTheCooldownIsBelowZero) {
  start_match();
  hold(kPadPause);
  steps(2);
  ASSERT_EQ(game->scene, scene_id(Scene::Pause));
  ASSERT_EQ(game->input_cooldown, 30);
  hold(kPadDown);
  steps(30);
  EXPECT_EQ(game->input_cooldown, 0);
  EXPECT_EQ(game->cursor, 0);
  step();
  EXPECT_EQ(game->cursor, 1);
  EXPECT_EQ(game->input_cooldown, 10);
}

TEST_F(MatchScenesTest, QuitToTitleAfterConfirmationResetsTheReplayStageCursorOnlyThen) {
  start_match();
  game->replays->selected = 2;
  game->replays->slots[2].stage_cursor = 5;
  pause_and_settle();
  press(kPadUp);  // wraps from the first item to the last
  EXPECT_EQ(game->cursor, 3);
  press(kPadDecide);
  EXPECT_EQ(game->players[0].select_step, kPauseConfirmTitle);
  EXPECT_EQ(game->cursor, 0);
  EXPECT_EQ(game->replays->slots[2].stage_cursor, 5);
  press(kPadDecide);  // "No": back to the menu
  EXPECT_EQ(game->players[0].select_step, kPauseMenu);
  EXPECT_EQ(game->replays->slots[2].stage_cursor, 5);

  press(kPadUp);
  press(kPadDecide);
  press(kPadDown);
  EXPECT_EQ(game->cursor, 1);
  game->demo = true;
  game->replay_playback = true;
  hold(kPadDecide);
  step();
  EXPECT_EQ(game->scene, scene_id(Scene::Title));
  EXPECT_EQ(game->cursor, 0);
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->input_cooldown, 20);
  EXPECT_EQ(game->players[0].select_step, 0);
  EXPECT_EQ(game->replays->slots[2].stage_cursor, 0);
  EXPECT_FALSE(game->replay_playback);
  EXPECT_FALSE(game->demo);
  for (int32_t k = 0; k < 2; ++k) {
    EXPECT_EQ(game->players[k].input_source, k);
    EXPECT_EQ(game->players[k].repeat_timer, 20);
  }
}

TEST_F(MatchScenesTest, QuitToTitleResetsTheFirstReplaySlotsStageCursorToo) {
  start_match();
  game->replays->selected = 0;
  game->replays->slots[0].stage_cursor = 3;
  pause_and_settle();
  press(kPadUp);
  press(kPadDecide);
  press(kPadDown);
  press(kPadDecide);
  EXPECT_EQ(game->scene, scene_id(Scene::Title));
  EXPECT_EQ(game->replays->slots[0].stage_cursor, 0);
}

TEST_F(MatchScenesTest, QuitToCharacterSelectTurnsCharactersIntoGridPositions) {
  start_versus_match_for_test(*game, 5, 12);  // Wembra (third unlocked), Cadrel (locked)
  steps(161);
  pause_and_settle();
  press(kPadDown);
  press(kPadDown);
  EXPECT_EQ(game->cursor, 2);
  press(kPadDecide);
  EXPECT_EQ(game->players[0].select_step, kPauseConfirmSelect);
  press(kPadDown);
  hold(kPadDecide);
  step();
  EXPECT_EQ(game->scene, scene_id(Scene::CharacterSelect));
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->players[0].character, 2);
  EXPECT_EQ(game->players[1].character, game->unlocked_count);
  EXPECT_EQ(game->players[0].select_step, 0);
  EXPECT_EQ(game->players[0].repeat_timer, 20);
  EXPECT_EQ(game->players[1].input_source, kSourcePad2);
}

// The pictures go by character: the playing characters' are freed before the
// characters become grid positions. Frell (8) and Gorrin (9) stand at grid
// positions 3 and 5 of the unlock order; the pictures of the characters there
// (Pesk and Wembra) are left alone.
TEST_F(MatchScenesTest, QuitToCharacterSelectFreesThePlayingCharactersPictures) {
  constexpr int32_t kStandIn = 7000;  // + 100 x slot offset + character
  for (const Edition* edition : {&kFullEdition, &kBaseEdition}) {
    new_game(*edition);
    game->unlocked_count = 10;
    start_versus_match_for_test(*game, 8, 9);
    steps(161);
    pause_and_settle();
    press(kPadDown);
    press(kPadDown);
    press(kPadDecide);
    ASSERT_EQ(game->players[0].select_step, kPauseConfirmSelect) << edition->name;
    press(kPadDown);
    for (int32_t s = 0; s < 4; ++s)
      for (int32_t id = 0; id < 10; ++id) game->images[image_slot(*edition, kPicFieldArt + s)][id] = kStandIn + 100 * s + id;
    hold(kPadDecide);
    step();
    hold(0);
    ASSERT_EQ(game->scene, scene_id(Scene::CharacterSelect)) << edition->name;
    EXPECT_EQ(game->players[0].character, 3) << edition->name;
    EXPECT_EQ(game->players[1].character, 5) << edition->name;
    for (int32_t s = 0; s < 4; ++s)
      for (int32_t id = 0; id < 10; ++id) {
        const bool played = id == 8 || id == 9;
        EXPECT_EQ(game->images[image_slot(*edition, kPicFieldArt + s)][id], played ? 0 : kStandIn + 100 * s + id)
            << edition->name << " slot " << kPicFieldArt + s << " character " << id;
      }
  }
}

TEST_F(MatchScenesTest, PauseMenuCursorWrapsOverItsFourItems) {
  struct Case {
    int32_t mode, from;
    uint32_t pad;
    int32_t to;
  };
  const Case kCases[] = {
      {kMatchModeVersus, 3, kPadDown, 0},
      {kMatchModeVersus, 0, kPadUp, 3},
      {kMatchModeVersus, 1, kPadDown, 2},
      {kMatchModeStory, 3, kPadDown, 0},
      {kMatchModeStory, 0, kPadUp, 3},
  };
  for (const Case& c : kCases) {
    game->mode = c.mode;
    game->replay_playback = false;
    game->scene = scene_id(Scene::Pause);
    game->cursor = c.from;
    game->input_cooldown = -1;
    game->players[0].select_step = kPauseMenu;
    hold(c.pad);
    step();
    hold(0);
    EXPECT_EQ(game->cursor, c.to) << c.mode << " from " << c.from;
    EXPECT_EQ(game->input_cooldown, 10) << c.mode << " from " << c.from;
  }
}

// Each action of the pause menu, by either player: a move plays the cursor
// sound and waits 10 frames; a Decide plays the choose sound, closing the
// spell lists the cancel sound, and each change of sub-state waits 30.
TEST_F(MatchScenesTest, EachPauseActionPlaysItsSoundAndSetsItsCooldown) {
  constexpr int32_t kSoundBase = 5000;
  give_sound_stand_ins(game->se_handles, kSoundBase);
  struct Case {
    const char* what;
    int32_t mode, step, cursor;
    uint32_t pad1, pad2;
    int32_t sound, cooldown, step_after, cursor_after;
  };
  const Case kCases[] = {
      {"Down on the menu", kMatchModeVersus, kPauseMenu, 0, kPadDown, 0, kSoundMove, 10, kPauseMenu, 1},
      {"Up on the menu, player 2", kMatchModeVersus, kPauseMenu, 1, 0, kPadUp, kSoundMove, 10, kPauseMenu, 0},
      {"Up past item 2 in a story run", kMatchModeStory, kPauseMenu, 3, kPadUp, 0, kSoundMove, 10, kPauseMenu, 1},
      {"Decide on the spell lists", kMatchModeVersus, kPauseMenu, 1, kPadDecide, 0, kSoundChoose, 30,
       kPauseSpellLists, 1},
      {"Decide on the character select, player 2", kMatchModeVersus, kPauseMenu, 2, 0, kPadDecide, kSoundChoose, 30,
       kPauseConfirmSelect, 0},
      {"Decide on the title", kMatchModeVersus, kPauseMenu, 3, kPadDecide, 0, kSoundChoose, 30, kPauseConfirmTitle,
       0},
      {"Decide in the spell lists", kMatchModeVersus, kPauseSpellLists, 1, kPadDecide, 0, kSoundBack, 30, kPauseMenu,
       1},
      {"Cancel in the spell lists, player 2", kMatchModeVersus, kPauseSpellLists, 1, 0, kPadCancel, kSoundBack, 30,
       kPauseMenu, 1},
      {"Down on a confirmation", kMatchModeVersus, kPauseConfirmTitle, 0, kPadDown, 0, kSoundMove, 10,
       kPauseConfirmTitle, 1},
      {"Up on a confirmation, player 2", kMatchModeVersus, kPauseConfirmSelect, 0, 0, kPadUp, kSoundMove, 10,
       kPauseConfirmSelect, 1},
      {"Decide on no", kMatchModeVersus, kPauseConfirmTitle, 0, kPadDecide, 0, kSoundChoose, 30, kPauseMenu, 0},
  };
  for (const Case& c : kCases) {
    game->mode = c.mode;
    game->replay_playback = false;
    game->scene = scene_id(Scene::Pause);
    game->players[0].select_step = c.step;
    game->cursor = c.cursor;
    game->input_cooldown = -1;
    headless::SetPadBits(1, c.pad1);
    headless::SetPadBits(2, c.pad2);
    headless::ClearLog();
    step();
    headless::SetPadBits(1, 0);
    headless::SetPadBits(2, 0);
    EXPECT_EQ(sounds_logged("StartSound", kSoundBase, kSoundEffectCount), std::vector<int32_t>{c.sound}) << c.what;
    EXPECT_EQ(game->input_cooldown, c.cooldown) << c.what;
    EXPECT_EQ(game->players[0].select_step, c.step_after) << c.what;
    EXPECT_EQ(game->cursor, c.cursor_after) << c.what;
    EXPECT_EQ(game->scene, scene_id(Scene::Pause)) << c.what;
  }
}

// The match's tracks (battle, pinch, last spell, last battle) are stopped on
// every paused frame; the title, story, epilogue and ending tracks are not.
TEST_F(MatchScenesTest, EveryPausedFrameHaltsTheFourMatchTracks) {
  constexpr int32_t kMusicBase = 6000;
  give_sound_stand_ins(game->music_handles, kMusicBase);
  game->scene = scene_id(Scene::Pause);
  game->input_cooldown = 30;
  for (int32_t n = 0; n < 2; ++n) {
    headless::ClearLog();
    step();
    std::vector<int32_t> halted = sounds_logged("HaltSound", kMusicBase, kMusicTrackCount);
    std::sort(halted.begin(), halted.end());
    EXPECT_EQ(halted, (std::vector<int32_t>{0, 1, 2, 5})) << "paused frame " << n;
  }
}

// Every cell of the system menu a white picture of its own: the items stand at
// x 200, 50 apart from y 200, the one under the cursor at full brightness (its
// pixels 255), the others at 128; the confirmation's question is always plain.
TEST_F(MatchScenesTest, PauseMenuAndConfirmationDrawTheirCellsTheCurrentOneBright) {
  ASSERT_TRUE(loader_test::write_png("cell.png", 4, 4, 0xffffff));
  std::map<int32_t, int32_t> cell_of;
  for (int32_t i = 0; i < 12; ++i) {
    game->images[110][i] = LoadImageFile("cell.png");
    ASSERT_GT(game->images[110][i], 0);
    cell_of[game->images[110][i]] = i;
  }
  struct Drawn {
    int32_t cell, y, brightness;
    bool operator==(const Drawn&) const = default;
  };
  struct Case {
    const char* what;
    int32_t mode, step, cursor;
    std::vector<Drawn> drawn;
  };
  const Case kCases[] = {
      {"versus menu on resume", kMatchModeVersus, kPauseMenu, 0,
       {{0, 200, 255}, {1, 250, 128}, {2, 300, 128}, {4, 350, 128}}},
      {"story menu on the title", kMatchModeStory, kPauseMenu, 3,
       {{0, 200, 128}, {1, 250, 128}, {2, 300, 128}, {4, 350, 255}}},
      {"replay menu on the spell lists", kMatchModeReplayViewer, kPauseMenu, 1,
       {{0, 200, 128}, {1, 250, 255}, {4, 350, 128}}},
      {"confirmation on no", kMatchModeVersus, kPauseConfirmSelect, 0, {{8, 200, 255}, {7, 250, 255}, {6, 300, 128}}},
      {"confirmation on yes", kMatchModeVersus, kPauseConfirmTitle, 1, {{8, 200, 255}, {7, 250, 128}, {6, 300, 255}}},
  };
  for (const Case& c : kCases) {
    game->mode = c.mode;
    game->scene = scene_id(Scene::Pause);
    game->players[0].select_step = c.step;
    game->cursor = c.cursor;
    game->input_cooldown = 30;
    ClearDrawTarget();
    headless::ClearLog();
    step();
    PresentFrame();
    std::vector<Drawn> drawn;
    for (const headless::LogEntry& e : headless::Log()) {
      const auto cell = cell_of.find(e.handle);
      if (e.op != "DrawImage" || cell == cell_of.end()) continue;
      EXPECT_EQ(e.x, 200) << c.what << ", cell " << cell->second;
      drawn.push_back({cell->second, e.y, static_cast<int32_t>((headless::PixelAt(201, e.y + 1) >> 16) & 0xFF)});
    }
    EXPECT_EQ(drawn, c.drawn) << c.what;
  }
}

TEST_F(MatchScenesTest, StoryAndReplayMenusSkipTheCharacterSelectItem) {
  struct Case {
    int32_t mode;
    bool drawn;
  };
  for (const Case c : {Case{kMatchModeStory, true}, Case{kMatchModeReplayViewer, false},
                       Case{kMatchModeReplayChain, false}}) {
    game->mode = c.mode;
    game->replay_playback = false;
    game->scene = scene_id(Scene::Pause);
    game->cursor = 1;
    game->input_cooldown = -1;
    game->players[0].select_step = kPauseMenu;
    press(kPadDown);
    EXPECT_EQ(game->cursor, 3) << c.mode;
    press(kPadUp);
    EXPECT_EQ(game->cursor, 1) << c.mode;
    headless::ClearLog();
    step();
    EXPECT_EQ(drew("DrawImage", kMenuHandleBase + 2, 200, 300), c.drawn) << c.mode;
    EXPECT_TRUE(drew("DrawImage", kMenuHandleBase + 4, 200, 350)) << c.mode;
  }
}

TEST_F(MatchScenesTest, ResumeGivesEachModeItsInputSources) {
  struct Case {
    int32_t mode;
    bool playback;
    bool demo;  // paused with Escape: the demo goes on with both sides on the CPU
    int32_t source0, source1;
  };
  for (const Case c : {Case{kMatchModeStory, false, false, kSourcePad1, kSourceCpu},
                       Case{kMatchModeArcade, false, false, kSourcePad1, kSourceCpu},
                       Case{kMatchModeExtra, false, false, kSourcePad1, kSourceBoss},
                       Case{kMatchModeVersus, false, false, kSourcePad1, kSourcePad2},
                       Case{kMatchModeVersus, false, true, kSourceCpu, kSourceCpu},
                       Case{kMatchModeReplayViewer, true, false, kSourceReplay, kSourceReplay}}) {
    game->mode = c.mode;
    game->replay_playback = c.playback;
    game->demo = c.demo;
    game->scene = scene_id(Scene::Pause);
    game->input_cooldown = 0;
    hold(kPadPause);
    step();
    EXPECT_EQ(game->scene, scene_id(Scene::Match)) << c.mode;
    EXPECT_EQ(game->players[0].input_source, c.source0) << c.mode;
    EXPECT_EQ(game->players[1].input_source, c.source1) << c.mode;
    hold(0);
  }
}


}  // namespace
