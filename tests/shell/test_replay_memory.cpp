// The replay store takes memory only for the runs its slots hold: fifteen
// slots, empty or full, fit in what the game may map under an address-space
// limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/replay_store.h"
#include "support/bounded_child.h"
#include "support/sanitizers.h"
#include "support/screenshot_session.h"
#include "support/temp_dir.h"
#include "test_replay_fixtures.h"

namespace {

using namespace replay_fixture;

// The process's address space does not count under the address sanitizer,
// whose own map spans terabytes.
#if !KVORN_UNDER_A_SANITIZERS_MEMORY_MAP

// A one-stage replay whose players each used `runs` runs.
File one_stage_replay(int32_t runs) {
  File f = two_stage_file();
  f.stages.resize(1);
  f.extras.resize(1);
  for (int p = 0; p < 2; ++p) {
    f.stages[0].bits[p].assign(static_cast<size_t>(runs), 0x04);
    f.stages[0].lengths[p].assign(static_cast<size_t>(runs), 3);
  }
  return f;
}

void write_every_slot(const File& f) {
  for (int32_t i = 0; i < kReplaySlotCount; ++i) write_file(replay_file_name(i), bytes_of(f));
}

// The address space the store may add: every slot's own size (the fifteen,
// the run slot and the staging slot), then for each replay the bytes kept
// for write-back and its runs (five bytes each), twice over for the read
// buffers the allocator keeps and its rounding, and a megabyte for the
// allocator's own. Mapping every run a slot could hold took 170 MB whatever
// the slots held.
int64_t bound_kb(int32_t runs_per_player, size_t file_bytes) {
  const auto slots = static_cast<int64_t>((kReplaySlotCount + 2) * sizeof(ReplaySlot));
  const auto replay = static_cast<int64_t>(file_bytes) + 5 * 2 * static_cast<int64_t>(runs_per_player);
  return (slots + 2 * kReplaySlotCount * replay + (int64_t{1} << 20)) / 1024;
}

TEST(ReplayMemoryTest, TheStoreTakesAddressSpaceOnlyForTheRunsItsSlotsHold) {
  struct Case {
    const char* what;
    int32_t runs_per_player;  // in a one-stage replay in every slot; -1 for no files
  };
  const Case cases[] = {
      {"fifteen empty slots", -1},
      {"fifteen one-stage replays of 1,000 runs a player", 1000},
      {"fifteen one-stage replays holding every run", kRecordingRuns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkDir dir;
    size_t file_bytes = 0;
    if (c.runs_per_player >= 0) {
      const File f = one_stage_replay(c.runs_per_player);
      file_bytes = bytes_of(f).size();
      write_every_slot(f);
    }
    const ChildOutcome outcome = RunBounded(ChildLimits{}, [&](std::FILE* report) {
      const int64_t before = StatusKb("VmSize");
      auto store = std::make_unique<ReplayStore>();
      construct_replay_store(*store, kFullEdition);
      const int64_t grown = StatusKb("VmSize") - before;
      std::fprintf(report, "%lld", static_cast<long long>(grown));
      for (int32_t i = 0; i < kReplaySlotCount; ++i)
        if (replay_slot_playable(store->slots[i], kFullEdition) != (c.runs_per_player >= 0)) return 1;
      return 0;
    });
    ASSERT_TRUE(outcome.exited_cleanly()) << outcome.what_ended_it();
    const std::string grown_kb(outcome.report.begin(), outcome.report.end());
    EXPECT_LT(std::strtoll(grown_kb.c_str(), nullptr, 10), bound_kb(std::max(c.runs_per_player, 0), file_bytes))
        << "KiB of address space";
  }
}

// Under an address-space limit of 400 MB (ulimit counts kilobytes) the game
// with every slot holding a replay plays a versus match exactly as without a
// limit, and leaves the replay files as they were.
TEST(ReplayMemoryTest, UnderAnAddressSpaceLimitFifteenReplaysLeaveTheGameRoomToPlay) {
  const std::filesystem::path& assets = stand_in_assets();
  ASSERT_FALSE(assets.empty());
  TempWorkDir dir;
  const File saved = one_stage_replay(1000);
  std::string dumps[2];
  const char* const limits[2] = {"unlimited", "400000"};
  for (int i = 0; i < 2; ++i) {
    const std::filesystem::path work = dir.path() / limits[i];
    std::filesystem::create_directories(work);
    for (const char* folder : {"Data", "Data2", "Data3"})
      std::filesystem::create_directory_symlink(assets / folder, work / folder);
    for (int32_t k = 0; k < kReplaySlotCount; ++k) write_file(work / replay_file_name(k), bytes_of(saved));
    const std::filesystem::path out = dir.path() / (std::string(limits[i]) + ".txt");
    const std::string command = std::string("ulimit -v ") + limits[i] + " && exec " + KVORN_HEADLESS_BIN +
                                " --workdir " + work.string() +
                                " --versus 0,3 --cpu 0:1,0 --cpu 1:6,3 --frames 600 --dump 599 > " + out.string() +
                                " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << limits[i];
    std::vector<uint8_t> text;
    read_whole_file(out.string(), text);
    dumps[i].assign(text.begin(), text.end());
    for (int32_t k = 0; k < kReplaySlotCount; ++k)
      EXPECT_EQ(read_file(work / replay_file_name(k)), bytes_of(saved)) << limits[i] << ", slot " << k;
  }
  EXPECT_NE(dumps[0].find("{\"at_frame\":599,\"state\":{\"edition\":\"full\",\"scene\":4,"), std::string::npos)
      << dumps[0];
  EXPECT_EQ(dumps[1], dumps[0]);
}
#endif

}  // namespace
