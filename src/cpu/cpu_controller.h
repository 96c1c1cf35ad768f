// The CPU controller: one per player. Each poll it produces the input byte a
// human would (Up, Down, Left, Right, Spell, Decide) from one placement routine
// and one charge routine, chosen by slot from the two routine tables every
// controller carries. It draws no random numbers: its only chance is the
// player's random_value, drawn by the poll before the tick.
#pragma once

#include <cstdint>

struct BattleContext;
struct Player;
struct CpuController;

// The game object the controller reads the current scene from.
using CpuGame = BattleContext;

// Placement and charge routines take the controller and return nothing.
using CpuRoutine = void (*)(CpuController&);

constexpr int32_t kPlacementSlotCount = 32;
constexpr int32_t kChargeSlotCount = 14;
constexpr int32_t kCpuSpellSlots = 4;  // the character's ordinary cards 0..3
// Desires are held in 0..kDesireFull; a full desire lets a charge go.
constexpr int32_t kDesireFull = 10000;
// The placement slot the fallback rule runs instead of the configured one.
constexpr int32_t kFallbackPlacementSlot = 0;
constexpr int32_t kFallbackLevelCap = 750;
// Spell weights of a configuration that brings none: the controller keeps its own.
constexpr const int32_t* kNoSpellWeights = nullptr;

struct CpuController {
  CpuRoutine placement_table[kPlacementSlotCount];
  CpuRoutine charge_table[kChargeSlotCount];
  Player* player;  // whose input byte the controller writes
  CpuGame* game;   // read for the current scene
  int32_t placement_slot;
  int32_t charge_slot;
  int32_t desire[kCpuSpellSlots];  // 0..kDesireFull per spell slot
  int32_t weight[kCpuSpellSlots];
  bool trigger;  // a desire-driven charge is under way
  int32_t chosen_level;
  int32_t frame_counter;  // polls since the last configuration
  // Placement routines act on polls where frame_counter is a multiple of it.
  int32_t think_interval;
  // Per-mille chance of the fallback re-roll; rises during a match.
  int32_t fallback_level;
  bool fallback_active;  // the fallback slot runs instead of placement_slot
  bool drop_request;     // the tick adds Decide on every poll while it is set
  int32_t mode;          // phase word of the multi-phase placement routines
};

// Zeroes every field and fills both routine tables.
void construct_cpu_controller(CpuController& cpu);

// Resets the controller for a new match. `weights` is a row of kCpuSpellSlots
// spell weights, or kNoSpellWeights to keep the current ones. Leaves
// fallback_active and chosen_level alone; the caller then sets its own
// think_interval.
void configure_cpu_controller(CpuController& cpu, const int32_t* weights, int32_t placement_slot,
                              int32_t charge_slot, int32_t fallback_level);

// One poll: writes the player's input_bits, or leaves them alone outside the
// match scene.
void tick_cpu_controller(CpuController& cpu);

// Whether a placement routine acts on this poll. A controller that was never
// configured thinks on every poll rather than dividing by zero.
bool cpu_think_frame(const CpuController& cpu);

// OR bits into the driven player's input byte for this one poll.
void cpu_press(CpuController& cpu, uint8_t bits);
// The card under control should fall fast: the tick holds Decide on every
// poll until a think frame clears the request.
void cpu_request_drop(CpuController& cpu);

// The charge slot that never charges, and the two placement slots no
// configuration selects.
void empty_routine(CpuController& cpu);

// The controller of a player, built and freed with it: allocates and links the
// controller (player and game) and installs the CPU's input handler, which
// ticks the controller and records the byte, and the handler of automatic
// charging. Detaching puts the battle's own handlers back.
void attach_cpu_controller(Player& player, CpuGame* game);
void detach_cpu_controller(Player& player);
