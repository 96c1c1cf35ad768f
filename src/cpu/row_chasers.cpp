// The row chasers: the first falling card goes to the lowest reachable row it
// helps toward a straight or a flush; rows it does not help are passed over.
#include "cpu/row_chasers.h"

#include "battle/card.h"
#include "cpu/coming_cards.h"
#include "cpu/cpu_controller.h"
#include "cpu/scratch_field.h"

namespace {

constexpr int32_t kFirstNumber = 1;
constexpr int32_t kKing = 13;
constexpr int32_t kStraightSpan = 4;  // highest minus lowest position of five in a row
// Stack heights at which the chasers stop being choosy.
constexpr int32_t kHighStack = 8;
constexpr int32_t kLowStack = 4;

enum class RowTest { kStraight, kFlush };

struct Chaser {
  RowTest test;
  bool close_every_row;      // else no column closes once a row was declined
  bool blind_after_decline;  // rows after a declined one are taken unseen
  bool strict;
  bool drop_at_column;
};

constexpr Chaser kStraightChaser{RowTest::kStraight, false, true, false, false};
constexpr Chaser kStraightChaserB{RowTest::kStraight, false, true, false, true};
constexpr Chaser kStraightChaserC{RowTest::kStraight, true, false, true, true};
constexpr Chaser kSuitPairChaser{RowTest::kFlush, false, true, false, false};
constexpr Chaser kSuitPairChaserB{RowTest::kFlush, true, true, false, true};
constexpr Chaser kSuitPairChaserC{RowTest::kFlush, true, false, true, true};

struct ChaseRow {
  int32_t empties = 0;
  int32_t target = -1;  // lowest open column with an empty cell
  ValueCounts numbers;  // of the cells showing a suit
  ValueCounts suits;
};

// What the row looks like to the first falling card, a number c of suit s.
struct ChaseView {
  const ChaseRow& row;
  int32_t c;
  int32_t s;
  int32_t height;
  bool declined;
};

bool pair_test(const ChaseView& v) {
  for (int32_t k = kFirstNumber; k < kCountedValues; ++k)
    if (v.row.numbers[k] >= 2) return true;
  return v.c >= kFirstNumber && v.row.numbers[v.c] > 0;
}

// Positions of numbers in the plain order (ace 0 .. king 12) and in the
// cyclic order that puts 10, J, Q, K before the ace (-4..-1, ace 0, 2..9 at
// 1..8), so that a queen, a king and an ace find their window too.
constexpr int32_t plain_position(int32_t number) { return number - 1; }
constexpr int32_t cyclic_position(int32_t number) { return number >= 10 ? number - 14 : number - 1; }
constexpr int32_t number_at(int32_t p) { return p < 0 ? p + 14 : (p <= 12 ? p + 1 : p - 12); }

// Whether the row's numbers 1..13 fit some five-number window; wanted gets the
// numbers that would extend it.
bool straight_window(const ValueCounts& numbers, bool (&wanted)[kKing + 1]) {
  for (int32_t k = kFirstNumber; k <= kKing; ++k)
    if (numbers[k] >= 2) return false;
  int32_t lo = 13;
  int32_t hi = -1;
  const auto span = [&](int32_t (*position)(int32_t)) {
    lo = 13;
    hi = -1;
    for (int32_t k = kFirstNumber; k <= kKing; ++k) {
      if (numbers[k] != 1) continue;
      const int32_t p = position(k);
      if (p < lo) lo = p;
      if (p > hi) hi = p;
    }
    return hi - lo;
  };
  if (span(plain_position) > kStraightSpan && span(cyclic_position) > kStraightSpan) return false;
  for (int32_t p = hi - kStraightSpan; p <= lo + kStraightSpan; ++p) {
    const int32_t n = number_at(p);
    if (numbers[n] != 1) wanted[n] = true;
  }
  return true;
}

bool accept_for_straight(const Chaser& chaser, const ChaseView& v) {
  bool wanted[kKing + 1] = {};
  const bool window = straight_window(v.row.numbers, wanted);
  const bool c_wanted = v.c >= kFirstNumber && v.c <= kKing && wanted[v.c];
  const bool any_use = c_wanted || v.row.empties > 1 || pair_test(v);
  if (!window) return v.row.empties > 1 || pair_test(v);
  if (!chaser.strict) return v.height < kHighStack ? c_wanted : any_use;
  if (!v.declined && v.height < kHighStack) return c_wanted;
  if (v.declined && v.height < kLowStack) return c_wanted;
  return any_use;
}

bool accept_for_flush(const Chaser& chaser, const ChaseView& v) {
  int32_t kinds = 0;
  for (int32_t suit = kSuitFirst; suit < kCountedValues; ++suit) kinds += v.row.suits[suit] > 0 ? 1 : 0;
  const bool shows_s = v.s != kSuitEmpty && v.row.suits[v.s] > 0;
  const bool one_suit = kinds <= 1;
  if (one_suit && v.height < kHighStack && (!chaser.strict || !v.declined)) return shows_s;
  if (one_suit && chaser.strict && v.height < kLowStack) return shows_s;
  return v.row.empties > 1 || pair_test(v);
}

ChaseRow take_census(const Player& player, int32_t row, const bool (&open)[kFieldColumns]) {
  ChaseRow census;
  for (int32_t c = 0; c < kFieldColumns; ++c) {
    const Card& cell = player.scratch[c][row];
    if (cell.shown_suit == kSuitEmpty) {
      ++census.empties;
      if (census.target < 0 && open[c]) census.target = c;
    } else {
      census.numbers.add(cell.shown_number);
    }
    census.suits.add(cell.shown_suit);
  }
  return census;
}

// The column the first falling card should go to; -1 when no row is accepted.
int32_t chase_row(const Chaser& chaser, const Player& player) {
  const Card& card = player.falling[0];
  bool open[kFieldColumns] = {true, true, true, true, true};
  bool declined = false;
  for (int32_t e = 0; e < kFieldRows; ++e) {
    const ChaseRow census = take_census(player, e, open);
    if (chaser.close_every_row || !declined)
      for (int32_t c = 0; c < kFieldColumns; ++c)
        if (player.scratch[c][e].shown_suit == kSuitEmpty) open[c] = false;
    if (declined && chaser.blind_after_decline) {
      if (census.target >= 0) return census.target;
      continue;
    }
    if (census.target < 0) continue;
    const ChaseView view{census, card.shown_number, card.shown_suit, player.scratch_height, declined};
    const bool accepted =
        chaser.test == RowTest::kStraight ? accept_for_straight(chaser, view) : accept_for_flush(chaser, view);
    if (accepted) return census.target;
    declined = true;
  }
  return -1;
}

void chase(CpuController& cpu, const Chaser& chaser) {
  if (!cpu_think_frame(cpu)) return;
  Player& player = *cpu.player;
  build_scratch_field(player);
  cpu.drop_request = false;
  const int32_t destination = chase_row(chaser, player);
  // No accepted row, no destination: the card is left to fall where it is.
  if (destination < 0) return;
  const Card& card = player.falling[0];
  if (card.column > destination) {
    cpu_press(cpu, kInputLeft);
  } else if (card.column < destination) {
    cpu_press(cpu, kInputRight);
  } else if (chaser.drop_at_column) {
    cpu_request_drop(cpu);
  }
}

}  // namespace

void cpu_place_18_straight(CpuController& cpu) { chase(cpu, kStraightChaser); }
void cpu_place_19_straight_b(CpuController& cpu) { chase(cpu, kStraightChaserB); }
void cpu_place_20_straight_c(CpuController& cpu) { chase(cpu, kStraightChaserC); }
void cpu_place_24_suit_pair(CpuController& cpu) { chase(cpu, kSuitPairChaser); }
void cpu_place_25_suit_pair_b(CpuController& cpu) { chase(cpu, kSuitPairChaserB); }
void cpu_place_26_suit_pair_c(CpuController& cpu) { chase(cpu, kSuitPairChaserC); }
