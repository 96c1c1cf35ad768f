/*
 * Holds the values each boss card brings and runs the per-frame logic of the two puzzle cards and
 * the endurance card. setup_boss_card looks a kind up in kBossCardValues and writes its duration
 * and the boss's hit points and bonus rate. A puzzle card counts five waves on the slot's stacks.
 * Each wave, lay_next_wave empties the challenger's field and queue, then calls the wave's setup
 * function, which hands its preset board to lay_board. judge_wave closes a wave once it is played
 * out. step_boss_board_spell is the entry point and reports whether it handled the kind.
 */
#include "battle/spells/boss_cards.h"

#include <algorithm>
#include <span>

#include "battle/attacks.h"
#include "battle/battle_context.h"
#include "battle/card.h"
#include "battle/field.h"
#include "battle/next_queue.h"
#include "battle/player.h"
#include "battle/scoring.h"
#include "battle/spells/spell_effects.h"
#include "battle/spells/spell_families.h"
#include "battle/spells/spell_slot.h"
#include "battle/visual_effect.h"

namespace {

// ---- Boss-card values ---------------------------------------------------------

struct BossCardValues {
  int32_t kind;
  int32_t duration;  // frames; also the boss's card timer
  int32_t hp_max;
  int32_t bonus_rate;
};

// The two puzzle cards and the endurance card outlast any timer: they end
// through their own waves or phases, and their hit points are only a gauge.
constexpr BossCardValues kBossCardValues[] = {
    {4, 5400, 400, 100},     {24, 5400, 400, 100},    {44, 5400, 400, 100},
    {9, 7700, 250, 100},     {14, 7700, 250, 100},    {19, 7700, 250, 100},
    {49, 7700, 250, 100},    {54, 7700, 250, 100},    {29, 3600, 200, 200},
    {39, 3600, 200, 200},    {34, 7700, 400, 100},    {59, 7700, 400, 100},
    {64, 3600, 750, 100},    {65, 5400, 400, 150},    {67, 5400, 400, 150},
    {75, 5400, 400, 150},    {66, 3600, 200, 300},    {74, 3600, 200, 300},
    {77, 3600, 200, 300},    {68, 7200, 200, 150},    {71, 7200, 200, 150},
    {79, 7200, 200, 150},    {69, 7200, 400, 150},    {70, 7200, 400, 150},
    {72, 7200, 400, 150},    {76, 60000, 100000, 30}, {80, 60000, 100000, 30},
    {78, 7200, 400, 300},    {81, 60000, 1000, 100},
};
// A card without values of its own (an ordinary card, or kind 73).
constexpr int32_t kPlainCardHitPoints = 1000;

// A linear search: the first entry with the kind wins, and an unknown kind gives null.
const BossCardValues* boss_card_values(int32_t kind) {
  const auto found = std::find_if(std::begin(kBossCardValues), std::end(kBossCardValues),
                                  [kind](const BossCardValues& v) { return v.kind == kind; });
  return found != std::end(kBossCardValues) ? found : nullptr;
}

// ---- Preset boards --------------------------------------------------------------

struct CardCode {
  int32_t suit;
  int32_t number;
};
constexpr CardCode card(int32_t suit, int32_t number) { return {suit, number}; }
constexpr CardCode kG{kSuitGarbage, kNumberGarbage};
constexpr CardCode kG5{kSuitGarbage, 5};
constexpr CardCode kB{kSuitBlocker, kNumberGarbage};
constexpr CardCode kNone{kSuitEmpty, 0};  // a cell the board leaves alone

// One card of a wave's deal, with the column it spawns in. Cards are dealt in list order.
struct ScriptedCard {
  CardCode code;
  int32_t spawn_column;
};
// Rows first_row..last_row all get the same five cells.
struct FieldRows {
  int32_t first_row;
  int32_t last_row;
  CardCode cells[kFieldColumns];
};

// Garbage and blockers wear the joker of the boss who lays the board.
constexpr int32_t kZenthJoker = 10;
constexpr int32_t kCadrelJoker = 12;

// Scripted lists are dealt from entry 0. FieldRows lists are written after the clear that starts
// each wave, so a kNone cell keeps whatever that clear left.
constexpr ScriptedCard kScripted76Wave1[] = {
    {kG, 0}, {kG, 1}, {kG, 2}, {kG, 3}, {kG, 4}, {card(1, 1), 0}, {card(2, 2), 1}, {card(3, 3), 2},
    {card(4, 4), 3}, {card(1, 5), 4},
};
constexpr ScriptedCard kScripted76Wave2[] = {
    {kG, 4}, {card(1, 1), 1}, {kG, 4}, {card(1, 1), 3}, {kG, 4}, {card(1, 1), 0}, {card(1, 1), 1}, {kG, 4},
    {kG, 4}, {card(1, 1), 4},
};
constexpr FieldRows kField76Wave2[] = {
    {0, 7, {kG, kG, kG, kG, kG}},
};
constexpr ScriptedCard kScripted76Wave3[] = {
    {card(1, 3), 4}, {card(2, 2), 3}, {card(2, 4), 1}, {card(3, 13), 0}, {card(4, 6), 4}, {card(4, 8), 1},
    {card(3, 13), 2}, {card(3, 5), 2}, {card(2, 6), 4}, {card(4, 1), 3}, {card(1, 11), 0}, {card(1, 11), 0},
    {card(4, 7), 2}, {card(4, 3), 1}, {card(1, 11), 1},
};
constexpr ScriptedCard kScripted76Wave4[] = {
    {card(1, 7), 1}, {card(1, 3), 1}, {card(1, 10), 1}, {card(1, 11), 1}, {card(1, 4), 1}, {card(1, 2), 1},
    {kG, 4}, {kG, 4}, {card(1, 8), 1}, {card(1, 12), 1}, {card(1, 9), 1}, {kG, 4}, {card(1, 10), 1},
    {card(1, 13), 1}, {card(1, 1), 1},
};
// Each entry is written on its own, so listing rows top down does not matter. Rows 0 to 4 become
// garbage, row 5 gets four garbage cards numbered 5 with column 4 left alone, and rows 6 to 8 get
// three, two and one suit-1 cards from column 0.
constexpr FieldRows kField76Wave4[] = {
    {8, 8, {card(1, 6), kNone, kNone, kNone, kNone}},
    {7, 7, {card(1, 4), card(1, 5), kNone, kNone, kNone}},
    {6, 6, {card(1, 1), card(1, 2), card(1, 3), kNone, kNone}},
    {5, 5, {kG5, kG5, kG5, kG5, kNone}},
    {0, 4, {kG, kG, kG, kG, kG}},
};
constexpr ScriptedCard kScripted76Wave5[] = {
    {card(1, 1), 1}, {kG, 4}, {card(2, 11), 4}, {kG, 4}, {card(1, 8), 4}, {card(2, 3), 4}, {kG, 4},
    {card(3, 1), 4}, {kG, 4}, {card(2, 10), 4}, {card(3, 3), 4}, {card(1, 4), 4}, {card(1, 9), 4}, {kG, 4},
    {kG, 4}, {kG, 4}, {card(1, 5), 4}, {card(1, 12), 4}, {card(3, 13), 4}, {kG, 4}, {kG, 4}, {kG, 4},
    {card(1, 8), 4}, {card(4, 8), 4}, {card(3, 8), 4}, {card(4, 6), 4}, {kG, 4}, {card(4, 8), 4}, {kG, 4},
    {card(1, 8), 4}, {card(2, 5), 4}, {kG, 4}, {kG, 4}, {card(2, 7), 4}, {card(3, 11), 4}, {kG, 4},
    {card(2, 9), 4}, {kG, 4}, {kG, 4}, {card(4, 13), 4}, {kG, 4}, {card(2, 11), 4}, {card(2, 12), 4},
    {card(2, 13), 4}, {card(2, 2), 4}, {kG, 4}, {kG, 4}, {card(4, 12), 4}, {card(2, 1), 4}, {kG, 4},
};
constexpr ScriptedCard kScripted80Wave1[] = {
    {card(1, 1), 0}, {card(2, 2), 1}, {card(3, 3), 2}, {card(4, 4), 3}, {card(1, 5), 4}, {kG, 0}, {kG, 1},
    {kG, 2}, {kG, 3}, {kG, 4},
};
constexpr ScriptedCard kScripted80Wave2[] = {
    {kG, 1}, {kG, 1}, {kG, 1}, {kG, 1}, {kG, 1}, {kG, 1}, {card(1, 8), 1}, {kG, 1}, {card(1, 8), 1},
    {card(1, 8), 1}, {card(1, 10), 1}, {kG, 1}, {card(1, 10), 1}, {kG, 1}, {kG, 1}, {card(1, 2), 1}, {kG, 1},
    {kG, 1}, {card(1, 5), 1}, {kG, 1}, {kG, 1}, {card(2, 13), 1}, {card(3, 9), 1}, {kG, 1}, {card(4, 13), 1},
};
constexpr ScriptedCard kScripted80Wave3[] = {
    {card(1, 1), 4}, {card(2, 4), 4}, {card(1, 7), 1}, {card(1, 13), 1},
};
// Rows 0 to 7 become garbage under three partly filled rows, and column 4 of rows 8 to 10 is left
// alone.
constexpr FieldRows kField80Wave3[] = {
    {10, 10, {card(1, 9), kNone, card(3, 11), card(4, 12), kNone}},
    {9, 9, {card(1, 3), card(2, 10), card(3, 5), card(4, 6), kNone}},
    {8, 8, {card(1, 1), card(1, 1), card(1, 1), card(1, 1), kNone}},
    {0, 7, {kG, kG, kG, kG, kG}},
};
constexpr ScriptedCard kScripted80Wave4[] = {
    {card(2, 11), 0}, {card(2, 11), 0}, {card(4, 4), 0}, {card(4, 4), 0}, {card(2, 12), 0}, {card(2, 12), 1},
    {card(4, 3), 1}, {card(4, 6), 1}, {card(3, 9), 1}, {card(1, 10), 1}, {card(1, 10), 2}, {card(1, 10), 2},
    {card(1, 8), 2}, {card(3, 9), 2}, {card(3, 2), 2}, {card(3, 2), 3}, {card(2, 13), 3}, {card(4, 4), 3},
    {card(3, 2), 3}, {card(1, 10), 3}, {kB, 0}, {kB, 1}, {kB, 2}, {kB, 3}, {kB, 4}, {kB, 0}, {kB, 1}, {kB, 2},
    {kB, 3}, {kB, 4}, {kB, 0}, {kB, 1}, {kB, 2}, {kB, 3}, {kB, 4}, {kG, 0}, {kG, 0}, {kG, 0}, {kG, 0},
    {kG, 0}, {kG, 1}, {kG, 1}, {kG, 1}, {card(3, 1), 1}, {kG, 1}, {kG, 2}, {kG, 2}, {kG, 2}, {kG, 2}, {kG, 2},
    {kG, 3}, {card(3, 1), 3}, {kG, 3}, {kG, 3}, {kG, 3}, {kG, 4}, {kG, 4}, {kG, 4}, {kG, 4}, {kG, 4}, {kG, 3},
    {kG, 3}, {kG, 3}, {kG, 3}, {kG, 3}, {kG, 2}, {kG, 2}, {kG, 2}, {card(3, 1), 2}, {kG, 2}, {kG, 1}, {kG, 1},
    {kG, 1}, {card(3, 1), 1}, {card(3, 1), 1},
};
constexpr FieldRows kField80Wave4[] = {
    {0, 6, {kG, kG, kG, kG, kG}},
};
constexpr ScriptedCard kScripted80Wave5[] = {
    {card(1, 1), 1}, {card(2, 5), 1}, {card(2, 7), 1}, {card(3, 11), 1}, {card(2, 6), 1}, {kG, 2},
    {card(2, 1), 2}, {card(1, 9), 2}, {card(4, 5), 2}, {card(2, 2), 2}, {card(2, 8), 3}, {card(4, 13), 3},
    {card(4, 3), 3}, {card(1, 9), 3}, {card(3, 12), 3}, {card(1, 8), 4}, {card(4, 10), 4}, {card(3, 11), 4},
    {card(2, 12), 4}, {card(3, 8), 4}, {kG, 4}, {card(2, 13), 4}, {card(4, 13), 4}, {card(1, 13), 4},
    {card(1, 4), 4}, {card(3, 6), 3}, {card(1, 11), 3}, {card(2, 12), 3}, {card(3, 8), 3}, {card(3, 13), 3},
    {kB, 0}, {kB, 1}, {kB, 2}, {kB, 3}, {kB, 4}, {kB, 0}, {kB, 1}, {kB, 2}, {kB, 3}, {kB, 4}, {kB, 0},
    {kB, 1}, {kB, 2}, {kB, 3}, {kB, 4}, {kB, 0}, {kB, 1}, {kB, 2}, {kB, 3}, {kB, 4}, {kB, 0}, {kB, 1},
    {kB, 2}, {kB, 3}, {kB, 4}, {card(2, 3), 0}, {card(1, 10), 0}, {card(3, 11), 0}, {card(2, 4), 0},
    {card(4, 5), 0}, {card(2, 10), 1}, {card(3, 3), 1}, {card(4, 6), 1}, {card(1, 5), 1}, {card(4, 7), 1},
    {card(4, 8), 2}, {card(1, 12), 2}, {card(4, 6), 2}, {card(4, 13), 2}, {card(2, 11), 2}, {card(1, 7), 3},
    {card(1, 7), 3}, {card(3, 9), 3}, {card(3, 2), 3}, {card(2, 12), 3}, {card(2, 13), 4}, {card(3, 11), 4},
    {card(1, 6), 4}, {card(1, 1), 4}, {card(3, 7), 4}, {card(3, 1), 0}, {card(4, 9), 0}, {card(2, 1), 0},
    {card(3, 13), 0}, {card(1, 4), 0},
};
constexpr FieldRows kField80Wave5[] = {
    {0, 4, {kG, kG, kG, kG, kG}},
};

// One wave's board: the dealt list and the field rows. An empty field span writes no cells.
struct PresetBoard {
  std::span<const ScriptedCard> scripted;
  std::span<const FieldRows> field;
};

constexpr PresetBoard kBoards76[kPuzzleWaves] = {
    {kScripted76Wave1, {}},
    {kScripted76Wave2, kField76Wave2},
    {kScripted76Wave3, {}},
    {kScripted76Wave4, kField76Wave4},
    {kScripted76Wave5, {}},
};
constexpr PresetBoard kBoards80[kPuzzleWaves] = {
    {kScripted80Wave1, {}},
    {kScripted80Wave2, {}},
    {kScripted80Wave3, kField80Wave3},
    {kScripted80Wave4, kField80Wave4},
    {kScripted80Wave5, kField80Wave5},
};

// Checked at compile time: each deal fits kScriptedCapacity, each row range is ordered and inside
// kFieldRows, and each spawn column is one of the five. A table that breaks any of these fails the
// build through the static_assert below.
constexpr bool boards_fit(const PresetBoard (&boards)[kPuzzleWaves]) {
  for (const PresetBoard& board : boards) {
    if (board.scripted.size() > static_cast<size_t>(kScriptedCapacity)) return false;
    for (const FieldRows& rows : board.field)
      if (rows.first_row < 0 || rows.last_row >= kFieldRows || rows.first_row > rows.last_row) return false;
    for (const ScriptedCard& s : board.scripted)
      if (s.spawn_column < 0 || s.spawn_column >= kFieldColumns) return false;
  }
  return true;
}
static_assert(boards_fit(kBoards76) && boards_fit(kBoards80));

// Only garbage and blockers wear the boss's joker as their variant; every other card gets variant
// 0.
constexpr int32_t variant_on_board(const CardCode& code, int32_t joker) {
  return code.suit == kSuitGarbage || code.suit == kSuitBlocker ? joker : 0;
}

// Dealt cards are rebuilt with construct_card before their values go in, and they enter as
// kCardInDeck. Field cells are not rebuilt; only their suit, number, variant and shown values are
// overwritten, and the shown values match the real ones. scripted_count is written last, once the
// list is complete.
void lay_board(const SpellSlot& entry, const PresetBoard& board, int32_t joker) {
  Player& owner = effect_owner(entry);
  int32_t count = 0;
  for (const ScriptedCard& s : board.scripted) {
    Card& scripted = owner.scripted[count++];
    construct_card(scripted);
    scripted.suit = s.code.suit;
    scripted.number = s.code.number;
    scripted.variant = variant_on_board(s.code, joker);
    scripted.spawn_column = s.spawn_column;
    scripted.shown_suit = s.code.suit;
    scripted.shown_number = s.code.number;
    scripted.state = kCardInDeck;
  }
  for (const FieldRows& rows : board.field) {
    for (int32_t r = rows.first_row; r <= rows.last_row; ++r) {
      for (int32_t c = 0; c < kFieldColumns; ++c) {
        const CardCode& code = rows.cells[c];
        if (code.suit == kSuitEmpty) continue;
        Card& cell = owner.field[c][r];
        cell.suit = code.suit;
        cell.number = code.number;
        cell.variant = variant_on_board(code, joker);
        cell.shown_suit = code.suit;
        cell.shown_number = code.number;
      }
    }
  }
  owner.scripted_count = count;
}

// ---- The puzzle cards -------------------------------------------------------------

constexpr int32_t kCountdownAge = 1;  // the wave count is set, and reset after each wave
// At this age step_puzzle_card lays the wave that the count names.
constexpr int32_t kLayoutAge = 2;

using WaveSetup = void (*)(SpellSlot&);
// Indexed by wave, with 0 for the first. lay_next_wave picks the table by the card's kind.
constexpr WaveSetup kWaves76[kPuzzleWaves] = {setup_spell76_board_wave1, setup_spell76_board_wave2,
                                              setup_spell76_board_wave3, setup_spell76_board_wave4,
                                              setup_spell76_board_wave5};
constexpr WaveSetup kWaves80[kPuzzleWaves] = {setup_spell80_board_wave1, setup_spell80_board_wave2,
                                              setup_spell80_board_wave3, setup_spell80_board_wave4,
                                              setup_spell80_board_wave5};

// Starts a wave. clear_hand_rows from kTopRow reaching kTopRow rows down empties every row to row
// 0, and, like any clear, adds rise delay and sets stun frames. Falling cards are dropped. Zenth's
// card empties the visual-effect ring, while Cadrel's drops pending rows instead. Each queue slot
// is rebuilt at its stacked pixel offset.
void lay_next_wave(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  const bool zenth = entry.kind == kPuzzleCardZenth;
  clear_hand_rows(owner, kTopRow, kTopRow);
  owner.falling_count = 0;
  if (zenth) {
    empty_visual_effect_ring(*owner.game);
  } else {
    owner.pending_rows = 0;
  }
  for (int32_t j = 0; j < kQueueSlots; ++j) {
    construct_card(owner.queue[j]);
    owner.queue[j].queue_y = kQueueSlotPixels * j;
  }
  // The count runs 5 (first wave) down to 1 (last); a count merged above 5
  // replays the first wave rather than reading outside the table.
  const int32_t wave = std::clamp(kPuzzleWaves - entry.stacks, 0, kPuzzleWaves - 1);
  (zenth ? kWaves76 : kWaves80)[wave](entry);
  // These are reset before the refill so the queue is fed from the first entry of the list just
  // laid.
  owner.scripted_board = true;
  owner.scripted_pos = 0;
  refill_queue_from_script(owner);
}

// A wave counts as played out only when no card is falling and every queue slot from kQueueHead to
// kQueueLast is empty.
bool wave_played_out(const Player& owner) {
  if (owner.falling_count != 0) return false;
  for (int32_t j = kQueueHead; j <= kQueueLast; ++j)
    if (owner.queue[j].suit != kSuitEmpty) return false;
  return true;
}

// Scans every column from first_row to the top; a first_row of 1 ignores the bottom row.
bool cards_left_from_row(const Player& owner, int32_t first_row) {
  for (int32_t c = 0; c < kFieldColumns; ++c)
    for (int32_t r = first_row; r < kFieldRows; ++r)
      if (is_occupied(owner.field[c][r])) return true;
  return false;
}

// The wave is over: cards left on the board cost a life, and the count moves
// on to the next wave. Returns the card where it lies now (null only if the
// life loss had ended it).
SpellSlot* judge_wave(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  SpellSlot* card = &entry;
  // Cadrel's boards may leave their bottom row standing.
  if (cards_left_from_row(owner, entry.kind == kPuzzleCardCadrel ? 1 : 0)) {
    const int32_t kind = entry.kind;
    lose_life_and_reset_field(owner);
    // The life loss spares the card, but the entries it ends ahead of it move
    // it forward in the list.
    card = running_spell_effect(owner, kind);
    if (card == nullptr) return nullptr;
  }
  // The count drops whether or not a life was lost, so a failed wave still uses up one of the
  // five.
  --card->stacks;
  card->age = kCountdownAge;
  return card;
}

// The boss's hit points follow the waves left: with hp_max 100000 and three waves left, hp is
// 100000 * 3 / 5 = 60000. With no waves left, the boss's hp drops to 0 and the card's frames run
// out. Otherwise the frames are held at kEffectFramesHeld so the timer never ends the card, and
// the challenger's pending rows and pressure are zeroed each frame.
void step_puzzle_card(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  Player& boss = effect_opponent(entry);
  const bool cadrel = entry.kind == kPuzzleCardCadrel;
  if (entry.age == kCountdownAge) {
    entry.stacks = kPuzzleWaves;
    boss.no_hp_defeat = true;
  }
  if (entry.stacks <= 0) {
    boss.hp = 0;
    entry.frames_left = 0;
    return;
  }
  if (entry.age == kLayoutAge) lay_next_wave(entry);
  SpellSlot* card = &entry;
  // judge_wave may move the card in the list or end it, so the rest of the step works through the
  // pointer it returns.
  if (wave_played_out(owner)) card = judge_wave(entry);
  if (card == nullptr) return;
  boss.hp = boss.hp_max * card->stacks / kPuzzleWaves;
  owner.pending_rows = 0;
  owner.pressure = 0;
  // With the boss's time at 0, any hand the boss pays out through pay_out_hand gets a time factor
  // of 1.
  if (cadrel) boss.time = 0;
  card->frames_left = kEffectFramesHeld;
}

// ---- The endurance card -------------------------------------------------------------

constexpr int32_t kEndurancePhaseTwoAge = 6000;
constexpr int32_t kEnduranceMinimumAge = 600;
// The first phase's time bonus is (9000 - age) * 4: ending at age 600 adds 33600, and ending at
// age 3000 adds 24000.
constexpr int32_t kEnduranceBonusBase = 9000;
constexpr int32_t kEnduranceBonusFactor = 4;
constexpr int32_t kEnduranceSparks = 30;
constexpr int32_t kEnduranceBossTime = 1200;
constexpr int32_t kEnduranceRiseDelay = 5999;
constexpr int32_t kEnduranceHitPoints = 1000;
// Lifting the boss's time to 7202 gives any hand the boss pays out through pay_out_hand a time
// factor of 2 (7202 / 7200 + 1).
constexpr int32_t kBossTimeFloor = 7200;  // below it the boss's time count is lifted
constexpr int32_t kBossTimeLifted = 7202;
constexpr int32_t kHealPeriod = 60;
// Every 300 ages the heal drops by one from 40. The step counts from age 0, so the second phase
// starts at step 20.
constexpr int32_t kHealStepAges = 300;
constexpr int32_t kHealBase = 40;  // less one per step
constexpr int32_t kHealFloorStep = 40;  // from this step on the heal stays low
constexpr int32_t kHealLow = 10;
// Hit-point bands and the periods of the boss's shots in them.
struct ShotBand {
  int32_t hp_at_most;
  int32_t period;
};
constexpr ShotBand kShotBands[] = {{250, 60}, {500, 180}, {750, 360}};

// The boss throws its 30 units, then waits for the challenger to work off
// every pending row; the faster that goes, the more time bonus it pays.
void step_endurance_first_phase(SpellSlot& entry, Player& owner, Player& boss) {
  boss.no_hp_defeat = true;
  if (entry.age == 1) {
    boss.time = kEnduranceBossTime;
    clear_hand_rows(owner, kTopRow, kTopRow);
    owner.pending_rows = 0;
    owner.chain = 0;
    owner.chain_stock = 0;
    launch_attack_sparks(boss, kEnduranceSparks);
    owner.rise_delay = kEnduranceRiseDelay;
  }
  // The 600-age floor stops the phase from ending on its first frame, where pending rows were just
  // set to 0. Until the phase ends, the boss's hp is pinned at 1000. On the frame it ends, the hp
  // is left as it stands.
  if (owner.pending_rows <= 0 && entry.age >= kEnduranceMinimumAge) {
    owner.stage_time_budget += (kEnduranceBonusBase - entry.age) * kEnduranceBonusFactor;
    entry.age = kEndurancePhaseTwoAge;
  } else {
    boss.hp = kEnduranceHitPoints;
  }
  // The boss's own update adds one: its time count stands still.
  boss.time -= 1;
  entry.frames_left = kEffectFramesHeld;
}

// The boss heals on a slowing rhythm and shoots the more often, the lower
// its hit points.
void step_endurance_second_phase(SpellSlot& entry, Player& boss) {
  boss.no_hp_defeat = false;
  if (boss.time < kBossTimeFloor) boss.time = kBossTimeLifted;
  // Heals fall on ages where age % 60 == 1. At age 6001 the step is 20 and the heal 20; at age
  // 11941 the step is 39 and the heal 1. From age 12001 the step is at least 40 and the heal is
  // 10. Hit points never rise above 1000.
  if (entry.age % kHealPeriod == 1) {
    const int32_t k = entry.age / kHealStepAges;
    const int32_t heal = k >= kHealFloorStep ? kHealLow : kHealBase - k;
    boss.hp = std::min(boss.hp + heal, kEnduranceHitPoints);
    // Shots are only checked on heal ages, after the heal. Because 180 and 360 are multiples of
    // 60, each band's period still lines up: at hp 400 the boss throws one unit on ages where age
    // % 180 == 1.
    for (const ShotBand& band : kShotBands) {
      if (boss.hp > band.hp_at_most) continue;
      if (entry.age % band.period == 1) launch_attack_sparks(boss, 1);
      break;
    }
  }
  entry.frames_left = kEffectFramesHeld;
}

// Both phases hold frames_left at kEffectFramesHeld, so the card's timer does not run down while
// it plays.
void step_endurance_card(SpellSlot& entry) {
  Player& owner = effect_owner(entry);
  Player& boss = effect_opponent(entry);
  if (entry.age < kEndurancePhaseTwoAge) {
    step_endurance_first_phase(entry, owner, boss);
  } else {
    step_endurance_second_phase(entry, boss);
  }
}

}  // namespace

