// The failed-save notice itself: what it says, what ends it, when a file is
// told again, how it is drawn, and the writers' reasons it tells.
#include "save_notice_fixture.h"

namespace {

using namespace save_notice_test;

// ---- The notice itself ----------------------------------------------------

TEST_F(SaveNoticeTest, NamesTheFileAndTheSystemsReasonInTheGamesWords) {
  struct Case {
    SavedFile file;
    int error;
    const char* text;
  };
  const Case cases[] = {
      {SavedFile::Replay, EACCES, "Could not save the replay: permission denied"},
      {SavedFile::Ranking, EISDIR, "Could not save the ranking: is a directory"},
      {SavedFile::Settings, ENOSPC, "Could not save the settings: no space left on device"},
      {SavedFile::Settings, EROFS, "Could not save the settings: read-only file system"},
  };
  new_game();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(saved_or_noticed(*game, c.file, WriteResult{c.error}));
    EXPECT_EQ(notice_text(), c.text);
    game->save_notice = SaveNotice{};
  }
  EXPECT_TRUE(saved_or_noticed(*game, SavedFile::Replay, WriteResult{}));
  EXPECT_EQ(notice_text(), "");
  EXPECT_EQ(step_save_notice(*game), SaveNoticeStep::None);
}

TEST_F(SaveNoticeTest, KeysOfTheSaveDoNotEndItAFreshPressDoesOnceEveryKeyIsUp) {
  struct Case {
    const char* what;
    int key;
    uint32_t pad1;
    uint32_t pad2;
    // Z, one of the keys that saved, is still down through the press and
    // after it: the scene waits for it too.
    bool saving_key_kept;
  };
  const Case cases[] = {
      {"the key that saved, pressed again", kKeyZ, 0, 0, false},
      {"a button of pad 1", -1, kPadCancel, 0, false},
      {"a direction of pad 2", -1, 0, kPadDown, false},
      {"a button of pad 1, the saving key kept down", -1, kPadCancel, 0, true},
      {"a direction of pad 1, the saving key kept down", -1, kPadLeft, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    new_game();
    // Z and pad 1's Decide made the save and are still down.
    headless::SetKey(kKeyZ, true);
    hold_pads(kPadDecide);
    read_keys();
    ASSERT_FALSE(saved_or_noticed(*game, SavedFile::Replay, WriteResult{EACCES}));
    for (int i = 0; i < 10; ++i) {
      ASSERT_EQ(notice_frame(), SaveNoticeStep::Holding);
      ASSERT_EQ(text_lines_drawn(), 1);
    }
    if (!c.saving_key_kept) headless::ClearKeys();
    hold_pads(0);
    EXPECT_EQ(notice_frame(), SaveNoticeStep::Holding);
    EXPECT_EQ(text_lines_drawn(), 1);
    if (c.key >= 0) headless::SetKey(c.key, true);
    hold_pads(c.pad1, c.pad2);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(notice_frame(), SaveNoticeStep::Holding);
      EXPECT_EQ(text_lines_drawn(), 0) << "gone with the press";
    }
    hold_pads(0);
    if (c.saving_key_kept) {
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(notice_frame(), SaveNoticeStep::Holding) << "Z is still down";
        EXPECT_EQ(text_lines_drawn(), 0);
      }
    }
    headless::ClearKeys();
    EXPECT_EQ(notice_frame(), SaveNoticeStep::Ended);
    EXPECT_EQ(step_save_notice(*game), SaveNoticeStep::None);
    EXPECT_EQ(notice_text(), "");
  }
}

