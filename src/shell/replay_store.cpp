#include "shell/replay_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "battle/player.h"
#include "platform/platform.h"
#include "shell/file_io.h"
#include "shell/game_state.h"

namespace {

// "KVRX": the block this program appends after the trailer. Its presence also
// says the file stores every run of each player, the last one included.
constexpr int32_t kExtrasMagic = 'K' | 'V' << 8 | 'R' << 16 | 'X' << 24;
constexpr int32_t kExtrasVersion = 1;
constexpr int32_t kExtrasWords = 10;  // int32 words per stage in version 1
constexpr int32_t kExtrasMaxWords = 64;
const Edition& other_edition(const Edition& edition) { return edition.full() ? kBaseEdition : kFullEdition; }

int32_t last_run_that_fits(int32_t run_last) { return std::clamp(run_last, 0, kRecordingRuns - 1); }

// A replay file's name, made without the heap: it is also said where memory
// cannot be had.
struct FileName {
  char text[32];
  explicit FileName(int32_t index) { std::snprintf(text, sizeof text, "Replay/replay%02d.dat", index); }
};

void say_memory_lacking(const char* doing, int32_t index) {
  std::fprintf(stderr, "kvorn: cannot %s %s: %s\n", doing, FileName(index).text, std::strerror(ENOMEM));
}

// Run i of a slot's recording; zero past the runs it holds.
template <typename T>
T run_at(const std::vector<T>& runs, int32_t i) {
  return static_cast<size_t>(i) < runs.size() ? runs[static_cast<size_t>(i)] : T{};
}

// Runs 0..n-1 of a slot's recording into `to`; those it does not hold are zero.
template <typename T>
void copy_runs_out(T* to, const std::vector<T>& from, size_t n) {
  const size_t held = std::min(n, from.size());
  std::copy_n(from.begin(), held, to);
  std::fill(to + held, to + n, T{});
}

// Every field zero but name (eight unwritten glyphs); the runs' memory goes
// back.
void empty_replay(Replay& replay) {
  replay = Replay{};
  std::fill(std::begin(replay.name), std::end(replay.name), kNameGlyphUnwritten);
  replay.trusted = true;
}

// A capture or copy overwrites the slot: its file's bytes are no longer what
// it holds.
void claim_slot(ReplaySlot& slot) {
  slot.keep_file_image = false;
  std::vector<uint8_t>().swap(slot.file_image);
  slot.file_left_alone = false;
  slot.changed = true;
}

StageExtras extras_of_game(const GameState& game) {
  const Player& p0 = game.players[0];
  const Player& p1 = game.players[1];
  StageExtras x{};
  x.known = kExtrasMatch | kExtrasOpponent;
  x.mode = game.mode;
  x.difficulty = game.difficulty;
  x.last_stage = game.last_stage ? 1 : 0;
  x.charge_type[0] = p0.charge_type;
  x.charge_type[1] = p1.charge_type;
  if (game.edition.full())
    x.rule_flags = (p0.boss_rule ? kRuleBoss0 : 0) | (p0.life_gauge_rule ? kRuleLifeGauge0 : 0) |
                   (p1.boss_rule ? kRuleBoss1 : 0) | (p1.life_gauge_rule ? kRuleLifeGauge1 : 0);
  x.opponent_lives = p1.lives;
  x.opponent_score = p1.score;
  x.opponent_extend_score = p1.extend_score;
  return x;
}

bool extras_in_range(const StageExtras& x, const Edition& edition) {
  if ((x.known & ~(kExtrasMatch | kExtrasOpponent)) != 0) return false;
  if ((x.known & kExtrasMatch) != 0) {
    const int32_t difficulties = edition.has_extra ? 6 : 4;
    if (x.mode < 0 || x.mode >= kMatchModeCount || x.difficulty < 0 || x.difficulty >= difficulties) return false;
    if (x.last_stage != 0 && x.last_stage != 1) return false;
    if (!valid_charge_type(x.charge_type[0]) || !valid_charge_type(x.charge_type[1])) return false;
    const int32_t all_rules = kRuleBoss0 | kRuleLifeGauge0 | kRuleBoss1 | kRuleLifeGauge1;
    if ((x.rule_flags & ~(edition.full() ? all_rules : 0)) != 0) return false;
  }
  if ((x.known & kExtrasOpponent) != 0) {
    if (x.opponent_lives < 0 || x.opponent_lives > kMaxLives) return false;
    if (x.opponent_score < 0 || x.opponent_extend_score < 0) return false;
  }
  return true;
}

bool stage_in_range(const ReplaySlot& slot, int32_t k, const Edition& edition) {
  for (int32_t p = 0; p < kReplayPlayers; ++p)
    if (!valid_character(edition, slot.character[k][p]) || !valid_handicap(slot.handicap[k][p])) return false;
  return slot.background[k] >= 0 && slot.background[k] < kBackgroundCount && slot.stage[k] >= 0 &&
         slot.stage[k] <= kReplayMaxStage && slot.match_frames[k] >= 0 && slot.lives[k] >= 0 &&
         slot.lives[k] <= kMaxLives && slot.score[k] >= 0 && slot.extend_score[k] >= 0;
}

bool read_i32s(ByteReader& in, int32_t* to, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!in.i32(to[i])) return false;
  return true;
}

