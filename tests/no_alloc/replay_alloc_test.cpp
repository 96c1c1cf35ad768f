// Where the replay store takes memory, a failed allocation never ends the game
// and is never taken for success: a file read at start is held, a stage or a
// copy that cannot be had leaves its slot as it was, and a save dialog that
// cannot take or place its replay says so and saves nothing. Allocations fail
// at malloc level, each row in a child of its own.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/replay_menus.h"
#include "shell/replay_store.h"
#include "shell/test_replay_fixtures.h"
#include "shell/test_replay_menu_fixture.h"
#include "support/bounded_child.h"
#include "support/malloc_counter.h"
#include "support/pad_bits.h"
#include "support/temp_dir.h"

namespace {

using malloc_counter::Failing;
using namespace replay_fixture;

constexpr int32_t kSaved = 2;  // the slot every row saves into, or tries to
constexpr const char* kNoMemoryNotice = "Could not save the replay: cannot allocate memory";

// What the child found wrong, for the parent to report; 0 when nothing was.
int Wrong(std::FILE* report, const char* what) {
  std::fprintf(report, "%s", what);
  return 1;
}

// Runs `step` with every allocation of this thread failing.
template <typename Step>
auto WithoutMemory(const Step& step) {
  malloc_counter::FailAllocations(Failing::ThisThread);
  const auto result = step();
  malloc_counter::FailAllocations(Failing::Nobody);
  return result;
}

// A game in the child, on the headless platform, drawing nothing: slot 2's
// file holds a run of two stages, and both players' recordings hold a match.
class ChildGame {
 public:
  ChildGame() {
    SelectBackend(Backend::Headless);
    if (StartPlatform() != 0) _exit(4);
    headless::SetPadBits(1, 0);
    game_ = std::make_unique<GameState>(kFullEdition);
    game_->draw_frame = false;
    replay_menu_fixture::record_versus_match(*game_);
    // The log of platform calls keeps room for a frame's calls once it has
    // logged them: a failing frame's few calls then take no memory.
    DrawImage(0, 0, 0, 1);
    headless::ClearLog();
  }
  GameState& game() { return *game_; }
  // The window closed: the exit writes what changed.
  void close() { game_.reset(); }
  ReplayStore& store() { return *game_->replays; }
  ReplaySlot& saved() { return store().slots[kSaved]; }
  // The saved slot as its file would hold it, and the file itself.
  std::vector<uint8_t> saved_bytes() { return write_replay_slot(saved(), kFullEdition); }
  static std::vector<uint8_t> saved_file() { return read_file(replay_file_name(kSaved)); }

  // One frame of the save dialog with pad 1 holding `bits`.
  bool dialog_frame(bool from_copy, uint32_t bits) {
    headless::SetPadBits(1, bits);
    ReadKeyboardSnapshot(game_->keys);
    return from_copy ? run_replay_save_menu_from_copy(*game_) : run_replay_save_menu(*game_);
  }
  // Yes to saving, down to slot 2, and the slot prompt up; every press after
  // a released frame, so it acts at once.
  void open_slot_prompt(bool from_copy) {
    for (const uint32_t bits : {kPadDecide, kPadDown, kPadDown, kPadDecide}) {
      dialog_frame(from_copy, 0);
      dialog_frame(from_copy, bits);
    }
    dialog_frame(from_copy, 0);
  }
  // Presses the notice away: true when the dialog ends with it.
  bool dismiss_notice(bool from_copy) {
    dialog_frame(from_copy, kPadDown);
    return dialog_frame(from_copy, 0);
  }

