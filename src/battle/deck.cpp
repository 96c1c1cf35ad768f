/*
 * Deals and shuffles the shared deck, then hands its entries out per player. build_deck writes the
 * 520 cards in rank, suit, column and copy order, then swaps identity fields between random entry
 * pairs. read_deck_card copies entries from each player's own deck_pos, so both players read the
 * same sequence at their own pace.
 */
#include "battle/deck.h"

#include <memory>

#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/player.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kSuitsPerNumber = 4;
constexpr int32_t kSpawnColumns = 5;
constexpr int32_t kCopiesPerColumn = 2;
// Ten copies of each card: five spawn columns times two.
constexpr int32_t kCopiesPerCard = kSpawnColumns * kCopiesPerColumn;

// A damaged read position must not reach past the dealt area plus the gap.
int32_t sane_deck_pos(int32_t pos) { return (pos >= 0 && pos < kDeckReadWrap) ? pos : 0; }

}  // namespace

void deal_deck(Card* deck) {
  for (int32_t n = kNumberAce; n <= kNumberKing; ++n)
    for (int32_t s = kSuitFirst; s <= kSuitLast; ++s)
      for (int32_t c = 0; c < kSpawnColumns; ++c)
        for (int32_t k = 0; k < kCopiesPerColumn; ++k) {
          // Index example: the queen (12) of suit 3, column 4, copy 1 lands at ((11 * 4 + 2) * 10)
          // + 2 * 4 + 1 = 469.
          Card& card = deck[((n - 1) * kSuitsPerNumber + (s - 1)) * kCopiesPerCard + 2 * c + k];
          card.shown_suit = s;
          card.suit = s;
          card.shown_number = n;
          card.number = n;
          card.spawn_column = c;
          card.state = kCardInDeck;
        }
}

void build_deck(BattleContext& game) {
  Card* const deck = game.deck;
  deal_deck(deck);

  // Only the identity of a card travels; position and animation fields of the
  // deck entries are never used.
  auto temp = std::make_unique<Card>();
  construct_card(*temp);
  // Each swap exchanges only the six identity fields of entries a and b; when a equals b the entry
  // ends unchanged.
  for (int32_t i = 0; i < kShuffleSwaps; ++i) {
    const int32_t a = RandomUpTo(kDealtCards - 1);
    const int32_t b = RandomUpTo(kDealtCards - 1);
    Card& x = deck[a];
    Card& y = deck[b];
    temp->shown_suit = x.shown_suit;
    temp->suit = x.suit;
    temp->shown_number = x.shown_number;
    temp->number = x.number;
    temp->state = x.state;
    temp->spawn_column = x.spawn_column;
    x.shown_suit = y.shown_suit;
    x.suit = y.suit;
    x.shown_number = y.shown_number;
    x.number = y.number;
    x.state = y.state;
    x.spawn_column = y.spawn_column;
    y.shown_suit = temp->shown_suit;
    y.suit = temp->suit;
    y.shown_number = temp->shown_number;
    y.number = temp->number;
    y.state = temp->state;
    y.spawn_column = temp->spawn_column;
  }
}

// Does not move deck_pos, so the next read_deck_card returns this same entry.
const Card& deck_card_at_position(const Player& player) {
  return player.game->deck[sane_deck_pos(player.deck_pos)];
}

void read_deck_card(Player& player, Card& slot) {
  // A position outside 0..539 reads entry 0, and deck_pos then becomes 1.
  const int32_t pos = sane_deck_pos(player.deck_pos);
  const Card& entry = player.game->deck[pos];
  slot.shown_suit = entry.shown_suit;
  slot.shown_number = entry.shown_number;
  slot.number = entry.number;
  slot.suit = entry.suit;
  slot.spawn_column = entry.spawn_column;
  player.deck_pos = pos + 1;
  // Reading entry 539 sets deck_pos to 540, which wraps to 0.
  if (player.deck_pos >= kDeckReadWrap) player.deck_pos = 0;
}
