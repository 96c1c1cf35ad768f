// Whole versus matches played by CPU sides, one per placement routine of the
// gap, pair-fit and number-variety families against slot 0, and one per
// charge routine on both sides; and a human charging automatically. Each
// match must end, and its recording must play back to the same end.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>

#include "battle/input.h"
#include "battle/player.h"
#include "battle/stage_bonus.h"
#include "cpu/cpu_controller.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "support/pad_bits.h"
#include "support/headless_game.h"
#include "test_determinism_support.h"

namespace {

using namespace determinism;

constexpr int32_t kFrameLimit = 40000;
// The fallback to slot 0 never engages within the frame limit.
constexpr int32_t kNoFallback = -2000;
constexpr int32_t kNeverCharges = 7;
constexpr int32_t kThinkInterval = 3;
constexpr int32_t kEvenWeights[kCpuSpellSlots] = {10, 10, 10, 10};

// Polls of a player's recording whose bits hold any of `bits`.
int32_t polls_with(const Player& p, uint8_t bits) {
  int32_t polls = 0;
  for (int32_t run = 1; run <= p.run_last; ++run)
    if (p.run_bits[run] & bits) polls += p.run_lengths[run];
  return polls;
}

// Bit n - 1 set: the player released a charge at level n during the match.
int released_levels(const Player& p) {
  int levels = 0;
  for (int level = 1; level <= kCpuSpellSlots; ++level)
    if (p.bonus_flags[kBonusChargeLevel1 + level - 1]) levels |= 1 << (level - 1);
  return levels;
}

constexpr int level_bit(int level) { return 1 << (level - 1); }
constexpr int kAnyLevel = 0xF;

struct CpuSide {
  int32_t placement_slot;
  int32_t charge_slot;
};

class CpuSlotMatchTest : public HeadlessGameTest {
 protected:
  // Starts a versus match of `characters` with the sides the CPU plays.
  void start(Harness& h, uint32_t clock, const int32_t (&characters)[2]) {
    headless::SetClock(clock);
    start_versus_match_for_test(*h.game, characters[0], characters[1]);
  }
  static void make_cpu(Player& p, const CpuSide& side) {
    p.input_source = kSourceCpu;
    configure_cpu_controller(*p.cpu, kEvenWeights, side.placement_slot, side.charge_slot, kNoFallback);
    p.cpu->think_interval = kThinkInterval;
  }

  // Plays the started match to its end (recording the digests), then saves
  // it, plays it back in a fresh game and compares the two runs.
  template <typename PadOfPlayer0>
  void play_and_replay(Harness& h, PadOfPlayer0 pad0) {
    GameState& g = *h.game;
    MatchEnd live;
    Recorder::install(g, live);
    for (int32_t n = 0; n < kFrameLimit && !g.in_scene(Scene::MatchResult); ++n)
      h.frame(g.in_scene(Scene::Match) ? pad0(g.players[0]) : 0);
    h.finish(live);
    Recorder::remove();
    ASSERT_TRUE(g.in_scene(Scene::MatchResult)) << "the match did not end";
    ASSERT_GT(live.digests.size(), 1000u);
    for (int32_t k = 0; k < 2; ++k) {
      sideways[k] = polls_with(g.players[k], kInputLeft | kInputRight);
      drops[k] = polls_with(g.players[k], kInputDown | kInputDecide);
      spell[k] = polls_with(g.players[k], kInputSpell);
      levels[k] = released_levels(g.players[k]);
    }
    h.save_into(0);
    h.restart();
    const MatchEnd back = h.play_back(0, PlaybackPlan{});
    ASSERT_TRUE(h.game->in_scene(Scene::MatchResult)) << "the replay did not end";
    EXPECT_EQ(first_difference(live.digests, back.digests), -1)
        << "out of step from poll " << first_difference(live.digests, back.digests) << " of " << live.digests.size();
    EXPECT_EQ(back.final_digest, live.final_digest);
    EXPECT_EQ(back.match_frames, live.match_frames);
    for (int32_t k = 0; k < 2; ++k) {
      EXPECT_EQ(back.score[k], live.score[k]);
      EXPECT_EQ(back.result[k], live.result[k]);
    }
  }
  void play_and_replay(Harness& h) {
    play_and_replay(h, [](const Player&) { return 0u; });
  }

  int32_t sideways[2] = {};
  int32_t drops[2] = {};
  int32_t spell[2] = {};
  int levels[2] = {};
};

class PlacementSlotMatchTest : public CpuSlotMatchTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(PlacementSlotMatchTest, AgainstSlotZeroEndsAndPlaysBackToTheSameEnd) {
  const int32_t slot = GetParam();
  Harness h(kFullEdition);
  start(h, 3100 + static_cast<uint32_t>(slot), {0, 3});
  make_cpu(h.game->players[0], {slot, kNeverCharges});
  make_cpu(h.game->players[1], {0, kNeverCharges});
  play_and_replay(h);
  EXPECT_GE(sideways[0], 10) << "slot " << slot << " steers";
  EXPECT_EQ(spell[0], 0);
  // The move-only routines let the card fall at its own pace.
  const bool moves_only = slot == 8 || slot == 9;
  EXPECT_EQ(drops[0] == 0, moves_only) << "slot " << slot << ": " << drops[0] << " polls with Down or Decide";
}

INSTANTIATE_TEST_SUITE_P(GapPairFitAndVariety, PlacementSlotMatchTest, ::testing::Range(1, 12),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "slot" + std::to_string(info.param);
                         });

