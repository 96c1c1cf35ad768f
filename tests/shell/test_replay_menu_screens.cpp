// Screenshots of the replay menu and the name entry with whatever assets lie
// in the folder named by KVORN_SCREENSHOT_ASSETS (for instance the stand-in
// set of kvorn-assetgen); skipped without it. The pictures are written into
// KVORN_SCREENSHOT_OUT (default: the asset folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/replay_menus.h"
#include "shell/replay_store.h"

namespace {

void frame(GameState& game) {
  ReadKeyboardSnapshot(game.keys);
  game.draw_frame = true;
  ClearDrawTarget();
  const SceneHandler handler = game.scene_handlers[game.scene];
  (game.*handler)();
  PresentFrame();
}

TEST(ReplayMenuScreens, SlotListAndNameEntry) {
  const char* assets = std::getenv("KVORN_SCREENSHOT_ASSETS");
  if (assets == nullptr) GTEST_SKIP() << "KVORN_SCREENSHOT_ASSETS not set";
  const char* out_env = std::getenv("KVORN_SCREENSHOT_OUT");
  const std::filesystem::path out = out_env != nullptr ? out_env : assets;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(assets);
  SelectBackend(Backend::Headless);
  ASSERT_EQ(StartPlatform(), 0);
  {
    auto game = std::make_unique<GameState>(kFullEdition);
    for (int i = 0; i < 400 && game->in_scene(Scene::Loader); ++i) frame(*game);
    ReplaySlot& named = game->replays->slots[2];
    game->players[0].character = 1;
    game->players[1].character = 4;
    capture_stage_into_replay(named);
    const int32_t name[8] = {45, 17, 20, 24, 24, 20, 14, 76};
    std::copy(std::begin(name), std::end(name), named.name);
    named.stage_count = 1;
    named.stage_cursor = 0;
    game->replays->selected = 2;
    game->scene = game->scene_id(Scene::ReplayMenu);
    frame(*game);
    EXPECT_TRUE(headless::SaveScreenshot((out / "replay_menu.png").string()));

    ReplaySlot& editing = game->replays->slots[5];
    capture_stage_into_replay(editing);
    editing.name[0] = 40;
    editing.name[1] = 11;
    editing.name_cursor = 2;
    editing.glyph_cursor = 33;
    ClearDrawTarget();
    edit_replay_name(*game, editing);
    PresentFrame();
    EXPECT_TRUE(headless::SaveScreenshot((out / "name_entry.png").string()));
    game->replays->slots[2].marker = 0;  // leave no file behind
    game->replays->slots[5].marker = 0;
  }
  StopPlatform();
  std::filesystem::current_path(previous);
}

}  // namespace
