// Cards a test lays out on a player's side, for the battle and the CPU suites
// alike: a card in a field cell, and a falling card.
#pragma once

#include "battle/card.h"
#include "battle/player.h"

// The field cell holds a card of the suit and number.
inline Card& put_field_card(Player& player, int column, int row, int suit, int number) {
  Card& cell = player.field[column][row];
  cell.shown_suit = cell.suit = suit;
  cell.shown_number = cell.number = number;
  cell.column = column;
  cell.row = row;
  cell.state = kCardInField;
  return cell;
}

// A fresh card of the suit and number appended to the player's falling cards
// at the cell, not controlled and not yet moving down; the caller keeps the
// list lowest first.
inline Card& add_falling(Player& player, int column, int row, int suit = 2, int number = 9) {
  Card& card = player.falling[player.falling_count++];
  card = Card{};
  card.shown_suit = card.suit = suit;
  card.shown_number = card.number = number;
  card.column = column;
  card.row = row;
  card.state = kCardFalling;
  return card;
}
