// The pad-button assignment: for either player, the Cancel, Decide, Spell and
// Pause buttons are taken from whatever button is pressed on that player's
// pad. The keyboard keys are fixed and not edited here.
#include "battle/input.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/config_file.h"
#include "shell/game_state.h"
#include "shell/menu.h"
#include "shell/save_notice.h"

namespace {

using namespace menu;

// Rows keep the numbers of their pictures' cells.
enum KeyConfigRow : int32_t {
  kRowPlayer = 0,
  kRowCancel = 7,
  kRowDecide = 8,
  kRowSpell = 9,
  kRowPause = 10,
  kRowBack = 11,
};
constexpr int32_t kStripCell = 2;

// The button rows in order, with the binding each assigns.
struct ButtonRow {
  int32_t row;
  int32_t binding;
};
constexpr ButtonRow kButtonRows[] = {
    {kRowCancel, kBindCancel}, {kRowDecide, kBindDecide}, {kRowSpell, kBindSpell}, {kRowPause, kBindPause}};

constexpr int32_t kMenuRepeat = 20;
constexpr int32_t kDecideCooldown = 30;
// ReadJoypadBits: the four directions below bit 4, then button n at bit 3 + n.
constexpr int32_t kFirstButtonBit = 4;
constexpr int32_t kLastAssignableBit = 22;
constexpr int32_t kButtonNumberOffset = 3;

bool is_button_row(int32_t row) { return row >= kRowCancel && row <= kRowPause; }

int32_t binding_of_row(int32_t row) {
  for (const ButtonRow& b : kButtonRows)
    if (b.row == row) return b.binding;
  return -1;
}

int32_t row_y(int32_t row) {
  if (row == kRowPlayer) return 50;
  if (row == kRowBack) return 400;
  return 50 * row - 200;
}

// The pad button a mask stands for, or -1 when it is not a single button.
int32_t button_number(int32_t mask) {
  for (int32_t bit = kFirstButtonBit; bit < 32; ++bit)
    if (static_cast<uint32_t>(mask) == (1u << bit)) return bit - kButtonNumberOffset;
  return -1;
}

void draw_key_config(const GameState& game) {
  if (!game.draw_frame) return;
  const int32_t current = game.cursor;
  for (const int32_t row : {kRowPlayer, kRowCancel, kRowDecide, kRowSpell, kRowPause, kRowBack})
    draw_dimmed_unless(row == current, 200, row_y(row), picture(game, kPicKeyConfigMenu, row));
  DrawImagePart(300, 100, 0, 0, 250, 50, picture(game, kPicKeyConfigMenu, kStripCell), 1);
  draw_dimmed_unless(current == kRowPlayer, 470, 54, picture(game, kPicGlyphs, game.keycfg_player + 1));

  const Player& p = game.players[game.keycfg_player == 1 ? 1 : 0];
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t number = button_number(p.pad_masks[kButtonRows[i].binding]);
    if (number < 0 || number > 99) continue;
    const int32_t y = 154 + 50 * i;
    const bool plain = current == kButtonRows[i].row;
    draw_dimmed_unless(plain, 460, y, picture(game, kPicGlyphs, number / 10));
    draw_dimmed_unless(plain, 480, y, picture(game, kPicGlyphs, number % 10));
  }
}

void move_row(GameState& game, uint8_t bits) {
  if (bits & kInputUp) {
    play_sound(game, kSoundMove);
    game.cursor = game.cursor == kRowCancel ? kRowPlayer : game.cursor - 1;
    game.input_cooldown = kMenuRepeat;
  } else if (bits & kInputDown) {
    play_sound(game, kSoundMove);
    game.cursor = game.cursor == kRowPlayer ? kRowCancel : game.cursor + 1;
    game.input_cooldown = kMenuRepeat;
  }
  if (game.cursor < 0) game.cursor = kRowBack;
  if (game.cursor > kRowBack) game.cursor = kRowPlayer;
}

// The pressed button takes the row's binding; a binding that held it already
// gets the row's old button, so no button ends up on two bindings.
void capture_button(GameState& game) {
  Player& p = game.players[game.keycfg_player == 1 ? 1 : 0];
  const uint32_t pad = ReadJoypadBits(game.keycfg_player == 1 ? 2 : 1);
  if ((pad >> kFirstButtonBit) == 0) return;
  play_sound(game, kSoundChoose);
  for (int32_t bit = kFirstButtonBit; bit <= kLastAssignableBit; ++bit) {
    const auto mask = static_cast<int32_t>(1u << bit);
    if ((pad & static_cast<uint32_t>(mask)) == 0) continue;
    const int32_t binding = binding_of_row(game.cursor);
    const int32_t previous = p.pad_masks[binding];
    for (const ButtonRow& other : kButtonRows)
      if (other.binding != binding && p.pad_masks[other.binding] == mask) p.pad_masks[other.binding] = previous;
    p.pad_masks[binding] = mask;
    break;
  }
  p.pad_default = false;
  game.input_cooldown = kMenuRepeat;
}

void back_to_options(GameState& game) {
  game.scene = game.scene_id(Scene::Options);
  game.cursor = 0;
}

void act(GameState& game, uint8_t bits) {
  move_row(game, bits);
  const uint8_t sideways = kInputLeft | kInputRight;
  if (game.cursor == kRowPlayer && (bits & sideways)) {
    game.keycfg_player ^= 1;
    game.input_cooldown = kMenuRepeat;
  }
  if (bits & kInputDecide) {
    game.input_cooldown = kDecideCooldown;
    if (game.cursor == kRowPlayer) {
      play_sound(game, kSoundChoose);
      game.keycfg_player ^= 1;
    } else if (game.cursor == kRowBack) {
      play_sound(game, kSoundChoose);
      // Bindings that could not be kept are told here first; the way back
      // goes on once the notice is gone.
      if (saved_or_noticed(game, SavedFile::Settings, write_config_file(game))) back_to_options(game);
      return;
    }
  }
  if (is_button_row(game.cursor)) capture_button(game);
}

}  // namespace

void GameState::run_key_config_scene() {
  draw_dimmed_background(*this);
  poll_both_players(*this);
  const uint8_t bits = either_player_bits(*this);
  input_cooldown -= 1;
  count_down_menu_cooldown(*this, bits);

  // Only the listed rows exist; anything else starts over at the top.
  if (cursor != kRowPlayer && !is_button_row(cursor) && cursor != kRowBack) cursor = kRowPlayer;
  if (keycfg_player != 0 && keycfg_player != 1) keycfg_player = 0;
  draw_key_config(*this);
  if (free_of_save_notice(*this, back_to_options) && input_cooldown < 0) act(*this, bits);
  draw_save_notice(*this);
}
