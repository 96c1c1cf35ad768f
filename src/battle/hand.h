// Poker hands of a full field row: the hand table and the classifier. The
// classifier looks at nothing but the five cards, so the CPU's scratch-field
// evaluation can use it too.
#pragma once

#include <cstdint>

struct Card;

// Also the visual-effect kind of the hand's banner and the index of its name
// picture.
enum HandId : int32_t {
  kOnePair = 0,
  kFlushOnePair = 1,
  kTwoPair = 2,
  kFlushTwoPair = 3,
  kThreeOfAKind = 4,
  kFlushThreeOfAKind = 5,
  kFullHouse = 6,
  kFlushFullHouse = 7,
  kFourOfAKind = 8,
  kFlushFourOfAKind = 9,
  kFiveOfAKind = 10,
  kFlushFiveOfAKind = 11,
  kFlush = 12,
  kStraight = 13,
  kStraightFlush = 14,
  kRoyalStraightFlush = 15,
  kAceHighStraight = 16,
};
constexpr int32_t kHandCount = 17;
// What a row that scores nothing (or holds a blocker) classifies as.
constexpr int32_t kNoHand = -1;

constexpr int32_t kHandCards = 5;

struct HandValues {
  int32_t points;
  int32_t attack_base;
  int32_t extra_rows;
  int32_t garbage_chance;  // per mille, given to the opponent
  int32_t chain_stock_value;
  int32_t opponent_pressure_extra;  // also taken from the scorer's own pressure
};

inline constexpr HandValues kHandTable[kHandCount] = {
    {100, 0, 0, 10, 0, 0},           // OnePair
    {3000, 0, 2, 80, 4, 0},          // FlushOnePair
    {1000, 0, 1, 10, 1, 0},          // TwoPair
    {4000, 1, 2, 90, 5, 0},          // FlushTwoPair
    {1500, 0, 1, 10, 2, 0},          // ThreeOfAKind
    {5000, 1, 3, 100, 10, 0},        // FlushThreeOfAKind
    {5500, 1, 3, 10, 6, 0},          // FullHouse
    {18000, 3, 7, 150, 20, 0},       // FlushFullHouse
    {9000, 1, 5, 10, 10, 0},         // FourOfAKind
    {27000, 3, 8, 175, 25, 0},       // FlushFourOfAKind
    {18000, 2, 6, 10, 16, 0},        // FiveOfAKind
    {43500, 4, 12, 250, 30, 100000}, // FlushFiveOfAKind
    {2000, 0, 1, 30, 3, 0},          // Flush
    {2000, 2, 1, 10, 5, 0},          // Straight
    {32500, 5, 4, 200, 20, 0},       // StraightFlush
    {54500, 10, 6, 350, 25, 200000}, // RoyalStraightFlush
    {5500, 3, 2, 10, 5, 0},          // AceHighStraight
};

// Stage-bonus flags a scored hand changes; no hand touches any other flag.
struct HandBonusFlags {
  int32_t sets;           // -1: none
  int32_t clears[4];      // -1 entries are unused
};

inline constexpr HandBonusFlags kHandBonusFlags[kHandCount] = {
    {-1, {2, 3, 4, 6}},    // OnePair
    {-1, {3, 4, -1, -1}},  // FlushOnePair
    {-1, {2, 3, 4, 5}},    // TwoPair
    {-1, {3, 4, 5, -1}},   // FlushTwoPair
    {-1, {2, 3, 5, -1}},   // ThreeOfAKind
    {-1, {3, 5, -1, -1}},  // FlushThreeOfAKind
    {-1, {2, 3, 5, -1}},   // FullHouse
    {-1, {3, 5, -1, -1}},  // FlushFullHouse
    {-1, {2, 3, 5, -1}},   // FourOfAKind
    {-1, {3, 5, -1, -1}},  // FlushFourOfAKind
    {-1, {2, 3, 5, -1}},   // FiveOfAKind
    {1, {3, 5, -1, -1}},   // FlushFiveOfAKind
    {-1, {3, 4, 5, -1}},   // Flush
    {-1, {2, 4, 5, -1}},   // Straight
    {-1, {4, 5, -1, -1}},  // StraightFlush
    {0, {4, 5, -1, -1}},   // RoyalStraightFlush
    {-1, {2, 4, 5, -1}},   // AceHighStraight
};

struct HandClass {
  int32_t hand;        // HandId, or kNoHand
  int32_t wild_count;  // a hand with any wild card pays no points
};

// The five cards of a row, column 0 first.
HandClass classify_hand(const Card* const (&row)[kHandCards]);