// n runs into `runs`, which holds just them afterwards; the caller has seen
// that the data holds them.
void read_runs(ByteReader& in, std::vector<uint8_t>& runs, int32_t n) {
  runs.assign(in.data + in.pos, in.data + in.pos + n);
  in.pos += static_cast<size_t>(n);
}
void read_runs(ByteReader& in, std::vector<int32_t>& runs, int32_t n) {
  runs.resize(static_cast<size_t>(n));
  read_i32s(in, runs.data(), runs.size());
}

void write_extras_block(ByteWriter& out, const ReplaySlot& slot, int32_t stages) {
  for (const int32_t v : {kExtrasMagic, kExtrasVersion, stages, kExtrasWords}) out.i32(v);
  for (int32_t k = 0; k < stages; ++k) {
    const StageExtras& x = slot.extras[k];
    for (const int32_t v : {x.known, x.mode, x.difficulty, x.last_stage, x.charge_type[0], x.charge_type[1],
                            x.rule_flags, x.opponent_lives, x.opponent_score, x.opponent_extend_score})
      out.i32(v);
  }
}

// The block after the trailer; false when it is there but cannot be trusted.
bool read_extras_block(ByteReader& in, ReplaySlot& slot, int32_t stages, const Edition& edition,
                       bool& present) {
  present = false;
  int32_t magic = 0;
  ByteReader peek = in;
  if (!peek.i32(magic) || magic != kExtrasMagic) return true;  // an older file: trailing bytes mean nothing
  present = true;
  int32_t version = 0, count = 0, words = 0;
  if (!peek.i32(version) || !peek.i32(count) || !peek.i32(words)) return false;
  if (version != kExtrasVersion || count != stages || words < kExtrasWords || words > kExtrasMaxWords)
    return false;
  if (peek.remaining() < static_cast<size_t>(count) * static_cast<size_t>(words) * 4) return false;
  for (int32_t k = 0; k < count; ++k) {
    int32_t w[kExtrasMaxWords];
    read_i32s(peek, w, static_cast<size_t>(words));
    StageExtras& x = slot.extras[k];
    x = StageExtras{w[0], w[1], w[2], w[3], {w[4], w[5]}, w[6], w[7], w[8], w[9]};
    if (!extras_in_range(x, edition)) return false;
  }
  in = peek;
  return true;
}

bool name_in_range(const ReplaySlot& slot) {
  return std::all_of(std::begin(slot.name), std::end(slot.name),
                     [](int32_t g) { return g >= 0 && g < kNameGlyphCount; });
}

}  // namespace

void construct_replay_slot(ReplaySlot& slot) {
  empty_replay(slot);
  claim_slot(slot);
  slot.held_error = 0;
  slot.changed = false;
}

std::string replay_file_name(int32_t index) { return FileName(index).text; }

