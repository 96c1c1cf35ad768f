#include "shell/score_table.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "battle/player.h"
#include "shell/file_io.h"
#include "shell/game_state.h"
#include "shell/save_notice.h"

namespace {

// The entry starts with the keys that ended the run ignored for half a second.
constexpr int32_t kNameEntryDelay = 30;

constexpr ScoreFileLayout kFullLayout{14, 6};
constexpr ScoreFileLayout kBaseLayout{11, 4};

bool same_layout(const ScoreFileLayout& a, const ScoreFileLayout& b) {
  return a.rows == b.rows && a.difficulties == b.difficulties;
}

const Edition& edition_of(const ScoreTable& table) {
  return table.game != nullptr ? table.game->edition : kFullEdition;
}

// No score and no continue anywhere; every name and the last name filled with
// the given glyphs.
void fill_table(ScoreTable& t, int32_t name_glyph, int32_t last_name_glyph) {
  for (int32_t r = 0; r < kScoreRowCapacity; ++r)
    for (int32_t d = 0; d < kScoreDifficultyCapacity; ++d)
      for (int32_t p = 0; p < kScorePlaceCapacity; ++p) {
        t.scores[r][d][p] = 0;
        t.continues[r][d][p] = 0;
        for (int32_t i = 0; i < kScoreNameCapacity; ++i) t.names[r][d][p][i] = i < kScoreNameLength ? name_glyph : 0;
      }
  for (int32_t& g : t.last_name) g = last_name_glyph;
  t.last_name_length = 0;
}

// The ranking without a file: names never entered, and a blank name to offer
// at the first entry.
void fill_empty(ScoreTable& t) { fill_table(t, kGlyphNeverEntered, kGlyphBlank); }

// Everything later code indexes a table with must be in range, whatever the
// file held.
void sanitize(ScoreTable& t) {
  for (auto& row : t.names)
    for (auto& difficulty : row)
      for (auto& place : difficulty)
        for (int32_t i = 0; i < kScoreNameLength; ++i) place[i] = valid_glyph(place[i]);
  for (int32_t& g : t.last_name) g = valid_glyph(g);
  t.last_name_length = std::clamp(t.last_name_length, 0, kScoreNameLength);
}

void read_layout(ScoreTable& t, ByteReader& in, const ScoreFileLayout& layout) {
  for (int32_t r = 0; r < layout.rows; ++r)
    for (int32_t d = 0; d < layout.difficulties; ++d) {
      for (int32_t p = 0; p < kScorePlaces; ++p) in.i32(t.scores[r][d][p]);
      for (int32_t p = 0; p < kScorePlaces; ++p) in.i32(t.continues[r][d][p]);
      for (int32_t p = 0; p < kScorePlaces; ++p)
        for (int32_t i = 0; i < kScoreNameLength; ++i) in.i32(t.names[r][d][p][i]);
    }
  for (int32_t& g : t.last_name) in.i32(g);
  in.i32(t.last_name_length);
}

// Where the character stands in the unlock order, which is its ranking row;
// -1 for one the edition does not have.
int32_t ranking_row_of(const GameState& game, int32_t character) {
  for (int32_t r = 0; r < game.edition.unlock_order_length; ++r)
    if (game.unlock_order[r] == character) return r;
  return -1;
}

}  // namespace

size_t ScoreFileLayout::size() const {
  constexpr size_t kBlockBytes = 4 * (kScorePlaces * 2 + kScorePlaces * kScoreNameLength);
  constexpr size_t kTailBytes = 4 * (kScoreNameLength + 1);
  return static_cast<size_t>(rows) * static_cast<size_t>(difficulties) * kBlockBytes + kTailBytes;
}

ScoreFileLayout score_file_layout(const Edition& edition) { return edition.full() ? kFullLayout : kBaseLayout; }

