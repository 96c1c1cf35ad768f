#include <gtest/gtest.h>

#include <cstdio>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

#include "battle/player.h"
#include "platform/platform.h"
#include "shell/config_file.h"
#include "shell/file_io.h"
#include "shell/game_state.h"
#include "support/bytes_read.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"
#include "test_scene_menus_support.h"

namespace {

std::vector<uint8_t> file_bytes(const char* path) {
  std::vector<uint8_t> bytes;
  read_whole_file(path, bytes);
  return bytes;
}

int32_t i32_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

void put_i32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SelectBackend(Backend::Headless); }
  TempWorkDir dir;
};

TEST_F(ConfigFileTest, DefaultsAreWrittenAs143Bytes) {
  // A run that changes nothing makes no file; saving the settings does.
  { GameState game(kFullEdition); }
  EXPECT_FALSE(std::filesystem::exists("config.dat"));
  {
    GameState game(kFullEdition);
    ASSERT_TRUE(write_config_file(game).ok());
  }
  const auto b = file_bytes("config.dat");
  ASSERT_EQ(b.size(), 143u);
  EXPECT_EQ(b[0], 0x01);
  EXPECT_EQ((std::vector<uint8_t>(b.begin() + 1, b.begin() + 5)), (std::vector<uint8_t>{0xFF, 0, 0, 0}));
  EXPECT_EQ(i32_at(b, 5), 255);
  EXPECT_EQ((std::vector<uint8_t>(b.begin() + 9, b.begin() + 13)), (std::vector<uint8_t>{0x04, 0, 0, 0}));
  EXPECT_EQ(b[13], 1);
  EXPECT_EQ(b[78], 1);
  const int32_t masks[8] = {8, 2, 1, 4, 32, 64, 2048, 4096};
  const int32_t keys0[8] = {200, 203, 208, 205, 45, 44, 42, 57};
  const int32_t keys1[8] = {200, 203, 208, 205, 54, 43, 53, 57};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(i32_at(b, 14 + 4 * i), masks[i]) << i;
    EXPECT_EQ(i32_at(b, 46 + 4 * i), keys0[i]) << i;
    EXPECT_EQ(i32_at(b, 79 + 4 * i), masks[i]) << i;
    EXPECT_EQ(i32_at(b, 111 + 4 * i), keys1[i]) << i;
  }
  // No temporary file is left behind.
  EXPECT_FALSE(std::filesystem::exists("config.dat.tmp"));
}

TEST_F(ConfigFileTest, RoundTripKeepsEveryField) {
  {
    GameState game(kFullEdition);
    game.windowed = false;
    game.music_volume = 102;
    game.se_volume = 51;
    game.unlocked_count = 11;
    game.players[0].pad_default = false;
    game.players[0].pad_masks[kBindCancel] = 1 << 10;
    game.config_key_codes[1][kBindPause] = 28;
  }
  const auto first = file_bytes("config.dat");
  GameState game(kFullEdition);
  EXPECT_FALSE(game.windowed);
  EXPECT_EQ(game.music_volume, 102);
  EXPECT_EQ(game.se_volume, 51);
  EXPECT_EQ(game.unlocked_count, 11);
  EXPECT_FALSE(game.players[0].pad_default);
  EXPECT_TRUE(game.players[1].pad_default);
  EXPECT_EQ(game.players[0].pad_masks[kBindCancel], 1 << 10);
  EXPECT_EQ(game.players[1].key_codes[kBindPause], 28);
  EXPECT_EQ(encode_config(game), first);
}

TEST_F(ConfigFileTest, ShortFileKeepsDefaultsBeyondItsEndAndIgnoresACutField) {
  GameState game(kFullEdition);
  // windowed = 0, music volume 10, then only two bytes of the SE volume.
  decode_config(game, {0x00, 10, 0, 0, 0, 7, 0});
  EXPECT_FALSE(game.windowed);
  EXPECT_EQ(game.music_volume, 10);
  EXPECT_EQ(game.se_volume, 255);
  EXPECT_EQ(game.unlocked_count, 4);
  EXPECT_EQ(game.players[0].key_codes[kBindCancel], 45);
}

