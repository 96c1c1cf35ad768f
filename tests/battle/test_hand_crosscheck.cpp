// The classifier checked against a second one, written afresh from the hand
// rules, over a fixed sample of rows. Every future change to the classifier
// is checked the same way: the sample is drawn from a local generator with a
// constant seed, so it is the same rows on every run and every machine.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "battle/card.h"
#include "battle/hand.h"

namespace {

// ---- The second classifier ---------------------------------------------------
// One step per rule, in the order the rules give them; it reads nothing but
// the rule suit and number of each card.

struct Face {
  int32_t suit;
  int32_t number;
};
using Row = std::array<Face, kHandCards>;

// The scratch values of one row, as the rules name them.
struct Reading {
  bool blocked = false;
  bool flush = false;
  int32_t wilds = 0;
  std::array<int32_t, 14> held{};  // held[n]: cards of number n, 1..13
  int32_t singles = 0, pairs = 0, trios = 0;
  bool four = false, five = false, straight = false, ace_high = false;
};

constexpr bool plain_suit(int32_t suit) { return suit >= 1 && suit <= 4; }

// The suit a flush would be of, and whether the row can be one at all.
void find_flush_candidate(const Row& row, Reading& r, int32_t& candidate) {
  candidate = 0;
  r.flush = false;
  if (plain_suit(row[0].suit)) {
    candidate = row[0].suit;
    r.flush = true;
    return;
  }
  if (row[0].suit != kSuitWild) return;
  for (int32_t col = 1; col < kHandCards; ++col) {
    if (row[col].suit == kSuitWild) continue;
    candidate = row[col].suit;
    r.flush = plain_suit(candidate);
    return;
  }
  r.flush = true;  // five wild cards: a flush of no suit
}

void pass_over_cards(const Row& row, Reading& r, int32_t candidate) {
  for (const Face& card : row) {
    if (card.suit == kSuitBlocker) {
      r.blocked = true;
      return;
    }
    if (card.suit == kSuitWild) {
      r.wilds += 1;
    } else if (card.suit != candidate) {
      r.flush = false;
    }
    if (card.suit != kSuitGarbage && card.number >= 1 && card.number <= 13) r.held[card.number] += 1;
  }
}

// Returns the run length and the wild cards left where the scan ended.
void scan_runs(Reading& r, int32_t& run, int32_t& wilds_left) {
  run = 0;
  wilds_left = r.wilds;
  for (int32_t n = 1; n <= 13; ++n) {
    const int32_t h = r.held[n];
    if (h == 1) {
      r.singles += 1;
      run += 1;
    } else if (run > 0 && wilds_left > 0) {
      wilds_left -= 1;
      run += 1;
    } else {
      run = 0;
      wilds_left = r.wilds;
    }
    switch (h) {
      case 2:
        r.pairs += 1;
        break;
      case 3:
        r.trios += 1;
        break;
      case 4:
        r.four = true;
        return;
      case 5:
        r.five = true;
        return;
      default:
        break;
    }
    r.straight = run == 5;
    if (r.straight) return;
  }
}

void test_past_the_king(Reading& r, int32_t run, int32_t wilds_left) {
  const int32_t t = wilds_left + run;
  if (t == 4) {
    r.ace_high = r.held[1] == 1;
    return;
  }
  if (t >= 5 && run != 5) {
    r.ace_high = true;
    return;
  }
  if (run <= 0) return;
  int32_t spare = wilds_left;
  for (int32_t n = 1; n <= 5 - run; ++n) {
    if (r.held[n] == 1) continue;
    if (spare == 0) return;
    spare -= 1;
  }
  r.straight = true;
}

// The first rule that holds names the hand.
struct Rule {
  int32_t hand;
  bool holds;
};

int32_t decide_hand(const Reading& r) {
  const int32_t w = r.wilds;
  const bool five = r.five || (r.four && w == 1) || (r.trios >= 1 && w == 2) || (r.pairs >= 1 && w == 3) ||
                    (r.singles >= 1 && w == 4);
  const bool four =
      r.four || (r.trios >= 1 && w == 1) || (r.pairs >= 1 && w == 2) || (r.singles >= 1 && w == 3);
  const bool full = (r.pairs >= 1 && r.trios >= 1) || (r.pairs == 2 && w == 1);
  const bool three = r.trios >= 1 || (r.pairs >= 1 && w == 1) || (r.singles >= 1 && w == 2);
  const bool two = r.pairs == 2;
  const bool one = r.pairs >= 1 || (r.singles >= 1 && w == 1);
  const Rule flush_rules[] = {
      {kRoyalStraightFlush, r.ace_high || w == 5},
      {kFlushFiveOfAKind, five},
      {kStraightFlush, r.straight},
      {kFlushFourOfAKind, four},
      {kFlushFullHouse, full},
      {kFlushThreeOfAKind, three},
      {kFlushTwoPair, two},
      {kFlushOnePair, one},
      {kFlush, true},
  };
  const Rule other_rules[] = {
      {kFiveOfAKind, five},
      {kFourOfAKind, four},
      {kFullHouse, full},
      {kAceHighStraight, r.ace_high},
      {kStraight, r.straight},
      {kThreeOfAKind, three},
      {kTwoPair, two},
      {kOnePair, one},
      {kNoHand, true},
  };
  for (const Rule& rule : r.flush ? std::span<const Rule>(flush_rules) : std::span<const Rule>(other_rules)) {
    if (rule.holds) return rule.hand;
  }
  return kNoHand;
}

HandClass reference_class(const Row& row) {
  Reading r;
  int32_t candidate = 0;
  find_flush_candidate(row, r, candidate);
  pass_over_cards(row, r, candidate);
  if (r.blocked) return {kNoHand, r.wilds};
  int32_t run = 0;
  int32_t wilds_left = 0;
  scan_runs(r, run, wilds_left);
  test_past_the_king(r, run, wilds_left);
  return {decide_hand(r), r.wilds};
}

// ---- The sample ------------------------------------------------------------------

// A small generator of the test's own (not the game's), so the sample never
// moves with the game's draws.
class Sampler {
 public:
  explicit Sampler(uint64_t seed) : state_(seed) {}
  // 0..n-1.
  int32_t below(int32_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<int32_t>(state_ % static_cast<uint64_t>(n));
  }

