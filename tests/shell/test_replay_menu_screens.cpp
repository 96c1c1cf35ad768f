// Screenshots of the replay menu and the name entry (see
// support/screenshot_session.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/replay_menus.h"
#include "shell/replay_store.h"
#include "support/screenshot_session.h"

namespace {

TEST(ReplayMenuScreens, SlotListAndNameEntry) {
  const std::filesystem::path assets = screenshot_assets();
  if (assets.empty()) GTEST_SKIP() << "KVORN_SCREENSHOT_ASSETS not set";
  ScreenshotSession session(assets);
  ASSERT_TRUE(session.started());
  GameState& game = session.game();
  ReplaySlot& named = game.replays->slots[2];
  game.players[0].character = 1;
  game.players[1].character = 4;
  capture_stage_into_replay(named);
  const int32_t name[8] = {45, 17, 20, 24, 24, 20, 14, 76};
  std::copy(std::begin(name), std::end(name), named.name);
  named.stage_count = 1;
  named.stage_cursor = 0;
  game.replays->selected = 2;
  game.scene = game.scene_id(Scene::ReplayMenu);
  session.frame();
  EXPECT_TRUE(session.save("replay_menu.png"));

  ReplaySlot& editing = game.replays->slots[5];
  capture_stage_into_replay(editing);
  editing.name[0] = 40;
  editing.name[1] = 11;
  editing.name_cursor = 2;
  editing.glyph_cursor = 33;
  ClearDrawTarget();
  edit_replay_name(game, editing);
  PresentFrame();
  EXPECT_TRUE(session.save("name_entry.png"));
  game.replays->slots[2].marker = 0;  // leave no file behind
  game.replays->slots[5].marker = 0;
}

}  // namespace
