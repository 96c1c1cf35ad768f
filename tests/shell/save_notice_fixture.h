// The failed-save notice's tests: a game on the headless platform in a
// folder of its own, with the frame loop's own frames, stand-in handles for
// the system menu and the glyph sheet, and writes that can be made to fail.
#pragma once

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
#include "support/draw_log.h"
#include "support/expected_screen.h"
#include "support/headless_game.h"
#include "support/pad_bits.h"
#include "support/player_user.h"
#include "support/screenshot_session.h"
#include "support/whole_file.h"

namespace save_notice_test {

constexpr int kKeyZ = 44;
constexpr int32_t kMenuHandleBase = 9500;   // + SystemMenu cell
constexpr int32_t kGlyphHandleBase = 9600;  // + glyph code

// A folder where the write's temporary file has to go: the write fails with
// "Is a directory" for every user, root included. The file inside keeps the
// start-up clean-up of temporary files from taking it away.
inline void block_writes_to(const std::string& path) {
  std::filesystem::create_directories(TemporaryPath(path));
  std::ofstream(TemporaryPath(path) + "/keep") << "x";
}
inline void unblock_writes_to(const std::string& path) { std::filesystem::remove_all(TemporaryPath(path)); }

// Every file under the working folder with its bytes, the blocking folders
// left out.
inline std::map<std::string, std::vector<uint8_t>> folder_files() {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    if (!entry.is_regular_file() || entry.path().filename() == "keep") continue;
    std::vector<uint8_t> bytes;
    read_whole_file(entry.path().string(), bytes);
    files[entry.path().string()] = bytes;
  }
  return files;
}

inline std::vector<uint8_t> file_of(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(read_whole_file(path, bytes)) << path;
  return bytes;
}

inline int32_t int_at(const std::vector<uint8_t>& bytes, size_t at) {
  if (at + 4 > bytes.size()) return -1;
  return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
}

// What a step says on stderr, caught without the test framework's capture,
// which a death test's child already holds.
template <typename Step>
inline std::string stderr_of(const Step& step) {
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

}  // namespace save_notice_test
