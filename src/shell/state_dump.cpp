/*
 * Builds one JSON string for the whole game state in a single ostringstream. dump_game_state_json
 * writes the top-level values, then the deck, then each player through write_player, which nests
 * the field, falling and queue cards through write_card and write_falling. Booleans become the
 * literals true and false. Every other value goes through operator<< without quotes, except the
 * edition name, which is put between quotes as it stands.
 */
#include "shell/state_dump.h"

#include <sstream>

#include "battle/card.h"
#include "battle/player.h"
#include "shell/game_state.h"

namespace {

// Writes one card as a flat object with the same five keys every time, whatever the card holds;
// write_falling is the form for falling cards, with their position and control flag in place of
// the shown face and spawn column.
void write_card(std::ostringstream& out, const Card& c) {
  out << "{\"suit\":" << c.suit << ",\"number\":" << c.number << ",\"shown_suit\":" << c.shown_suit
      << ",\"shown_number\":" << c.shown_number << ",\"spawn_column\":" << c.spawn_column << "}";
}

void write_falling(std::ostringstream& out, const Card& c) {
  out << "{\"suit\":" << c.suit << ",\"number\":" << c.number << ",\"column\":" << c.column << ",\"row\":" << c.row
      << ",\"fall_offset\":" << c.fall_offset << ",\"controlled\":" << (c.controlled ? "true" : "false") << "}";
}

void write_player(std::ostringstream& out, const Player& p) {
  out << "{\"side\":" << p.side << ",\"character\":" << p.character << ",\"input_source\":" << p.input_source
      << ",\"handicap\":" << p.handicap << ",\"score\":" << p.score << ",\"pressure\":" << p.pressure
      << ",\"lives\":" << p.lives << ",\"chain\":" << p.chain << ",\"chain_stock\":" << p.chain_stock
      << ",\"gauge_level\":" << p.gauge_level << ",\"gauge_points\":" << p.gauge_points
      << ",\"pending_rows\":" << p.pending_rows << ",\"time\":" << p.time << ",\"result\":" << p.result
      << ",\"speed_level\":" << p.speed_level << ",\"deck_pos\":" << p.deck_pos
      << ",\"effect_count\":" << p.effect_count;
  // Columns bottom row first: field[column][row].
  out << ",\"field\":[";
  // Each column becomes an inner array of kFieldRows cards, and every slot is written whether or
  // not it holds a card.
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    // The comma goes before every element but the first, the same scheme every list in this file
    // uses.
    if (c) out << ",";
    out << "[";
    for (int32_t r = 0; r < kFieldRows; ++r) {
      if (r) out << ",";
      write_card(out, p.field[c][r]);
    }
    out << "]";
  }
  out << "],\"falling\":[";
  // Only the first falling_count entries are written, so a count of 0 gives an empty array; the
  // queue below always writes all kQueueSlots entries.
  for (int32_t i = 0; i < p.falling_count; ++i) {
    if (i) out << ",";
    write_falling(out, p.falling[i]);
  }
  out << "],\"queue\":[";
  for (int32_t j = 0; j < kQueueSlots; ++j) {
    if (j) out << ",";
    write_card(out, p.queue[j]);
  }
  out << "]}";
}

}  // namespace

std::string dump_game_state_json(const GameState& game) {
  std::ostringstream out;
  out << "{\"edition\":\"" << game.edition.name << "\",\"scene\":" << game.scene << ",\"frame\":" << game.frame
      << ",\"mode\":" << game.mode << ",\"stage\":" << game.stage << ",\"difficulty\":" << game.difficulty
      << ",\"match_seed\":" << game.match_seed << ",\"unlocked_count\":" << game.unlocked_count
      << ",\"music_volume\":" << game.music_volume << ",\"se_volume\":" << game.se_volume
      << ",\"windowed\":" << (game.windowed ? "true" : "false") << ",\"replay_playback\":"
      << (game.replay_playback ? "true" : "false") << ",\"cut_in_freeze\":" << game.cut_in_freeze;
  out << ",\"deck\":[";
  // The deck is written in full, all 520 entries in order.
  for (int i = 0; i < 520; ++i) {
    if (i) out << ",";
    write_card(out, game.deck[i]);
  }
  out << "],\"players\":[";
  // Both players in index order, 0 then 1, each as a nested object from write_player.
  for (int i = 0; i < 2; ++i) {
    if (i) out << ",";
    write_player(out, game.players[i]);
  }
  out << "]}";
  return out.str();
}
