// Each scene whose save fails: what it tells, what it leaves on disk, and
// how it goes on once the notice is answered; and the notices as drawn over
// those scenes.
#include "save_notice_fixture.h"

namespace {

using namespace save_notice_test;

// ---- A replay that cannot be written --------------------------------------

TEST_F(SaveNoticeTest, ReplayNamedInTheVersusSaveDialogIsToldThenTheVersusMenuComes) {
  for (const bool blocked : {true, false}) {
    SCOPED_TRACE(blocked ? "blocked" : "writable");
    const std::string path = replay_file_name(2);
    const auto files_before = start_case(path, blocked);
    end_match(1, kMatchModeVersus, 0);
    step_until([&] { return game->frame == 149; }, [&] { step(); }, 200, "the save dialog");
    // Yes to saving, down to slot 2, yes to it.
    ReplayStore& store = *game->replays;
    for (const uint32_t bits : {kPadDecide, kPadDown, kPadDown, kPadDecide, kPadDecide}) press(bits);
    ASSERT_TRUE(store.naming);
    ReplaySlot& slot = store.slots[2];
    hold_pads(0);
    step_until([&] { return store.staging.input_delay < 0; }, [&] { step(); }, kInputWaitLimit, "the name entry");
    hold_pads(kPadDecide);  // END
    step();
    EXPECT_FALSE(store.naming);
    if (blocked) {
      EXPECT_EQ(notice_text(), "Could not save the replay: is a directory");
      EXPECT_EQ(game->frame, 149) << "the dialog still holds the result";
      EXPECT_EQ(text_lines_drawn(), 1);
      // Under the notice the name entry stays: the replay's blank name and
      // the glyph grid, whose first glyph is at (250, 494); not the slot
      // prompt, which shows the slot's line and no grid.
      step();
      EXPECT_EQ(text_lines_drawn(), 1);
      EXPECT_TRUE(drew(kGlyphHandleBase + 0, 250, 494)) << "the glyph grid";
      EXPECT_TRUE(drew(kGlyphHandleBase + kNameGlyphBlank, 50, 75)) << "the name's first glyph";
      dismiss_notice("Could not save the replay: is a directory", 40, kPadDown, game->scene_id(Scene::MatchResult));
      EXPECT_EQ(folder_files(), files_before);
    } else {
      EXPECT_EQ(notice_text(), "");
      EXPECT_EQ(text_lines_drawn(), 0);
      EXPECT_EQ(file_of(path), write_replay_slot(slot, kFullEdition));
    }
    // The versus menu, waiting out its cooldown; the dismissing Down moved nothing.
    EXPECT_EQ(game->frame, 150);
    EXPECT_EQ(game->input_cooldown, 29);
    EXPECT_TRUE(drew(kMenuHandleBase + 2, 200, 300));
    EXPECT_EQ(game->cursor, 0);
    // What was saved stays in memory, and the exit writes it once it can.
    EXPECT_EQ(slot.marker, kFullEdition.replay_stamp);
    EXPECT_EQ(slot.stage_count, 1);
    EXPECT_TRUE(slot.captured_live);
    const std::vector<uint8_t> saved = write_replay_slot(slot, kFullEdition);
    unblock_writes_to(path);
    game.reset();
    EXPECT_EQ(file_of(path), saved);
    std::filesystem::remove_all(kReplayFolder);
  }
}

// ---- A ranking that cannot be written -------------------------------------

// The ranking is kept when the score enters and again when it is named: a
// folder that refuses both is told once, over the name entry.
TEST_F(SaveNoticeTest, RankingIsToldOnceOverTheEntryOrOverTheTableThenTheTableIsBrowsed) {
  constexpr size_t kHollinNormal = 400;  // row 0, difficulty 1
  constexpr int32_t kNamed = 40;         // "A"
  struct Case {
    const char* what;
    bool blocked_on_entering;
    bool blocked_on_naming;
  };
  const Case cases[] = {
      {"writable", false, false},
      {"blocked throughout: told once, before the entry", true, true},
      {"blocked from the naming on: told over the table", false, true},
  };
  const char* const text = "Could not save the ranking: is a directory";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto files_at_start = start_case(kScoreFile, c.blocked_on_entering);
    // An arcade run on Normal lost at stage 4 with 12000 points, the
    // continue declined.
    game->difficulty = 1;
    end_match(0, kMatchModeArcade, 4);
    game->players[0].lives = 0;
    game->players[0].continues = 1;  // no save dialog
    game->stage_snapshot[1] = 12000;
    step_until([&] { return game->frame > 150 && game->input_cooldown < 0; }, [&] { step(); }, 300,
               "the continue prompt");
    press(kPadDown);
    step_until([&] { return game->input_cooldown < 0; }, [&] { step(); }, kInputWaitLimit, "the prompt");
    press(kPadDecide);
    ASSERT_TRUE(game->in_scene(Scene::Ranking));
    ScoreTable& t = *game->scores;
    ASSERT_TRUE(t.entering);
    const int32_t ranking = game->scene_id(Scene::Ranking);
    if (c.blocked_on_entering) {
      EXPECT_EQ(notice_text(), text);
      // Held over the name entry longer than its own delay; the press that
      // ends the notice types nothing.
      dismiss_notice(text, 40, kPadDecide, ranking);
      EXPECT_TRUE(t.entering);
      EXPECT_EQ(t.name_cursor, 0);
      EXPECT_EQ(t.input_delay, 29) << "the entry's own delay starts once the notice is gone";
      EXPECT_EQ(folder_files(), files_at_start);
    } else {
      EXPECT_EQ(notice_text(), "");
      EXPECT_EQ(int_at(file_of(kScoreFile), kHollinNormal), 12000);
    }
    if (c.blocked_on_naming) block_writes_to(kScoreFile);
    const auto files_before_naming = folder_files();
    // "A" typed, then Pause to END and END.
    const auto name_key = [&](uint32_t bits) {
      step_until([&] { return t.input_delay < 0; }, [&] { step(); }, kInputWaitLimit, "the name entry");
      hold_pads(bits);
      step();
      hold_pads(0);
    };
    t.glyph_cursor = kNamed;
    name_key(kPadDecide);
    ASSERT_EQ(t.name_cursor, 1);
    name_key(kPadPause);
    step_until([&] { return t.input_delay < 0; }, [&] { step(); }, kInputWaitLimit, "the name entry");
    hold_pads(kPadDecide);
    testing::internal::CaptureStderr();
    step();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              c.blocked_on_naming ? "kvorn: cannot write Score.dat: Is a directory\n" : "");
    EXPECT_FALSE(t.entering);
    hold_pads(0);
    if (c.blocked_on_naming && !c.blocked_on_entering) {
      EXPECT_EQ(notice_text(), text);
      // Over the table now; Cancel ends the notice, not the ranking.
      dismiss_notice(text, 10, kPadCancel, ranking);
    } else {
      // Told already in this visit, or saved: the table comes at once.
      EXPECT_EQ(notice_text(), "");
      step();
      EXPECT_EQ(text_lines_drawn(), 0);
      EXPECT_TRUE(drew(kGlyphHandleBase + 58, 270, 10)) << "the table's header";
    }
    if (c.blocked_on_naming) {
      EXPECT_EQ(folder_files(), files_before_naming);
    } else {
      EXPECT_EQ(int_at(file_of(kScoreFile), kHollinNormal + 80), kNamed);
    }
    step_until([&] { return t.input_delay < 0; }, [&] { step(); }, kInputWaitLimit, "the browsing");
    press(kPadCancel);
    EXPECT_TRUE(game->in_scene(Scene::Title));
    EXPECT_EQ(t.scores[0][1][0], 12000);
    EXPECT_EQ(t.names[0][1][0][0], kNamed);
    unblock_writes_to(kScoreFile);
    game.reset();
    EXPECT_EQ(int_at(file_of(kScoreFile), kHollinNormal), 12000);
    EXPECT_EQ(int_at(file_of(kScoreFile), kHollinNormal + 80), kNamed);
  }
}

