#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "battle/assets.h"
#include "battle/player.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/file_io.h"
#include "shell/game_state.h"
#include "shell/test_loader_support.h"
#include "support/headless_game.h"
#include "support/sound_files.h"
#include "support/sound_log.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"
#include "test_scene_menus_support.h"

namespace {

using namespace menus_test;

// ---- Whole runs from start-up -------------------------------------------------

TEST(OptionsRunTest, VolumesChangedInTheOptionsReachConfigDat) {
  TempWorkDir dir;
  ScriptedRun script;
  // Title: Up wraps to quit (6), Left to options (5), Decide.
  int64_t at = script.taps(kFirstTitleKeyFrame, {kKeyUp, kKeyLeft, kKeyZ});
  // Options: down to the effect volume, one step down; music volume, two down;
  // Cancel leaves. Then Cancel twice in the title quits.
  at = script.taps(at, {kKeyDown, kKeyLeft, kKeyDown, kKeyLeft, kKeyLeft, kKeyX, kKeyX, kKeyX});
  script.close_after = at + 10;
  ASSERT_EQ(run(script), 0);

  EXPECT_EQ(script.frames[kFirstTitleKeyFrame + 4].scene, 8);
  EXPECT_EQ(script.frames[kFirstTitleKeyFrame + 5].scene, 8);
  EXPECT_EQ(script.frames[at - 5].scene, 1);  // back in the title
  EXPECT_EQ(script.frames.size(), static_cast<size_t>(at - 1));  // the last Cancel quit

  const auto config = file_bytes(dir.path() / "config.dat");
  ASSERT_EQ(config.size(), kConfigSize);
  EXPECT_EQ(config[0], 1);
  EXPECT_EQ(int_at(config, kConfigMusicVolume), 153);
  EXPECT_EQ(int_at(config, kConfigSeVolume), 204);
}

TEST(OptionsRunTest, WindowModeChangeRestartsThroughTheLoader) {
  TempWorkDir dir;
  ScriptedRun script;
  int64_t at = script.taps(kFirstTitleKeyFrame, {kKeyUp, kKeyLeft, kKeyZ});
  // Options: Decide toggles the window mode, Up to exit (5), Decide leaves.
  at = script.taps(at, {kKeyZ, kKeyUp, kKeyZ});
  const int64_t left_at = at - 2;
  // After the restart: skip the logo with Space, then Cancel twice.
  const int64_t logo = left_at + 1 + 94;
  script.tap(logo, kKeySpace);
  // Space's skip leaves a cooldown of 20 in the title.
  at = script.taps(logo + 22, {kKeyX, kKeyX});
  script.close_after = at + 10;
  ASSERT_EQ(run(script), 0);

  EXPECT_EQ(script.frames[left_at].scene, 1);
  // The loader again, for its 94 frames, then the logo.
  for (int64_t n = left_at + 1; n < left_at + 94; ++n) ASSERT_EQ(script.frames[n].scene, 14) << n;
  EXPECT_EQ(script.frames[left_at + 1].frame, 1);
  EXPECT_EQ(script.frames[left_at + 94].scene, 0);
  EXPECT_EQ(script.frames[left_at + 94].frame, -90);
  EXPECT_EQ(script.frames[logo].scene, 1);
  EXPECT_EQ(script.frames.size(), static_cast<size_t>(at - 1));

  const auto config = file_bytes(dir.path() / "config.dat");
  ASSERT_EQ(config.size(), kConfigSize);
  EXPECT_EQ(config[0], 0);  // full screen
}

TEST(OptionsRunTest, KeyConfigSwapReachesConfigDat) {
  TempWorkDir dir;
  ScriptedRun script;
  int64_t at = script.taps(kFirstTitleKeyFrame, {kKeyUp, kKeyLeft, kKeyZ});
  // Options: Down three times to the key configuration, Decide.
  at = script.taps(at, {kKeyDown, kKeyDown, kKeyDown, kKeyZ});
  // Key configuration: Down to the Cancel row, then pad 1 button 3 (the one
  // Decide holds).
  at = script.taps(at, {kKeyDown});
  script.pad1[at] = 1u << 6;
  at += 2;
  // Up to the player row, Up to back, Decide; options: Up to exit, Decide;
  // title: Cancel twice.
  at = script.taps(at, {kKeyUp, kKeyUp, kKeyZ, kKeyUp, kKeyZ, kKeyX, kKeyX});
  script.close_after = at + 10;
  ASSERT_EQ(run(script), 0);
  EXPECT_EQ(script.frames.size(), static_cast<size_t>(at - 1));

  const auto config = file_bytes(dir.path() / "config.dat");
  ASSERT_EQ(config.size(), kConfigSize);
  EXPECT_EQ(config[kConfigPlayer0], 0);  // no longer the default pad
  constexpr int32_t kMasks[8] = {8, 2, 1, 4, 0x40, 0x20, 0x800, 0x1000};
  for (size_t b = 0; b < 8; ++b) EXPECT_EQ(int_at(config, kConfigPlayer0 + 1 + 4 * b), kMasks[b]) << b;
  EXPECT_EQ(config[kConfigPlayer1], 1);
  EXPECT_EQ(int_at(config, kConfigPlayer1 + 1 + 4 * 4), 0x20);
}

// ---- Single frames of the two scenes ------------------------------------------

void give_menu_handles(GameState& g);

class OptionsTest : public HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    make_options_game();
  }
  // A game of the full edition in the options, as the title leaves it.
  GameState& make_options_game() {
    GameState& g = make_game(kFullEdition);
    g.scene = g.scene_id(Scene::Options);
    g.windowed_edit = g.windowed;
    return g;
  }
  // One frame with these keys down, then one without.
  void tap(std::initializer_list<int> keys, uint32_t pad1 = 0, uint32_t pad2 = 0) {
    run_frame(keys, pad1, pad2);
    run_frame({});
  }
  void run_frame(std::initializer_list<int> keys, uint32_t pad1 = 0, uint32_t pad2 = 0) {
    std::fill(std::begin(game->keys), std::end(game->keys), 0);
    for (const int k : keys) game->keys[k] = 1;
    headless::SetPadBits(1, pad1);
    headless::SetPadBits(2, pad2);
    (game.get()->*game->scene_handlers[game->scene])();
    headless::SetPadBits(1, 0);
    headless::SetPadBits(2, 0);
  }
  // One drawn frame of the key configuration with `player` chosen, the
  // cursor on `row` and that player's Cancel, Decide, Spell and Pause masks.
  void draw_key_config(int32_t player, int32_t row, const std::array<int32_t, 4>& masks) {
    GameState& g = *game;
    give_menu_handles(g);
    g.scene = 9;
    g.cursor = row;
    g.keycfg_player = player;
    g.input_cooldown = 30;
    const int32_t bindings[4] = {kBindCancel, kBindDecide, kBindSpell, kBindPause};
    for (size_t i = 0; i < 4; ++i) g.players[player].pad_masks[bindings[i]] = masks[i];
    headless::ClearLog();
    run_frame({});
  }
};

