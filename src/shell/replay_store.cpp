#include "shell/replay_store.h"

#include <sys/mman.h>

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

constexpr size_t kRunLengthsBytes = sizeof(int32_t[kReplayStages][kReplayPlayers][kRecordingRuns]);
constexpr size_t kRunBitsBytes = sizeof(uint8_t[kReplayStages][kReplayPlayers][kRecordingRuns]);
constexpr size_t kRunArraysBytes = kRunLengthsBytes + kRunBitsBytes;

// "KVRX": the block this program appends after the trailer. Its presence also
// says the file stores every run of each player, the last one included.
constexpr int32_t kExtrasMagic = 'K' | 'V' << 8 | 'R' << 16 | 'X' << 24;
constexpr int32_t kExtrasVersion = 1;
constexpr int32_t kExtrasWords = 10;  // int32 words per stage in version 1
constexpr int32_t kExtrasMaxWords = 64;
const Edition& other_edition(const Edition& edition) { return edition.full() ? kBaseEdition : kFullEdition; }

int32_t last_run_that_fits(int32_t run_last) { return std::clamp(run_last, 0, kRecordingRuns - 1); }

// Private anonymous pages read as zero and take no memory until written, and
// an allocator's reuse of freed memory can never make them resident.
void map_run_arrays(ReplaySlot& slot) {
  void* const block =
      mmap(nullptr, kRunArraysBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();  // a failed allocation ends the program
  auto* const bytes = static_cast<uint8_t*>(block);
  slot.run_lengths = reinterpret_cast<int32_t(*)[kReplayPlayers][kRecordingRuns]>(bytes);
  slot.run_bits = reinterpret_cast<uint8_t(*)[kReplayPlayers][kRecordingRuns]>(bytes + kRunLengthsBytes);
}

// Hands the pages back; they read as zero again afterwards.
void clear_run_arrays(ReplaySlot& slot) { madvise(slot.run_lengths, kRunArraysBytes, MADV_DONTNEED); }

void reset_slot_fields(ReplaySlot& slot) {
  std::fill(std::begin(slot.name), std::end(slot.name), kNameGlyphUnwritten);
  slot.marker = 0;
  slot.year = slot.day = slot.month = 0;
  slot.stage_cursor = 0;
  slot.stage_count = 0;
  for (int32_t k = 0; k < kReplayStages; ++k) {
    for (int32_t p = 0; p < kReplayPlayers; ++p) {
      slot.run_last[k][p] = 0;
      slot.character[k][p] = 0;
      slot.handicap[k][p] = 0;
    }
    slot.seed[k] = 0;
    slot.lives[k] = slot.score[k] = slot.extend_score[k] = 0;
    slot.match_frames[k] = slot.background[k] = slot.stage[k] = 0;
    slot.extras[k] = StageExtras{};
  }
  slot.captured_live = false;
  slot.hp_rule = false;
  slot.name_cursor = slot.glyph_cursor = slot.input_delay = 0;
  slot.trusted = true;
  slot.keep_file_image = false;
  slot.file_image.clear();
  slot.file_left_alone = false;
}

// A capture or copy overwrites the slot: its file's bytes are no longer what
// it holds. Stages of another edition or of an untrusted file are dropped, so
// none of them can become playable under this edition's stamp.
void claim_slot(ReplaySlot& slot, const Edition& edition) {
  if (!slot.trusted || slot.marker != edition.replay_stamp) {
    const int32_t cursor = slot.stage_cursor;
    reset_slot_fields(slot);
    clear_run_arrays(slot);
    slot.stage_cursor = cursor;
  }
  slot.keep_file_image = false;
  slot.file_image.clear();
  slot.file_image.shrink_to_fit();
  slot.file_left_alone = false;
  slot.changed = true;
}

void copy_runs(uint8_t* to_bits, int32_t* to_lengths, const uint8_t* from_bits, const int32_t* from_lengths,
               int32_t run_last) {
  const auto n = static_cast<size_t>(last_run_that_fits(run_last)) + 1;
  std::memcpy(to_bits, from_bits, n);
  std::memcpy(to_lengths, from_lengths, n * sizeof(int32_t));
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

// Reads up to n bytes; false when the data ends first.
bool read_bytes(ByteReader& in, uint8_t* to, size_t n) {
  const size_t got = std::min(n, in.remaining());
  std::memcpy(to, in.data + in.pos, got);
  in.pos += got;
  return got == n;
}

bool read_i32s(ByteReader& in, int32_t* to, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!in.i32(to[i])) return false;
  return true;
}

void write_extras_block(ByteWriter& out, const ReplaySlot& slot, int32_t stages) {
  out.i32(kExtrasMagic);
  out.i32(kExtrasVersion);
  out.i32(stages);
  out.i32(kExtrasWords);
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

ReplaySlot::~ReplaySlot() {
  if (run_lengths) munmap(run_lengths, kRunArraysBytes);
}

ReplayStore::~ReplayStore() {
  delete[] slots;
  delete run_slot;
  delete slot_before_save;
}

void construct_replay_slot(ReplaySlot& slot) {
  if (slot.run_lengths)
    clear_run_arrays(slot);
  else
    map_run_arrays(slot);
  reset_slot_fields(slot);
  slot.held_error = 0;
  slot.changed = false;
}

std::string replay_file_name(int32_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "Replay/replay%02d.dat", index);
  return name;
}

std::vector<uint8_t> write_replay_slot(const ReplaySlot& slot, const Edition& edition) {
  ByteWriter out;
  for (const int32_t g : slot.name) out.i32(g);
  out.i32(slot.marker);
  out.i32(slot.year);
  out.i32(slot.day);
  out.i32(slot.month);
  const int32_t stages = std::clamp(slot.stage_count, 0, kReplayStages);
  out.i32(stages);
  for (int32_t k = 0; k < stages; ++k) {
    // Every run is stored, the last one too, so that a replay read back plays
    // its final run in full; the count read as "index of the last run" by an
    // older reader then names one zero run past it, which it never reaches.
    int32_t stored[kReplayPlayers];
    for (int32_t p = 0; p < kReplayPlayers; ++p) stored[p] = last_run_that_fits(slot.run_last[k][p]) + 1;
    out.i32(stored[0]);
    out.i32(stored[1]);
    out.i32(slot.character[k][0]);
    out.i32(slot.character[k][1]);
    out.i32(slot.handicap[k][0]);
    out.i32(slot.handicap[k][1]);
    for (int32_t p = 0; p < kReplayPlayers; ++p) out.raw(slot.run_bits[k][p], static_cast<size_t>(stored[p]));
    for (int32_t p = 0; p < kReplayPlayers; ++p)
      for (int32_t i = 0; i < stored[p]; ++i) out.i32(slot.run_lengths[k][p][i]);
    out.i32(static_cast<int32_t>(slot.seed[k]));
    out.i32(slot.lives[k]);
    out.i32(slot.score[k]);
    out.i32(slot.extend_score[k]);
    out.i32(slot.match_frames[k]);
    out.i32(slot.background[k]);
    out.i32(slot.stage[k]);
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
               in.i32(slot.handicap[k][1]) && read_bytes(in, slot.run_bits[k][0], static_cast<size_t>(a)) &&
               read_bytes(in, slot.run_bits[k][1], static_cast<size_t>(b)) &&
               read_i32s(in, slot.run_lengths[k][0], static_cast<size_t>(a)) &&
               read_i32s(in, slot.run_lengths[k][1], static_cast<size_t>(b));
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
            slot.run_bits[k][p][a] = 0;
            slot.run_lengths[k][p][a] = 0;
          }
        }
      }
    }
  }
  slot.trusted = complete && sane;
}