// ---- Settings that cannot be written --------------------------------------

TEST_F(SaveNoticeTest, SettingsLeftInTheOptionsOrKeyConfigurationAreToldThenTheSceneIsLeft) {
  struct Case {
    const char* what;
    Scene scene;
    int32_t cursor;
    uint32_t leave;
    Scene next;
  };
  const Case cases[] = {
      {"options, Cancel", Scene::Options, 2, kPadCancel, Scene::Title},
      {"key configuration, back", Scene::KeyConfig, 11, kPadDecide, Scene::Options},
  };
  for (const Case& c : cases)
    for (const bool blocked : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (blocked ? ", blocked" : ", writable"));
      const auto files_before = start_case(kConfigFileName, blocked);
      game->scene = game->scene_id(c.scene);
      game->cursor = c.cursor;
      game->music_volume = 102;
      game->windowed = true;
      game->windowed_edit = false;
      testing::internal::CaptureStderr();
      press(c.leave);
      const std::string stderr_text = testing::internal::GetCapturedStderr();
      if (blocked) {
        EXPECT_EQ(stderr_text, "kvorn: cannot write config.dat: Is a directory\n");
        EXPECT_EQ(notice_text(), "Could not save the settings: is a directory");
        EXPECT_EQ(text_lines_drawn(), 1);
        // The new window mode is taken, but the platform restarts only once
        // the notice is gone.
        EXPECT_EQ(game->restart_requested, c.next == Scene::Title);
        EXPECT_FALSE(game->quit_requested);
        dismiss_notice("Could not save the settings: is a directory", 40, kPadUp, game->scene_id(c.scene));
        EXPECT_EQ(folder_files(), files_before);
      } else {
        EXPECT_EQ(stderr_text, "");
        EXPECT_EQ(notice_text(), "");
        EXPECT_EQ(text_lines_drawn(), 0);
        EXPECT_EQ(int_at(file_of(kConfigFileName), 1), 102);
        // The options keep the new window mode (full screen) in the file at once.
        EXPECT_EQ(file_of(kConfigFileName)[0], c.next == Scene::Title ? 0 : 1);
      }
      EXPECT_TRUE(game->in_scene(c.next));
      EXPECT_EQ(game->cursor, 0);
      // Leaving the options with another window mode restarts the platform.
      EXPECT_EQ(game->restart_requested, c.next == Scene::Title);
      EXPECT_EQ(game->quit_requested, c.next == Scene::Title);
      EXPECT_EQ(game->music_volume, 102);
      unblock_writes_to(kConfigFileName);
      game.reset();
      EXPECT_EQ(int_at(file_of(kConfigFileName), 1), 102);
    }
}

