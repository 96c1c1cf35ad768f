// Whole matches played headless with scripted input, saved as replays,
// written to and read from their files and played back, with a digest of both
// players taken at every poll of the match so that the first update at which
// a replay leaves step can be named.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "battle/card.h"
#include "battle/input.h"
#include "battle/player.h"
#include "battle/spells/spell_slot.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/replay_store.h"
#include "support/bounded_wait.h"
#include "support/pad_bits.h"

namespace determinism {

class Digest {
 public:
  void add(int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h_ ^= static_cast<uint8_t>(v >> (8 * i));
      h_ *= 1099511628211ull;
    }
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 1469598103934665603ull;
};

inline void add_card(Digest& d, const Card& c) {
  for (const int32_t v : {c.suit, c.number, c.shown_suit, c.shown_number, c.variant, c.column, c.row, c.fall_offset,
                          c.fall_timer, c.fall_period, c.state, c.spawn_column, static_cast<int32_t>(c.controlled)})
    d.add(v);
}

inline void add_player(Digest& d, const Player& p) {
  for (const int32_t v :
       {p.score, p.pressure, p.extend_score, p.lives, p.overflow_frames, p.result, p.hp, p.hp_max, p.speed_level,
        p.fall_period, p.spawn_gap, p.deck_pos, p.chain, p.max_chain, p.chain_timer, p.chain_stock, p.time,
        p.pending_garbage_cards, p.stun_frames, p.garbage_chance, p.pending_rows, p.rise_delay, p.effect_count,
        p.gauge_points, p.gauge_level, p.affordable_slots, p.charge_level, p.falling_count, p.falling2_count,
        p.random_value, p.rows_cleared, p.boss_card_kind, p.controlled_cell[0], p.controlled_cell[1],
        static_cast<int32_t>(p.defeat_pending)})
    d.add(v);
  for (int32_t c = 0; c < kFieldColumns; ++c)
    for (int32_t r = 0; r < kFieldRows; ++r) {
      add_card(d, p.field[c][r]);
      d.add(p.occupied[c][r]);
    }
  for (int32_t i = 0; i < p.falling_count && i < kFallingCapacity; ++i) add_card(d, p.falling[i]);
  for (int32_t i = 0; i < p.falling2_count && i < kFalling2Capacity; ++i) add_card(d, p.falling2[i]);
  for (int32_t i = 0; i < kQueueSlots; ++i) {
    d.add(p.queue[i].suit);
    d.add(p.queue[i].number);
  }
  for (int32_t i = 0; i < p.effect_count && i < kEffectListSize; ++i) {
    const SpellSlot& s = p.effect_list[i];
    for (const int32_t v : {s.kind, s.frames_left, s.age, s.scratch_x, s.scratch_y, s.stacks, s.target}) d.add(v);
  }
  for (int32_t i = 0; i < kSpellSlotCount; ++i) d.add(p.spell_slots[i].charge);
}

inline uint64_t digest_of(const GameState& game) {
  Digest d;
  add_player(d, game.players[0]);
  add_player(d, game.players[1]);
  d.add(game.cut_in_freeze);
  d.add(game.effect_write);
  d.add(static_cast<int64_t>(RandomDrawCount()));
  return d.value();
}

// What a match ended with.
struct MatchEnd {
  int32_t score[2] = {};
  int32_t result[2] = {};
  int32_t lives0 = 0;
  int32_t match_frames = 0;
  uint64_t final_digest = 0;
  std::vector<uint64_t> digests;  // one per poll of player 0 in the match
  // What the match went through, to show it was a long one.
  int32_t most_pending_rows = 0;
  int32_t lives_lost = 0;
  int32_t hands_scored = 0;  // rows cleared by both
};

// The digest recorder rides on the input handlers: player 0's poll of every
// non-frozen update records the state the previous update left.
struct Recorder {
  static inline GameState* game = nullptr;
  static inline MatchEnd* out = nullptr;
  static inline InputHandler original[kInputSourceCount] = {};