std::vector<uint8_t> replay_file_bytes(const ReplaySlot& slot, const Edition& edition) {
  return slot.keep_file_image ? slot.file_image : write_replay_slot(slot, edition);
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
  store.selected = 0;
  store.yes_no = 0;
  store.menu_state = 0;
  store.naming = false;
  store.input_delay = 0;
  store.stage_start = StageStart{};
  if (!store.slots) store.slots = new ReplaySlot[kReplaySlotCount];
  if (!store.run_slot) store.run_slot = new ReplaySlot;
  if (!store.slot_before_save) store.slot_before_save = new ReplaySlot;
  for (int32_t i = 0; i < kReplaySlotCount; ++i) construct_replay_slot(store.slots[i]);
  construct_replay_slot(*store.run_slot);
  construct_replay_slot(*store.slot_before_save);
  store.slot_before_save_index = -1;
  for (int32_t i = 0; i < kReplaySlotCount; ++i) {
    std::vector<uint8_t> bytes;
    ReplaySlot& slot = store.slots[i];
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
  }
}

namespace {

// The Replay folder, made when `create` allows it and it is missing: 0 when it
// is there, else the errno of why not.
int prepare_replay_folder(bool create) {
  std::error_code ec;
  if (std::filesystem::is_directory(kReplayFolder, ec)) return 0;
  if (!create) return ENOENT;
  std::filesystem::create_directories(kReplayFolder, ec);
  if (!ec && std::filesystem::is_directory(kReplayFolder, ec)) return 0;
  const int error = ec ? ec.value() : ENOTDIR;  // something that is no folder stands in its place
  std::fprintf(stderr, "kvorn: cannot create %s: %s\n", kReplayFolder, std::strerror(error));
  return error;
}

WriteResult write_slot_file(ReplaySlot& slot, int32_t index, const Edition& edition) {
  if (slot.held_error != 0) return WriteResult{slot.held_error};
  if (slot.file_left_alone) return {};
  const WriteResult result = WriteFileAtomically(replay_file_name(index), replay_file_bytes(slot, edition));
  if (result.ok()) slot.changed = false;
  return result;
}

// Everything the slot is, what its file holds beside it included; runs past
// the ones in use read as zero.
void copy_whole_slot(ReplaySlot& to, const ReplaySlot& from) {
  construct_replay_slot(to);
  copy_replay_slot(to, from);
  to.keep_file_image = from.keep_file_image;
  to.file_image = from.file_image;
  to.file_left_alone = from.file_left_alone;
  to.held_error = from.held_error;
  to.changed = from.changed;
}

}  // namespace

