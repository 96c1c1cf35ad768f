// The shared deck: 520 dealt cards in the game's 1024-entry array, which
// both players read in the same order, each from its own position.
#pragma once

#include <cstdint>

struct Card;
struct BattleContext;
struct Player;

// Each of the 52 cards ten times: twice for each of the five spawn columns.
constexpr int32_t kDealtCards = 520;
// A pass over the deck also reads the twenty empty entries after the dealt
// cards before it starts again at entry 0.
constexpr int32_t kDeckReadWrap = 540;
constexpr int32_t kShuffleSwaps = 2080;

// Deal the 520 cards in order, then shuffle them with 2 x 2080 draws.
void build_deck(BattleContext& game);
// The deal alone (the first half of build_deck).
void deal_deck(Card* deck);

// The deck entry at the player's read position, without advancing it.
const Card& deck_card_at_position(const Player& player);
// Copy the entry at deck_pos into a queue slot (picture, rule and spawn
// column fields) and advance deck_pos, wrapping at 540.
void read_deck_card(Player& player, Card& slot);
