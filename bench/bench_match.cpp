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
#include <time.h>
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
#include "shell/character_pictures.h"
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

double cpu_ms(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}
double thread_cpu_ms() { return cpu_ms(CLOCK_THREAD_CPUTIME_ID); }
double process_cpu_ms() { return cpu_ms(CLOCK_PROCESS_CPUTIME_ID); }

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

constexpr int kWarmUpUpdates = 10;

// Reports the median and the 99th percentile of the updates as counters
// (milliseconds) beside the usual mean, the same of the thread's processor
// time (what an update costs when no other program takes the core away), and
// the allocations per update after the match's set-up.
// Sides played from the pads, not by the CPU.
constexpr int32_t kPadSides = -1;

void BM_MatchUpdate(benchmark::State& state, bool drawn, int32_t cpu_charge_slot) {
  BusyMatch& match = busy_match();
  GameState& game = match.game();
  std::vector<double> ms;
  std::vector<double> cpu_ms;
  ms.reserve(4096);
  cpu_ms.reserve(4096);
  int64_t allocations = 0;
  // The match's set-up: the first drawn updates shade the pictures they show.
  for (int i = 0; i < kWarmUpUpdates; ++i) {
    match.make_busy(cpu_charge_slot);
    run_update(game, drawn);
  }
  for (auto _ : state) {
    state.PauseTiming();
    match.make_busy(cpu_charge_slot);
    headless::ClearLog();  // as the runner does every frame; the log is the headless backend's own
    malloc_counter::Start();
    state.ResumeTiming();
    const double cpu_start = thread_cpu_ms();
    const auto start = std::chrono::steady_clock::now();
    run_update(game, drawn);
    const auto end = std::chrono::steady_clock::now();
    cpu_ms.push_back(thread_cpu_ms() - cpu_start);
    state.PauseTiming();
    allocations += malloc_counter::Stop();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    state.ResumeTiming();
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu_ms.begin(), cpu_ms.end());
  const auto at = [](const std::vector<double>& sorted, double q) {
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
  };
  state.counters["p50_ms"] = at(ms, 0.50);
  state.counters["p99_ms"] = at(ms, 0.99);
  state.counters["cpu_p50_ms"] = at(cpu_ms, 0.50);
  state.counters["cpu_p99_ms"] = at(cpu_ms, 0.99);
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

// What the frames that start a match cost. The frame that decides the
// characters asks for their pictures ahead, as the select's Decide does; the
// match starts the shortest time after it that the select allows (the repeat
// delay of 10 frames before the next Decide counts down, so the 11th frame),
// the worker decoding while those frames sleep. The match start frees the
// last match's character pictures (before the timing, as the scene that left
// that match did), loads both characters' (as the match set-up does, in one
// frame), and the next frame is the match intro's first drawn frame, which
// shows them. The frame loop switches frame skipping on for good once a
// measuring interval of about a second falls below 50 frames, and on a busy
// machine a frame gets only its share of a core, so each of these frames must
// stay short: reported is the longest main-thread processor time of any of
// them (goal: 17 ms, one frame's time). Character pairs change every
// iteration, as they would from match to match, or stay for a rematch (the
// last match's pictures are still at hand then). Also reported: the longest
// wall time of the load and of the first frame, and the most processor time
// one match start took on all threads (the worker decodes beside the main
// thread), which another program's load does not inflate.
void BM_MatchStart(benchmark::State& state, bool rematch) {
  constexpr int32_t kPairs[][2] = {{0, 3}, {5, 9}, {1, 7}, {12, 2}};
  constexpr int kLeadFrames = 11;
  constexpr auto kFrame = std::chrono::milliseconds(17);
  GameState& game = busy_match().game();
  double longest_frame_cpu = 0.0;
  double longest_load = 0.0;
  double longest_first_frame = 0.0;
  double most_cpu = 0.0;
  size_t pair = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t k = 0; k < 2; ++k) unload_character_images(game, k, game.players[k].character);
    clear_visual_effects(game);  // the busy match's bursts are not a new match's
    headless::ClearLog();
    const int32_t* characters = kPairs[rematch ? 0 : pair++ % std::size(kPairs)];
    // The freeing is handed to the worker; let it finish as frames would.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    state.ResumeTiming();
    const double cpu_start = process_cpu_ms();
    const double decide_cpu_start = thread_cpu_ms();
    for (int32_t k = 0; k < 2; ++k) prefetch_character_images(game, k, characters[k]);
    const double decide_cpu = thread_cpu_ms() - decide_cpu_start;
    std::this_thread::sleep_for(kLeadFrames * kFrame);
    const double load_cpu_start = thread_cpu_ms();
    const auto start = std::chrono::steady_clock::now();
    start_versus_match_for_test(game, characters[0], characters[1]);
    const auto loaded = std::chrono::steady_clock::now();
    const double frame_cpu_start = thread_cpu_ms();
    game.draw_frame = true;
    ClearDrawTarget();
    game.run_match_intro_scene();
    PresentFrame();
    const auto drawn = std::chrono::steady_clock::now();
    const double frame_cpu_end = thread_cpu_ms();
    longest_frame_cpu = std::max({longest_frame_cpu, decide_cpu, frame_cpu_start - load_cpu_start,
                                  frame_cpu_end - frame_cpu_start});
    most_cpu = std::max(most_cpu, process_cpu_ms() - cpu_start);
    longest_load = std::max(longest_load, std::chrono::duration<double, std::milli>(loaded - start).count());
    longest_first_frame =
        std::max(longest_first_frame, std::chrono::duration<double, std::milli>(drawn - loaded).count());
  }
  state.counters["longest_frame_cpu_ms"] = longest_frame_cpu;
  state.counters["longest_load_ms"] = longest_load;
  state.counters["longest_first_frame_ms"] = longest_first_frame;
  state.counters["most_cpu_ms"] = most_cpu;  // all threads
}