  template <int32_t Source>
  static void handler(Player& player) {
    original[Source](player);
    if (game == nullptr || out == nullptr || &player != &game->players[0]) return;
    if (!game->in_scene(Scene::Match)) return;
    out->digests.push_back(digest_of(*game));
  }

  static void install(GameState& g, MatchEnd& m) {
    game = &g;
    out = &m;
    for (int32_t k = 0; k < 2; ++k) {
      Player& p = g.players[k];
      original[kSourcePad1] = read_input_pad1;
      original[kSourcePad2] = read_input_pad2;
      original[kSourceReplay] = read_input_replay;
      // The CPU side's handler comes with its controller.
      if (p.input_handlers[kSourceCpu] != handler<kSourceCpu>) original[kSourceCpu] = p.input_handlers[kSourceCpu];
      p.input_handlers[kSourcePad1] = handler<kSourcePad1>;
      p.input_handlers[kSourcePad2] = handler<kSourcePad2>;
      p.input_handlers[kSourceCpu] = handler<kSourceCpu>;
      p.input_handlers[kSourceReplay] = handler<kSourceReplay>;
    }
  }
  static void remove() {
    game = nullptr;
    out = nullptr;
  }
};

// Scripted input of one side: a held combination of keys for a random number
// of frames, from the test's own generator.
struct InputScript {
  std::mt19937 rng;
  int32_t decide_per_mille;
  uint32_t held = 0;
  int32_t left = 0;

  InputScript(uint32_t seed, int32_t decide) : rng(seed), decide_per_mille(decide) {}

  uint32_t next() {
    if (left > 0) {
      left -= 1;
      return held;
    }
    std::uniform_int_distribution<int32_t> per_mille(0, 999);
    std::uniform_int_distribution<int32_t> length(1, 24);
    held = 0;
    const int32_t move = per_mille(rng);
    if (move < 250) held |= kPadLeft;
    else if (move < 500) held |= kPadRight;
    else if (move < 560) held |= kPadUp;
    else if (move < 600) held |= kPadDown;
    if (per_mille(rng) < decide_per_mille) held |= kPadDecide;
    if (per_mille(rng) < 60) held |= kPadCancel;
    if (per_mille(rng) < 120) held |= kPadSpell;
    left = length(rng);
    return held;
  }
};

// A side that mostly steers its card to the lowest column and drops it, so
// that rows fill and hands are scored; the test's generator adds noise.
struct StackerScript {
  std::mt19937 rng;
  int32_t noise_per_mille;
  int32_t target = -1;
  uint32_t last = 0;

  StackerScript(uint32_t seed, int32_t noise) : rng(seed), noise_per_mille(noise) {}

