// Per-frame actions of running spell effects, one function per group of kinds
// that work alike (each group in its own file). Each returns whether the
// entry's kind belongs to it; kinds of no group only run out their timer.
#pragma once

struct SpellSlot;

bool step_card_drop_spell(SpellSlot& entry);   // card-dropping and spawning
bool step_field_spell(SpellSlot& entry);       // field-clearing and field-reshaping
bool step_queue_spell(SpellSlot& entry);       // next-queue
bool step_disguise_spell(SpellSlot& entry);    // disguise
bool step_rule_spell(SpellSlot& entry);        // rule flags, gauge and chain
bool step_cursor_spell(SpellSlot& entry);      // cursors and dolls
bool step_boss_board_spell(SpellSlot& entry);  // boss puzzle boards and endurance

// Disguises that other groups' kinds reuse.
struct Player;
void flicker_falling_cards(SpellSlot& entry);
void give_false_faces(Player& owner);