BENCHMARK_CAPTURE(BM_MatchStart, new_characters, false)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(BM_MatchStart, rematch, true)->Unit(benchmark::kMillisecond)->Iterations(8);

// The loader scene from its first step to the hand-over, one paced 17 ms
// frame a step with its drawing, as the game runs it (the worker decodes
// ahead while the frames sleep). Each step's time is its longest over the
// runs; reported are the five slowest steps (each must stay within its frame
// so the animation keeps its pace), how many steps take over half a frame and
// over a whole one, and the most processor time one step took on this thread
// (what the step costs when no other program competes for the cores). Runs
// after the match benchmarks: its first step frees every picture and sound
// the match loaded, as a restart does.
void BM_LoaderSteps(benchmark::State& state) {
  constexpr double kFrameMs = 17.0;
  constexpr int kReported = 5;
  GameState& game = busy_match().game();
  std::vector<double> step_ms;
  double most_cpu_ms = 0.0;
  int most_cpu_step = -1;
  for (auto _ : state) {
    game.scene = game.scene_id(Scene::Loader);
    game.frame = 0;
    while (game.in_scene(Scene::Loader)) {
      const auto step = static_cast<size_t>(game.frame);
      game.draw_frame = true;
      const double cpu_start = thread_cpu_ms();
      const auto start = std::chrono::steady_clock::now();
      ClearDrawTarget();
      game.run_loader_scene();
      PresentFrame();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      const double cpu_ms = thread_cpu_ms() - cpu_start;
      if (step_ms.size() <= step) step_ms.resize(step + 1, 0.0);
      step_ms[step] = std::max(step_ms[step], ms);
      if (cpu_ms > most_cpu_ms) {
        most_cpu_ms = cpu_ms;
        most_cpu_step = static_cast<int>(step);
      }
      if (ms < kFrameMs) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kFrameMs - ms));
    }
  }
  std::vector<size_t> order(step_ms.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return step_ms[a] > step_ms[b]; });
  for (int i = 0; i < kReported && i < static_cast<int>(order.size()); ++i) {
    const std::string rank = std::to_string(i + 1);
    state.counters["slowest" + rank + "_step"] = static_cast<double>(order[static_cast<size_t>(i)]);
    state.counters["slowest" + rank + "_ms"] = step_ms[order[static_cast<size_t>(i)]];
  }
  state.counters["steps_over_8ms"] =
      static_cast<double>(std::count_if(step_ms.begin(), step_ms.end(), [&](double ms) { return ms > kFrameMs / 2; }));
  state.counters["steps_over_17ms"] =
      static_cast<double>(std::count_if(step_ms.begin(), step_ms.end(), [&](double ms) { return ms > kFrameMs; }));
  state.counters["most_cpu_ms"] = most_cpu_ms;
  state.counters["most_cpu_step"] = most_cpu_step;
}

BENCHMARK(BM_LoaderSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
