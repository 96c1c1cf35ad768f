#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "battle/player.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/score_table.h"
#include "support/bytes_read.h"
#include "support/headless_game.h"
#include "support/whole_file.h"

namespace {

constexpr size_t kFullSize = 33636;
constexpr size_t kBaseSize = 17636;
constexpr size_t kBlock = 400;

std::vector<uint8_t> file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int32_t int_at(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes.at(at + i)) << (8 * i);
  return static_cast<int32_t>(v);
}

void put_int(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(u >> (8 * i));
}

// Offset of a place's fields in a file of the given number of difficulties.
size_t block_at(int32_t row, int32_t difficulty, int32_t difficulties) {
  return static_cast<size_t>(row * difficulties + difficulty) * kBlock;
}

class ScoreTableTest : public HeadlessGameTest {
 protected:
  // Ends the game object, which writes Score.dat when the table changed.
  void end_game() { game.reset(); }
  // Keeps the table in Score.dat as a new entry does, then ends the game: what
  // a table read from a file is written back as.
  void save_and_end() {
    EXPECT_TRUE(save_score_file(table()).ok());
    end_game();
  }
  ScoreTable& table() { return *game->scores; }
};

TEST_F(ScoreTableTest, MissingFileGivesAnEmptyRankingKeptAtTheFullSize) {
  make_game(kFullEdition);
  const ScoreTable& t = table();
  EXPECT_EQ(t.scores[13][5][9], 0);
  EXPECT_EQ(t.names[0][0][0][0], kGlyphNeverEntered);
  EXPECT_EQ(t.names[13][5][9][7], kGlyphNeverEntered);
  for (int32_t g : t.last_name) EXPECT_EQ(g, kGlyphBlank);
  EXPECT_EQ(t.last_name_length, 0);
  // Nothing changed it: the exit makes no file.
  end_game();
  EXPECT_FALSE(std::filesystem::exists("Score.dat"));
  make_game(kFullEdition);
  save_and_end();

  const std::vector<uint8_t> bytes = file_bytes("Score.dat");
  ASSERT_EQ(bytes.size(), kFullSize);
  for (int32_t r = 0; r < 14; ++r)
    for (int32_t d = 0; d < 6; ++d) {
      const size_t at = block_at(r, d, 6);
      for (int32_t i = 0; i < 20; ++i) ASSERT_EQ(int_at(bytes, at + 4 * i), 0);
      for (int32_t i = 0; i < 80; ++i) ASSERT_EQ(int_at(bytes, at + 80 + 4 * i), 75);
    }
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(int_at(bytes, 33600 + 4 * i), 76);
  EXPECT_EQ(int_at(bytes, 33632), 0);
}

TEST_F(ScoreTableTest, BaseEditionWritesItsSmallerLayout) {
  make_game(kBaseEdition);
  save_and_end();
  const std::vector<uint8_t> bytes = file_bytes("Score.dat");
  ASSERT_EQ(bytes.size(), kBaseSize);
  EXPECT_EQ(int_at(bytes, block_at(10, 3, 4) + 80 + 4 * 79), 75);
  EXPECT_EQ(int_at(bytes, block_at(10, 3, 4) + 396), 75);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(int_at(bytes, 17600 + 4 * i), 76);
  EXPECT_EQ(int_at(bytes, 17632), 0);
}

// A table that never read a file is written in its own edition's layout.
TEST_F(ScoreTableTest, ATableNeverReadIsWrittenInItsEditionsLayout) {
  struct Case {
    const Edition* edition;
    size_t size;
  };
  for (const Case c : {Case{&kFullEdition, kFullSize}, Case{&kBaseEdition, kBaseSize}}) {
    GameState& g = make_game(*c.edition);
    const auto fresh = std::make_unique<ScoreTable>();
    fresh->game = &g;
    ASSERT_TRUE(save_score_file(*fresh).ok());
    EXPECT_EQ(file_bytes("Score.dat").size(), c.size) << c.edition->name;
    end_game();
  }
}

