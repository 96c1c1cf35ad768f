// The card record shared by the deck, fields, falling lists, the next queue
// and the scripted card list.
#pragma once

#include <cstdint>

// Values of shown_suit and suit; 1..4 are the four ordinary suits.
enum CardSuit : int32_t {
  kSuitEmpty = 0,
  kSuitFirst = 1,
  kSuitLast = 4,
  kSuitGarbage = 5,
  kSuitWild = 6,
  kSuitVanishing = 7,
  kSuitMarked = 8,
  kSuitBlocker = 9,
  kSuitDisguised = 10,  // only ever a shown suit
};

// Card numbers: 1..13 are the ranks (1 = ace).
constexpr int32_t kNumberAce = 1;
constexpr int32_t kNumberKing = 13;
constexpr int32_t kNumberGarbage = 15;
constexpr int32_t kNumberVanishing = 16;

// Values of Card::state.
enum CardState : int32_t {
  kCardInDeck = 0,
  kCardInQueue = 1,
  kCardFalling = 2,
  kCardInField = 3,
  kCardFrozen = 4,
};

// plan_row of a card the CPU has no plan for.
constexpr int32_t kNoPlanRow = 20;

// Values of Card::walk_direction.
enum WalkDirection : int32_t { kWalkRight = 0, kWalkLeft = 1 };

struct Card {
  int32_t shown_suit;    // as drawn; 0 = nothing drawn
  int32_t shown_number;  // as drawn; 0 = nothing drawn
  int32_t spawn_column;
  int32_t suit;    // rule suit; 0 = empty cell or slot
  int32_t number;  // rule number
  int32_t variant;
  int32_t column;
  int32_t row;
  int32_t fall_offset;
  bool controlled;
  int32_t fall_timer;
  int32_t fall_period;
  int32_t anim_counter;
  int32_t state;
  int32_t queue_target_y;
  int32_t queue_y;  // the queue's slide: drawn height of the card in its slot
  int32_t queue_clip;
  int32_t plan_weight;
  int32_t plan_column;
  int32_t plan_row;
  int32_t walk_direction;  // a walking doll or possessed card's way along its row
  bool false_face;         // a falling card that already wears a false face
};

// Element constructor of every card array: all fields zero.
void construct_card(Card& card);
// Every field, controlled included.
void copy_card(const Card& source, Card& destination);