// What the player hears of a step: every handle of the row's kind plays at
// the new volume, the other kind's handles as before; Left and Right together
// step down. The defaults bring every handle of both kinds back to full. Each
// handle holds a steady tone of 25500, which the mixer plays at
// 25500 * volume / 255: 100 per unit of volume.
TEST_F(OptionsTest, VolumeStepsAndTheDefaultsReachExactlyTheHandlesOfTheirKind) {
  constexpr int16_t kTone = 25500;
  constexpr int32_t kPerVolume = kTone / 255;
  constexpr int32_t kUntouched = 100;  // a volume no step gives
  ASSERT_TRUE(sound_files::WriteWav("tone.wav", std::vector<int16_t>(64, kTone)));
  GameState& g = *game;
  std::vector<int32_t*> handles;
  for (int32_t& h : g.se_handles) handles.push_back(&h);
  for (int32_t& h : g.music_handles) handles.push_back(&h);
  for (int32_t* h : handles) {
    *h = LoadSoundFile("tone.wav", 1);
    ASSERT_GT(*h, 0);
  }
  const auto heard = [&](int32_t handle) {
    for (int32_t* h : handles) HaltSound(*h);
    StartSound(handle, 1, 1);
    int16_t out[2] = {};
    platform_internal::MixAudio(out, 1);
    HaltSound(handle);
    return int32_t{out[0]};
  };
  struct Kind {
    const char* what;
    int32_t row;
    int32_t GameState::*volume;
    const int32_t* stepped;
    size_t stepped_count;
    const int32_t* other;
    size_t other_count;
  };
  const Kind kinds[] = {
      {"sound effects", 1, &GameState::se_volume, g.se_handles, std::size(g.se_handles), g.music_handles,
       std::size(g.music_handles)},
      {"music", 2, &GameState::music_volume, g.music_handles, std::size(g.music_handles), g.se_handles,
       std::size(g.se_handles)},
  };
  struct Step {
    std::initializer_list<int> keys;
    int32_t from, to;
  };
  const Step steps[] = {
      {{kKeyLeft}, 255, 204},  {{kKeyLeft}, 204, 153},  {{kKeyLeft}, 153, 102},  {{kKeyLeft}, 102, 51},
      {{kKeyLeft}, 51, 0},     {{kKeyLeft}, 0, 0},  // no step below silence
      {{kKeyRight}, 0, 51},    {{kKeyRight}, 51, 102},  {{kKeyRight}, 102, 153}, {{kKeyRight}, 153, 204},
      {{kKeyRight}, 204, 255}, {{kKeyRight}, 255, 255},  // nor above full
      {{kKeyLeft, kKeyRight}, 153, 102},  // Left is tested first
  };
  for (const Kind& k : kinds) {
    for (const Step& s : steps) {
      const char* const keys = s.keys.size() == 2 ? "Left and Right" : *s.keys.begin() == kKeyLeft ? "Left" : "Right";
      SCOPED_TRACE(testing::Message() << k.what << ": " << keys << " from " << s.from);
      g.se_volume = kUntouched;
      g.music_volume = kUntouched;
      g.*k.volume = s.from;
      for (size_t i = 0; i < k.stepped_count; ++i) SetSoundVolume(s.from, k.stepped[i]);
      for (size_t i = 0; i < k.other_count; ++i) SetSoundVolume(kUntouched, k.other[i]);
      g.cursor = k.row;
      g.input_cooldown = -1;
      run_frame(s.keys);
      EXPECT_EQ(g.*k.volume, s.to);
      for (size_t i = 0; i < k.stepped_count; ++i) EXPECT_EQ(heard(k.stepped[i]), kPerVolume * s.to) << "handle " << i;
      for (size_t i = 0; i < k.other_count; ++i)
        EXPECT_EQ(heard(k.other[i]), kPerVolume * kUntouched) << "handle " << i << " of the other kind";
    }
  }
  g.se_volume = 51;
  g.music_volume = 102;
  for (const int32_t h : g.se_handles) SetSoundVolume(51, h);
  for (const int32_t h : g.music_handles) SetSoundVolume(102, h);
  g.cursor = 4;
  g.input_cooldown = -1;
  run_frame({kKeyZ});
  for (size_t i = 0; i < std::size(g.se_handles); ++i)
    EXPECT_EQ(heard(g.se_handles[i]), kPerVolume * 255) << "defaults, sound effect " << i;
  for (size_t i = 0; i < std::size(g.music_handles); ++i)
    EXPECT_EQ(heard(g.music_handles[i]), kPerVolume * 255) << "defaults, music track " << i;
}

