// The fifteen replay slots and the run slot, and their files.
//
// A replay is up to 16 stages; a stage is one match kept as both players'
// input runs with its seed and the start state the match needs to be played
// again exactly. Slot i lives in "Replay/replay%02d.dat"; the run slot collects
// the stages of the current story, arcade or Extra run and is never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/player.h"
#include "platform/edition.h"
#include "shell/file_io.h"

struct GameState;

constexpr int32_t kReplaySlotCount = 15;
constexpr int32_t kReplayStages = 16;
constexpr int32_t kReplayPlayers = 2;
constexpr int32_t kNameLength = 8;
constexpr int32_t kNameGlyphCount = 80;  // the 8 x 10 glyph sheet
constexpr int32_t kNameGlyphUnwritten = 75;
constexpr int32_t kNameGlyphBlank = 76;
constexpr int32_t kNameGlyphEnd = 79;
constexpr int32_t kBackgroundCount = 9;  // stage backgrounds 0..8
// Stages index the unlock order, so a replay may not name a stage past it.
constexpr int32_t kReplayMaxStage = 12;
constexpr const char* kReplayFolder = "Replay";
// The largest file a valid replay makes: the header, sixteen stages that each
// hold every run of both players, the trailer and the longest extras block.
constexpr size_t kReplayFileMaxBytes =
    13 * 4 + kReplayStages * (13 * 4 + static_cast<size_t>(kReplayPlayers) * kRecordingRuns * 5) + 2 + 4 * 4 +
    kReplayStages * 64 * 4;

// What a stage's match depended on beyond the fields every replay file holds.
// Files written by this program append these after the trailer; older files
// lack them, and then only what can be derived is used.
enum StageExtrasKnown : int32_t {
  kExtrasMatch = 1,     // mode, difficulty, last stage, charge types, rule flags
  kExtrasOpponent = 2,  // player 1's lives, score and extend score at the start
};
enum RuleFlagBits : int32_t {
  kRuleBoss0 = 1,
  kRuleLifeGauge0 = 2,
  kRuleBoss1 = 4,
  kRuleLifeGauge1 = 8,
};
struct StageExtras {
  int32_t known;  // StageExtrasKnown bits
  int32_t mode;
  int32_t difficulty;
  int32_t last_stage;
  int32_t charge_type[kReplayPlayers];
  int32_t rule_flags;  // RuleFlagBits
  int32_t opponent_lives;
  int32_t opponent_score;
  int32_t opponent_extend_score;
};

// What the match intro notes when a live stage starts, beyond stage_snapshot.
struct StageStart {
  bool taken;
  StageExtras extras;
};

// What a slot holds: a replay and the state of its name entry.
struct Replay {
  int32_t name[kNameLength];
  int32_t marker;  // the edition's stamp when the slot holds a replay
  int32_t year;
  int32_t day;
  int32_t month;
  int32_t stage_cursor;
  int32_t stage_count;
  // [stage][player]: runs 0..run_last of the recording, none for a stage the
  // slot does not hold, so that a slot costs memory only for its runs. Runs
  // past them read as zero.
  std::vector<uint8_t> run_bits[kReplayStages][kReplayPlayers];
  std::vector<int32_t> run_lengths[kReplayStages][kReplayPlayers];
  int32_t run_last[kReplayStages][kReplayPlayers];
  int32_t character[kReplayStages][kReplayPlayers];
  int32_t handicap[kReplayStages][kReplayPlayers];
  uint32_t seed[kReplayStages];
  int32_t lives[kReplayStages];
  int32_t score[kReplayStages];
  int32_t extend_score[kReplayStages];
  int32_t match_frames[kReplayStages];
  int32_t background[kReplayStages];
  int32_t stage[kReplayStages];
  bool captured_live;
  bool hp_rule;
  int32_t name_cursor;
  int32_t glyph_cursor;
  int32_t input_delay;

  StageExtras extras[kReplayStages];
  // False for a file that breaks the limits the game relies on: never played,
  // shown as empty.
  bool trusted;
};

