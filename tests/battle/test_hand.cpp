/*
 * Checks the hand classifier against a fixed table of five-card rows, each giving the hand it
 * should name and the number of wild cards it should report. classify turns a table row into five
 * Card values and passes pointers to them, in table order, to classify_hand. The single test walks
 * every row and labels any mismatch with the row's name. The rows cover plain and flush hands,
 * straights that wrap past the king, wild cards that fill ranks or runs, and special suits that
 * leave a row with no hand.
 */
#include <gtest/gtest.h>

#include <array>

#include "battle/card.h"
#include "battle/hand.h"

namespace {

// A card as the table writes it: only its suit and number, with every other Card field left to
// classify.
struct C {
  int32_t suit, number;
};

// Shorthand for whole cards, so a row can place a wild or garbage card in any column.
constexpr C W{kSuitWild, 15};
constexpr C G{kSuitGarbage, 15};
constexpr C G5{kSuitGarbage, 5};  // the boss boards' numbered garbage

// One table entry: the label printed on failure, the five cards from left to right, and the
// expected hand and wild count.
struct Row {
  const char* name;
  std::array<C, 5> cards;
  int32_t hand;
  int32_t wild;
};

// Each card's rule and shown fields both get the row's values, so the result is the same whichever
// pair classify_hand reads; the value-initialised array leaves every other Card field zero.
HandClass classify(const std::array<C, 5>& cs) {
  std::array<Card, 5> cards{};
  for (size_t i = 0; i < 5; ++i) {
    cards[i].suit = cards[i].shown_suit = cs[i].suit;
    cards[i].number = cards[i].shown_number = cs[i].number;
  }
  // Order is kept as written: "wild then garbage" expects a pair, while "garbage leads" expects no
  // hand from a similar row.
  const Card* const row[5] = {&cards[0], &cards[1], &cards[2], &cards[3], &cards[4]};
  return classify_hand(row);
}

// Expected wild counts follow the rows: "wild and a pair" (W, 4, 4, 9, Q) is three of a kind with
// 1 wild, and "four wild and garbage" still reports 4 wild while naming no hand. "blocker with
// wilds", whose blocker comes first, reports 0.
const Row kRows[] = {
    {"pair", {{{1, 2}, {2, 2}, {1, 5}, {3, 9}, {4, 13}}}, kOnePair, 0},
    {"two pair", {{{1, 2}, {2, 2}, {1, 5}, {3, 5}, {4, 13}}}, kTwoPair, 0},
    {"three", {{{1, 7}, {2, 7}, {3, 7}, {1, 2}, {2, 9}}}, kThreeOfAKind, 0},
    {"full house", {{{1, 7}, {2, 7}, {3, 7}, {1, 2}, {2, 2}}}, kFullHouse, 0},
    {"four", {{{1, 7}, {2, 7}, {3, 7}, {4, 7}, {1, 2}}}, kFourOfAKind, 0},
    {"five", {{{1, 7}, {2, 7}, {3, 7}, {4, 7}, {1, 7}}}, kFiveOfAKind, 0},
    {"flush", {{{1, 2}, {1, 5}, {1, 7}, {1, 9}, {1, 12}}}, kFlush, 0},
    {"flush pair", {{{1, 2}, {1, 2}, {1, 5}, {1, 9}, {1, 12}}}, kFlushOnePair, 0},
    {"flush two pair", {{{1, 2}, {1, 2}, {1, 5}, {1, 5}, {1, 12}}}, kFlushTwoPair, 0},
    {"flush three", {{{3, 7}, {3, 7}, {3, 7}, {3, 2}, {3, 9}}}, kFlushThreeOfAKind, 0},
    {"flush full house", {{{3, 7}, {3, 7}, {3, 7}, {3, 2}, {3, 2}}}, kFlushFullHouse, 0},
    {"flush four", {{{3, 7}, {3, 7}, {3, 7}, {3, 7}, {3, 2}}}, kFlushFourOfAKind, 0},
    {"flush five", {{{4, 7}, {4, 7}, {4, 7}, {4, 7}, {4, 7}}}, kFlushFiveOfAKind, 0},
    {"straight 3-7", {{{1, 3}, {2, 4}, {1, 5}, {3, 6}, {4, 7}}}, kStraight, 0},
    {"straight flush 3-7", {{{2, 7}, {2, 4}, {2, 5}, {2, 6}, {2, 3}}}, kStraightFlush, 0},
    {"A-2-3-4-5", {{{1, 1}, {2, 2}, {1, 3}, {3, 4}, {4, 5}}}, kStraight, 0},
    {"A-2-3-4-5 one suit", {{{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}}}, kStraightFlush, 0},
    {"10-J-Q-K-A", {{{1, 10}, {2, 11}, {1, 12}, {3, 13}, {4, 1}}}, kAceHighStraight, 0},
    {"10-J-Q-K-A one suit", {{{2, 1}, {2, 13}, {2, 12}, {2, 11}, {2, 10}}}, kRoyalStraightFlush, 0},
    {"Q-K-A-2-3", {{{1, 12}, {2, 13}, {1, 1}, {3, 2}, {4, 3}}}, kStraight, 0},
    {"Q-K-A-2-3 one suit", {{{1, 12}, {1, 13}, {1, 1}, {1, 2}, {1, 3}}}, kStraightFlush, 0},
    {"J-Q-K-A-2", {{{1, 11}, {2, 12}, {3, 13}, {4, 1}, {1, 2}}}, kStraight, 0},
    {"K-A-2-3-4", {{{1, 13}, {2, 1}, {3, 2}, {4, 3}, {1, 4}}}, kStraight, 0},
    {"five wild", {{W, W, W, W, W}}, kRoyalStraightFlush, 5},
    {"four wild and a king", {{W, W, {3, 13}, W, W}}, kRoyalStraightFlush, 4},
    {"wild and a pair", {{W, {1, 4}, {2, 4}, {3, 9}, {4, 12}}}, kThreeOfAKind, 1},
    {"three wild and a pair", {{W, W, W, {1, 4}, {2, 4}}}, kFiveOfAKind, 3},
    {"wild fills a straight", {{{1, 3}, {2, 4}, W, {3, 6}, {4, 7}}}, kStraight, 1},
    {"two wild make ace-high", {{{1, 10}, {2, 11}, {3, 12}, W, W}}, kAceHighStraight, 2},
    {"Q K 2 and two wild", {{{1, 12}, {2, 13}, {3, 2}, W, W}}, kThreeOfAKind, 2},
    {"K-A-2-wild-4: a wild card fills a gap but starts no run", {{{1, 13}, {2, 1}, {3, 2}, W, {4, 4}}}, kStraight, 1},
    {"3-4-5 and two wild: the straight comes before three of a kind", {{{1, 3}, {2, 4}, {3, 5}, W, W}}, kStraight, 2},
    {"9-10-J-Q-K: a run of five ending at the king is no ace-high", {{{1, 9}, {2, 10}, {3, 11}, {4, 12}, {1, 13}}}, kStraight, 0},
    {"10-J-wild-K-A: four reached with the ace", {{{1, 10}, {2, 11}, W, {3, 13}, {4, 1}}}, kAceHighStraight, 1},
    {"10-J-Q-K and a wild: the wild is the ace", {{{1, 10}, {2, 11}, {3, 12}, {4, 13}, W}}, kAceHighStraight, 1},
    {"wild, 10-J-Q-K of one suit", {{W, {2, 10}, {2, 11}, {2, 12}, {2, 13}}}, kRoyalStraightFlush, 1},
    {"Q-Q-K-A and a wild: a pair is no part of a run", {{{1, 12}, {2, 12}, {3, 13}, {4, 1}, W}}, kThreeOfAKind, 1},
    {"two pair and a wild", {{W, {1, 4}, {2, 4}, {3, 9}, {4, 9}}}, kFullHouse, 1},
    {"wild in a flush", {{{2, 3}, W, {2, 9}, {2, 11}, {2, 13}}}, kFlushOnePair, 1},
    {"wild then garbage", {{W, G, {1, 2}, {1, 6}, {1, 10}}}, kOnePair, 1},
    {"vanishing card", {{{1, 3}, {1, 3}, {kSuitVanishing, 16}, {1, 8}, {1, 11}}}, kOnePair, 0},
    {"marked card pairs", {{{kSuitMarked, 9}, {1, 9}, {1, 2}, {1, 5}, {1, 12}}}, kOnePair, 0},
    // Rows that score nothing.
    {"four garbage and a card", {{G, G, {1, 5}, G, G}}, kNoHand, 0},
    {"nothing", {{{1, 2}, {2, 5}, {3, 7}, {4, 9}, {1, 12}}}, kNoHand, 0},
    {"Q-K-A-2-9: the wrap needs 3 as well", {{{1, 12}, {2, 13}, {3, 1}, {4, 2}, {1, 9}}}, kNoHand, 0},
    {"four numbered garbage and a real 5", {{G5, G5, {1, 5}, G5, G5}}, kNoHand, 0},
    {"four wild and garbage: no real card", {{W, W, W, W, G}}, kNoHand, 4},
    {"garbage leads", {{G, {1, 2}, {1, 5}, {1, 9}, {1, 12}}}, kNoHand, 0},
    {"blocker", {{{1, 2}, {2, 2}, {kSuitBlocker, 5}, {3, 9}, {4, 13}}}, kNoHand, 0},
    {"blocker with wilds", {{{kSuitBlocker, 1}, W, W, W, W}}, kNoHand, 0},
};

// A single loop with EXPECT rather than ASSERT checks every row even after one fails, and each
// failure message carries the row's name.
TEST(HandTest, ClassifiesRows) {
  for (const Row& row : kRows) {
    const HandClass got = classify(row.cards);
    EXPECT_EQ(got.hand, row.hand) << row.name;
    EXPECT_EQ(got.wild_count, row.wild) << row.name;
  }
}

}  // namespace