TEST_F(ScoreTableTest, FieldsLandAtTheirOffsetsAndReadBack) {
  make_game(kFullEdition);
  ScoreTable& t = table();
  t.scores[3][5][7] = 1234567;
  t.continues[3][5][7] = 4;
  const int32_t name[8] = {40, 11, 28, 76, 1, 2, 3, 66};
  std::memcpy(t.names[3][5][7], name, sizeof name);
  t.scores[13][0][0] = -5;  // the never-shown row still travels
  const int32_t last[8] = {45, 17, 76, 76, 76, 76, 76, 76};
  std::memcpy(t.last_name, last, sizeof last);
  t.last_name_length = 2;
  end_game();

  const std::vector<uint8_t> bytes = file_bytes("Score.dat");
  ASSERT_EQ(bytes.size(), kFullSize);
  const size_t at = block_at(3, 5, 6);  // (3 x 6 + 5) x 400 = 9200
  EXPECT_EQ(at, 9200u);
  EXPECT_EQ(int_at(bytes, at + 4 * 7), 1234567);
  EXPECT_EQ(int_at(bytes, at + 40 + 4 * 7), 4);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(int_at(bytes, at + 80 + 32 * 7 + 4 * i), name[i]);
  EXPECT_EQ(int_at(bytes, block_at(13, 0, 6)), -5);
  EXPECT_EQ(int_at(bytes, 33600), 45);
  EXPECT_EQ(int_at(bytes, 33604), 17);
  EXPECT_EQ(int_at(bytes, 33632), 2);

  make_game(kFullEdition);
  const ScoreTable& back = table();
  EXPECT_EQ(back.scores[3][5][7], 1234567);
  EXPECT_EQ(back.continues[3][5][7], 4);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(back.names[3][5][7][i], name[i]);
  EXPECT_EQ(back.scores[13][0][0], -5);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(back.last_name[i], last[i]);
  EXPECT_EQ(back.last_name_length, 2);
  end_game();
  EXPECT_EQ(file_bytes("Score.dat"), bytes);
}

// The defaults belong to a missing file only: a file that opens is read over
// a zeroed table, so whatever it does not reach stays zero.
TEST_F(ScoreTableTest, ShortFileKeepsWhatItHoldsAndLeavesTheRestZero) {
  // One block and a half: place 0 of (0, 0) named, the second block cut
  // inside its scores.
  std::vector<uint8_t> bytes(kBlock + 6, 0);
  put_int(bytes, 0, 9000);
  put_int(bytes, 40, 3);
  for (int32_t i = 0; i < 8; ++i) put_int(bytes, 80 + 4 * i, 40 + i);
  put_int(bytes, kBlock, 777);
  write_whole_file("Score.dat", bytes);

  make_game(kFullEdition);
  const ScoreTable& t = table();
  EXPECT_EQ(t.scores[0][0][0], 9000);
  EXPECT_EQ(t.continues[0][0][0], 3);
  EXPECT_EQ(t.names[0][0][0][7], 47);
  EXPECT_EQ(t.names[0][0][1][0], 0);  // inside the file: a zero is the glyph 0
  EXPECT_EQ(t.scores[0][1][0], 777);
  EXPECT_EQ(t.scores[0][1][1], 0);  // cut: two bytes of it were there
  EXPECT_EQ(t.names[0][1][0][0], 0);
  EXPECT_EQ(t.names[13][5][9][7], 0);
  for (int32_t g : t.last_name) EXPECT_EQ(g, 0);
  EXPECT_EQ(t.last_name_length, 0);
  save_and_end();
  const std::vector<uint8_t> written = file_bytes("Score.dat");
  ASSERT_EQ(written.size(), kFullSize);
  EXPECT_EQ(int_at(written, kBlock), 777);
  size_t nonzero_after = 0;
  for (size_t at = kBlock + 4; at < kFullSize; ++at) nonzero_after += written[at] != 0 ? 1 : 0;
  EXPECT_EQ(nonzero_after, 0u);
}

