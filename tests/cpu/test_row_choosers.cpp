#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/field.h"
#include "cpu/row_choosers.h"
#include "row_routine_fixture.h"

namespace {

using cpu_test::Plan;
using cpu_test::plan_of;

class RowChooserTest : public cpu_test::RowRoutineFixture {};

TEST_F(RowChooserTest, NumberChooserPutsTheCardWhereItIsTheRowsBestChance) {
  struct Case {
    const char* what;
    std::vector<int> row0;
    int card;
    std::vector<int> queue;
    Plan expected;
  };
  const Case cases[] = {
      // Three 7s coming (the card included), no other number more than three.
      {"empty field", {}, 7, {7, 7, 2, 3, 2}, {0, 0}},
      // 4 4 9: min(2 coming, 2 empties) + 2 = 4, no number beats it.
      {"two 4s", {4, 4, 9, 0, 0}, 4, {4}, {0, 3}},
      // Four 3s and a gap: the card's number lies in the row and fills it.
      {"one gap", {3, 3, 3, 3, 0}, 3, {}, {0, 4}},
      // The four 3s beat a 9, which goes to the row above, over the full columns.
      {"not the row's number", {3, 3, 3, 3, 0}, 9, {9, 9, 9}, {1, 0}},
      // So do four kings and four aces, the ends of the range.
      {"four kings", {13, 13, 13, 13, 0}, 9, {9, 9, 9}, {1, 0}},
      {"four aces", {1, 1, 1, 1, 0}, 9, {9, 9, 9}, {1, 0}},
      // Three 5s beat the card's 3 (4 against 2), but the 3 lies in the row
      // and fills its last gap.
      {"last gap of a row holding the card's number", {3, 5, 5, 5, 0}, 3, {5}, {0, 4}},
      {"last gap of a row holding an ace, the first number", {1, 5, 5, 5, 0}, 1, {5}, {0, 4}},
      // With two gaps the 3 is not taken there; the rows above it are closed
      // off or empty, and once eight rows are passed the tallest column
      // with room, column 0, takes it on top of row 0.
      {"two gaps: junk", {3, 5, 5, 0, 0}, 3, {5, 5}, {1, 0}},
  };
  for (const Case& c : cases) {
    clear_cards();
    int column = 0;
    for (const int n : c.row0) {
      if (n != 0) put_field_card(column, 0, 1, n);
      ++column;
    }
    fall(2, c.card, 2, 11, true);
    int slot = 1;
    for (const int n : c.queue) {
      queued(slot).shown_suit = queued(slot).suit = 3;
      queued(slot++).shown_number = n;
    }
    cpu_place_14_hand_builder(cpu());
    EXPECT_EQ(plan_of(p().falling[0]), c.expected) << c.what;
  }
}

TEST_F(RowChooserTest, NumberChooserTakesALowRowWhenRisingRowsPress) {
  struct Case {
    int height;             // of the 5s in column 0
    std::vector<int> row0;  // more of row 0 beside column 0
    std::vector<int> queue;
    int pending_rows;
    int rise_delay;
    Plan expected;
  };
  // Column 0 holds 5s up to row 3 (height 3); two more 5s are coming, so the
  // king is not the row's best card. With 12 rows pending 3 + 4 x 2 reaches
  // 11 and the king goes into row 0; otherwise it passes the rows over the
  // closed columns and takes row 4 as a dump.
  // Ten pending rows count as two batches (3 + 4 x 2), nine as one.
  // At height 7, 7 + 4 x 1 reaches 11 whenever rows are pending, but the
  // pending rows and the height must reach 11 as well: 4 + 7 does, 3 + 7 does
  // not, and the king then passes rows 0..7 and is stacked as junk on row 8.
  // A row of single cards with two empty cells, a pair of 2s coming: the
  // row's best hope is 1, but two empty cells press at 3 + 2 x 4 = 11 with 30
  // rows pending; with 29 (3 + 2 x 3) only the four empty cells of row 1 do.
  const Case cases[] = {
      {3, {}, {5, 5}, 12, 0, {0, 1}},     {3, {}, {5, 5}, 12, 5, {4, 0}}, {3, {}, {5, 5}, 0, 0, {4, 0}},
      {3, {}, {5, 5}, 12, 1, {4, 0}},  // a frame left before the rows rise is no press yet
      {3, {}, {5, 5}, 10, 0, {0, 1}},     {3, {}, {5, 5}, 9, 0, {4, 0}},  {7, {}, {5, 5}, 4, 0, {0, 1}},
      {7, {}, {5, 5}, 3, 0, {8, 0}},      {3, {0, 7, 9}, {2, 2}, 30, 0, {0, 3}},
      {3, {0, 7, 9}, {2, 2}, 29, 0, {1, 1}},
  };
  for (const Case& c : cases) {
    clear_cards();
    for (int row = 0; row <= c.height; ++row) put_field_card(0, row, 1, 5);
    put_numbers(0, c.row0, 2);
    fall(2, 13, 2, 11, true);
    queue_numbers(c.queue);
    p().pending_rows = c.pending_rows;
    p().rise_delay = c.rise_delay;
    cpu_place_14_hand_builder(cpu());
    EXPECT_EQ(plan_of(p().falling[0]), c.expected)
        << "height " << c.height << ", " << c.pending_rows << " pending, delay " << c.rise_delay;
  }
}

TEST_F(RowChooserTest, NumberChooserDumpsACardWithLittleHopeByTheStacksHeight) {
  struct Case {
    int height;  // of the garbage in column 4
    Plan expected;
  };
  // A 9 with five 3s coming: row 0 is the 3s' (value 4 against the 9's 1),
  // so the 9's best hope is 1. It is dumped where 3 x 1 < passed rows +
  // height, or 2 x 1 < passed rows; until then only column 4 stays open
  // above row 0, and the card takes it in the first row where it is empty.
  const Case cases[] = {{2, {3, 4}}, {3, {4, 4}}, {4, {0, 0}}};
  for (const Case& c : cases) {
    clear_cards();
    for (int row = 0; row <= c.height; ++row) put_field_card(4, row, kSuitGarbage, kNumberGarbage);
    fall(2, 9, 2, 11, true);
    queue_numbers({3, 3, 3, 3, 3});
    cpu_place_14_hand_builder(cpu());
    EXPECT_EQ(plan_of(p().falling[0]), c.expected) << "height " << c.height;
  }
}

TEST_F(RowChooserTest, NumberChooserFillsALastGapForRisingRowsWhenThePairInItIsWorthIt) {
  struct Case {
    int pending_rows;
    Plan expected;
  };
  // Row 0 holds 5 5 9 10 and one gap, column 0 stands to height 3, and a
  // king comes alone. With 80 rows pending 3 + 1 x 9 reaches 11 and the
  // row's best hope, the pair of 5s, is 2: the king fills the gap. Without
  // pending rows it passes row 0 and is the best card of row 1.
  const Case cases[] = {{80, {0, 4}}, {0, {1, 1}}};
  for (const Case& c : cases) {
    clear_cards();
    put_numbers(0, {5, 5, 9, 10, 0});
    for (int row = 1; row <= 3; ++row) put_field_card(0, row, 1, 1 + row);
    fall(2, 13, 2, 11, true);
    p().pending_rows = c.pending_rows;
    cpu_place_14_hand_builder(cpu());
    EXPECT_EQ(plan_of(p().falling[0]), c.expected) << c.pending_rows << " pending";
  }
}

TEST_F(RowChooserTest, NumberChooserStacksJunkOnTheTallestColumnWithRoom) {
  struct Case {
    const char* what;
    int full_to_row10;  // columns 0.. that also hold rows 9 and 10
    int taken_in_row9;  // columns 0.. that hold row 9
    Plan expected;
    int row8_gap = -1;  // a column left empty in row 8
  };
  // The landing rows count rows 0..8 only, so a card in row 9 of column 0
  // does not stop junk from being planned there, on row 9. Row 8 is the last
  // row still built: the 7, as good as any number there, fills its gap.
  const Case cases[] = {{"rows 0..8 full", 0, 0, {9, 0}},
                        {"columns 0 and 1 full to row 10", 2, 2, {9, 2}},
                        {"no room anywhere", 5, 5, {-1, 0}},
                        {"column 0 taken in row 9", 0, 1, {9, 0}},
                        {"a gap in row 8", 0, 0, {8, 4}, 4}};
  for (const Case& c : cases) {
    clear_cards();
    for (int column = 0; column < kFieldColumns; ++column)
      for (int row = 0; row < 9; ++row)
        if (row != 8 || column != c.row8_gap)
          put_field_card(column, row, 1 + (row + column) % 4, 1 + (row + column) % 13);
    for (int column = 0; column < c.taken_in_row9; ++column) put_field_card(column, 9, 1, 2);
    for (int column = 0; column < c.full_to_row10; ++column) put_field_card(column, 10, 1, 2);
    fall(2, 7, 2, 11, true);
    cpu_place_14_hand_builder(cpu());
    EXPECT_EQ(plan_of(p().falling[0]), c.expected) << c.what;
  }
}

TEST_F(RowChooserTest, DirectSteeringSwitchesToTheFirstCardMovesItAndDropsWhenBlocked) {
  struct Case {
    const char* what;
    bool controlled;
    int card_column;
    uint8_t bits;
    bool drop;
  };
  // Row 0 holds a 7 in column 1; a 7 is best there, first open empty column 0.
  const Case cases[] = {{"not controlled", false, 3, kInputDown, false},
                        {"on its way", true, 3, kInputLeft, false},
                        {"blocked by the stack left of it", true, 2, 0, true},
                        {"over its column", true, 0, 0, true}};
  for (const Case& c : cases) {
    clear_cards();
    put_field_card(1, 0, 1, 7);
    put_field_card(1, 1, 1, 7);
    fall(2, 7, c.card_column, 1, c.controlled);
    rebuild_occupancy_map(p());
    cpu().drop_request = !c.drop;
    cpu_place_14_hand_builder(cpu());
    EXPECT_EQ(plan_of(p().falling[0]), (Plan{0, 0})) << c.what;
    EXPECT_EQ(p().input_bits, c.bits) << c.what;
    EXPECT_EQ(cpu().drop_request, c.drop) << c.what;
  }
}

TEST_F(RowChooserTest, RuleNumberChooserReadsRuleNumbersWhereTheOthersReadShownOnes) {
  struct Case {
    const char* what;
    std::function<void()> lay_out;
    Plan by_rule;   // slot 17
    Plan as_shown;  // slot 14
  };
  const Case cases[] = {
      // Slot 17 completes the four 3s; slot 14 treats the card as a 9 and
      // takes the row above.
      {"the card shows 9, its rule number is 3",
       [&] {
         put_numbers(0, {3, 3, 3, 3, 0});
         fall(2, 3, 2, 11, true).shown_number = 9;
       },
       {0, 4},
       {1, 0}},
      // Row 0 holds a 3, a pair of 2s is coming. With the second 7 read by
      // its rule number, the first hopes for min(2, 4 empty cells) = 2, as
      // much as the 2s, and is the row's best card; read as shown it hopes
      // for 1, passes row 0 and is dumped into column 0 of row 1.
      {"a coming 7 shows 9",
       [&] {
         put_numbers(0, {3});
         fall(2, 7, 2, 11, true);
         fall(2, 7).shown_number = 9;
         queue_numbers({2, 2});
       },
       {0, 1},
       {1, 0}},
      // A spell shows the whole field blank, every card with suit 0 and
      // number 0. Read by rule numbers row 0 is full and passed over, and the
      // 3 completes the four 3s of row 1 (the empty-cell test reads the shown
      // suit and finds column 0 first). As shown the field is empty and row 0
      // takes the 3.
      {"a blanked field",
       [&] {
         put_numbers(0, {1, 2, 3, 4, 6});
         put_numbers(1, {3, 3, 3, 3, 0});
         for (int column = 0; column < kFieldColumns; ++column)
           for (int row = 0; row < kFieldRows; ++row) {
             Card& cell = p().field[column][row];
             cell.shown_suit = cell.shown_number = 0;
           }
         fall(2, 3, 2, 11, true);
       },
       {1, 0},
       {0, 0}},
  };
  for (const Case& c : cases) {
    for (const bool by_rule : {true, false}) {
      clear_cards();
      c.lay_out();
      (by_rule ? cpu_place_17_hand_builder_alt : cpu_place_14_hand_builder)(cpu());
      EXPECT_EQ(plan_of(p().falling[0]), by_rule ? c.by_rule : c.as_shown) << c.what << (by_rule ? ", slot 17" : "");
    }
  }
}

TEST_F(RowChooserTest, NumberChoosersCountTheFallingCardsOnlyWhileTheyAreStillToBePlaced) {
  using Routine = void (*)(CpuController&);
  struct Case {
    const char* what;
    Routine routine;
    Plan expected;
  };
  // Row 0 holds a 3 in column 0; two 7s are falling, the first under
  // control, and two 2s wait in the queue. Counted with the falling cards
  // (itself included) the first 7 hopes for min(2, 4 empty cells) = 2, as
  // much as the 2s, and is the row's best card: row 0, column 1. Without
  // them it would hope for nothing, pass row 0 and be dumped into column 0
  // of row 1.
  const Case counting[] = {
      {"first falling card", cpu_place_14_hand_builder, {0, 1}},
      {"first falling card by rule number", cpu_place_17_hand_builder_alt, {0, 1}},
      {"first of five cards", cpu_place_16_hand_builder_b, {0, 1}},
  };
  for (const Case& c : counting) {
    clear_cards();
    put_numbers(0, {3});
    fall(2, 7, 2, 11, true);
    fall(2, 7);
    queue_numbers({2, 2});
    c.routine(cpu());
    EXPECT_EQ(plan_of(p().falling[0]), c.expected) << c.what;
  }

  // The cursor chooser places the queue head, a 4 with another 4 behind it.
  // Two 9s are falling over columns 3 and 4: its picture of the field has
  // them in row 0 already, so they are not counted again as coming. A 4 then
  // hopes for min(2, 3) = 2, as much as the pair of 9s, and takes column 0.
  // Counted once more as coming, the 9s would hope for 4 and push the 4 up
  // to row 1, over the 9s.
  clear_cards();
  fall(1, 9, 3, 11, false);
  fall(1, 9, 4, 11, false);
  queue_numbers({4, 4});
  p().cursor_ready = true;
  cpu_place_15_hand_builder_cursor(cpu());
  EXPECT_EQ(plan_of(queued(1)), (Plan{0, 0}));
}

TEST_F(RowChooserTest, CursorChooserPlacesTheQueueHeadOverTheFallingCards) {
  // The falling 4 lands in column 0 of the picture first, so the head, a 4
  // with another 4 behind it, is planned beside it: row 0, column 1.
  fall(1, 4, 0, 11, false);
  queue_numbers({4, 4});
  p().cursor_ready = true;
  queued(1).spawn_column = 2;
  cpu_place_15_hand_builder_cursor(cpu());
  EXPECT_EQ(plan_of(queued(1)), (Plan{0, 1}));
  EXPECT_EQ(p().input_bits, kInputLeft);  // the spawn cursor moves from 2 toward 1
}

TEST_F(RowChooserTest, WeightedChooserPlansFiveCardsAndNeverFavoursAFive) {
  struct Case {
    int number;
    int coming;  // cards of the number, the five placed ones included
    int weight;  // of every card, all planned into row 0, column 0
  };
  // Five cards of one number on an empty field: E = 5, weight 2E - s - i
  // with s = (coming - 5 empties) modulo 4. A 5 counts E = 0 and is planned
  // by the last rule of the row with weight -2i = 0.
  const Case cases[] = {{6, 5, 10}, {5, 5, 0}, {6, 8, 7}, {6, 9, 10}};
  for (const Case& c : cases) {
    clear_cards();
    fall(1, c.number, 2, 11, true);
    fall(1, c.number, 3, 11, false);
    for (int slot = 1; slot <= c.coming - 2; ++slot) {
      queued(slot).shown_suit = queued(slot).suit = 1;
      queued(slot).shown_number = queued(slot).number = c.number;
    }
    cpu_place_16_hand_builder_b(cpu());
    const Card* placed[] = {&p().falling[0], &p().falling[1], &queued(1), &queued(2), &queued(3)};
    for (const Card* card : placed) {
      EXPECT_EQ(plan_of(*card), (Plan{0, 0})) << c.number;
      EXPECT_EQ(card->plan_weight, c.weight) << c.number;
    }
    EXPECT_EQ(queued(3).row, 14);  // queue cards are placed from above the field
    EXPECT_EQ(queued(4).row, 0) << c.number;  // the sixth coming card is not placed
  }
}

TEST_F(RowChooserTest, NumberChoosersCountAWildCardForEveryNumber) {
  // Row 0 holds a 7; a king comes with a 2 and a wild card. The wild card
  // counts for the king as for every number up to 13, so the king (2) ties
  // the 2 and the 7 and is best: row 0, column 1.
  put_numbers(0, {7, 0, 0, 0, 0});
  fall(2, 13, 2, 11, true);
  queue_numbers({2});
  queued(2).shown_suit = queued(2).suit = kSuitWild;
  queued(2).shown_number = queued(2).number = 8;
  cpu_place_14_hand_builder(cpu());
  EXPECT_EQ(plan_of(p().falling[0]), (Plan{0, 1}));

  // A wild card in the row adds to every number's value: five 6s and four
  // empty cells make E = 4 + 1 wild = 5, weight 2E - (5 - 4) mod 4 = 9. A
  // wild card that a spell shows as a disguised 15 counts as what it shows:
  // E = 4, weight 7.
  struct Case {
    int shown_suit, shown_number;
    int weight;
  };
  for (const Case& c : {Case{kSuitWild, 8, 9}, Case{kSuitDisguised, 15, 7}}) {
    clear_cards();
    Card& wild = put_field_card(0, 0, kSuitWild, 8);
    wild.shown_suit = c.shown_suit;
    wild.shown_number = c.shown_number;
    fall(1, 6, 2, 11, true);
    fall(1, 6, 3, 11, false);
    queue_numbers({6, 6, 6});
    cpu_place_16_hand_builder_b(cpu());
    EXPECT_EQ(plan_of(p().falling[0]), (Plan{0, 1})) << c.shown_suit;
    EXPECT_EQ(p().falling[0].plan_weight, c.weight) << c.shown_suit;
  }
}

TEST_F(RowChooserTest, WeightedChooserStacksACardAlreadyBelowARowOnItsOwnLevel) {
  struct Case {
    int nines;  // in row 1 from column 0
    int card_row;
    Plan expected;
    int weight;
  };
  // Row 0 is full; row 1 holds a 9 in column 0. Five 6s are coming. A card
  // falling in row 1 is not below row 1 and takes its first empty cell as
  // the row's best card: E = 4, weight 2E - (5 - 4) mod 4 = 7. A card in
  // row 0 is below row 1 already: every column lands on row 1 at or below
  // its row, so column 0 takes it with weight -2i = 0.
  // With three 9s in row 1 the 6 (2 against 3) passes row 1 and is below
  // row 2: the tallest columns at or below row 1 land it on row 2, weight
  // -2i = -2.
  const Case cases[] = {{1, 1, {1, 1}, 7}, {1, 0, {1, 0}, 0}, {3, 1, {2, 0}, -2}};
  for (const Case& c : cases) {
    clear_cards();
    put_numbers(0, {1, 2, 3, 4, 5});
    for (int column = 0; column < c.nines; ++column) put_field_card(column, 1, 1, 9);
    fall(1, 6, 4, c.card_row, true);
    fall(1, 6, 3, 11, false);
    queue_numbers({6, 6, 6});
    cpu_place_16_hand_builder_b(cpu());
    EXPECT_EQ(plan_of(p().falling[0]), c.expected) << c.nines << " nines, card in row " << c.card_row;
    EXPECT_EQ(p().falling[0].plan_weight, c.weight) << c.nines << " nines, card in row " << c.card_row;
  }
}

TEST_F(RowChooserTest, WeightedChooserWeighsARisingRowsPlanByTheRowsPassed) {
  // 20 rows pending and a height-3 stack: row 0 (9 9 J Q and one gap) is not
  // pressed (3 + 1 x 3 < 11) and a 9 beats the king there; row 1, with four
  // empty cells, is (3 + 4 x 3). The king goes there with E = 1 and one
  // row passed: weight 2E - i = 1.
  put_numbers(0, {9, 9, 11, 12, 0});
  for (int row = 1; row <= 3; ++row) put_field_card(0, row, 1, 1 + row);
  fall(2, 13, 2, 11, true);
  p().pending_rows = 20;
  cpu_place_16_hand_builder_b(cpu());
  EXPECT_EQ(plan_of(p().falling[0]), (Plan{1, 1}));
  EXPECT_EQ(p().falling[0].plan_weight, 1);
}

TEST_F(RowChooserTest, WeightedChooserWeighsAPlanByTheRuleThatMadeIt) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> rows;  // numbers from row full_rows up; 0 is empty
    int card;
    std::vector<int> queue;
    Plan expected;
    int weight;
    int full_rows = 0;  // full rows below them
  };
  const Case cases[] = {
      // 7 7 9 10 and a gap, three 7s coming: E = min(3, 1) + 2 = 3, weight
      // 2E - (3 - 1) mod 4 - i = 4.
      {"the last gap of a row holding the card's number", {{7, 7, 9, 10, 0}}, 7, {7, 7}, {0, 4}, 4},
      // Columns 0 and 1 stand to row 1 (height 1); a lone king, two 2s
      // coming: its best hope is 1 in every row. Row 2 is reached with two
      // rows passed, where 2 x 1 and 3 x 1 only equal the passed rows (and
      // the height): no dump. With no column open above it the king is junk
      // once eight rows are passed, on the tallest column: weight -2 x 8.
      {"a hopeless row at exactly the limits", {{3, 4, 0, 0, 0}, {6, 8, 0, 0, 0}}, 13, {2, 2}, {2, 0}, -16},
      // The same with the columns one row higher: row 3 is reached with
      // three rows passed, 2 x 1 is below 3, and the king is dumped there.
      {"a hopeless row", {{3, 4, 0, 0, 0}, {6, 8, 0, 0, 0}, {9, 10, 0, 0, 0}}, 13, {2, 2}, {3, 0}, -2 * 3},
      // Garbage in columns 3 and 4, up to row 3 in column 4; a 9 with five
      // 3s coming hopes for 1. Row 0: 3 x 1 equals 0 passed rows + height 3,
      // no dump; row 1: 3 x 1 is below 1 + 3, dumped into column 3.
      {"a hopeless row for the stack's height",
       {{0, 0, 0, 15, 15}, {0, 0, 0, 0, 15}, {0, 0, 0, 0, 15}, {0, 0, 0, 0, 15}},
       9,
       {3, 3, 3, 3, 3},
       {1, 3},
       -2},
      // Row 0 (a 9) is passed; in row 1 only column 0 is open.
      {"the only open column", {{9, 0, 0, 0, 0}}, 13, {2, 2}, {1, 0}, -2},
      // Rows 0..7 full; row 8 (4 4 4) is the 4s' and is passed: the king is
      // stacked on row 9 of the tallest columns.
      {"the top rows", {{4, 4, 4, 0, 0}}, 13, {}, {9, 0}, -2, 8},
  };
  for (const Case& c : cases) {
    clear_cards();
    for (int row = 0; row < c.full_rows; ++row) put_numbers(row, {1, 2, 3, 4, 6});
    for (size_t row = 0; row < c.rows.size(); ++row) put_numbers(c.full_rows + static_cast<int>(row), c.rows[row]);
    fall(2, c.card, 2, 11, true);
    queue_numbers(c.queue);
    cpu_place_16_hand_builder_b(cpu());
    EXPECT_EQ(plan_of(p().falling[0]), c.expected) << c.what;
    EXPECT_EQ(p().falling[0].plan_weight, c.weight) << c.what;
  }
}

