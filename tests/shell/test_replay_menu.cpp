/*
 * Drives the replay menu scene, the two replay save dialogs and the replay name entry one frame at
 * a time on the headless backend. Each frame sets pad 1's bits and reads the keyboard snapshot
 * before the code under test runs. Results are checked through the store and slot fields, the
 * headless drawing log and the sounds it started. Picture and sound tables are filled with known
 * base-plus-index handles, so a log entry's handle tells which glyph, menu cell or sound was used.
 * Replay files are written into the working directory before a game is made, because making the
 * game reads the slots in, and destroying the game writes changed files back out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

#include "battle/input_recording.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/replay_menus.h"
#include "shell/replay_store.h"
#include "support/bounded_wait.h"
#include "support/pad_bits.h"
#include "support/temp_dir.h"
#include "test_replay_fixtures.h"

namespace {

using namespace replay_fixture;

// Stand-in picture handles: the drawing log tells which picture went where.
constexpr int32_t kGlyphHandle = 20000;  // + glyph code
constexpr int32_t kMenuHandle = 21000;   // + SystemMenu cell
constexpr int32_t kMenu2Handle = 21100;  // + SystemMenu2 cell
constexpr int32_t kSoundHandle = 22000;  // + sound effect

// Shared fixture for every test here: platform start-up and shutdown, game construction with known
// handles, frame and press helpers for the three kinds of screen, and queries over the drawing
// log.
class ReplayMenuTest : public ::testing::Test {
 protected:
  // Both pads and the keys are cleared so that no held input carries over into a test's first
  // frame.
  void SetUp() override {
    SelectBackend(Backend::Headless);
    ASSERT_EQ(StartPlatform(), 0);
    headless::ClearKeys();
    headless::SetPadBits(1, 0);
    headless::SetPadBits(2, 0);
  }
  // The game is destroyed while the platform is still running, because destroying it writes the
  // replay files.
  void TearDown() override {
    game.reset();
    StopPlatform();
  }

  // The game reads the slots in when it is built, so each test writes its files before calling
  // this.
  void make_game(const Edition& edition = kFullEdition) {
    game = std::make_unique<GameState>(edition);
    game->draw_frame = true;
    // Glyph table 130 gets all 80 glyph codes, so the log handle minus kGlyphHandle is the glyph
    // code that was drawn.
    for (int32_t g = 0; g < 80; ++g) game->images[130][g] = kGlyphHandle + g;
    for (int32_t i = 0; i < 12; ++i) {
      game->images[110][i] = kMenuHandle + i;
      game->images[111][i] = kMenu2Handle + i;
    }
    for (int32_t i = 0; i < kSoundEffectCount; ++i) game->se_handles[i] = kSoundHandle + i;
    // The replay menu scene and viewer mode are the default here; a test that needs another mode
    // sets it after this call.
    game->scene = game->scene_id(Scene::ReplayMenu);
    game->mode = kMatchModeReplayViewer;
  }
  // Dereferences game->replays, so it may only be called after make_game.
  ReplayStore& store() { return *game->replays; }
  ReplaySlot& slot(int i) { return store().slots[i]; }

  // One frame of the replay menu scene with pad 1 holding `bits`.
  void menu_frame(uint32_t bits = 0) {
    // The pad bits are set before the snapshot is read, so this frame's scene sees them.
    headless::SetPadBits(1, bits);
    ReadKeyboardSnapshot(game->keys);
    game->run_replay_menu_scene();
  }
  // A press after a released frame, so it acts at once.
  void menu_press(uint32_t bits) {
    // The released frame first makes the press act at once instead of waiting out a hold repeat.
    // Clearing the log keeps only the pressing frame's draws and sounds.
    menu_frame(0);
    headless::ClearLog();
    menu_frame(bits);
  }
  // Returns the dialog's result: true once it has ended (by declining, by cancelling, or by END in
  // the name entry). from_copy picks the run dialog instead of the versus one.
  bool save_frame(bool from_copy, uint32_t bits = 0) {
    headless::SetPadBits(1, bits);
    ReadKeyboardSnapshot(game->keys);
    return from_copy ? run_replay_save_menu_from_copy(*game) : run_replay_save_menu(*game);
  }
  // The released frame must never end the dialog on its own, which is checked here.
  bool save_press(bool from_copy, uint32_t bits) {
    EXPECT_FALSE(save_frame(from_copy, 0));
    headless::ClearLog();
    return save_frame(from_copy, bits);
  }
  // True only when the name entry ends, i.e. Decide on END.
  bool name_frame(ReplaySlot& s, uint32_t bits = 0) {
    headless::SetPadBits(1, bits);
    ReadKeyboardSnapshot(game->keys);
    return edit_replay_name(*game, s);
  }
  // Waits out the name entry's delay without input, then presses once.
  bool name_press(ReplaySlot& s, uint32_t bits) {
    // Idle frames run until the entry's delay reaches zero, giving up after kInputWaitLimit
    // frames. None of these frames may end the entry.
    step_until([&] { return s.input_delay <= 0; }, [&] { EXPECT_FALSE(name_frame(s)); }, kInputWaitLimit,
               "the name entry's input delay");
    headless::ClearLog();
    return name_frame(s, bits);
  }

  // Matches the handle and the exact position together; draws_of below ignores position.
  bool drew(int handle, int x, int y) const {
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "DrawImage" && e.handle == handle && e.x == x && e.y == y) return true;
    return false;
  }
  int draws_of(int handle) const {
    int n = 0;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "DrawImage" && e.handle == handle) ++n;
    return n;
  }
  // Sound effect indices in the order they were started, taken from the handle offset.
  std::vector<int> sounds() const {
    std::vector<int> out;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "StartSound") out.push_back(e.handle - kSoundHandle);
    return out;
  }

  // A live match's recording in both players, as the match leaves it.
  void record_versus_match() {
    // Four frames of input per player; match_frames below is set to the same count.
    const uint8_t bits[2][4] = {{0, 4, 0x40, 0}, {8, 8, 2, 0x80}};
    for (int p = 0; p < 2; ++p) {
      Player& player = game->players[p];
      // Recording must be started before record_input_bits stores each frame's input_bits.
      start_input_recording(player);
      for (const uint8_t b : bits[p]) {
        player.input_bits = b;
        record_input_bits(player);
      }
      // Both rules are cleared on both players, as the end of a live versus match leaves them.
      player.boss_rule = false;
      player.life_gauge_rule = false;
    }
    game->players[0].character = 3;
    game->players[1].character = 7;
    game->players[0].handicap = 2;
    game->players[1].handicap = 5;
    game->match_seed = 123456789u;
    // These values reappear in the saved slot: seed[0] 123456789 and characters 3 and 7.
    game->match_frames = 4;
    game->bg_image = 6;
    game->stage = 6;
    game->mode = kMatchModeVersus;
  }

  // Declared before game, so it is destroyed after game and any file writes made by game's
  // destruction land in the temporary directory.
  TempWorkDir dir;
  std::unique_ptr<GameState> game;
};

// ---- The name entry's grid -------------------------------------------------

struct GridMove {
  // One expected move: starting glyph index, direction, and the index where the cursor must land.
  int32_t from;
  GlyphMove move;
  int32_t to;
};

TEST(ReplayNameGrid, MovesPassOverTheHolesAndWrap) {
  // Index = row*10 + column on a 10x8 grid; rows 3 and 6 stop at column 5 and 76 is a blank.
  // Example: Up from 6 tries 76 (blank), then 66 (hole in the short row 6), and lands on 56.
  const GridMove cases[] = {
      {0, GlyphMove::Up, 70},     // row 0 up wraps to row 7
      {6, GlyphMove::Up, 56},     // past the blank at 76 and the short row 6
      {56, GlyphMove::Down, 6},   // down into row 7 at column 6 goes on to row 0
      {27, GlyphMove::Down, 47},  // over the short row 3
      {47, GlyphMove::Up, 27},
      {57, GlyphMove::Down, 77},  // over the short row 6
      {77, GlyphMove::Up, 57},
      {35, GlyphMove::Down, 45},  // column 5 is in the short rows
      {45, GlyphMove::Up, 35},
      {30, GlyphMove::Left, 35},  // a short row wraps to its column 5
      {60, GlyphMove::Left, 65},
      {35, GlyphMove::Right, 30},  // and back round to its first glyph
      {65, GlyphMove::Right, 60},
      {77, GlyphMove::Left, 75},  // the blank is never a cursor position
      {75, GlyphMove::Right, 77},
      {0, GlyphMove::Left, 9},
      {9, GlyphMove::Right, 0},
      {79, GlyphMove::Down, 9},
      {9, GlyphMove::Up, 79},
      {78, GlyphMove::Up, 58},
      {12, GlyphMove::Down, 22},
  };
  // The message names the start index and move so that a failing case can be found.
  for (const GridMove& c : cases)
    EXPECT_EQ(move_glyph_cursor(c.from, c.move), c.to) << c.from << " move " << static_cast<int>(c.move);
}

// Checks the invariant over all 80 starts and all four moves: the result is in 0..79, never 76,
// and never column 6 or more on rows 3 or 6.
TEST(ReplayNameGrid, NoMoveEverLandsOnAHole) {
  for (int32_t g = 0; g < 80; ++g) {
    for (const GlyphMove m : {GlyphMove::Up, GlyphMove::Down, GlyphMove::Left, GlyphMove::Right}) {
      const int32_t to = move_glyph_cursor(g, m);
      ASSERT_GE(to, 0);
      ASSERT_LT(to, 80);
      EXPECT_NE(to, 76);
      const int32_t row = to / 10, column = to % 10;
      EXPECT_FALSE((row == 3 || row == 6) && column >= 6) << g << " -> " << to;
    }
  }
}

// ---- The name entry ---------------------------------------------------------

class NameEntryTest : public ReplayMenuTest {
 protected:
  void SetUp() override {
    ReplayMenuTest::SetUp();
    make_game();
    record_versus_match();
    // Fills slot 4 from the recorded versus match, the state the name entry starts from.
    capture_stage_into_replay(slot(4));
  }
};

// A fresh capture: every place holds 76, the name cursor is at place 0, the grid cursor is on 79
// (END), there are 30 frames of delay, and stage_cursor is already 1.
TEST_F(NameEntryTest, CaptureLeavesABlankNameWithTheCursorOnEnd) {
  ReplaySlot& s = slot(4);
  for (const int32_t g : s.name) EXPECT_EQ(g, 76);
  EXPECT_EQ(s.name_cursor, 0);
  EXPECT_EQ(s.glyph_cursor, 79);
  EXPECT_EQ(s.input_delay, 30);
  EXPECT_EQ(s.stage_cursor, 1);
}

// With Up held, the first 30 frames only count down the delay. On frame 31 the cursor goes from 79
// to 59, passing the hole at 69, and the delay becomes 10, so the next move comes 11 frames later
// (59 to 49).
TEST_F(NameEntryTest, FirstActionComesOnTheThirtyFirstFrameAndMovesRepeatEveryEleven) {
  ReplaySlot& s = slot(4);
  for (int f = 1; f <= 30; ++f) {
    name_frame(s, kPadUp);
    ASSERT_EQ(s.glyph_cursor, 79) << f;
  }
  // Row 7 column 9 up: 69 is in the short row 6, so the cursor goes on to row 5.
  name_frame(s, kPadUp);
  EXPECT_EQ(s.glyph_cursor, 59);
  EXPECT_EQ(s.input_delay, 10);
  for (int f = 1; f <= 10; ++f) name_frame(s, kPadUp);
  EXPECT_EQ(s.glyph_cursor, 59);
  name_frame(s, kPadUp);
  EXPECT_EQ(s.glyph_cursor, 49);
}

// Decide writes the glyph under the cursor at name_cursor and advances it, playing sound 7 and
// setting a delay of 20.
TEST_F(NameEntryTest, TypingDeletingAndSpacing) {
  ReplaySlot& s = slot(4);
  s.glyph_cursor = 40;  // A
  EXPECT_FALSE(name_press(s, kPadDecide));
  EXPECT_EQ(sounds(), std::vector<int>{7});
  EXPECT_EQ(s.input_delay, 20);
  s.glyph_cursor = 11;  // b
  EXPECT_FALSE(name_press(s, kPadDecide));
  // Typing the space glyph 77 stores 76 in the name, as the expected name below shows.
  s.glyph_cursor = 77;  // space
  EXPECT_FALSE(name_press(s, kPadDecide));
  s.glyph_cursor = 3;
  EXPECT_FALSE(name_press(s, kPadDecide));
  EXPECT_EQ(s.name_cursor, 4);
  EXPECT_EQ(std::vector<int32_t>(s.name, s.name + 8), (std::vector<int32_t>{40, 11, 76, 3, 76, 76, 76, 76}));
  // Decide on 78 removes the last placed glyph: name_cursor goes from 4 to 3 and place 3 is reset
  // to 76.
  s.glyph_cursor = 78;  // delete
  EXPECT_FALSE(name_press(s, kPadDecide));
  EXPECT_EQ(s.name_cursor, 3);
  EXPECT_EQ(s.name[3], 76);
  // Cancel also removes one glyph, but with sound 6 and without moving the grid cursor.
  EXPECT_FALSE(name_press(s, kPadCancel));
  EXPECT_EQ(sounds(), std::vector<int>{6});
  EXPECT_EQ(s.name_cursor, 2);
  EXPECT_EQ(s.name[2], 76);
  EXPECT_EQ(s.glyph_cursor, 78);  // Cancel leaves the grid cursor
  // Pause jumps the grid cursor to END (79) with the usual delay of 20.
  EXPECT_FALSE(name_press(s, kPadPause));
  EXPECT_EQ(s.glyph_cursor, 79);
  EXPECT_TRUE(s.input_delay == 20);
  // Decide on END ends the entry: the slot then holds one stage and stage_cursor restarts at 0.
  EXPECT_TRUE(name_press(s, kPadDecide));
  EXPECT_EQ(s.stage_count, 1);
  EXPECT_EQ(s.stage_cursor, 0);
  EXPECT_EQ(std::vector<int32_t>(s.name, s.name + 8), (std::vector<int32_t>{40, 11, 76, 76, 76, 76, 76, 76}));
}

// At place 0 there is nothing to remove, so both delete and Cancel leave name_cursor at 0 and the
// name blank.
TEST_F(NameEntryTest, DeleteAndCancelAtTheFirstPlaceStayThere) {
  ReplaySlot& s = slot(4);
  s.glyph_cursor = 78;
  name_press(s, kPadDecide);
  EXPECT_EQ(s.name_cursor, 0);
  name_press(s, kPadCancel);
  EXPECT_EQ(s.name_cursor, 0);
  for (const int32_t g : s.name) EXPECT_EQ(g, 76);
}

// After eight glyphs the name is full. The next acting frame puts the cursor on END whatever was
// pressed (Left gives 79, not 78). Once Cancel frees a place, Left from 79 moves normally to 78.
TEST_F(NameEntryTest, AFullNameKeepsTheCursorOnEndUntilCancelFreesIt) {
  ReplaySlot& s = slot(4);
  for (int i = 0; i < 8; ++i) {
    s.glyph_cursor = 40 + i;
    name_press(s, kPadDecide);
  }
  EXPECT_EQ(s.name_cursor, 8);
  EXPECT_EQ(s.glyph_cursor, 47);  // the last decided glyph, until the next acting frame
  name_press(s, kPadLeft);
  EXPECT_EQ(s.glyph_cursor, 79);
  name_press(s, kPadCancel);
  EXPECT_EQ(s.name_cursor, 7);
  EXPECT_EQ(s.name[7], 76);
  name_press(s, kPadLeft);
  EXPECT_EQ(s.glyph_cursor, 78);
}

// Both act in the same frame, Decide before Cancel: glyph 12 is typed at place 0 and then removed,
// so the name stays blank and sounds 7 and 6 play in that order.
TEST_F(NameEntryTest, DecideAndCancelTogetherBothAct) {
  ReplaySlot& s = slot(4);
  s.glyph_cursor = 12;
  name_press(s, kPadDecide | kPadCancel);
  EXPECT_EQ(sounds(), (std::vector<int>{7, 6}));
  EXPECT_EQ(s.name_cursor, 0);
  EXPECT_EQ(s.name[0], 76);
}

// The first acting frame is already on END, so Decide saves the all-76 name.
TEST_F(NameEntryTest, EndAtOnceSavesABlankName) {
  ReplaySlot& s = slot(4);
  EXPECT_TRUE(name_press(s, kPadDecide));
  for (const int32_t g : s.name) EXPECT_EQ(g, 76);
  EXPECT_EQ(s.stage_count, 1);
}

// The name is drawn from x 50 and the date from x 250 in 20-pixel steps at y 75. The year 2031 is
// shown by its last two digits, and glyph 74 is drawn between the parts.
TEST_F(NameEntryTest, DrawsNameDateAndGrid) {
  ReplaySlot& s = slot(4);
  s.year = 2031;
  s.month = 4;
  s.day = 9;
  s.name[0] = 40;
  s.name_cursor = 1;
  s.glyph_cursor = 33;
  headless::ClearLog();
  name_frame(s);
  // Place 1 is still blank, so it draws glyph 76 at x 70.
  EXPECT_TRUE(drew(kGlyphHandle + 40, 50, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 76, 70, 75));
  // 31/04/09
  EXPECT_TRUE(drew(kGlyphHandle + 3, 250, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 1, 270, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 74, 290, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 0, 310, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 4, 330, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 74, 350, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 9, 390, 75));
  // Rows 1..7 from y 200 down, the digits below them at y 494.
  EXPECT_TRUE(drew(kGlyphHandle + 33, 340, 284));
  EXPECT_TRUE(drew(kGlyphHandle + 10, 250, 200));
  // Grid cells step 30 in x from 250 and 42 in y from 200, with row 1 at the top. Glyph 79 (row 7,
  // column 9) is at 250+9*30 = 520 and 200+6*42 = 452; row 0 comes last at 200+7*42 = 494.
  EXPECT_TRUE(drew(kGlyphHandle + 79, 520, 452));
  EXPECT_TRUE(drew(kGlyphHandle + 0, 250, 494));
  EXPECT_TRUE(drew(kGlyphHandle + 9, 520, 494));
  game->draw_frame = false;
  headless::ClearLog();
  name_frame(s);
  EXPECT_EQ(draws_of(kGlyphHandle + 33), 0);
}

// ---- The replay menu ---------------------------------------------------------

class ReplaySelectTest : public ReplayMenuTest {
 protected:
  // Four slot files are written before make_game, so the store reads them in when the game is
  // built.
  void SetUp() override {
    ReplayMenuTest::SetUp();
    // Slot 1: one versus match; slot 3: a run of two stages; slot 5: the
    // other edition's; slot 6: damaged.
    File single = two_stage_file();
    // Cut down to one stage with one extra, making a single match that skips the stage list.
    single.stages.resize(1);
    single.extras.resize(1);
    write_file(replay_file_name(1), bytes_of(single));
    File run = two_stage_file();
    // A zero captured_live marks the file as a run rather than one live match.
    run.captured_live = 0;
    run.name[0] = 57;
    write_file(replay_file_name(3), bytes_of(run));
    File foreign = two_stage_file();
    // These three fields together give the other edition's file layout. The full edition lists the
    // file but refuses to play it, while the base edition plays it (see
    // BaseEditionPlaysItsOwnStampOnly).
    foreign.marker = 202;
    foreign.hp_byte = false;
    foreign.block = false;
    foreign.name[0] = 5;
    foreign.stages.resize(1);  // characters the other edition has
    write_file(replay_file_name(5), bytes_of(foreign));
    File damaged = two_stage_file();
    // A count of 40 is above the 16 stages a file can hold, so the slot reads as empty.
    damaged.stage_count = 40;
    write_file(replay_file_name(6), bytes_of(damaged));
    make_game();
    store().input_delay = 30;
  }
};

// One frame of the slot list: fifteen rows at y 75+32*row, each with 8 name glyphs from x 50 and
// an 8-glyph date from x 250.
TEST_F(ReplaySelectTest, SlotListShowsNamesAndDatesOfWhatCanBeShown) {
  headless::ClearLog();
  menu_frame();
  // The header's ten glyphs and sixteen on each of the fifteen lines, no more.
  int glyphs = 0;
  for (const headless::LogEntry& e : headless::Log())
    if (e.op == "DrawImage" && e.handle >= kGlyphHandle && e.handle < kGlyphHandle + 80) ++glyphs;
  EXPECT_EQ(glyphs, 10 + 15 * (8 + 8));
  // Header: Replay at x 290.., List at x 430.., y 0.
  EXPECT_TRUE(drew(kGlyphHandle + 57, 290, 0));
  EXPECT_TRUE(drew(kGlyphHandle + 34, 390, 0));
  EXPECT_TRUE(drew(kGlyphHandle + 51, 430, 0));
  EXPECT_TRUE(drew(kGlyphHandle + 29, 490, 0));
  // Slot 1 on row 1: its name, then 24/05/17.
  const int y1 = 75 + 32;
  // Name glyphs step 20 in x: the fourth name glyph (13) is at 50+3*20 = 110.
  EXPECT_TRUE(drew(kGlyphHandle + 10, 50, y1));
  EXPECT_TRUE(drew(kGlyphHandle + 13, 110, y1));
  EXPECT_TRUE(drew(kGlyphHandle + 2, 250, y1));
  EXPECT_TRUE(drew(kGlyphHandle + 4, 270, y1));
  EXPECT_TRUE(drew(kGlyphHandle + 5, 330, y1));
  EXPECT_TRUE(drew(kGlyphHandle + 1, 370, y1));
  EXPECT_TRUE(drew(kGlyphHandle + 7, 390, y1));
  // The other edition's slot is listed by name and date.
  EXPECT_TRUE(drew(kGlyphHandle + 5, 50, 75 + 32 * 5));
  EXPECT_TRUE(drew(kGlyphHandle + 2, 250, 75 + 32 * 5));
  // The damaged one and a never-written one read as empty: eight 75s, 00/00/00.
  for (const int row : {6, 0, 14}) {
    // Rows 0 and 14 were never written and row 6 is damaged; all three show the same empty line.
    EXPECT_TRUE(drew(kGlyphHandle + 75, 50, 75 + 32 * row)) << row;
    EXPECT_TRUE(drew(kGlyphHandle + 75, 190, 75 + 32 * row)) << row;
    EXPECT_TRUE(drew(kGlyphHandle + 0, 250, 75 + 32 * row)) << row;
    EXPECT_TRUE(drew(kGlyphHandle + 74, 350, 75 + 32 * row)) << row;
  }
}

// The selection wraps between 0 and 14 and each move plays sound 0.
TEST_F(ReplaySelectTest, CursorWrapsAndAHeldKeyRepeatsEveryTwentyOneFrames) {
  // Up from slot 0 wraps to slot 14 and sets a delay of 20.
  menu_press(kPadUp);
  EXPECT_EQ(store().selected, 14);
  EXPECT_EQ(sounds(), std::vector<int>{0});
  EXPECT_EQ(store().input_delay, 20);
  menu_press(kPadDown);
  EXPECT_EQ(store().selected, 0);
  // A held key waits out the 20-frame delay and acts on the 21st frame.
  for (int f = 1; f <= 20; ++f) menu_frame(kPadDown);
  EXPECT_EQ(store().selected, 0);
  menu_frame(kPadDown);
  EXPECT_EQ(store().selected, 1);
  // Releasing lets the next press act at once.
  menu_frame(0);
  menu_frame(kPadDown);
  EXPECT_EQ(store().selected, 2);
  // Up wins over Down.
  menu_press(kPadUp | kPadDown);
  EXPECT_EQ(store().selected, 1);
}

// Returning to the title resets the title's cursor and frame, sets a 30-frame cooldown and returns
// menu_state to 0.
TEST_F(ReplaySelectTest, CancelGoesBackToTheTitle) {
  menu_press(kPadCancel);
  EXPECT_EQ(sounds(), std::vector<int>{6});
  EXPECT_EQ(game->scene, game->scene_id(Scene::Title));
  EXPECT_EQ(game->cursor, 0);
  EXPECT_EQ(game->frame, 0);
  EXPECT_EQ(game->input_cooldown, 30);
  EXPECT_EQ(store().menu_state, 0);
}

// Slots 0 (empty), 5 (other edition) and 6 (damaged) all lead to menu_state 3. In that state only
// Cancel acts: Decide and Up are ignored.
TEST_F(ReplaySelectTest, EmptyForeignAndDamagedSlotsShowTheNotice) {
  for (const int s : {0, 5, 6}) {
    store().selected = s;
    menu_press(kPadDecide);
    EXPECT_EQ(sounds(), std::vector<int>{7});
    EXPECT_EQ(store().menu_state, 3) << s;
    menu_press(kPadDecide | kPadUp);  // only Cancel acts here
    EXPECT_EQ(store().menu_state, 3);
    // The notice is Menu2 cell 1, drawn at (200, 200).
    EXPECT_TRUE(drew(kMenu2Handle + 1, 200, 200));
    menu_press(kPadCancel);
    EXPECT_EQ(store().menu_state, 0);
    EXPECT_EQ(sounds(), std::vector<int>{6});
  }
}

// The mode is set to chain first, to check that playing a single match switches it back to viewer.
TEST_F(ReplaySelectTest, ASingleMatchSkipsTheStageListAndPlaysInTheViewer) {
  store().selected = 1;
  game->mode = kMatchModeReplayChain;  // back from a run's playback
  // Decide opens the stage list (state 1) with stage_cursor 0.
  menu_press(kPadDecide);
  EXPECT_EQ(store().menu_state, 1);
  EXPECT_EQ(slot(1).stage_cursor, 0);
  // With one stage, the next frame goes straight on to the prompt (state 2) without drawing a
  // stage line.
  menu_frame(0);
  EXPECT_EQ(store().menu_state, 2);
  EXPECT_TRUE(drew(kMenu2Handle + 0, 200, 200));
  EXPECT_TRUE(drew(kMenuHandle + 6, 200, 250));
  EXPECT_TRUE(drew(kMenuHandle + 7, 200, 300));
  EXPECT_EQ(draws_of(kGlyphHandle + 58), 0);  // no stage line
  // Yes starts playback at MatchIntro with frame 59. Both players read input from the replay, and
  // the seed and characters come from the file.
  menu_press(kPadDecide);
  EXPECT_EQ(sounds(), std::vector<int>{7});
  EXPECT_EQ(store().menu_state, 0);
  EXPECT_EQ(game->scene, game->scene_id(Scene::MatchIntro));
  EXPECT_EQ(game->frame, 59);
  EXPECT_EQ(game->cursor, 0);
  EXPECT_EQ(game->input_cooldown, 30);
  EXPECT_EQ(game->mode, kMatchModeReplayViewer);
  EXPECT_TRUE(game->replay_playback);
  // stage_cursor has moved past the one stage that is being played.
  EXPECT_EQ(slot(1).stage_cursor, 1);
  EXPECT_EQ(game->match_seed, 0xDEADBEEFu);
  EXPECT_EQ(game->players[0].input_source, kSourceReplay);
  EXPECT_EQ(game->players[1].input_source, kSourceReplay);
  EXPECT_EQ(game->players[0].character, 1);
  EXPECT_EQ(game->players[1].character, 2);
}

// A two-stage run stays in the stage list. The slot line is drawn on row 0 and stage lines from y
// 108 in steps of 32.
TEST_F(ReplaySelectTest, ARunListsItsStagesAndPlaysAsAChainFromTheChosenOne) {
  store().selected = 3;
  menu_press(kPadDecide);
  menu_frame(0);
  EXPECT_EQ(store().menu_state, 1);
  // The slot line on row 0, Stage 01 and Stage 02 below it.
  EXPECT_TRUE(drew(kGlyphHandle + 57, 50, 75));
  EXPECT_TRUE(drew(kGlyphHandle + 58, 250, 108));
  EXPECT_TRUE(drew(kGlyphHandle + 14, 330, 108));
  EXPECT_TRUE(drew(kGlyphHandle + 0, 370, 108));
  EXPECT_TRUE(drew(kGlyphHandle + 1, 390, 108));
  EXPECT_TRUE(drew(kGlyphHandle + 2, 390, 140));
  // Stage selection wraps: Up from 0 gives 1, and Down from 1 gives 0.
  menu_press(kPadUp);
  EXPECT_EQ(slot(3).stage_cursor, 1);
  menu_press(kPadDown);
  EXPECT_EQ(slot(3).stage_cursor, 0);
  menu_press(kPadDown);
  EXPECT_EQ(slot(3).stage_cursor, 1);
  // The prompt then redraws only the chosen stage's line, at y 108.
  menu_press(kPadDecide);
  EXPECT_EQ(store().menu_state, 2);
  menu_frame(0);
  EXPECT_TRUE(drew(kGlyphHandle + 2, 390, 108));  // the chosen stage's line
  // No: back to the slot list with the cancel sound.
  menu_press(kPadDown);
  // Down moves the prompt to No (yes_no 1) with a delay of 20.
  EXPECT_EQ(store().yes_no, 1);
  EXPECT_EQ(store().input_delay, 20);
  menu_press(kPadDecide);
  EXPECT_EQ(sounds(), std::vector<int>{6});
  EXPECT_EQ(store().menu_state, 0);
  EXPECT_EQ(store().input_delay, 20);
  // Again, now yes.
  menu_press(kPadDecide);
  // Entering the stage list again puts the prompt back on yes (yes_no 0).
  EXPECT_EQ(store().yes_no, 0);
  menu_press(kPadDown);
  // Down picks stage 2, Decide opens the prompt, and Decide answers yes.
  menu_press(kPadDecide);
  menu_press(kPadDecide);
  EXPECT_EQ(game->scene, game->scene_id(Scene::MatchIntro));
  EXPECT_EQ(game->mode, kMatchModeReplayChain);
  // The chain starts from the chosen stage: seed 77 and player 1's character 12 come from it, and
  // stage_cursor is past it.
  EXPECT_EQ(game->match_seed, 77u);  // the second stage
  EXPECT_EQ(game->players[0].character, 12);
  EXPECT_EQ(slot(3).stage_cursor, 2);
}

// Sixteen stages fill rows 0..15 of the stage list.
TEST_F(ReplaySelectTest, ARunOfSixteenStagesTheMostAFileHoldsListsThemAll) {
  game.reset();
  File full = two_stage_file();
  full.captured_live = 0;
  // Stages 3..16 are copies of stage 2.
  full.stages.resize(16, full.stages[1]);
  full.extras.resize(16);
  write_file(replay_file_name(8), bytes_of(full));
  make_game();
  store().input_delay = 30;
  store().selected = 8;
  menu_press(kPadDecide);
  menu_frame(0);
  EXPECT_EQ(store().menu_state, 1);
  // Stage 16 on row 15; Up from the first stage wraps to it.
  EXPECT_TRUE(drew(kGlyphHandle + 1, 370, 108 + 32 * 15));
  EXPECT_TRUE(drew(kGlyphHandle + 6, 390, 108 + 32 * 15));
  menu_press(kPadUp);
  EXPECT_EQ(slot(8).stage_cursor, 15);
}

// Cancel returns to the slot list with sound 6 and resets stage_cursor from 1 back to 0.
TEST_F(ReplaySelectTest, StageListCancelResetsTheStageCursor) {
  store().selected = 3;
  menu_press(kPadDecide);
  menu_press(kPadDown);
  EXPECT_EQ(slot(3).stage_cursor, 1);
  menu_press(kPadCancel);
  EXPECT_EQ(store().menu_state, 0);
  EXPECT_EQ(slot(3).stage_cursor, 0);
  EXPECT_EQ(sounds(), std::vector<int>{6});
}

// The base edition plays a file in its own layout (marker 202) and goes straight to the prompt.
TEST_F(ReplaySelectTest, BaseEditionPlaysItsOwnStampOnly) {
  game.reset();
  File base = two_stage_file();
  base.marker = 202;
  base.hp_byte = false;
  base.stages.resize(1);
  base.extras.resize(1);
  write_file(replay_file_name(5), bytes_of(base));
  make_game(kBaseEdition);
  store().selected = 5;
  menu_press(kPadDecide);
  menu_frame(0);
  EXPECT_EQ(store().menu_state, 2);
  // The full-edition run in slot 3 leads to the notice state 3 instead.
  store().selected = 3;  // a full-edition replay
  store().menu_state = 0;
  menu_press(kPadDecide);
  EXPECT_EQ(store().menu_state, 3);
}

// ---- The save dialogs ---------------------------------------------------------

TEST_F(ReplayMenuTest, VersusSaveDialogWritesAPlayableOneStageSlot) {
  // Slot 2 held a run of two stages.
  File run = two_stage_file();
  // Slot 2 starts out holding a two-stage run, to show that the slot is replaced only when the
  // name entry ends.
  run.captured_live = 0;
  write_file(replay_file_name(2), bytes_of(run));
  make_game();
  record_versus_match();
  // The first prompt's yes opens the slot list (state 1) with sound 7.
  EXPECT_FALSE(save_press(false, kPadDecide));  // yes to saving
  EXPECT_EQ(sounds(), std::vector<int>{7});
  EXPECT_EQ(store().menu_state, 1);
  EXPECT_FALSE(save_frame(false));
  EXPECT_TRUE(drew(kGlyphHandle + 58, 430, 0));  // Replay Save
  EXPECT_TRUE(drew(kGlyphHandle + 14, 490, 0));
  // Two Down presses from slot 0 select slot 2.
  EXPECT_FALSE(save_press(false, kPadDown));
  EXPECT_FALSE(save_press(false, kPadDown));
  EXPECT_EQ(store().selected, 2);
  EXPECT_FALSE(save_press(false, kPadDecide));
  EXPECT_EQ(store().menu_state, 2);
  EXPECT_FALSE(save_frame(false));
  EXPECT_TRUE(drew(kMenu2Handle + 2, 200, 200));
  // Yes at the slot prompt starts naming into store().staging, and menu_state returns to 0.
  EXPECT_FALSE(save_press(false, kPadDecide));
  EXPECT_TRUE(store().naming);
  EXPECT_EQ(store().menu_state, 0);
  // The match is named apart from the slot, which keeps its run until END.
  ReplaySlot& named = store().staging;
  // The staging copy holds the live match with stage_cursor 1, while slot 2 still holds its
  // two-stage run.
  EXPECT_TRUE(named.captured_live);
  EXPECT_EQ(named.stage_cursor, 1);
  EXPECT_EQ(slot(2).stage_count, 2);
  EXPECT_FALSE(slot(2).captured_live);
  // Name it "A", then END.
  const auto wait_out_delay = [&](int last) {
    step_until([&] { return named.input_delay < last; }, [&] { EXPECT_FALSE(save_frame(false)); },
               kInputWaitLimit, "the name entry's input delay");
  };
  // Decide types glyph 40 into place 0.
  wait_out_delay(1);
  named.glyph_cursor = 40;
  EXPECT_FALSE(save_frame(false, kPadDecide));
  wait_out_delay(0);
  // Pause moves the cursor to END, and the following Decide ends the dialog.
  EXPECT_FALSE(save_frame(false, kPadPause));
  wait_out_delay(0);
  EXPECT_TRUE(save_frame(false, kPadDecide));
  EXPECT_FALSE(store().naming);
  ReplaySlot& s = slot(2);
  EXPECT_EQ(s.stage_count, 1);
  EXPECT_EQ(s.stage_cursor, 0);
  EXPECT_TRUE(s.captured_live);
  EXPECT_EQ(s.name[0], 40);
  // The file holds the replay as soon as it is named, while the game goes on.
  EXPECT_EQ(read_file(replay_file_name(2)), write_replay_slot(s, kFullEdition));
  // The file is complete right after END, and no .tmp file is left beside it.
  EXPECT_FALSE(std::filesystem::exists(replay_file_name(2) + ".tmp"));

  game.reset();  // writes the files
  const std::vector<uint8_t> bytes = read_file(replay_file_name(2));
  // The raw file begins with the name glyphs, 40 then 76, and has fixed values at offsets 32 and
  // 48.
  ASSERT_GE(bytes.size(), 54u);
  EXPECT_EQ(i32_at(bytes, 0), 40);
  EXPECT_EQ(i32_at(bytes, 4), 76);
  EXPECT_EQ(i32_at(bytes, 32), 300);
  EXPECT_EQ(i32_at(bytes, 48), 1);
  make_game();
  ReplaySlot& back = slot(2);
  // Reading the file back gives the saved match: seed, characters and recorded runs of input bits.
  EXPECT_EQ(replay_slot_status(back, kFullEdition), ReplaySlotStatus::Playable);
  EXPECT_EQ(back.stage_count, 1);
  EXPECT_TRUE(back.captured_live);
  EXPECT_EQ(back.seed[0], 123456789u);
  EXPECT_EQ(back.character[0][0], 3);
  EXPECT_EQ(back.character[0][1], 7);
  EXPECT_EQ(back.run_last[0][0], 4);
  EXPECT_EQ(back.run_bits[0][0][2], 4);
  EXPECT_EQ(back.run_bits[0][1][1], 8);
  EXPECT_EQ(back.run_lengths[0][1][1], 2);
}

// A slot takes its new replay only when the name entry ends with END: the
// game closed before that leaves the slot as it was, on disk and when the game
// reads it again.
TEST_F(ReplayMenuTest, ClosingTheGameDuringTheNameEntryLeavesTheSlotAsItWas) {
  // The state of slot 2 before the unfinished save in each case.
  enum class Before {
    Empty,
    Used,  // a run of two stages named "n..."
    // A file that will not read, a replay already saved into its slot (and
    // told as not saved): the slot holds that replay, the file is held.
    HeldAndSavedInto,
  };
  // One run through the dialog: a label for the trace, which dialog is used, and the slot's
  // earlier state.
  struct Case {
    const char* what;
    bool from_copy;  // the run save dialog, else the versus one
    Before before;
  };
  const Case cases[] = {
      {"a versus match over a used slot", false, Before::Used},
      {"a versus match over an empty slot", false, Before::Empty},
      {"a run over a used slot", true, Before::Used},
      {"a run over an empty slot", true, Before::Empty},
      {"a versus match over a held slot saved into before", false, Before::HeldAndSavedInto},
  };
  // The earlier file has 23 as its first name glyph, which tells it apart after the reload.
  File old = two_stage_file();
  old.captured_live = 0;
  old.name[0] = 23;
  // Will not read, even for root: the process's own memory at address 0.
  const std::string unreadable = "/proc/self/mem";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty Replay directory.
    std::filesystem::remove_all("Replay");
    std::filesystem::create_directory("Replay");
    if (c.before == Before::Used) write_file(replay_file_name(2), bytes_of(old));
    // A link to a file that cannot be read, so that saving into slot 2 fails.
    if (c.before == Before::HeldAndSavedInto) std::filesystem::create_symlink(unreadable, replay_file_name(2));
    make_game();
    record_versus_match();
    // For the run dialog, the recorded match is captured as an arcade stage into the store's run
    // slot.
    if (c.from_copy) {
      game->mode = kMatchModeArcade;
      store().run_slot->stage_cursor = 0;
      capture_stage_into_replay(*store().run_slot);
    }
    store().selected = 2;
    ReplaySlot& s = store().staging;
    const auto wait_for_the_entry = [&] {
      step_until([&] { return s.input_delay < 0; }, [&] { EXPECT_FALSE(save_frame(c.from_copy)); },
                 kInputWaitLimit, "the name entry's input delay");
    };
    // First a full save into the held slot: END reports the I/O error as not saved, and Cancel
    // then ends the dialog.
    if (c.before == Before::HeldAndSavedInto) {
      for (int i = 0; i < 3; ++i) EXPECT_FALSE(save_press(c.from_copy, kPadDecide));
      wait_for_the_entry();
      EXPECT_FALSE(save_frame(c.from_copy, kPadDecide));  // END, told as not saved
      ASSERT_STREQ(game->save_notice.text, "Could not save the replay: input/output error");
      EXPECT_FALSE(save_press(c.from_copy, kPadCancel));
      EXPECT_TRUE(save_frame(c.from_copy));
    }
    // Yes, slot list, and yes to the selected slot 2 start the name entry again.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(save_press(c.from_copy, kPadDecide));
    ASSERT_TRUE(store().naming);
    // "A" typed; END never decided.
    wait_for_the_entry();
    s.glyph_cursor = 40;
    EXPECT_FALSE(save_frame(c.from_copy, kPadDecide));
    ASSERT_EQ(s.name[0], 40);
    // The game closes with the name entry still open.
    game.reset();  // the window closed: the exit writes what changed

    switch (c.before) {
      case Before::Used:
        EXPECT_EQ(read_file(replay_file_name(2)), bytes_of(old));
        break;
      case Before::Empty:
        EXPECT_FALSE(std::filesystem::exists(replay_file_name(2)));
        break;
      case Before::HeldAndSavedInto:
        EXPECT_TRUE(std::filesystem::is_symlink(replay_file_name(2)));
        EXPECT_EQ(std::filesystem::read_symlink(replay_file_name(2)), unreadable);
        break;
    }
    // The directory holds only slot 2's earlier entry, or nothing when it was empty.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Replay"), std::filesystem::directory_iterator()),
              c.before == Before::Empty ? 0 : 1)
        << "no other file written";
    make_game();
    const bool used = c.before == Before::Used;
    // After a reload only the used slot plays. The others read as empty, with name glyph 75 and no
    // stages.
    EXPECT_EQ(replay_slot_status(slot(2), kFullEdition), used ? ReplaySlotStatus::Playable : ReplaySlotStatus::Empty);
    EXPECT_EQ(slot(2).name[0], used ? 23 : 75);
    EXPECT_EQ(slot(2).stage_count, used ? 2 : 0);
    game.reset();
  }
}

// Decide on No ends the dialog with sound 7, not the Cancel sound.
TEST_F(ReplayMenuTest, DecliningKeepsNoUnderTheCursorForTheNextPrompt) {
  make_game();
  record_versus_match();
  // Down puts the first prompt on No (yes_no 1).
  EXPECT_FALSE(save_press(false, kPadDown));
  EXPECT_EQ(store().yes_no, 1);
  EXPECT_TRUE(save_press(false, kPadDecide));
  EXPECT_EQ(sounds(), std::vector<int>{7});
  EXPECT_EQ(store().menu_state, 0);
  headless::ClearLog();
  EXPECT_FALSE(save_frame(false));
  // No is plain, yes dimmed.
  EXPECT_TRUE(drew(kMenu2Handle + 9, 200, 200));
  EXPECT_TRUE(drew(kMenuHandle + 7, 200, 300));
  EXPECT_EQ(store().yes_no, 1);
  // No slot holds the marker 300 that a save writes.
  for (int i = 0; i < kReplaySlotCount; ++i) EXPECT_NE(slot(i).marker, 300);
}

// Cancel in the slot list ends the dialog with no sound and resets yes_no to 0.
TEST_F(ReplayMenuTest, CancelInTheSlotListEndsWithoutSavingOrSound) {
  make_game();
  record_versus_match();
  save_press(false, kPadDecide);
  EXPECT_TRUE(save_press(false, kPadCancel));
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(store().menu_state, 0);
  EXPECT_EQ(store().yes_no, 0);
  for (int i = 0; i < kReplaySlotCount; ++i) EXPECT_NE(slot(i).marker, 300);
}

// Cancel at the first prompt ends the dialog with sound 6. Cancel at the slot prompt only steps
// back to the slot list (state 1).
TEST_F(ReplayMenuTest, CancelAtThePromptsStepsBack) {
  make_game();
  record_versus_match();
  EXPECT_TRUE(save_press(false, kPadCancel));
  EXPECT_EQ(sounds(), std::vector<int>{6});
  save_press(false, kPadDecide);
  save_press(false, kPadDecide);
  EXPECT_EQ(store().menu_state, 2);
  EXPECT_FALSE(save_press(false, kPadCancel));
  EXPECT_EQ(store().menu_state, 1);
  save_press(false, kPadDecide);
  save_press(false, kPadDown);
  // No at the slot prompt also returns to state 1, with sound 7, and leaves slot 0 unwritten.
  EXPECT_FALSE(save_press(false, kPadDecide));  // no to this slot
  EXPECT_EQ(sounds(), std::vector<int>{7});
  EXPECT_EQ(store().menu_state, 1);
  EXPECT_NE(slot(0).marker, 300);
}

// Two arcade stages are captured into the run slot, and the run dialog copies all of them into
// slot 9.
TEST_F(ReplayMenuTest, RunSaveDialogCopiesTheRunSlot) {
  make_game();
  ReplaySlot& run = *store().run_slot;
  record_versus_match();
  game->mode = kMatchModeArcade;
  run.stage_cursor = 0;
  capture_stage_into_replay(run);
  // The second capture uses seed 42 and player 2's character 9, which are then checked in stage
  // index 1.
  game->match_seed = 42;
  game->players[1].character = 9;
  capture_stage_into_replay(run);
  ASSERT_EQ(run.stage_cursor, 2);
  // Decide on the first prompt, Decide on the slot list and Decide on the slot prompt name into
  // staging.
  store().selected = 9;
  save_press(true, kPadDecide);
  save_press(true, kPadDecide);
  save_press(true, kPadDecide);
  ASSERT_TRUE(store().naming);
  const ReplaySlot& named = store().staging;
  // The copy keeps the run's captured_live of false and its stage_cursor of 2.
  EXPECT_FALSE(named.captured_live);
  EXPECT_EQ(named.stage_cursor, 2);
  step_until([&] { return named.input_delay < 0; }, [&] { EXPECT_FALSE(save_frame(true)); }, kInputWaitLimit,
             "the name entry's input delay");
  EXPECT_TRUE(save_frame(true, kPadDecide));
  const ReplaySlot& s = slot(9);
  EXPECT_FALSE(s.captured_live);
  EXPECT_EQ(s.stage_count, 2);
  EXPECT_EQ(s.seed[1], 42u);
  EXPECT_EQ(s.character[1][1], 9);
  // It plays as a chain.
  game->scene = game->scene_id(Scene::ReplayMenu);
  store().input_delay = 0;
  // The chain starts from the first stage, so its seed 123456789 is used.
  menu_press(kPadDecide);
  menu_press(kPadDecide);
  menu_press(kPadDecide);
  EXPECT_EQ(game->mode, kMatchModeReplayChain);
  EXPECT_EQ(game->match_seed, 123456789u);
}

}  // namespace
