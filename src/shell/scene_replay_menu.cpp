// The replay menu scene: the saved replays over the dimmed scene background.
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/menu.h"
#include "shell/replay_menus.h"

namespace {
}  // namespace

void GameState::run_replay_menu_scene() {
  menu::draw_dimmed_background(*this);
  run_replay_select_menu(*this);
}