// Each key of the options plays its sound and sets its cooldown: a move or a
// volume step the cursor sound and 20, Left or Right on any item 20; Decide 30
// with the select sound on the window mode, the key configuration, the
// defaults and the exit, the volume sample on the effect volume, nothing on
// the music volume. Cancel leaves with the select sound and sets none: the
// frame lowers -1 twice, to -3.
TEST_F(OptionsTest, EachKeyPlaysItsSoundAndSetsItsCooldown) {
  constexpr int32_t kSoundBase = 5000;
  struct Case {
    const char* what;
    int32_t cursor;
    int key;
    std::vector<int32_t> sounds;
    int32_t cooldown, scene, cursor_after;
  };
  const Case kCases[] = {
      {"Up", 2, kKeyUp, {kSoundMove}, 20, 8, 1},
      {"Down", 2, kKeyDown, {kSoundMove}, 20, 8, 3},
      {"Left on the effect volume", 1, kKeyLeft, {kSoundMove}, 20, 8, 1},
      {"Right on the music volume", 2, kKeyRight, {kSoundMove}, 20, 8, 2},
      {"Right on the window mode", 0, kKeyRight, {}, 20, 8, 0},
      {"Decide on the window mode", 0, kKeyZ, {kSoundChoose}, 30, 8, 0},
      {"Decide on the effect volume", 1, kKeyZ, {kSoundDead}, 30, 8, 1},
      {"Decide on the music volume", 2, kKeyZ, {}, 30, 8, 2},
      {"Decide on the key configuration", 3, kKeyZ, {kSoundChoose}, 30, 9, 0},
      {"Decide on the defaults", 4, kKeyZ, {kSoundChoose}, 30, 8, 4},
      {"Decide on the exit", 5, kKeyZ, {kSoundChoose}, 30, 1, 0},
      {"Cancel", 3, kKeyX, {kSoundChoose}, -3, 1, 0},
  };
  for (const Case& c : kCases) {
    GameState& g = *game;
    give_sound_stand_ins(g.se_handles, kSoundBase);
    g.scene = g.scene_id(Scene::Options);
    g.windowed_edit = g.windowed;
    g.cursor = c.cursor;
    g.input_cooldown = -1;
    headless::ClearLog();
    run_frame({c.key});
    EXPECT_EQ(sounds_logged("StartSound", kSoundBase, kSoundEffectCount), c.sounds) << c.what;
    EXPECT_EQ(g.input_cooldown, c.cooldown) << c.what;
    EXPECT_EQ(g.scene, c.scene) << c.what;
    EXPECT_EQ(g.cursor, c.cursor_after) << c.what;
  }
}