// The notice has no time-out: a player who looks away finds it still there,
// around three seconds (180 frames) on and far beyond.
TEST_F(SaveNoticeTest, StaysUntilAFreshPressHoweverLongItWaits) {
  struct Case {
    int frames;
    bool key_held;  // the saving key, held throughout
  };
  const Case cases[] = {{179, false}, {180, false}, {181, false}, {1000, false}, {180, true}, {1000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames" << (c.key_held ? ", the saving key held" : ""));
    new_game();
    headless::SetKey(kKeyZ, c.key_held);
    read_keys();
    ASSERT_FALSE(saved_or_noticed(*game, SavedFile::Settings, WriteResult{EACCES}));
    for (int frame = 1; frame <= c.frames; ++frame) {
      ASSERT_EQ(notice_frame(), SaveNoticeStep::Holding) << "frame " << frame;
      ASSERT_EQ(text_lines_drawn(), 1) << "frame " << frame;
    }
    EXPECT_EQ(notice_text(), "Could not save the settings: permission denied");
    headless::ClearKeys();
    EXPECT_EQ(notice_frame(), SaveNoticeStep::Holding) << "letting go is no press";
    EXPECT_EQ(text_lines_drawn(), 1);
    hold_pads(kPadUp);
    EXPECT_EQ(notice_frame(), SaveNoticeStep::Holding);
    EXPECT_EQ(text_lines_drawn(), 0);
    hold_pads(0);
    EXPECT_EQ(notice_frame(), SaveNoticeStep::Ended);
  }
}

// A file's failure is told once in a visit of a scene; a later failure of the
// same file in that visit is not put up again. Another file, or a new visit,
// is told. Scenes are entered here as the frame loop notes them.
TEST_F(SaveNoticeTest, AFileIsToldOncePerVisitOfAScene) {
  struct Case {
    const char* what;
    Scene put_up_in;  // the first failure
    SavedFile first;
    Scene shown_in;   // where it is answered
    Scene via;        // run after it is answered
    Scene second_in;  // the second failure
    SavedFile second;
    bool told_again;
  };
  const Case cases[] = {
      {"the ranking kept on entering, then on naming", Scene::MatchResult, SavedFile::Ranking, Scene::Ranking,
       Scene::Ranking, Scene::Ranking, SavedFile::Ranking, false},
      {"the settings twice in one visit of the options", Scene::Options, SavedFile::Settings, Scene::Options,
       Scene::Options, Scene::Options, SavedFile::Settings, false},
      {"another file in the same visit", Scene::Ranking, SavedFile::Ranking, Scene::Ranking, Scene::Ranking,
       Scene::Ranking, SavedFile::Settings, true},
      {"the options left for the title and entered again", Scene::Options, SavedFile::Settings, Scene::Options,
       Scene::Title, Scene::Options, SavedFile::Settings, true},
      {"the ranking left, the next run's score entering", Scene::StoryDialogue, SavedFile::Ranking, Scene::Ranking,
       Scene::Title, Scene::MatchResult, SavedFile::Ranking, true},
  };
  const auto enter = [&](Scene scene) {
    game->scene = game->scene_id(scene);
    note_scene_visit(*game);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    new_game();
    enter(c.put_up_in);
    ASSERT_FALSE(saved_or_noticed(*game, c.first, WriteResult{EACCES}));
    enter(c.shown_in);
    ASSERT_EQ(notice_frame(), SaveNoticeStep::Holding);
    hold_pads(kPadDecide);
    ASSERT_EQ(notice_frame(), SaveNoticeStep::Holding);
    hold_pads(0);
    ASSERT_EQ(notice_frame(), SaveNoticeStep::Ended);
    enter(c.via);
    enter(c.second_in);
    EXPECT_EQ(saved_or_noticed(*game, c.second, WriteResult{EACCES}), !c.told_again);
    EXPECT_EQ(notice_text().empty(), !c.told_again);
    EXPECT_EQ(step_save_notice(*game), c.told_again ? SaveNoticeStep::Holding : SaveNoticeStep::None);
  }
}

TEST_F(SaveNoticeTest, DrawnOnDrawnFramesInADarkBoxInTheMiddleOfTheScreen) {
  struct Case {
    int error;
    int lines;
  };
  // A reason too long for one line goes on a second one.
  for (const Case& c : {Case{EACCES, 1}, Case{EILSEQ, 2}}) {
    SCOPED_TRACE(c.error);
    new_game();
    saved_or_noticed(*game, SavedFile::Settings, WriteResult{c.error});
    game->draw_frame = false;
    headless::ClearLog();
    draw_save_notice(*game);
    EXPECT_TRUE(headless::Log().empty());

    game->draw_frame = true;
    ClearDrawTarget();
    DrawRectangle(0, 0, 800, 600, 0xFFFFFF, 1);  // the brightest scene there is
    headless::ClearLog();
    draw_save_notice(*game);
    PresentFrame();
    ASSERT_FALSE(headless::Log().empty());
    const headless::LogEntry box = headless::Log().front();
    ASSERT_EQ(box.op, "DrawRectangle");
    EXPECT_NEAR(box.x + box.a, 800, 1);  // centred
    EXPECT_NEAR(box.y + box.b, 600, 1);
    EXPECT_GE(box.x, 0);
    EXPECT_LE(box.a, 800);
    EXPECT_EQ(text_lines_drawn(), c.lines);
    for (const headless::LogEntry& e : headless::Log()) {
      if (e.op != "DrawTextLine") continue;
      EXPECT_GT(e.x, box.x);
      EXPECT_GT(e.y, box.y);
      EXPECT_LT(e.y, box.b);
    }
    int lit = 0;
    for (int x = box.x + 2; x < box.a - 2; ++x)
      for (int y = box.y + 2; y < box.b - 2; ++y) {
        const uint32_t p = headless::PixelAt(x, y);
        if ((p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0) ++lit;
      }
    // Light letters on a dark ground: the box is mostly dark, the text lit.
    const int area = (box.a - box.x - 4) * (box.b - box.y - 4);
    EXPECT_GT(lit, 50);
    EXPECT_LT(lit, area / 3);
    const uint32_t corner = headless::PixelAt(box.x + 3, box.y + 3);
    EXPECT_LT(corner >> 16 & 0xFF, 0x40u);
    EXPECT_LT(corner & 0xFF, 0x40u);
  }
}

// Letters are 12 pixels wide and a line may take 720 (the screen less a margin
// of 16 and a padding of 24 on each side): a text of 60 letters still fits on
// one line, one of 61 is broken after its colon. The box is the widest line
// plus the padding, 32 pixels a line plus 16 above and below, centred.
TEST_F(SaveNoticeTest, ATextOfExactlyTheWidestLineStaysOnOneLine) {
  const std::string head = "Could not save the settings: ";  // 29 letters
  struct Case {
    size_t letters;
    int lines;
    int left, top, right, bottom;  // the box
    int first_text_x, first_text_y;
    int last_text_x;
  };
  const Case kCases[] = {
      {60, 1, 16, 268, 784, 332, 40, 288, 40},
      // "...settings:" (28) over the 32 letters of the reason.
      {61, 2, 184, 252, 616, 348, 232, 272, 208},
      // A reason of 70 letters is wider than a line may be: the box stays at
      // the widest line and the text starts at its padding.
      {99, 2, 16, 252, 784, 348, 232, 272, 40},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.letters);
    new_game();
    saved_or_noticed(*game, SavedFile::Settings, WriteResult{EACCES});
    const std::string text = head + std::string(c.letters - head.size(), 'x');
    std::snprintf(game->save_notice.text, sizeof game->save_notice.text, "%s", text.c_str());
    game->draw_frame = true;
    headless::ClearLog();
    draw_save_notice(*game);
    ASSERT_EQ(text_lines_drawn(), c.lines);
    const headless::LogEntry box = headless::Log().front();
    ASSERT_EQ(box.op, "DrawRectangle");
    EXPECT_EQ(box.x, c.left);
    EXPECT_EQ(box.y, c.top);
    EXPECT_EQ(box.a, c.right);
    EXPECT_EQ(box.b, c.bottom);
    std::vector<headless::LogEntry> lines;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "DrawTextLine") lines.push_back(e);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().x, c.first_text_x);
    EXPECT_EQ(lines.front().y, c.first_text_y);
    EXPECT_EQ(lines.back().x, c.last_text_x);
  }
}