  uint32_t next(const Player& p) {
    std::uniform_int_distribution<int32_t> per_mille(0, 999);
    const Card* controlled = nullptr;
    for (int32_t i = 0; i < p.falling_count && i < kFallingCapacity; ++i)
      if (p.falling[i].controlled) controlled = &p.falling[i];
    uint32_t bits = 0;
    if (per_mille(rng) < 100) bits |= kPadSpell;
    if (per_mille(rng) < 15) bits |= kPadCancel;
    if (target < 0) {
      int32_t best = 0, best_height = 99;
      for (int32_t c = 0; c < kFieldColumns; ++c) {
        int32_t h = 0;
        while (h < kFieldRows && p.occupied[c][h]) ++h;
        if (h < best_height) best = c, best_height = h;
      }
      target = per_mille(rng) < noise_per_mille ? std::uniform_int_distribution<int32_t>(0, 4)(rng) : best;
    }
    // Without a card in hand the spawn column is steered instead.
    const int32_t column = controlled != nullptr ? controlled->column : p.queue[1].spawn_column;
    if (column < target && (last & kPadRight) == 0) bits |= kPadRight;
    else if (column > target && (last & kPadLeft) == 0) bits |= kPadLeft;
    else if (column == target && controlled != nullptr && per_mille(rng) < 500) bits |= kPadDecide;
    if (controlled != nullptr && controlled->row <= 1) target = -1;
    last = bits;
    return bits;
  }
};

// How a pause is taken and left: with the pad's Pause button or with Escape;
// what each pad holds around it; how many frames the Pause button stays down
// from the resume on (the match runs on under it).
struct PauseKeys {
  bool escape = false;
  uint32_t pad2_at_pause = 0;  // held in the match's last poll before the pause
  uint32_t pad1_while_paused = 0;
  uint32_t pad2_while_paused = 0;
  int32_t resume_held = 1;
};

struct MatchPlan {
  const Edition* edition = &kFullEdition;
  int32_t character[2] = {0, 3};
  int32_t lives0 = 0;
  bool life_gauge = false;
  uint32_t clock = 1000;  // the match seed
  uint32_t script_seed = 1;
  int32_t decide_per_mille = 120;
  int32_t pause_at = -1;  // match update at which the live player pauses
  PauseKeys pause_keys;
  // Player 0's card follows player 1's Left and Right from the first update
  // on, live and in the playback alike.
  bool mirror_control0 = false;
  int32_t frame_limit = 40000;
  // Noise of the stacking sides (per mille); -1: random keys only.
  int32_t stacker_noise = -1;
};

struct PlaybackPlan {
  bool fast_forward = false;
  int32_t pause_at = -1;  // match update at which the viewer pauses
  bool draw = false;
};

class Harness {
 public:
  explicit Harness(const Edition& edition) { make_game(edition); }
  ~Harness() {
    Recorder::remove();
    game.reset();
  }

  void make_game(const Edition& edition) {
    Recorder::remove();
    game.reset();
    game = std::make_unique<GameState>(edition);
    game->draw_frame = false;
    headless::ClearKeys();
    headless::SetPadBits(1, 0);
    headless::SetPadBits(2, 0);
  }
  // Writes the replay files and reads them back in a fresh game.
  void restart() {
    const Edition& edition = game->edition;
    make_game(edition);
  }

  void frame(uint32_t pad1 = 0, uint32_t pad2 = 0) {
    if (mirror_control0 && game->in_scene(Scene::Match) && game->frame == 0) game->players[0].mirror_control = true;
    headless::SetPadBits(1, pad1);
    headless::SetPadBits(2, pad2);
    ReadKeyboardSnapshot(game->keys);
    const SceneHandler handler = game->scene_handlers[game->scene];
    (game.get()->*handler)();
  }

  // Sits in the pause menu for a while, then resumes with the pause key. No
  // pause is taken during a cut-in freeze or an input cooldown, so the key is
  // held until the pause comes; a resume press without it would pause instead.
  // A match that ends first is not paused at all.
  void pause_and_resume(const PauseKeys& keys) {
    constexpr int kEscapeKey = 1;
    if (keys.pad2_at_pause != 0) frame(0, keys.pad2_at_pause);
    headless::SetKey(kEscapeKey, keys.escape);
    step_until([&] { return !game->in_scene(Scene::Match); },
               [&] { frame(keys.escape ? 0 : kPadPause, keys.pad2_at_pause); }, kInputWaitLimit, "the pause scene");
    headless::SetKey(kEscapeKey, false);
    if (!game->in_scene(Scene::Pause)) return;
    for (int i = 0; i < 45; ++i) frame(keys.pad1_while_paused, keys.pad2_while_paused);
    step_until([&] { return game->input_cooldown < 0; }, [&] { frame(); }, kInputWaitLimit,
               "the pause menu's input cooldown");
    for (int i = 0; i < keys.resume_held && !game->in_scene(Scene::MatchResult); ++i) frame(kPadPause);
  }

  void note_progress(MatchEnd& end) {
    for (int32_t k = 0; k < 2; ++k) end.most_pending_rows = std::max(end.most_pending_rows, game->players[k].pending_rows);
  }