TEST_F(OptionsTest, ToggledTwiceLeavesWithoutRestart) {
  GameState& g = *game;
  tap({kKeyZ});
  EXPECT_NE(g.windowed_edit, g.windowed);
  tap({kKeyZ});
  g.cursor = 5;
  tap({kKeyZ});
  EXPECT_FALSE(g.restart_requested);
  EXPECT_FALSE(g.quit_requested);
  EXPECT_EQ(g.scene, 1);
}

TEST_F(OptionsTest, DefaultsThenExitGoesFullScreenWithDefaultControls) {
  GameState& g = *game;
  g.music_volume = 0;
  g.se_volume = 51;
  for (int k = 0; k < 2; ++k) {
    g.players[k].pad_default = false;
    g.players[k].pad_masks[kBindCancel] = 0x100;
  }
  g.cursor = 4;
  tap({kKeyZ});
  EXPECT_FALSE(g.windowed_edit);
  EXPECT_EQ(g.music_volume, 255);
  EXPECT_EQ(g.se_volume, 255);
  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(g.players[k].pad_default);
    EXPECT_EQ(g.players[k].pad_masks[kBindCancel], 0x20);
  }
  EXPECT_EQ(g.players[0].key_codes[kBindUp], kKeyG);
  EXPECT_EQ(g.players[1].key_codes[kBindCancel], kKeyRShift);
  g.cursor = 5;
  tap({kKeyZ});
  EXPECT_FALSE(g.windowed);
  EXPECT_TRUE(g.restart_requested);
  EXPECT_TRUE(g.quit_requested);
}

TEST_F(OptionsTest, TheDefaultsGiveConfigDatTheKeysEachSideStartsWith) {
  // A file whose keys were edited by hand: player 0 Q..I, player 1 A..K.
  constexpr size_t kKeysAt[2] = {kConfigPlayer0 + 1 + 4 * 8, kConfigPlayer1 + 1 + 4 * 8};
  std::vector<uint8_t> edited(kConfigSize, 0);
  for (size_t side = 0; side < 2; ++side)
    for (size_t b = 0; b < 8; ++b) edited[kKeysAt[side] + 4 * b] = static_cast<uint8_t>((side == 0 ? 0x10 : 0x1E) + b);
  ASSERT_TRUE(write_whole_file("config.dat", edited));
  GameState& g = make_options_game();
  // Until the title gives player 0 its own keys, it plays with the file's.
  const int player0_decide = 0x10 + kBindDecide;
  ASSERT_EQ(g.players[0].key_codes[kBindDecide], player0_decide);
  g.cursor = 4;
  tap({player0_decide});
  // The defaults gave it the versus keys: Z decides again.
  g.cursor = 5;
  tap({kKeyZ});
  ASSERT_EQ(g.scene, g.scene_id(Scene::Title));
  // The file gets the keys the sides start with, as a missing file gives them.
  constexpr int32_t kStartingKeys[2][8] = {{200, 203, 208, 205, 45, 44, 42, 57}, {200, 203, 208, 205, 54, 43, 53, 57}};
  const auto config = file_bytes("config.dat");
  ASSERT_EQ(config.size(), kConfigSize);
  for (size_t side = 0; side < 2; ++side)
    for (size_t b = 0; b < 8; ++b)
      EXPECT_EQ(int_at(config, kKeysAt[side] + 4 * b), kStartingKeys[side][b]) << "side " << side << " binding " << b;
}

