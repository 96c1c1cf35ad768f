// One side of the battle: how its input is read and recorded, its field and
// card lists, its counters, gauge and spell state.
#pragma once

#include <cstdint>

#include "platform/edition.h"

struct BattleContext;
struct Card;
struct CpuController;
struct SpellSlot;
struct Player;

// Binding order of pad_masks and key_codes (the order config.dat stores).
enum Binding : int32_t { kBindUp, kBindLeft, kBindDown, kBindRight, kBindCancel, kBindDecide, kBindSpell, kBindPause };
constexpr int32_t kBindingCount = 8;

// The bits of Player::input_bits: every input source writes only this byte and
// the battle reads only it.
enum InputBit : uint8_t {
  kInputUp = 0x01,
  kInputDown = 0x02,
  kInputLeft = 0x04,
  kInputRight = 0x08,
  kInputPause = 0x10,
  kInputSpell = 0x20,
  kInputDecide = 0x40,
  kInputCancel = 0x80,
};

// Index into Player::input_handlers. 2, 3 and 6 produce no input.
enum InputSource : int32_t {
  kSourcePad1 = 0,
  kSourcePad2 = 1,
  kSourceNone2 = 2,
  kSourceNone3 = 3,
  kSourceCpu = 4,
  kSourceReplay = 5,
  kSourceBoss = 6,
};
constexpr int32_t kInputSourceCount = 7;

// How the Spell binding becomes the Spell bit.
enum ChargeType : int32_t { kChargeHold = 0, kChargeInverted = 1, kChargeAuto = 2 };

using InputHandler = void (*)(Player&);

// Sizes of the player's arrays.
constexpr int32_t kColumnPointers = 10;  // of field and scratch; columns 0..4 play
constexpr int32_t kFieldColumns = 5;
constexpr int32_t kColumnCards = 17;  // rows 0..11 are in play
constexpr int32_t kFieldRows = 12;
constexpr int32_t kFallingCapacity = 256;
constexpr int32_t kFalling2Capacity = 128;
constexpr int32_t kQueueSlots = 12;
constexpr int32_t kScriptedCapacity = 256;
constexpr int32_t kEffectListSize = 32;
constexpr int32_t kSpellSlotCount = 16;  // the base edition uses 6 of them
constexpr int32_t kBonusFlagCount = 20;
// Input recording: runs 0..65535, run 0 being the dummy.
constexpr int32_t kRecordingRuns = 65536;

// Player::result after a match.
constexpr int32_t kResultWon = 1;
constexpr int32_t kResultLost = 2;

constexpr int32_t kHandicapCount = 7;  // 0..6
constexpr int32_t kDefaultHandicap = 2;
constexpr int32_t kMaxLives = 9;

struct Player {
  InputHandler input_handlers[kInputSourceCount];
  BattleContext* game;
  uint8_t input_bits;
  int32_t pad_masks[kBindingCount];
  int32_t key_codes[kBindingCount];
  int32_t repeat_timer;
  // Input recording: kRecordingRuns entries each, allocated by construct_player
  // on untouched zero pages, so only the part a match uses becomes resident.
  uint8_t* run_bits;
  int32_t* run_lengths;
  int32_t run_frame;
  int32_t run_index;
  int32_t run_last;
  bool recording;  // recording on (live source) or playback on (replay source)
  bool pad_default;
  int32_t charge_type;
  int32_t character;
  int32_t input_source;
  CpuController* cpu;
  // Automatic charging (charge type Auto) inside a match: sets or clears the
  // Spell bit. Installed with the player's CPU controller; null charges nothing.
  InputHandler auto_charge_handler;
  int32_t side;
  Player* others[3];  // the other players in index order; entry 0 is the opponent
  int32_t score;
  int32_t pressure;
  int32_t extend_score;
  int32_t continues;
  int32_t lives;
  int32_t overflow_frames;
  bool danger_10;
  bool danger_8;
  bool own_spell_running;
  int32_t result;
  int32_t handicap;
  int32_t select_step;
  bool boss_rule;
  bool life_gauge_rule;
  int32_t hp;
  int32_t hp_max;
  int32_t boss_card_timer;
  int32_t boss_card_bonus_rate;
  bool boss_card_active;
  Card** field;  // kColumnPointers columns of kColumnCards cards
  Card* falling;
  int32_t falling_count;
  Card* falling2;
  int32_t falling2_count;
  Card* queue;  // slot 1 is the head; slot 0 is not shown
  Card** scratch;
  int32_t scratch_height;
  uint8_t occupied[kColumnPointers][kFieldRows];
  uint8_t reserved[kColumnPointers][kFieldRows];
  int32_t cell_y_offsets[kColumnPointers][kFieldRows];
  bool field_settled;
  int32_t speed_level;
  int32_t fall_period;
  int32_t spawn_gap;
  int32_t deck_pos;
  int32_t chain;
  int32_t max_chain;
  int32_t chain_timer;
  int32_t chain_stock;
  int32_t time;
  int32_t controlled_cell[2];  // column, row
  int32_t pending_garbage_cards;
  int32_t stun_frames;
  int32_t garbage_chance;  // per mille
  int32_t pending_rows;
  int32_t rise_delay;
  SpellSlot* effect_list;
  int32_t effect_count;
  bool spawning_enabled;
  bool card_landed;
  int32_t gauge_points;
  int32_t gauge_level;
  int32_t affordable_slots;
  int32_t charge_level;
  SpellSlot* spell_slots;
  int32_t boss_card_kind;  // -1 none
  // Effect flags, first block: kept set by running spell effects.
  bool fast_fall_all;
  bool chain_attack_bonus;
  bool counter_sparks;
  bool double_gauge_gain;
  bool queue_hidden;
  bool auto_drop;
  bool chain_frozen;
  bool chain_kept;
  bool spawn_from_opponent_queue;
  bool attack_from_rows;
  int32_t overflow_margin;
  bool double_attack;
  bool defeat_pending;
  int32_t scripted_count;
  int32_t scripted_pos;
  Card* scripted;
  // Effect flags, second block.
  bool falling_frozen;
  bool falling_held;
  bool gauge_drain;
  bool vanishing_spawns;
  bool scripted_board;
  bool no_hp_defeat;
  bool mirror_control;
  int32_t opponent_repeat_timer;
  int32_t rows_cleared;
  int32_t rise_batch;
  int32_t level_label_timer;
  bool cursor_ready;
  int32_t decide_repeat_timer;
  uint8_t bonus_flags[kBonusFlagCount];
  int32_t stage_time_budget;
  int32_t random_value;  // 0..10000, drawn before each input poll
};

// 0 for the left-hand side, 1 for any other: the index of per-side tables.
constexpr int32_t side_index(int32_t side) { return side == 0 ? 0 : 1; }

// Element constructor: zeroes the record, allocates its arrays and fills the
// input-handler table. construct_battle_records then links and configures it.
void construct_player(Player& player);
// Frees everything construct_player allocated.
void destroy_player(Player& player);
// Keyboard layout 0 (player 0), 1 (player 1) or 2; any other value is layout 0.
// The pad masks become the defaults only while pad_default is set.
void set_default_bindings(Player& player, int32_t layout);

// The edition of the game the player plays in.
const Edition& edition_of(const Player& player);
bool full_edition(const Player& player);

// Entry points for values that index tables, for the file and menu readers:
// the battle relies on character and handicap having passed these.
bool valid_character(const Edition& edition, int32_t character);
bool valid_handicap(int32_t handicap);
bool valid_charge_type(int32_t charge_type);