// Every field of config.dat in file order with its width and a value for it
// that differs from its default. The low bytes of
// the music volume and of player 0's pad masks are zero, so that a one-byte
// flag read from a cut field's first byte would read false, not its default.
struct ConfigField {
  size_t width;
  int32_t value;
};

std::vector<ConfigField> config_file_fields() {
  std::vector<ConfigField> fields = {{1, 0}, {4, 0}, {4, 34}, {4, 9}};
  for (int32_t player = 0; player < 2; ++player) {
    fields.push_back({1, 0});
    for (int32_t i = 0; i < 8; ++i) fields.push_back({4, (i + 1 + 8 * player) << 16});
    // Q..I for player 0, A..K for player 1: keys no default uses.
    for (int32_t i = 0; i < 8; ++i) fields.push_back({4, (player == 0 ? 0x10 : 0x1E) + i});
  }
  return fields;
}

// The fields as the game holds them, in the same order.
std::vector<int32_t> config_values(const GameState& game) {
  std::vector<int32_t> v = {game.windowed ? 1 : 0, game.music_volume, game.se_volume, game.unlocked_count};
  for (int32_t player = 0; player < 2; ++player) {
    const Player& p = game.players[player];
    v.push_back(p.pad_default ? 1 : 0);
    v.insert(v.end(), std::begin(p.pad_masks), std::end(p.pad_masks));
    v.insert(v.end(), std::begin(p.key_codes), std::end(p.key_codes));
  }
  return v;
}

std::vector<uint8_t> config_file_bytes() {
  ByteWriter out;
  for (const ConfigField& f : config_file_fields()) {
    if (f.width == 1)
      out.u8(static_cast<uint8_t>(f.value));
    else
      out.i32(f.value);
  }
  return out.bytes;
}

TEST_F(ConfigFileTest, AFileCutAtAnyByteKeepsTheFieldsBeforeTheCutAndDefaultsFromIt) {
  const std::vector<ConfigField> fields = config_file_fields();
  const std::vector<uint8_t> file = config_file_bytes();
  ASSERT_EQ(file.size(), 143u);
  ASSERT_EQ(file[13], 0);  // the flags sit where the file puts them
  ASSERT_EQ(file[78], 0);
  GameState game(kFullEdition);
  const std::vector<int32_t> defaults = config_values(game);
  const std::vector<uint8_t> default_file = encode_config(game);
  for (size_t cut = 0; cut <= file.size(); ++cut) {
    decode_config(game, default_file);
    decode_config(game, std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
    const std::vector<int32_t> got = config_values(game);
    ASSERT_EQ(got.size(), fields.size());
    size_t end = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
      end += fields[i].width;
      ASSERT_NE(fields[i].value, defaults[i]) << "field " << i;
      EXPECT_EQ(got[i], end <= cut ? fields[i].value : defaults[i]) << "cut at " << cut << ", field " << i;
    }
  }
}

