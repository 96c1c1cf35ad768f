// The ranking scene: the high scores of one character and difficulty at a
// time, browsed by either player, and, right after a run that made it into
// the table, player 0 naming the new entry on the glyph grid.
#include <algorithm>

#include "battle/input.h"
#include "battle/player.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/menu.h"
#include "shell/replay_menus.h"
#include "shell/save_notice.h"
#include "shell/score_table.h"

namespace {

using namespace menu;

// Browsing moves play kSoundSwitch, lighter than the menus' bubble.
constexpr int32_t kBrowseDelay = 10;
constexpr int32_t kGlyphMoveDelay = 10;
constexpr int32_t kNameActionDelay = 20;
constexpr int32_t kTitleCooldown = 30;
// Only "below 0" matters; stopping here keeps a scene left open for years
// from wrapping round.
constexpr int32_t kDelayFloor = -1;

constexpr int32_t kGlyphRows = 8;
constexpr int32_t kGlyphColumns = 10;
constexpr int32_t kGlyphStep = 20;

// Header words as glyph codes: Score Ranking, and Rank In with two marks.
constexpr int32_t kWordScore[] = {58, 12, 24, 27, 14};
constexpr int32_t kWordRanking[] = {57, 10, 23, 20, 18, 23, 16};
constexpr int32_t kWordRank[] = {57, 10, 23, 20};
constexpr int32_t kWordIn[] = {48, 23};

constexpr int32_t kHeaderY = 10;
constexpr int32_t kPlateX = 240;
constexpr int32_t kLabelX = 560;
constexpr int32_t kPlateY = 60;
constexpr int32_t kFirstPlaceY = 150;
constexpr int32_t kPlaceStep = 40;
constexpr int32_t kPlaceNumberX = 105;
constexpr int32_t kNameX = 200;
constexpr int32_t kNameStep = 30;
constexpr int32_t kScoreLastDigitX = 655;
constexpr int32_t kScoreDigits = 9;
constexpr int32_t kScoreShownMax = 999999999;
constexpr int32_t kContinuesX = 675;

constexpr int32_t glyph_row_y(int32_t row) { return row == 0 ? 494 : 158 + 42 * row; }

int32_t glyph_picture(const GameState& game, int32_t glyph) { return picture(game, kPicGlyphs, glyph); }

void draw_glyph(const GameState& game, int32_t x, int32_t y, int32_t glyph, bool plain = true) {
  draw_dimmed_unless(plain, x, y, glyph_picture(game, glyph));
}

template <int32_t N>
void draw_word(const GameState& game, int32_t x, int32_t y, const int32_t (&glyphs)[N]) {
  for (int32_t i = 0; i < N; ++i) draw_glyph(game, x + kGlyphStep * i, y, glyphs[i]);
}

int32_t difficulty_count(const GameState& game) { return score_file_layout(game.edition).difficulties; }

// Rows run over the unlocked characters only.
int32_t browsable_rows(const GameState& game) {
  return std::clamp(game.unlocked_count, 1, game.edition.unlock_order_length);
}

bool showable(const ScoreTable& t) {
  const GameState& game = *t.game;
  return t.row >= 0 && t.row < game.edition.unlock_order_length && t.difficulty >= 0 &&
         t.difficulty < difficulty_count(game);
}

// The difficulty label and the name plate of the row's character.
void draw_labels(const ScoreTable& t) {
  const GameState& game = *t.game;
  DrawImage(kLabelX, kPlateY, picture(game, kPicDifficultySmall, t.difficulty), 1);
  DrawImage(kPlateX, kPlateY, picture(game, kPicNamePlates, game.unlock_order[t.row]), 1);
}

// One place of the table at height y; `name_cursor` (or -1) is the glyph
// drawn plainly while the others are dimmed, -1 drawing the whole name plainly.
void draw_place(const ScoreTable& t, int32_t place, int32_t y, int32_t name_cursor) {
  const GameState& game = *t.game;
  const int32_t number = place + 1;
  draw_glyph(game, kPlaceNumberX, y, number / 10 % 10);
  draw_glyph(game, kPlaceNumberX + kGlyphStep, y, number % 10);
  const int32_t* const name = t.names[t.row][t.difficulty][place];
  for (int32_t i = 0; i < kScoreNameLength; ++i)
    draw_glyph(game, kNameX + kNameStep * i, y, valid_glyph(name[i]), name_cursor < 0 || i == name_cursor);
  // Nine digits hold any score a run can reach; one that could not be shown
  // whole stays at the top rather than losing its leading digits.
  int32_t score = std::clamp(t.scores[t.row][t.difficulty][place], 0, kScoreShownMax);
  for (int32_t k = 0; k < kScoreDigits; ++k) {
    draw_glyph(game, kScoreLastDigitX - kGlyphStep * k, y, score % 10);
    score /= 10;
  }
  draw_glyph(game, kContinuesX, y, std::max(t.continues[t.row][t.difficulty][place], 0) % 10);
}

uint8_t poll_as_own_pad(Player& player, int32_t source) {
  player.input_source = source;
  // A menu's keys never belong in a match's recording.
  player.recording = false;
  poll_player_input(player);
  return player.input_bits;
}

void count_down(int32_t& delay) { delay = std::max(delay - 1, kDelayFloor); }

void wrap_into(int32_t& value, int32_t count) {
  if (value < 0) value = count - 1;
  if (value > count - 1) value = 0;
}

// Takes the name back by one glyph, leaving a blank there.
void erase_last_glyph(ScoreTable& t, int32_t* name) {
  t.name_cursor = std::max(t.name_cursor - 1, 0);
  name[t.name_cursor] = kGlyphBlank;
}

bool has_entry_to_name(const ScoreTable& t) { return showable(t) && t.new_place >= 0 && t.new_place < kScorePlaces; }

void draw_name_entry(const ScoreTable& t) {
  const GameState& game = *t.game;
  if (!game.draw_frame || !has_entry_to_name(t)) return;
  draw_word(game, 300, kHeaderY, kWordRank);
  draw_word(game, 400, kHeaderY, kWordIn);
  draw_glyph(game, 460, kHeaderY, kGlyphRankingMark);
  draw_glyph(game, 480, kHeaderY, kGlyphRankingMark);
  draw_labels(t);
  draw_place(t, t.new_place, kFirstPlaceY, t.name_cursor);
  for (int32_t row = 0; row < kGlyphRows; ++row)
    for (int32_t column = 0; column < kGlyphColumns; ++column) {
      const int32_t glyph = row * kGlyphColumns + column;
      draw_glyph(game, 250 + 30 * column, glyph_row_y(row), glyph, glyph == t.glyph_cursor);
    }
}

}  // namespace