TEST_F(SaveNoticeTest, UnlockThatCannotBeKeptIsToldThenTheStoryGoesOn) {
  struct Case {
    const char* what;
    int32_t mode;
    int32_t difficulty;
    int32_t stage;
    int32_t unlocked;
    int32_t unlocked_after;
    int32_t story_phase;
  };
  const Case cases[] = {
      {"story stage won at the edge", kMatchModeStory, 1, 4, 4, 5, 2},
      {"Extra route cleared", kMatchModeExtra, kDifficultyExtra, 3, 10, 11, 3},
  };
  for (const Case& c : cases)
    for (const bool blocked : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (blocked ? ", blocked" : ", writable"));
      const auto files_before = start_case(kConfigFileName, blocked);
      game->unlocked_count = c.unlocked;
      game->difficulty = c.difficulty;
      end_match(1, c.mode, c.stage);
      game->players[0].continues = 0;
      step_until([&] { return game->frame > 150 && game->input_cooldown < 0; }, [&] { step(); }, 300,
                 "the wait for a key");
      press(kPadDecide);
      EXPECT_EQ(game->unlocked_count, c.unlocked_after);
      if (blocked) {
        EXPECT_EQ(notice_text(), "Could not save the settings: is a directory");
        dismiss_notice("Could not save the settings: is a directory", 40, kPadDecide,
                       game->scene_id(Scene::MatchResult));
        EXPECT_EQ(folder_files(), files_before);
      } else {
        EXPECT_EQ(notice_text(), "");
        EXPECT_EQ(int_at(file_of(kConfigFileName), 9), c.unlocked_after);
      }
      EXPECT_TRUE(game->in_scene(Scene::StoryDialogue));
      EXPECT_EQ(game->story_phase, c.story_phase);
      unblock_writes_to(kConfigFileName);
      game.reset();
      EXPECT_EQ(int_at(file_of(kConfigFileName), 9), c.unlocked_after);
    }
}

}  // namespace