std::vector<uint8_t> write_replay_slot(const ReplaySlot& slot, const Edition& edition) {
  ByteWriter out;
  const int32_t stages = std::clamp(slot.stage_count, 0, kReplayStages);
  for (const int32_t g : slot.name) out.i32(g);
  for (const int32_t v : {slot.marker, slot.year, slot.day, slot.month, stages}) out.i32(v);
  for (int32_t k = 0; k < stages; ++k) {
    // Every run is stored, the last one too, so that a replay read back plays
    // its final run in full; the count read as "index of the last run" by an
    // older reader then names one zero run past it, which it never reaches.
    int32_t stored[kReplayPlayers];
    for (int32_t p = 0; p < kReplayPlayers; ++p) stored[p] = last_run_that_fits(slot.run_last[k][p]) + 1;
    for (const int32_t v : {stored[0], stored[1], slot.character[k][0], slot.character[k][1], slot.handicap[k][0],
                            slot.handicap[k][1]})
      out.i32(v);
    for (int32_t p = 0; p < kReplayPlayers; ++p)
      for (int32_t i = 0; i < stored[p]; ++i) out.u8(run_at(slot.run_bits[k][p], i));
    for (int32_t p = 0; p < kReplayPlayers; ++p)
      for (int32_t i = 0; i < stored[p]; ++i) out.i32(run_at(slot.run_lengths[k][p], i));
    for (const int32_t v : {static_cast<int32_t>(slot.seed[k]), slot.lives[k], slot.score[k], slot.extend_score[k],
                            slot.match_frames[k], slot.background[k], slot.stage[k]})
      out.i32(v);
  }
  out.u8(slot.captured_live ? 1 : 0);
  if (edition.full()) out.u8(slot.hp_rule ? 1 : 0);
  if (stages > 0) write_extras_block(out, slot, stages);
  return out.bytes;
}

void read_replay_slot(ReplaySlot& slot, const std::vector<uint8_t>& bytes, const Edition& edition) {
  slot.file_image = bytes;
  slot.keep_file_image = true;
  ByteReader in{bytes.data(), bytes.size()};
  bool complete = read_i32s(in, slot.name, kNameLength) && in.i32(slot.marker) && in.i32(slot.year) &&
                  in.i32(slot.day) && in.i32(slot.month) && in.i32(slot.stage_count);
  // A file of the other edition is read in its own layout, so that it can be
  // listed and judged; it is never played here.
  const Edition& layout = slot.marker == other_edition(edition).replay_stamp ? other_edition(edition) : edition;
  bool sane = name_in_range(slot);
  int32_t stored[kReplayStages][kReplayPlayers] = {};
  const int32_t stages = slot.stage_count;
  if (stages < 0 || stages > kReplayStages) sane = false;
  for (int32_t k = 0; complete && sane && k < stages; ++k) {
    int32_t& a = stored[k][0];
    int32_t& b = stored[k][1];
    complete = in.i32(a) && in.i32(b);
    if (!complete) break;
    if (a < 0 || a > kRecordingRuns || b < 0 || b > kRecordingRuns) {
      sane = false;  // the runs would not fit the arrays
      break;
    }
    complete = in.i32(slot.character[k][0]) && in.i32(slot.character[k][1]) && in.i32(slot.handicap[k][0]) &&
               in.i32(slot.handicap[k][1]);
    // Memory is taken only for runs the file holds: a short file claiming
    // the most runs stops here.
    const auto runs = static_cast<size_t>(a) + static_cast<size_t>(b);
    complete = complete && in.remaining() >= runs * 5;
    if (!complete) break;
    for (int32_t p = 0; p < kReplayPlayers; ++p) read_runs(in, slot.run_bits[k][p], stored[k][p]);
    for (int32_t p = 0; p < kReplayPlayers; ++p) read_runs(in, slot.run_lengths[k][p], stored[k][p]);
    int32_t seed = 0;
    complete = complete && in.i32(seed);
    if (complete) slot.seed[k] = static_cast<uint32_t>(seed);
    complete = complete && in.i32(slot.lives[k]) && in.i32(slot.score[k]) && in.i32(slot.extend_score[k]) &&
               in.i32(slot.match_frames[k]) && in.i32(slot.background[k]) && in.i32(slot.stage[k]);
    if (complete && !stage_in_range(slot, k, layout)) sane = false;
  }
  uint8_t flag = 0;
  if (complete && sane) {
    complete = in.u8(flag);
    if (complete) slot.captured_live = flag != 0;
    if (complete && layout.full()) {
      complete = in.u8(flag);
      if (complete) slot.hp_rule = flag != 0;
    }
  }
  bool stores_last_runs = false;
  if (complete && sane) sane = read_extras_block(in, slot, stages, layout, stores_last_runs);
  if (complete && sane) {
    for (int32_t k = 0; k < stages; ++k) {
      for (int32_t p = 0; p < kReplayPlayers; ++p) {
        const int32_t a = stored[k][p];
        if (stores_last_runs) {
          if (a < 1) sane = false;
          slot.run_last[k][p] = a - 1;
        } else {
          // An older file leaves out each player's last run: it plays as one
          // poll without input, as it always did.
          if (a > kRecordingRuns - 1) sane = false;
          slot.run_last[k][p] = a;
          if (a <= kRecordingRuns - 1) {
            slot.run_bits[k][p].resize(static_cast<size_t>(a) + 1);
            slot.run_lengths[k][p].resize(static_cast<size_t>(a) + 1);
          }
        }
      }
    }
  }
  slot.trusted = complete && sane;
}

