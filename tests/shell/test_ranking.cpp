#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/player.h"
#include "platform/platform.h"
#include "shell/file_io.h"
#include "shell/game_state.h"
#include "shell/score_table.h"
#include "support/bounded_wait.h"
#include "support/draw_log.h"
#include "support/expected_screen.h"
#include "support/headless_game.h"
#include "support/pad_bits.h"
#include "support/screenshot_session.h"
#include "support/whole_file.h"

namespace {

// Stand-in picture handles: the drawing log tells which picture went where.
constexpr int32_t kGlyphHandle = 20000;  // + glyph code
constexpr int32_t kLabelHandle = 23000;  // + difficulty
constexpr int32_t kPlateHandle = 24000;  // + character
constexpr int32_t kSoundHandle = 22000;  // + sound effect

class RankingTest : public HeadlessGameTest {
 protected:
  // A game of the edition in the ranking, with the stand-in handles.
  GameState& make_game(const Edition& edition = kFullEdition) {
    HeadlessGameTest::make_game(edition);
    const auto slot = [&](int32_t full) { return edition.full() ? full : full - 11; };
    for (int32_t g = 0; g < 80; ++g) game->images[slot(130)][g] = kGlyphHandle + g;
    for (int32_t d = 0; d < 6; ++d) game->images[slot(133)][d] = kLabelHandle + d;
    for (int32_t c = 0; c < 13; ++c) game->images[slot(114)][c] = kPlateHandle + c;
    for (int32_t i = 0; i < kSoundEffectCount; ++i) game->se_handles[i] = kSoundHandle + i;
    game->scene = game->scene_id(Scene::Ranking);
    return *game;
  }
  ScoreTable& table() { return *game->scores; }

  void frame(uint32_t pad1 = 0, uint32_t pad2 = 0) {
    headless::SetPadBits(1, pad1);
    headless::SetPadBits(2, pad2);
    ReadKeyboardSnapshot(game->keys);
    headless::ClearLog();
    game->run_ranking_scene();
  }
  // Waits out the delay without input, then presses once.
  void press(uint32_t pad1, uint32_t pad2 = 0) {
    step_until([&] { return table().input_delay <= 0; }, [&] { frame(); }, kInputWaitLimit,
               "the ranking's input delay");
    frame(pad1, pad2);
  }

  int glyph_draws() const {
    int n = 0;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "DrawImage" && e.handle >= kGlyphHandle && e.handle < kGlyphHandle + 80) ++n;
    return n;
  }
  std::vector<int> sounds() const {
    std::vector<int> out;
    for (const headless::LogEntry& e : headless::Log())
      if (e.op == "StartSound") out.push_back(e.handle - kSoundHandle);
    return out;
  }
  // A new entry for Hollin on Normal, as a finished run leaves it.
  void enter_score(int32_t score, int32_t continues) {
    game->difficulty = 1;
    Player& p = game->players[0];
    p.character = 0;
    p.score = score;
    p.continues = continues;
    ASSERT_TRUE(insert_high_score(table(), p));
  }
  const int32_t* entry_name() { return table().names[table().row][table().difficulty][table().new_place]; }
};