// What a player meets most: a folder that is not writable. Where no file is
// there to write, or one the player may not write, the save is told as
// "permission denied"; a file the player may write is written in place,
// keeping its mode. Root writes there all the same, so this runs as a player.
void save_notice_test::SaveNoticeTest::saved_or_told_in_read_only_folders() {
  enum class There { Nothing, NotWritable, Writable };
  struct Case {
    const char* what;
    const char* read_only;
    bool replay_folder;
    SavedFile file;
    const char* path;
    There there;
  };
  const Case cases[] = {
      {"config.dat", ".", true, SavedFile::Settings, kConfigFileName, There::Nothing},
      {"config.dat not writable", ".", true, SavedFile::Settings, kConfigFileName, There::NotWritable},
      {"config.dat writable", ".", true, SavedFile::Settings, kConfigFileName, There::Writable},
      {"Score.dat", ".", true, SavedFile::Ranking, kScoreFile, There::Nothing},
      {"Score.dat not writable", ".", true, SavedFile::Ranking, kScoreFile, There::NotWritable},
      {"Score.dat writable", ".", true, SavedFile::Ranking, kScoreFile, There::Writable},
      {"a replay", kReplayFolder, true, SavedFile::Replay, "Replay/replay02.dat", There::Nothing},
      {"a replay not writable", kReplayFolder, true, SavedFile::Replay, "Replay/replay02.dat", There::NotWritable},
      {"a replay writable", kReplayFolder, true, SavedFile::Replay, "Replay/replay02.dat", There::Writable},
      {"a replay without its folder", ".", false, SavedFile::Replay, "Replay/replay02.dat", There::Nothing},
  };
  constexpr mode_t kTheirMode = 0640;
  // Longer than anything saved: what is written in place is cut to its length.
  const std::vector<uint8_t> old_bytes(40000, 'o');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.reset();
    std::filesystem::remove_all(kReplayFolder);
    std::filesystem::remove(kConfigFileName);
    std::filesystem::remove(kScoreFile);
    new_game();
    if (c.replay_folder) std::filesystem::create_directories(kReplayFolder);
    if (c.there != There::Nothing) {
      std::ofstream(c.path, std::ios::binary) << std::string(old_bytes.begin(), old_bytes.end());
      chmod(c.path, c.there == There::Writable ? kTheirMode : 0444);
    }
    struct stat before {};
    stat(c.path, &before);
    // What the game changed and saves: a volume, a score, a named replay.
    game->music_volume = 102;
    game->scores->scores[0][1][0] = 12000;
    ReplaySlot& slot = game->replays->slots[2];
    capture_stage_into_replay(slot);
    slot.stage_count = 1;
    const std::vector<uint8_t> bytes = c.file == SavedFile::Settings  ? encode_config(*game)
                                       : c.file == SavedFile::Ranking ? encode_score_table(*game->scores)
                                                                      : write_replay_slot(slot, kFullEdition);
    ASSERT_EQ(chmod(c.read_only, 0555), 0);
    WriteResult result;
    const std::string said = stderr_of([&] {
      result = c.file == SavedFile::Settings  ? write_config_file(*game)
               : c.file == SavedFile::Ranking ? save_score_file(*game->scores)
                                              : write_replay_file(*game->replays, 2);
    });
    chmod(c.read_only, 0755);
    const bool saved = c.there == There::Writable;
    EXPECT_EQ(result.error, saved ? 0 : EACCES);
    EXPECT_EQ(saved_or_noticed(*game, c.file, result), saved);
    const char* const words[] = {"replay", "ranking", "settings"};
    const std::string told = std::string("Could not save the ") + words[static_cast<int>(c.file)] + ": permission denied";
    EXPECT_EQ(notice_text(), saved ? "" : told);
    EXPECT_EQ(said, saved             ? ""
                    : c.replay_folder ? std::string("kvorn: cannot write ") + c.path + ": Permission denied\n"
                                      : "kvorn: cannot create Replay: Permission denied\n");
    EXPECT_FALSE(std::filesystem::exists(TemporaryPath(c.path)));
    if (c.there == There::Nothing) {
      EXPECT_FALSE(std::filesystem::exists(c.path));
      continue;
    }
    EXPECT_EQ(file_of(c.path), saved ? bytes : old_bytes);
    struct stat after {};
    stat(c.path, &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file itself, not a new one";
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  }

  // Through a scene: the options leave at once once the settings are in the
  // file, and keep the player until the notice is gone when they are not.
  for (const bool file_there : {false, true}) {
    SCOPED_TRACE(file_there ? "options, config.dat writable" : "options, no config.dat");
    game.reset();
    std::filesystem::remove(kConfigFileName);
    if (file_there) std::ofstream(kConfigFileName) << "old";
    new_game();
    game->scene = game->scene_id(Scene::Options);
    game->music_volume = 153;
    ASSERT_EQ(chmod(".", 0555), 0);
    press(kPadCancel);
    chmod(".", 0755);
    if (file_there) {
      EXPECT_EQ(notice_text(), "");
      EXPECT_TRUE(game->in_scene(Scene::Title));
      EXPECT_EQ(int_at(file_of(kConfigFileName), 1), 153);
    } else {
      EXPECT_EQ(notice_text(), "Could not save the settings: permission denied");
      EXPECT_TRUE(game->in_scene(Scene::Options));
    }
  }

  // And at exit: a changed option and a saved replay reach their files.
  game.reset();
  std::filesystem::create_directories(kReplayFolder);
  std::ofstream(kConfigFileName) << "old";
  std::ofstream(replay_file_name(4)) << "old";
  new_game();
  game->music_volume = 51;
  capture_stage_into_replay(game->replays->slots[4]);
  game->replays->slots[4].stage_count = 1;
  const std::vector<uint8_t> replay = write_replay_slot(game->replays->slots[4], kFullEdition);
  ASSERT_EQ(chmod(".", 0555), 0);
  ASSERT_EQ(chmod(kReplayFolder, 0555), 0);
  game.reset();
  chmod(kReplayFolder, 0755);
  chmod(".", 0755);
  EXPECT_EQ(int_at(file_of(kConfigFileName), 1), 51);
  EXPECT_EQ(file_of(replay_file_name(4)), replay);
}