ReplaySlotStatus replay_slot_status(const ReplaySlot& slot, const Edition& edition) {
  if (!slot.trusted) return ReplaySlotStatus::Empty;
  if (slot.marker == edition.replay_stamp) return ReplaySlotStatus::Playable;
  if (slot.marker == other_edition(edition).replay_stamp) return ReplaySlotStatus::Foreign;
  return ReplaySlotStatus::Empty;
}

bool replay_slot_playable(const ReplaySlot& slot, const Edition& edition) {
  return replay_slot_status(slot, edition) == ReplaySlotStatus::Playable;
}

void construct_replay_store(ReplayStore& store, const Edition& edition) {
  store.edition = &edition;
  store.selected = store.yes_no = store.menu_state = store.input_delay = 0;
  store.naming = false;
  store.stage_start = StageStart{};
  if (!store.slots) store.slots = std::make_unique<ReplaySlot[]>(kReplaySlotCount);
  if (!store.run_slot) store.run_slot = std::make_unique<ReplaySlot>();
  for (int32_t i = 0; i < kReplaySlotCount; ++i) construct_replay_slot(store.slots[i]);
  construct_replay_slot(*store.run_slot);
  construct_replay_slot(store.staging);
  for (int32_t i = 0; i < kReplaySlotCount; ++i) {
    ReplaySlot& slot = store.slots[i];
    try {
      std::vector<uint8_t> bytes;
      switch (read_kept_file(replay_file_name(i), kReplayFileMaxBytes, false, bytes, slot.held_error)) {
        case FileRead::Read:
          read_replay_slot(slot, bytes, edition);
          break;
        case FileRead::TooLarge:
          // No replay is this large: it is not read, and it is kept as it is
          // unless a replay is saved here.
          slot.trusted = false;
          slot.file_left_alone = true;
          break;
        case FileRead::Unreadable:
          // Its bytes may well be a replay: held, never written in this run.
          slot.trusted = false;
          break;
        case FileRead::Missing:
          // Also what stands in place of a file without being one (a pipe, a
          // device, a folder): the slot is empty, and a replay saved here
          // replaces it with a file.
          break;
      }
    } catch (const std::bad_alloc&) {
      // The file may well hold a replay this run has no room for: held like
      // one that would not read.
      construct_replay_slot(slot);
      slot.trusted = false;
      slot.held_error = ENOMEM;
      say_memory_lacking("read", i);
    }
  }
}