TEST_F(RankingTest, TableShowsPlacesNamesNineDigitScoresAndTheLastDigitOfContinues) {
  make_game();
  ScoreTable& t = table();
  t.row = 1;  // Pesk
  t.difficulty = 2;
  t.scores[1][2][0] = 1234567;
  t.continues[1][2][0] = 12;
  const int32_t name[8] = {40, 11, 28, 76, 1, 2, 3, 66};
  std::memcpy(t.names[1][2][0], name, sizeof name);
  t.scores[1][2][1] = 987654321;  // nine digits, all shown
  t.scores[1][2][9] = 5;
  frame();

  const int32_t score_word[5] = {58, 12, 24, 27, 14};
  const int32_t ranking_word[7] = {57, 10, 23, 20, 18, 23, 16};
  for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(drew(kGlyphHandle + score_word[i], 270 + 20 * i, 10));
  for (int32_t i = 0; i < 7; ++i) EXPECT_TRUE(drew(kGlyphHandle + ranking_word[i], 390 + 20 * i, 10));
  EXPECT_TRUE(drew(kLabelHandle + 2, 560, 60));
  EXPECT_TRUE(drew(kPlateHandle + 3, 240, 60));  // Pesk's character id
  EXPECT_TRUE(drew(kGlyphHandle + 0, 105, 150));
  EXPECT_TRUE(drew(kGlyphHandle + 1, 125, 150));
  for (int32_t i = 0; i < 8; ++i) EXPECT_TRUE(drew(kGlyphHandle + name[i], 200 + 30 * i, 150));
  const int32_t digits[9] = {0, 0, 1, 2, 3, 4, 5, 6, 7};  // 001234567
  for (int32_t i = 0; i < 9; ++i) EXPECT_TRUE(drew(kGlyphHandle + digits[i], 495 + 20 * i, 150)) << i;
  for (int32_t i = 0; i < 9; ++i) EXPECT_TRUE(drew(kGlyphHandle + 9 - i, 495 + 20 * i, 190)) << i;
  EXPECT_TRUE(drew(kGlyphHandle + 2, 675, 150));
  // Place 10 at the bottom.
  EXPECT_TRUE(drew(kGlyphHandle + 1, 105, 510));
  EXPECT_TRUE(drew(kGlyphHandle + 0, 125, 510));
  EXPECT_TRUE(drew(kGlyphHandle + 5, 655, 510));
  EXPECT_TRUE(drew(kGlyphHandle + kGlyphNeverEntered, 200, 510));
  // Twelve header glyphs and twenty per place (number, name, score, continues).
  EXPECT_EQ(glyph_draws(), 12 + 10 * 20);
}

TEST_F(RankingTest, RowsWrapOverTheUnlockedCharactersAndDifficultiesOverSix) {
  GameState& g = make_game();
  g.unlocked_count = 4;
  ScoreTable& t = table();
  press(kPadUp);
  EXPECT_EQ(t.row, 3);
  EXPECT_EQ(sounds(), std::vector<int>{1});
  EXPECT_EQ(t.input_delay, 10);
  press(kPadDown);
  EXPECT_EQ(t.row, 0);
  t.difficulty = 5;
  press(kPadRight);
  EXPECT_EQ(t.difficulty, 0);
  press(kPadLeft);
  EXPECT_EQ(t.difficulty, 5);
  // Holding repeats every 11 frames.
  const int frames = step_until([&] { return t.difficulty != 5; }, [&] { frame(kPadLeft); }, kInputWaitLimit,
                                "held Left to repeat");
  EXPECT_EQ(frames, 11);
  EXPECT_EQ(t.difficulty, 4);
}

TEST_F(RankingTest, BaseEditionWrapsWithinFourDifficulties) {
  make_game(kBaseEdition);
  table().difficulty = 3;
  press(kPadRight);
  EXPECT_EQ(table().difficulty, 0);
  press(kPadLeft);
  EXPECT_EQ(table().difficulty, 3);
}

TEST_F(RankingTest, EitherPlayerBrowsesButAMoveOfTheFirstHoldsTheSecond) {
  make_game();
  ScoreTable& t = table();
  press(0, kPadRight);
  EXPECT_EQ(t.difficulty, 1);
  press(kPadRight, kPadRight);
  EXPECT_EQ(t.difficulty, 2);
}

TEST_F(RankingTest, CancelLeavesForTheTitleWithoutLeavingTheTableOutOfRange) {
  GameState& g = make_game();
  table().difficulty = 5;
  press(kPadCancel | kPadRight);
  EXPECT_TRUE(g.in_scene(Scene::Title));
  EXPECT_EQ(g.cursor, 0);
  EXPECT_EQ(g.frame, 0);
  EXPECT_EQ(g.input_cooldown, 30);
  EXPECT_EQ(table().difficulty, 0);
  EXPECT_EQ(sounds(), (std::vector<int>{1, 6}));
}

