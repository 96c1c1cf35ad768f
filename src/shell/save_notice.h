// The notice a scene shows when a file it keeps at once cannot be written:
// one line of text over the scene's picture, held until the player answers it
// with a fresh key press, however long that takes: a notice that went by
// itself could go unseen. What is in memory stays; the writes at exit try
// again.
#pragma once

#include <bitset>
#include <cstdint>

#include "battle/battle_context.h"
#include "shell/file_io.h"

struct GameState;

constexpr int32_t kSaveNoticeTextCapacity = 128;

// What the notice is about; it names the file in the player's words.
enum class SavedFile : int32_t { Replay, Ranking, Settings };

// Keyboard keys and the bits of pads 1 and 2.
struct KeysAndPads {
  std::bitset<kKeyboardKeys> keys;
  uint32_t pads[2];
};

// The files whose failure the current visit of a scene has told. A file that
// fails again in the same visit (the ranking, kept when a score enters and
// again when it is named) is not told twice: the player has answered it.
struct ToldInVisit {
  int32_t scene = -1;  // the scene that ran the frame before
  uint32_t files = 0;  // a bit per SavedFile
};

struct SaveNotice {
  char text[kSaveNoticeTextCapacity];  // empty while no notice is up
  SavedFile file;
  // Pressed away: the notice is gone from the screen, and the scene waits
  // until every key down at that press is up, so that none of them acts in it.
  bool dismissed;
  KeysAndPads seen;        // down at the notice's last frame
  KeysAndPads to_release;  // down when it was pressed away
  ToldInVisit told;
};

// True when the scene may go on at once: the write succeeded, or it failed
// for a file whose failure this visit of the scene has told already (the
// reason still goes to stderr). Otherwise puts up the notice for `file`
// ("Could not save the replay: permission denied") and returns false.
bool saved_or_noticed(GameState& game, SavedFile file, const WriteResult& result);

// For the frame loop, before each scene frame: a scene other than the last
// frame's starts a new visit, which tells every file's failure again.
void note_scene_visit(GameState& game);

enum class SaveNoticeStep {
  None,     // no notice: the scene runs as ever
  Holding,  // the scene shows its picture, its input does not act
  Ended,    // gone this frame: the scene goes on from where the save left it
};
// One frame of the notice, for the scene that holds it: a key, pad button or
// pad direction that was up the frame before presses it away, and it ends
// once every key down at that press is up again.
SaveNoticeStep step_save_notice(GameState& game);

// For a scene whose way on waits for the notice it put up: false while the
// notice holds the scene, false on the frame it ends, where `go_on` takes the
// scene on from where the failed save left it; true when no notice is up and
// the scene's own input may act.
bool free_of_save_notice(GameState& game, void (*go_on)(GameState&));

// The notice over the frame drawn so far, on drawn frames, while it is up.
void draw_save_notice(const GameState& game);