  MatchEnd play_live(const MatchPlan& plan) {
    mirror_control0 = plan.mirror_control0;
    MatchEnd end;
    Recorder::install(*game, end);
    headless::SetClock(plan.clock);
    start_versus_match_for_test(*game, plan.character[0], plan.character[1]);
    game->players[0].lives = plan.lives0;
    for (int32_t k = 0; k < 2; ++k) game->players[k].life_gauge_rule = plan.life_gauge;
    InputScript script0(plan.script_seed, plan.decide_per_mille);
    InputScript script1(plan.script_seed * 7919u + 13u, plan.decide_per_mille);
    StackerScript stacker0(plan.script_seed, plan.stacker_noise);
    StackerScript stacker1(plan.script_seed * 7919u + 13u, plan.stacker_noise);
    int32_t lives = plan.lives0;
    bool paused = false;
    for (int32_t n = 0; n < plan.frame_limit; ++n) {
      if (game->in_scene(Scene::MatchResult)) break;
      if (game->in_scene(Scene::Match)) {
        if (!paused && plan.pause_at >= 0 && game->frame >= plan.pause_at) {
          paused = true;
          pause_and_resume(plan.pause_keys);
          continue;
        }
        if (plan.stacker_noise >= 0)
          frame(stacker0.next(game->players[0]), stacker1.next(game->players[1]));
        else
          frame(script0.next(), script1.next());
        note_progress(end);
        const Player& p0 = game->players[0];
        if (p0.lives < lives) end.lives_lost += lives - p0.lives;
        lives = p0.lives;
        end.hands_scored = std::max(end.hands_scored, p0.rows_cleared + game->players[1].rows_cleared);
      } else {
        frame();
      }
    }
    finish(end);
    Recorder::remove();
    return end;
  }

  // Saves the match just ended into `slot` as the versus save dialog and the
  // name entry leave it.
  void save_into(int32_t slot_index) {
    ReplaySlot& slot = game->replays->slots[slot_index];
    slot.stage_cursor = 0;
    capture_stage_into_replay(slot);
    slot.captured_live = true;
    slot.stage_count = slot.stage_cursor;
    slot.stage_cursor = 0;
  }

  // Starts slot `slot_index` through the replay menu and plays it to its end.
  MatchEnd play_back(int32_t slot_index, const PlaybackPlan& plan) {
    MatchEnd end;
    Recorder::install(*game, end);
    game->draw_frame = plan.draw;
    game->scene = game->scene_id(Scene::ReplayMenu);
    game->mode = kMatchModeReplayViewer;
    game->replays->selected = slot_index;
    game->replays->menu_state = 0;
    game->replays->input_delay = 0;
    for (int i = 0; i < 8 && game->in_scene(Scene::ReplayMenu); ++i) frame(i % 2 == 1 ? kPadDecide : 0);
    bool paused = false;
    for (int32_t n = 0; n < 200000; ++n) {
      if (game->in_scene(Scene::MatchResult) || game->in_scene(Scene::Title)) break;
      if (game->in_scene(Scene::Match) && !paused && plan.pause_at >= 0 && game->frame >= plan.pause_at) {
        paused = true;
        pause_and_resume(PauseKeys{.pad1_while_paused = kPadDown});
        continue;
      }
      frame(plan.fast_forward && game->in_scene(Scene::Match) ? kPadDecide : 0);
    }
    finish(end);
    Recorder::remove();
    game->draw_frame = false;
    return end;
  }

  void finish(MatchEnd& end) {
    for (int32_t k = 0; k < 2; ++k) {
      end.score[k] = game->players[k].score;
      end.result[k] = game->players[k].result;
    }
    end.lives0 = game->players[0].lives;
    end.match_frames = game->match_frames;
    end.final_digest = digest_of(*game);
  }

  std::unique_ptr<GameState> game;
  // Kept from the live match for its playback.
  bool mirror_control0 = false;
};

// Index of the first digest that differs (or the shorter length); -1 when equal.
inline int64_t first_difference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<int64_t>(i);
  return a.size() == b.size() ? -1 : static_cast<int64_t>(n);
}

}  // namespace determinism
