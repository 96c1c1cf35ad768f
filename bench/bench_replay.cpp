// Replay playback without drawing: match updates per second of a long match,
// played from a replay slot the way the replay menu starts it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <unistd.h>

#include "battle/player.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/replay_store.h"

namespace {

constexpr uint32_t kPadLeft = 2;
constexpr uint32_t kPadRight = 4;
constexpr uint32_t kPadDecide = 64;
constexpr uint32_t kPadSpell = 2048;

// One frame as the game loop runs it: take the keyboard snapshot, then call the current scene's
// handler through its member pointer.
void run_frame(GameState& game) {
  ReadKeyboardSnapshot(game.keys);
  const SceneHandler handler = game.scene_handlers[game.scene];
  (game.*handler)();
}

// A live versus match with lives, steered by a generator of the benchmark's
// own, saved into slot 0.
void record_long_match(GameState& game) {
  // The fixed seed makes the generated presses, and so the recorded match, the same on every run.
  std::mt19937 rng(20240517u);
  std::uniform_int_distribution<int32_t> per_mille(0, 999);
  std::uniform_int_distribution<int32_t> length(1, 24);
  headless::SetClock(99991);
  start_versus_match_for_test(game, 5, 9);
  game.players[0].lives = 3;
  uint32_t held[2] = {0, 0};
  int32_t left[2] = {0, 0};
  // The match ends at the result scene; the 200000-frame cap stops a match that never gets there.
  for (int32_t n = 0; n < 200000 && !game.in_scene(Scene::MatchResult); ++n) {
    for (int32_t k = 0; k < 2; ++k) {
      // Each side keeps its buttons for 1..24 frames before drawing again. A draw below 250 holds
      // left, 250..499 holds right (300 gives right), and the rest neither. Decide is added 4% of
      // the time and spell 12% of the time.
      if (left[k]-- > 0) continue;
      const int32_t move = per_mille(rng);
      held[k] = move < 250 ? kPadLeft : move < 500 ? kPadRight : 0;
      if (per_mille(rng) < 40) held[k] |= kPadDecide;
      if (per_mille(rng) < 120) held[k] |= kPadSpell;
      left[k] = length(rng);
    }
    // Outside the Match scene both pads read nothing, so the intro and result frames take no
    // presses.
    const bool in_match = game.in_scene(Scene::Match);
    headless::SetPadBits(1, in_match ? held[0] : 0);
    headless::SetPadBits(2, in_match ? held[1] : 0);
    run_frame(game);
  }
  headless::SetPadBits(1, 0);
  headless::SetPadBits(2, 0);
  // The live match is stored as the single stage of slot 0, with its cursor at the start.
  ReplaySlot& slot = game.replays->slots[0];
  slot.stage_cursor = 0;
  capture_stage_into_replay(slot);
  slot.captured_live = true;
  slot.stage_count = 1;
  slot.stage_cursor = 0;
}

void BM_ReplayPlayback(benchmark::State& state) {
  SelectBackend(Backend::Headless);
  if (StartPlatform() != 0) {
    state.SkipWithError("platform did not start");
    return;
  }
  // mkdtemp fills in the Xs with a fresh folder. It stays current while the game exists and is
  // removed afterwards.
  char pattern[] = "/tmp/kvorn-bench-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  {
    // The inner scope destroys the game before the folder is left and removed and before the
    // platform stops.
    auto game = std::make_unique<GameState>(kFullEdition);
    game->draw_frame = false;
    record_long_match(*game);
    // This is the recorded length; every playback should reach it.
    const int32_t length = game->match_frames;
    int64_t updates = 0;
    for (auto _ : state) {
      state.PauseTiming();
      ReplaySlot& slot = game->replays->slots[0];
      slot.stage_cursor = 0;
      // Each iteration reloads the stage and starts the intro at its skip frame, as the replay
      // menu does. The intro frames stay outside the timing.
      load_stage_from_replay(slot);
      game->mode = kMatchModeReplayViewer;
      game->replay_playback = true;
      game->scene = game->scene_id(Scene::MatchIntro);
      game->frame = kIntroSkipSlideFrame;
      while (game->in_scene(Scene::MatchIntro)) run_frame(*game);
      state.ResumeTiming();
      while (game->in_scene(Scene::Match)) run_frame(*game);
      // Only the Match scene's frames are timed, and their count is summed as the updates.
      updates += game->match_frames;
    }
    // Only the last playback's length is compared with the recording.
    if (game->match_frames != length) state.SkipWithError("the replay left step with its match");
    // kIsRate divides the summed updates by the timed seconds.
    state.counters["updates_per_second"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
    state.counters["match_updates"] = length;
  }
  std::filesystem::current_path(previous);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  StopPlatform();
}

BENCHMARK(BM_ReplayPlayback)->Unit(benchmark::kMillisecond);

}  // namespace

// main() comes from the other benchmark file of kvorn_bench (BENCHMARK_MAIN).
