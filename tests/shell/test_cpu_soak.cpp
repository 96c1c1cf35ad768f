// CPU against CPU, headless, with fixed seeds: every placement routine plays
// whole matches against a varied opponent and every charge routine, long
// enough for crowded fields, rising rows and spells; every match is saved as
// a replay and must play back to the same end, poll by poll.
//
// The default run is short. KVORN_CPU_SOAK_UPDATES sets how many match
// updates each group plays in all (the long soak, see the README).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_determinism_support.h"
#include "../support/temp_dir.h"
#include "battle/input.h"
#include "cpu/cpu_controller.h"

namespace {

using determinism::Harness;
using determinism::MatchEnd;
using determinism::Recorder;

// Every placement slot that holds a routine.
constexpr int32_t kPlacementSlots[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                       15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 31};
constexpr int32_t kSlotCount = static_cast<int32_t>(std::size(kPlacementSlots));
constexpr int32_t kGroups = 5;
constexpr int32_t kSlotsPerGroup = kSlotCount / kGroups;
static_assert(kSlotsPerGroup * kGroups == kSlotCount);

constexpr int32_t kShortMatchUpdates = 6000;
constexpr int32_t kLongMatchUpdates = 20000;
constexpr int32_t kReplaySlot = 0;

int64_t long_soak_updates() {
  const char* const env = std::getenv("KVORN_CPU_SOAK_UPDATES");
  return env != nullptr ? std::strtoll(env, nullptr, 10) : 0;
}

struct SoakMatch {
  int32_t placement[2];
  int32_t charge[2];
  int32_t think_interval[2];
  int32_t character[2];
  uint32_t seed;
};

// Match n of a group: the slot under test on the left, an opponent, charge
// slots and think intervals that vary from match to match.
SoakMatch soak_match(int32_t group, int64_t n) {
  const int32_t k = static_cast<int32_t>(n % kSlotsPerGroup);
  const int32_t round = static_cast<int32_t>(n / kSlotsPerGroup);
  const int32_t i = group * kSlotsPerGroup + k;
  const int32_t opponent = (i * 7 + 3 + round * 11) % kSlotCount;
  return {{kPlacementSlots[i], kPlacementSlots[opponent]},
          {(i + round) % kChargeSlotCount, (i + 5 + round) % kChargeSlotCount},
          {2 + (i + round) % 4, 2 + (i + 2) % 5},
          {(i + round) % 10, (i * 3 + 1) % 10},
          static_cast<uint32_t>(7001 + 97 * i + 13 * round)};
}

// What the soak went through, to show that it reached the busy parts.
struct SoakTotals {
  int64_t updates = 0;
  int32_t highest_stack = 0;
  int32_t most_pending_rows = 0;
  int32_t casts = 0;
  int32_t hands = 0;
};

int32_t stack_height(const Player& p) {
  int32_t highest = 0;
  for (int32_t c = 0; c < kFieldColumns; ++c)
    for (int32_t r = 0; r < kFieldRows; ++r)
      if (p.field[c][r].suit != kSuitEmpty) highest = std::max(highest, r + 1);
  return highest;
}

class CpuSoak : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    SelectBackend(Backend::Headless);
    SeedRandom(1);
  }

  MatchEnd play(Harness& h, const SoakMatch& m, int32_t update_limit, SoakTotals& totals) {
    MatchEnd end;
    GameState& game = *h.game;
    Recorder::install(game, end);
    headless::SetClock(m.seed);
    start_versus_match_for_test(game, m.character[0], m.character[1]);
    for (int32_t k = 0; k < 2; ++k) {
      Player& p = game.players[k];
      p.input_source = kSourceCpu;
      configure_cpu_controller(*p.cpu, kNoSpellWeights, m.placement[k], m.charge[k], 0);
      p.cpu->think_interval = m.think_interval[k];
    }
    int32_t frozen = 0;
    int32_t updates = 0;
    // Frames outside the match (its intro) are bounded too, so a match that
    // never starts fails the digest count below instead of hanging.
    for (int32_t n = 0; n < update_limit + kSceneWaitLimit && updates < update_limit &&
                        !game.in_scene(Scene::MatchResult);
         ++n) {
      h.frame();
      if (!game.in_scene(Scene::Match)) continue;
      updates += 1;
      totals.updates += 1;
      for (int32_t k = 0; k < 2; ++k) {
        totals.highest_stack = std::max(totals.highest_stack, stack_height(game.players[k]));
        totals.most_pending_rows = std::max(totals.most_pending_rows, game.players[k].pending_rows);
      }
      if (game.cut_in_freeze > frozen) totals.casts += 1;
      frozen = game.cut_in_freeze;
    }
    totals.hands += game.players[0].rows_cleared + game.players[1].rows_cleared;
    h.finish(end);
    last_match_ended = game.in_scene(Scene::MatchResult);
    Recorder::remove();
    return end;
  }

  bool last_match_ended = false;
};

TEST_P(CpuSoak, EveryPlacementRoutinePlaysWholeMatchesThatReplayToTheSameEnd) {
  TempWorkDir dir;
  Harness h(kFullEdition);
  const int32_t group = GetParam();
  const int64_t long_updates = long_soak_updates();
  const int32_t update_limit = long_updates > 0 ? kLongMatchUpdates : kShortMatchUpdates;
  SoakTotals totals;
  int32_t ended = 0;
  for (int64_t n = 0; n < kSlotsPerGroup || totals.updates < long_updates; ++n) {
    const SoakMatch m = soak_match(group, n);
    const std::string what = "slots " + std::to_string(m.placement[0]) + " v " + std::to_string(m.placement[1]) +
                             ", charge " + std::to_string(m.charge[0]) + " v " + std::to_string(m.charge[1]) +
                             ", seed " + std::to_string(m.seed);
    h.restart();  // each match from a fresh game, as the menus would set it up
    const MatchEnd live = play(h, m, update_limit, totals);
    ASSERT_GT(live.digests.size(), 100u) << what;
    h.save_into(kReplaySlot);
    h.restart();
    const bool live_ended = last_match_ended;
    MatchEnd replay = h.play_back(kReplaySlot, {});
    if (!live_ended) {
      // A match cut short at the update limit: the replay goes on from there
      // on its own, so only the polls both played are compared.
      ASSERT_GE(replay.digests.size(), live.digests.size()) << what;
      replay.digests.resize(live.digests.size());
    }
    ASSERT_EQ(determinism::first_difference(live.digests, replay.digests), -1) << what;
    if (!live_ended) continue;
    ended += 1;
    EXPECT_EQ(replay.final_digest, live.final_digest) << what;
    EXPECT_EQ(replay.match_frames, live.match_frames) << what;
    EXPECT_EQ(replay.score[0], live.score[0]) << what;
    EXPECT_EQ(replay.score[1], live.score[1]) << what;
  }
  // The soak reached crowded fields, rising rows, scored hands and spells.
  EXPECT_GE(totals.highest_stack, 9);
  EXPECT_GT(totals.most_pending_rows, 0);
  EXPECT_GT(totals.hands, 0);
  EXPECT_GT(totals.casts, 0);
  EXPECT_GT(ended, 0);
  std::printf("soak group %d: %d matches ended, %lld updates, highest stack %d, most pending rows %d, %d casts, %d rows cleared\n",
              group, ended, static_cast<long long>(totals.updates), totals.highest_stack, totals.most_pending_rows,
              totals.casts, totals.hands);
}

INSTANTIATE_TEST_SUITE_P(Groups, CpuSoak, ::testing::Range(0, kGroups));

}  // namespace