TEST_F(OptionsTest, EveryWayOutKeepsTheSettingsInConfigDatAtOnce) {
  struct Case {
    const char* what;
    int32_t scene, cursor;
    int key;
  };
  const Case kCases[] = {
      {"Cancel in the options", 8, 0, kKeyX},
      {"the exit item", 8, 5, kKeyZ},
      {"the key configuration's way back", 9, 11, kKeyZ},
  };
  for (const Case& c : kCases) {
    std::filesystem::remove("config.dat");
    GameState& g = *game;
    g.music_volume = 102;
    g.players[1].pad_masks[kBindSpell] = 0x200;
    g.scene = g.scene_id(c.scene == 8 ? Scene::Options : Scene::KeyConfig);
    g.cursor = c.cursor;
    g.input_cooldown = -1;
    run_frame({c.key});
    EXPECT_NE(g.scene, c.scene) << c.what;
    std::vector<uint8_t> config;
    ASSERT_TRUE(read_whole_file("config.dat", config)) << c.what;
    ASSERT_EQ(config.size(), 143u) << c.what;
    EXPECT_EQ(config[1], 102) << c.what;
    EXPECT_EQ(config[79 + 4 * kBindSpell + 1], 0x02) << c.what;  // 0x200, second byte
  }
}

TEST_F(OptionsTest, HeldKeyMovesTheCursorEvery11Frames) {
  GameState& g = *game;
  g.input_cooldown = -1;
  std::vector<int> moved_at;
  for (int n = 1; n <= 23; ++n) {
    const int32_t before = g.cursor;
    run_frame({kKeyDown});
    if (g.cursor != before) moved_at.push_back(n);
  }
  EXPECT_EQ(moved_at, (std::vector<int>{1, 12, 23}));
}

TEST_F(OptionsTest, CursorWrapsWithinTheSixItemsOnTheFrameItMoves) {
  GameState& g = *game;
  struct Case {
    const char* what;
    int32_t from;
    int32_t cooldown;
    std::initializer_list<int> keys;
    int32_t to;
  };
  const Case kCases[] = {
      {"Up from the window mode", 0, -1, {kKeyUp}, 5},
      {"Down from the exit", 5, -1, {kKeyDown}, 0},
      {"Down from the defaults", 4, -1, {kKeyDown}, 5},
      // A cursor from elsewhere starts at the top, also on a frame that acts
      // on no key (one held while the entry's cooldown of 30 runs).
      {"one past the exit", 6, 30, {kKeyUp}, 0},
      {"below the top", -1, 30, {kKeyUp}, 0},
  };
  for (const Case& c : kCases) {
    g.cursor = c.from;
    g.input_cooldown = c.cooldown;
    run_frame(c.keys);
    EXPECT_EQ(g.cursor, c.to) << c.what;
  }
  // Down and Decide together act on the item the cursor wrapped to.
  const bool windowed = g.windowed_edit;
  g.cursor = 5;
  g.input_cooldown = -1;
  run_frame({kKeyDown, kKeyZ});
  EXPECT_EQ(g.windowed_edit, !windowed);
  EXPECT_EQ(g.scene, 8);
}

// Stand-in handles: 600 + options cell, 700 + volume cell, 800 + explanation,
// 900 + key-configuration cell, 1000 + glyph.
void give_menu_handles(GameState& g) {
  for (int32_t i = 0; i < 12; ++i) g.images[126][i] = 600 + i;
  for (int32_t i = 0; i < 6; ++i) g.images[127][i] = 700 + i;
  for (int32_t i = 0; i < 6; ++i) g.images[129][i] = 800 + i;
  for (int32_t i = 0; i < 12; ++i) g.images[128][i] = 900 + i;
  for (int32_t i = 0; i < 80; ++i) g.images[130][i] = 1000 + i;
}

// Each handle drawn in the log with where it went; one entry per drawing.
std::vector<std::array<int, 3>> drawn_between(int first, int last) {
  std::vector<std::array<int, 3>> out;
  for (const headless::LogEntry& e : headless::Log())
    if ((e.op == "DrawImage" || e.op == "DrawImagePart") && e.handle >= first && e.handle <= last)
      out.push_back({e.handle, e.x, e.y});
  return out;
}