namespace {

// The Replay folder, made when `create` allows it and it is missing: 0 when it
// is there, else the errno of why not.
int prepare_replay_folder(bool create) {
  std::error_code ec;
  int error = 0;
  try {
    if (std::filesystem::is_directory(kReplayFolder, ec)) return 0;
    if (!create) return ENOENT;
    std::filesystem::create_directories(kReplayFolder, ec);
    if (!ec && std::filesystem::is_directory(kReplayFolder, ec)) return 0;
    error = ec ? ec.value() : ENOTDIR;  // something that is no folder stands in its place
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  std::fprintf(stderr, "kvorn: cannot create %s: %s\n", kReplayFolder, std::strerror(error));
  return error;
}

WriteResult write_slot_file(ReplaySlot& slot, int32_t index, const Edition& edition) {
  if (slot.held_error != 0) return WriteResult{slot.held_error};
  if (slot.file_left_alone) return {};
  WriteResult result;
  try {
    const std::string name = replay_file_name(index);
    result = slot.keep_file_image ? WriteFileAtomically(name, slot.file_image)
                                  : WriteFileAtomically(name, write_replay_slot(slot, edition));
  } catch (const std::bad_alloc&) {
    say_memory_lacking("write", index);
    return WriteResult{ENOMEM};
  }
  if (result.ok()) slot.changed = false;
  return result;
}

}  // namespace

WriteResult write_replay_file(ReplayStore& store, int32_t index) {
  // A slot the store does not have has no file to keep it in: saving it must
  // not look as if it worked.
  if (!store.slots || index < 0 || index >= kReplaySlotCount) return WriteResult{EINVAL};
  if (const int error = prepare_replay_folder(true); error != 0) return WriteResult{error};
  return write_slot_file(store.slots[index], index, *store.edition);
}

void destroy_replay_store(ReplayStore& store) {
  if (!store.slots) return;
  const Edition& edition = *store.edition;
  // Without the folder, it is made only for a slot that changed: a replay
  // saved in this run must not vanish because the folder was missing, but
  // an untouched game leaves no folder behind.
  const bool something_changed = std::any_of(store.slots.get(), store.slots.get() + kReplaySlotCount,
                                             [](const ReplaySlot& slot) { return slot.changed; });
  // At exit there is no scene to tell the player in: a file that cannot be
  // written is named on stderr by its writer, and the others are still written.
  if (something_changed && prepare_replay_folder(true) == 0)
    for (int32_t i = 0; i < kReplaySlotCount; ++i)
      if (store.slots[i].changed) static_cast<void>(write_slot_file(store.slots[i], i, edition));
  store.slots.reset();
  store.run_slot.reset();
  construct_replay_slot(store.staging);
}

void note_stage_start(ReplayStore& store, const GameState& game) {
  store.stage_start.taken = true;
  store.stage_start.extras = extras_of_game(game);
}

bool capture_stage_into_replay(ReplaySlot& slot) {
  GameState& game = *game_instance;
  const int32_t k = slot.stage_cursor;
  // A run longer than the slot keeps its first sixteen stages.
  if (k < 0 || k >= kReplayStages) return false;
  // Made apart from the slot, which changes only once all of them are had.
  std::vector<uint8_t> bits[kReplayPlayers];
  std::vector<int32_t> lengths[kReplayPlayers];
  try {
    for (int32_t p = 0; p < kReplayPlayers; ++p) {
      const Player& player = game.players[p];
      const auto n = static_cast<size_t>(last_run_that_fits(player.run_last)) + 1;
      bits[p].assign(player.run_bits, player.run_bits + n);
      lengths[p].assign(player.run_lengths, player.run_lengths + n);
    }
  } catch (const std::bad_alloc&) {
    return false;  // as a stage past the sixteenth: not captured
  }
  // Stages of another edition or of an untrusted file are dropped, so none of
  // them can become playable under this edition's stamp.
  if (!slot.trusted || slot.marker != game.edition.replay_stamp) {
    const int32_t cursor = slot.stage_cursor;
    empty_replay(slot);
    slot.stage_cursor = cursor;
  }
  claim_slot(slot);
  std::fill(std::begin(slot.name), std::end(slot.name), kNameGlyphBlank);
  slot.marker = game.edition.replay_stamp;
  int32_t hour = 0, minute = 0, second = 0;
  GetLocalDateTime(&slot.year, &slot.month, &slot.day, &hour, &minute, &second);
  for (int32_t p = 0; p < kReplayPlayers; ++p) {
    const Player& player = game.players[p];
    slot.run_bits[k][p] = std::move(bits[p]);
    slot.run_lengths[k][p] = std::move(lengths[p]);
    slot.character[k][p] = player.character;
    slot.handicap[k][p] = player.handicap;
    slot.run_last[k][p] = last_run_that_fits(player.run_last);
  }
  slot.seed[k] = game.match_seed;
  slot.glyph_cursor = kNameGlyphEnd;
  slot.input_delay = 30;
  slot.name_cursor = 0;
  slot.lives[k] = game.stage_snapshot[0];
  slot.score[k] = game.stage_snapshot[1];
  slot.extend_score[k] = game.stage_snapshot[2];
  slot.match_frames[k] = game.match_frames;
  slot.background[k] = game.bg_image;
  slot.stage[k] = game.stage;
  // Without the note of the match intro, the match-wide values are still the
  // ones the match ran with; player 1's start state is not known any more.
  const ReplayStore* const store = game.replays;
  if (store && store->stage_start.taken) {
    slot.extras[k] = store->stage_start.extras;
  } else {
    slot.extras[k] = extras_of_game(game);
    slot.extras[k].known = kExtrasMatch;
    slot.extras[k].opponent_lives = slot.extras[k].opponent_score = slot.extras[k].opponent_extend_score = 0;
  }
  slot.stage_cursor = k + 1;
  const Player& p0 = game.players[0];
  slot.hp_rule = game.edition.full() && (p0.boss_rule || p0.life_gauge_rule);
  return true;
}

void load_stage_from_replay(ReplaySlot& slot) {
  GameState& game = *game_instance;
  const int32_t k = slot.stage_cursor;
  if (!replay_slot_playable(slot, game.edition) || k < 0 || k >= kReplayStages) return;
  Player* const players[kReplayPlayers] = {&game.players[0], &game.players[1]};
  for (int32_t p = 0; p < kReplayPlayers; ++p) {
    Player& player = *players[p];
    const int32_t last = last_run_that_fits(slot.run_last[k][p]);
    const auto n = static_cast<size_t>(last) + 1;
    copy_runs_out(player.run_bits, slot.run_bits[k][p], n);
    copy_runs_out(player.run_lengths, slot.run_lengths[k][p], n);
    player.run_last = last;
    player.input_source = kSourceReplay;
    player.character = slot.character[k][p];
    player.handicap = slot.handicap[k][p];
    player.run_index = 0;
  }
  game.match_seed = slot.seed[k];
  Player& p0 = *players[0];
  Player& p1 = *players[1];
  p0.lives = slot.lives[k];
  p0.score = slot.score[k];
  p0.extend_score = slot.extend_score[k];
  game.replay_playback = true;
  game.match_frames = slot.match_frames[k];
  game.bg_image = slot.background[k];
  game.stage = slot.stage[k];
  slot.stage_cursor = k + 1;

  const StageExtras& x = slot.extras[k];
  if (game.edition.full()) {
    for (Player* player : players) {
      player->boss_rule = slot.hp_rule && !slot.captured_live;
      player->life_gauge_rule = slot.hp_rule && slot.captured_live;
    }
    if ((x.known & kExtrasMatch) != 0) {
      p0.boss_rule = (x.rule_flags & kRuleBoss0) != 0;
      p0.life_gauge_rule = (x.rule_flags & kRuleLifeGauge0) != 0;
      p1.boss_rule = (x.rule_flags & kRuleBoss1) != 0;
      p1.life_gauge_rule = (x.rule_flags & kRuleLifeGauge1) != 0;
    }
  }
  game.recorded_mode = kModeNotRecorded;
  if ((x.known & kExtrasMatch) != 0) {
    game.recorded_mode = x.mode;
    game.difficulty = x.difficulty;
    game.last_stage = x.last_stage != 0;
    p0.charge_type = x.charge_type[0];
    p1.charge_type = x.charge_type[1];
  } else if (slot.captured_live || (game.edition.full() && slot.hp_rule)) {
    // An older file: a single saved match was a versus match, a run with hit
    // points an Extra run; a story or arcade run cannot be told apart.
    game.recorded_mode = slot.captured_live ? kMatchModeVersus : kMatchModeExtra;
  }
  if ((x.known & kExtrasOpponent) != 0) {
    p1.lives = x.opponent_lives;
    p1.score = x.opponent_score;
    p1.extend_score = x.opponent_extend_score;
  }
}

bool copy_replay_slot(ReplaySlot& to, const ReplaySlot& from) {
  if (&to == &from) return true;
  try {
    Replay copy = from;
    static_cast<Replay&>(to) = std::move(copy);
  } catch (const std::bad_alloc&) {
    return false;
  }
  claim_slot(to);
  return true;
}