// The card's timer starts from the table's duration, or 0 for a kind without values. With no
// owner, only frames_left is written. Kind 76, for example, gives the boss 100000 maximum hit
// points and bonus rate 30.
void setup_boss_card(SpellSlot& card) {
  const BossCardValues* const values = boss_card_values(card.kind);
  card.frames_left = values != nullptr ? values->duration : 0;
  Player* const boss = card.owner;
  if (boss == nullptr) return;
  boss->hp_max = values != nullptr ? values->hp_max : kPlainCardHitPoints;
  boss->boss_card_timer = card.frames_left;
  if (values != nullptr) boss->boss_card_bonus_rate = values->bonus_rate;
}

void setup_spell76_board_wave1(SpellSlot& entry) { lay_board(entry, kBoards76[0], kZenthJoker); }
void setup_spell76_board_wave2(SpellSlot& entry) { lay_board(entry, kBoards76[1], kZenthJoker); }
void setup_spell76_board_wave3(SpellSlot& entry) { lay_board(entry, kBoards76[2], kZenthJoker); }
void setup_spell76_board_wave4(SpellSlot& entry) { lay_board(entry, kBoards76[3], kZenthJoker); }
void setup_spell76_board_wave5(SpellSlot& entry) { lay_board(entry, kBoards76[4], kZenthJoker); }
void setup_spell80_board_wave1(SpellSlot& entry) { lay_board(entry, kBoards80[0], kCadrelJoker); }
void setup_spell80_board_wave2(SpellSlot& entry) { lay_board(entry, kBoards80[1], kCadrelJoker); }
void setup_spell80_board_wave3(SpellSlot& entry) { lay_board(entry, kBoards80[2], kCadrelJoker); }
void setup_spell80_board_wave4(SpellSlot& entry) { lay_board(entry, kBoards80[3], kCadrelJoker); }
void setup_spell80_board_wave5(SpellSlot& entry) { lay_board(entry, kBoards80[4], kCadrelJoker); }

// Returns true after one step of a puzzle or endurance card. Any other kind returns false and the
// entry is left untouched.
bool step_boss_board_spell(SpellSlot& entry) {
  switch (entry.kind) {
    case kPuzzleCardZenth:
    case kPuzzleCardCadrel:
      step_puzzle_card(entry);
      return true;
    case kEnduranceCard:
      step_endurance_card(entry);
      return true;
    default:
      return false;
  }
}
