#include "shell/config_file.h"

#include <algorithm>
#include <array>
#include <memory>

#include "battle/player.h"
#include "platform/platform.h"
#include "shell/file_io.h"
#include "shell/game_state.h"

namespace {

int32_t clamp_volume(int32_t v) { return std::clamp(v, 0, 255); }

// The keyboard layout each playing side starts with, and the file's default.
constexpr int32_t kStartingLayout[2] = {0, 1};

// `kept` takes the keys as the game understands them: the side plays with them
// from the start, and the file gets them back.
void read_bindings(ByteReader& in, Player& player, int32_t (&kept)[kBindingCount], int32_t layout) {
  uint8_t flag;
  if (in.u8(flag)) player.pad_default = flag != 0;
  for (int32_t& mask : player.pad_masks) in.i32(mask);
  // A code that names no key (0, 255, a gap in the scan codes, or past the
  // 256-byte snapshot) would leave the player without that control.
  for (int32_t b = 0; b < kBindingCount; ++b) {
    int32_t key;
    if (!in.i32(key)) continue;
    kept[b] = ScanCodeToKeyName(key).empty() ? default_key_code(layout, b) : key;
    player.key_codes[b] = kept[b];
  }
}

void write_bindings(ByteWriter& out, const Player& player, const int32_t (&kept)[kBindingCount]) {
  out.u8(player.pad_default ? 1 : 0);
  for (int32_t mask : player.pad_masks) out.i32(mask);
  for (int32_t key : kept) out.i32(key);
}

}  // namespace

int32_t default_key_code(int32_t layout, int32_t binding) {
  // The one table of default keys lives with the players; read it back from there.
  static const auto kLayouts = [] {
    std::array<std::array<int32_t, kBindingCount>, kKeyLayoutCount> keys{};
    const auto scratch = std::make_unique<Player>();
    scratch->pad_default = false;
    for (int32_t l = 0; l < kKeyLayoutCount; ++l) {
      set_default_bindings(*scratch, l);
      std::copy(std::begin(scratch->key_codes), std::end(scratch->key_codes), keys[l].begin());
    }
    return keys;
  }();
  return kLayouts[std::clamp(layout, 0, kKeyLayoutCount - 1)][std::clamp(binding, 0, kBindingCount - 1)];
}

void decode_config(GameState& game, const std::vector<uint8_t>& bytes) {
  ByteReader in{bytes.data(), bytes.size()};
  uint8_t flag;
  if (in.u8(flag)) game.windowed = flag != 0;
  int32_t v;
  if (in.i32(v)) game.music_volume = clamp_volume(v);
  if (in.i32(v)) game.se_volume = clamp_volume(v);
  if (in.i32(v)) {
    game.unlocked_count_read = v;
    // Used as a divisor and as the length of the unlock order.
    game.unlocked_count = std::clamp(v, 4, game.edition.max_unlocked_count);
  }
  for (int32_t side = 0; side < 2; ++side)
    read_bindings(in, game.players[side], game.config_key_codes[side], kStartingLayout[side]);
}

std::vector<uint8_t> encode_config(const GameState& game) {
  ByteWriter out;
  out.u8(game.windowed ? 1 : 0);
  out.i32(game.music_volume);
  out.i32(game.se_volume);
  // The base edition keeps a full edition's progress it could not represent,
  // unless play has since changed the count.
  int32_t unlocked = game.unlocked_count;
  if (game.unlocked_count_read > game.edition.max_unlocked_count &&
      game.unlocked_count == game.edition.max_unlocked_count)
    unlocked = std::min(game.unlocked_count_read, kFullEdition.max_unlocked_count);
  out.i32(unlocked);
  for (int32_t side = 0; side < 2; ++side) write_bindings(out, game.players[side], game.config_key_codes[side]);
  return out.bytes;
}

void reset_config_key_codes(GameState& game) {
  for (int32_t side = 0; side < 2; ++side)
    for (int32_t b = 0; b < kBindingCount; ++b)
      game.config_key_codes[side][b] = default_key_code(kStartingLayout[side], b);
}

void read_config_file(GameState& game) {
  reset_config_key_codes(game);
  std::vector<uint8_t> bytes;
  // Nothing past the fields is ever used, however large the file: a padded
  // file still gives its settings.
  const FileRead read = read_kept_file(kConfigFileName, kConfigFileSize, true, bytes, game.config_file.held);
  if (read == FileRead::Read || read == FileRead::TooLarge) decode_config(game, bytes);
  game.config_file.known = encode_config(game);
}

WriteResult write_config_file(GameState& game) {
  return write_kept_file(game.config_file, kConfigFileName, encode_config(game));
}

bool config_file_changed(const GameState& game) { return encode_config(game) != game.config_file.known; }
