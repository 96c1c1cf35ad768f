// One think frame of the CPU's row routines on a crowded field: four columns
// ten high, the fifth nine high (so row 9 has a single gap the emergency
// routine tests by rating the row), a dozen cards falling and a full queue.
// The routines with the most work are the emergency stage of slot 13 and the
// five-card choosers of slots 16 and 29.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "battle/card.h"
#include "battle/field.h"
#include "battle/player.h"
#include "cpu/cpu_controller.h"
#include "platform/platform.h"
#include "shell/game_state.h"

namespace {

constexpr int32_t kCrowdedHeight = 10;
constexpr int32_t kFallingCards = 12;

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
    Player& p = player();
    for (int32_t c = 0; c < kFieldColumns; ++c)
      for (int32_t r = 0; r < kColumnCards; ++r) {
        Card& cell = p.field[c][r];
        construct_card(cell);
        cell.column = c;
        cell.row = r;
        if (r < kCrowdedHeight - (c == 4 ? 1 : 0)) {
          cell.suit = cell.shown_suit = (c + 2 * r) % 4 + 1;
          cell.number = cell.shown_number = (3 * c + 5 * r) % 13 + 1;
          cell.state = kCardInField;
        }
      }
    p.falling_count = kFallingCards;
    for (int32_t i = 0; i < kFallingCards; ++i) {
      Card& f = p.falling[i];
      construct_card(f);
      f.suit = f.shown_suit = i % 4 + 1;
      f.number = f.shown_number = (7 * i + 2) % 13 + 1;
      f.column = i % kFieldColumns;
      f.row = kTopRow;
      f.state = kCardFalling;
      f.controlled = i == 0;
    }
    for (int32_t slot = 1; slot < kQueueSlots; ++slot) {
      Card& q = p.queue[slot];
      construct_card(q);
      q.suit = q.shown_suit = slot % 4 + 1;
      q.number = q.shown_number = (5 * slot + 1) % 13 + 1;
    }
    p.pending_rows = 7;
    rebuild_occupancy_map(p);
    construct_cpu_controller(cpu_);
    cpu_.player = &p;
    cpu_.game = game_.get();
    cpu_.think_interval = 1;
  }

  ~CrowdedField() {
    game_.reset();
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(folder_, ec);
  }

  Player& player() { return game_->players[0]; }
  CpuController& cpu() { return cpu_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
  std::unique_ptr<GameState> game_;
  CpuController cpu_{};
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

BENCHMARK(BM_CpuThinkFrame)
    ->ArgNames({"slot", "mode"})
    ->Args({12, 0})
    ->Args({13, 1})
    ->Args({14, 0})
    ->Args({16, 0})
    ->Args({19, 0})
    ->Args({21, 0})
    ->Args({26, 0})
    ->Args({27, 0})
    ->Args({29, 0})
    ->Args({31, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
