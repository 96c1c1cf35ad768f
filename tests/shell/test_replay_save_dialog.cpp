// The save dialogs of a versus match and of a run, and what they leave in
// the slot and its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "test_replay_fixtures.h"
#include "test_replay_menu_fixture.h"

namespace {

using namespace replay_fixture;
using namespace replay_menu_fixture;

TEST_F(ReplayMenuTest, VersusSaveDialogWritesAPlayableOneStageSlot) {
  // Slot 2 held a run of two stages.
  File run = two_stage_file();
  run.captured_live = 0;
  write_file(replay_file_name(2), bytes_of(run));
  make_menu_game();
  record_versus_match();
  EXPECT_FALSE(save_press(false, kPadDecide));  // yes to saving
  EXPECT_EQ(sounds(), std::vector<int>{7});
  EXPECT_EQ(store().menu_state, 1);
  EXPECT_FALSE(save_frame(false));
  EXPECT_TRUE(drew(kGlyphHandle + 58, 430, 0));  // Replay Save
  EXPECT_TRUE(drew(kGlyphHandle + 14, 490, 0));
  EXPECT_FALSE(save_press(false, kPadDown));
  EXPECT_FALSE(save_press(false, kPadDown));
  EXPECT_EQ(store().selected, 2);
  EXPECT_FALSE(save_press(false, kPadDecide));
  EXPECT_EQ(store().menu_state, 2);
  EXPECT_FALSE(save_frame(false));
  EXPECT_TRUE(drew(kMenu2Handle + 2, 200, 200));
  EXPECT_FALSE(save_press(false, kPadDecide));
  EXPECT_TRUE(store().naming);
  EXPECT_EQ(store().menu_state, 0);
  // The match is named apart from the slot, which keeps its run until END.
  ReplaySlot& named = store().staging;
  EXPECT_TRUE(named.captured_live);
  EXPECT_EQ(named.stage_cursor, 1);
  EXPECT_EQ(slot(2).stage_count, 2);
  EXPECT_FALSE(slot(2).captured_live);
  // Name it "A", then END.
  const auto wait_out_delay = [&](int last) {
    step_until([&] { return named.input_delay < last; }, [&] { EXPECT_FALSE(save_frame(false)); },
               kInputWaitLimit, "the name entry's input delay");
  };
  wait_out_delay(1);
  named.glyph_cursor = 40;
  EXPECT_FALSE(save_frame(false, kPadDecide));
  wait_out_delay(0);
  EXPECT_FALSE(save_frame(false, kPadPause));
  wait_out_delay(0);
  EXPECT_TRUE(save_frame(false, kPadDecide));
  EXPECT_FALSE(store().naming);
  ReplaySlot& s = slot(2);
  EXPECT_EQ(s.stage_count, 1);
  EXPECT_EQ(s.stage_cursor, 0);
  EXPECT_TRUE(s.captured_live);
  EXPECT_EQ(s.name[0], 40);
  // The file holds the replay as soon as it is named, while the game goes on.
  EXPECT_EQ(read_file(replay_file_name(2)), write_replay_slot(s, kFullEdition));
  EXPECT_FALSE(std::filesystem::exists(replay_file_name(2) + ".tmp"));

  game.reset();  // writes the files
  const std::vector<uint8_t> bytes = read_file(replay_file_name(2));
  ASSERT_GE(bytes.size(), 54u);
  EXPECT_EQ(i32_at(bytes, 0), 40);
  EXPECT_EQ(i32_at(bytes, 4), 76);
  EXPECT_EQ(i32_at(bytes, 32), 300);
  EXPECT_EQ(i32_at(bytes, 48), 1);
  make_menu_game();
  ReplaySlot& back = slot(2);
  EXPECT_EQ(replay_slot_status(back, kFullEdition), ReplaySlotStatus::Playable);
  EXPECT_EQ(back.stage_count, 1);
  EXPECT_TRUE(back.captured_live);
  EXPECT_EQ(back.seed[0], 123456789u);
  EXPECT_EQ(back.character[0][0], 3);
  EXPECT_EQ(back.character[0][1], 7);
  EXPECT_EQ(back.run_last[0][0], 4);
  EXPECT_EQ(back.run_bits[0][0][2], 4);
  EXPECT_EQ(back.run_bits[0][1][1], 8);
  EXPECT_EQ(back.run_lengths[0][1][1], 2);
}

// A slot takes its new replay only when the name entry ends with END: the
// game closed before that leaves the slot as it was, on disk and when the game
// reads it again.
TEST_F(ReplayMenuTest, ClosingTheGameDuringTheNameEntryLeavesTheSlotAsItWas) {
  enum class Before {
    Empty,
    Used,  // a run of two stages named "n..."
    // A file that will not read, a replay already saved into its slot (and
    // told as not saved): the slot holds that replay, the file is held.
    HeldAndSavedInto,
  };
  struct Case {
    const char* what;
    bool from_copy;  // the run save dialog, else the versus one
    Before before;
  };
  const Case cases[] = {
      {"a versus match over a used slot", false, Before::Used},
      {"a versus match over an empty slot", false, Before::Empty},
      {"a run over a used slot", true, Before::Used},
      {"a run over an empty slot", true, Before::Empty},
      {"a versus match over a held slot saved into before", false, Before::HeldAndSavedInto},
  };
  File old = two_stage_file();
  old.captured_live = 0;
  old.name[0] = 23;
  // Will not read, even for root: the process's own memory at address 0.
  const std::string unreadable = "/proc/self/mem";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("Replay");
    std::filesystem::create_directory("Replay");
    if (c.before == Before::Used) write_file(replay_file_name(2), bytes_of(old));
    if (c.before == Before::HeldAndSavedInto) std::filesystem::create_symlink(unreadable, replay_file_name(2));
    make_menu_game();
    record_versus_match();
    if (c.from_copy) {
      game->mode = kMatchModeArcade;
      store().run_slot->stage_cursor = 0;
      capture_stage_into_replay(*store().run_slot);
    }
    store().selected = 2;
    ReplaySlot& s = store().staging;
    const auto wait_for_the_entry = [&] {
      step_until([&] { return s.input_delay < 0; }, [&] { EXPECT_FALSE(save_frame(c.from_copy)); },
                 kInputWaitLimit, "the name entry's input delay");
    };
    if (c.before == Before::HeldAndSavedInto) {
      for (int i = 0; i < 3; ++i) EXPECT_FALSE(save_press(c.from_copy, kPadDecide));
      wait_for_the_entry();
      EXPECT_FALSE(save_frame(c.from_copy, kPadDecide));  // END, told as not saved
      ASSERT_STREQ(game->save_notice.text, "Could not save the replay: input/output error");
      EXPECT_FALSE(save_press(c.from_copy, kPadCancel));
      EXPECT_TRUE(save_frame(c.from_copy));
    }
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(save_press(c.from_copy, kPadDecide));
    ASSERT_TRUE(store().naming);
    // "A" typed; END never decided.
    wait_for_the_entry();
    s.glyph_cursor = 40;
    EXPECT_FALSE(save_frame(c.from_copy, kPadDecide));
    ASSERT_EQ(s.name[0], 40);
    game.reset();  // the window closed: the exit writes what changed

    switch (c.before) {
      case Before::Used:
        EXPECT_EQ(read_file(replay_file_name(2)), bytes_of(old));
        break;
      case Before::Empty:
        EXPECT_FALSE(std::filesystem::exists(replay_file_name(2)));
        break;
      case Before::HeldAndSavedInto:
        EXPECT_TRUE(std::filesystem::is_symlink(replay_file_name(2)));
        EXPECT_EQ(std::filesystem::read_symlink(replay_file_name(2)), unreadable);
        break;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Replay"), std::filesystem::directory_iterator()),
              c.before == Before::Empty ? 0 : 1)
        << "no other file written";
    make_menu_game();
    const bool used = c.before == Before::Used;
    EXPECT_EQ(replay_slot_status(slot(2), kFullEdition), used ? ReplaySlotStatus::Playable : ReplaySlotStatus::Empty);
    EXPECT_EQ(slot(2).name[0], used ? 23 : 75);
    EXPECT_EQ(slot(2).stage_count, used ? 2 : 0);
    game.reset();
  }
}

