#include "cpu/board_evaluators.h"

#include <algorithm>

#include "battle/card.h"
#include "battle/hand.h"
#include "battle/player.h"
#include "battle/scoring.h"
#include "cpu/scratch_field.h"

namespace {

// ---- Row evaluators ----

constexpr int32_t kChainPerAttack = 6;

// The first full scratch row (with the falling cards dropped in) that makes a
// hand; kNoHand when a row that is not full comes first, or none scores.
int32_t first_scoring_scratch_hand(Player& player) {
  build_scratch_field_with_falling(player);
  for (int32_t row = 0; row < kFieldRows; ++row) {
    for (int32_t column = 0; column < kFieldColumns; ++column)
      if (player.scratch[column][row].suit == kSuitEmpty) return kNoHand;
    const HandClass hand = classify_field_row(player.scratch, row);
    if (hand.hand != kNoHand) return hand.hand;
  }
  return kNoHand;
}

// ---- Open-row raters ----
//
// They rate the lowest open row of the real field (index R, Nr cards, Wr of
// them wild) as a future hand, given the coming cards (Wc of them wild): each
// result is (class constant + min(R, cap)) x Nr.
//
// Number positions run 0..16 over 10, J, Q, K, A, 2, ..., K so that 10-J-Q-K-A
// is consecutive: a shown number n (1..13 only) counts at n + 3 and, from 10
// up, also at n - 10. Wild cards count as wild, never at a position.
//
// How the chances are read:
// - A flush is possible while the row's cards other than wild ones show at
//   most one of the suits 1..4 and nothing else (a garbage, marked, blocker,
//   vanishing or disguised card rules it out). That suit is the flush suit; a
//   row of wild cards only may still flush in any of the four, and the best of
//   them counts.
// - A window of five consecutive positions is possible when the row's cards
//   other than wild ones are distinct, all inside it, and the positions it
//   misses can be covered by coming cards of those numbers plus the wild
//   cards in the row and coming. The royal straight flush chance is the
//   window 10..A in the flush suit, every count restricted to that suit; the
//   straight chance is any window in any suit.
// - The multiples count the flush suit's cards in the flush case and every
//   card otherwise; the coming cards of a number count up to the row's free
//   cells (cap 5 - Nr), and every test starts its own caps and counters.
// R is always the open row's own index.

constexpr int32_t kCountValues = 20;  // shown numbers and suits 0..19
constexpr int32_t kPositions = 17;
constexpr int32_t kPositionOfNumber = 3;  // a number n sits at n + 3
constexpr int32_t kLowTen = 10;           // 10..K also sit at n - 10
constexpr int32_t kFirstNumberPosition = 4;  // A, 2, ..., K once each from here
constexpr int32_t kRoyalWindowStart = 0;
constexpr int32_t kLastWindowStart = kPositions - kHandCards;
constexpr int32_t kComingQueueSlots = 8;
// Counts of every suit at once.
constexpr int32_t kAnySuit = 0;

struct CardCounts {
  int32_t by_position_suit[kPositions][kCountValues];
  int32_t by_position[kPositions];
  int32_t by_suit[kCountValues];
  int32_t cards;
  int32_t wild;
};

bool countable(int32_t value) { return value >= 0 && value < kCountValues; }

void count_at_position(CardCounts& counts, int32_t position, int32_t suit) {
  counts.by_position[position] += 1;
  if (countable(suit)) counts.by_position_suit[position][suit] += 1;
}

void count_card(CardCounts& counts, const Card& card) {
  const int32_t suit = card.shown_suit;
  counts.cards += 1;
  if (countable(suit)) counts.by_suit[suit] += 1;
  if (suit == kSuitWild) {
    counts.wild += 1;
    return;
  }
  const int32_t number = card.shown_number;
  if (number < kNumberAce || number > kNumberKing) return;
  count_at_position(counts, number + kPositionOfNumber, suit);
  if (number >= kLowTen) count_at_position(counts, number - kLowTen, suit);
}

int32_t count_at(const CardCounts& counts, int32_t position, int32_t suit) {
  return suit == kAnySuit ? counts.by_position[position] : counts.by_position_suit[position][suit];
}

// What the open row may become, best first.
enum class RowProspect : int32_t {
  RoyalStraightFlushChance,
  FlushFive,
  FlushFour,
  FlushFullHouse,
  FiveOfAKind,
  FourOfAKind,
  StraightChance,
  FullHouse,
  FlushThreeOfAKind,
  FlushTwoPair,
  FlushOnePair,
  Flush,
  ThreeOfAKind,
  TwoPair,
  Nothing,
};

struct ProspectValue {
  int32_t constant;
  int32_t cap;  // of the row index R
};

constexpr ProspectValue kProspectValues[] = {
    {28, 4},   // RoyalStraightFlushChance
    {24, 11},  // FlushFive
    {19, 8},   // FlushFour
    {15, 7},   // FlushFullHouse
    {12, 6},   // FiveOfAKind
    {9, 5},    // FourOfAKind
    {8, 1},    // StraightChance
    {6, 3},    // FullHouse
    {5, 3},    // FlushThreeOfAKind
    {4, 2},    // FlushTwoPair
    {3, 2},    // FlushOnePair
    {2, 1},    // Flush
    {2, 1},    // ThreeOfAKind
    {1, 1},    // TwoPair
    {0, 0},    // Nothing: one pair or less rates 0
};

struct OpenRow {
  int32_t row;  // R
  CardCounts cards;
  CardCounts coming;
  int32_t coming_wild;  // Wc
};

int32_t prospect_value(RowProspect prospect, const OpenRow& open) {
  if (prospect == RowProspect::Nothing) return 0;
  const ProspectValue& v = kProspectValues[static_cast<int32_t>(prospect)];
  return (v.constant + std::min(open.row, v.cap)) * open.cards.cards;
}

bool window_possible(const OpenRow& open, int32_t start, int32_t suit) {
  int32_t held = 0;
  int32_t uncovered = 0;
  for (int32_t position = start; position < start + kHandCards; ++position) {
    const int32_t in_row = count_at(open.cards, position, suit);
    if (in_row > 1) return false;
    if (in_row == 1) {
      held += 1;
    } else if (count_at(open.coming, position, suit) == 0) {
      uncovered += 1;
    }
  }
  const bool every_card_inside = held == open.cards.cards - open.cards.wild;
  return every_card_inside && uncovered <= open.cards.wild + open.coming_wild;
}

bool straight_possible(const OpenRow& open) {
  for (int32_t start = 0; start <= kLastWindowStart; ++start)
    if (window_possible(open, start, kAnySuit)) return true;
  return false;
}

RowProspect multiples_prospect(const OpenRow& open, int32_t suit, bool flush) {
  const int32_t cap = kHandCards - open.cards.cards;
  int32_t threes = 0;
  int32_t pairs = 0;
  int32_t singles = 0;
  for (int32_t position = kFirstNumberPosition; position < kPositions; ++position) {
    const int32_t a = std::min(count_at(open.coming, position, suit), cap) + count_at(open.cards, position, suit);
    if (a == 5) return RowProspect::FlushFive;
    if (a == 4) return RowProspect::FlushFour;
    if (a == 3) threes += 1;
    if (a == 2) pairs += 1;
    if (a == 1) singles += 1;
  }
  const int32_t w = std::min(open.coming_wild, cap) + open.cards.wild;
  if ((threes > 0 && w == 2) || (pairs == 1 && w == 3) || (singles == 1 && w == 4))
    return flush ? RowProspect::FlushFive : RowProspect::FiveOfAKind;
  if ((threes > 0 && w == 1) || (pairs == 1 && w == 2) || (singles == 1 && w == 3))
    return flush ? RowProspect::FlushFour : RowProspect::FourOfAKind;
  if ((pairs > 0 && threes > 0) || (pairs >= 2 && w >= 1))
    return flush ? RowProspect::FlushFullHouse : RowProspect::FullHouse;
  if (threes > 0 || (pairs == 1 && w >= 1) || (singles > 0 && w == 2))
    return flush ? RowProspect::FlushThreeOfAKind : RowProspect::ThreeOfAKind;
  if (pairs >= 2 || (pairs == 1 && w >= 1 && singles > 0))
    return flush ? RowProspect::FlushTwoPair : RowProspect::TwoPair;
  if (!flush) return RowProspect::Nothing;
  if (pairs == 1 || (w >= 1 && singles > 0)) return RowProspect::FlushOnePair;
  return RowProspect::Flush;
}

// The suits the row may still flush in: the one it shows, all four for a row
// of wild cards only, none when it shows two suits or anything else.
int32_t flush_suits(const CardCounts& row, int32_t (&suits)[kSuitLast]) {
  int32_t shown = 0;
  int32_t ordinary = 0;
  for (int32_t suit = kSuitFirst; suit <= kSuitLast; ++suit) {
    if (row.by_suit[suit] == 0) continue;
    suits[shown++] = suit;
    ordinary += row.by_suit[suit];
  }
  if (shown > 1 || ordinary != row.cards - row.wild) return 0;
  if (shown == 1) return 1;
  for (int32_t suit = kSuitFirst; suit <= kSuitLast; ++suit) suits[suit - kSuitFirst] = suit;
  return kSuitLast;
}

int32_t lowest_open_row(const Player& player) {
  for (int32_t row = 0; row < kFieldRows; ++row)
    for (int32_t column = 0; column < kFieldColumns; ++column)
      if (player.field[column][row].shown_suit == kSuitEmpty) return row;
  return -1;
}

void count_shown_cards(CardCounts& counts, const Card* cards, int32_t first, int32_t end) {
  for (int32_t i = first; i < end; ++i)
    if (cards[i].shown_suit != kSuitEmpty) count_card(counts, cards[i]);
}

int32_t rate_open_row(const Player& player, bool falling_cards_come, int32_t extra_wild) {
  OpenRow open{};
  open.row = lowest_open_row(player);
  if (open.row < 0) return 0;
  for (int32_t column = 0; column < kFieldColumns; ++column) {
    const Card& card = player.field[column][open.row];
    if (card.shown_suit != kSuitEmpty) count_card(open.cards, card);
  }
  if (open.cards.cards == 0) return 0;
  if (falling_cards_come) count_shown_cards(open.coming, player.falling, 0, player.falling_count);
  count_shown_cards(open.coming, player.queue, 1, 1 + kComingQueueSlots);
  open.coming_wild = open.coming.wild + extra_wild;

  int32_t suits[kSuitLast] = {};
  const int32_t suit_count = flush_suits(open.cards, suits);
  for (int32_t k = 0; k < suit_count; ++k)
    if (window_possible(open, kRoyalWindowStart, suits[k]))
      return prospect_value(RowProspect::RoyalStraightFlushChance, open);
  if (straight_possible(open)) return prospect_value(RowProspect::StraightChance, open);
  if (suit_count == 0) return prospect_value(multiples_prospect(open, kAnySuit, false), open);
  int32_t best = 0;
  for (int32_t k = 0; k < suit_count; ++k)
    best = std::max(best, prospect_value(multiples_prospect(open, suits[k], true), open));
  return best;
}

}  // namespace

int32_t cpu_eval_row_points(Player& player) {
  const int32_t hand = first_scoring_scratch_hand(player);
  return hand == kNoHand ? 0 : kHandTable[hand].points;
}

int32_t cpu_eval_row_attack(Player& player) {
  const int32_t hand = first_scoring_scratch_hand(player);
  if (hand == kNoHand) return 0;
  return (kHandTable[hand].attack_base + player.chain / kChainPerAttack) * (player.time / kTimeStep + 1);
}

int32_t cpu_eval_open_row(const Player& player) { return rate_open_row(player, true, 0); }

int32_t cpu_eval_open_row_plus_one(const Player& player) { return rate_open_row(player, true, 1); }

int32_t cpu_eval_queue_hand(const Player& player) { return rate_open_row(player, false, 0); }
