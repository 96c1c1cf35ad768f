// The options: window mode, the two volumes, the way to the pad buttons and
// the defaults. Volumes apply at once; the window mode only on leaving, by
// restarting the platform.
#include <algorithm>

#include "battle/input.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/config_file.h"
#include "shell/game_state.h"
#include "shell/menu.h"
#include "shell/music.h"
#include "shell/save_notice.h"

namespace {

using namespace menu;

enum OptionsItem : int32_t {
  kItemWindowMode = 0,
  kItemSoundVolume = 1,
  kItemMusicVolume = 2,
  kItemKeyConfig = 3,
  kItemDefaults = 4,
  kItemExit = 5,
};
constexpr int32_t kOptionsItemCount = 6;

constexpr int32_t kVolumeStep = 51;
constexpr int32_t kVolumeMax = 255;
constexpr int32_t kVolumePictures = 5;
constexpr int32_t kMenuRepeat = 20;
constexpr int32_t kDecideCooldown = 30;
// Keyboard layouts the defaults give: player 0 the versus keys, player 1 its own.
constexpr int32_t kDefaultsLayoutPlayer0 = 2;
constexpr int32_t kDefaultsLayoutPlayer1 = 1;

// Picture cells of the item column: the window mode has one per mode.
constexpr int32_t kWindowedCell = 0;
constexpr int32_t kFullScreenCell = 1;

int32_t volume_cell(int32_t volume) {
  return std::clamp(kVolumePictures - volume / kVolumeStep, 0, kVolumePictures);
}

void draw_options(const GameState& game) {
  if (!game.draw_frame) return;
  const int32_t c = game.cursor;
  draw_dimmed_unless(c == kItemWindowMode, 200, 50,
                     picture(game, kPicOptionsMenu, game.windowed_edit ? kWindowedCell : kFullScreenCell));
  for (int32_t item = 1; item < kOptionsItemCount; ++item)
    draw_dimmed_unless(c == item, 200, 50 + 50 * item, picture(game, kPicOptionsMenu, item + 1));
  draw_dimmed_unless(c == kItemSoundVolume, 500, 100, picture(game, kPicVolumes, volume_cell(game.se_volume)));
  draw_dimmed_unless(c == kItemMusicVolume, 500, 150, picture(game, kPicVolumes, volume_cell(game.music_volume)));
  DrawImage(50, 550, picture(game, kPicOptionsHelp, c), 1);
}

void step_volume(GameState& game, int32_t step) {
  int32_t* volume = nullptr;
  if (game.cursor == kItemSoundVolume) volume = &game.se_volume;
  if (game.cursor == kItemMusicVolume) volume = &game.music_volume;
  if (volume == nullptr) return;
  play_sound(game, kSoundMove);
  *volume = std::clamp(*volume + step, 0, kVolumeMax);
  if (volume == &game.se_volume)
    apply_se_volume(game);
  else
    apply_bgm_volume(game);
}

void restore_defaults(GameState& game) {
  game.windowed_edit = false;
  game.music_volume = kVolumeMax;
  game.se_volume = kVolumeMax;
  game.players[0].pad_default = true;
  game.players[1].pad_default = true;
  set_default_bindings(game.players[0], kDefaultsLayoutPlayer0);
  set_default_bindings(game.players[1], kDefaultsLayoutPlayer1);
  reset_config_key_codes(game);
  apply_bgm_volume(game);
  apply_se_volume(game);
}

// The exit action past the write: the way to the title, and the restart a
// new window mode needs.
void finish_leaving_options(GameState& game) {
  game.quit_requested = game.restart_requested;
  game.scene = game.scene_id(Scene::Title);
  game.frame = 0;
  game.cursor = 0;
}

void leave_options(GameState& game) {
  play_sound(game, kSoundChoose);
  // The mode only changes with a fresh platform, which reloads every picture;
  // it is taken before the write so that the file kept at once holds it.
  if (game.windowed_edit != game.windowed) {
    game.windowed = game.windowed_edit;
    game.restart_requested = true;
  }
  // Settings that could not be kept are told here first; the leaving goes on
  // once the notice is gone.
  if (saved_or_noticed(game, SavedFile::Settings, write_config_file(game))) finish_leaving_options(game);
}

void act(GameState& game, uint8_t bits) {
  if (bits & kInputUp) {
    play_sound(game, kSoundMove);
    game.cursor -= 1;
    game.input_cooldown = kMenuRepeat;
  } else if (bits & kInputDown) {
    play_sound(game, kSoundMove);
    game.cursor += 1;
    game.input_cooldown = kMenuRepeat;
  }
  if (game.cursor < 0) game.cursor = kOptionsItemCount - 1;
  if (game.cursor >= kOptionsItemCount) game.cursor = 0;

  if (bits & (kInputLeft | kInputRight)) {
    step_volume(game, (bits & kInputLeft) ? -kVolumeStep : kVolumeStep);
    game.input_cooldown = kMenuRepeat;
  }
  if (bits & kInputCancel) {
    leave_options(game);
    return;
  }
  if ((bits & kInputDecide) == 0) return;
  game.input_cooldown = kDecideCooldown;
  switch (game.cursor) {
    case kItemWindowMode:
      play_sound(game, kSoundChoose);
      game.windowed_edit = !game.windowed_edit;
      break;
    case kItemSoundVolume:
      // A sample of the volume just set.
      play_sound(game, kSoundDead);
      break;
    case kItemMusicVolume:
      break;
    case kItemKeyConfig:
      play_sound(game, kSoundChoose);
      game.cursor = 0;
      game.scene = game.scene_id(Scene::KeyConfig);
      break;
    case kItemDefaults:
      play_sound(game, kSoundChoose);
      restore_defaults(game);
      break;
    case kItemExit:
      leave_options(game);
      break;
    default:
      break;
  }
}

}  // namespace

void GameState::run_options_scene() {
  draw_dimmed_background(*this);
  poll_both_players(*this);
  const uint8_t bits = either_player_bits(*this);
  // Held keys run the cooldown down twice as fast as in the title.
  input_cooldown -= 1;
  count_down_menu_cooldown(*this, bits);

  // A cursor from elsewhere must not pick a picture or an item that is not there.
  if (cursor < 0 || cursor >= kOptionsItemCount) cursor = 0;
  draw_options(*this);
  if (free_of_save_notice(*this, finish_leaving_options) && input_cooldown < 0) act(*this, bits);
  draw_save_notice(*this);
}