TEST_F(ReplayMenuTest, DecliningKeepsNoUnderTheCursorForTheNextPrompt) {
  make_menu_game();
  record_versus_match();
  EXPECT_FALSE(save_press(false, kPadDown));
  EXPECT_EQ(store().yes_no, 1);
  EXPECT_TRUE(save_press(false, kPadDecide));
  EXPECT_EQ(sounds(), std::vector<int>{7});
  EXPECT_EQ(store().menu_state, 0);
  headless::ClearLog();
  EXPECT_FALSE(save_frame(false));
  // No is plain, yes dimmed.
  EXPECT_TRUE(drew(kMenu2Handle + 9, 200, 200));
  EXPECT_TRUE(drew(kMenuHandle + 7, 200, 300));
  EXPECT_EQ(store().yes_no, 1);
  for (int i = 0; i < kReplaySlotCount; ++i) EXPECT_NE(slot(i).marker, 300);
}

TEST_F(ReplayMenuTest, CancelInTheSlotListEndsWithoutSavingOrSound) {
  make_menu_game();
  record_versus_match();
  save_press(false, kPadDecide);
  EXPECT_TRUE(save_press(false, kPadCancel));
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(store().menu_state, 0);
  EXPECT_EQ(store().yes_no, 0);
  for (int i = 0; i < kReplaySlotCount; ++i) EXPECT_NE(slot(i).marker, 300);
}

