/*
 * Resets and copies card records by whole-record assignment.
 */
#include "battle/card.h"

void construct_card(Card& card) { card = Card{}; }

void copy_card(const Card& source, Card& destination) { destination = source; }
