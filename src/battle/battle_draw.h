// Drawing of one half of the battle screen: portrait, field, falling cards,
// next queue, counters, gauge, charge bar, lives and score. The only state it
// touches is the cards' animation counters and the queue slide, which move
// per drawn frame.
#pragma once

#include <cstdint>

struct Card;
struct BattleContext;
struct Player;
struct SpellSlot;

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
