// The boss's cards in the Extra mode: the values a card brings when the boss
// plays it (its time, the boss's hit points, the bonus rate it pays), and the
// preset boards of the two puzzle cards, laid one wave at a time on the
// challenger.
#pragma once

#include <cstdint>

struct SpellSlot;

constexpr int32_t kPuzzleWaves = 5;
constexpr int32_t kPuzzleCardZenth = 76;
constexpr int32_t kPuzzleCardCadrel = 80;
constexpr int32_t kEnduranceCard = 81;

// The two cards that lay preset boards wave after wave.
constexpr bool is_puzzle_card(int32_t kind) { return kind == kPuzzleCardZenth || kind == kPuzzleCardCadrel; }

// Writes the card's duration into the slot and the card's time, hit-point
// maximum and bonus rate onto the boss (the slot's owner). Cards without
// values of their own get no time and 1000 hit points; their rate stays.
void setup_boss_card(SpellSlot& card);

// Each writes its wave onto the puzzle card's owner (the challenger): the
// scripted card list from entry 0 with its count, and the board's field cells.
void setup_spell76_board_wave1(SpellSlot& entry);
void setup_spell76_board_wave2(SpellSlot& entry);
void setup_spell76_board_wave3(SpellSlot& entry);
void setup_spell76_board_wave4(SpellSlot& entry);
void setup_spell76_board_wave5(SpellSlot& entry);
void setup_spell80_board_wave1(SpellSlot& entry);
void setup_spell80_board_wave2(SpellSlot& entry);
void setup_spell80_board_wave3(SpellSlot& entry);
void setup_spell80_board_wave4(SpellSlot& entry);
void setup_spell80_board_wave5(SpellSlot& entry);