struct SuitCase {
  const char* what;
  std::vector<int> row;  // shown suits from column 0 of row full_rows; 0 is empty
  int card_suit;
  std::vector<int> queue;  // suits
  Plan expected;
  int weight;
  int full_rows = 0;  // mixed rows below it
};

TEST_F(RowChooserTest, SuitChooserWeighsCompletionMixedRowsAndFlushRows) {
  const SuitCase cases[] = {
      {"completes four of its suit", {2, 2, 2, 2, 0}, 2, {1, 1, 1, 1, 1}, {0, 4}, 100},
      {"five of its suit coming, a wild one among them", {}, 3, {3, 3, 3, kSuitWild}, {0, 0}, 5},
      {"too few of its suit coming", {}, 3, {3, 3}, {0, 0}, 0},
      {"scarce suit into a mixed row", {1, 4, 0, 0, 0}, 2, {2}, {0, 2}, 3},
      {"garbage counts among the suits present", {1, kSuitGarbage, 0, 0, 0}, 2, {2}, {0, 2}, 3},
      // Five of suit 2 coming: no dump into the mixed row; row 1, reached
      // over the full columns 0 and 1, can become a flush.
      {"a plentiful suit passes a mixed row", {1, 4, 0, 0, 0}, 2, {2, 2, 2, 2}, {1, 0}, 5},
      // Row 0 passed (i = 1) closes columns 1..4; column 0 is the only way in.
      {"the only open column", {1, 0, 0, 0, 0}, 2, {2}, {1, 0}, -2},
      // Four of its suit coming for four empty cells, but the row shows
      // another suit: no flush row.
      {"a row of another suit", {1, 0, 0, 0, 0}, 2, {2, 2, 2}, {1, 0}, -2},
      {"three of its suit and another suit: mixed, no completion", {2, 2, 2, 1, 0}, 2, {2}, {0, 4}, 3},
      {"a wild card counts for the first suit", {}, 1, {1, 1, 1, kSuitWild}, {0, 0}, 5},
      {"a wild card counts for the last suit", {}, 4, {4, 4, 4, kSuitWild}, {0, 0}, 5},
      // The fifth card of suit 3 waits in the last queue slot.
      {"the last queue slot counts", {}, 3, {1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3}, {0, 0}, 5},
      // Rows 0..7 are full and row 8, of suit 1 alone, is passed: row 9 takes
      // the tallest-column fallback, weight -2i = -2.
      {"row 9 stacks junk", {1, 1, 0, 0, 0}, 2, {2}, {9, 0}, -2, 8},
      // Rows 0..10 full: row 11 finds no room in row 10.
      {"no room for junk", {1, 4, 0, 0, 0}, 2, {2}, {-1, 0}, 0, 11},
  };
  for (const SuitCase& c : cases) {
    clear_cards();
    for (int row = 0; row < c.full_rows; ++row) put_suits(row, {1, 2, 3, 4, 1});
    put_suits(c.full_rows, c.row);
    fall(c.card_suit, 8, 2, 11, true);
    int slot = 1;
    for (const int s : c.queue) {
      queued(slot).shown_suit = queued(slot).suit = s;
      queued(slot++).shown_number = 8;
    }
    cpu_plan_29_suits_wild(cpu());
    EXPECT_EQ(plan_of(p().falling[0]), c.expected) << c.what;
    EXPECT_EQ(p().falling[0].plan_weight, c.weight) << c.what;
    // Five cards are placed, the queue's from above the field: the fifth is
    // queue slot 4, the sixth is left alone.
    EXPECT_EQ(queued(4).row, 14) << c.what;
    EXPECT_EQ(queued(5).row, 0) << c.what;
  }
}