TEST_F(ConfigFileTest, APaddedFileIsReadForItsFieldsOnly) {
  // Sparse: the padding takes no disk, but a reader that loaded it whole
  // would read all of it.
  for (const uint64_t size : {uint64_t{144}, uint64_t{400} << 20}) {
    const std::vector<uint8_t> file = config_file_bytes();
    {
      std::FILE* f = std::fopen("config.dat", "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(file.data(), 1, file.size(), f);
      std::fclose(f);
    }
    std::filesystem::resize_file("config.dat", size);
    std::vector<uint8_t> head;
    ASSERT_EQ(ReadFileHead("config.dat", kConfigFileSize, head), FileRead::TooLarge) << size;
    EXPECT_EQ(head, file) << size;
    auto game = std::make_unique<GameState>(kFullEdition);
    const int64_t before = bytes_read_by_process();
    read_config_file(*game);
    const int64_t read = bytes_read_by_process() - before;
    const std::vector<int32_t> got = config_values(*game);
    const std::vector<ConfigField> fields = config_file_fields();
    for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(got[i], fields[i].value) << size << ", field " << i;
    if (before >= 0) {
      EXPECT_LT(read, int64_t{1} << 20) << size << ": bytes read";
    }
  }
}

TEST_F(ConfigFileTest, OutOfRangeValuesAreClamped) {
  struct Case {
    int32_t music, se, unlocked, key;
    const Edition* edition;
    int32_t want_music, want_se, want_unlocked, want_key;
  };
  const Case cases[] = {
      // A key code that names no key is replaced by the binding's default (Up: 200).
      {-5, 300, 0, -1, &kFullEdition, 0, 255, 4, 200},
      {256, -1, 99, 4000, &kFullEdition, 255, 0, 13, 200},
      {128, 0, 13, 57, &kBaseEdition, 128, 0, 10, 57},
      {0, 255, 3, 200, &kBaseEdition, 0, 255, 4, 200},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = encode_config(GameState(*c.edition));
    put_i32(b, 1, c.music);
    put_i32(b, 5, c.se);
    put_i32(b, 9, c.unlocked);
    put_i32(b, 46, c.key);
    b[13] = 0x7F;  // any non-zero flag byte means true
    b[0] = 0x80;
    GameState game(*c.edition);
    game.windowed = false;
    decode_config(game, b);
    EXPECT_TRUE(game.windowed);
    EXPECT_EQ(game.music_volume, c.want_music);
    EXPECT_EQ(game.se_volume, c.want_se);
    EXPECT_EQ(game.unlocked_count, c.want_unlocked);
    EXPECT_EQ(game.players[0].key_codes[kBindUp], c.want_key);
    EXPECT_TRUE(game.players[0].pad_default);
  }
}

TEST_F(ConfigFileTest, KeyCodesNamingNoKeyFallBackToTheDefaultAndAreWrittenBackWithTheNextChange) {
  // A damaged file must not leave a player without controls.
  struct Case {
    int32_t player, binding, code, want;
    const char* what;
  };
  constexpr Case kCases[] = {
      {0, kBindUp, 0, 200, "code 0"},
      {0, kBindDecide, 255, 44, "code 255"},
      {0, kBindSpell, 0x54, 42, "a hole in the scan-code table"},
      {0, kBindPause, 256, 57, "past the snapshot"},
      {1, kBindCancel, 0, 54, "player 1 code 0"},
      {1, kBindDecide, -7, 43, "player 1 negative"},
      {1, kBindSpell, 0x1E, 0x1E, "a real key (A) is kept"},
      {0, kBindLeft, 0xCB, 0xCB, "Left is kept"},
  };
  const size_t kKeysAt[2] = {46, 111};
  for (const Case& c : kCases) {
    std::filesystem::remove("config.dat");
    std::vector<uint8_t> b = encode_config(GameState(kFullEdition));
    put_i32(b, kKeysAt[c.player] + 4 * static_cast<size_t>(c.binding), c.code);
    {
      std::FILE* f = std::fopen("config.dat", "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(b.data(), 1, b.size(), f);
      std::fclose(f);
    }
    const size_t at = kKeysAt[c.player] + 4 * static_cast<size_t>(c.binding);
    // A run that changes no setting leaves the file as it is; the next one
    // that does writes the key the player has.
    for (const bool change : {false, true}) {
      {
        GameState game(kFullEdition);
        EXPECT_EQ(game.players[c.player].key_codes[c.binding], c.want) << c.what;
        if (change) game.music_volume = 102;
      }
      EXPECT_EQ(i32_at(file_bytes("config.dat"), at), change ? c.want : c.code) << c.what;
    }
  }
}

TEST_F(ConfigFileTest, BaseEditionKeepsFullEditionProgress) {
  {
    GameState full(kFullEdition);
    full.unlocked_count = 12;
  }
  {
    GameState base(kBaseEdition);
    EXPECT_EQ(base.unlocked_count, 10);
  }
  EXPECT_EQ(i32_at(file_bytes("config.dat"), 9), 12);
  GameState full(kFullEdition);
  EXPECT_EQ(full.unlocked_count, 12);
}

// ---- A close during a versus game -------------------------------------------

// What stood at config.dat before the run.
enum class FileBefore { None, Defaults, HandEdited };

// Player 0's Up key on the run's last frame: the game object is gone once
// the run has ended.
struct VersusRun : menus_test::ScriptedRun {
  int32_t player0_up = -1;
  void after_scene(GameState& g, int64_t n) override {
    ScriptedRun::after_scene(g, n);
    player0_up = g.players[0].key_codes[kBindUp];
  }
};

TEST_F(ConfigFileTest, ACloseDuringAVersusGameWritesNoKeyItGavePlayer0) {
  using namespace menus_test;
  // The character select counts each side's 20 frames from the title's Decide.
  constexpr int64_t kSelectStepGap = 30;
  // A match takes 161 intro frames after the last choice.
  constexpr int64_t kIntoTheMatch = 200;
  constexpr int32_t kSelectScene = 2;
  constexpr int32_t kMatchScene = 4;
  constexpr int32_t kSeVolumeAfterOneStepDown = 0;  // 34 in the edited file, less 51, clamped
  struct Case {
    const char* what;
    FileBefore before;
    bool volume_first;  // lowers the effect volume in the options before the versus
  };
  constexpr Case kCases[] = {
      {"no file", FileBefore::None, false},
      {"the defaults' file", FileBefore::Defaults, false},
      {"a hand-edited file", FileBefore::HandEdited, false},
      {"a hand-edited file, the effect volume lowered first", FileBefore::HandEdited, true},
  };
  for (const Edition* edition : {&kFullEdition, &kBaseEdition}) {
    for (const bool in_match : {false, true}) {
      for (const Case& c : kCases) {
        const std::string what = std::string(c.what) + (edition->full() ? ", full" : ", base") +
                                 (in_match ? ", closed in the match" : ", closed in the select");
        std::filesystem::remove("config.dat");
        std::vector<uint8_t> before;
        if (c.before == FileBefore::Defaults) before = encode_config(GameState(*edition));
        if (c.before == FileBefore::HandEdited) before = config_file_bytes();
        if (!before.empty()) {
          ASSERT_TRUE(write_whole_file("config.dat", before)) << what;
        }

        VersusRun script;
        int64_t at = kFirstTitleKeyFrame;
        // Title: Right five times to the options, Decide; there, Down to the
        // effect volume, Left, and Cancel back to the title's first item.
        if (c.volume_first)
          at = script.taps(at,
                           {kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyZ, kKeyDown, kKeyLeft, kKeyX});
        // Title: Right twice to versus, Decide.
        at = script.taps(at, {kKeyRight, kKeyRight, kKeyZ});
        if (in_match) {
          // Each side chooses its character, its handicap and its charge
          // type; player 1 with the Decide key the file gives it.
          const int player1_decide = before.empty() ? kKeyBackslash : i32_at(before, 111 + 4 * kBindDecide);
          for (int step = 0; step < 3; ++step) {
            at += kSelectStepGap;
            script.tap(at, kKeyZ);
            script.tap(at, player1_decide);
          }
          at += kIntoTheMatch;
        } else {
          at += kSelectStepGap;
        }
        script.close_after = at;
        ASSERT_EQ(run(script, *edition), 0) << what;
        ASSERT_EQ(script.frames.back().scene, in_match ? kMatchScene : kSelectScene) << what;
        // Player 0 plays with the versus keys up to the close.
        ASSERT_EQ(script.player0_up, kKeyG) << what;

        std::vector<uint8_t> after;
        const bool there = read_whole_file("config.dat", after);
        if (c.before == FileBefore::None) {
          EXPECT_FALSE(there) << what;
          continue;
        }
        ASSERT_TRUE(there) << what;
        std::vector<uint8_t> want = before;
        if (c.volume_first) put_i32(want, 5, kSeVolumeAfterOneStepDown);
        EXPECT_EQ(after, want) << what;
      }
    }
  }
}

}  // namespace