WriteResult write_replay_file(ReplayStore& store, int32_t index) {
  // A slot the store does not have has no file to keep it in: saving it must
  // not look as if it worked.
  if (!store.slots || index < 0 || index >= kReplaySlotCount) return WriteResult{EINVAL};
  if (const int error = prepare_replay_folder(true); error != 0) return WriteResult{error};
  return write_slot_file(store.slots[index], index, *store.edition);
}

void keep_slot_before_save(ReplayStore& store, int32_t index) {
  if (!store.slots || !store.slot_before_save || index < 0 || index >= kReplaySlotCount) return;
  copy_whole_slot(*store.slot_before_save, store.slots[index]);
  store.slot_before_save_index = index;
}

void let_go_of_slot_before_save(ReplayStore& store) {
  if (store.slot_before_save_index < 0) return;
  store.slot_before_save_index = -1;
  construct_replay_slot(*store.slot_before_save);  // its pages go back
}

void destroy_replay_store(ReplayStore& store) {
  if (!store.slots) return;
  const Edition& edition = *store.edition;
  // A replay whose name was never ended is not the slot's.
  if (store.slot_before_save_index >= 0 && store.slot_before_save)
    copy_whole_slot(store.slots[store.slot_before_save_index], *store.slot_before_save);
  store.slot_before_save_index = -1;
  // Without the folder, it is made only for a slot that changed: a replay
  // saved in this run must not vanish because the folder was missing, but
  // an untouched game leaves no folder behind.
  const bool something_changed = std::any_of(store.slots, store.slots + kReplaySlotCount,
                                             [](const ReplaySlot& slot) { return slot.changed; });
  // At exit there is no scene to tell the player in: a file that cannot be
  // written is named on stderr by its writer, and the others are still written.
  if (something_changed && prepare_replay_folder(true) == 0)
    for (int32_t i = 0; i < kReplaySlotCount; ++i)
      if (store.slots[i].changed) static_cast<void>(write_slot_file(store.slots[i], i, edition));
  delete[] store.slots;
  store.slots = nullptr;
  delete store.run_slot;
  store.run_slot = nullptr;
  delete store.slot_before_save;
  store.slot_before_save = nullptr;
}

