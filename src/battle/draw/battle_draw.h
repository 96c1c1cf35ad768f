// Drawing of the battle screen: each player's half (portrait, field, falling
// cards, next queue, counters, gauge, charge bar, lives and score), the
// running spell effects, the visual effects and the stage-bonus tally.
// Drawing never changes the rules' state and draws no random numbers; the
// only state it touches is the cards' animation counters and the queue slide,
// which move per drawn frame.
#pragma once

#include <cstdint>

struct BattleContext;
struct Card;
struct Player;
struct SpellSlot;
struct VisualEffect;

// Bar colours (0xRRGGBB).
constexpr uint32_t kColourGrey = 0x888888;
constexpr uint32_t kColourWhite = 0xFFFFFF;
constexpr uint32_t kColourLightPink = 0xFFCCCC;
constexpr uint32_t kColourPink = 0xFF8888;
constexpr uint32_t kColourDeepPink = 0xFF4444;
constexpr uint32_t kColourRed = 0xFF0000;
constexpr uint32_t kColourBlue = 0x8888FF;
constexpr uint32_t kColourGreen = 0x88FF88;

// One half of the screen for the player (left for side 0, right for side 1).
// Does nothing on undrawn frames.
void draw_player_side(Player& player);

// A card of the owner's field or falling lists (the owner's charge state is
// shown under its controlled card).
void draw_field_card(const Player& owner, Card& card, int32_t side);
// Queue slot `slot` (0..11) of a side, with its slide toward its place.
void draw_queue_card(const BattleContext& game, Card& card, int32_t side, int32_t slot);

// Both players' running spell effects (drawn frames only).
void draw_spell_effects(BattleContext& game);

// One visual effect on its layer (0 under the sparks, 1, 2 on top); nothing
// for a record that is dead, of another layer or still waiting (age below 0).
void draw_visual_effect(const VisualEffect& effect, int32_t layer);

// The stage-bonus tally of a winner (drawn frames only).
void draw_stage_bonus(const Player& player);