TEST_F(ScoreTableTest, AFileOfFourHundredBytesIsTheFirstBlockAndZerosAfterIt) {
  std::vector<uint8_t> bytes(kBlock, 0);
  for (int32_t p = 0; p < 10; ++p) put_int(bytes, 4 * p, 10000 - 1000 * p);
  for (int32_t i = 0; i < 80; ++i) put_int(bytes, 80 + 4 * i, 76);
  write_whole_file("Score.dat", bytes);
  for (const Edition* edition : {&kFullEdition, &kBaseEdition}) {
    SCOPED_TRACE(edition->name);
    make_game(*edition);
    const ScoreTable& t = table();
    EXPECT_EQ(t.scores[0][0][9], 1000);
    EXPECT_EQ(t.names[0][0][9][7], kGlyphBlank);
    EXPECT_EQ(t.scores[0][1][0], 0);
    EXPECT_EQ(t.names[0][1][0][0], 0);
    for (int32_t g : t.last_name) EXPECT_EQ(g, 0);
    EXPECT_EQ(t.last_name_length, 0);
    save_and_end();
    const std::vector<uint8_t> written = file_bytes("Score.dat");
    ASSERT_EQ(written.size(), edition->full() ? kFullSize : kBaseSize);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), written.begin()));
    EXPECT_TRUE(std::all_of(written.begin() + kBlock, written.end(), [](uint8_t b) { return b == 0; }));
    write_whole_file("Score.dat", bytes);
  }
}

TEST_F(ScoreTableTest, DamagedGlyphsAndLengthAreMadeSafe) {
  std::vector<uint8_t> bytes(kFullSize, 0);
  put_int(bytes, block_at(2, 1, 6) + 80, 80);
  put_int(bytes, block_at(2, 1, 6) + 84, -1);
  put_int(bytes, block_at(2, 1, 6) + 88, 79);
  put_int(bytes, 33600, 1000000);
  put_int(bytes, 33604, 12);
  put_int(bytes, 33632, 99);
  write_whole_file("Score.dat", bytes);

  make_game(kFullEdition);
  const ScoreTable& t = table();
  EXPECT_EQ(t.names[2][1][0][0], kGlyphBlank);
  EXPECT_EQ(t.names[2][1][0][1], kGlyphBlank);
  EXPECT_EQ(t.names[2][1][0][2], 79);
  EXPECT_EQ(t.last_name[0], kGlyphBlank);
  EXPECT_EQ(t.last_name[1], 12);
  EXPECT_EQ(t.last_name_length, 8);
  // Made safe in memory only: a run that changes nothing leaves the file.
  game.reset();
  EXPECT_EQ(file_bytes("Score.dat"), bytes);

  put_int(bytes, 33632, -4);
  write_whole_file("Score.dat", bytes);
  make_game(kFullEdition);
  EXPECT_EQ(table().last_name_length, 0);
}

TEST_F(ScoreTableTest, BaseEditionReadsAFullFileByItsSizeAndKeepsItWhole) {
  std::vector<uint8_t> bytes(kFullSize, 0);
  put_int(bytes, block_at(9, 3, 6) + 4 * 2, 4242);     // a base character, Lunatic
  put_int(bytes, block_at(11, 5, 6) + 4 * 0, 999999);  // a full-only row, Phantasm
  put_int(bytes, block_at(0, 4, 6), 31337);            // Extra
  put_int(bytes, 33600, 45);
  put_int(bytes, 33632, 1);
  write_whole_file("Score.dat", bytes);

  make_game(kBaseEdition);
  const ScoreTable& t = table();
  EXPECT_EQ(t.scores[9][3][2], 4242);
  EXPECT_EQ(t.last_name[0], 45);
  EXPECT_EQ(t.last_name_length, 1);
  save_and_end();

  const std::vector<uint8_t> after = file_bytes("Score.dat");
  ASSERT_EQ(after.size(), kFullSize);
  EXPECT_EQ(int_at(after, block_at(9, 3, 6) + 8), 4242);
  EXPECT_EQ(int_at(after, block_at(11, 5, 6)), 999999);
  EXPECT_EQ(int_at(after, block_at(0, 4, 6)), 31337);
  EXPECT_EQ(int_at(after, 33600), 45);
}