TEST_F(OptionsTest, DrawsTheSixItemsBothVolumesAndTheExplanation) {
  GameState& g = *game;
  give_menu_handles(g);
  g.windowed_edit = true;
  g.cursor = 2;
  g.input_cooldown = 30;
  // The volume picture is cell 5 - volume / 51: 255 full, 0..50 silent.
  struct Case {
    int32_t volume;
    int cell;
  };
  for (const Case c : {Case{255, 0}, Case{204, 1}, Case{51, 4}, Case{50, 5}, Case{0, 5}}) {
    g.se_volume = c.volume;
    g.music_volume = 255 - c.volume;
    headless::ClearLog();
    run_frame({});
    const std::vector<std::array<int, 3>> expected = {
        {600, 200, 50},  {602, 200, 100}, {603, 200, 150}, {604, 200, 200}, {605, 200, 250}, {606, 200, 300},
        {700 + c.cell, 500, 100}, {700 + 5 - (255 - c.volume) / 51, 500, 150}, {802, 50, 550}};
    EXPECT_EQ(drawn_between(600, 899), expected) << c.volume;
  }
}

// The item under the cursor, and on a volume row its volume picture, drawn
// plainly (white stays 255); every other item and volume at half opacity
// (white over the black behind: 128).
TEST_F(OptionsTest, OnlyTheItemUnderTheCursorAndItsVolumeArePlain) {
  ASSERT_TRUE(loader_test::write_png("white.png", 4, 4, 0xffffff));
  GameState& g = *game;
  const int32_t white = LoadImageFile("white.png");
  ASSERT_GT(white, 0);
  for (int32_t i = 0; i < 12; ++i) g.images[126][i] = white;
  for (int32_t i = 0; i < 6; ++i) g.images[127][i] = white;
  const auto shade = [](int x, int y) { return static_cast<int32_t>((headless::PixelAt(x, y) >> 16) & 0xFF); };
  for (int32_t cursor = 0; cursor < 6; ++cursor) {
    g.cursor = cursor;
    g.input_cooldown = 30;
    ClearDrawTarget();
    run_frame({});
    PresentFrame();
    for (int32_t item = 0; item < 6; ++item)
      EXPECT_EQ(shade(201, 51 + 50 * item), item == cursor ? 255 : 128) << "cursor " << cursor << ", item " << item;
    EXPECT_EQ(shade(501, 101), cursor == 1 ? 255 : 128) << "cursor " << cursor << ", effect volume";
    EXPECT_EQ(shade(501, 151), cursor == 2 ? 255 : 128) << "cursor " << cursor << ", music volume";
  }
}

TEST_F(OptionsTest, KeyConfigDrawsItsRowsThePlayerAndTheFourButtonNumbers) {
  draw_key_config(1, 8, {1 << 4, 1 << 22, 1 << 13, 3 << 4});  // buttons 1, 19, 10; two buttons: no number
  const std::vector<std::array<int, 3>> rows = {{900, 200, 50},  {907, 200, 150}, {908, 200, 200},
                                                {909, 200, 250}, {910, 200, 300}, {911, 200, 400},
                                                {902, 300, 100}};
  EXPECT_EQ(drawn_between(900, 999), rows);
  const std::vector<std::array<int, 3>> glyphs = {{1002, 470, 54}, {1000, 460, 154}, {1001, 480, 154},
                                                  {1001, 460, 204}, {1009, 480, 204}, {1001, 460, 254},
                                                  {1000, 480, 254}};
  EXPECT_EQ(drawn_between(1000, 1079), glyphs);
}

// A mask config.dat holds may name any button up to 28, the pad word's top
// bit; the lowest button is 1.
TEST_F(OptionsTest, KeyConfigShowsButtonsOneAndTwentyEight) {
  draw_key_config(0, 0, {static_cast<int32_t>(1u << 31), 1 << 23, 1 << 4, 1 << 5});  // buttons 28, 20, 1, 2
  const std::vector<std::array<int, 3>> glyphs = {{1001, 470, 54},  {1002, 460, 154}, {1008, 480, 154},
                                                  {1002, 460, 204}, {1000, 480, 204}, {1000, 460, 254},
                                                  {1001, 480, 254}, {1000, 460, 304}, {1002, 480, 304}};
  EXPECT_EQ(drawn_between(1000, 1079), glyphs);
}

