// The high-score ranking: ten places per character and difficulty, kept in
// Score.dat between runs, and the state of the ranking scene that shows it and
// names a new entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/edition.h"
#include "shell/file_io.h"

struct GameState;
struct Player;

// Room in the record; the full edition uses rows 0..13 and difficulties 0..5,
// the base edition rows 0..10 and difficulties 0..3.
constexpr int32_t kScoreRowCapacity = 16;
constexpr int32_t kScoreDifficultyCapacity = 8;
constexpr int32_t kScorePlaceCapacity = 15;
constexpr int32_t kScoreNameCapacity = 10;
constexpr int32_t kScorePlaces = 10;
constexpr int32_t kScoreNameLength = 8;

// Glyph codes with a meaning of their own (the rest are letters and digits).
enum NameGlyphCode : int32_t {
  kGlyphRankingMark = 71,
  kGlyphDateSlash = 74,
  kGlyphNeverEntered = 75,
  kGlyphBlank = 76,
  kGlyphSpaceKey = 77,
  kGlyphDeleteKey = 78,
  kGlyphEndKey = 79,
};
constexpr int32_t kGlyphCodes = 80;

inline constexpr const char* kScoreFile = "Score.dat";

// What Score.dat holds in one edition's layout: a block of ten scores, ten
// continue counts and ten names for every row and difficulty, then the last
// name entered and its length.
struct ScoreFileLayout {
  int32_t rows;
  int32_t difficulties;
  size_t size() const;
};
ScoreFileLayout score_file_layout(const Edition& edition);

struct ScoreTable {
  int32_t row;         // ranking row shown or named: a position in the unlock order
  int32_t difficulty;  // difficulty shown or named
  int32_t new_place;   // place 0..9 of the entry being named
  int32_t name_cursor;   // 0..8
  int32_t glyph_cursor;  // glyph under the grid cursor
  bool entering;         // the name entry runs
  int32_t input_delay;
  int32_t scores[kScoreRowCapacity][kScoreDifficultyCapacity][kScorePlaceCapacity];
  int32_t continues[kScoreRowCapacity][kScoreDifficultyCapacity][kScorePlaceCapacity];
  int32_t names[kScoreRowCapacity][kScoreDifficultyCapacity][kScorePlaceCapacity][kScoreNameCapacity];
  int32_t last_name[kScoreNameLength];
  int32_t last_name_length;
  GameState* game;
  // The rows and difficulties Score.dat is written back with. The full
  // edition always writes its own; the base edition writes the full layout
  // back when that is what it found, so that a run of the base edition never
  // costs the other edition its own rankings.
  ScoreFileLayout file_layout;
  // What Score.dat holds as far as the game knows; a Score.dat that would not
  // read is held here and never written.
  KeptFile file;
};

// Reads Score.dat into the table. A missing file leaves an empty ranking, and
// so does one that will not read (said on stderr; that file is never
// written); a file of the other edition's size is read in that edition's
// layout; what a short file does not reach stays empty; glyphs and lengths
// that could not have been entered are blanked.
void load_score_file(ScoreTable& scores);
// The table as Score.dat holds it, in the layout it is written back with.
std::vector<uint8_t> encode_score_table(const ScoreTable& scores);
// Writes the table to Score.dat (replacing the old file only once the new one
// is complete); nothing is written when it cannot be.
WriteResult save_score_file(ScoreTable& scores);
// The table differs from what Score.dat holds as far as the game knows: only
// then does the exit write it.
bool score_file_changed(const ScoreTable& scores);

// Enters the player's score and continues for its character at the game's
// difficulty and starts the name entry; false (the table unchanged) when the
// score does not beat the tenth place, or the character or difficulty has no
// ranking. The entry is kept in Score.dat at once; when that fails the player
// is told.
bool insert_high_score(ScoreTable& scores, const Player& player);

// Glyph code as stored, or blank for one outside the sheet.
constexpr int32_t valid_glyph(int32_t glyph) { return glyph >= 0 && glyph < kGlyphCodes ? glyph : kGlyphBlank; }

// The ranking scene's parts: drawing the table of (row, difficulty), browsing
// it with either player's input, and one frame of the name entry (true when
// END was decided).
void draw_score_table(const ScoreTable& scores);
void browse_score_table(ScoreTable& scores);
bool edit_high_score_name(ScoreTable& scores);
