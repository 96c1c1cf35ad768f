#include "battle/hand.h"

#include "battle/card.h"

namespace {

bool ordinary_suit(int32_t suit) { return suit >= kSuitFirst && suit <= kSuitLast; }

// The counts the decision reads. Singles, pairs and trios only cover the
// numbers up to where the run scan stopped, which the decision relies on.
struct RowCounts {
  bool flush = false;
  int32_t wild = 0;
  int32_t singles = 0;
  int32_t pairs = 0;
  int32_t trios = 0;
  bool four = false;
  bool five = false;
  bool straight = false;
  bool ace_high = false;
};

// Conditions shared by the flush and the plain decision.
bool five_kind(const RowCounts& c) {
  return c.five || (c.four && c.wild == 1) || (c.trios >= 1 && c.wild == 2) ||
         (c.pairs >= 1 && c.wild == 3) || (c.singles >= 1 && c.wild == 4);
}
bool four_kind(const RowCounts& c) {
  return c.four || (c.trios >= 1 && c.wild == 1) || (c.pairs >= 1 && c.wild == 2) ||
         (c.singles >= 1 && c.wild == 3);
}
bool full_house(const RowCounts& c) {
  return (c.pairs >= 1 && c.trios >= 1) || (c.pairs == 2 && c.wild == 1);
}
bool three_kind(const RowCounts& c) {
  return c.trios >= 1 || (c.pairs >= 1 && c.wild == 1) || (c.singles >= 1 && c.wild == 2);
}
bool two_pair(const RowCounts& c) { return c.pairs == 2; }
bool one_pair(const RowCounts& c) { return c.pairs >= 1 || (c.singles >= 1 && c.wild == 1); }

int32_t decide(const RowCounts& c) {
  if (c.flush) {
    if (c.ace_high || c.wild == 5) return kRoyalStraightFlush;
    if (five_kind(c)) return kFlushFiveOfAKind;
    if (c.straight) return kStraightFlush;
    if (four_kind(c)) return kFlushFourOfAKind;
    if (full_house(c)) return kFlushFullHouse;
    if (three_kind(c)) return kFlushThreeOfAKind;
    if (two_pair(c)) return kFlushTwoPair;
    if (one_pair(c)) return kFlushOnePair;
    return kFlush;
  }
  if (five_kind(c)) return kFiveOfAKind;
  if (four_kind(c)) return kFourOfAKind;
  if (full_house(c)) return kFullHouse;
  if (c.ace_high) return kAceHighStraight;
  if (c.straight) return kStraight;
  if (three_kind(c)) return kThreeOfAKind;
  if (two_pair(c)) return kTwoPair;
  if (one_pair(c)) return kOnePair;
  return kNoHand;
}

}  // namespace

HandClass classify_hand(const Card* const (&row)[kHandCards]) {
  RowCounts c;

  // A leading wild card lends the row the suit of the first card that is not
  // wild; only an all-wild row is a flush without a suit.
  int32_t flush_suit = 0;
  const int32_t first = row[0]->suit;
  if (ordinary_suit(first)) {
    c.flush = true;
    flush_suit = first;
  } else if (first == kSuitWild) {
    c.flush = true;
    for (int32_t col = 1; col < kHandCards; ++col) {
      const int32_t suit = row[col]->suit;
      if (suit == kSuitWild) continue;
      c.flush = ordinary_suit(suit);
      flush_suit = suit;
      break;
    }
  }

  int32_t histogram[kNumberKing + 1] = {};
  for (int32_t col = 0; col < kHandCards; ++col) {
    const Card& card = *row[col];
    if (card.suit == kSuitBlocker) return {kNoHand, c.wild};
    if (card.suit == kSuitWild) {
      ++c.wild;
    } else if (card.suit != flush_suit) {
      c.flush = false;
    }
    if (card.suit != kSuitGarbage && card.number >= kNumberAce && card.number <= kNumberKing)
      ++histogram[card.number];
  }

  // Wild cards fill the gaps of a run; a broken run gives them all back.
  int32_t run = 0;
  int32_t wild_left = c.wild;
  for (int32_t n = kNumberAce; n <= kNumberKing; ++n) {
    const int32_t h = histogram[n];
    if (h == 1) {
      ++c.singles;
      ++run;
    } else if (run > 0 && wild_left > 0) {
      --wild_left;
      ++run;
    } else {
      run = 0;
      wild_left = c.wild;
    }
    if (h == 2) ++c.pairs;
    if (h == 3) ++c.trios;
    if (h == 4) {
      c.four = true;
      break;
    }
    if (h == 5) {
      c.five = true;
      break;
    }
    if (run == 5) {
      c.straight = true;
      break;
    }
  }

  // A run ending at the king may go on as the ace (ace-high) or wrap through
  // the ace into the low numbers.
  const int32_t reach = wild_left + run;
  if (reach == 4) {
    c.ace_high = histogram[kNumberAce] == 1;
  } else if (reach >= 5 && run != 5) {
    c.ace_high = true;
  } else if (run > 0) {
    int32_t spare = wild_left;
    bool wraps = true;
    for (int32_t n = kNumberAce; n <= 5 - run; ++n) {
      if (histogram[n] == 1) continue;
      if (spare == 0) {
        wraps = false;
        break;
      }
      --spare;
    }
    if (wraps) c.straight = true;
  }

  return {decide(c), c.wild};
}
