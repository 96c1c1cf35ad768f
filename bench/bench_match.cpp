// A busy match on the headless backend: both fields crowded, cards falling,
// counters running and hundreds of visual effects. Measures one match update
// without drawing, with both sides played by CPU controllers that think on
// every poll (their ticks included; once with the plain charge routine and
// once with each desire routine, which rates four spell cards a poll), and
// one with its drawing (cleared and presented like a frame of the loop), and
// counts the heap allocations each makes at malloc
// level. Run it on one core (the update and the drawing use one thread):
//   taskset -c 2 build/kvorn_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle/card.h"
#include "battle/player.h"
#include "battle/spells/spell_slot.h"
#include "battle/visual_effect.h"
#include "cpu/cpu_controller.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/program.h"
#include "support/malloc_counter.h"

namespace {

// The stand-in asset generator sits next to this program in the build folder.
std::string assetgen_path() {
  if (const char* env = std::getenv("KVORN_ASSETGEN")) return env;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kvorn-assetgen").string();
}

class BusyMatch {
 public:
  BusyMatch() {
    folder_ = std::filesystem::temp_directory_path() / ("kvorn-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    const std::string command = assetgen_path() + " " + folder_.string() + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "stand-in assets could not be made\n");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    SelectBackend(Backend::Headless);
    StartPlatform();
    SetDrawTarget(kBackBuffer);
    SetColourKey(0, 0, 0);
    game_ = std::make_unique<GameState>(kFullEdition);
    FrameRate rate;
    int64_t n = 0;
    while (game_->in_scene(Scene::Loader)) run_one_frame(*game_, rate, nullptr, n++);
    start_versus_match_for_test(*game_, 0, 3);
    while (game_->in_scene(Scene::MatchIntro)) run_one_frame(*game_, rate, nullptr, n++);
  }
  ~BusyMatch() {
    game_.reset();
    StopPlatform();
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(folder_, ec);
  }

  GameState& game() { return *game_; }

  // Crowds both fields again: four columns nine high (no row complete), a
  // stack of cards falling into the fifth, counters running, and the ring
  // filled with bursts, flashes, banners and sparks. CPU sides (a charge
  // slot of 0 or more) think on every poll; the others read their pads.
  void make_busy(int32_t cpu_charge_slot) {
    constexpr int32_t kWeights[kCpuSpellSlots] = {10, 10, 10, 10};
    const bool cpu_sides = cpu_charge_slot >= 0;
    GameState& g = *game_;
    g.scene = g.scene_id(Scene::Match);
    g.cut_in_freeze = 0;
    g.frame = 1000;
    for (int32_t k = 0; k < 2; ++k) {
      Player& p = g.players[k];
      p.result = 0;
      p.defeat_pending = false;
      p.overflow_frames = 0;
      p.input_bits = 0;
      p.input_source = cpu_sides ? kSourceCpu : (k == 0 ? kSourcePad1 : kSourcePad2);
      configure_cpu_controller(*p.cpu, kWeights, 0, cpu_sides ? cpu_charge_slot : 0, 0);
      p.cpu->think_interval = 1;
      for (int32_t c = 0; c < kFieldColumns; ++c)
        for (int32_t r = 0; r < kColumnCards; ++r) {
          Card& cell = p.field[c][r];
          construct_card(cell);
          cell.column = c;
          cell.row = r;
          if (c < 4 && r < 9) {
            cell.suit = cell.shown_suit = (c + r) % 4 + 1;
            cell.number = cell.shown_number = (3 * c + 5 * r + k) % 13 + 1;
            cell.state = kCardInField;
          }
        }
      p.falling_count = 9;
      for (int32_t i = 0; i < p.falling_count; ++i) {
        Card& f = p.falling[i];
        construct_card(f);
        f.suit = f.shown_suit = i % 4 + 1;
        f.number = f.shown_number = (7 * i + 2) % 13 + 1;
        f.column = 4;
        f.row = i + 1;
        f.fall_offset = 20;
        f.fall_period = p.fall_period > 0 ? p.fall_period : 30;
        f.fall_timer = f.fall_period / 2;
        f.state = kCardFalling;
        f.controlled = i == p.falling_count - 1;
      }
      p.falling2_count = 0;
      p.field_settled = false;
      p.cursor_ready = false;
      p.pending_rows = 7;
      p.rise_delay = 300;
      p.chain = 3;
      p.chain_stock = 12;
      p.chain_timer = 500;
      p.gauge_level = 4;
      p.gauge_points = 2000;
      p.charge_level = 1;
      p.spell_slots[1].charge = p.spell_slots[1].charge_need / 2;
      p.stun_frames = 0;
    }
    clear_visual_effects(g);
    constexpr int32_t kKinds[] = {kEffectCardBurst, kEffectRowFlash, kEffectColumnFlash, 3, kEffectLeafBurst,
                                  kEffectAttackSpark, kEffectGaugeOrb100};
    for (int32_t i = 0; i < 420; ++i)
      start_visual_effect(g, kKinds[i % 7], i % 2, i % 5, i % 12);
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
  std::unique_ptr<GameState> game_;
};

BusyMatch& busy_match() {
  static BusyMatch match;
  return match;
}

void run_update(GameState& game, bool drawn) {
  game.draw_frame = drawn;
  if (drawn) ClearDrawTarget();
  game.run_match_scene();
  if (drawn) PresentFrame();
}

// Reports the median and the 99th percentile of the updates as counters
// (milliseconds) beside the usual mean, and the allocations per update.
// Sides played from the pads, not by the CPU.
constexpr int32_t kPadSides = -1;

void BM_MatchUpdate(benchmark::State& state, bool drawn, int32_t cpu_charge_slot) {
  BusyMatch& match = busy_match();
  GameState& game = match.game();
  std::vector<double> ms;
  ms.reserve(4096);
  int64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    match.make_busy(cpu_charge_slot);
    malloc_counter::Start();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    run_update(game, drawn);
    const auto end = std::chrono::steady_clock::now();
    state.PauseTiming();
    allocations += malloc_counter::Stop();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    state.ResumeTiming();
  }
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["allocs_per_update"] = static_cast<double>(allocations) / static_cast<double>(ms.size());
}

BENCHMARK_CAPTURE(BM_MatchUpdate, without_drawing, false, kPadSides)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK_CAPTURE(BM_MatchUpdate, cpu_sides_without_drawing, false, 0)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);
// The desire routines rate four spell cards on every poll: each of them on
// both sides.
constexpr int32_t kFirstDesireChargeSlot = 8;
constexpr int32_t kLastDesireChargeSlot = 13;
const bool kDesireBenchmarksRegistered = [] {
  for (int32_t slot = kFirstDesireChargeSlot; slot <= kLastDesireChargeSlot; ++slot) {
    const std::string name = "BM_MatchUpdate/cpu_desire_" + std::to_string(slot) + "_without_drawing";
    benchmark::RegisterBenchmark(name.c_str(), BM_MatchUpdate, false, slot)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(2000);
  }
  return true;
}();
BENCHMARK_CAPTURE(BM_MatchUpdate, with_drawing, true, kPadSides)->Unit(benchmark::kMicrosecond)->Iterations(500);

// The loader scene from its first step to the hand-over, one paced 17 ms
// frame a step with its drawing, as the game runs it: the longest step (it
// must stay within its frame so the animation keeps its pace) and the step it
// was. Runs after the match benchmarks: it reloads every picture.
void BM_LoaderSteps(benchmark::State& state) {
  constexpr double kFrameMs = 17.0;
  GameState& game = busy_match().game();
  double longest = 0.0;
  int32_t longest_step = -1;
  for (auto _ : state) {
    game.scene = game.scene_id(Scene::Loader);
    game.frame = 0;
    while (game.in_scene(Scene::Loader)) {
      const int32_t step = game.frame;
      game.draw_frame = true;
      const auto start = std::chrono::steady_clock::now();
      ClearDrawTarget();
      game.run_loader_scene();
      PresentFrame();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (ms > longest) {
        longest = ms;
        longest_step = step;
      }
      if (ms < kFrameMs) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kFrameMs - ms));
    }
  }
  state.counters["longest_step_ms"] = longest;
  state.counters["longest_step"] = longest_step;
}

BENCHMARK(BM_LoaderSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
