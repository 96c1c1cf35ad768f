#include "battle/card.h"

void construct_card(Card& card) { card = Card{}; }