void load_score_file(ScoreTable& scores) {
  const Edition& edition = edition_of(scores);
  const ScoreFileLayout own = score_file_layout(edition);
  const ScoreFileLayout other = edition.full() ? kBaseLayout : kFullLayout;
  scores.file_layout = own;
  std::vector<uint8_t> bytes;
  // No layout reaches further than the larger one, however large the file.
  const FileRead read =
      read_kept_file(kScoreFile, std::max(own.size(), other.size()), true, bytes, scores.file.held);
  if (read == FileRead::Missing || read == FileRead::Unreadable) {
    fill_empty(scores);
    scores.file.known = encode_score_table(scores);
    return;
  }
  // A file that opened is read over the zeroed record: what a short file does
  // not reach stays zero, as the file would have held it.
  fill_table(scores, 0, 0);
  // The file has no header; only its whole size tells the editions apart.
  // Read in the wrong layout, every ranking would land on another character
  // and difficulty.
  const ScoreFileLayout layout = read == FileRead::Read && bytes.size() == other.size() ? other : own;
  if (!edition.full() && same_layout(layout, kFullLayout)) scores.file_layout = kFullLayout;
  ByteReader in{bytes.data(), bytes.size()};
  read_layout(scores, in, layout);
  sanitize(scores);
  scores.file.known = encode_score_table(scores);
}

std::vector<uint8_t> encode_score_table(const ScoreTable& scores) {
  const ScoreFileLayout layout =
      scores.file_layout.rows > 0 ? scores.file_layout : score_file_layout(edition_of(scores));
  ByteWriter out;
  out.bytes.reserve(layout.size());
  for (int32_t r = 0; r < layout.rows; ++r)
    for (int32_t d = 0; d < layout.difficulties; ++d) {
      for (int32_t p = 0; p < kScorePlaces; ++p) out.i32(scores.scores[r][d][p]);
      for (int32_t p = 0; p < kScorePlaces; ++p) out.i32(scores.continues[r][d][p]);
      for (int32_t p = 0; p < kScorePlaces; ++p)
        for (int32_t i = 0; i < kScoreNameLength; ++i) out.i32(scores.names[r][d][p][i]);
    }
  for (const int32_t g : scores.last_name) out.i32(g);
  out.i32(scores.last_name_length);
  return std::move(out.bytes);
}

WriteResult save_score_file(ScoreTable& scores) {
  return write_kept_file(scores.file, kScoreFile, encode_score_table(scores));
}

bool score_file_changed(const ScoreTable& scores) { return encode_score_table(scores) != scores.file.known; }

bool insert_high_score(ScoreTable& scores, const Player& player) {
  if (scores.game == nullptr) return false;
  const GameState& game = *scores.game;
  const int32_t row = ranking_row_of(game, player.character);
  const int32_t difficulty = game.difficulty;
  if (row < 0 || difficulty < 0 || difficulty >= score_file_layout(game.edition).difficulties) return false;
  scores.row = row;
  scores.difficulty = difficulty;

  int32_t* const score = scores.scores[row][difficulty];
  int32_t* const continues = scores.continues[row][difficulty];
  int32_t (*const names)[kScoreNameCapacity] = scores.names[row][difficulty];
  int32_t place = 0;
  while (place < kScorePlaces && score[place] >= player.score) ++place;
  if (place == kScorePlaces) return false;

  for (int32_t q = kScorePlaces - 1; q > place; --q) {
    score[q] = score[q - 1];
    continues[q] = continues[q - 1];
    std::copy_n(names[q - 1], kScoreNameLength, names[q]);
  }
  score[place] = player.score;
  continues[place] = player.continues;
  for (int32_t i = 0; i < kScoreNameLength; ++i) names[place][i] = valid_glyph(scores.last_name[i]);

  scores.new_place = place;
  scores.name_cursor = std::clamp(scores.last_name_length, 0, kScoreNameLength);
  scores.glyph_cursor = kGlyphEndKey;
  scores.entering = true;
  scores.input_delay = kNameEntryDelay;
  // Kept at once, and again when it is named: a crash must not lose it. When it
  // cannot be, the ranking scene that follows tells the player first.
  saved_or_noticed(*scores.game, SavedFile::Ranking, save_score_file(scores));
  return true;
}
