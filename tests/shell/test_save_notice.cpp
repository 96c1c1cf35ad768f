#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "battle/player.h"
#include "platform/platform.h"
#include "shell/config_file.h"
#include "shell/file_io.h"
#include "shell/game_state.h"
#include "shell/match_result.h"
#include "shell/match_scenes.h"
#include "shell/program.h"
#include "shell/replay_menus.h"
#include "shell/replay_store.h"
#include "shell/save_notice.h"
#include "shell/score_table.h"
#include "support/bounded_wait.h"
#include "support/expected_screen.h"
#include "support/headless_game.h"
#include "support/pad_bits.h"
#include "support/player_user.h"
#include "support/screenshot_session.h"
#include "support/whole_file.h"

namespace {

constexpr int kKeyZ = 44;
constexpr int32_t kMenuHandleBase = 9500;   // + SystemMenu cell
constexpr int32_t kGlyphHandleBase = 9600;  // + glyph code

// A folder where the write's temporary file has to go: the write fails with
// "Is a directory" for every user, root included. The file inside keeps the
// start-up clean-up of temporary files from taking it away.
void block_writes_to(const std::string& path) {
  std::filesystem::create_directories(TemporaryPath(path));
  std::ofstream(TemporaryPath(path) + "/keep") << "x";
}
void unblock_writes_to(const std::string& path) { std::filesystem::remove_all(TemporaryPath(path)); }

// Every file under the working folder with its bytes, the blocking folders
// left out.
std::map<std::string, std::vector<uint8_t>> folder_files() {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    if (!entry.is_regular_file() || entry.path().filename() == "keep") continue;
    std::vector<uint8_t> bytes;
    read_whole_file(entry.path().string(), bytes);
    files[entry.path().string()] = bytes;
  }
  return files;
}

std::vector<uint8_t> file_of(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(read_whole_file(path, bytes)) << path;
  return bytes;
}

int32_t int_at(const std::vector<uint8_t>& bytes, size_t at) {
  if (at + 4 > bytes.size()) return -1;
  return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
}

// What a step says on stderr, caught without the test framework's capture,
// which a death test's child already holds.
template <typename Step>
std::string stderr_of(const Step& step) {
  std::fflush(stderr);
  std::FILE* const caught = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(caught), STDERR_FILENO);
  step();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(caught);
  for (int ch; (ch = std::fgetc(caught)) != EOF;) text += static_cast<char>(ch);
  std::fclose(caught);
  return text;
}

class SaveNoticeTest : public HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    headless::ClearKeys();
    hold_pads(0);
  }
  GameState& new_game() {
    headless::ClearKeys();
    hold_pads(0);
    GameState& g = make_game(kFullEdition);
    for (int32_t i = 0; i < 12; ++i) g.images[110][i] = kMenuHandleBase + i;
    for (int32_t i = 0; i < 80; ++i) g.images[130][i] = kGlyphHandleBase + i;
    return g;
  }
  // A fresh game over the files a first run leaves, with a Replay folder
  // holding two replays, writes to `path` failing when `blocked`; returns the
  // folder's files as they are then.
  std::map<std::string, std::vector<uint8_t>> start_case(const std::string& path, bool blocked) {
    game.reset();
    for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
    std::filesystem::create_directories(kReplayFolder);
    new_game();
    for (const int32_t i : {2, 5}) {
      ReplaySlot& slot = game->replays->slots[i];
      slot.marker = kFullEdition.replay_stamp;
      slot.name[0] = 40 + i;
      EXPECT_TRUE(write_replay_file(*game->replays, i).ok());
    }
    EXPECT_TRUE(write_config_file(*game).ok());
    EXPECT_TRUE(save_score_file(*game->scores).ok());
    game.reset();
    new_game();
    if (blocked) block_writes_to(path);
    return folder_files();
  }
  void hold_pads(uint32_t pad1, uint32_t pad2 = 0) {
    headless::SetPadBits(1, pad1);
    headless::SetPadBits(2, pad2);
  }
  void read_keys() { ReadKeyboardSnapshot(game->keys); }
  // One frame of the game's own loop, its drawing logged.
  void step() {
    headless::ClearLog();
    run_one_frame(*game, rate_, nullptr, frame_number_++);
  }
  // One frame with pad 1 pressed, after a frame without it; released after.
  void press(uint32_t bits) {
    hold_pads(0);
    step();
    hold_pads(bits);
    step();
    hold_pads(0);
  }
  // One frame of the notice alone: its step, then its drawing, logged.
  SaveNoticeStep notice_frame() {
    read_keys();
    const SaveNoticeStep step = step_save_notice(*game);
    headless::ClearLog();
    draw_save_notice(*game);
    return step;
  }
  // A save in a folder the player may not write: told as "permission denied",
  // or written in place where the file is the player's to write.
  void saved_or_told_in_read_only_folders();
  // What the player sees of the notice: the text, and whether this frame drew it.
  std::string notice_text() const { return game->save_notice.text; }
  int text_lines_drawn() const {
    int n = 0;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "DrawTextLine") ++n;
    return n;
  }
  bool drew(int handle, int x, int y) const {
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "DrawImage" && e.handle == handle && e.x == x && e.y == y) return true;
    return false;
  }
  // Holds the scene for `frames` frames with nothing new pressed, checking the
  // notice shows all along, then presses `bits` on pad 1: the notice goes but
  // the scene waits until the press is released, and then goes on.
  void dismiss_notice(const std::string& text, int frames, uint32_t bits, int32_t held_scene) {
    hold_pads(0);
    for (int i = 0; i < frames; ++i) {
      step();
      ASSERT_EQ(game->scene, held_scene) << "frame " << i << " of the notice";
      ASSERT_EQ(notice_text(), text);
      ASSERT_EQ(text_lines_drawn(), 1) << "frame " << i << " of the notice";
    }
    hold_pads(bits);
    step();
    step();
    EXPECT_EQ(game->scene, held_scene) << "the press is still down";
    EXPECT_EQ(text_lines_drawn(), 0) << "the notice went with the press";
    hold_pads(0);
    step();
    EXPECT_EQ(notice_text(), "");
  }
  FrameRate rate_;
  int64_t frame_number_ = 0;
  // A versus-rules match that `loser` loses; the result scene takes over at
  // frame 0, in `mode` at `stage`.
  void end_match(int loser, int32_t mode, int32_t stage) {
    start_versus_match_for_test(*game, game->unlock_order[0], game->unlock_order[1]);
    step_until([&] { return game->in_scene(Scene::Match); }, [&] { step(); }, kSceneWaitLimit, "the match");
    game->players[loser].defeat_pending = true;
    step_until([&] { return game->in_scene(Scene::MatchResult); }, [&] { step(); }, kSceneWaitLimit,
               "the result scene");
    game->mode = mode;
    game->stage = stage;
  }
};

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

// What a player meets most: a folder that is not writable. Where no file is
// there to write, or one the player may not write, the save is told as
// "permission denied"; a file the player may write is written in place,
// keeping its mode. Root writes there all the same, so this runs as a player.
void SaveNoticeTest::saved_or_told_in_read_only_folders() {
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