namespace {

using namespace save_notice_test;

TEST_F(SaveNoticeTest, ReadOnlyFoldersAreToldAsPermissionDeniedUnlessTheFileIsThePlayers) {
  if (!suite_is_root()) {
    saved_or_told_in_read_only_folders();
    return;
  }
  // The checks run in a child that gives root up for the player, who owns
  // the working folder.
  give_to_player(".");
  EXPECT_EXIT(
      {
        if (!become_player()) std::_Exit(2);
        saved_or_told_in_read_only_folders();
        std::_Exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// ---- The notices as the player sees them (see support/screenshot_session.h) --

// A notice as its rules lay it out over the scene under it: one line of
// letters 12 pixels wide (all these fit in the 720 a line may take), padded 24
// across and 16 down in a line of 32, centred on the screen; a box of #101018
// with a one-pixel border of #D0D0D0, the text centred in it in white with a
// black edge at size 24, smooth. Nothing outside the box changes: the scene's
// own frame and the kit's lettering are the pixels to expect, exactly.
ExpectedScreen notice_over(const ExpectedScreen& scene, const std::string& text) {
  const int text_width = static_cast<int>(text.size()) * 12;
  EXPECT_LE(text_width, 720) << text;
  const int width = text_width + 2 * 24;
  const int height = 32 + 2 * 16;
  const int left = (800 - width) / 2;
  const int top = (600 - height) / 2;
  // The lettering as the kit draws it over the box's colour.
  ClearDrawTarget();
  DrawRectangle(left, top, left + width, top + height, 0x101018, 1);
  SetTextStyle(2);
  SetTextSize(24);
  DrawTextLine(left + 24, top + 16 + (32 - 24) / 2, text.c_str(), 0xFFFFFF, 0x000000);
  PresentFrame();
  ExpectedScreen expected = scene;
  expected.copy(ExpectedScreen::presented(), left, top, left + width, top + height);
  expected.fill(left, top, left + width, top + 1, 0xD0D0D0);
  expected.fill(left, top + height - 1, left + width, top + height, 0xD0D0D0);
  expected.fill(left, top, left + 1, top + height, 0xD0D0D0);
  expected.fill(left + width - 1, top, left + width, top + height, 0xD0D0D0);
  return expected;
}

// Each of the three notices over the scene that could not save: the replay's
// over its name entry, the ranking's over the new entry, the settings' over
// the options. Every file's write fails on a folder at its temporary name.
TEST(SaveNoticeScreens, EachNoticeShowsItsBoxAndTextOverTheSceneThatCouldNotSave) {
  ScreenshotSession session;
  ASSERT_TRUE(session.started());
  GameState& game = session.game();
  const std::string replay = replay_file_name(14);
  for (const std::string& path : {replay, std::string(kScoreFile), std::string(kConfigFileName)})
    block_writes_to(path);
  const auto press = [&](uint32_t bits) {
    headless::SetPadBits(1, bits);
    session.frame();
    headless::SetPadBits(1, 0);
  };
  // The notice the failed save raised, over the scene as it showed without it.
  const auto expect_notice = [&](const ExpectedScreen& expected, const char* text, const char* picture) {
    session.keep(picture);
    EXPECT_STREQ(game.save_notice.text, text);
    EXPECT_TRUE(expected.shown(0));
    game.save_notice = SaveNotice{};
  };

  {
    SCOPED_TRACE("the replay");
    const char* const text = "Could not save the replay: is a directory";
    ReplayStore& store = *game.replays;
    // The replay under its name entry, which names it apart from slot 14.
    ReplaySlot& slot = store.staging;
    capture_stage_into_replay(slot);
    slot.name[0] = 40;  // "A"
    slot.name_cursor = 1;
    slot.input_delay = 0;
    store.selected = 14;
    store.naming = true;
    // Opened with nothing held (a key already down when a dialog opens does
    // not count): the name entry alone.
    ReadKeyboardSnapshot(game.keys);
    ClearDrawTarget();
    EXPECT_FALSE(run_replay_save_menu(game));
    PresentFrame();
    const ExpectedScreen expected = notice_over(ExpectedScreen::presented(), text);
    ClearDrawTarget();
    headless::SetPadBits(1, kPadDecide);
    ReadKeyboardSnapshot(game.keys);
    EXPECT_FALSE(run_replay_save_menu(game));
    headless::SetPadBits(1, 0);
    PresentFrame();
    expect_notice(expected, text, "save_notice_replay.png");
  }
  {
    SCOPED_TRACE("the ranking");
    const char* const text = "Could not save the ranking: is a directory";
    game.difficulty = 1;
    game.players[0].character = 0;
    game.players[0].score = 2000000;
    ASSERT_TRUE(insert_high_score(*game.scores, game.players[0]));
    game.scene = game.scene_id(Scene::Ranking);
    // The entry as it shows without the notice, then with it.
    const int32_t counter = game.bg_counter;
    const SaveNotice notice = game.save_notice;
    game.save_notice = SaveNotice{};
    session.frame();
    const ExpectedScreen expected = notice_over(ExpectedScreen::presented(), text);
    game.save_notice = notice;
    game.bg_counter = counter;
    session.frame();
    expect_notice(expected, text, "save_notice_ranking.png");
  }
  {
    SCOPED_TRACE("the settings");
    const char* const text = "Could not save the settings: is a directory";
    game.scene = game.scene_id(Scene::Options);
    game.cursor = 0;
    game.windowed_edit = game.windowed;
    const int32_t counter = game.bg_counter;
    session.frame();
    const ExpectedScreen expected = notice_over(ExpectedScreen::presented(), text);
    press(kPadCancel);
    game.bg_counter = counter;
    session.frame();
    expect_notice(expected, text, "save_notice_settings.png");
  }
  for (const std::string& path : {replay, std::string(kScoreFile), std::string(kConfigFileName)})
    unblock_writes_to(path);
}


}  // namespace