 private:
  std::unique_ptr<GameState> game_;
};

void WriteSavedFile() {
  File run = two_stage_file();
  run.captured_live = 0;
  write_file(replay_file_name(kSaved), bytes_of(run));
}

// ---- Rows -------------------------------------------------------------------

int FileReadAtStart(std::FILE* report) {
  auto store = std::make_unique<ReplayStore>();
  construct_replay_store(*store, kFullEdition);  // the slots made, as the game makes them
  if (!replay_slot_playable(store->slots[kSaved], kFullEdition)) return Wrong(report, "the file did not read at all");
  WithoutMemory([&] {
    construct_replay_store(*store, kFullEdition);
    return 0;
  });
  const ReplaySlot& slot = store->slots[kSaved];
  // Without memory even for a file's name, whether a file is there is not
  // known: every slot is held, as one that would not read.
  for (int32_t i = 0; i < kReplaySlotCount; ++i)
    if (store->slots[i].held_error != ENOMEM) return Wrong(report, "a slot is not held");
  if (replay_slot_status(slot, kFullEdition) != ReplaySlotStatus::Empty) return Wrong(report, "not shown empty");
  const std::vector<uint8_t> file = ChildGame::saved_file();
  // A replay saved here stays in memory; its saving fails with the reason.
  File other = two_stage_file();
  ReplaySlot from;
  construct_replay_slot(from);
  read_replay_slot(from, bytes_of(other), kFullEdition);
  if (!copy_replay_slot(store->slots[kSaved], from)) return Wrong(report, "the copy failed with memory to be had");
  if (write_replay_file(*store, kSaved).error != ENOMEM) return Wrong(report, "the save did not fail with ENOMEM");
  destroy_replay_store(*store);
  return ChildGame::saved_file() == file ? 0 : Wrong(report, "the file was written");
}

int StageCapturedAtAMatchsEnd(std::FILE* report) {
  ChildGame child;
  ReplaySlot& run = *child.store().run_slot;
  run.stage_cursor = 0;
  if (!capture_stage_into_replay(run)) return Wrong(report, "the first stage was not captured");
  run.stage_count = 2;  // so that the bytes show a second stage, were one written
  const std::vector<uint8_t> before = write_replay_slot(run, kFullEdition);
  if (WithoutMemory([&] { return capture_stage_into_replay(run); })) return Wrong(report, "told as captured");
  if (run.stage_cursor != 1) return Wrong(report, "the stage cursor moved");
  if (write_replay_slot(run, kFullEdition) != before) return Wrong(report, "the run slot changed");
  // With memory again, the next capture takes the stage.
  if (!capture_stage_into_replay(run) || run.stage_cursor != 2) return Wrong(report, "no capture afterwards");
  return 0;
}

int RunSlotCopiedIntoASavedSlot(std::FILE* report) {
  ChildGame child;
  ReplaySlot& run = *child.store().run_slot;
  run.stage_cursor = 0;
  capture_stage_into_replay(run);
  const std::vector<uint8_t> before = child.saved_bytes();
  if (WithoutMemory([&] { return copy_replay_slot(child.saved(), run); })) return Wrong(report, "told as copied");
  if (child.saved_bytes() != before) return Wrong(report, "the slot changed");
  // Still the file's own: unchanged, it is not written back.
  if (!child.saved().keep_file_image || child.saved().changed) return Wrong(report, "the slot counts as changed");
  return 0;
}

// The save dialog's yes to slot 2: the match or the run cannot be had in the
// staging slot. Told; slot 2 and its file as they were; the dialog ends once
// the notice is gone.
int ReplayTakenForItsNameEntry(std::FILE* report, bool from_copy) {
  ChildGame child;
  if (from_copy) {
    child.store().run_slot->stage_cursor = 0;
    capture_stage_into_replay(*child.store().run_slot);
  }
  const std::vector<uint8_t> before = child.saved_bytes();
  const std::vector<uint8_t> file = ChildGame::saved_file();
  child.open_slot_prompt(from_copy);
  if (WithoutMemory([&] { return child.dialog_frame(from_copy, kPadDecide); })) return Wrong(report, "ended at once");
  if (std::strcmp(child.game().save_notice.text, kNoMemoryNotice) != 0) return Wrong(report, "not told");
  if (child.store().naming) return Wrong(report, "the name entry opened");
  if (!child.dismiss_notice(from_copy)) return Wrong(report, "the dialog went on after the notice");
  // The next dialog opens at its first prompt, "save the replay?".
  if (child.store().menu_state != 0) return Wrong(report, "the dialog ended past its first prompt");
  if (child.saved_bytes() != before || child.saved().changed) return Wrong(report, "the slot changed");
  return ChildGame::saved_file() == file ? 0 : Wrong(report, "the file was written");
}

// END decided, and the named replay cannot be copied into slot 2.
int NamedReplayPlacedInItsSlot(std::FILE* report) {
  ChildGame child;
  const std::vector<uint8_t> before = child.saved_bytes();
  const std::vector<uint8_t> file = ChildGame::saved_file();
  child.open_slot_prompt(false);
  child.dialog_frame(false, kPadDecide);
  if (!child.store().naming) return Wrong(report, "no name entry");
  while (child.store().staging.input_delay >= 0) child.dialog_frame(false, 0);
  if (WithoutMemory([&] { return child.dialog_frame(false, kPadDecide); })) return Wrong(report, "ended at once");
  if (std::strcmp(child.game().save_notice.text, kNoMemoryNotice) != 0) return Wrong(report, "not told");
  if (!child.dismiss_notice(false)) return Wrong(report, "the dialog went on after the notice");
  if (child.saved_bytes() != before || child.saved().changed) return Wrong(report, "the slot changed");
  if (ChildGame::saved_file() != file) return Wrong(report, "the file was written");
  // Nor at exit.
  child.close();
  return ChildGame::saved_file() == file ? 0 : Wrong(report, "the exit wrote the file");
}

int ReplayFileWritten(std::FILE* report) {
  ChildGame child;
  const std::vector<uint8_t> file = ChildGame::saved_file();
  child.store().run_slot->stage_cursor = 0;
  capture_stage_into_replay(*child.store().run_slot);
  copy_replay_slot(child.saved(), *child.store().run_slot);
  const WriteResult result = WithoutMemory([&] { return write_replay_file(child.store(), kSaved); });
  if (result.error != ENOMEM) return Wrong(report, "the write did not fail with ENOMEM");
  if (ChildGame::saved_file() != file) return Wrong(report, "the file changed");
  // Still to be written: the exit tries again, with memory.
  return child.saved().changed ? 0 : Wrong(report, "the slot counts as written");
}

TEST(ReplayAllocTest, WhereMemoryCannotBeHadNothingIsTakenForSavedAndTheGameGoesOn) {
  struct Row {
    const char* what;
    int (*run)(std::FILE*);
    const char* stderr_text;  // what the child says of it
  };
  std::string every_file_unread;
  for (int32_t i = 0; i < kReplaySlotCount; ++i)
    every_file_unread += "kvorn: cannot read " + replay_file_name(i) + ": Cannot allocate memory\n";
  const Row rows[] = {
      {"the replay files read at start", FileReadAtStart, every_file_unread.c_str()},
      {"a stage captured at a match's end", StageCapturedAtAMatchsEnd, ""},
      {"the run slot copied into a saved slot", RunSlotCopiedIntoASavedSlot, ""},
      {"a versus match taken for its name entry", [](std::FILE* r) { return ReplayTakenForItsNameEntry(r, false); },
       ""},
      {"a run taken for its name entry", [](std::FILE* r) { return ReplayTakenForItsNameEntry(r, true); }, ""},
      {"a named replay placed in its slot at END", NamedReplayPlacedInItsSlot, ""},
      {"a replay file written", ReplayFileWritten, "kvorn: cannot write Replay/replay02.dat: Cannot allocate memory\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempWorkDir dir;
    WriteSavedFile();
    const ChildOutcome outcome = RunBounded(ChildLimits{}, [&](std::FILE* report) { return row.run(report); });
    const std::string said(outcome.report.begin(), outcome.report.end());
    EXPECT_TRUE(outcome.exited_cleanly()) << outcome.what_ended_it() << ": " << said;
    EXPECT_EQ(outcome.stderr_text, row.stderr_text);
  }
}

}  // namespace