TEST_F(ScoreTableTest, FullEditionReadsABaseFileByItsSize) {
  std::vector<uint8_t> bytes(kBaseSize, 0);
  put_int(bytes, block_at(7, 2, 4) + 4 * 5, 5150);
  put_int(bytes, block_at(7, 2, 4) + 40 + 4 * 5, 2);
  put_int(bytes, block_at(7, 2, 4) + 80 + 32 * 5, 50);
  put_int(bytes, 17600, 44);
  put_int(bytes, 17632, 3);
  write_whole_file("Score.dat", bytes);

  make_game(kFullEdition);
  const ScoreTable& t = table();
  EXPECT_EQ(t.scores[7][2][5], 5150);
  EXPECT_EQ(t.continues[7][2][5], 2);
  EXPECT_EQ(t.names[7][2][5][0], 50);
  // No Extra in the base file: like any field a file does not hold, zero.
  EXPECT_EQ(t.scores[0][4][0], 0);
  EXPECT_EQ(t.names[0][4][0][0], 0);
  EXPECT_EQ(t.names[13][5][9][7], 0);
  EXPECT_EQ(t.last_name[0], 44);
  EXPECT_EQ(t.last_name_length, 3);
  save_and_end();
  const std::vector<uint8_t> after = file_bytes("Score.dat");
  ASSERT_EQ(after.size(), kFullSize);
  EXPECT_EQ(int_at(after, block_at(7, 2, 6) + 20), 5150);
}

// A full-layout Score.dat whose every field is non-zero and whose scores and
// continues all differ: field i (the i-th int32 of the file) holds
// score_file_value(i). Glyphs and the length are ones a table may hold.
constexpr int32_t kScoreFields = static_cast<int32_t>(kFullSize / 4);
int32_t score_file_value(int32_t i) {
  const int32_t in_block = i % 100;
  if (i >= 14 * 6 * 100) return i < kScoreFields - 1 ? 1 + i % 70 : 5;  // last name, then its length
  return in_block < 20 ? 100000 + i : 1 + i % 70;  // scores and continues, then glyphs
}

std::vector<uint8_t> score_file_bytes(size_t size) {
  std::vector<uint8_t> bytes(size, 0);
  for (int32_t i = 0; i < kScoreFields && 4 * static_cast<size_t>(i) + 4 <= size; ++i)
    put_int(bytes, 4 * static_cast<size_t>(i), score_file_value(i));
  return bytes;
}

// Field i of the full layout as the table holds it.
int32_t score_table_value(const ScoreTable& t, int32_t i) {
  if (i >= 14 * 6 * 100) return i < kScoreFields - 1 ? t.last_name[i - 14 * 6 * 100] : t.last_name_length;
  const int32_t block = i / 100, j = i % 100, r = block / 6, d = block % 6;
  if (j < 10) return t.scores[r][d][j];
  if (j < 20) return t.continues[r][d][j - 10];
  return t.names[r][d][(j - 20) / 8][(j - 20) % 8];
}