TEST_F(RankingTest, NameEntryTypesDeletesAndEnds) {
  make_game();
  enter_score(5000, 1);
  ScoreTable& t = table();
  frame();
  // The entry's row drawn at y 150 with the Rank In header.
  EXPECT_TRUE(drew(kGlyphHandle + 57, 300, 10));
  EXPECT_TRUE(drew(kGlyphHandle + 48, 400, 10));
  EXPECT_TRUE(drew(kGlyphHandle + 71, 460, 10));
  EXPECT_TRUE(drew(kGlyphHandle + 71, 480, 10));
  EXPECT_TRUE(drew(kGlyphHandle + 5, 595, 150));
  EXPECT_TRUE(drew(kGlyphHandle + 1, 675, 150));
  EXPECT_TRUE(drew(kGlyphHandle + 79, 250 + 270, 158 + 42 * 7));
  EXPECT_TRUE(drew(kGlyphHandle + 3, 250 + 90, 494));
  // Eight header glyphs, the twenty of the entry's place and the 8 x 10 grid.
  EXPECT_EQ(glyph_draws(), 8 + 20 + 80);

  // From END (row 7, column 9): Up to 69 is absent in row 6, so 59.
  press(kPadUp);
  EXPECT_EQ(t.glyph_cursor, 59);
  EXPECT_EQ(sounds(), std::vector<int>{0});
  EXPECT_EQ(t.input_delay, 10);
  press(kPadDecide);
  EXPECT_EQ(entry_name()[0], 59);
  EXPECT_EQ(t.name_cursor, 1);
  EXPECT_EQ(t.input_delay, 20);
  EXPECT_EQ(sounds(), std::vector<int>{7});
  press(kPadLeft);
  EXPECT_EQ(t.glyph_cursor, 58);
  press(kPadDecide);
  EXPECT_EQ(entry_name()[1], 58);
  // Cancel takes the last glyph back.
  press(kPadCancel);
  EXPECT_EQ(t.name_cursor, 1);
  EXPECT_EQ(entry_name()[1], kGlyphBlank);
  EXPECT_EQ(sounds(), std::vector<int>{6});
  // The space key stores a blank and goes on.
  t.glyph_cursor = kGlyphSpaceKey;
  press(kPadDecide);
  EXPECT_EQ(t.name_cursor, 2);
  EXPECT_EQ(entry_name()[1], kGlyphBlank);
  // The delete key goes back one.
  t.glyph_cursor = kGlyphDeleteKey;
  press(kPadDecide);
  EXPECT_EQ(t.name_cursor, 1);
  // Pause jumps to END; Decide ends the entry.
  press(kPadPause);
  EXPECT_EQ(t.glyph_cursor, kGlyphEndKey);
  EXPECT_EQ(t.input_delay, 20);
  EXPECT_TRUE(t.entering);
  press(kPadDecide);
  EXPECT_FALSE(t.entering);
  EXPECT_EQ(t.last_name_length, 1);
  const int32_t expected[8] = {59, 76, 76, 76, 76, 76, 76, 76};
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(t.last_name[i], expected[i]);
    EXPECT_EQ(t.names[0][1][0][i], expected[i]);
  }
  // The next frame browses the table of the new entry.
  frame();
  EXPECT_TRUE(drew(kGlyphHandle + 59, 200, 150));
  EXPECT_TRUE(drew(kGlyphHandle + 58, 270, 10));
  EXPECT_TRUE(drew(kLabelHandle + 1, 560, 60));
}

TEST_F(RankingTest, ANewScoreIsKeptInScoreDatWhenEnteredAndAgainWhenNamed) {
  // Hollin is row 0, Normal difficulty 1: the block at (0 x 6 + 1) x 400.
  constexpr size_t kBlock = 400;
  const auto score_file = [] {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(read_whole_file("Score.dat", bytes));
    EXPECT_EQ(bytes.size(), 33636u);
    return bytes;
  };
  const auto i32 = [](const std::vector<uint8_t>& b, size_t at) {
    return at + 4 > b.size() ? -1 : static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
  };
  make_game();
  enter_score(5000, 1);
  std::vector<uint8_t> bytes = score_file();
  EXPECT_EQ(i32(bytes, kBlock), 5000);
  EXPECT_EQ(i32(bytes, kBlock + 40), 1);
  press(kPadPause);
  press(kPadUp);  // from END to 59
  press(kPadDecide);
  press(kPadPause);
  press(kPadDecide);
  ASSERT_FALSE(table().entering);
  bytes = score_file();
  EXPECT_EQ(i32(bytes, kBlock + 80), 59);
  EXPECT_EQ(i32(bytes, 33600), 59);
  EXPECT_EQ(i32(bytes, 33632), 1);
}

