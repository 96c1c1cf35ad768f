// One think frame of each of the CPU's row routines on a crowded field. The
// routines with the most work are the emergency stage of slot 13 and the
// five-card choosers of slots 16 and 29.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "battle/player.h"
#include "cpu/cpu_controller.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "support/crowded_cpu_field.h"

namespace {

class CrowdedField {
 public:
  CrowdedField() {
    // The game object writes its files when it goes: into a folder of its own.
    folder_ = std::filesystem::temp_directory_path() / ("kvorn-bench-cpu-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    SelectBackend(Backend::Headless);
    game_ = std::make_unique<GameState>(kFullEdition);
    cpu_support::crowd_field_for_cpu(player());
    cpu().think_interval = 1;
  }

  ~CrowdedField() {
    game_.reset();
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(folder_, ec);
  }

  Player& player() { return game_->players[0]; }
  CpuController& cpu() { return *player().cpu; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
  std::unique_ptr<GameState> game_;
};

CrowdedField& crowded_field() {
  static CrowdedField field;
  return field;
}

// Arguments: placement slot, and the mode word the frame starts in (1 puts
// the emergency variants in their clearing stage).
void BM_CpuThinkFrame(benchmark::State& state) {
  CrowdedField& field = crowded_field();
  CpuController& cpu = field.cpu();
  const auto routine = cpu.placement_table[state.range(0)];
  for (auto _ : state) {
    cpu.mode = static_cast<int32_t>(state.range(1));
    field.player().input_bits = 0;
    routine(cpu);
    benchmark::DoNotOptimize(field.player().input_bits);
  }
}

void row_routine_frames(benchmark::internal::Benchmark* b) {
  for (const cpu_support::RowRoutineFrame& frame : cpu_support::kRowRoutineFrames) b->Args({frame.slot, frame.mode});
}

BENCHMARK(BM_CpuThinkFrame)->ArgNames({"slot", "mode"})->Apply(row_routine_frames)->Unit(benchmark::kMicrosecond);

}  // namespace