// A replay and what the slot knows of its file.
struct ReplaySlot : Replay {
  ReplaySlot() = default;
  ReplaySlot(const ReplaySlot&) = delete;
  ReplaySlot& operator=(const ReplaySlot&) = delete;

  // The slot still holds what its file held: written while unchanged, it is
  // written back byte for byte, so a foreign, damaged or older file is never
  // altered by merely running the game. A capture or a copy into the slot
  // ends this.
  bool keep_file_image;
  std::vector<uint8_t> file_image;
  // The file is larger than any replay: it was not read, the slot shows as
  // empty, and the file is never rewritten unless a replay is saved here.
  bool file_left_alone;
  // The errno of a file that is there but would not read (or whose replay
  // could not be had in memory): the slot shows as empty and its file is
  // never written in this run; a replay saved here stays in memory and its
  // saving fails with this reason.
  int held_error;
  // A capture, a copy or a name has changed the slot since its file was last
  // read or written: the exit writes it.
  bool changed;
};

struct ReplayStore {
  std::unique_ptr<ReplaySlot[]> slots;  // kReplaySlotCount
  std::unique_ptr<ReplaySlot> run_slot;
  // Where a save dialog's replay is named: the chosen slot takes it only when
  // the name entry ends with END, so a game closed before that leaves the
  // slot as it was. Empty while no save is under way.
  ReplaySlot staging;
  int32_t selected = 0;
  int32_t yes_no = 0;
  int32_t menu_state = 0;
  bool naming = false;
  int32_t input_delay = 0;

  const Edition* edition = nullptr;
  StageStart stage_start{};
};

enum class ReplaySlotStatus {
  Empty,     // nothing to show: never written, unmarked or untrusted
  Playable,  // a replay of this edition
  Foreign,   // a replay of the other edition: listed by name and date only
};

// Builds every slot empty, then reads the fifteen files that exist; a file
// that is there but will not read, or whose replay cannot be had in memory,
// is said on stderr and held.
void construct_replay_store(ReplayStore& store, const Edition& edition);
// Writes the slots changed since their files were last read or written
// (creating the Replay folder when it is missing), then frees the slots.
void destroy_replay_store(ReplayStore& store);

// Writes slot i to its file, creating the Replay folder when it is missing;
// a slot whose file was left alone is not written, and one whose file is held
// fails with the reason it would not read.
WriteResult write_replay_file(ReplayStore& store, int32_t index);

// Every field zero but name (eight unwritten glyphs); its runs' memory goes
// back.
void construct_replay_slot(ReplaySlot& slot);
std::string replay_file_name(int32_t index);

// The slot in the layout of `edition`, as a new file of this program holds it.
std::vector<uint8_t> write_replay_slot(const ReplaySlot& slot, const Edition& edition);
// Fills the slot from a file's bytes; fields a short file does not reach are
// left as they were. Decides `trusted` and keeps the bytes for write-back.
// Throws std::bad_alloc when the bytes or the runs cannot be had in memory.
void read_replay_slot(ReplaySlot& slot, const std::vector<uint8_t>& bytes, const Edition& edition);

ReplaySlotStatus replay_slot_status(const ReplaySlot& slot, const Edition& edition);
bool replay_slot_playable(const ReplaySlot& slot, const Edition& edition);

// Called by the match intro when a live stage starts, next to stage_snapshot:
// notes what the stage depends on that the snapshot does not hold.
void note_stage_start(ReplayStore& store, const GameState& game);
// Appends the match that has just ended as stage stage_cursor of the slot;
// false, the slot unchanged, for a 17th stage and for runs whose memory
// cannot be had.
bool capture_stage_into_replay(ReplaySlot& slot);
// Sets players 0 and 1 and the game up to play stage stage_cursor of the slot
// back (the mode it was recorded in, when the file tells, goes to
// recorded_mode), and advances the cursor; does nothing for a slot that is
// not playable.
void load_stage_from_replay(ReplaySlot& slot);
// The run save dialog's copy of the run slot, and the named replay's copy into
// the chosen slot; false, `to` unchanged, when the runs' memory cannot be had.
bool copy_replay_slot(ReplaySlot& to, const ReplaySlot& from);
