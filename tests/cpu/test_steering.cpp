#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/occupancy.h"
#include "cpu/steering.h"
#include "cpu_test_support.h"

namespace {

using cpu_test::CpuFixture;

class SteeringTest : public CpuFixture {
 protected:
  void SetUp() override { clear_poll(); }
  void clear_poll() {
    p().input_bits = 0;
    cpu().drop_request = false;
  }
  void clear_cards() {
    for (int column = 0; column < kFieldColumns; ++column)
      for (int row = 0; row < kFieldRows; ++row) p().field[column][row] = Card{};
    p().falling_count = 0;
    for (int slot = 0; slot < kQueueSlots; ++slot) {
      p().queue[slot] = Card{};
      p().queue[slot].plan_row = kNoPlanRow;
    }
    p().cursor_ready = false;
    clear_poll();
  }
  // A falling card with a plan; its own column unless told otherwise.
  Card& planned(int column, int row, bool controlled, int plan_column, int plan_row = kNoPlanRow, int weight = 0) {
    Card& card = add_falling(column, row, controlled);
    card.plan_column = plan_column;
    card.plan_row = plan_row;
    card.plan_weight = weight;
    return card;
  }
  // The poll's outcome: the bits pressed and whether a drop was requested.
  void expect_poll(uint8_t bits, bool drop, const std::string& what) {
    EXPECT_EQ(p().input_bits, bits) << what;
    EXPECT_EQ(cpu().drop_request, drop) << what;
  }
};

TEST_F(SteeringTest, OccupancyOutsideTheFieldReadsTaken) {
  clear_cards();
  update_map();
  EXPECT_TRUE(cpu_cell_taken(p(), -1, 4));
  EXPECT_TRUE(cpu_cell_taken(p(), 5, 4));
  EXPECT_TRUE(cpu_cell_taken(p(), 2, -1));
  EXPECT_TRUE(cpu_cell_taken(p(), 2, 12));
  EXPECT_FALSE(cpu_cell_taken(p(), 2, 4));
  const Card& bottom_left = add_falling(0, 0);
  EXPECT_FALSE(cpu_left_free(p(), bottom_left));
  EXPECT_FALSE(cpu_below_free(p(), bottom_left));
  EXPECT_TRUE(cpu_right_free(p(), bottom_left));
}

struct HeadCase {
  int spawn_column;
  uint8_t bits;
  bool drop;
};

TEST_F(SteeringTest, ToPlanWithoutAnyPlanReleasesTheHeadFromAnOuterColumn) {
  const HeadCase cases[] = {
      {0, 0, true}, {1, kInputLeft, false}, {2, kInputRight, false}, {3, 0, true}, {4, 0, true},
  };
  for (const HeadCase& c : cases) {
    clear_cards();
    p().cursor_ready = true;
    put_queue_card(1, 1, 5, c.spawn_column);
    cpu_steer_to_plan(cpu());
    expect_poll(c.bits, c.drop, "head in column " + std::to_string(c.spawn_column));
  }
  // A queued card with the lowest plan while a card is controlled: give up control.
  clear_cards();
  planned(1, 6, true, 1);
  put_queue_card(1, 1, 5).plan_row = 3;
  Card& far_queued = put_queue_card(8, 1, 5);
  far_queued.plan_column = 7;
  update_map();
  cpu_steer_to_plan(cpu());
  expect_poll(kInputUp, false, "queued plan");
  EXPECT_EQ(far_queued.plan_column, 4) << "queued plans are clamped into the field too";

  // Only plans below row 12 count, and only in queue slots 1..8.
  struct QueuedPlanCase {
    const char* name;
    int slot;
    int plan_row;
    uint8_t bits;
    bool drop;
  };
  const QueuedPlanCase queued[] = {
      {"a plan at row 12 is no plan", 1, 12, 0, true},
      {"a plan at row 11 counts", 1, 11, kInputUp, false},
      {"slot 8 counts", 8, 3, kInputUp, false},
      {"slot 9 does not", 9, 3, 0, true},
  };
  for (const QueuedPlanCase& c : queued) {
    clear_cards();
    planned(1, 6, true, 1);
    put_queue_card(c.slot, 1, 5).plan_row = c.plan_row;
    update_map();
    cpu_steer_to_plan(cpu());
    expect_poll(c.bits, c.drop, c.name);
  }

  // Of equal planned rows the first card is the target.
  clear_cards();
  planned(3, 3, true, 3, 4);
  planned(4, 8, false, 4, 4);
  update_map();
  cpu_steer_to_plan(cpu());
  expect_poll(0, true, "the first of equal rows, already in its column");
}

struct SwitchCase {
  const char* name;
  int controlled_index;
  int controlled_column;
  bool left_blocked;
  bool right_blocked;
  uint8_t bits;
  bool drop;
};

TEST_F(SteeringTest, ToPlanSwitchesControlButNeverAwayFromTheMiddleColumn) {
  const SwitchCase cases[] = {
      {"plan card below: Down", 1, 3, false, false, kInputDown, false},
      {"in the middle: aside to the left", 1, 2, false, false, kInputLeft, false},
      {"in the middle, left blocked: right", 1, 2, true, false, kInputRight, false},
      {"in the middle, boxed in: drop", 1, 2, true, true, 0, true},
      {"plan card above: Up", 0, 0, false, false, kInputUp, false},
      {"plan card above, in the middle: aside", 0, 2, false, false, kInputLeft, false},
  };
  for (const SwitchCase& c : cases) {
    clear_cards();
    // Card 0 low in column 4, card 1 high; the plan is on the one not controlled.
    const int plan_index = 1 - c.controlled_index;
    const int columns[2] = {c.controlled_index == 0 ? c.controlled_column : 4,
                            c.controlled_index == 1 ? c.controlled_column : 4};
    const int rows[2] = {3, 8};
    for (int i = 0; i < 2; ++i)
      planned(columns[i], rows[i], i == c.controlled_index, columns[i], i == plan_index ? 2 : kNoPlanRow);
    const int row = rows[c.controlled_index];
    if (c.left_blocked) put_field_card(c.controlled_column - 1, row);
    if (c.right_blocked) put_field_card(c.controlled_column + 1, row);
    update_map();
    cpu_steer_to_plan(cpu());
    expect_poll(c.bits, c.drop, c.name);
  }
}

struct FollowCase {
  const char* name;
  int column;
  int plan_column;
  bool right_blocked;
  uint8_t bits;
  bool drop;
  int clamped_plan;
};

TEST_F(SteeringTest, ToPlanMovesThePlanCardToItsColumnAndDropsItThere) {
  const FollowCase cases[] = {
      {"right", 1, 4, false, kInputRight, false, 4},
      {"left", 1, 0, false, kInputLeft, false, 0},
      {"arrived", 1, 1, false, 0, true, 1},
      {"plan beyond the field is clamped", 1, 9, false, kInputRight, false, 4},
      {"plan left of the field is clamped", 1, -3, false, kInputLeft, false, 0},
      {"blocked on the way", 1, 4, true, 0, true, 4},
  };
  for (const FollowCase& c : cases) {
    clear_cards();
    Card& card = planned(c.column, 6, true, c.plan_column, 4);
    if (c.right_blocked) put_field_card(c.column + 1, 6);
    update_map();
    cpu_steer_to_plan(cpu());
    expect_poll(c.bits, c.drop, c.name);
    EXPECT_EQ(card.plan_column, c.clamped_plan) << c.name;
  }
}

struct AroundCase {
  const char* name;
  int column;
  int row;
  int plan_column;
  bool below_blocked;
  bool right_blocked;
  uint8_t bits;
  bool drop;
};

TEST_F(SteeringTest, ToPlanGoesRoundAnEarlierCardStandingInThePlannedColumn) {
  const AroundCase cases[] = {
      {"toward the middle from the left", 0, 8, 4, false, false, kInputRight, false},
      {"toward the middle from the right", 3, 8, 4, false, false, kInputLeft, false},
      {"in the middle with room below: drop", 2, 8, 4, false, false, 0, true},
      {"in the middle on the floor: toward the plan", 2, 0, 4, false, false, kInputRight, false},
      {"in the middle one row above the floor: drop", 2, 1, 4, false, false, 0, true},
      {"in the middle on the floor, planned there: left", 2, 0, 2, false, false, kInputLeft, false},
      {"in the middle on a card: toward the plan", 2, 8, 4, true, false, kInputRight, false},
      {"in the middle on a card, blocked: the other way", 2, 8, 4, true, true, kInputLeft, false},
      {"in the middle on a card, plan to the left", 2, 8, 0, true, false, kInputLeft, false},
  };
  for (const AroundCase& c : cases) {
    clear_cards();
    planned(c.plan_column, 3, false, c.plan_column);
    planned(c.column, c.row, true, c.plan_column, 5);
    if (c.below_blocked) put_field_card(c.column, c.row - 1);
    if (c.right_blocked) put_field_card(c.column + 1, c.row);
    update_map();
    cpu_steer_to_plan(cpu());
    expect_poll(c.bits, c.drop, c.name);
  }
}

struct SpawnCursorCase {
  const char* name;
  bool cursor_ready;
  int head_column;
  int plan_column;
  int stack;  // field cards in the head's column
  int falling_row;  // a falling card in the head's column; -1 none
  uint8_t bits;
  bool drop;
};

TEST_F(SteeringTest, SpawnCursorMovesTheHeadToItsPlanAndReleasesItUnlessTheColumnIsNearlyFull) {
  const SpawnCursorCase cases[] = {
      {"a card is controlled", false, 2, 2, 0, -1, kInputUp, false},
      {"plan to the right", true, 1, 3, 0, -1, kInputRight, false},
      {"plan to the left", true, 3, 1, 0, -1, kInputLeft, false},
      {"arrived", true, 2, 2, 0, -1, 0, true},
      {"arrived, a card still in the top row", true, 2, 2, 0, 11, 0, false},
      {"arrived, a card lower down", true, 2, 2, 0, 10, 0, true},
      {"arrived, stack up to row 9", true, 2, 2, 10, -1, 0, false},
      {"arrived, stack up to row 8", true, 2, 2, 9, -1, 0, true},
      {"arrived, stack up to row 8 and one falling", true, 2, 2, 9, 10, 0, false},
  };
  for (const SpawnCursorCase& c : cases) {
    clear_cards();
    p().cursor_ready = c.cursor_ready;
    put_queue_card(1, 1, 5, c.head_column).plan_column = c.plan_column;
    for (int row = 0; row < c.stack; ++row) put_field_card(c.head_column, row);
    if (c.falling_row >= 0) add_falling(c.head_column, c.falling_row);
    update_map();
    cpu_steer_spawn_cursor(cpu());
    expect_poll(c.bits, c.drop, c.name);
  }
}

TEST_F(SteeringTest, WeightFollowersReleaseTheHeadInTheFirstOuterColumnFreeOfFallingCards) {
  clear_cards();
  p().cursor_ready = true;
  put_queue_card(1, 1, 5, 2);
  cpu_steer_to_plan_b(cpu());
  expect_poll(kInputLeft, false, "nothing falling: toward column 0");
  clear_cards();
  p().cursor_ready = true;
  put_queue_card(1, 1, 5, 0);
  cpu_steer_to_plan_b(cpu());
  expect_poll(0, true, "nothing falling: release in column 0");

  // The heavier queued card is the target; column 0 has a falling card.
  clear_cards();
  p().cursor_ready = true;
  planned(0, 6, false, 0);
  put_queue_card(1, 1, 5, 2).plan_weight = 5;
  update_map();
  cpu_steer_to_plan_b(cpu());
  expect_poll(kInputRight, false, "toward column 4");

  // Behind the outer columns come 1, then 3: the look-ahead of four sees the
  // heavier head past up to three falling cards standing on their plans.
  struct Case {
    const char* name;
    std::vector<int> falling_columns;
    uint8_t bits;
  };
  const Case cases[] = {
      {"columns 0 and 4 taken: toward column 1", {0, 4}, kInputLeft},
      {"columns 0, 4 and 1 taken: toward column 3", {0, 4, 1}, kInputRight},
  };
  for (const Case& c : cases) {
    clear_cards();
    p().cursor_ready = true;
    for (const int column : c.falling_columns) planned(column, 6, false, column);
    put_queue_card(1, 1, 5, 2).plan_weight = 5;
    update_map();
    cpu_steer_to_plan_c(cpu());
    expect_poll(c.bits, false, c.name);
  }
}

TEST_F(SteeringTest, WeightFollowersLookTwoOrFourCardsAhead) {
  const int queue_weights[3] = {1, 4, 9};
  for (const bool four : {false, true}) {
    clear_cards();
    planned(3, 6, true, 3, kNoPlanRow, 3);
    for (int k = 0; k < 3; ++k) put_queue_card(1 + k, 1, 5).plan_weight = queue_weights[k];
    update_map();
    four ? cpu_steer_to_plan_c(cpu()) : cpu_steer_to_plan_b(cpu());
    if (four) {
      expect_poll(kInputUp, false, "c sees the weight 9 in slot 3");
    } else {
      expect_poll(0, true, "b sees slot 1 only: the controlled card stays the target");
    }
  }
}

struct WeightedCase {
  const char* name;
  int first_column;
  int first_plan;
  int first_weight;
  bool first_controlled;
  int second_column;
  int second_plan;
  int second_plan_row;
  int second_weight;
  int third_column;  // a third card before the second one; -1 none
  uint8_t bits;
  bool drop;
};

TEST_F(SteeringTest, WeightFollowersSteerTheUrgentOrHeaviestCard) {
  // Card 0 at row 3, card 1 (the target when heavier) at row 8, controlled
  // unless card 0 is.
  const WeightedCase cases[] = {
      {"urgent card 0 moves toward its plan", 3, 1, 0, true, 4, 4, kNoPlanRow, 9, -1, kInputLeft, false},
      {"heavier card above: Up", 3, 3, 1, true, 4, 4, 6, 9, -1, kInputUp, false},
      {"heavier card below: Down", 3, 3, 9, false, 4, 4, 6, 1, -1, kInputDown, false},
      {"equal weights: the earlier card, below: Down", 3, 3, 5, false, 4, 4, 6, 5, -1, kInputDown, false},
      {"an earlier card in its column: aside right", 2, 2, 0, false, 2, 2, 6, 5, -1, kInputRight, false},
      {"aside right taken: aside left", 2, 2, 0, false, 2, 2, 6, 5, 3, kInputLeft, false},
      {"a later card on its own column: drop", 0, 0, 0, false, 2, 2, 6, 5, -1, 0, true},
      {"a later card off its plan but above its row: drop", 0, 0, 0, false, 2, 4, 6, 5, -1, 0, true},
      {"a later card at its planned row is urgent", 0, 0, 0, false, 2, 4, 8, 5, -1, kInputRight, false},
  };
  for (const WeightedCase& c : cases) {
    clear_cards();
    planned(c.first_column, 3, c.first_controlled, c.first_plan, c.first_controlled ? 6 : kNoPlanRow,
            c.first_weight);
    if (c.third_column >= 0) planned(c.third_column, 5, false, c.third_column);
    planned(c.second_column, 8, !c.first_controlled, c.second_plan, c.second_plan_row, c.second_weight);
    update_map();
    cpu_steer_to_plan_b(cpu());
    expect_poll(c.bits, c.drop, c.name);
  }

  // With no card controlled the first falling card stands for the controlled
  // one: the urgent card 0 is steered, not switched to.
  clear_cards();
  planned(3, 3, false, 1, 6);
  update_map();
  cpu_steer_to_plan_b(cpu());
  expect_poll(kInputLeft, false, "no card controlled: card 0 moves toward its plan");

  // Moving aside, only the cards before the target block a column.
  clear_cards();
  planned(2, 3, false, 2);
  planned(2, 8, true, 2, kNoPlanRow, 5);
  planned(3, 10, false, 3);
  update_map();
  cpu_steer_to_plan_b(cpu());
  expect_poll(kInputRight, false, "a later card in column 3 does not keep the target out of it");

  // Every other column holds an earlier card: aside toward column 0.
  clear_cards();
  for (int column = 0; column < kFieldColumns; ++column) planned(column, 3, false, column);
  planned(2, 8, true, 2, kNoPlanRow, 9);
  update_map();
  cpu_steer_to_plan_c(cpu());
  expect_poll(kInputLeft, false, "no column clear: column 0");
}

class EmergencyTest : public SteeringTest {};

TEST_F(EmergencyTest, PutsTheCardIntoAGapWhereItCompletesAScoringRow) {
  clear_cards();
  put_field_row(0, {{1, 2}, {2, 5}, {3, 9}, {0, 0}, {4, 13}});
  Card& card = add_falling(0, 8, true, 1, 5);
  update_map();
  cpu().drop_request = true;  // a think frame starts without the last request
  cpu_emergency_clear(cpu());
  expect_poll(kInputRight, false, "a five completes the pair in column 3");
  EXPECT_EQ(card.column, 0) << "the test placement is undone";

  // The same pair with its gap left of the card: the card goes left to it.
  clear_cards();
  put_field_row(0, {{1, 2}, {0, 0}, {2, 5}, {3, 9}, {4, 13}});
  add_falling(3, 8, true, 1, 5);
  update_map();
  cpu_emergency_clear(cpu());
  expect_poll(kInputLeft, false, "a five completes the pair in column 1");

  // A seven would complete nothing: column 3 is out, and the empty row above
  // takes the card where it stands.
  clear_cards();
  put_field_row(0, {{1, 2}, {2, 5}, {3, 9}, {0, 0}, {4, 13}});
  add_falling(0, 8, true, 1, 7);
  update_map();
  cpu_emergency_clear(cpu());
  expect_poll(0, true, "first allowed gap of row 1 is column 0");

  // Row 0 misses column 3, where a seven completes nothing, so column 3 is
  // out; row 1 misses columns 3 and 4. The failed test leaves every falling
  // card dropped into the picture the rows above are read from, so a second
  // card over column 4 closes row 1 but for the excluded column.
  struct TwoRowCase {
    const char* name;
    int column;
    int second_column;  // a second falling card; -1 none
    uint8_t bits;
    bool drop;
  };
  const TwoRowCase cases[] = {
      {"row 1 offers column 4", 1, -1, kInputRight, false},
      {"already in column 4: the excluded column 3 is no target", 4, -1, 0, true},
      {"a second card over column 4: column 0 of row 2", 1, 4, kInputLeft, false},
  };
  for (const TwoRowCase& c : cases) {
    clear_cards();
    put_field_row(0, {{1, 2}, {2, 5}, {3, 9}, {0, 0}, {4, 13}});
    put_field_row(1, {{1, 3}, {2, 6}, {3, 10}, {0, 0}, {0, 0}});
    add_falling(c.column, 8, true, 1, 7);
    if (c.second_column >= 0) add_falling(c.second_column, 9, false, 2, 11);
    update_map();
    cpu_emergency_clear(cpu());
    expect_poll(c.bits, c.drop, c.name);
  }
}

TEST_F(EmergencyTest, WithoutAControlledFirstCardPressesDownAndKeepsTheRequest) {
  clear_cards();
  add_falling(0, 4, false);
  add_falling(2, 8, true);
  cpu().drop_request = true;
  update_map();
  cpu_emergency_clear(cpu());
  expect_poll(kInputDown, true, "not controlled");
}

TEST_F(EmergencyTest, WhenNoRowDecidesTheCardGoesRightOrStaysAfterAFailedTopRow) {
  // Every row full: the target lies beyond column 4.
  clear_cards();
  fill_rows(kFieldRows);
  add_falling(1, 11, true, 1, 7);
  p().occupied[2][11] = 0;  // the cell right of the card is free in this update's map
  cpu_emergency_clear(cpu());
  expect_poll(kInputRight, false, "moves right");
  p().occupied[2][11] = 1;
  clear_poll();
  cpu_emergency_clear(cpu());
  expect_poll(0, true, "blocked: drops");

  // Row 11's one gap does not score: the card stays in its own column.
  clear_cards();
  fill_rows(kFieldRows - 1);
  put_field_row(kTopRow, {{1, 2}, {2, 5}, {0, 0}, {3, 9}, {4, 13}});
  add_falling(3, 11, true, 1, 7);
  for (int column = 0; column < kFieldColumns; ++column) p().occupied[column][kTopRow] = 0;
  cpu_emergency_clear(cpu());
  expect_poll(0, true, "own column");
}

}  // namespace