TEST_F(RowChooserTest, SuitChooserGoesLowOnceSixRowsArePassed) {
  struct Case {
    const char* what;
    int tops[kFieldColumns];  // highest row of each column's suit-1 cards; -1 none
    Plan expected;
  };
  // A card of suit 2 with five of its suit coming passes the rows of suit 1
  // with one empty cell.
  const Case cases[] = {
      // Rows 0..5 are passed; at row 6 the card goes low into the empty
      // column 4, landing on row 0.
      {"columns 0..3 to row 5", {5, 5, 5, 5, -1}, {0, 4}},
      // Rows 0 and 1 are full and not counted: rows 2..7 are passed, and at
      // row 8 column 3, free in row 7, is the tallest with room there. (At
      // row 7, five rows passed, column 3 had no room in row 6.)
      {"column 3 one row below its neighbours", {7, 7, 7, 6, 1}, {7, 3}},
  };
  for (const Case& c : cases) {
    clear_cards();
    for (int column = 0; column < kFieldColumns; ++column)
      for (int row = 0; row <= c.tops[column]; ++row) put_field_card(column, row, 1, 8);
    fall(2, 8, 2, 11, true);
    queue_suits({2, 2, 2, 2});
    cpu_plan_29_suits_wild(cpu());
    EXPECT_EQ(plan_of(p().falling[0]), c.expected) << c.what;
    EXPECT_EQ(p().falling[0].plan_weight, 0) << c.what;
  }
}

}  // namespace