TEST_F(ScoreTableTest, AFileCutAtAnyByteKeepsTheFieldsBeforeTheCutAndZeroFromIt) {
  // Every cut inside the first fields, across the first block's end and
  // through the last name and its length.
  std::vector<size_t> cuts;
  for (size_t cut = 0; cut <= 9; ++cut) cuts.push_back(cut);
  for (size_t cut = kBlock - 2; cut <= kBlock + 2; ++cut) cuts.push_back(cut);
  for (size_t cut = 33596; cut <= kFullSize; ++cut) cuts.push_back(cut);
  const std::vector<uint8_t> file = score_file_bytes(kFullSize);
  auto t = std::make_unique<ScoreTable>();  // no game: the full edition
  for (const size_t cut : cuts) {
    write_whole_file("Score.dat", std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
    load_score_file(*t);
    for (int32_t i = 0; i < kScoreFields; ++i) {
      const bool whole = 4 * static_cast<size_t>(i) + 4 <= cut;
      ASSERT_EQ(score_table_value(*t, i), whole ? score_file_value(i) : 0) << "cut at " << cut << ", field " << i;
    }
  }
}

// Equal rankings, and the same layout to write them back in.
void expect_same_table(const ScoreTable& a, const ScoreTable& b, const char* what) {
  EXPECT_EQ(std::memcmp(a.scores, b.scores, sizeof a.scores), 0) << what;
  EXPECT_EQ(std::memcmp(a.continues, b.continues, sizeof a.continues), 0) << what;
  EXPECT_EQ(std::memcmp(a.names, b.names, sizeof a.names), 0) << what;
  EXPECT_EQ(std::memcmp(a.last_name, b.last_name, sizeof a.last_name), 0) << what;
  EXPECT_EQ(a.last_name_length, b.last_name_length) << what;
  EXPECT_EQ(a.file_layout.rows, b.file_layout.rows) << what;
  EXPECT_EQ(a.file_layout.difficulties, b.file_layout.difficulties) << what;
}

TEST_F(ScoreTableTest, APaddedFileIsReadInTheLayoutOfItsWholeSizeWithoutLoadingThePadding) {
  // Sparse padding: no edition's size, so each edition reads its own layout
  // from the start of the file, exactly as from a file of that layout's size.
  struct Case {
    const Edition* edition;
    size_t content;
    uint64_t size;
    const char* what;
  };
  const Case cases[] = {
      {&kBaseEdition, kFullSize, kFullSize + 1, "base edition, a full file one byte long"},
      {&kBaseEdition, kFullSize, uint64_t{400} << 20, "base edition, a full file padded"},
      {&kFullEdition, kBaseSize, kBaseSize + 1, "full edition, a base file one byte long"},
      {&kFullEdition, kBaseSize, uint64_t{400} << 20, "full edition, a base file padded"},
      {&kFullEdition, kFullSize, uint64_t{400} << 20, "full edition, a full file padded"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> content = score_file_bytes(c.content);
    write_whole_file("Score.dat", content);
    std::filesystem::resize_file("Score.dat", c.size);
    make_game(*c.edition);
    const int64_t before = bytes_read_by_process();
    load_score_file(table());
    const int64_t read = bytes_read_by_process() - before;
    if (before >= 0) {
      EXPECT_LT(read, int64_t{1} << 20) << c.what << ": bytes read";
    }
    const auto padded = std::make_unique<ScoreTable>(table());
    end_game();

    std::vector<uint8_t> unpadded = content;
    unpadded.resize(score_file_layout(*c.edition).size(), 0);
    write_whole_file("Score.dat", unpadded);
    make_game(*c.edition);
    expect_same_table(*padded, table(), c.what);
    end_game();
  }
}

// The given scores in places 0..9 of row 0, Normal; each place named by its
// number.
void fill_places(ScoreTable& t, std::initializer_list<int32_t> scores) {
  int32_t p = 0;
  for (const int32_t s : scores) {
    t.scores[0][1][p] = s;
    t.continues[0][1][p] = p;
    for (int32_t i = 0; i < 8; ++i) t.names[0][1][p][i] = p;
    ++p;
  }
}

TEST_F(ScoreTableTest, InsertionGoesBelowEqualScoresAndPushesTheRestDown) {
  GameState& g = make_game(kFullEdition);
  ScoreTable& t = table();
  fill_places(t, {9000, 5000, 5000, 0, 0, 0, 0, 0, 0, 0});
  t.scores[0][1][8] = 8;  // tells the old place 8 from the others
  t.last_name_length = 3;
  const int32_t last[8] = {40, 41, 42, 76, 76, 76, 76, 76};
  std::memcpy(t.last_name, last, sizeof last);
  g.difficulty = 1;
  Player& p = g.players[0];
  p.character = 0;  // Hollin: row 0
  p.score = 5000;
  p.continues = 2;

  ASSERT_TRUE(insert_high_score(t, p));
  EXPECT_EQ(t.row, 0);
  EXPECT_EQ(t.difficulty, 1);
  EXPECT_EQ(t.new_place, 3);
  EXPECT_EQ(t.name_cursor, 3);
  EXPECT_EQ(t.glyph_cursor, kGlyphEndKey);
  EXPECT_TRUE(t.entering);
  EXPECT_EQ(t.input_delay, 30);
  const int32_t expected_scores[10] = {9000, 5000, 5000, 5000, 0, 0, 0, 0, 0, 8};
  const int32_t expected_continues[10] = {0, 1, 2, 2, 3, 4, 5, 6, 7, 8};
  const int32_t expected_name0[10] = {0, 1, 2, 40, 3, 4, 5, 6, 7, 8};
  for (int32_t q = 0; q < 10; ++q) {
    EXPECT_EQ(t.scores[0][1][q], expected_scores[q]) << q;
    EXPECT_EQ(t.continues[0][1][q], expected_continues[q]) << q;
    EXPECT_EQ(t.names[0][1][q][0], expected_name0[q]) << q;
    // A moved name keeps all eight of its glyphs.
    if (q != 3) {
      for (int32_t i = 1; i < 8; ++i) EXPECT_EQ(t.names[0][1][q][i], expected_name0[q]) << q << " " << i;
    }
  }
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(t.names[0][1][3][i], last[i]);
}

TEST_F(ScoreTableTest, AScoreNotAboveTheTenthChangesNothing) {
  GameState& g = make_game(kFullEdition);
  ScoreTable& t = table();
  fill_places(t, {900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
  g.difficulty = 1;
  Player& p = g.players[0];
  p.character = 0;
  p.score = 50;
  const auto before = std::make_unique<ScoreTable>(t);
  EXPECT_FALSE(insert_high_score(t, p));
  EXPECT_EQ(std::memcmp(before->scores, t.scores, sizeof t.scores), 0);
  EXPECT_EQ(std::memcmp(before->names, t.names, sizeof t.names), 0);
  EXPECT_FALSE(t.entering);

  p.score = 51;
  EXPECT_TRUE(insert_high_score(t, p));
  EXPECT_EQ(t.new_place, 9);
  EXPECT_EQ(t.scores[0][1][8], 100);
  EXPECT_EQ(t.scores[0][1][9], 51);
}

TEST_F(ScoreTableTest, ZeroNeverEntersAnEmptyTable) {
  GameState& g = make_game(kFullEdition);
  g.players[0].character = 0;
  g.players[0].score = 0;
  EXPECT_FALSE(insert_high_score(table(), g.players[0]));
}

TEST_F(ScoreTableTest, FirstEntryAfterAMissingFileStartsBlank) {
  GameState& g = make_game(kFullEdition);
  g.difficulty = 3;
  Player& p = g.players[0];
  p.character = 5;  // Wembra: third in the unlock order
  p.score = 120000;
  ASSERT_TRUE(insert_high_score(table(), p));
  const ScoreTable& t = table();
  EXPECT_EQ(t.row, 2);
  EXPECT_EQ(t.difficulty, 3);
  EXPECT_EQ(t.new_place, 0);
  EXPECT_EQ(t.name_cursor, 0);
  EXPECT_EQ(t.glyph_cursor, kGlyphEndKey);
  EXPECT_EQ(t.scores[2][3][0], 120000);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(t.names[2][3][0][i], kGlyphBlank);
  EXPECT_EQ(t.names[2][3][1][0], kGlyphNeverEntered);
}

// Ranking rows follow the unlock order: Hollin, Pesk, Wembra, Frell, Tovi,
// Gorrin, Lunde, Bexa, Orrel, Dwyla, then Zenth, Quessa and Cadrel last.
TEST_F(ScoreTableTest, EachCharacterRanksInItsUnlockOrderRow) {
  struct Case {
    int32_t character, row;
  };
  for (const Case c : {Case{0, 0}, Case{3, 1}, Case{1, 7}, Case{7, 9}, Case{10, 10}, Case{11, 11}, Case{12, 12}}) {
    GameState& g = make_game(kFullEdition);
    g.difficulty = 0;
    Player& p = g.players[0];
    p.character = c.character;
    p.score = 1000;
    ASSERT_TRUE(insert_high_score(table(), p)) << c.character;
    EXPECT_EQ(table().row, c.row) << c.character;
    EXPECT_EQ(table().scores[c.row][0][0], 1000) << c.character;
    end_game();
  }
}

TEST_F(ScoreTableTest, NoRankingForADifficultyOrCharacterTheEditionLacks) {
  GameState& g = make_game(kBaseEdition);
  Player& p = g.players[0];
  p.score = 1000;
  p.character = 12;  // a full-edition character
  g.difficulty = 0;
  EXPECT_FALSE(insert_high_score(table(), p));
  p.character = 7;  // Dwyla: position 9
  g.difficulty = 4;
  EXPECT_FALSE(insert_high_score(table(), p));
  g.difficulty = 3;
  ASSERT_TRUE(insert_high_score(table(), p));
  EXPECT_EQ(table().row, 9);
  EXPECT_EQ(table().scores[9][3][0], 1000);
}

}  // namespace