void note_stage_start(ReplayStore& store, const GameState& game) {
  store.stage_start.taken = true;
  store.stage_start.extras = extras_of_game(game);
}

void capture_stage_into_replay(ReplaySlot& slot) {
  GameState& game = *game_instance;
  const int32_t k = slot.stage_cursor;
  // A run longer than the slot keeps its first sixteen stages.
  if (k < 0 || k >= kReplayStages) return;
  claim_slot(slot, game.edition);
  std::fill(std::begin(slot.name), std::end(slot.name), kNameGlyphBlank);
  slot.marker = game.edition.replay_stamp;
  int32_t hour = 0, minute = 0, second = 0;
  GetLocalDateTime(&slot.year, &slot.month, &slot.day, &hour, &minute, &second);
  for (int32_t p = 0; p < kReplayPlayers; ++p) {
    const Player& player = game.players[p];
    const int32_t last = last_run_that_fits(player.run_last);
    copy_runs(slot.run_bits[k][p], slot.run_lengths[k][p], player.run_bits, player.run_lengths, last);
    slot.character[k][p] = player.character;
    slot.handicap[k][p] = player.handicap;
    slot.run_last[k][p] = last;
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
}

void load_stage_from_replay(ReplaySlot& slot) {
  GameState& game = *game_instance;
  const int32_t k = slot.stage_cursor;
  if (!replay_slot_playable(slot, game.edition) || k < 0 || k >= kReplayStages) return;
  Player* const players[kReplayPlayers] = {&game.players[0], &game.players[1]};
  for (int32_t p = 0; p < kReplayPlayers; ++p) {
    Player& player = *players[p];
    const int32_t last = last_run_that_fits(slot.run_last[k][p]);
    copy_runs(player.run_bits, player.run_lengths, slot.run_bits[k][p], slot.run_lengths[k][p], last);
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

void copy_replay_slot(ReplaySlot& to, const ReplaySlot& from) {
  if (&to == &from) return;
  to.keep_file_image = false;
  to.file_image.clear();
  to.file_image.shrink_to_fit();
  to.file_left_alone = false;
  to.changed = true;
  std::copy(std::begin(from.name), std::end(from.name), std::begin(to.name));
  to.marker = from.marker;
  to.year = from.year;
  to.day = from.day;
  to.month = from.month;
  to.stage_cursor = from.stage_cursor;
  to.stage_count = from.stage_count;
  for (int32_t k = 0; k < kReplayStages; ++k) {
    for (int32_t p = 0; p < kReplayPlayers; ++p) {
      to.run_last[k][p] = from.run_last[k][p];
      copy_runs(to.run_bits[k][p], to.run_lengths[k][p], from.run_bits[k][p], from.run_lengths[k][p],
                from.run_last[k][p]);
      to.character[k][p] = from.character[k][p];
      to.handicap[k][p] = from.handicap[k][p];
    }
    to.seed[k] = from.seed[k];
    to.lives[k] = from.lives[k];
    to.score[k] = from.score[k];
    to.extend_score[k] = from.extend_score[k];
    to.match_frames[k] = from.match_frames[k];
    to.background[k] = from.background[k];
    to.stage[k] = from.stage[k];
    to.extras[k] = from.extras[k];
  }
  to.captured_live = from.captured_live;
  to.hp_rule = from.hp_rule;
  to.name_cursor = from.name_cursor;
  to.glyph_cursor = from.glyph_cursor;
  to.input_delay = from.input_delay;
  to.trusted = from.trusted;
}