TEST_F(RankingTest, AFullLastNameIsKeptByDecidingAtOnce) {
  make_game();
  ScoreTable& t = table();
  const int32_t last[8] = {40, 41, 42, 43, 44, 45, 46, 47};
  std::memcpy(t.last_name, last, sizeof last);
  t.last_name_length = 8;
  enter_score(100, 0);
  EXPECT_EQ(t.name_cursor, 8);
  // A move is overridden while the name is full.
  press(kPadUp);
  EXPECT_EQ(t.glyph_cursor, kGlyphEndKey);
  press(kPadDecide);
  EXPECT_FALSE(t.entering);
  EXPECT_EQ(t.last_name_length, 8);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(t.names[0][1][0][i], last[i]);
}

TEST_F(RankingTest, CancelAtTheFirstPlaceBlanksItAndStays) {
  make_game();
  ScoreTable& t = table();
  t.last_name[0] = 44;
  t.last_name_length = 0;
  enter_score(100, 0);
  EXPECT_EQ(entry_name()[0], 44);
  press(kPadCancel);
  EXPECT_EQ(t.name_cursor, 0);
  EXPECT_EQ(entry_name()[0], kGlyphBlank);
}

TEST_F(RankingTest, OnlyTheFirstPlayerNamesAndNothingActsDuringTheOpeningDelay) {
  make_game();
  ScoreTable& t = table();
  enter_score(100, 0);
  for (int32_t i = 0; i < 30; ++i) frame(kPadDecide);
  EXPECT_EQ(t.input_delay, 0);
  EXPECT_EQ(t.name_cursor, 0);
  EXPECT_TRUE(t.entering) << "a delay of 0 still holds the entry";
  frame(kPadDecide);  // the 31st frame acts
  EXPECT_FALSE(t.entering);
  enter_score(90, 0);
  step_until([&] { return t.input_delay < 0; }, [&] { frame(); }, kInputWaitLimit, "the ranking's input delay");
  frame(0, kPadDecide | kPadUp);
  EXPECT_TRUE(t.entering);
  EXPECT_EQ(t.glyph_cursor, kGlyphEndKey);
}

TEST_F(RankingTest, GridCursorFollowsTheReplayNameEntryRules) {
  make_game();
  ScoreTable& t = table();
  enter_score(100, 0);
  const struct {
    int32_t from;
    uint32_t pad;
    int32_t to;
  } kMoves[] = {
      {6, kPadUp, 56},     // up from the digits at column 6 skips rows 7 and 6
      {56, kPadDown, 6},   // down past row 6 and the blank cell to the digits
      {77, kPadLeft, 75},  // left over the blank cell
      {75, kPadRight, 77},
      {30, kPadLeft, 35},  // short rows wrap to their sixth column
      {35, kPadRight, 30}, // and, to the right, back to their first
      {9, kPadDown, 19},
      {79, kPadDown, 9},
      {0, kPadUp, 70},
  };
  for (const auto& m : kMoves) {
    t.glyph_cursor = m.from;
    press(m.pad);
    EXPECT_EQ(t.glyph_cursor, m.to) << m.from;
  }
}

TEST_F(RankingTest, GridCursorOutsideTheEightyGlyphsStartsOnEnd) {
  make_game();
  ScoreTable& t = table();
  struct Case {
    int32_t glyph_cursor;
    int32_t expected;
  };
  for (const Case c : {Case{80, kGlyphEndKey}, Case{-1, kGlyphEndKey}, Case{79, 79}, Case{0, 0}}) {
    enter_score(100, 0);
    t.glyph_cursor = c.glyph_cursor;
    frame();
    EXPECT_EQ(t.glyph_cursor, c.expected) << c.glyph_cursor;
  }
}

TEST_F(RankingTest, NameEntryWithNothingToNameFallsBackToBrowsing) {
  make_game();
  ScoreTable& t = table();
  struct Case {
    int32_t new_place;
    bool names;
  };
  // Places 0..9 are the table's; the tenth index is already outside it.
  for (const Case c : {Case{12, false}, Case{10, false}, Case{9, true}, Case{0, true}}) {
    t.row = 0;
    t.difficulty = 0;
    t.entering = true;
    t.new_place = c.new_place;
    t.input_delay = 5;
    frame(kPadDecide);
    EXPECT_EQ(t.entering, c.names) << c.new_place;
  }
}

