#include "shell/program.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "shell/config_file.h"
#include "shell/file_io.h"
#include "shell/game_state.h"
#include "shell/replay_store.h"
#include "shell/save_notice.h"
#include "shell/score_table.h"

FrameRate& process_frame_rate() {
  static FrameRate rate;
  return rate;
}

namespace {
constexpr uint32_t kFrameMs = 17;
// The display went away under the game: it ended as a close does, but not
// because the player closed it.
constexpr int kDisplayLostStatus = 1;
constexpr int32_t kSkipBelowRate = 50;

// Temporary files of a run killed while writing. Removed only once the
// platform has started, which means no other copy of the game is running and
// writing them right now.
void remove_stale_temporaries() {
  RemoveStaleTemporary(kConfigFileName);
  RemoveStaleTemporary(kScoreFile);
  for (int32_t i = 0; i < kReplaySlotCount; ++i) RemoveStaleTemporary(replay_file_name(i));
}

// Every picture and sound is found through the working folder.
constexpr const char* kAssetFolder = "Data";

// A picture that will not load draws nothing, so a game started from another
// folder would play on in black and silence without a word: say where it
// looked, and how to start it where it belongs.
void say_when_the_assets_are_missing() {
  std::error_code ec;
  if (std::filesystem::is_directory(kAssetFolder, ec)) return;
  std::string looked = std::filesystem::absolute(kAssetFolder, ec).string();
  if (ec) looked = kAssetFolder;
  std::fprintf(stderr, "kvorn: no asset folder %s; scripts/play.sh starts the game from the right place\n",
               looked.c_str());
}
}  // namespace

bool run_one_frame(GameState& game, FrameRate& rate, FrameHooks* hooks, int64_t frame_number) {
  if (hooks) hooks->begin_frame(game, frame_number);
  const uint32_t t0 = timeGetTime();
  ReadKeyboardSnapshot(game.keys);
  game.draw_frame = !game.frame_skip || rate.rate_frames % 2 == 0;
  // One way: once the machine has shown it cannot keep up, it stays skipping.
  if (rate.frame_rate < kSkipBelowRate && !game.in_scene(Scene::Loader)) game.frame_skip = true;
  if (game.draw_frame) ClearDrawTarget();
  note_scene_visit(game);
  if (game.scene >= 0 && game.scene < game.edition.scene_count) {
    const SceneHandler handler = game.scene_handlers[game.scene];
    (game.*handler)();
  }
  if (hooks) hooks->after_scene(game, frame_number);
  if (game.draw_frame) PresentFrame();

  const auto elapsed = static_cast<int32_t>(timeGetTime() - t0);
  rate.rate_frames += 1;
  if (elapsed < static_cast<int32_t>(kFrameMs)) {
    Sleep(kFrameMs - static_cast<uint32_t>(elapsed));
    rate.rate_ms += static_cast<int32_t>(kFrameMs);
  } else {
    rate.rate_ms += elapsed;
  }
  if (rate.rate_ms > 1000) {
    rate.frame_rate = rate.rate_frames * 1000 / rate.rate_ms;
    rate.rate_frames = 0;
    rate.rate_ms = 0;
  }
  if (hooks) hooks->end_frame(game, frame_number);
  return ProcessMessage() >= 0 && !game.quit_requested;
}

int run_program(const Edition& edition, FrameHooks* hooks) {
  // Like a failed start: nothing built, nothing written.
  if (!PrepareProcess()) return -1;
  auto* game = new GameState(edition);
  if (hooks) hooks->on_game_created(*game);
  FrameRate& rate = process_frame_rate();
  int64_t frame_number = 0;
  bool restarted = false;
  for (;;) {
    game->restart_requested = false;
    game->quit_requested = false;
    game->scene = game->scene_id(Scene::Loader);
    game->frame = 0;
    game->input_cooldown = 0;
    SetScreenMode(800, 600, 32, 60);
    SetWindowIcon(105);
    SetWindowTitle("Drizzlet");
    ChangeWindowMode(game->windowed ? 1 : 0);
    if (StartPlatform() == -1) {
      // A failed first start writes nothing; after a window-mode change the
      // session's settings, scores and replays are still worth keeping.
      if (restarted) game->write_files();
      game->free_records();
      delete game;
      return -1;
    }
    if (!restarted) {
      remove_stale_temporaries();
      say_when_the_assets_are_missing();
    }
    SetDrawTarget(kBackBuffer);
    SetColourKey(0, 0, 0);
    while (run_one_frame(*game, rate, hooks, frame_number)) ++frame_number;
    ++frame_number;
    StopPlatform();
    if (!game->restart_requested || DisplayLost()) break;
    restarted = true;
  }
  delete game;
  return DisplayLost() ? kDisplayLostStatus : 0;
}
