#include "shell/state_dump.h"

#include <sstream>

#include "battle/card.h"
#include "battle/player.h"
#include "shell/game_state.h"

namespace {

void write_card(std::ostringstream& out, const Card& c) {
  out << "{\"suit\":" << c.suit << ",\"number\":" << c.number << ",\"shown_suit\":" << c.shown_suit
      << ",\"shown_number\":" << c.shown_number << ",\"spawn_column\":" << c.spawn_column << "}";
}

void write_player(std::ostringstream& out, const Player& p) {
  out << "{\"side\":" << p.side << ",\"input_source\":" << p.input_source << ",\"handicap\":" << p.handicap
      << ",\"input_bits\":" << static_cast<int>(p.input_bits) << "}";
}

}  // namespace

std::string dump_game_state_json(const GameState& game) {
  std::ostringstream out;
  out << "{\"edition\":\"" << game.edition.name << "\",\"scene\":" << game.scene << ",\"frame\":" << game.frame
      << ",\"mode\":" << game.mode << ",\"stage\":" << game.stage << ",\"difficulty\":" << game.difficulty
      << ",\"match_seed\":" << game.match_seed << ",\"unlocked_count\":" << game.unlocked_count
      << ",\"music_volume\":" << game.music_volume << ",\"se_volume\":" << game.se_volume
      << ",\"windowed\":" << (game.windowed ? "true" : "false");
  out << ",\"deck\":[";
  for (int i = 0; i < 520; ++i) {
    if (i) out << ",";
    write_card(out, game.deck[i]);
  }
  out << "],\"players\":[";
  for (int i = 0; i < 2; ++i) {
    if (i) out << ",";
    write_player(out, game.players[i]);
  }
  out << "]}";
  return out.str();
}