TEST_F(RankingTest, StartsFromTheFirstTableWhenLeftOutsideTheUnlockedRows) {
  GameState& g = make_game();
  g.unlocked_count = 4;
  struct Case {
    int32_t row, difficulty;
    int32_t expected_row, expected_difficulty;
  };
  // Checked before any key is read: the delay of a move is still running.
  const Case kCases[] = {
      {9, -3, 0, 0},
      {4, 6, 0, 0},  // one past the unlocked rows and the six difficulties
      {3, 5, 3, 5},
      {-1, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    table().row = c.row;
    table().difficulty = c.difficulty;
    table().input_delay = 5;
    frame();
    EXPECT_EQ(table().row, c.expected_row) << c.row;
    EXPECT_EQ(table().difficulty, c.expected_difficulty) << c.row;
    EXPECT_TRUE(drew(kPlateHandle + g.unlock_order[c.expected_row], 240, 60)) << c.row;
    EXPECT_TRUE(drew(kLabelHandle + c.expected_difficulty, 560, 60)) << c.row;
  }
}

// Scan codes of the default layouts: player 0's Decide and Cancel (layout 0)
// and player 1's (layout 1); both layouts steer with the arrows.
constexpr int kKeyZ = 44;
constexpr int kKeyX = 45;
constexpr int kKeyBackslash = 43;
constexpr int kKeyRShift = 54;
// A pad button no default binding reads.
constexpr uint32_t kPadButton5 = 256;

TEST_F(RankingTest, EachPlayerBrowsesFromItsOwnPadAndKeysWhateverSourceItCameWith) {
  struct Case {
    const char* what;
    int32_t source0, source1;  // as the scene before left them
    uint32_t pad1, pad2;
    int key;                   // held on the keyboard; -1 none
    int32_t row, difficulty;   // from row 0 and difficulty 0
    bool to_title;
  };
  // Player 1 has made pad button 5 its Right.
  const Case cases[] = {
      {"player 1 after an arcade run, on its pad", kSourcePad1, kSourceCpu, 0, kPadDown, -1, 1, 0, false},
      {"player 0 after a replay, on its pad", kSourceReplay, kSourcePad2, kPadRight, 0, -1, 0, 1, false},
      {"player 1's own Right button", kSourcePad1, kSourcePad2, 0, kPadButton5, -1, 0, 1, false},
      {"that button on pad 1 is nobody's Right", kSourcePad1, kSourcePad2, kPadButton5, 0, -1, 0, 0, false},
      {"player 1's default Right on pad 2 is no longer its Right", kSourcePad1, kSourcePad2, 0, kPadRight, -1, 0, 0,
       false},
      {"player 1's Cancel key", kSourcePad1, kSourcePad2, 0, 0, kKeyRShift, 0, 0, true},
      {"player 0's Cancel key", kSourcePad1, kSourceCpu, 0, 0, kKeyX, 0, 0, true},
      {"player 1's Decide key is nobody's Cancel", kSourcePad1, kSourcePad2, 0, 0, kKeyBackslash, 0, 0, false},
  };
  GameState& g = make_game();
  g.unlocked_count = 4;
  g.players[1].pad_masks[kBindRight] = kPadButton5;
  ScoreTable& t = table();
  for (const Case& c : cases) {
    g.scene = g.scene_id(Scene::Ranking);
    t.row = 0;
    t.difficulty = 0;
    t.input_delay = 0;
    g.players[0].input_source = c.source0;
    g.players[1].input_source = c.source1;
    if (c.key >= 0) headless::SetKey(c.key, true);
    frame(c.pad1, c.pad2);
    headless::ClearKeys();
    EXPECT_EQ(t.row, c.row) << c.what;
    EXPECT_EQ(t.difficulty, c.difficulty) << c.what;
    EXPECT_EQ(g.in_scene(Scene::Title), c.to_title) << c.what;
  }
}

TEST_F(RankingTest, OnlyPlayer0NamesTheEntryFromPad1AndItsOwnKeysWhateverSourceItHad) {
  struct Case {
    const char* what;
    int32_t source0;
    uint32_t pad1, pad2;
    int key;  // -1 none
    bool ends;  // Decide on END
  };
  const Case cases[] = {
      {"pad 1", kSourcePad1, kPadDecide, 0, -1, true},
      {"pad 1 with player 0 left on pad 2", kSourcePad2, kPadDecide, 0, -1, true},
      {"pad 1 with player 0 left on a replay", kSourceReplay, kPadDecide, 0, -1, true},
      {"player 0's Decide key with player 0 left on the CPU", kSourceCpu, 0, 0, kKeyZ, true},
      {"pad 2", kSourcePad1, 0, kPadDecide, -1, false},
      {"player 1's Decide key", kSourcePad2, 0, 0, kKeyBackslash, false},
  };
  GameState& g = make_game();
  ScoreTable& t = table();
  g.players[1].input_source = kSourcePad2;
  int32_t score = 1000;
  for (const Case& c : cases) {
    enter_score(score--, 0);
    g.players[0].input_source = c.source0;
    step_until([&] { return t.input_delay < 0; }, [&] { frame(); }, kInputWaitLimit, "the name entry's delay");
    ASSERT_EQ(t.glyph_cursor, kGlyphEndKey);
    if (c.key >= 0) headless::SetKey(c.key, true);
    frame(c.pad1, c.pad2);
    headless::ClearKeys();
    EXPECT_EQ(t.entering, !c.ends) << c.what;
    t.entering = false;
  }
}

TEST_F(RankingTest, AHeldKeyInTheNameEntryActsAgainOnceItsDelayIsBelowZero) {
  struct Case {
    const char* what;
    uint32_t pad;
    int32_t glyph_cursor;  // at the start
    std::vector<int> acted;  // frames at which the entry set its delay
    int32_t name_cursor, glyph_after;  // at the end
  };
  // A name of four glyphs, 45 frames held from a delay below 0: a move sets
  // the delay to 10 and acts again 11 frames later, the other keys set 20
  // and act 21 frames later. Up from END passes over the short rows 6 and 3.
  const Case cases[] = {
      {"Up", kPadUp, kGlyphEndKey, {1, 12, 23, 34, 45}, 4, 9},
      {"Decide on A", kPadDecide, 40, {1, 22, 43}, 7, 40},
      {"Cancel", kPadCancel, 40, {1, 22, 43}, 1, 40},
      {"Pause", kPadPause, 40, {1, 22, 43}, 4, kGlyphEndKey},
  };
  make_game();
  ScoreTable& t = table();
  t.last_name_length = 4;
  int32_t score = 1000;
  for (const Case& c : cases) {
    enter_score(score--, 0);
    ASSERT_EQ(t.name_cursor, 4);
    step_until([&] { return t.input_delay < 0; }, [&] { frame(); }, kInputWaitLimit, "the name entry's delay");
    t.glyph_cursor = c.glyph_cursor;
    std::vector<int> acted;
    for (int f = 1; f <= 45; ++f) {
      const int32_t before = t.input_delay;
      frame(c.pad);
      if (t.input_delay > before) acted.push_back(f);
    }
    EXPECT_EQ(acted, c.acted) << c.what;
    EXPECT_EQ(t.name_cursor, c.name_cursor) << c.what;
    EXPECT_EQ(t.glyph_cursor, c.glyph_after) << c.what;
  }
}

TEST_F(RankingTest, TheGridCursorIsHeldOnEndOnlyOnceTheNameIsFull) {
  struct Case {
    int32_t name_length;
    int32_t glyph_after;  // Up from A (row 4, column 0)
  };
  const Case cases[] = {{0, 30}, {7, 30}, {8, kGlyphEndKey}};
  make_game();
  ScoreTable& t = table();
  int32_t score = 1000;
  for (const Case& c : cases) {
    t.last_name_length = c.name_length;
    enter_score(score--, 0);
    step_until([&] { return t.input_delay < 0; }, [&] { frame(); }, kInputWaitLimit, "the name entry's delay");
    t.glyph_cursor = 40;
    frame(kPadUp);
    EXPECT_EQ(t.glyph_cursor, c.glyph_after) << c.name_length;
  }
}

// ---- The scene as the player sees it (see support/screenshot_session.h) -----

// A place's line: its number from x 105, the name's glyphs 30 apart from
// x 200, the score's nine digits ending at x 655 and the continues at x 675,
// lines 40 apart from y 150; glyphs 20 apart elsewhere.
constexpr int kGlyphStep = 20;
constexpr int place_y(int place) { return 150 + 40 * place; }

struct Place {
  const char* name;
  int32_t score;
  int32_t continues;
};

void expect_place(ExpectedScreen& expected, int place, int y, const Place& p, int name_cursor) {
  spell(expected, 105, y, kGlyphStep, two_digits(place + 1));
  spell(expected, 200, y, 30, glyph_codes(p.name),
        [name_cursor](int i) { return name_cursor < 0 || i == name_cursor ? kPlain : kDimmed; });
  std::string digits = std::to_string(p.score);
  digits.insert(0, 9 - digits.size(), '0');
  spell(expected, 655 - 8 * kGlyphStep, y, kGlyphStep, digits);
  spell(expected, 675, y, kGlyphStep, std::to_string(p.continues));
}

void put_place(ScoreTable& t, int place, const Place& p) {
  t.scores[0][1][place] = p.score;
  t.continues[0][1][place] = p.continues;
  const std::vector<int32_t> codes = glyph_codes(p.name);
  std::copy(codes.begin(), codes.end(), t.names[0][1][place]);
}

// Over the dimmed background: the header, the row's character and the
// difficulty on their plates, then the ten places, all plain.
void expect_labels(ExpectedScreen& expected, const GameState& game) {
  expected.draw(stand_in_cells("Data/Normals.png")[0], 560, 60);
  expected.draw(stand_in_cells("Data3/NewCharaName.png")[static_cast<size_t>(game.unlock_order[0])], 240, 60);
}

TEST(RankingScreens, TheTableShowsEachPlacesNumberNameScoreAndContinues) {
  ScreenshotSession session;
  ASSERT_TRUE(session.started());
  GameState& game = session.game();
  ScoreTable& t = *game.scores;
  const Place places[kScorePlaces] = {
      {"Fhkooke ", 1234567, 0}, {"Duova   ", 617283, 1}, {"Kgkna   ", 411522, 9}, {"--------", 0, 0},
      {"--------", 0, 0},       {"--------", 0, 0},     {"--------", 0, 0},     {"--------", 0, 0},
      {"--------", 0, 0},       {"--------", 0, 0},
  };
  for (int p = 0; p < kScorePlaces; ++p) put_place(t, p, places[p]);
  t.row = 0;
  t.difficulty = 1;
  game.scene = game.scene_id(Scene::Ranking);
  session.present_menu_background();
  ExpectedScreen expected = ExpectedScreen::presented();
  session.frame();
  session.keep("ranking.png");

  spell(expected, 270, 10, kGlyphStep, "Score");
  spell(expected, 390, 10, kGlyphStep, "Ranking");
  expect_labels(expected, game);
  for (int p = 0; p < kScorePlaces; ++p) expect_place(expected, p, place_y(p), places[p], -1);
  EXPECT_TRUE(expected.shown());
}

TEST(RankingScreens, TheNameEntryShowsTheNewPlaceWithItsCursorAndTheGrid) {
  ScreenshotSession session;
  ASSERT_TRUE(session.started());
  GameState& game = session.game();
  ScoreTable& t = *game.scores;
  put_place(t, 0, {"Fhkooke ", 1234567, 0});
  game.difficulty = 1;
  game.players[0].character = 0;
  game.players[0].score = 2000000;
  game.players[0].continues = 4;
  ASSERT_TRUE(insert_high_score(t, game.players[0]));
  ASSERT_EQ(t.new_place, 0);
  const std::vector<int32_t> name = glyph_codes("Fa      ");
  std::copy(name.begin(), name.end(), t.names[0][1][0]);
  t.name_cursor = 2;
  t.glyph_cursor = 33;
  game.scene = game.scene_id(Scene::Ranking);
  session.present_menu_background();
  ExpectedScreen expected = ExpectedScreen::presented();
  session.frame();
  session.keep("ranking_name_entry.png");

  // "Rank In !!", the plates, the new place on the first line with only its
  // cursor's glyph plain, and the grid as the replays' name entry has it.
  spell(expected, 300, 10, kGlyphStep, "Rank");
  spell(expected, 400, 10, kGlyphStep, "In");
  spell(expected, 460, 10, kGlyphStep, "!!");
  expect_labels(expected, game);
  expect_place(expected, 0, place_y(0), {"Fa      ", 2000000, 4}, 2);
  for (int32_t glyph = 0; glyph < 80; ++glyph) {
    const int row = glyph / 10;
    draw_glyph(expected, 250 + 30 * (glyph % 10), row == 0 ? 494 : 158 + 42 * row, glyph,
               glyph == 33 ? kPlain : kDimmed);
  }
  EXPECT_TRUE(expected.shown());
}

}  // namespace
