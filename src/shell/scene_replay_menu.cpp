// The replay menu scene: the saved replays over the dimmed scene background.
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/menu.h"
#include "shell/replay_menus.h"

namespace {
constexpr int32_t kDimmed = 196;
}  // namespace

void GameState::run_replay_menu_scene() {
  SetDrawBrightness(kDimmed, kDimmed, kDimmed);
  menu::draw_background(*this);
  SetDrawBrightness(255, 255, 255);
  run_replay_select_menu(*this);
}