 private:
  uint64_t state_;
};

constexpr uint64_t kSampleSeed = 0x4b56524e31323121ull;
constexpr int32_t kSampleRows = 60000;

// Rows lean toward what makes hands: numbers from a narrow window (which may
// wrap past the king), one suit for most of the row, and now and then a
// special card: wild, garbage (plain or numbered), blocker, vanishing or
// marked. Any card may be disguised: its shown fields lie, its rule fields
// stay.
Row draw_row(Sampler& s) {
  const int32_t window = 1 + s.below(13);
  const int32_t width = 3 + s.below(6);
  const int32_t main_suit = 1 + s.below(4);
  const int32_t one_suit_per_mille = s.below(2) == 0 ? 900 : 300;
  const int32_t special_per_mille = s.below(3) == 0 ? 0 : 60 + s.below(400);
  Row row{};
  for (Face& card : row) {
    const int32_t number = (window - 1 + s.below(width)) % 13 + 1;
    card = {s.below(1000) < one_suit_per_mille ? main_suit : 1 + s.below(4), number};
    if (s.below(1000) >= special_per_mille) continue;
    switch (s.below(7)) {
      case 0:
      case 1:
        card = {kSuitWild, kNumberGarbage};
        break;
      case 2:
        card = {kSuitGarbage, kNumberGarbage};
        break;
      case 3:
        card = {kSuitGarbage, number};  // the boss boards' numbered garbage
        break;
      case 4:
        card = {kSuitBlocker, s.below(2) == 0 ? kNumberGarbage : number};
        break;
      case 5:
        card = {kSuitVanishing, kNumberVanishing};
        break;
      default:
        card = {kSuitMarked, number};
        break;
    }
  }
  return row;
}

HandClass classify_in_game(const Row& faces, Sampler& s) {
  std::array<Card, kHandCards> cards{};
  for (int32_t i = 0; i < kHandCards; ++i) {
    Card& card = cards[i];
    card.suit = faces[i].suit;
    card.number = faces[i].number;
    const bool disguised = s.below(8) == 0;
    card.shown_suit = disguised ? kSuitDisguised : card.suit;
    card.shown_number = disguised ? kNumberGarbage : card.number;
    card.state = kCardInField;
  }
  const Card* const row[kHandCards] = {&cards[0], &cards[1], &cards[2], &cards[3], &cards[4]};
  return classify_hand(row);
}

std::string describe(const Row& row) {
  std::string out;
  for (const Face& f : row) out += std::to_string(f.suit) + "-" + std::to_string(f.number) + " ";
  return out;
}

TEST(HandCrossCheck, AgreesWithASecondClassifierOverAFixedSampleOfRows) {
  Sampler s(kSampleSeed);
  std::array<int32_t, kHandCount + 1> seen{};  // the last entry counts rows with no hand
  int32_t disagreements = 0;
  for (int32_t i = 0; i < kSampleRows; ++i) {
    const Row row = draw_row(s);
    const HandClass want = reference_class(row);
    const HandClass got = classify_in_game(row, s);
    seen[want.hand == kNoHand ? kHandCount : want.hand] += 1;
    if (got.hand == want.hand && got.wild_count == want.wild_count) continue;
    if (++disagreements <= 10) {
      ADD_FAILURE() << "row " << i << ": " << describe(row) << "classified " << got.hand << " with "
                    << got.wild_count << " wild, the rules give " << want.hand << " with " << want.wild_count;
    }
  }
  EXPECT_EQ(disagreements, 0);
  // The sample is only worth its time while it reaches every hand.
  for (int32_t hand = 0; hand <= kHandCount; ++hand) EXPECT_GT(seen[hand], 0) << "no row of hand " << hand;
}

}  // namespace