// Each action waits out its own cooldown: 20 frames after a move, a player
// switch or a captured button, 30 after Decide.
TEST_F(OptionsTest, KeyConfigActionsSetTheirCooldowns) {
  struct Case {
    int32_t row;
    int key;
    uint32_t pad1;
    int32_t cooldown;
    const char* what;
  };
  const Case kCases[] = {
      {0, kKeyDown, 0, 20, "move"},
      {0, kKeyRight, 0, 20, "player switch"},
      {0, kKeyZ, 0, 30, "decide on the player row"},
      {8, 0, 1u << 6, 20, "button capture"},
      {11, kKeyZ, 0, 30, "decide on the way back"},
  };
  for (const Case& c : kCases) {
    GameState& g = *game;
    g.scene = 9;
    g.cursor = c.row;
    g.input_cooldown = -1;
    if (c.key != 0)
      run_frame({c.key}, c.pad1);
    else
      run_frame({}, c.pad1);
    EXPECT_EQ(g.input_cooldown, c.cooldown) << c.what;
  }
}

TEST_F(OptionsTest, KeyConfigRowsSkipTheGap) {
  GameState& g = *game;
  g.scene = 9;
  struct Case {
    int32_t from;
    int key;
    int32_t to;
  };
  for (const Case c : {Case{0, kKeyDown, 7}, Case{7, kKeyUp, 0}, Case{0, kKeyUp, 11}, Case{11, kKeyDown, 0},
                       Case{9, kKeyDown, 10}, Case{10, kKeyUp, 9}}) {
    g.cursor = c.from;
    tap({c.key});
    EXPECT_EQ(g.cursor, c.to) << c.from << " " << c.key;
  }
}

TEST_F(OptionsTest, KeyCaptureSwapsWithTheBindingThatHeldTheButton) {
  GameState& g = *game;
  g.scene = 9;
  Player& p0 = g.players[0];
  g.cursor = 7;  // Cancel, button 2
  tap({}, 1u << 6);  // button 3, Decide's
  EXPECT_EQ(p0.pad_masks[kBindCancel], 0x40);
  EXPECT_EQ(p0.pad_masks[kBindDecide], 0x20);
  EXPECT_FALSE(p0.pad_default);
  // Button 1 (bit 4) is the first one there is.
  g.cursor = 8;
  tap({}, 1u << 4);
  EXPECT_EQ(p0.pad_masks[kBindDecide], 0x10);
  // Lowest of several pressed buttons; nobody held button 5.
  g.cursor = 9;
  tap({}, (1u << 8) | (1u << 12));
  EXPECT_EQ(p0.pad_masks[kBindSpell], 1 << 8);
  EXPECT_EQ(p0.pad_masks[kBindPause], 0x1000);
  // Button 19 (bit 22) is the last one assigned; 20 and up assign nothing but
  // still count as a press.
  g.cursor = 10;
  tap({}, 1u << 22);
  EXPECT_EQ(p0.pad_masks[kBindPause], 1 << 22);
  p0.pad_masks[kBindPause] = 0x1000;
  p0.pad_default = true;
  tap({}, 1u << 23);
  EXPECT_EQ(p0.pad_masks[kBindPause], 0x1000);
  EXPECT_FALSE(p0.pad_default);
  // Directions are not buttons.
  tap({}, 0x0f);
  EXPECT_EQ(p0.pad_masks[kBindPause], 0x1000);
}

TEST_F(OptionsTest, KeyCaptureOfPlayer2ReadsPad2) {
  GameState& g = *game;
  g.scene = 9;
  g.cursor = 0;
  tap({kKeyRight});
  EXPECT_EQ(g.keycfg_player, 1);
  g.cursor = 10;
  tap({}, 1u << 9);  // pad 1 is not player 2's
  EXPECT_EQ(g.players[1].pad_masks[kBindPause], 0x1000);
  tap({}, 0, 1u << 9);
  EXPECT_EQ(g.players[1].pad_masks[kBindPause], 1 << 9);
  EXPECT_FALSE(g.players[1].pad_default);
  EXPECT_TRUE(g.players[0].pad_default);
  g.cursor = 11;
  tap({kKeyZ});
  EXPECT_EQ(g.scene, 8);
  EXPECT_EQ(g.cursor, 0);
}

}  // namespace
