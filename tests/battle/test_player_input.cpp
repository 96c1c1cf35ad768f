/*
 * Checks how players are built and torn down and how one poll turns keyboard and pad state into an
 * eight-bit input mask. It also covers default bindings per layout, the spell bit per charge type
 * and scene, the one random draw each poll makes, run-length recording and the validation ranges.
 * The fixture supplies `game`, whose four players all read the shared `game.keys` snapshot, while
 * pads are driven through `headless::SetPadBits`. Each test sets bindings or sources first, then
 * writes keys or pad bits, then polls, because the mask is computed from the state present at the
 * poll.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "battle/card.h"
#include "battle/input.h"
#include "battle/input_recording.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "player_input_fixture.h"
#include "support/test_battle.h"

namespace {

// press marks one key code held in the shared snapshot; release_all zeroes the whole snapshot so
// that keys from one loop case are not still held at the next poll.
class PlayerInputTest : public PlayerInputFixture {
 protected:
  void press(int32_t key) { game.keys[key] = 1; }
  void release_all() { std::memset(game.keys, 0, sizeof game.keys); }
};

// Each player points back at the game and takes its index as both side and input source. The
// others array lists the remaining players in index order, skipping the player itself: player 0
// sees 1, 2, 3 and player 1 sees 0, 2, 3.
TEST_F(PlayerInputTest, GameBuildsFourLinkedPlayers) {
  for (int32_t k = 0; k < kPlayerCount; ++k) {
    const Player& p = game.players[k];
    EXPECT_EQ(p.game, &game);
    EXPECT_EQ(p.side, k);
    EXPECT_EQ(p.input_source, k);
    EXPECT_EQ(p.handicap, 2);
    EXPECT_TRUE(p.pad_default);
    EXPECT_FALSE(p.recording);
  }
  EXPECT_EQ(game.players[0].others[0], &game.players[1]);
  EXPECT_EQ(game.players[0].others[2], &game.players[3]);
  EXPECT_EQ(game.players[1].others[0], &game.players[0]);
  EXPECT_EQ(game.players[1].others[1], &game.players[2]);
}

// The player is built outside the game, so game stays null. Field and scratch get separate column
// arrays. Reading the last slot of each buffer shows that the whole requested length was allocated
// and zeroed, and destroy_player must null the pointers it frees.
TEST_F(PlayerInputTest, ConstructorAllocatesZeroedArraysAndHandlerTable) {
  Player p;
  construct_player(p);
  ASSERT_NE(p.field, nullptr);
  ASSERT_NE(p.scratch, nullptr);
  for (int32_t c = 0; c < kColumnPointers; ++c) {
    ASSERT_NE(p.field[c], nullptr);
    ASSERT_NE(p.scratch[c], nullptr);
    EXPECT_NE(p.field[c], p.scratch[c]);
    for (int32_t r = 0; r < kColumnCards; ++r) {
      EXPECT_EQ(p.field[c][r].suit, 0);
      EXPECT_EQ(p.scratch[c][r].plan_row, 0);
    }
  }
  ASSERT_NE(p.falling, nullptr);
  ASSERT_NE(p.falling2, nullptr);
  ASSERT_NE(p.queue, nullptr);
  ASSERT_NE(p.scripted, nullptr);
  EXPECT_EQ(p.falling[kFallingCapacity - 1].shown_suit, 0);
  EXPECT_EQ(p.falling2[kFalling2Capacity - 1].shown_suit, 0);
  EXPECT_EQ(p.queue[kQueueSlots - 1].shown_suit, 0);
  EXPECT_EQ(p.scripted[kScriptedCapacity - 1].shown_suit, 0);
  ASSERT_NE(p.run_bits, nullptr);
  ASSERT_NE(p.run_lengths, nullptr);
  EXPECT_EQ(p.run_bits[kRecordingRuns - 1], 0);
  EXPECT_EQ(p.run_lengths[kRecordingRuns - 1], 0);
  EXPECT_FALSE(p.recording);
  EXPECT_EQ(p.score, 0);
  EXPECT_EQ(p.game, nullptr);

  // The table is indexed by input source: 0 and 1 read pads, 4 is the CPU, 5 is replay, and
  // sources 2, 3 and 6 get empty_routine.
  const InputHandler expected[kInputSourceCount] = {read_input_pad1, read_input_pad2, empty_routine, empty_routine,
                                                    read_input_cpu,  read_input_replay, empty_routine};
  for (int32_t i = 0; i < kInputSourceCount; ++i) EXPECT_EQ(p.input_handlers[i], expected[i]) << i;

  destroy_player(p);
  EXPECT_EQ(p.field, nullptr);
  EXPECT_EQ(p.run_bits, nullptr);
}

// Expected keyboard codes for one layout, in binding order.
struct LayoutCase {
  int32_t layout;
  int32_t keys[kBindingCount];  // Up, Left, Down, Right, Cancel, Decide, Spell, Pause
};

// Layouts 0 and 1 differ only in Cancel, Decide and Spell. Layout 2 differs only in the four
// directions.
constexpr LayoutCase kLayouts[] = {
    {0, {200, 203, 208, 205, 45, 44, 42, 57}},
    {1, {200, 203, 208, 205, 54, 43, 53, 57}},
    {2, {34, 47, 48, 49, 45, 44, 42, 57}},
    {5, {200, 203, 208, 205, 45, 44, 42, 57}},  // unknown layouts fall back to layout 0
    {-1, {200, 203, 208, 205, 45, 44, 42, 57}},
};

// The pad masks expected for every layout while pad_default is true. In binding order, Up is 8 and
// Right is 4, which is why the diagonal below is written as 8 | 4.
constexpr int32_t kPadMasks[kBindingCount] = {8, 2, 1, 4, 32, 64, 2048, 4096};

TEST_F(PlayerInputTest, DefaultBindingsByLayout) {
  Player& p = game.players[0];
  for (const LayoutCase& c : kLayouts) {
    // Zeroing the masks before each call shows that set_default_bindings writes them again rather
    // than leaving older values in place.
    for (int32_t& m : p.pad_masks) m = 0;
    p.pad_default = true;
    set_default_bindings(p, c.layout);
    for (int32_t b = 0; b < kBindingCount; ++b) {
      EXPECT_EQ(p.key_codes[b], c.keys[b]) << c.layout << " binding " << b;
      EXPECT_EQ(p.pad_masks[b], kPadMasks[b]) << c.layout << " binding " << b;
    }
  }
  // Configured pads keep their masks.
  for (int32_t b = 0; b < kBindingCount; ++b) p.pad_masks[b] = 1 << (b + 4);
  // With pad_default false, only the key codes are replaced. The pad masks set just above must
  // survive.
  p.pad_default = false;
  set_default_bindings(p, 2);
  for (int32_t b = 0; b < kBindingCount; ++b) {
    EXPECT_EQ(p.pad_masks[b], 1 << (b + 4));
    // Entry 2 of kLayouts is layout 2, so its keys are the expected ones here.
    EXPECT_EQ(p.key_codes[b], kLayouts[2].keys[b]);
  }
}

// The bit each binding sets, in binding order.
constexpr uint8_t kBitOfBinding[kBindingCount] = {0x01, 0x04, 0x02, 0x08, 0x80, 0x40, 0x20, 0x10};

// kBindingTestOrder is the sequence the handler checks. It differs from binding order, with Down
// before Left and Spell before Decide. Each entry's bit must equal kBitOfBinding for its binding;
// for example, kBindDown carries 0x02 in both tables.
TEST_F(PlayerInputTest, BindingsAreTestedInHandlerOrder) {
  const int32_t order[kBindingCount] = {kBindUp,    kBindDown,  kBindLeft,   kBindRight,
                                        kBindCancel, kBindSpell, kBindDecide, kBindPause};
  const uint8_t bits[kBindingCount] = {0x01, 0x02, 0x04, 0x08, 0x80, 0x20, 0x40, 0x10};
  for (int32_t i = 0; i < kBindingCount; ++i) {
    EXPECT_EQ(kBindingTestOrder[i].binding, order[i]) << i;
    EXPECT_EQ(kBindingTestOrder[i].bit, bits[i]) << i;
  }
}

// Each key alone yields exactly its own bit, no key yields 0 and all eight keys yield 0xFF, so the
// eight bits are distinct and fill the byte. Layouts 5 and -1 also confirm the fallback to layout
// 0.
TEST_F(PlayerInputTest, EachKeyOfEachLayoutSetsItsBit) {
  Player& p = game.players[0];
  for (const LayoutCase& c : kLayouts) {
    set_default_bindings(p, c.layout);
    for (int32_t b = 0; b < kBindingCount; ++b) {
      release_all();
      press(c.keys[b]);
      EXPECT_EQ(poll(p), kBitOfBinding[b]) << "layout " << c.layout << " binding " << b;
    }
    release_all();
    EXPECT_EQ(poll(p), 0);
    for (const int32_t key : c.keys) press(key);
    EXPECT_EQ(poll(p), 0xFF) << c.layout;
  }
}

// Player k reads pad k + 1, and other = 2 - k picks the opposite pad: pad 2 for player 0 and pad 1
// for player 1. A mask held on the wrong pad must read as 0.
TEST_F(PlayerInputTest, EachPadMaskSetsItsBitFromTheHandlersOwnPad) {
  for (const int32_t k : {0, 1}) {
    Player& p = game.players[k];
    const int pad = k + 1;
    const int other = 2 - k;
    for (int32_t b = 0; b < kBindingCount; ++b) {
      headless::SetPadBits(pad, static_cast<uint32_t>(kPadMasks[b]));
      EXPECT_EQ(poll(p), kBitOfBinding[b]) << "player " << k << " binding " << b;
      headless::SetPadBits(pad, 0);
      headless::SetPadBits(other, static_cast<uint32_t>(kPadMasks[b]));
      EXPECT_EQ(poll(p), 0) << "player " << k << " reads the other pad, binding " << b;
      headless::SetPadBits(other, 0);
    }
    // Diagonal on the pad plus a key: several bits at once.
    headless::SetPadBits(pad, 8 | 4);
    // Pad bits and keyboard bits are ORed into the same mask.
    press(p.key_codes[kBindDecide]);
    EXPECT_EQ(poll(p), kInputUp | kInputRight | kInputDecide);
    headless::SetPadBits(pad, 0);
    release_all();
  }
}

// Key 45 is Cancel in layout 0 and key 43 is Decide in layout 1, so players 0 and 1 are expected
// to start in those layouts. Each player ignores keys outside its own layout, and key 200 is Up in
// both.
TEST_F(PlayerInputTest, BothPlayersShareTheKeyboardSnapshot) {
  Player& p0 = game.players[0];
  Player& p1 = game.players[1];
  press(45);  // X: player 0's Cancel
  press(43);  // backslash: player 1's Decide
  press(200);  // up arrow: both layouts' Up
  EXPECT_EQ(poll(p0), kInputCancel | kInputUp);
  EXPECT_EQ(poll(p1), kInputDecide | kInputUp);
}

// spell_bit is whether the polled mask must contain kInputSpell.
struct ChargeCase {
  int32_t charge_type;
  bool in_match;
  bool spell_held;
  bool spell_bit;
};

// Outside the match, all three charge types pass the held Spell key straight through. In the
// match, Hold passes it, Inverted flips it, and Auto drops it because no auto-charge handler is
// installed here.
constexpr ChargeCase kChargeCases[] = {
    {kChargeHold, true, true, true},       {kChargeHold, true, false, false},
    {kChargeHold, false, true, true},      {kChargeHold, false, false, false},
    {kChargeInverted, true, true, false},  {kChargeInverted, true, false, true},
    {kChargeInverted, false, true, true},  {kChargeInverted, false, false, false},
    {kChargeAuto, true, true, false},      {kChargeAuto, true, false, false},
    {kChargeAuto, false, true, true},      {kChargeAuto, false, false, false},
};

TEST_F(PlayerInputTest, SpellBitFollowsTheChargeTypeOnlyInTheMatch) {
  Player& p = game.players[0];
  for (const ChargeCase& c : kChargeCases) {
    game.scene = game.scene_id(c.in_match ? Scene::Match : Scene::Title);
    p.charge_type = c.charge_type;
    release_all();
    if (c.spell_held) press(p.key_codes[kBindSpell]);
    // Left is always held, so a correct mask is never empty and the spell bit is tested next to an
    // unrelated bit.
    press(p.key_codes[kBindLeft]);
    const uint8_t expected = kInputLeft | (c.spell_bit ? kInputSpell : 0);
    EXPECT_EQ(poll(p), expected) << "type " << c.charge_type << " match " << c.in_match << " held "
                                 << c.spell_held;
  }
  // The pause scene is not the match: Inverted behaves as Hold there.
  game.scene = game.scene_id(Scene::Pause);
  p.charge_type = kChargeInverted;
  release_all();
  // In the match, Inverted with Spell released would set the spell bit. In the pause scene the
  // released key gives 0, as it would under Hold.
  EXPECT_EQ(poll(p), 0);
}

// The handler receives the player and may OR bits into input_bits. The Right bit surviving the
// handler call shows that it runs after the keys are read. A null handler simply adds nothing.
TEST_F(PlayerInputTest, AutomaticChargingAsksTheInstalledHandlerInTheMatchOnly) {
  Player& p = game.players[0];
  p.charge_type = kChargeAuto;
  release_all();
  press(p.key_codes[kBindRight]);
  game.scene = game.scene_id(Scene::Match);
  EXPECT_EQ(poll(p), kInputRight) << "no handler: nothing charges";
  // A captureless lambda converts to the handler's function-pointer type.
  p.auto_charge_handler = [](Player& q) { q.input_bits |= kInputSpell; };
  EXPECT_EQ(poll(p), kInputRight | kInputSpell);
  game.scene = game.scene_id(Scene::Title);
  EXPECT_EQ(poll(p), kInputRight) << "outside the match the handler is not asked";
  p.charge_type = kChargeHold;
  game.scene = game.scene_id(Scene::Match);
  EXPECT_EQ(poll(p), kInputRight) << "only charge type Auto asks it";
}

// Reseeding with 2024 replays the same sequence, so the first poll's random_value must equal the
// first of the two values drawn beforehand. RandomDrawCount is 1 after that poll, so the count
// restarts with SeedRandom.
TEST_F(PlayerInputTest, PollDrawsOneRandomValueBeforeTheHandler) {
  SeedRandom(2024);
  const int32_t first = RandomUpTo(10000);
  const int32_t second = RandomUpTo(10000);
  SeedRandom(2024);
  Player& p = game.players[0];
  poll_player_input(p);
  EXPECT_EQ(p.random_value, first);
  EXPECT_EQ(RandomDrawCount(), 1u);
  // Sources without input still draw, and leave the bits alone.
  Player& q = game.players[2];
  q.input_bits = 0x5A;
  poll_player_input(q);
  EXPECT_EQ(q.random_value, second);
  EXPECT_EQ(q.input_bits, 0x5A);
  EXPECT_EQ(RandomDrawCount(), 2u);
}

TEST_F(PlayerInputTest, SourcesWithoutInputAndDamagedSourcesKeepTheBits) {
  Player& p = game.players[0];
  press(p.key_codes[kBindUp]);
  // Sources 2, 3 and 6 are empty handlers, while 7, -1 and 1000 lie outside the seven-entry table.
  // In every case the held Up key must not reach the bits.
  for (const int32_t source : {2, 3, 6, 7, -1, 1000}) {
    p.input_source = source;
    p.input_bits = 0x33;
    poll_player_input(p);
    EXPECT_EQ(p.input_bits, 0x33) << source;
  }
}

// Codes outside 0..255 read as released. Worked value: every key byte is set, so the mask is 0xFF
// minus Up, Down and Left (0x01 | 0x02 | 0x04), which gives 0xF8.
TEST_F(PlayerInputTest, DamagedKeyCodesReadNothing) {
  Player& p = game.players[0];
  p.key_codes[kBindUp] = 256;
  p.key_codes[kBindDown] = -5;
  p.key_codes[kBindLeft] = 1 << 30;
  // The ends of the snapshot still read.
  p.key_codes[kBindRight] = 0;
  p.key_codes[kBindCancel] = 255;
  // Setting every snapshot byte makes any in-range code read as held.
  std::memset(game.keys, 1, sizeof game.keys);
  game.replay_playback = true;  // the byte after the snapshot is not a key either
  EXPECT_EQ(poll(p), 0xFF & ~(kInputUp | kInputDown | kInputLeft));
}

// Recording stores runs: run_bits holds an input value, run_lengths holds how many polls it
// lasted, and run_last indexes the newest run. The first live run lands at index 1. Two Right
// polls merge into one run of length 2, and the release opens run 2 with length 1.
TEST_F(PlayerInputTest, LiveHandlersAppendToTheRecording) {
  Player& p = game.players[1];
  start_input_recording(p);
  press(p.key_codes[kBindRight]);
  poll(p);
  poll(p);
  release_all();
  poll(p);
  EXPECT_EQ(p.run_last, 2);
  EXPECT_EQ(p.run_bits[1], kInputRight);
  EXPECT_EQ(p.run_lengths[1], 2);
  EXPECT_EQ(p.run_bits[2], 0);
  EXPECT_EQ(p.run_lengths[2], 1);

  // The CPU source records what its controller left in the bits.
  p.input_source = kSourceCpu;
  p.input_bits = kInputDown;
  poll(p);
  EXPECT_EQ(p.input_bits, kInputDown);
  EXPECT_EQ(p.run_last, 3);
  EXPECT_EQ(p.run_bits[3], kInputDown);
}

// The valid ranges are characters 0..12 in the full edition and 0..9 in the base edition, handicap
// 0..6, charge type 0..2, and input source 0..6 in the full edition and 0..5 in the base edition.
// Each range is probed one past both ends.
TEST(ValidationTest, CharacterHandicapChargeTypeAndSource) {
  EXPECT_TRUE(valid_character(kFullEdition, 0));
  EXPECT_TRUE(valid_character(kFullEdition, 12));
  EXPECT_FALSE(valid_character(kFullEdition, 13));
  EXPECT_FALSE(valid_character(kFullEdition, -1));
  EXPECT_TRUE(valid_character(kBaseEdition, 9));
  EXPECT_FALSE(valid_character(kBaseEdition, 10));
  for (int32_t h = -2; h <= 8; ++h) EXPECT_EQ(valid_handicap(h), h >= 0 && h <= 6) << h;
  for (int32_t t = -1; t <= 3; ++t) EXPECT_EQ(valid_charge_type(t), t >= 0 && t <= 2) << t;
  EXPECT_TRUE(valid_input_source(kFullEdition, 6));
  EXPECT_FALSE(valid_input_source(kFullEdition, 7));
  EXPECT_TRUE(valid_input_source(kBaseEdition, 5));
  EXPECT_FALSE(valid_input_source(kBaseEdition, 6));
  EXPECT_FALSE(valid_input_source(kBaseEdition, -1));
}

// Pins every entry of the ten-by-four weight table exactly.
TEST(AutoChargeTableTest, WeightsOfTheTenWeightedCharacters) {
  const int32_t expected[10][4] = {{0, 5, 10, 10},  {0, 10, 10, 0},   {10, 10, 10, 10}, {10, 10, 10, 10},
                                   {0, 10, 10, 10}, {0, 10, 10, 0},   {10, 10, 10, 10}, {0, 10, 0, 10},
                                   {0, 10, 10, 10}, {0, 0, 10, 10}};
  for (int c = 0; c < 10; ++c)
    for (int s = 0; s < 4; ++s) EXPECT_EQ(kAutoChargeSpellWeights[c][s], expected[c][s]) << c << " " << s;
}

}  // namespace
