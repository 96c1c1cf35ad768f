// The notice a scene shows when a file it keeps at once cannot be written:
// one line of text over the scene's picture, held until a fresh key press or
// for a few seconds. What is in memory stays; the writes at exit try again.
#pragma once

#include <bitset>
#include <cstdint>

#include "battle/battle_context.h"
#include "shell/file_io.h"

struct GameState;

// About three seconds of frames.
constexpr int32_t kSaveNoticeFrames = 180;
constexpr int32_t kSaveNoticeTextCapacity = 128;

// What the notice is about; it names the file in the player's words.
enum class SavedFile : int32_t { Replay, Ranking, Settings };

// Keyboard keys and the bits of pads 1 and 2.
struct KeysAndPads {
  std::bitset<kKeyboardKeys> keys;
  uint32_t pads[2];
};

struct SaveNotice {
  char text[kSaveNoticeTextCapacity];  // empty while no notice is up
  int32_t frames_left;
  // Pressed away or run out: the notice is gone from the screen, and the scene
  // waits until the keys of that press are up, so that they never act in it.
  bool dismissed;
  KeysAndPads seen;     // down at the notice's last frame
  KeysAndPads pressed;  // the press that dismissed it
};

// True when the write succeeded; otherwise puts up the notice for `file`
// ("Could not save the replay: permission denied") and returns false.
bool saved_or_noticed(GameState& game, SavedFile file, const WriteResult& result);

enum class SaveNoticeStep {
  None,     // no notice: the scene runs as ever
  Holding,  // the scene shows its picture, its input does not act
  Ended,    // gone this frame: the scene goes on from where the save left it
};
// One frame of the notice, for the scene that holds it: counts it down and
// ends it on a fresh key or pad press.
SaveNoticeStep step_save_notice(GameState& game);

// For a scene whose way on waits for the notice it put up: false while the
// notice holds the scene, false on the frame it ends, where `go_on` takes the
// scene on from where the failed save left it; true when no notice is up and
// the scene's own input may act.
bool free_of_save_notice(GameState& game, void (*go_on)(GameState&));

// The notice over the frame drawn so far, on drawn frames, while it is up.
void draw_save_notice(const GameState& game);