struct ChargeCase {
  int32_t slot;
  int allowed_levels;  // the levels a release may happen at
};

// Test lists name the case, not its bytes.
void PrintTo(const ChargeCase& c, std::ostream* os) {
  *os << "charge slot " << c.slot << ", levels mask 0x" << std::hex << c.allowed_levels << std::dec;
}

class ChargeSlotMatchTest : public CpuSlotMatchTest, public ::testing::WithParamInterface<ChargeCase> {};

TEST_P(ChargeSlotMatchTest, OnBothSidesReleasesOnlyAtItsLevelsAndPlaysBackToTheSameEnd) {
  const ChargeCase c = GetParam();
  Harness h(kFullEdition);
  start(h, 7000 + static_cast<uint32_t>(c.slot), {0, 0});
  make_cpu(h.game->players[0], {6, c.slot});
  make_cpu(h.game->players[1], {11, c.slot});
  play_and_replay(h);
  for (int32_t k = 0; k < 2; ++k)
    EXPECT_EQ(levels[k] & ~c.allowed_levels, 0) << "charge slot " << c.slot << ", side " << k;
  if (c.allowed_levels == 0) {
    EXPECT_EQ(spell[0] + spell[1], 0) << "charge slot " << c.slot << " never holds Spell";
  } else {
    EXPECT_NE(levels[0] | levels[1], 0) << "charge slot " << c.slot << " casts";
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryChargeSlot, ChargeSlotMatchTest,
    ::testing::Values(ChargeCase{0, kAnyLevel}, ChargeCase{1, level_bit(1)}, ChargeCase{2, level_bit(2)},
                      ChargeCase{3, level_bit(3)}, ChargeCase{4, level_bit(4)},
                      ChargeCase{5, level_bit(2) | level_bit(3) | level_bit(4)},
                      ChargeCase{6, level_bit(3) | level_bit(4)}, ChargeCase{7, 0}, ChargeCase{8, kAnyLevel},
                      ChargeCase{9, level_bit(1)}, ChargeCase{10, level_bit(2)}, ChargeCase{11, level_bit(3)},
                      ChargeCase{12, level_bit(4)}, ChargeCase{13, kAnyLevel}),
    [](const ::testing::TestParamInfo<ChargeCase>& info) { return "slot" + std::to_string(info.param.slot); });

// The pad bits a person would press to play like a CPU side: a controller of
// its own (not the player's, which charges) decides them.
class CpuPlayingPad {
 public:
  CpuPlayingPad(Player& player, BattleContext& game, int32_t placement_slot) {
    construct_cpu_controller(cpu_);
    cpu_.player = &player;
    cpu_.game = &game;
    configure_cpu_controller(cpu_, kNoSpellWeights, placement_slot, kNeverCharges, kNoFallback);
    cpu_.think_interval = kThinkInterval;
  }
  uint32_t operator()(Player& player) {
    const uint8_t kept = player.input_bits;
    tick_cpu_controller(cpu_);
    const uint8_t bits = player.input_bits;
    player.input_bits = kept;
    uint32_t pad = kPadSpell;  // held throughout: charge type Auto ignores it
    for (const auto& [bit, pad_bit] : kPadOfBit)
      if (bits & bit) pad |= pad_bit;
    return pad;
  }

 private:
  static constexpr std::pair<uint8_t, uint32_t> kPadOfBit[] = {
      {kInputUp, kPadUp}, {kInputDown, kPadDown}, {kInputLeft, kPadLeft}, {kInputRight, kPadRight},
      {kInputDecide, kPadDecide}};
  CpuController cpu_{};
};

struct AutoChargeCase {
  int32_t character;
  int32_t opponent_slot;
  int weighted_levels;  // levels whose card has a weight above 0
};

TEST_F(CpuSlotMatchTest, AutoChargingHumanReleasesOnlyAtLevelsItsCharacterWeighs) {
  const AutoChargeCase cases[] = {
      {7, 6, level_bit(2) | level_bit(4)},  // weights 0, 10, 0, 10
      {10, 11, 0},                          // no weights of its own: the controller's zeros
  };
  for (const AutoChargeCase& c : cases) {
    Harness h(kFullEdition);
    start(h, 4001, {c.character, 0});
    Player& human = h.game->players[0];
    human.charge_type = kChargeAuto;
    make_cpu(h.game->players[1], {c.opponent_slot, kNeverCharges});
    CpuPlayingPad pad(human, *h.game, 6);
    int32_t most_affordable = 0;
    play_and_replay(h, [&](Player& p) {
      most_affordable = std::max(most_affordable, p.affordable_slots);
      return pad(p);
    });
    EXPECT_GE(most_affordable, 2) << "character " << c.character << " could charge";
    EXPECT_EQ(levels[0] & ~c.weighted_levels, 0) << "character " << c.character;
    EXPECT_EQ(levels[0] != 0, c.weighted_levels != 0) << "character " << c.character << " casts";
    EXPECT_GT(spell[0], 0) << "character " << c.character << " charges";
  }
}

}  // namespace