// ---- The writers ------------------------------------------------------------

// Each writer of a file kept at once says why it failed, and still says so on
// stderr; one that succeeds says nothing.
TEST_F(SaveNoticeTest, WritersReportTheReasonTheyFailed) {
  struct Case {
    const char* what;
    const char* blocked;  // the temporary file of this one is a folder
    bool file_for_replay_folder;
    WriteResult (*write)(GameState&);
    int error;
    const char* stderr_line;
  };
  const auto config = [](GameState& g) { return write_config_file(g); };
  const auto scores = [](GameState& g) { return save_score_file(*g.scores); };
  const auto replay = [](GameState& g) { return write_replay_file(*g.replays, 3); };
  const Case cases[] = {
      {"config.dat", "config.dat", false, config, EISDIR, "kvorn: cannot write config.dat: Is a directory\n"},
      {"Score.dat", "Score.dat", false, scores, EISDIR, "kvorn: cannot write Score.dat: Is a directory\n"},
      {"a replay", "Replay/replay03.dat", false, replay, EISDIR,
       "kvorn: cannot write Replay/replay03.dat: Is a directory\n"},
      {"a replay where a file stands for the folder", nullptr, true, replay, ENOTDIR,
       "kvorn: cannot create Replay: Not a directory\n"},
      {"config.dat, writable", nullptr, false, config, 0, ""},
      {"a replay, writable", nullptr, false, replay, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    new_game();
    std::filesystem::remove_all(kReplayFolder);
    if (c.blocked != nullptr) block_writes_to(c.blocked);
    if (c.file_for_replay_folder) std::ofstream(kReplayFolder) << "x";
    testing::internal::CaptureStderr();
    const WriteResult result = c.write(*game);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderr_line);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.ok(), c.error == 0);
    if (c.blocked != nullptr) unblock_writes_to(c.blocked);
    std::filesystem::remove_all(kReplayFolder);
  }
}


}  // namespace
