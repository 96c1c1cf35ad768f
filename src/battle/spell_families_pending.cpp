// Groups of spell kinds whose per-frame actions are not built yet: their
// effects only run out their timers (and run their expiry actions).
#include "battle/spell_families.h"

bool step_card_drop_spell(SpellSlot&) { return false; }
bool step_field_spell(SpellSlot&) { return false; }
bool step_queue_spell(SpellSlot&) { return false; }
bool step_disguise_spell(SpellSlot&) { return false; }
bool step_rule_spell(SpellSlot&) { return false; }
bool step_cursor_spell(SpellSlot&) { return false; }
bool step_boss_board_spell(SpellSlot&) { return false; }
void draw_spell_effects(GameState&) {}
