// Cards a test lays out on a player's side, for the battle and the CPU suites
// alike: a card in a field cell, and a falling card.
#pragma once

#include <cstdint>

#include "battle/card.h"
#include "battle/player.h"

// The card is and shows the suit and number, at the cell, in the state.
inline Card& set_card(Card& card, int column, int row, int suit, int number, int32_t state) {
  card.shown_suit = card.suit = suit;
  card.shown_number = card.number = number;
  card.column = column;
  card.row = row;
  card.state = state;
  return card;
}

// The field cell holds a card of the suit and number.
inline Card& put_field_card(Player& player, int column, int row, int suit, int number) {
  return set_card(player.field[column][row], column, row, suit, number, kCardInField);
}

// A fresh card of the suit and number appended to the player's falling cards
// at the cell, not controlled and not yet moving down; the caller keeps the
// list lowest first.
inline Card& add_falling(Player& player, int column, int row, int suit = 2, int number = 9) {
  Card& card = player.falling[player.falling_count++];
  card = Card{};
  return set_card(card, column, row, suit, number, kCardFalling);
}
