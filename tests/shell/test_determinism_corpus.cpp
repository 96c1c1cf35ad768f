// Replay files recorded by the game itself, kept under tests/corpus: each must
// keep playing back to the same end. A rule change that breaks one is a change
// to look at, not a file to record again without a reason. To record them
// again, run this test with KVORN_WRITE_CORPUS=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "support/headless_game.h"
#include "test_determinism_support.h"
#include "test_replay_fixtures.h"

namespace {

using namespace determinism;

struct CorpusEntry {
  const char* file;
  MatchPlan plan;
  // What the replay must end with.
  int32_t score[2];
  int32_t match_frames;
  int32_t loser;  // player whose result is 2
};

MatchPlan plan_of(const Edition& edition, int32_t c0, int32_t c1, int32_t lives0, bool life_gauge, uint32_t clock,
                  uint32_t script_seed, int32_t decide, int32_t pause_at) {
  MatchPlan p;
  p.edition = &edition;
  p.character[0] = c0;
  p.character[1] = c1;
  p.lives0 = lives0;
  p.life_gauge = life_gauge;
  p.clock = clock;
  p.script_seed = script_seed;
  p.decide_per_mille = decide;
  p.pause_at = pause_at;
  return p;
}

const CorpusEntry kCorpus[] = {
    {"versus_full.dat", plan_of(kFullEdition, 4, 11, 0, false, 424242, 101, 300, -1), {2819, 2819}, 2819, 0},
    {"lives_paused_full.dat", plan_of(kFullEdition, 6, 2, 2, false, 777, 2, 600, 900), {13481, 4481}, 2540, 1},
    {"life_gauge_full.dat", plan_of(kFullEdition, 12, 10, 0, true, 31337, 59, 120, -1), {7225, 22225}, 6284, 0},
    {"versus_base.dat", plan_of(kBaseEdition, 9, 0, 1, false, 2024, 47, 200, -1), {23612, 8612}, 5671, 1},
};

// Names the case in test lists by its file, where the bare record would be a
// byte dump.
void PrintTo(const CorpusEntry& entry, std::ostream* os) {
  const std::string file = entry.file;
  *os << file.substr(0, file.find('.'));
}

std::filesystem::path corpus_path(const char* file) {
  return std::filesystem::path(KVORN_SOURCE_DIR) / "tests" / "corpus" / file;
}

// Each replay plays in a Harness game of its own.
class DeterminismCorpusTest : public HeadlessGameTest, public ::testing::WithParamInterface<CorpusEntry> {};

TEST_P(DeterminismCorpusTest, PlaysBackToTheSameEnd) {
  const CorpusEntry& entry = GetParam();
  const Edition& edition = *entry.plan.edition;
  if (std::getenv("KVORN_WRITE_CORPUS") != nullptr) {
    Harness h(edition);
    const MatchEnd live = h.play_live(entry.plan);
    ASSERT_TRUE(h.game->in_scene(Scene::MatchResult));
    h.save_into(0);
    h.game.reset();
    std::filesystem::create_directories(corpus_path(entry.file).parent_path());
    std::filesystem::copy_file(replay_file_name(0), corpus_path(entry.file),
                               std::filesystem::copy_options::overwrite_existing);
    // What the match went through, to check that a new recording still covers
    // what the old one did (lives lost, rows sent, hands scored).
    std::printf("%s: scores %d %d, match_frames %d, results %d %d, lives lost %d, most pending rows %d, rows cleared %d\n",
                entry.file, live.score[0], live.score[1], live.match_frames, live.result[0], live.result[1],
                live.lives_lost, live.most_pending_rows, live.hands_scored);
    return;
  }
  const std::vector<uint8_t> bytes = replay_fixture::read_file(corpus_path(entry.file));
  ASSERT_FALSE(bytes.empty()) << entry.file;
  replay_fixture::write_file(replay_file_name(0), bytes);
  Harness h(edition);
  ASSERT_EQ(replay_slot_status(h.game->replays->slots[0], edition), ReplaySlotStatus::Playable);
  PlaybackPlan playback;
  playback.fast_forward = true;
  const MatchEnd back = h.play_back(0, playback);
  ASSERT_TRUE(h.game->in_scene(Scene::MatchResult)) << entry.file;
  EXPECT_EQ(back.score[0], entry.score[0]) << entry.file;
  EXPECT_EQ(back.score[1], entry.score[1]) << entry.file;
  EXPECT_EQ(back.match_frames, entry.match_frames) << entry.file;
  EXPECT_EQ(back.result[entry.loser], 2) << entry.file;
  // Played from the file, the slot is kept byte for byte at exit.
  h.game.reset();
  EXPECT_EQ(replay_fixture::read_file(replay_file_name(0)), bytes);
}

INSTANTIATE_TEST_SUITE_P(Corpus, DeterminismCorpusTest, ::testing::ValuesIn(kCorpus));

}  // namespace