TEST_F(ReplayMenuTest, CancelAtThePromptsStepsBack) {
  make_menu_game();
  record_versus_match();
  EXPECT_TRUE(save_press(false, kPadCancel));
  EXPECT_EQ(sounds(), std::vector<int>{6});
  save_press(false, kPadDecide);
  save_press(false, kPadDecide);
  EXPECT_EQ(store().menu_state, 2);
  EXPECT_FALSE(save_press(false, kPadCancel));
  EXPECT_EQ(store().menu_state, 1);
  save_press(false, kPadDecide);
  save_press(false, kPadDown);
  EXPECT_FALSE(save_press(false, kPadDecide));  // no to this slot
  EXPECT_EQ(sounds(), std::vector<int>{7});
  EXPECT_EQ(store().menu_state, 1);
  EXPECT_NE(slot(0).marker, 300);
}

TEST_F(ReplayMenuTest, RunSaveDialogCopiesTheRunSlot) {
  make_menu_game();
  ReplaySlot& run = *store().run_slot;
  record_versus_match();
  game->mode = kMatchModeArcade;
  run.stage_cursor = 0;
  capture_stage_into_replay(run);
  game->match_seed = 42;
  game->players[1].character = 9;
  capture_stage_into_replay(run);
  ASSERT_EQ(run.stage_cursor, 2);
  store().selected = 9;
  save_press(true, kPadDecide);
  save_press(true, kPadDecide);
  save_press(true, kPadDecide);
  ASSERT_TRUE(store().naming);
  const ReplaySlot& named = store().staging;
  EXPECT_FALSE(named.captured_live);
  EXPECT_EQ(named.stage_cursor, 2);
  step_until([&] { return named.input_delay < 0; }, [&] { EXPECT_FALSE(save_frame(true)); }, kInputWaitLimit,
             "the name entry's input delay");
  EXPECT_TRUE(save_frame(true, kPadDecide));
  const ReplaySlot& s = slot(9);
  EXPECT_FALSE(s.captured_live);
  EXPECT_EQ(s.stage_count, 2);
  EXPECT_EQ(s.seed[1], 42u);
  EXPECT_EQ(s.character[1][1], 9);
  // It plays as a chain.
  game->scene = game->scene_id(Scene::ReplayMenu);
  store().input_delay = 0;
  menu_press(kPadDecide);
  menu_press(kPadDecide);
  menu_press(kPadDecide);
  EXPECT_EQ(game->mode, kMatchModeReplayChain);
  EXPECT_EQ(game->match_seed, 123456789u);
}

}  // namespace