void draw_score_table(const ScoreTable& t) {
  const GameState& game = *t.game;
  if (!game.draw_frame || !showable(t)) return;
  draw_word(game, 270, kHeaderY, kWordScore);
  draw_word(game, 390, kHeaderY, kWordRanking);
  draw_labels(t);
  for (int32_t p = 0; p < kScorePlaces; ++p) draw_place(t, p, kFirstPlaceY + kPlaceStep * p, -1);
}

void browse_score_table(ScoreTable& t) {
  GameState& game = *t.game;
  count_down(t.input_delay);
  for (int32_t k = 0; k < 2; ++k) {
    const uint8_t bits = poll_as_own_pad(game.players[k], k == 0 ? kSourcePad1 : kSourcePad2);
    if (t.input_delay >= 0) continue;
    bool moved = false;
    if (bits & kInputUp) {
      t.row -= 1;
      moved = true;
    } else if (bits & kInputDown) {
      t.row += 1;
      moved = true;
    }
    wrap_into(t.row, browsable_rows(game));
    if (bits & kInputLeft) {
      t.difficulty -= 1;
      moved = true;
    } else if (bits & kInputRight) {
      t.difficulty += 1;
      moved = true;
    }
    // Wrapped before a Cancel on the same frame can leave, so the next visit
    // never starts outside the table.
    wrap_into(t.difficulty, difficulty_count(game));
    if (moved) {
      play_sound(game, kSoundSwitch);
      t.input_delay = kBrowseDelay;
    }
    if (bits & kInputCancel) {
      play_sound(game, kSoundBack);
      game.scene = game.scene_id(Scene::Title);
      game.cursor = 0;
      game.frame = 0;
      game.input_cooldown = kTitleCooldown;
      return;
    }
  }
}

bool edit_high_score_name(ScoreTable& t) {
  GameState& game = *t.game;
  if (!has_entry_to_name(t)) {
    // Nothing to name: show the table instead of writing outside it.
    t.entering = false;
    return false;
  }
  t.name_cursor = std::clamp(t.name_cursor, 0, kScoreNameLength);
  if (t.glyph_cursor < 0 || t.glyph_cursor >= kGlyphCodes) t.glyph_cursor = kGlyphEndKey;
  int32_t* const name = t.names[t.row][t.difficulty][t.new_place];

  draw_name_entry(t);
  count_down(t.input_delay);
  const uint8_t bits = poll_as_own_pad(game.players[0], kSourcePad1);
  if (t.input_delay >= 0) return false;

  if (move_glyph_cursor_by_input(game, bits, t.glyph_cursor)) t.input_delay = kGlyphMoveDelay;
  // A full name leaves nothing to do but finish it.
  if (t.name_cursor == kScoreNameLength) t.glyph_cursor = kGlyphEndKey;

  if (bits & kInputDecide) {
    t.input_delay = kNameActionDelay;
    play_sound(game, kSoundChoose);
    switch (t.glyph_cursor) {
      case kGlyphEndKey:
        t.last_name_length = t.name_cursor;
        std::copy_n(name, kScoreNameLength, t.last_name);
        t.entering = false;
        saved_or_noticed(game, SavedFile::Ranking, save_score_file(t));
        return true;
      case kGlyphDeleteKey:
        erase_last_glyph(t, name);
        break;
      case kGlyphSpaceKey:
        name[t.name_cursor] = kGlyphBlank;
        t.name_cursor += 1;
        break;
      default:
        name[t.name_cursor] = t.glyph_cursor;
        t.name_cursor += 1;
        break;
    }
  }
  if (bits & kInputCancel) {
    play_sound(game, kSoundBack);
    t.input_delay = kNameActionDelay;
    erase_last_glyph(t, name);
  }
  if (bits & kInputPause) {
    t.input_delay = kNameActionDelay;
    t.glyph_cursor = kGlyphEndKey;
  }
  return false;
}

void GameState::run_ranking_scene() {
  draw_dimmed_background(*this);
  ScoreTable& t = *scores;
  // A ranking that could not be kept, on entering or on naming, is told over
  // the entry or the table before either takes a key.
  if (step_save_notice(*this) == SaveNoticeStep::Holding) {
    if (t.entering)
      draw_name_entry(t);
    else
      draw_score_table(t);
    draw_save_notice(*this);
    return;
  }
  if (t.entering) {
    edit_high_score_name(t);
    return;
  }
  // A row left from a visit with more characters, or a value from nowhere,
  // starts the browsing at the first table rather than outside the tables.
  if (t.row < 0 || t.row >= browsable_rows(*this)) t.row = 0;
  if (t.difficulty < 0 || t.difficulty >= difficulty_count(*this)) t.difficulty = 0;
  browse_score_table(t);
  draw_score_table(t);
}
